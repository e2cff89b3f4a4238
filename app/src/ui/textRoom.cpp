/*
 * Measures texts in a widget's own font, adds what the style draws around them, and raises the
 * widget's size limits where they are too small. The width functions only calculate; the fit
 * functions apply the result and never shrink a limit. The yield functions work on the layout
 * instead, turning fixed gaps into ones that can shrink. Fonts set by a style sheet count only
 * once the widget is polished, so measuring starts with ensurePolished.
 */
#include "ui/textRoom.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

namespace {

// Both ends are needed because the minimum can be the wider text: in a range of -100 to 50 it is.
// A box that is neither a QSpinBox nor a QDoubleSpinBox yields its special value text at most.
QStringList rangeTexts(const QAbstractSpinBox *box)
{
    QStringList texts;
    if (const auto *spin = qobject_cast<const QSpinBox *>(box)) {
        // As QSpinBox::textFromValue, which is not public.
        for (const int value : {spin->minimum(), spin->maximum()}) {
            QString shown = spin->locale().toString(value);
            // The locale may group digits, so 1000 can come out as "1,000"; the separator counts
            // only if the box shows it.
            if (!spin->isGroupSeparatorShown())
                shown.remove(spin->locale().groupSeparator());
            texts << spin->prefix() + shown + spin->suffix();
        }
    } else if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(box)) {
        texts << spin->prefix() + spin->textFromValue(spin->minimum()) + spin->suffix()
              << spin->prefix() + spin->textFromValue(spin->maximum()) + spin->suffix();
    }
    // The special value text stands in for the minimum and is shown without prefix and suffix.
    if (!box->specialValueText().isEmpty())
        texts << box->specialValueText();
    return texts;
}

// Both limits are raised because a fixed width is a minimum equal to the maximum: 50/50 asked for
// 65 becomes 65/65 and stays fixed.
void growWidth(QWidget *widget, int width)
{
    if (widget->minimumWidth() < width)
        widget->setMinimumWidth(width);
    if (widget->maximumWidth() < width)
        widget->setMaximumWidth(width);
}

} // namespace

namespace TextRoom {

int spinBoxWidth(const QAbstractSpinBox *box)
{
    box->ensurePolished(); // a style sheet may set the font and the arrows' room
    const QFontMetrics fm(box->font());
    int text = 0;
    for (const QString &t : rangeTexts(box))
        text = qMax(text, fm.horizontalAdvance(t));
    // The line edit keeps 2 px on each side, one for the cursor and room for
    // glyphs that reach past their advance.
    text += 2 * 2 + 1 + qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
    const QLineEdit *edit = box->findChild<QLineEdit *>();
    if (edit) {
        const QMargins margins = edit->textMargins();
        text += margins.left() + margins.right();
    }

    // Whatever the style puts around the edit field: arrows, frame, padding.
    QStyleOptionSpinBox opt;
    opt.initFrom(box);
    opt.frame = box->hasFrame();
    opt.buttonSymbols = box->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    // Without buttons the arrows are left out of the request, so no room is reserved for them.
    if (box->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The style is asked about a box of this trial width, and only the difference to its edit
    // field is used. If the field is 975 wide, the surroundings take 25, and a text of 40 needs a
    // box of 65.
    const int probe = 1000;
    opt.rect = QRect(0, 0, probe, qMax(box->height(), box->sizeHint().height()));
    const QRect field = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, box);
    return text + probe - field.width();
}

int comboBoxWidth(const QComboBox *box)
{
    box->ensurePolished();
    const QFontMetrics fm(box->font());
    int text = 0;
    for (int i = 0; i < box->count(); ++i)
        text = qMax(text, fm.horizontalAdvance(box->itemText(i)));
    text += 2; // the label's own inset of one pixel on each side

    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    const int probe = 1000;
    // A box not yet laid out may have an unsuitable height, so the size hint is the least height
    // tried.
    opt.rect = QRect(0, 0, probe, qMax(box->height(), box->sizeHint().height()));
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    return text + probe - field.width();
}

void fitComboBox(QComboBox *box)
{
    growWidth(box, comboBoxWidth(box));
}

void fitLabel(QLabel *label)
{
    label->ensurePolished();
    growWidth(label, label->sizeHint().width());
}

void fitSpinBox(QAbstractSpinBox *box)
{
    growWidth(box, spinBoxWidth(box));
}

void fitHeight(QWidget *widget)
{
    widget->ensurePolished();
    const int height = widget->sizeHint().height();
    if (widget->minimumHeight() < height)
        widget->setMinimumHeight(height);
    if (widget->maximumHeight() < height)
        widget->setMaximumHeight(height);
}

void fitToLayout(QWidget *widget)
{
    if (!widget->layout())
        return;
    widget->ensurePolished();
    // Width and height are compared separately: a minimum of 200x80 and a layout needing 240x60
    // give 240x80.
    widget->setMinimumSize(widget->minimumSize().expandedTo(widget->layout()->minimumSize()));
}

// With kept 4, a left margin of 20 becomes a margin of 4 and a spacer of 16 that can shrink to 0
// but not grow. A margin already within kept gets no spacer, so a second call with the same value
// adds nothing. The left spacer goes in at index 0 and moves the layout's other items up by one.
void yieldMargins(QBoxLayout *layout, int kept)
{
    const QMargins margins = layout->contentsMargins();
    const int left = qMin(margins.left(), kept);
    const int right = qMin(margins.right(), kept);
    layout->setContentsMargins(left, margins.top(), right, margins.bottom());
    // Spacers take no spacing of the layout, so they stand in for the margins exactly.
    if (margins.left() > left)
        layout->insertSpacerItem(0, new QSpacerItem(margins.left() - left, 0, QSizePolicy::Maximum,
                                                    QSizePolicy::Minimum));
    if (margins.right() > right)
        layout->addSpacerItem(new QSpacerItem(margins.right() - right, 0, QSizePolicy::Maximum,
                                              QSizePolicy::Minimum));
}

void yieldSpacer(QSpacerItem *spacer)
{
    const QSize hint = spacer->sizeHint();
    // Maximum makes the present width the upper limit and lets it shrink to nothing; the vertical
    // policy is carried over unchanged.
    spacer->changeSize(hint.width(), hint.height(), QSizePolicy::Maximum, spacer->sizePolicy().verticalPolicy());
}

int keptGap(const QWidget *widget)
{
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char(' '));
}

} // namespace TextRoom
