/*
 * Tests the panels that show and edit the colour entries of the document's items, mostly by
 * working the child widgets and then reading the entries back. Items go into one shared document,
 * PanelList turns them into panels, and an edit must travel from a row's box into the item's entry
 * and into the document's saved flag. The document and the sequence of header colours outlive a
 * single test: cleanup() empties the first, while the second fixes which test has to run first.
 * Drags run through a scripted handler inside the mouse press, so a drop can be staged at a chosen
 * moment.
 */
#include "common/colorParam.h"
#include "common/dataManager.h"
#include "documentTestSupport.h"
#include "graphics/itemInfo.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/customTableWidget.h"
#include "ui/paramRow.h"
#include "ui/paramWidget.h"
#include "ui/verticalOrderedWidget.h"

#include <QComboBox>
#include <QDrag>
#include <QFile>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using TestSupport::rasterItemObject;

namespace {
// Compared as a whole with the style sheet of the row boxes, so spaces, blank lines and the order
// of the rules count too.
const QString kSpinBoxStyle = QStringLiteral(
    "QSpinBox\n{\nbackground-color: transparent;\nborder: 1px solid transparent;\n}\nQSpinBox::up-arrow\n{\n"
    "image: url(:/uiIcon/src/ui/resource/icon/up_arrow.png);\nwidth:7px; height:7px;\n\n}\nQSpinBox::down-arrow\n{\n"
    "image: url(:/uiIcon/src/ui/resource/icon/down_arrow.png);\n}\nQSpinBox::down-arrow:disabled\n{\n"
    "image: url(:/uiIcon/src/ui/resource/icon/down_arrow_disabled.png);\n}\nQSpinBox::up-arrow:disabled\n{\n"
    "image: url(:/uiIcon/src/ui/resource/icon/up_arrow_disabled.png);\n}");

// Lists the texts by index, so a comparison checks their order as well as their wording.
QStringList comboTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Searches all descendants by type and object name. The result is null if no such table exists,
// and spinAt(), useTypeAt() and swatchOrder() use it unchecked.
CustomTableWidget *tableOf(QWidget *panel)
{
    return panel->findChild<CustomTableWidget *>(QStringLiteral("PathParamTable"));
}

QFrame *titleOf(QWidget *panel)
{
    return panel->findChild<QFrame *>(QStringLiteral("ImageNameTitle"));
}

// Rows count from 0 and the boxes sit in columns 2 to 4. For a cell holding another kind of widget
// the cast gives null rather than a wrong pointer.
QSpinBox *spinAt(QWidget *panel, int row, int column)
{
    return qobject_cast<QSpinBox *>(tableOf(panel)->cellWidget(row, column));
}

// Nothing checks this cast: column 1 has to hold a ParamRow::comboBox. The exact type is needed to
// call useType().
ParamRow::comboBox *useTypeAt(QWidget *panel, int row)
{
    return static_cast<ParamRow::comboBox *>(tableOf(panel)->cellWidget(row, 1));
}

// The swatch colours of a panel's table, top to bottom.
QStringList swatchOrder(QWidget *panel)
{
    // The colour is taken as the text after the last colon: "margin-left:50%; margin-right:50%;
    // background-color:#ff0000" gives "#ff0000". This holds as long as the colour is the sheet's
    // last declaration and no semicolon follows it.
    QStringList colors;
    CustomTableWidget *table = tableOf(panel);
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString sheet = table->cellWidget(r, 0)->styleSheet();
        colors << sheet.mid(sheet.lastIndexOf(QLatin1Char(':')) + 1);
    }
    return colors;
}

// Gives the colours in the order the item stores them, as lower-case "#rrggbb". swatchOrder()
// yields the same form, so the two lists can be compared directly to see whether rows and entries
// agree.
QStringList entryOrder(ItemInfo *item)
{
    QStringList colors;
    for (ColorParam *p : item->getColorParams())
        colors << p->getColor().name();
    return colors;
}

// The panels of a list, top to bottom.
QList<QWidget *> panelOrder(VerticalOrderedWidget *list)
{
    // Reads the layout rather than the list's children, because the layout's order is the order on
    // screen, whereas the child list does not follow a move within the layout.
    QList<QWidget *> panels;
    for (int i = 0; i < list->layout()->count(); ++i)
        panels << list->layout()->itemAt(i)->widget();
    return panels;
}

// A name whose title (name + suffix) is exactly width px wide, or empty:
// runs of two letters, each candidate measured as a whole (advances in a run
// are not the single letters' advances).
QString nameOfWidth(const QFontMetricsF &metrics, qreal width, const QString &suffix)
{
    // Tries 26 by 26 letter pairs. For each pair the first run grows from zero letters and the
    // second from one, so the name found is never empty.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    for (QChar first : letters) {
        for (QChar second : letters) {
            // Ends once the first run and the suffix alone are too wide, since adding letters of
            // the second kind could not make the title narrower again.
            for (int n = 0;; ++n) {
                const QString head(n, first);
                if (metrics.horizontalAdvance(head + suffix) > width)
                    break;
                for (int m = 1;; ++m) {
                    const QString name = head + QString(m, second);
                    const qreal w = metrics.horizontalAdvance(name + suffix);
                    // Compared without a tolerance, because the title test looks at differences as
                    // small as 1/64 px.
                    if (w == width)
                        return name;
                    if (w > width)
                        break;
                }
            }
        }
    }
    // No pair meets the width in this font. The caller has to test for the empty name.
    return QString();
}

// Cuts out what follows the key and drops the closing brace: "*{background-color:#0D47A1}" gives
// "#0D47A1". The rule has to be the last one in the sheet. Upper and lower case stay as written
// there.
QString headerColorOf(QWidget *panel)
{
    const QString sheet = titleOf(panel)->styleSheet();
    const QString key = QStringLiteral("*{background-color:");
    return sheet.mid(sheet.indexOf(key) + key.size()).chopped(1);
}
} // namespace

// The main window's parameter list: a scroll area holding the ordered list.
struct PanelList {
    // Declared before the list and held by value. The list is a bare pointer because setWidget()
    // hands it to the area, which deletes it, and the panels inside it, when this struct goes.
    QScrollArea area;
    VerticalOrderedWidget *list = new VerticalOrderedWidget;
    PanelList()
    {
        area.setObjectName(QStringLiteral("ParamDisplayArea"));
        // Lets the area fit the list to its layout, so the list grows as panels are added and the
        // scroll bar gets a range.
        area.setWidgetResizable(true);
        area.setWidget(list);
        list->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    }
    // Brings the list in line with the document. Calling it again serves as the refresh: existing
    // panels stay, and panels are built or deleted only for items that came or went.
    void sync() { ParamWidget::syncPanels(&area, list); }
    // The cast is unchecked and relies on the list's layout holding nothing but ParamWidgets. The
    // result is a snapshot: a later sync() may delete a panel in it, or the order may change.
    QList<ParamWidget *> panels() const
    {
        QList<ParamWidget *> result;
        for (QWidget *w : panelOrder(list))
            result << static_cast<ParamWidget *>(w);
        return result;
    }
};

// Qt Test runs the private slots in the order they are declared, and a slot with a "_data" partner
// once per row of its table. init() and cleanup() wrap each of those runs, so rows do not see each
// other's items.
class TestParamWidget : public QObject
{
    Q_OBJECT
private:
    // The one document of the process. The panels report their edits to it, so the tests read the
    // saved flag and the job text here.
    DataManager *doc = DataManager::instance();
    // Holds the SVG and project files written by the tests. The directory and its contents go when
    // the test object is destroyed.
    QTemporaryDir m_dir;

    // A vector item with one stroked rectangle per colour.
    ItemInfo *addVector(const QString &name, const QStringList &colors)
    {
        // Rectangle i starts at x = 5 + 10 * i, so three colours lie at 5, 15 and 25. With a width
        // of 8 they leave a gap of 2 and do not touch.
        QString body;
        for (int i = 0; i < colors.size(); ++i)
            body += QStringLiteral("<rect x=\"%1\" y=\"5\" width=\"8\" height=\"8\" stroke=\"%2\" fill=\"none\"/>")
                        .arg(5 + 10 * i)
                        .arg(colors[i]);
        const QString path = m_dir.filePath(name + ".svg");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                               "viewBox=\"0 0 100 50\">%1</svg>")
                    .arg(body)
                    .toUtf8());
        // Closing writes out what is still buffered. Without it createItem() could read an
        // incomplete file.
        f.close();
        int state = -1;
        ItemInfo *item = doc->createItem(path, &state);
        // Creating an item does not put it into the document, hence the second step. A null item
        // is passed on for the caller to check.
        if (item)
            doc->addItems({item});
        return item;
    }

    // Builds the item from a JSON object as a project would store it, which allows values the
    // panel itself would not offer, such as a speed of 20 or a cut on a raster item.
    ItemInfo *addRaster(const QString &name, int useType = USE_TYPE_ENGRAVE, int speed = 3000)
    {
        QJsonObject obj = rasterItemObject(name, QRectF(10, 10, 30, 20));
        QJsonObject param;
        // A temporary entry writes itself into the object, so the field names need not be repeated
        // here. The speed is narrowed to 16 bits, so it must stay within 32767.
        ColorParam(QColor(Qt::black), qint16(speed), 100, useType, 1).writeJson(param);
        // JSON keys are case sensitive, so the spelling has to stay exactly as the item's reader
        // expects it.
        obj.insert(QStringLiteral("DetailPAth"), QJsonArray{param});
        auto *item = new ItemInfo();
        // setup() reports success with 0. A rejected item has not been handed to the document yet,
        // so it is deleted here.
        if (item->setup(obj) != 0) {
            delete item;
            return nullptr;
        }
        doc->addItems({item});
        return item;
    }

    // Saves the document as a project, empties it and loads the project again.
    void reload()
    {
        // Item pointers taken before this call no longer stand for the document's items, so
        // callers fetch them again from getItemList(). A failed QCOMPARE leaves this helper but
        // not the calling test, which runs on and still ends as failed.
        const QString path = m_dir.filePath("reload.kds");
        QCOMPARE(doc->saveProjectAs(path), 0);
        doc->clear();
        QCOMPARE(doc->loadProject(path), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::initResources();
    }
    // Starts each run from an unmodified document, so a later isSaved() speaks for that run alone.
    void init() { doc->setSaved(true); }
    // Runs after the test function has returned. Panels held in its local variables are destroyed
    // by then, before the items they show leave the document.
    void cleanup() { doc->clear(); }

    // First: the colour sequence starts with the first panel of the process.
    void headerColours()
    {
        // One item serves all seven panels: the colour depends on how many panels were built
        // before, not on the item. There are six colours, so the seventh panel gets the first one
        // again.
        ItemInfo *item = addRaster("a");
        QList<ParamWidget *> panels;
        for (int i = 0; i < 7; ++i)
            panels << new ParamWidget(item);
        QStringList colors;
        for (ParamWidget *panel : panels)
            colors << headerColorOf(panel);
        QCOMPARE(colors, QStringList({"#0D47A1", "#01579B", "#006064", "#004D40", "#1B5E20", "#33691E", "#0D47A1"}));
        // Pins the full sheet, including the tooltip rule and the position of the colour rule at
        // the end, on which headerColorOf() relies.
        QCOMPARE(titleOf(panels[0])->styleSheet(),
                 QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n*{background-color:#0D47A1}"));
        QCOMPARE(titleOf(panels[0])->cursor().shape(), Qt::PointingHandCursor);
        // These panels were built without a parent, so nothing else deletes them.
        qDeleteAll(panels);
    }

    void title_data()
    {
        QTest::addColumn<qreal>("extra"); // px of the whole title beyond 300
        QTest::newRow("short") << -200.0;
        QTest::newRow("exactly 300 px") << 0.0;
        // The total of 300.015625 px would pass as 300 if the widget rounded to whole pixels, so
        // this row shows that fractions count. The divisor must be a floating-point number, since
        // 1 / 64 is 0 in integers.
        QTest::newRow("a 64th over") << 1 / 64.0;
        QTest::newRow("long") << 400.0;
    }
    void title()
    {
        // The limit is 300 px for the whole title, file ending included. A row's extra of -200
        // therefore asks for a name whose title is 100 px wide.
        QFETCH(qreal, extra);
        // The label's font, as the form gives it.
        ParamWidget *sample = new ParamWidget(addRaster("probe"));
        const QFont font = sample->findChild<QLabel *>("ImageName")->font();
        // The panel goes before the document is cleared of the item it shows. Clearing also leaves
        // the panel under test as the only one with an item.
        delete sample;
        doc->clear();
        const QFontMetricsF metrics(font);

        const QString name = nameOfWidth(metrics, 300 + extra, ".png");
        // Ends the run here if the font offers no fitting name, since the checks below would say
        // nothing about the limit.
        QVERIFY2(!name.isEmpty(), "no name of that width in this font");

        const QString full = name + ".png";
        ParamWidget panel(addRaster(name));
        const QString shown = panel.findChild<QLabel *>("ImageName")->text();
        // The tooltip carries the full name in both cases, so a shortened title can still be read.
        QCOMPARE(titleOf(&panel)->toolTip(), full);
        // Exactly 300 px still counts as fitting, so the title stays whole.
        if (extra <= 0) {
            QCOMPARE(shown, full);
        } else {
            // The longest head that leaves room for the dots.
            QVERIFY(shown.endsWith("..."));
            const QString head = shown.chopped(3);
            QVERIFY(full.startsWith(head));
            const qreal room = 300 - metrics.horizontalAdvance("...");
            QVERIFY(metrics.horizontalAdvance(head) <= room);
            // One character more would not fit, which proves the head is the longest possible. If
            // the dots took 12 px, for example, the head could use up to 288 px and the next
            // character would have to pass that mark.
            QVERIFY(metrics.horizontalAdvance(full.left(head.size() + 1)) > room);
            QVERIFY(metrics.horizontalAdvance(shown) <= 300);
        }
    }

    void rowsOfItems_data()
    {
        // Selects the kind of item: a raster row offers "Engrave" alone, a vector row offers "Cut"
        // as well.
        QTest::addColumn<bool>("raster");
        QTest::addColumn<QStringList>("useTypes");
        QTest::newRow("raster") << true << QStringList{"Engrave"};
        QTest::newRow("vector") << false << QStringList{"Engrave", "Cut"};
    }
    void rowsOfItems()
    {
        QFETCH(bool, raster);
        QFETCH(QStringList, useTypes);
        ItemInfo *item = raster ? addRaster("r") : addVector("v", {"#ff0000", "#00ff00"});
        // Both helpers return null on failure, and the panel needs an item.
        QVERIFY(item);
        ParamWidget panel(item);
        CustomTableWidget *table = tableOf(&panel);
        // One row per colour entry, in the same order. The loop below depends on this when it uses
        // r for both the table and the entries.
        QCOMPARE(table->rowCount(), item->getColorParams().size());
        QCOMPARE(table->columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Color", "Use Type", "Head Speed", "Laser Power", "Times"}));
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);

        for (int r = 0; r < table->rowCount(); ++r) {
            const ColorParam *param = item->getColorParams()[r];
            QWidget *swatch = table->cellWidget(r, 0);
            QCOMPARE(swatch->objectName(), QStringLiteral("PathColor"));
            QCOMPARE(swatch->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(swatch->styleSheet(), "margin-left:50%; margin-right:50%; background-color:"
                                               + param->getColor().name());
            QCOMPARE(comboTexts(useTypeAt(&panel, r)), useTypes);
            // Minimum, maximum and step of the speed, power and times boxes. The first of these is
            // column 2, hence the index c - 2: column 3 reads {0, 100, 10}.
            const int ranges[3][3] = {{50, 8000, 50}, {0, 100, 10}, {0, 30, 1}};
            for (int c = 2; c <= 4; ++c) {
                QSpinBox *box = spinAt(&panel, r, c);
                QCOMPARE(box->minimum(), ranges[c - 2][0]);
                QCOMPARE(box->maximum(), ranges[c - 2][1]);
                QCOMPARE(box->singleStep(), ranges[c - 2][2]);
                QCOMPARE(box->styleSheet(), kSpinBoxStyle);
                QVERIFY(!box->hasFrame());
            }
            QCOMPARE(spinAt(&panel, r, 2)->value(), int(param->getSpeed()));
        }
        QVERIFY(doc->isSaved()); // building is no edit
    }

    // The columns share the width equally while every column's texts fit its
    // share; one that does not takes its need and the others share the rest.
    void columnsSizedToContents_data()
    {
        QTest::addColumn<QList<int>>("needs");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<bool>>("sized");
        QTest::newRow("all fit an equal share") << QList<int>{40, 80, 80, 80, 40} << 400
                                                << QList<bool>{false, false, false, false, false};
        // 400 px over five columns is 80 px each. A need equal to the share still fits, so no
        // column is sized.
        QTest::newRow("exactly the share") << QList<int>{80, 80, 80, 80, 80} << 400
                                           << QList<bool>{false, false, false, false, false};
        // The first share is 100 px, which only the 105 exceeds. Once it is taken, 395 px remain
        // for four, less than 99 each, so the 100 no longer fits either. The last three share 295
        // px, and 80 fits. A single pass over the columns would miss the second one.
        QTest::newRow("two headers too wide") << QList<int>{50, 80, 100, 105, 50} << 500
                                              << QList<bool>{false, false, true, true, false};
        // Once the wide ones take theirs, 195 px are left for three: 65 each.
        QTest::newRow("then one more") << QList<int>{50, 70, 100, 105, 50} << 400
                                       << QList<bool>{false, true, true, true, false};
        // The share of 60 px is too small for 90, 100 and 105, which leave 5 px for the two
        // columns of 50. So these have to take their need as well.
        QTest::newRow("narrower than all needs") << QList<int>{50, 90, 100, 105, 50} << 300
                                                 << QList<bool>{true, true, true, true, true};
        // A width of 0 gives a share of 0, which even a need of 1 exceeds. The case also shows
        // that an empty table needs no special treatment by the caller.
        QTest::newRow("no width") << QList<int>{1, 1, 1, 1, 1} << 0 << QList<bool>{true, true, true, true, true};
    }
    // The rule is a static function of plain numbers, so it is tested without a widget and does
    // not depend on the fonts installed.
    void columnsSizedToContents()
    {
        QFETCH(QList<int>, needs);
        QFETCH(int, width);
        QFETCH(QList<bool>, sized);
        QCOMPARE(ParamWidget::columnsSizedToContents(needs, width), sized);
    }

    // The swatch's style sheet margins ("50%", which Qt reads as 50 px a side)
    // leave a hairline of colour in a cell of about 100 px: whatever width the
    // column gets, the colour shows as a block.
    void swatchShowsItsColour_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {300, 420, 450, 520, 700})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void swatchShowsItsColour()
    {
        QFETCH(int, width);
        ParamWidget panel(addVector("v", {"#ff0000"}));
        panel.resize(width, panel.sizeHint().height());
        panel.show();
        // The column widths come from the layout of the shown table. Read earlier, the swatch's
        // geometry would not be the one a person sees.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget *swatch = tableOf(&panel)->cellWidget(0, 0);
        // As the table shows it: the cell, not the widget alone.
        const QImage image = tableOf(&panel)->viewport()->grab(swatch->geometry()).toImage();
        // Finds the longest unbroken horizontal run of pure red over all pixel rows. Counting all
        // red pixels instead would let a tall hairline pass as a block.
        int widest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                // Any other colour sets the run back to 0: red, red, white, red gives a longest
                // run of 2. Starting again with each y keeps runs from joining across rows.
                run = image.pixelColor(x, y) == QColor(Qt::red) ? run + 1 : 0;
                widest = qMax(widest, run);
            }
        }
        // Half the font's height, so the demand grows with the font: at a height of 16 px the
        // block must be at least 8 px wide.
        const int wanted = QFontMetrics(swatch->font()).height() / 2;
        QVERIFY2(widest >= wanted, qPrintable(QStringLiteral("%1 px of colour in a %2 px swatch, want %3")
                                                   .arg(widest).arg(swatch->width()).arg(wanted)));
    }

    // "Engrave" and "Cut" translate as the combo box's own texts, the headers as the panel's.
    void japaneseTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEX_QM_DIR) + "/korvex_desktop_ja.qm"));
        QCoreApplication::installTranslator(&translator);
        // The translator is installed just while the panel is built, so the texts checked below
        // are those fetched during construction. Removing it at once keeps later tests on the
        // source texts, even if a check here fails.
        ParamWidget panel(addVector("v", {"#ff0000"}));
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(comboTexts(useTypeAt(&panel, 0)), QStringList({QString::fromUtf8("彫刻"), QString::fromUtf8("カット")}));
        // The use type has to come from the choice itself and not from its text, which is no
        // longer "Engrave" here.
        QCOMPARE(useTypeAt(&panel, 0)->useType(), int(USE_TYPE_ENGRAVE));
        QCOMPARE(tableOf(&panel)->horizontalHeaderItem(2)->text(), QString::fromUtf8("ヘッド速度"));
        QCOMPARE(titleOf(&panel)->findChild<QPushButton *>("MinimizeButton")->toolTip(), QString::fromUtf8("最小化"));
    }

    void editing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed"); // into the box, or the use type index to pick
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("jobLine"); // in the next job text
        QTest::newRow("speed") << 2 << "1200" << "speed" << 1200 << "G1F1200";
        // The job text gives the power on another scale than the box: 40 typed appears there as
        // S102.
        QTest::newRow("power") << 3 << "40" << "power" << 40 << "S102";
        // No fixed line is expected for the passes. It is enough that the new job text differs
        // from the old one.
        QTest::newRow("passes") << 4 << "3" << "passes" << 3 << "";
        QTest::newRow("use type") << 1 << "1" << "useType" << 1 << "";
    }
    void editing()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(int, stored);
        QFETCH(QString, jobLine);
        // Two entries: the second is edited, the first shows that an edit stays within its row.
        ItemInfo *item = addVector("v", {"#ff0000", "#0000ff"});
        doc->setSaved(true);
        PanelList panels;
        panels.sync();
        QVERIFY(doc->isSaved());
        ParamWidget *panel = panels.panels().value(0);
        QVERIFY(panel);
        // A job has to exist before the edit. Otherwise the check for an empty job list would pass
        // without the edit having dropped anything.
        doc->createGCode();
        const QStringList before = doc->getGCodeList();

        if (column == 1) {
            useTypeAt(panel, 1)->setCurrentIndex(typed.toInt());
        } else {
            QSpinBox *box = spinAt(panel, 1, column);
            // The typed digits replace the old value instead of being added to it. No Enter
            // follows, so the entry has to be updated while typing.
            box->selectAll();
            QTest::keyClicks(box, typed);
        }
        QVERIFY(!doc->isSaved());
        QVERIFY(doc->getGCodeList().isEmpty()); // the prepared job is dropped
        const ColorParam *param = item->getColorParams()[1];
        // Lets a data row name the field it expects to change, so one check serves all four
        // columns.
        const QMap<QString, int> values{{"speed", param->getSpeed()},
                                        {"power", param->getLaserPower()},
                                        {"passes", param->getProcessTimes()},
                                        {"useType", param->getUseType()}};
        QCOMPARE(values.value(field), stored);
        QCOMPARE(item->getColorParams()[0]->getSpeed(), qint16(3000)); // the other row untouched
        // The text is built again from the entries, which shows that the edit reaches the job and
        // not just the panel. For the use type the texts are not compared.
        doc->createGCode();
        if (field != "useType")
            QVERIFY(doc->getGCodeList() != before);
        if (!jobLine.isEmpty())
            QVERIFY(doc->getGCodeList().join(QString()).contains(jobLine));
    }

    // Six notches of the wheel over a row's box while scrolling the list: the
    // value stays and the list scrolls on, unless a click or Tab gave the box
    // the focus; the wheel gives none.
    void wheelOverRowBoxes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("stored"); // the entry's value afterwards
        QTest::newRow("use type") << 1 << false << int(USE_TYPE_ENGRAVE);
        QTest::newRow("head speed") << 2 << false << 3000;
        QTest::newRow("laser power") << 3 << false << 100;
        QTest::newRow("times") << 4 << false << 1;
        // Six notches down, but the list has two choices, so the box stops at the last one.
        QTest::newRow("use type with the focus") << 1 << true << int(USE_TYPE_CUT);
        // Six notches of one step each: 3000 - 6 * 50 = 2700. The power row follows the same sum,
        // 100 - 6 * 10 = 40.
        QTest::newRow("head speed with the focus") << 2 << true << 2700;
        QTest::newRow("laser power with the focus") << 3 << true << 40;
    }
    void wheelOverRowBoxes()
    {
        QFETCH(int, column);
        QFETCH(bool, focused);
        QFETCH(int, stored);
        // Four panels of two rows each make the list taller than the 300 px window, so there is
        // something to scroll.
        for (const QString &name : {"a", "b", "c", "d"})
            addVector(name, {"#ff0000", "#0000ff"});
        doc->setSaved(true);
        PanelList panels;
        panels.sync();
        panels.area.resize(500, 300); // shows less than the list
        panels.area.show();
        QApplication::setActiveWindow(&panels.area);
        // A widget reports the focus only while its window is the active one, so the focus checks
        // below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&panels.area));
        QScrollBar *scroll = panels.area.verticalScrollBar();
        // Without a scroll range the list could not move, and the case without focus would fail
        // for the wrong reason.
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), 0);

        QWidget *box = tableOf(panels.panels()[0])->cellWidget(0, column);
        // Shown, the window gave its first Tab stop the focus.
        if (focused)
            box->setFocus(Qt::MouseFocusReason);
        else
            box->clearFocus();
        // Confirms the starting point. If the box had the focus against the plan, the wheel would
        // change the value rather than scroll.
        QCOMPARE(box->hasFocus(), focused);
        TestSupport::turnWheel(box, box->rect().center(), -6);
        QCOMPARE(box->hasFocus(), focused);
        const ColorParam *param = panels.panels()[0]->getItem()->getColorParams()[0];
        // In the order of the table's columns. Column 0 is the swatch and has no value, hence
        // column - 1 below.
        const QList<int> values{param->getUseType(), param->getSpeed(), param->getLaserPower(),
                                param->getProcessTimes()};
        QCOMPARE(values.at(column - 1), stored);
        // The document counts as modified exactly when the box took the wheel. Scrolling past a
        // row must not touch the project.
        QCOMPARE(doc->isSaved(), !focused);
        if (focused)
            QCOMPARE(scroll->value(), 0); // the box took the wheel
        else
            QVERIFY(scroll->value() > 0);
    }

    // A speed below the box's range shows limited and is kept until the row is edited.
    void storedSpeedBelowRange()
    {
        ItemInfo *item = addRaster("slow", USE_TYPE_ENGRAVE, 20);
        // The 20 passes through a file, so the test also covers that saving and loading keep a
        // value the box could not show.
        reload();
        item = doc->getItemList().value(0);
        QVERIFY(item);
        PanelList panels;
        panels.sync();
        ParamWidget *panel = panels.panels().value(0);
        // The box limits the 20 to its minimum of 50. Setting this value must not be taken for an
        // edit, or the entry would change just by being shown.
        QCOMPARE(spinAt(panel, 0, 2)->value(), 50);
        panels.sync(); // the refresh
        // Asks this panel directly as well. Neither way of refreshing may write the 50 back.
        panel->refreshRows();
        QCOMPARE(item->getColorParams()[0]->getSpeed(), qint16(20));
        QVERIFY(doc->isSaved());

        // The power is edited, yet the speed changes too: the row writes all its boxes, so the 50
        // on show replaces the stored 20.
        spinAt(panel, 0, 3)->setValue(60); // an edit of the row writes it all
        QCOMPARE(item->getColorParams()[0]->getSpeed(), qint16(50));
        QCOMPARE(item->getColorParams()[0]->getLaserPower(), qint16(60));
        QVERIFY(!doc->isSaved());
    }

    // A raster row can hold use type 1 only from a project file: it shows
    // "Engrave" and keeps the 1 until the person edits the row.
    void rasterRowWithCut()
    {
        addRaster("cut", USE_TYPE_CUT);
        reload();
        ItemInfo *item = doc->getItemList().value(0);
        QVERIFY(item && item->isRotationDisabled());
        PanelList panels;
        panels.sync();
        ParamWidget *panel = panels.panels().value(0);
        ParamRow::comboBox *box = useTypeAt(panel, 0);
        // The list of a raster row has no "Cut", so the stored type cannot be selected and the box
        // shows the one choice it has.
        QCOMPARE(box->currentText(), QStringLiteral("Engrave"));
        panels.sync();
        panel->refreshRows();
        QCOMPARE(box->currentText(), QStringLiteral("Engrave"));
        QCOMPARE(item->getColorParams()[0]->getUseType(), int(USE_TYPE_CUT));
        QVERIFY(doc->isSaved());

        // An edit of the speed writes the use type on show along with it, so the stored cut
        // becomes an engraving.
        spinAt(panel, 0, 2)->setValue(1000);
        QCOMPARE(item->getColorParams()[0]->getUseType(), int(USE_TYPE_ENGRAVE));
        QCOMPARE(item->getColorParams()[0]->getSpeed(), qint16(1000));
    }

    // An entry changed behind the panel (a material picked) shows on refresh
    // and makes the project modified; a refresh that changes nothing does not.
    void refreshShowsChangedEntries()
    {
        ItemInfo *item = addVector("v", {"#ff0000", "#0000ff"});
        PanelList panels;
        panels.sync();
        ParamWidget *panel = panels.panels().value(0);
        // This second call is the refresh without a change, and the document has to stay saved
        // after it.
        panels.sync();
        QVERIFY(doc->isSaved());
        // Set on the entry directly, past the panel's boxes, so the panel can learn of it only
        // through the next refresh.
        item->getColorParams()[1]->setSpeed(1000);
        item->getColorParams()[1]->setUseType(USE_TYPE_CUT);
        panels.sync();
        QCOMPARE(spinAt(panel, 1, 2)->value(), 1000);
        QCOMPARE(useTypeAt(panel, 1)->currentText(), QStringLiteral("Cut"));
        QCOMPARE(item->getColorParams()[0]->getSpeed(), qint16(3000));
        QVERIFY(!doc->isSaved());
    }

    void rowDrops_data()
    {
        QTest::addColumn<int>("pressed");   // row whose swatch is pressed
        QTest::addColumn<QString>("drop");  // what the drop carries and where it lands
        QTest::addColumn<int>("target");    // row it lands on
        QTest::addColumn<QList<int>>("order"); // rows afterwards, by their first place
        // The row is taken out and put in at the target's place: without row 0 the rest is 1, 2,
        // and inserting at place 2 gives 1, 2, 0. It is no swap, which would give 2, 1, 0.
        QTest::newRow("0 onto 2") << 0 << "swatch" << 2 << QList<int>{1, 2, 0};
        QTest::newRow("2 onto 0") << 2 << "swatch" << 0 << QList<int>{2, 0, 1};
        QTest::newRow("1 onto 2") << 1 << "swatch" << 2 << QList<int>{0, 2, 1};
        // A row dropped on itself is refused and reports no move, so the project stays unmodified.
        QTest::newRow("onto itself") << 1 << "swatch" << 1 << QList<int>{0, 1, 2};
        QTest::newRow("onto a speed box") << 0 << "cell" << 2 << QList<int>{0, 1, 2};
        QTest::newRow("swatch of another panel") << 0 << "other panel" << 2 << QList<int>{0, 1, 2};
        QTest::newRow("from another program") << 0 << "no source" << 2 << QList<int>{0, 1, 2};
        QTest::newRow("after the drag ended") << 0 << "stale" << 2 << QList<int>{0, 1, 2};
    }
    void rowDrops()
    {
        QFETCH(int, pressed);
        QFETCH(QString, drop);
        QFETCH(int, target);
        QFETCH(QList<int>, order);
        ScriptedSeam seam;
        const QStringList colors{"#ff0000", "#00ff00", "#0000ff"};
        ItemInfo *item = addVector("v", colors);
        // A second panel supplies the foreign swatch, and its own order must come through every
        // case unchanged.
        ItemInfo *other = addVector("w", {"#123456", "#654321", "#abcdef"});
        doc->setSaved(true);
        PanelList panels;
        panels.sync();
        panels.area.resize(500, 700);
        panels.area.show();
        // The drop position is computed from the cells' geometry, which is laid out once the
        // window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&panels.area));
        ParamWidget *panel = panels.panels()[0];
        CustomTableWidget *table = tableOf(panel);
        CustomTableWidget *otherTable = tableOf(panels.panels()[1]);
        QCOMPARE(entryOrder(item), colors);
        QSignalSpy moves(table, SIGNAL(moveRow(int, int)));

        // Becomes null by itself when the widget is deleted. A plain pointer could not tell
        // whether the swatch survived the drop.
        QPointer<QWidget> swatch = table->cellWidget(pressed, 0);
        const int column = drop == "cell" ? 2 : 0;
        // Cell widgets are children of the viewport, so this is a viewport position, the kind that
        // handleDrop() and the drop event below use. It is taken before the drag, while no row has
        // moved.
        const QPoint at = table->cellWidget(target, column)->geometry().center();
        bool reported = false;
        bool heldDuringDrop = false;
        int movesDuringDrag = 0;
        // Called from within the mouse press below, in place of a real drag. It stores its
        // findings in local variables, because a failed QVERIFY in here could not leave the test.
        seam.onDrag([&](QDrag *drag) {
            if (drop == "stale")
                return Qt::IgnoreAction; // let go outside; the drop comes later
            QObject *source = drag->source();
            if (drop == "no source") {
                // An event made by hand has no source widget, like a drop from another program. It
                // goes through the viewport's event path first, and the null source is then also
                // passed to handleDrop() directly.
                QDropEvent event(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(table->viewport(), &event);
                source = nullptr;
            } else if (drop == "other panel") {
                source = otherTable->cellWidget(0, 0);
            }
            reported = table->handleDrop(source, at);
            // The drag still refers to its source at this point, so an accepted drop must not have
            // removed the old row's swatch yet.
            heldDuringDrop = !swatch.isNull();
            movesDuringDrag = moves.count();
            return reported ? Qt::MoveAction : Qt::IgnoreAction;
        });
        // The press alone starts the drag, with no mouse movement. When this call returns, the
        // drag is over and an accepted move has been carried out.
        QTest::mousePress(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
        QCOMPARE(seam.drags, QStringList{"PathColor"});
        if (drop == "stale")
            reported = table->handleDrop(swatch, at);
        else
            QVERIFY(heldDuringDrop);
        // The move waits until the drag has let go of the swatch it holds.
        QCOMPARE(movesDuringDrag, 0);

        // Any order other than the original means the drop was accepted. The checks that follow
        // derive their expectations from this one value.
        const bool moved = order != QList<int>{0, 1, 2};
        QCOMPARE(reported, moved);
        QCOMPARE(moves.count(), moved ? 1 : 0);
        if (moved)
            QCOMPARE(moves.first(), QVariantList({pressed, target}));
        QStringList expected;
        for (int i : order)
            expected << colors[i];
        QCOMPARE(swatchOrder(panel), expected);
        // Shown rows and stored entries are compared separately. Either could be reordered without
        // the other, and later edits would then land in the wrong colour.
        QCOMPARE(entryOrder(item), expected);
        QCOMPARE(entryOrder(other), QStringList({"#123456", "#654321", "#abcdef"}));
        QCOMPARE(doc->isSaved(), !moved); // the rows' order is the colours' cut order
        // The rows shown are the entries: an edit lands in the moved entry.
        spinAt(panel, 0, 4)->setValue(7);
        QCOMPARE(item->getColorParams()[0]->getProcessTimes(), qint16(7));
        // Widgets released with deleteLater() go when this event is delivered. The test does not
        // return to an event loop here, so it delivers the event itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(swatch.isNull(), moved); // the old row's widgets go with it
    }

    void panelDrops_data()
    {
        QTest::addColumn<QString>("pressOn"); // "title", "label", "minimise", "table" of panel from
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("drop"); // what the drop carries, and when it comes
        QTest::addColumn<QString>("dropOn"); // "title", "label", "table" of panel to
        QTest::addColumn<int>("to");
        QTest::addColumn<QVariantList>("reported"); // changeOrder arguments, empty for none
        QTest::addColumn<QList<int>>("order");
        const QList<int> kept{0, 1, 2};
        QTest::newRow("last onto first") << "title" << 2 << "panel" << "title" << 0 << QVariantList{2, 0}
                                         << QList<int>{2, 0, 1};
        QTest::newRow("first onto last, by the labels") << "label" << 0 << "panel" << "label" << 2
                                                        << QVariantList{0, 2} << QList<int>{1, 2, 0};
        // Unlike a row dropped on itself, a panel dropped on its own title is reported, with equal
        // places, and the order stays as it was.
        QTest::newRow("onto its own title") << "title" << 1 << "panel" << "title" << 1 << QVariantList{1, 1}
                                            << kept;
        QTest::newRow("onto another table") << "title" << 0 << "panel" << "table" << 2 << QVariantList{} << kept;
        QTest::newRow("from another program") << "title" << 0 << "no source" << "title" << 2 << QVariantList{}
                                              << kept;
        // The impostor has the object name of a real panel, so a check of the source by name alone
        // would let it through.
        QTest::newRow("a widget of the same name") << "title" << 0 << "impostor" << "title" << 2
                                                   << QVariantList{} << kept;
        QTest::newRow("another panel as source") << "title" << 0 << "other panel" << "title" << 2
                                                 << QVariantList{} << kept;
        QTest::newRow("after the drag ended") << "title" << 0 << "stale" << "title" << 2 << QVariantList{} << kept;
        // The first drop lands on the panel's own title, the second on the target's.
        QTest::newRow("a second drop") << "title" << 2 << "twice" << "title" << 0 << QVariantList{2, 2} << kept;
        // The button starts no drag, so the scripted handler does not run and nothing is dropped.
        QTest::newRow("press on the minimise button") << "minimise" << 0 << "panel" << "title" << 2
                                                      << QVariantList{} << kept;
        // A drag does start here, but its source is a swatch, which the panel list has to refuse.
        QTest::newRow("press in the table") << "table" << 0 << "panel" << "title" << 2 << QVariantList{} << kept;
    }
    void panelDrops()
    {
        QFETCH(QString, pressOn);
        QFETCH(int, from);
        QFETCH(QString, drop);
        QFETCH(QString, dropOn);
        QFETCH(int, to);
        QFETCH(QVariantList, reported);
        QFETCH(QList<int>, order);
        ScriptedSeam seam;
        addRaster("a");
        addRaster("b");
        addRaster("c");
        PanelList panels;
        panels.sync();
        panels.area.resize(500, 700);
        panels.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panels.area));
        // The panels in their first order. The places in the data rows are indexes into this list,
        // also after a move.
        const QList<ParamWidget *> before = panels.panels();
        QSignalSpy moves(panels.list, SIGNAL(changeOrder(int, int)));
        QWidget impostor;
        impostor.setObjectName("ParamWidget");

        // Finds the widget to press or to drop on. Any kind not listed, "title" among them, gives
        // the panel's title frame.
        auto spot = [](ParamWidget *panel, const QString &kind) -> QWidget * {
            if (kind == "label")
                return panel->findChild<QLabel *>("ImageName");
            if (kind == "minimise")
                return panel->findChild<QPushButton *>("MinimizeButton");
            if (kind == "table")
                return tableOf(panel)->cellWidget(0, 0);
            return titleOf(panel);
        };
        QWidget *target = spot(before[to], dropOn);
        // Left of the centre: the title's centre is empty space between label and button.
        const QPoint local = dropOn == "title" ? QPoint(target->width() - 60, target->height() / 2)
                                               : target->rect().center();
        // The list judges a drop in its own coordinates, so the point is converted from the widget
        // it was chosen on.
        const QPoint at = target->mapTo(panels.list, local);
        seam.onDrag([&](QDrag *drag) {
            if (drop == "stale")
                return Qt::IgnoreAction;
            QObject *source = drag->source();
            if (drop == "no source") {
                QDropEvent event(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(panels.list, &event);
                source = nullptr;
            } else if (drop == "impostor") {
                source = &impostor;
            } else if (drop == "other panel") {
                // A genuine panel of the same list, but not the one being dragged, which is panel
                // 0 in this case.
                source = before[1];
            }
            // This first drop, on the dragged panel's own title, uses up the drag. The one that
            // follows must be ignored, so the report is {2, 2} and not {2, 0}.
            if (drop == "twice")
                panels.list->handleDrop(source, titleOf(before[from])->mapTo(panels.list, QPoint(40, 20)));
            panels.list->handleDrop(source, at);
            return Qt::MoveAction;
        });
        QWidget *pressed = spot(before[from], pressOn);
        QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, QPoint(4, pressed->height() / 2));
        // The table's press drags a row, the button's none; neither a panel.
        const QMap<QString, QStringList> drags{
            {"title", {"ParamWidget"}}, {"label", {"ParamWidget"}}, {"table", {"PathColor"}}, {"minimise", {}}};
        QCOMPARE(seam.drags, drags.value(pressOn));
        // The drag ended when the press returned, so even the right panel at a valid place is
        // refused.
        if (drop == "stale")
            QVERIFY(!panels.list->handleDrop(before[from], at));

        QCOMPARE(moves.count(), reported.isEmpty() ? 0 : 1);
        if (!reported.isEmpty())
            QCOMPARE(moves.first(), reported);
        QList<ParamWidget *> expected;
        for (int i : order)
            expected << before[i];
        // Compares the pointers themselves: the panels have to be moved, not built anew, or they
        // would lose their state.
        QCOMPARE(panels.panels(), expected);
    }

    // Items deleted and added: exactly their panels go and come, the others
    // keep what the person did with them.
    void syncPanels()
    {
        ItemInfo *a = addVector("a", {"#ff0000", "#00ff00", "#0000ff"});
        ItemInfo *b = addRaster("b");
        ItemInfo *c = addVector("c", {"#ff0000"});
        PanelList panels;
        panels.sync();
        QList<ParamWidget *> built = panels.panels();
        // One panel per item, in the order the items were added.
        QCOMPARE(built.size(), 3);
        QCOMPARE(built[0]->getItem(), a);
        QCOMPARE(built[1]->getItem(), b);
        QCOMPARE(built[2]->getItem(), c);
        QVERIFY(doc->isSaved());
        // Stands for a row dragged by a person: red goes behind green and blue, and the document
        // becomes modified. The flag is then set back so that the later checks cover sync() alone.
        built[0]->moveRow(0, 2);
        QVERIFY(!doc->isSaved());
        doc->setSaved(true);
        QPushButton *minimise = built[2]->findChild<QPushButton *>("MinimizeButton");
        QTest::mouseClick(minimise, Qt::LeftButton);
        QVERIFY(minimise->isChecked());
        // Uses isHidden(), which tells whether the frame itself was hidden. The list is not shown
        // in this test, so isVisible() would be false in any case.
        QVERIFY(built[2]->findChild<QFrame *>("TableFrame")->isHidden());
        QVERIFY(!titleOf(built[2])->isHidden());
        const QString colorA = headerColorOf(built[0]);
        const QString colorC = headerColorOf(built[2]);

        // Watches the panel of b. It must be deleted by the time sync() is done, because its item
        // is deleted right after.
        QPointer<ParamWidget> gone = built[1];
        doc->removeItems({b});
        panels.sync();
        delete b; // the item outlives its panel
        QVERIFY(gone.isNull());
        // The same two objects as before, so row order, colour and the minimised state have
        // carried over.
        QCOMPARE(panels.panels(), QList<ParamWidget *>({built[0], built[2]}));
        QCOMPARE(headerColorOf(built[0]), colorA);
        QCOMPARE(headerColorOf(built[2]), colorC);
        QCOMPARE(swatchOrder(built[0]), QStringList({"#00ff00", "#0000ff", "#ff0000"}));
        QCOMPARE(entryOrder(a), swatchOrder(built[0]));
        QVERIFY(minimise->isChecked());
        QVERIFY(built[2]->findChild<QFrame *>("TableFrame")->isHidden());

        // The new item's panel is added at the end and takes a fresh header colour, although b's
        // panel has gone.
        ItemInfo *d = addRaster("d");
        panels.sync();
        QCOMPARE(panels.panels().size(), 3);
        QCOMPARE(panels.panels()[2]->getItem(), d);
        QVERIFY(headerColorOf(panels.panels()[2]) != colorC); // the next colour
        QVERIFY(doc->isSaved());

        QTest::mouseClick(minimise, Qt::LeftButton);
        QVERIFY(!built[2]->findChild<QFrame *>("TableFrame")->isHidden());

        // Project cleared: every panel goes before its item.
        qDeleteAll(panels.area.findChildren<ParamWidget *>());
        doc->clear();
        // With neither items nor panels left, a refresh must leave the list empty.
        panels.sync();
        QVERIFY(panels.panels().isEmpty());
    }

    // A project file with two items of one name: the second is renamed on
    // loading and keeps its parameters; each item has one panel however often
    // the list is refreshed.
    void repeatedNameInProject()
    {
        QJsonArray images;
        // Different speeds under one name, so the two items can be told apart after loading.
        for (int speed : {1500, 2500}) {
            QJsonObject obj = rasterItemObject("b", QRectF(10, 10, 30, 20));
            QJsonObject param;
            ColorParam(QColor(Qt::black), qint16(speed), 100, USE_TYPE_ENGRAVE, 1).writeJson(param);
            obj.insert(QStringLiteral("DetailPAth"), QJsonArray{param});
            images.append(obj);
        }
        QJsonObject project;
        project.insert(QStringLiteral("ProjectName"), QStringLiteral("twice"));
        project.insert(QStringLiteral("Image"), images);
        const QString path = m_dir.filePath("twice.kds");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(project).toJson());
        f.close();

        QCOMPARE(doc->loadProject(path), 0);
        const QStringList names = doc->getItemNames();
        QCOMPARE(names.size(), 2);
        // The number goes in front of the file ending: "b.png" gives "b_1.png".
        QCOMPARE(names.at(1), names.at(0).section('.', 0, 0) + "_1." + names.at(0).section('.', 1));
        // The second item keeps its own 2500. Parameters looked up by the repeated name could have
        // come from the first item.
        QCOMPARE(doc->getItemList().at(1)->getColorParams().first()->getSpeed(), qint16(2500));
        PanelList panels;
        // Repeated so that a panel added or dropped by a later refresh shows up, not just one from
        // the first.
        for (int refresh = 0; refresh < 4; ++refresh) {
            panels.sync();
            QCOMPARE(panels.panels().size(), 2);
            QCOMPARE(panels.panels()[0]->getItem(), doc->getItemList().at(0));
            QCOMPARE(panels.panels()[1]->getItem(), doc->getItemList().at(1));
        }
        QCOMPARE(spinAt(panels.panels()[1], 0, 2)->value(), 2500);
    }

    // A loaded project gets its panels without counting as modified.
    void loadedProject()
    {
        addVector("a", {"#ff0000", "#0000ff"});
        addRaster("b", USE_TYPE_ENGRAVE, 1500);
        // Both items come back from the file, so their panels are built from loaded entries.
        reload();
        QVERIFY(doc->isSaved());
        PanelList panels;
        panels.sync();
        QCOMPARE(panels.panels().size(), 2);
        QCOMPARE(spinAt(panels.panels()[1], 0, 2)->value(), 1500);
        // Checked a second time, because filling the boxes with loaded values could have been
        // taken for edits.
        QVERIFY(doc->isSaved());
    }
};

// Supplies main() with the application object that widgets need. The include below it is required
// because a class with Q_OBJECT is defined in a source file, and the slots are found through the
// code generated for it.
QTEST_MAIN(TestParamWidget)
#include "tst_paramWidget.moc"
