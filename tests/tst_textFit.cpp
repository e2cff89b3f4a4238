/*
 * Measures whether the texts in the application's windows fit the room their widgets draw them in,
 * in English and Japanese and, for the main window, at several sizes. textsFit opens one window
 * per data row and hands it to misfitsOf, which shows it and sends a TextWalk over its visible
 * widgets. For each kind of widget the walk asks the style for the text's rectangle, places the
 * text in it, then subtracts what ancestors cut off and what other widgets cover. Findings gather
 * as lines in one list, which is judged only after the shared state is restored. initTestCase
 * prepares fonts and settings beforehand.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "documentTestSupport.h"
#include "graphics/itemInfo.h"
#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/dialogs/errMesDialog.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/dialogs/kestrinNoticeDialog.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/mainDialog.h"
#include "ui/platformFonts.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Where a widget sits: the names of its named ancestors, down to it.
QString widgetName(const QWidget *w)
{
    // Prepending while climbing puts the outermost name first, as in "QLabel window/panel/title".
    // The class name comes from the meta object, so a widget without a name of its own is still
    // recognisable by its class and its ancestors.
    QStringList names;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName();
        // Qt gives its own inner widgets names beginning with "qt_", such as a scroll area's
        // viewport. They would only lengthen the path.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names.prepend(name);
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), names.join('/'));
}

// A button's text as drawn: "&&" is one ampersand, a single one marks the shortcut.
QString withoutMnemonic(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // The increment steps over the marker, and the character after it is taken without being
        // tested again. So "A&&B" gives "A&B" and "&Open" gives "Open". A marker at the very end
        // has nothing after it and is dropped.
        if (text.at(i) == QLatin1Char('&') && ++i >= text.size())
            break;
        shown += text.at(i);
    }
    return shown;
}

// Opens the option a spin box draws itself with.
struct SpinBoxOption : QAbstractSpinBox {
    using QAbstractSpinBox::initStyleOption;
};

// Checks every text of a window against the room its widget gives it, and
// collects one line per text that does not fit. A text is placed as the style
// places it (its advance and line box aligned in the rectangle it is drawn
// in); it fits when its advance and its glyphs' ink lie inside that rectangle
// and inside every widget around it.
class TextWalk
{
public:
    // One line per finding, in the order the widgets are visited. Spin box arrows report here too,
    // and an empty list means the window passed.
    QStringList misfits;
    // Set by coveredPart when it finds a covering widget and left as it was otherwise, so read it
    // only right after a result that is not empty.
    QString m_coveringName;

    void walk(QWidget *top)
    {
        // The window itself comes first, then its descendants at any depth.
        QList<QWidget *> widgets{top};
        widgets += top->findChildren<QWidget *>();
        for (QWidget *w : qAsConst(widgets)) {
            // A widget inside a hidden parent is not visible either, so pages behind the current
            // one are passed over and only what can be seen now is measured.
            if (!w->isVisible())
                continue;
            // The first matching cast decides, so each widget gets at most one check. A line edit
            // matches none of them; the one inside a spin box is measured by checkSpinBox.
            if (auto *label = qobject_cast<QLabel *>(w))
                checkLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                checkButton(button);
            else if (auto *tabs = qobject_cast<QTabBar *>(w))
                checkTabs(tabs);
            else if (auto *header = qobject_cast<QHeaderView *>(w))
                checkHeader(header);
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                checkCombo(combo);
            else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                checkSpinBox(spin);
            else if (auto *list = qobject_cast<QListView *>(w))
                checkList(list);
        }
    }

private:
    // rect, in w's coordinates, is where the text is aligned and clipped.
    // scrolled: rect lies in a scrolled area, whose edges are no cut.
    void fit(const QWidget *w, const QString &what, const QString &text, const QFont &font, const QRect &rect,
             Qt::Alignment alignment, bool scrolled = false)
    {
        // Takes the text apart at its line breaks, builds the box the style would align, and then
        // replaces the box's top and bottom by those of the glyphs. A line box may thus be higher
        // than the room as long as the ink itself is whole.
        const QFontMetrics fm(font);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The widest line sets the width of the whole block.
        int advance = 0;
        for (const QString &line : lines)
            advance = qMax(advance, fm.horizontalAdvance(line));
        // Leading lies only between lines: two lines of height 15 with leading 1 need 2 * 15 + 1 =
        // 31 px.
        const int boxHeight = lines.size() * fm.height() + (lines.size() - 1) * fm.leading();
        // The direction is fixed to left to right so that the alignment is not mirrored here;
        // checkLabel has already resolved it for the label's direction. A text larger than rect
        // sticks out of it, on both sides when centred.
        const QRect box = QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(advance, boxHeight), rect);
        const QRect firstInk = fm.tightBoundingRect(lines.first());
        const QRect lastInk = fm.tightBoundingRect(lines.last());
        // The ink rectangle is relative to the baseline, so its top is negative for glyphs that
        // rise above it. With the box at 4, an ascent of 12 and an ink top of -9, the ink begins
        // at 4 + 12 - 9 = 7.
        const int inkTop = box.top() + fm.ascent() + firstInk.top();
        // The last baseline lies one line spacing lower for each line before it; descenders of the
        // last line give the lower edge.
        const int inkBottom = box.top() + (lines.size() - 1) * fm.lineSpacing() + fm.ascent() + lastInk.bottom();
        fitInk(w, what, text, font, QRect(QPoint(box.left(), inkTop), QPoint(box.right(), inkBottom)), rect,
               scrolled);
    }

    // ink: where the text's advance and glyphs lie; rect: where it is drawn.
    void fitInk(const QWidget *w, const QString &what, const QString &text, const QFont &font, const QRect &ink,
                const QRect &rect, bool scrolled = false)
    {
        // A scrolled text is held only against its own rectangle, because an item outside the
        // viewport can be brought into view. Other texts must also lie in what the ancestors leave
        // shown.
        QRect clip = scrolled ? rect : rect & shownPart(w);
        // What lies in the shown part may still be hidden by a widget above it.
        const QRect cover = clip.isEmpty() ? QRect() : coveredPart(w, ink & clip & shownPart(w, false));
        // The search for a cover is limited to what is on screen at this moment, without the
        // allowance for scrolling. A covered text is reported as that alone, with the size of the
        // overlap, and the measuring below is skipped.
        if (!cover.isEmpty()) {
            misfits << QStringLiteral("%1%2: \"%3\" lies under %4 (%5 x %6 px)")
                           .arg(widgetName(w), what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what), text,
                                m_coveringName)
                           .arg(cover.width())
                           .arg(cover.height());
            return;
        }
        // Adds up what sticks out on the left and on the right. A text 120 px wide centred in a
        // clip from 0 to 99 runs from -10 to 109, so 10 + 10 = 20 px are missing. With nothing
        // shown at all, the whole width is missing.
        const int shortWidth = clip.isEmpty() ? ink.width()
                                              : qMax(0, clip.left() - ink.left()) + qMax(0, ink.right() - clip.right());
        // The same sum for top and bottom, taken from the ink rather than the line box.
        const int shortHeight = clip.isEmpty() ? ink.height()
                                               : qMax(0, clip.top() - ink.top()) + qMax(0, ink.bottom() - clip.bottom());
        if (shortWidth <= 0 && shortHeight <= 0)
            return;
        // Only the direction that falls short is named in the message.
        QStringList missing;
        if (shortWidth > 0)
            missing << QStringLiteral("%1 px wide").arg(shortWidth);
        if (shortHeight > 0)
            missing << QStringLiteral("%1 px high").arg(shortHeight);
        // The size and family come from QFontInfo, which tells the font really used for drawing,
        // not the one asked for. That shows whether a misfit stems from a substituted face. The
        // clip's size is held at zero or more, since an inverted rectangle has a negative one.
        misfits << QStringLiteral("%1%2: \"%3\" (%4 px in %5) needs %6 x %7, has %8 x %9: missing %10")
                       .arg(widgetName(w), what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what), text,
                            QString::number(QFontInfo(font).pixelSize()), QFontInfo(font).family())
                       .arg(ink.width())
                       .arg(ink.height())
                       .arg(qMax(0, clip.width()))
                       .arg(qMax(0, clip.height()))
                       .arg(missing.join(QStringLiteral(", ")));
    }
    // The part of w, in its own coordinates, that its ancestors leave shown.
    // A scroll area's viewport cuts only where it cannot be scrolled.
    // scrolling: what scrolls into view counts as shown.
    static QRect shownPart(const QWidget *w, bool scrolling = true)
    {
        // Starts with the whole widget and lets each ancestor up to the window cut it down.
        QRect shown = w->rect();
        // Once set, a flag holds for the ancestors further out too: the position of scrolled
        // content says nothing about where their edges would cut it.
        bool acrossScrolled = false, downScrolled = false; // past a viewport that scrolls that way
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            const auto *area =
                p->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) : nullptr;
            // Only the viewport scrolls its content, so p must be the viewport of the scroll area
            // above it. Each direction is judged by its own policy: with the horizontal bar always
            // off, the left and right edges still cut while the height counts as reachable.
            if (scrolling && area && area->viewport() == p) {
                acrossScrolled |= area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                downScrolled |= area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            }
            // The ancestor's area in w's coordinates: its origin mapped down to w, with its own
            // size.
            QRect room(w->mapFrom(p, QPoint(0, 0)), p->size());
            // Pushing the edges far beyond the size of a widget makes the intersection below leave
            // this direction uncut.
            if (acrossScrolled)
                room.setLeft(INT_MIN / 2), room.setRight(INT_MAX / 2);
            if (downScrolled)
                room.setTop(INT_MIN / 2), room.setBottom(INT_MAX / 2);
            shown &= room;
            // A window is not clipped by its parent, so a dialog must not be cut by the window it
            // belongs to.
            if (p->isWindow())
                break;
        }
        return shown;
    }

    // The part of rect (in w's coordinates) that a visible widget drawn after
    // w's branch, or (withChildren) a child of w, lies over; the coverer's name is kept.
    QRect coveredPart(const QWidget *w, const QRect &rect, bool withChildren = true)
    {
        // Nothing to cover, for instance when the text has no pixel on screen.
        if (rect.isEmpty())
            return QRect();
        // Children are painted over their parent, and their geometry is already in w's
        // coordinates. Overlapping geometry is enough to count; whether the child paints anything
        // there is not asked. checkArrows switches this part off because a spin box's edit field
        // may share a pixel with its buttons.
        for (const QObject *o : withChildren ? w->children() : QObjectList()) {
            const auto *child = qobject_cast<const QWidget *>(o);
            if (child && !child->isWindow() && child->isVisible() && child->geometry().intersects(rect)) {
                m_coveringName = widgetName(child);
                return child->geometry() & rect;
            }
        }
        // Climbs from w to its window. At each level the siblings of the current branch can cover
        // the whole branch, and with it w.
        for (const QWidget *branch = w; branch->parentWidget() && !branch->isWindow();
             branch = branch->parentWidget()) {
            const QObjectList &siblings = branch->parentWidget()->children();
            // Qt keeps child widgets in stacking order, so those after the branch are drawn over
            // it and those before it are not. The list also holds objects that are no widgets,
            // such as layouts, hence the cast.
            for (int i = siblings.indexOf(const_cast<QWidget *>(branch)) + 1; i < siblings.size(); ++i) {
                const auto *above = qobject_cast<const QWidget *>(siblings.at(i));
                if (!above || above->isWindow() || !above->isVisible())
                    continue;
                // The sibling's position is relative to the shared parent and must be brought into
                // w's coordinates before it can be compared with rect.
                const QRect there(w->mapFrom(branch->parentWidget(), above->pos()), above->size());
                if (there.intersects(rect)) {
                    m_coveringName = widgetName(above);
                    return there & rect;
                }
            }
        }
        return QRect();
    }

    // Rebuilds the rectangle QLabel draws its text in, from margin and indent, and then measures
    // by the kind of text: wrapped, rich or plain.
    void checkLabel(QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty())
            return;
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                    -label->margin());
        // A negative indent asks QLabel for its automatic one: half the width of an "x" if the
        // label has a frame, otherwise none. An "x" of 7 px gives 3 px.
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        // The indent is taken from the side the text is aligned to, so horizontally centred text
        // loses no room.
        if (indent > 0) {
            const Qt::Alignment a = label->alignment();
            if (a & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            else if (a & Qt::AlignRight)
                room.setRight(room.right() - indent);
        }
        // Automatic format is decided by the same Qt function that QLabel relies on, so markup is
        // not measured as if its tags were visible text.
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        // A wrapped text takes the width it is given, so within the label only its height can fall
        // short. The label itself tells the height its lines need at the present width.
        if (label->wordWrap()) {
            const QSize needed(room.width(), label->heightForWidth(label->width()));
            fitInk(label, QStringLiteral("wrapped"), text, label->font(),
                   QStyle::alignedRect(Qt::LeftToRight, alignment, needed, room), room);
        } else if (rich) {
            // No text width is set, so lines break only where the markup breaks them and the size
            // is the natural one. The document's default margin would be added to that size, so it
            // is set to zero.
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            fitInk(label, QString(), text, label->font(),
                   QStyle::alignedRect(Qt::LeftToRight, alignment, doc.size().toSize(), room), room);
        } else {
            fit(label, QString(), text, label->font(), room, alignment);
        }
    }

    // Measures push buttons, check boxes and radio buttons. The style options are filled by hand
    // from the button's public properties, because the buttons' own initStyleOption is protected.
    void checkButton(QAbstractButton *button)
    {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        QStyle *style = button->style();
        QRect room;
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.text = push->text();
            opt.icon = push->icon();
            opt.iconSize = push->iconSize();
            // These features tell the style how the button is drawn, which may change the
            // rectangle it returns for the contents.
            if (push->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            if (push->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            if (push->isDefault())
                opt.features |= QStyleOptionButton::DefaultButton;
            room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
            // The contents rectangle holds icon and text together. An icon 16 px wide takes 16 + 4
            // = 20 px from the text, the 4 being the gap between them.
            if (!opt.icon.isNull())
                room.setLeft(room.left() + opt.iconSize.width() + 4);
            // The menu arrow stands at the right end and takes its width from the text as well.
            if (push->menu())
                room.setRight(room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push));
        } else {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            opt.icon = button->icon();
            opt.iconSize = button->iconSize();
            const bool radio = qobject_cast<QRadioButton *>(button);
            if (!radio && !qobject_cast<QCheckBox *>(button))
                return; // tool buttons show icons only here
            room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                         &opt, button);
            if (!opt.icon.isNull())
                room.setLeft(room.left() + opt.iconSize.width() + 4);
        }
        // Push buttons centre their text; check boxes and radio buttons start it at the left, next
        // to the indicator.
        fit(button, QString(), text, button->font(), room,
            qobject_cast<QPushButton *>(button) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }

    void checkTabs(QTabBar *bar)
    {
        // Each tab is measured in the place it has now. No scrolled flag is passed on, so a tab
        // whose text lies beyond the bar's edge counts as cut.
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            QStyleOptionTab opt;
            opt.initFrom(bar);
            opt.rect = bar->tabRect(i);
            opt.text = bar->tabText(i);
            opt.icon = bar->tabIcon(i);
            opt.iconSize = bar->iconSize();
            opt.shape = bar->shape();
            opt.documentMode = bar->documentMode();
            // A style may place the text of the selected tab differently from the others.
            if (i == bar->currentIndex())
                opt.state |= QStyle::State_Selected;
            const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, bar);
            fit(bar, QStringLiteral("tab %1").arg(i), withoutMnemonic(opt.text), bar->font(), room, Qt::AlignCenter);
        }
    }

    void checkHeader(QHeaderView *header)
    {
        QAbstractItemModel *model = header->model();
        if (!model)
            return;
        const bool horizontal = header->orientation() == Qt::Horizontal;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            // Without a role this asks for the display text, which is what the header shows.
            const QString text = model->headerData(section, header->orientation()).toString();
            if (text.isEmpty())
                continue;
            QFont font = header->font();
            const QVariant fontData = model->headerData(section, header->orientation(), Qt::FontRole);
            // The model may set only part of a font, such as bold; resolve fills in the remaining
            // attributes from the header's own font.
            if (fontData.canConvert<QFont>())
                font = fontData.value<QFont>().resolve(font);
            QStyleOptionHeader opt;
            opt.initFrom(header);
            // The position already takes scrolling into account. A section outside the viewport is
            // therefore reported as cut, unlike a list row.
            const int pos = header->sectionViewportPosition(section);
            // A section has its own size along the header and fills the viewport across it.
            opt.rect = horizontal ? QRect(pos, 0, header->sectionSize(section), header->viewport()->height())
                                  : QRect(0, pos, header->viewport()->width(), header->sectionSize(section));
            opt.section = section;
            opt.text = text;
            opt.orientation = header->orientation();
            opt.textAlignment = header->defaultAlignment();
            // Sections are drawn on the viewport, which clips them.
            const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
            fit(header->viewport(), QStringLiteral("header section %1").arg(section), text, font, room,
                header->defaultAlignment());
        }
    }

    void checkCombo(QComboBox *combo)
    {
        // Whether the box is editable and has a frame can change the edit field the style returns,
        // so both are set before asking for it.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.currentText = combo->currentText();
        opt.iconSize = combo->iconSize();
        QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        room.adjust(1, 0, -1, 0); // the label's own inset
        // Every item can become the shown one.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (!text.isEmpty())
                fit(combo, QStringLiteral("item %1").arg(i), text, combo->font(), room, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    void checkSpinBox(QAbstractSpinBox *spin)
    {
        // The number is drawn by a line edit inside the box, so the room is worked out from that
        // child.
        QLineEdit *edit = spin->findChild<QLineEdit *>();
        if (!edit)
            return;
        // The two ends of the range stand for all values the box can show. Prefix and suffix count
        // as part of the text.
        QStringList texts;
        if (auto *box = qobject_cast<QSpinBox *>(spin)) {
            // As QSpinBox::textFromValue, which is not public.
            for (const int value : {box->minimum(), box->maximum()}) {
                QString shown = box->locale().toString(value);
                // The locale writes group separators, which the box hides unless told otherwise.
                // In English a maximum of 1500 comes out as "1,500" and is measured as "1500" plus
                // prefix and suffix.
                if (!box->isGroupSeparatorShown())
                    shown.remove(box->locale().groupSeparator());
                texts << box->prefix() + shown + box->suffix();
            }
        } else if (auto *box = qobject_cast<QDoubleSpinBox *>(spin)) {
            texts << box->prefix() + box->textFromValue(box->minimum()) + box->suffix()
                  << box->prefix() + box->textFromValue(box->maximum()) + box->suffix();
        }
        // The box shows its special text in place of the minimum, which is the first entry.
        if (!spin->specialValueText().isEmpty())
            texts[0] = spin->specialValueText();
        // The line edit's own text margins, and the pixel it keeps for the cursor.
        const QFontMetrics fm = edit->fontMetrics();
        // The 2 px on each side are the line edit's fixed inner margin and the extra 1 is for the
        // cursor. A field 60 px wide without text margins leaves 60 - 2 - 3 = 55 px.
        const QMargins margins = edit->textMargins();
        QRect room = edit->geometry().adjusted(2 + margins.left(), margins.top(), -2 - margins.right() - 1,
                                               -margins.bottom());
        // A negative bearing means that a glyph reaches beyond its advance. Bearings of -1 on both
        // sides take 2 px more, leaving 53 of the 55.
        room.setRight(room.right() - qMax(0, -fm.minLeftBearing()) - qMax(0, -fm.minRightBearing()));
        // The text is drawn by the line edit: its own rectangle, as the line edit shows it.
        const QRect inEdit = room.translated(-edit->pos());
        for (const QString &text : qAsConst(texts))
            fit(edit, QString(), text, edit->font(), inEdit, spin->alignment());
        checkArrows(spin);
    }

    // Whether a picture holds a mark: a few pixels that stand out from its
    // commonest colour.
    static bool hasInk(const QImage &picture)
    {
        // Dropping the alpha channel makes equal colours equal keys in the count below.
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        // The commonest colour is taken as the background, so no theme colour has to be known
        // here.
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        // Greys are compared, and a difference of up to 24 is ignored so that faint shading does
        // not pass for an arrow. On a background of 240 a pixel of 215 counts and one of 216 does
        // not. Three such pixels make a mark; an empty picture has none.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 24;
        return ink >= 3;
    }

    // Each arrow button, as far as it lies in its box, whole in the shown part
    // of the box, under nothing but the box's own edit field (the style may
    // let the two share a pixel, or reach past the box's edge), and drawn.
    void checkArrows(QAbstractSpinBox *spin)
    {
        if (spin->buttonSymbols() == QAbstractSpinBox::NoButtons)
            return;
        // The member pointer taken through SpinBoxOption belongs to QAbstractSpinBox, so it can be
        // called on a box of another derived class without casting the object.
        QStyleOptionSpinBox opt;
        (spin->*&SpinBoxOption::initStyleOption)(&opt); // as the box draws itself
        const QRect shown = shownPart(spin);
        for (const auto &arrow : {qMakePair(QStyle::SC_SpinBoxUp, QStringLiteral("up arrow")),
                                  qMakePair(QStyle::SC_SpinBoxDown, QStringLiteral("down arrow"))}) {
            // Cutting the button to the box comes first, so a style that draws past the edge
            // causes no fault by that alone.
            const QRect button =
                spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, arrow.first, spin) & spin->rect();
            // Only the first fault found is reported. Covering is tested apart from drawing
            // because grab renders just the box and its children, so a sibling lying over the
            // arrow would not appear in the picture.
            QString fault;
            if (button.isEmpty())
                fault = QStringLiteral("has no room");
            else if (!shown.contains(button))
                fault = QStringLiteral("is cut: %1 x %2 of %3 x %4 px shown")
                            .arg((shown & button).width())
                            .arg((shown & button).height())
                            .arg(button.width())
                            .arg(button.height());
            else if (!coveredPart(spin, button & shownPart(spin, false), false).isEmpty())
                fault = QStringLiteral("lies under %1").arg(m_coveringName);
            else if (!hasInk(spin->grab(button).toImage()))
                fault = QStringLiteral("is not drawn");
            if (!fault.isEmpty())
                misfits << QStringLiteral("%1 (%2) %3").arg(widgetName(spin), arrow.second, fault);
        }
    }

    void checkList(QListView *list)
    {
        QAbstractItemModel *model = list->model();
        if (!model)
            return;
        // The margin that item drawing keeps on each side of the text: the style's focus frame
        // margin plus one pixel.
        const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (list->isRowHidden(row))
                continue;
            const QModelIndex index = model->index(row, list->modelColumn());
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            QStyleOptionViewItem opt;
            opt.initFrom(list);
            opt.font = list->font();
            // May lie outside the viewport for a row that is scrolled away, which is why fit is
            // told below that the text is scrolled.
            opt.rect = list->visualRect(index);
            opt.text = text;
            opt.features = QStyleOptionViewItem::HasDisplay;
            // Gives the icon a size when the view sets none; the icon's real size then decides how
            // much room the text keeps.
            opt.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            if (!icon.isNull()) {
                // As the delegate: the icon at its own size within the view's.
                opt.features |= QStyleOptionViewItem::HasDecoration;
                opt.icon = icon;
                opt.decorationSize = icon.actualSize(opt.decorationSize);
            }
            const bool iconMode = list->viewMode() == QListView::IconMode;
            // In icon mode the text stands centred below the icon; in list mode it follows the
            // icon on the same line.
            opt.decorationPosition = iconMode ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
            opt.displayAlignment = iconMode ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            QRect room = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list);
            room.adjust(textMargin, 0, -textMargin, 0);
            fit(list->viewport(), QStringLiteral("list row %1").arg(row), text, opt.font, room, opt.displayAlignment,
                true);
        }
    }
};

QStringList misfitsOf(QWidget *top)
{
    // Geometry and visibility are settled only after the window is shown and laid out. Handling
    // the first round of events can post further ones, so a second round follows before measuring.
    top->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    TextWalk walk;
    walk.walk(top);
    return walk.misfits;
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT
private:
    // One object shared by the whole program, so what a test function sets here stays set for the
    // rows after it.
    SysParam *s = SysParam::instance();
    // Lives as long as the test object and removes its folder, with the files to import, when
    // destroyed.
    QTemporaryDir m_dir;

    // The main window as a person sees it with work placed: a drawing (engrave
    // and cut) and a picture (engrave only), so both kinds of parameter panel show.
    std::unique_ptr<MainDialog> mainWindow(QLocale::Language language)
    {
        // The preset source is static and outlasts the window; textsFit sets it back to English
        // after each row.
        MainDialog::setPresetSource(TestSupport::presetDir(), language);
        s->setNotifyUpgrade(false);
        auto window = std::make_unique<MainDialog>();
        window->importFiles({MainWindowRig::writeSvg(m_dir.path(), QStringLiteral("drawing.svg")),
                             TestSupport::writePng(m_dir.path(), QStringLiteral("picture.png"), 60, 40)});
        window->resize(1500, 869); // the form's size, whatever the test screen
        return window;
    }

private slots:
    void initTestCase()
    {
        // The mapping has to be in place before a window is built, since the later measurements
        // depend on the face that is found.
        PlatformFonts::mapToInstalledFaces();
        TestSupport::initResources();
        QVERIFY(m_dir.isValid());
        // Without the file, load does not pick up settings left by an earlier run, which could
        // change what the windows show.
        QFile::remove(s->getIniFilePath());
        s->load();
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false);
        s->setNotifyKestrin(false);
        s->setLaserType(1);
    }

    // Leaves no settings file behind for the next run to read.
    void cleanupTestCase() { QFile::remove(s->getIniFilePath()); }

    // The forms' Windows faces are drawn by one installed face that holds the
    // Japanese glyphs as well (scripts/setup installs it).
    void formFacesAreMapped_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        for (const QString &family : PlatformFonts::formFamilies()) {
            QTest::newRow(qPrintable(family)) << family << false;
            QTest::newRow(qPrintable(family + " bold")) << family << true;
        }
    }
    void formFacesAreMapped()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        // Asks for the family the forms name; QFontInfo then tells which face the system really
        // supplies for it.
        QFont font(family, 12);
        font.setBold(bold);
        const QString face = QFontInfo(font).family();
        QVERIFY2(PlatformFonts::standIns().contains(face),
                 qPrintable(QStringLiteral("\"%1\" is drawn by \"%2\"; install fonts-noto-cjk (scripts/setup)")
                                .arg(family, face)));
        // Asking for the Japanese face and getting the same family shows that Japanese text is not
        // passed to a fallback font with other measures.
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
        QCOMPARE(raw.familyName(), face);
        // Kanji, kana and Latin letters must all come from this one face.
        for (const QChar c : QStringLiteral("幅高さ回転Width"))
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
    }

    // Every text of every window, whole in its widget's room, and every spin
    // box's arrows shown, in both languages; the main window from its smallest
    // size (which fits a laptop's screen) to the form's. Every window fits the
    // smallest screen left free: 1280 x 660.
    void textsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("size"); // of the main window; empty: its smallest
        const QStringList dialogs{"settings", "image library", "parameter library", "error list",
                                  "progress", "about", "first start", "notice"};
        // The default QSize is empty, which textsFit takes as a request for the smallest size the
        // window allows.
        const QList<QPair<QString, QSize>> mainSizes{{"smallest", QSize()},
                                                     {"1280 x 660", QSize(1280, 660)},
                                                     {"1366 x 700", QSize(1366, 700)},
                                                     {"form size", QSize(1500, 869)},
                                                     {"1920 x 1080", QSize(1920, 1080)}};
        // Each language gives 5 main window rows and 8 dialog rows, 26 in all. The size column is
        // read only for the main window.
        for (const QString language : {"en", "ja"}) {
            for (const auto &size : mainSizes)
                QTest::newRow(qPrintable(language + " main window " + size.first))
                    << language << "main window" << size.second;
            for (const QString &window : dialogs)
                QTest::newRow(qPrintable(language + " " + window)) << language << window << QSize(1500, 869);
        }
    }
    void textsFit()
    {
        QFETCH(QString, language);
        QFETCH(QString, window);
        QFETCH(QSize, size);
        QTranslator translator;
        // The translator is installed before a window is built, so that texts set during
        // construction are already in the row's language.
        QVERIFY(translator.load(QStringLiteral(KORVEX_QM_DIR "/korvex_desktop_") + language));
        QCoreApplication::installTranslator(&translator);
        ScriptedSeam seam;
        const QLocale::Language presets = language == QLatin1String("ja") ? QLocale::Japanese : QLocale::English;

        QStringList misfits;
        QSize needed; // the smallest the window can be
        QSize shown;
        // Called once per row, since it replaces the list of misfits rather than adding to it.
        const auto walk = [&](QWidget *top) {
            misfits = misfitsOf(top);
            // Takes the larger of the explicit minimum and the layout's own in each direction: 800
            // x 500 and 900 x 450 give 900 x 500.
            needed = top->minimumSize().expandedTo(top->minimumSizeHint());
            // A dialog is judged by the size it opens at. The main window is left out because its
            // rows ask for larger sizes on purpose.
            if (!top->inherits("QMainWindow") && (top->width() > 1280 || top->height() > 660))
                misfits << QStringLiteral("opens at %1 x %2").arg(top->width()).arg(top->height());
        };
        if (window == QLatin1String("main window")) {
            auto main = mainWindow(presets);
            main->show();
            // The window is shown and its events are handled before the smallest size is read, so
            // that the layout has settled with the imported items.
            QCoreApplication::processEvents();
            const QSize smallest = main->minimumSize().expandedTo(main->minimumSizeHint());
            const QSize wanted = size.isEmpty() ? smallest : size;
            main->resize(wanted);
            walk(main.get());
            shown = main->size();
            // Replaces the empty size of the "smallest" row, so that the comparison below has the
            // real target.
            size = wanted;
        } else if (window == QLatin1String("image library") || window == QLatin1String("parameter library")) {
            // The library dialogs are obtained from the main window, which therefore stays alive
            // until the walk is done.
            auto main = mainWindow(presets);
            main->show();
            walk(window == QLatin1String("image library") ? main->getLibraryDialog() : main->getMaterialDialog());
        } else if (window == QLatin1String("settings")) {
            MachineSettingDialog dialog;
            walk(&dialog);
        } else if (window == QLatin1String("error list")) {
            ErrMesDialog dialog;
            // Fills the list so that there are rows to measure: two load failures and one message
            // about the work area.
            ErrStringMap errors;
            errors.insert(QStringLiteral("badge.svg"), ItemInfo::loadStateText(LOAD_STATE_LOAD_FAILED));
            errors.insert(QStringLiteral("dot.png"), ItemInfo::loadStateText(LOAD_STATE_TOO_SMALL));
            errors.insert(QStringLiteral("sign.svg"), QObject::tr("out of work area"));
            dialog.setErrStrings(errors);
            walk(&dialog);
        } else if (window == QLatin1String("progress")) {
            ProgressDialog dialog;
            walk(&dialog);
        } else if (window == QLatin1String("about")) {
            AboutDialog dialog;
            walk(&dialog);
        } else if (window == QLatin1String("first start")) {
            FirstRegistrationDialog dialog;
            // The button is looked up by its object name, so renaming it in the form must be
            // followed here.
            dialog.show();
            // Start without a machine chosen: the red request shows too.
            dialog.findChild<QPushButton *>(QStringLiteral("StartButton"))->click();
            walk(&dialog);
        } else if (window == QLatin1String("notice")) {
            KestrinNoticeDialog dialog;
            walk(&dialog);
        }
        // Everything shared is put back before the checks, because a failing QVERIFY2 or QCOMPARE
        // returns at once and would leave this row's language and items to the next one. The
        // windows are already destroyed here, as their scopes have ended.
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
        QCoreApplication::removeTranslator(&translator);
        DataManager::instance()->clear();
        DataManager::instance()->setSaved(true);
        // The failure message names only the first misfit, so the full list goes to the log.
        for (const QString &misfit : qAsConst(misfits))
            qWarning().noquote() << misfit;
        // A window refuses to go below its minimum. If 1280 x 660 is asked for and the window
        // stays larger, the row fails here, even with its texts whole.
        if (window == QLatin1String("main window"))
            QCOMPARE(shown, size);
        // value(0) gives an empty string for an empty list, so building the message does no harm
        // when there are no misfits.
        QVERIFY2(misfits.isEmpty(), qPrintable(QStringLiteral("%1 texts or arrows cut, the first: %2")
                                                   .arg(misfits.size())
                                                   .arg(misfits.value(0))));
        // Tests how far the window could shrink, not its present size, so it holds for the main
        // window's large rows as well.
        QVERIFY2(needed.width() <= 1280 && needed.height() <= 660,
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(TestTextFit)
#include "tst_textFit.moc"
