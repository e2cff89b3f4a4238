/*
 * Pins down the main window at two levels. Table cases compare one bare form, built once and not
 * shown, with its expected names, sizes, layouts, styles, icons and shortcuts, while the functions
 * that place the window are checked on plain rectangles. Later cases build a MainDialog of their
 * own and check its wiring, focus display and resizing. Widgets are mostly found by paths of
 * object names, so renaming or moving one breaks the tables. SysParam and DataManager are shared,
 * so cases that import an item clear the data when they end.
 */
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/customPushButton.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/itemShapeWidget.h"
#include "ui/mainDialog.h"
#include "ui/mainWindowGeometry.h"
#include "ui/maintenanceWidget.h"
#include "ui/platformFonts.h"
#include "ui/verticalOrderedWidget.h"
#include "ui_mainDialog.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSysInfo>
#include <QTranslator>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Lets QMargins serve as the type of a test column. The macro has to stand at global scope and
// before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(QMargins)

namespace {
const QString ICONS = QStringLiteral(":/uiIcon/src/ui/resource/icon/");
// The maximum that Qt gives a widget with no limit of its own, so in the tables below it reads as
// unlimited.
const int MAX = QWIDGETSIZE_MAX;

// Follows a path of object names, each a direct child of the one before.
QObject *at(QObject *root, const QString &path)
{
    QObject *o = root;
    for (const QString &name : path.split('/')) {
        // Searching direct children only makes the path prove the nesting, not just the name. Once
        // a step is missing, null is carried to the end, so a wrong path gives null instead of a
        // crash.
        o = o ? o->findChild<QObject *>(name, Qt::FindDirectChildrenOnly) : nullptr;
    }
    return o;
}
// Also null when the object exists but is no widget, such as a layout.
QWidget *widgetAt(QObject *root, const QString &path) { return qobject_cast<QWidget *>(at(root, path)); }

// A layout item as a word: a widget's object name, or a spacer's hint and policies.
QString describe(QLayoutItem *item)
{
    if (item->widget())
        return item->widget()->objectName();
    if (QSpacerItem *s = item->spacerItem()) {
        // Gives the policy's enum name, so that a spacer reads like "spacer 20x20 Fixed/Minimum"
        // and can be written as text in the tables. A nested layout, which is neither widget nor
        // spacer, ends up as "?".
        const auto policy = [](QSizePolicy::Policy p) {
            return QString::fromLatin1(QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(p));
        };
        return QStringLiteral("spacer %1x%2 %3/%4")
            .arg(s->sizeHint().width())
            .arg(s->sizeHint().height())
            .arg(policy(s->sizePolicy().horizontalPolicy()), policy(s->sizePolicy().verticalPolicy()));
    }
    return QStringLiteral("?");
}

// QIcon has no comparison operator, so icons are compared by the pixels they draw at 24 px. The
// state picks the picture of a checked or an unchecked button.
QImage iconImage(const QIcon &icon, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(24, QIcon::Normal, state).toImage();
}

// Paths of the form's widgets, for the tables.
const QString LEFT = "centralWidget/LeftWidget/";
// The paths build on one another, so their order must stay: within one source file such constants
// are initialised from top to bottom.
const QString TOP = LEFT + "UtilityFrame/";
const QString TOOL = LEFT + "ToolWidget/";
const QString WORK = LEFT + "LeftMainWidget/";
const QString COLUMN = WORK + "ControlAndInfoArea/";

// Finds the group that holds a button and returns the full path, for example "CopyButton" gives
// "centralWidget/LeftWidget/ToolWidget/GraphControlFrame/CopyButton".
QString buttonPath(const QString &name)
{
    static const QMap<QString, QString> groups{
        {"ProjectLoadButton", TOP + "frame_6/"},      {"ProjectSaveButton", TOP + "frame_6/"},
        {"MaterialButton", TOP + "frame_6/"},         {"ManualButton", TOP + "frame_5/"},
        {"ForumButton", TOP + "frame_5/"},            {"OptionButton", TOP + "frame_5/"},
        {"LoadImageButton", TOOL + "GraphControlFrame/"}, {"LibraryButton", TOOL + "GraphControlFrame/"},
        {"CopyButton", TOOL + "GraphControlFrame/"},  {"PasteButton", TOOL + "GraphControlFrame/"},
        {"DeleteButton", TOOL + "GraphControlFrame/"}, {"UndoButton", TOOL + "GraphControlFrame/"},
        {"RedoButton", TOOL + "GraphControlFrame/"},  {"ZoomInButton", TOOL + "ViewControlFrame/"},
        {"ZoomOutButton", TOOL + "ViewControlFrame/"}, {"ActualSizeButton", TOOL + "ViewControlFrame/"},
        {"ShowGridButton", TOOL + "ViewControlFrame/"}, {"CheckProcessRange", COLUMN + "ControlFrame/"},
        {"StartProcessing", COLUMN + "ControlFrame/"}, {"ResetProcessing", COLUMN + "ControlFrame/"},
        {"ConfirmPosition", COLUMN + "ControlFrame/"}, {"ReturnToOrigin", COLUMN + "ControlFrame/"},
        {"CalcNeedTime", COLUMN + "frame/"}};
    // A name that is not in the map comes back without a path. The lookup then searches directly
    // under the window and finds no such button.
    return groups.value(name) + name;
}

} // namespace

using TestSupport::contrast;
using TestSupport::picture;

// Works on two kinds of window. The table cases only read the bare form in m_window, so their
// order does not matter; the cases on MainDialog build a window of their own and leave m_window
// alone.
class TestMainForm : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    QMainWindow *m_window = nullptr; // the bare form, never shown
    // Holds pointers to the widgets that setupUi creates inside m_window. The window owns them, so
    // they are valid only until cleanupTestCase() deletes it.
    Ui_MainDialog m_form;

private slots:
    void initTestCase()
    {
        PlatformFonts::mapToInstalledFaces(); // the faces the program draws with, as at start-up
        TestSupport::initResources();
        QFile::remove(s->getIniFilePath());
        s->load();
        // With no current project the main windows built later start untitled and empty.
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false); // no web request while a window is built
        m_window = new QMainWindow();
        m_form.setupUi(m_window);
    }
    void cleanupTestCase() { delete m_window; }

    void objectNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cls");
        // Layouts stand in the table like widgets, because a layout set on a widget is also its
        // child object. The contents of the scroll area are found below Qt's own viewport widget,
        // hence the qt_scrollarea_viewport step in that path.
        const QList<QPair<QString, QString>> rows{
            {"centralWidget", "QWidget"},
            {"centralWidget/horizontalLayout_5", "QHBoxLayout"},
            {"centralWidget/LeftWidget", "QWidget"},
            {LEFT + "verticalLayout", "QVBoxLayout"},
            {LEFT + "line_11", "QFrame"},
            {LEFT + "UtilityFrame", "QFrame"},
            {TOP + "horizontalLayout_6", "QHBoxLayout"},
            {TOP + "frame_6", "QFrame"},
            {TOP + "frame_6/horizontalLayout_9", "QHBoxLayout"},
            {TOP + "frame_6/line_4", "QFrame"},
            {TOP + "frame_6/ProjectLoadButton", "CustomPushButton"},
            {TOP + "frame_6/line_5", "QFrame"},
            {TOP + "frame_6/ProjectSaveButton", "CustomPushButton"},
            {TOP + "frame_6/line_6", "QFrame"},
            {TOP + "frame_6/MaterialButton", "CustomPushButton"},
            {TOP + "frame_6/line_3", "QFrame"},
            {TOP + "frame_5", "QFrame"},
            {TOP + "frame_5/horizontalLayout_8", "QHBoxLayout"},
            {TOP + "frame_5/line_7", "QFrame"},
            {TOP + "frame_5/ManualButton", "CustomPushButton"},
            {TOP + "frame_5/line_8", "QFrame"},
            {TOP + "frame_5/ForumButton", "CustomPushButton"},
            {TOP + "frame_5/line_9", "QFrame"},
            {TOP + "frame_5/OptionButton", "CustomPushButton"},
            {TOP + "frame_5/line_10", "QFrame"},
            {LEFT + "line_20", "QFrame"},
            {LEFT + "ToolWidget", "QWidget"},
            {TOOL + "horizontalLayout_2", "QHBoxLayout"},
            {TOOL + "GraphControlFrame", "QFrame"},
            {TOOL + "GraphControlFrame/horizontalLayout_4", "QHBoxLayout"},
            {TOOL + "GraphControlFrame/LoadImageButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/LibraryButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/CopyButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/PasteButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/DeleteButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/UndoButton", "CustomPushButton"},
            {TOOL + "GraphControlFrame/RedoButton", "CustomPushButton"},
            {TOOL + "line", "QFrame"},
            {TOOL + "ViewControlFrame", "QFrame"},
            {TOOL + "ViewControlFrame/horizontalLayout_3", "QHBoxLayout"},
            {TOOL + "ViewControlFrame/ZoomInButton", "CustomPushButton"},
            {TOOL + "ViewControlFrame/ZoomOutButton", "CustomPushButton"},
            {TOOL + "ViewControlFrame/ActualSizeButton", "CustomPushButton"},
            {TOOL + "ViewControlFrame/ShowGridButton", "CustomPushButton"},
            {TOOL + "line_2", "QFrame"},
            {TOOL + "shapeControlWidget", "ItemShapeWidget"},
            {LEFT + "LeftMainWidget", "QWidget"},
            {WORK + "horizontalLayout", "QHBoxLayout"},
            {WORK + "frame_2", "QFrame"},
            {WORK + "frame_2/gridLayout", "QGridLayout"},
            {WORK + "frame_2/GraphicsViewArea", "QWidget"},
            {WORK + "ControlAndInfoArea", "QFrame"},
            {COLUMN + "verticalLayout_2", "QVBoxLayout"},
            {COLUMN + "ControlFrame", "QFrame"},
            {COLUMN + "ControlFrame/CheckProcessRange", "CustomPushButton"},
            {COLUMN + "ControlFrame/StartProcessing", "CustomPushButton"},
            {COLUMN + "ControlFrame/ResetProcessing", "CustomPushButton"},
            {COLUMN + "ControlFrame/ConfirmPosition", "CustomPushButton"},
            {COLUMN + "ControlFrame/ReturnToOrigin", "CustomPushButton"},
            {COLUMN + "frame", "QFrame"},
            {COLUMN + "frame/horizontalLayout_7", "QHBoxLayout"},
            {COLUMN + "frame/CalcNeedTime", "QPushButton"},
            {COLUMN + "frame/NeedTime", "QLabel"},
            {COLUMN + "ParamAndMaintenance", "QStackedWidget"},
            {COLUMN + "ParamAndMaintenance/ParamWidget", "QWidget"},
            {COLUMN + "ParamAndMaintenance/ParamWidget/verticalLayout_3", "QVBoxLayout"},
            {COLUMN + "ParamAndMaintenance/ParamWidget/ParamDisplayArea", "QScrollArea"},
            {COLUMN + "ParamAndMaintenance/ParamWidget/ParamDisplayArea/qt_scrollarea_viewport/scrollAreaWidgetContents",
             "VerticalOrderedWidget"},
            {"menuBar", "QMenuBar"},
            {"statusBar", "QStatusBar"},
        };
        // The row is named after the last step of the path, for example "line_4", which keeps
        // failures short. The names must therefore stay distinct within the table.
        for (const auto &row : rows)
            QTest::newRow(qPrintable(row.first.section('/', -1))) << row.first << row.second;
    }
    void objectNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, cls);
        QObject *o = at(m_window, path);
        QVERIFY2(o, qPrintable(path));
        // Without a meta-object of its own the class reports the name of its base, so the name
        // check cannot tell it from a plain button. dynamic_cast can.
        if (cls == QLatin1String("CustomPushButton")) // no meta-object of its own
            QVERIFY(dynamic_cast<CustomPushButton *>(o));
        else
            QCOMPARE(QString::fromLatin1(o->metaObject()->className()), cls);
        // The other direction: a button listed as plain must not be the custom class, which the
        // class name would not reveal.
        if (cls == QLatin1String("QPushButton"))
            QVERIFY(!dynamic_cast<CustomPushButton *>(o));
    }

    void window()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("MainDialog"));
        // The size the form asks for. The opening-geometry rows and the resizes to 1500 x 869
        // further down use the same numbers.
        QCOMPARE(m_window->size(), QSize(1500, 869));
        QCOMPARE(m_window->font().family(), QStringLiteral("Meiryo UI"));
        QCOMPARE(m_window->font().pointSize(), 12);
        QVERIFY(!m_window->autoFillBackground());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("QMain"));
        QCOMPARE(m_window->centralWidget(), m_form.centralWidget);
        QCOMPARE(m_window->menuBar(), m_form.menuBar);
        QCOMPARE(m_window->statusBar(), m_form.statusBar);
        QVERIFY(m_form.menuBar->actions().isEmpty());
    }

    // Where the window opens: at the form's size, centred in the screen's free area,
    // when it fits there; otherwise over the whole free area.
    void openingGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        const QSize form(1500, 869);
        // Centred with whole numbers: (1920 - 1500) / 2 = 210 and (1040 - 869) / 2 = 85, the half
        // pixel being dropped.
        QTest::newRow("1920 x 1080, panel below") << QRect(0, 0, 1920, 1040) << QRect(QPoint(210, 85), form);
        // Equal sizes still count as fitting, so the window opens at the form's size.
        QTest::newRow("exactly the form's size") << QRect(0, 0, 1500, 869) << QRect(QPoint(0, 0), form);
        // The offset of the free area is added: 1920 + 210 = 2130. The height gives (1080 - 869) /
        // 2 = 105.
        QTest::newRow("second screen, on its right") << QRect(1920, 0, 1920, 1080) << QRect(QPoint(2130, 105), form);
        QTest::newRow("1366 x 768, panel above") << QRect(0, 27, 1366, 741) << QRect(0, 27, 1366, 741);
        QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800);
        // One side that does not fit is enough. The width of 1600 would have room, yet the window
        // takes the whole area, because 868 is less than 869.
        QTest::newRow("one pixel too low") << QRect(0, 0, 1600, 868) << QRect(0, 0, 1600, 868);
        QTest::newRow("one pixel too narrow") << QRect(0, 0, 1499, 1000) << QRect(0, 0, 1499, 1000);
        // Without a screen there is nothing to centre in: the form's size is kept, at the origin.
        QTest::newRow("no screen") << QRect() << QRect(QPoint(0, 0), form);
    }
    void openingGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QCOMPARE(mainWindowGeometry(available, m_window->size()), geometry);
        // The window can shrink that far: nothing of it is left off-screen.
        if (!available.isEmpty()) {
            // A geometry is of use only if the layouts allow it. This fails as soon as a widget's
            // minimum makes the window larger than the smallest area in the table, such as 1280 x
            // 800.
            const QSize smallest = m_window->minimumSizeHint();
            QVERIFY2(smallest.width() <= available.width() && smallest.height() <= available.height(),
                     qPrintable(QString("at least %1 x %2").arg(smallest.width()).arg(smallest.height())));
        }
    }

    // Restored from maximised, the whole frame lies within the free area: a
    // window maximised at the start comes back as the free area less its frame.
    void restoredGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("restored");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("geometry");
        // Left 1, top 20, right 1, bottom 5. A frame like this takes 2 px of the width and 25 px
        // of the height.
        const QMargins openbox(1, 20, 1, 5);
        // The area less the frame: 1366 - 2 = 1364 wide and 768 - 25 = 743 high, starting at 1,
        // 20.
        QTest::newRow("1366 x 768, maximised at the start")
            << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << openbox << QRect(1, 20, 1364, 743);
        // The panel's 27 px are added to the title bar's 20, so the top is 47, and the height is
        // 741 - 25 = 716.
        QTest::newRow("1366 x 768, panel above") << QRect(0, 27, 1366, 741) << QRect(0, 27, 1366, 741) << openbox
                                                 << QRect(1, 47, 1364, 716);
        QTest::newRow("second screen, on its right") << QRect(1920, 0, 1920, 1080) << QRect(1920, 0, 1920, 1080)
                                                     << openbox << QRect(1921, 20, 1918, 1055);
        QTest::newRow("fits: stays") << QRect(0, 0, 1920, 1040) << QRect(210, 85, 1500, 869) << openbox
                                     << QRect(210, 85, 1500, 869);
        // With its frame this window covers exactly 1366 x 768. Touching the edges is still
        // inside, so it must not move.
        QTest::newRow("frame touching the edges: stays") << QRect(0, 0, 1366, 768) << QRect(1, 20, 1364, 743)
                                                         << openbox << QRect(1, 20, 1364, 743);
        // The top of 5 leaves no room for the 20 px title bar, so only the vertical position
        // changes.
        QTest::newRow("title bar above: moved down") << QRect(0, 0, 1366, 768) << QRect(100, 5, 800, 600) << openbox
                                                     << QRect(100, 20, 800, 600);
        // The right side of the frame may reach 1366 at most: 1366 - 1 - 800 = 565. The size is
        // kept, since the window fits once it is moved.
        QTest::newRow("past the right edge: moved left") << QRect(0, 0, 1366, 768) << QRect(1000, 100, 800, 600)
                                                         << openbox << QRect(565, 100, 800, 600);
        // The two directions are handled apart: the width is cut to 1364 and starts at 1, while
        // the top of 100 and the height of 600 stay.
        QTest::newRow("too wide only: narrowed") << QRect(0, 0, 1366, 768) << QRect(0, 100, 1500, 600) << openbox
                                                 << QRect(1, 100, 1364, 600);
        QTest::newRow("no frame") << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << QMargins()
                                  << QRect(0, 0, 1366, 768);
        // With no screen known, the restored rectangle is returned as it came.
        QTest::newRow("no screen") << QRect() << QRect(0, 0, 1366, 768) << openbox << QRect(0, 0, 1366, 768);
    }
    void restoredGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, restored);
        QFETCH(QMargins, frame);
        QFETCH(QRect, geometry);
        // The leading colons are needed: inside the class the plain name means this test method,
        // not the function under test.
        QCOMPARE(::restoredGeometry(available, restored, frame), geometry);
        // A second check that does not rest on the expected numbers: window and frame together lie
        // in the free area. It is skipped without a screen, as an empty rectangle contains
        // nothing.
        if (!available.isEmpty())
            QVERIFY(available.contains(geometry.marginsAdded(frame)));
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QString>("policy"); // horizontal/vertical
        const QSize none(0, 0), unbounded(MAX, MAX);
        // Names the row after the widget and keeps the table lines short. A minimum of 0 x 0 means
        // that the form sets none.
        auto row = [](const QString &path, QSize min, QSize max, const QString &policy) {
            QTest::newRow(qPrintable(path.section('/', -1))) << path << min << max << policy;
        };
        row(LEFT + "UtilityFrame", QSize(0, 60), unbounded, "Preferred/Fixed");
        row(TOP + "frame_6", none, unbounded, "Preferred/Minimum");
        row(LEFT + "ToolWidget", QSize(0, 60), QSize(MAX, 100), "Preferred/Fixed");
        row(TOOL + "GraphControlFrame", none, QSize(600, 60), "Maximum/Maximum");
        row(TOOL + "ViewControlFrame", none, QSize(250, 60), "Maximum/Maximum");
        row(TOOL + "line", QSize(0, 40), QSize(1, MAX), "Fixed/Maximum");
        row(TOOL + "line_2", QSize(0, 40), QSize(1, MAX), "Fixed/Fixed");
        row(TOOL + "shapeControlWidget", QSize(300, 0), unbounded, "Minimum/Preferred");
        row(LEFT + "LeftMainWidget", none, unbounded, "Preferred/Preferred");
        row(WORK + "frame_2", none, unbounded, "Expanding/Expanding");
        row(WORK + "frame_2/GraphicsViewArea", none, unbounded, "Expanding/Expanding");
        // Equal minimum and maximum pin the column to 450 px, which is why the views alone give
        // way when the window gets narrower.
        row(WORK + "ControlAndInfoArea", QSize(450, 0), QSize(450, MAX), "Fixed/Expanding");
        row(COLUMN + "ControlFrame", QSize(450, 100), unbounded, "Fixed/Minimum");
        // As high as its pages need (the jog page the most), so the window fits a laptop's screen.
        row(COLUMN + "ParamAndMaintenance", QSize(400, 0), unbounded, "Expanding/Expanding");
        row(COLUMN + "ParamAndMaintenance/ParamWidget/ParamDisplayArea", QSize(400, 0), unbounded,
            "Expanding/Expanding");
        row("statusBar", QSize(40, 30), unbounded, "Preferred/Minimum");
        // The literals become temporary QString objects, one for a turn of the loop. That is long
        // enough, because row() copies what it stores.
        for (const QString &b : {"ProjectLoadButton", "ProjectSaveButton", "ManualButton", "ForumButton", "OptionButton"})
            row(buttonPath(b), QSize(60, 60), unbounded, "Fixed/Fixed");
        row(buttonPath("MaterialButton"), QSize(60, 60), unbounded, "Minimum/Fixed");
        for (const QString &b : {"LoadImageButton", "CopyButton", "PasteButton", "UndoButton", "RedoButton"})
            row(buttonPath(b), none, QSize(36, 36), "Minimum/Fixed");
        for (const QString &b : {"LibraryButton", "ZoomInButton", "ZoomOutButton", "ActualSizeButton", "ShowGridButton"})
            row(buttonPath(b), none, QSize(36, 36), "Minimum/Fixed");
        row(buttonPath("DeleteButton"), QSize(36, 36), QSize(36, 36), "Minimum/Fixed");
        row(buttonPath("CalcNeedTime"), QSize(20, 20), QSize(25, 25), "Maximum/Minimum");
    }
    void sizes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QString, policy);
        QWidget *w = widgetAt(m_window, path);
        QVERIFY2(w, qPrintable(path));
        QCOMPARE(w->minimumSize(), minimum);
        QCOMPARE(w->maximumSize(), maximum);
        // Policies are compared by name and not by number, so a failure reads "Fixed/Minimum" and
        // can be held against the table.
        const QMetaEnum e = QMetaEnum::fromType<QSizePolicy::Policy>();
        QCOMPARE(QString("%1/%2").arg(e.valueToKey(w->sizePolicy().horizontalPolicy()),
                                      e.valueToKey(w->sizePolicy().verticalPolicy())),
                 policy);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QMargins>("margins");
        // Lists the complete contents of the layout in order, spacers included. An item that is
        // added, missing or moved therefore fails the row.
        QTest::addColumn<QStringList>("items");
        // Hint and policies as describe() writes them. This spacer serves as the gap at the ends
        // of several rows.
        const QString fixed20 = "spacer 20x20 Fixed/Minimum";
        QTest::newRow("central") << "centralWidget" << "horizontalLayout_5" << 0 << QMargins()
                                 << QStringList{"LeftWidget"};
        QTest::newRow("bands") << "centralWidget/LeftWidget" << "verticalLayout" << 0 << QMargins()
                               << QStringList{"line_11", "UtilityFrame", "line_20", "ToolWidget", "LeftMainWidget"};
        QTest::newRow("top bar") << LEFT + "UtilityFrame" << "horizontalLayout_6" << 20 << QMargins(0, 0, 20, 0)
                                 << QStringList{fixed20, "frame_6", "spacer 950x20 Expanding/Minimum", "frame_5", fixed20};
        QTest::newRow("project group")
            << TOP + "frame_6" << "horizontalLayout_9" << 0 << QMargins(15, 0, 10, 0)
            << QStringList{"line_4", "ProjectLoadButton", "line_5", "ProjectSaveButton", "line_6", "MaterialButton", "line_3"};
        QTest::newRow("help group") << TOP + "frame_5" << "horizontalLayout_8" << 0 << QMargins()
                                    << QStringList{"line_7", "ManualButton", "line_8", "ForumButton", "line_9",
                                                   "OptionButton", "line_10"};
        QTest::newRow("tool row") << LEFT + "ToolWidget" << "horizontalLayout_2" << 0 << QMargins()
                                  << QStringList{fixed20, "GraphControlFrame", "line", "ViewControlFrame", "line_2",
                                                 "shapeControlWidget", "spacer 40x20 Expanding/Minimum"};
        QTest::newRow("edit group") << TOOL + "GraphControlFrame" << "horizontalLayout_4" << 12 << QMargins(14, 0, 24, 0)
                                    << QStringList{"LoadImageButton", "LibraryButton", "CopyButton", "PasteButton",
                                                   "DeleteButton", "UndoButton", "RedoButton"};
        QTest::newRow("view group") << TOOL + "ViewControlFrame" << "horizontalLayout_3" << 12 << QMargins(24, 0, 24, 0)
                                    << QStringList{"ZoomInButton", "ZoomOutButton", "ActualSizeButton", "ShowGridButton"};
        QTest::newRow("work area") << LEFT + "LeftMainWidget" << "horizontalLayout" << 5 << QMargins(5, 0, 5, 10)
                                   << QStringList{"frame_2", "ControlAndInfoArea", fixed20};
        QTest::newRow("control column") << WORK + "ControlAndInfoArea" << "verticalLayout_2" << 5 << QMargins(0, 20, 0, 0)
                                        << QStringList{"ControlFrame", "frame", "ParamAndMaintenance"};
        QTest::newRow("time line") << COLUMN + "frame" << "horizontalLayout_7" << 6 << QMargins(11, 11, 11, 11)
                                   << QStringList{"CalcNeedTime", "NeedTime"};
        QTest::newRow("parameter page") << COLUMN + "ParamAndMaintenance/ParamWidget" << "verticalLayout_3" << 0
                                        << QMargins(6, 6, 10, 10) << QStringList{"ParamDisplayArea"};
    }
    void layouts()
    {
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(int, spacing);
        QFETCH(QMargins, margins);
        QFETCH(QStringList, items);
        QWidget *w = widgetAt(m_window, owner);
        QVERIFY(w && w->layout());
        // The layout is checked by its object name, so it must be the one set on this widget and
        // not just one with the same contents.
        QCOMPARE(w->layout()->objectName(), name);
        QCOMPARE(w->layout()->spacing(), spacing);
        QCOMPARE(w->layout()->contentsMargins(), margins);
        QStringList got;
        for (int i = 0; i < w->layout()->count(); ++i)
            got << describe(w->layout()->itemAt(i));
        QCOMPARE(got, items);
    }

    void gridAndPage()
    {
        // A grid has rows and columns, which the flat item lists of layouts_data() cannot express,
        // so its cells are asked for by position.
        auto *grid = qobject_cast<QGridLayout *>(widgetAt(m_window, WORK + "frame_2")->layout());
        QVERIFY(grid);
        QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
        QCOMPARE(grid->horizontalSpacing(), 6);
        QCOMPARE(grid->verticalSpacing(), 6);
        // Row 0 keeps 25 px free above the view area and column 0 keeps 20 px to its left.
        // layoutAtWidths() relies on both numbers for the area's position.
        QCOMPARE(describe(grid->itemAtPosition(0, 1)), QStringLiteral("spacer 20x25 Minimum/Fixed"));
        QCOMPARE(describe(grid->itemAtPosition(1, 0)), QStringLiteral("spacer 20x20 Fixed/Minimum"));
        QCOMPARE(grid->itemAtPosition(1, 1)->widget(), m_form.GraphicsViewArea);
        // These two have no layout. The positions of the buttons in ControlFrame are therefore
        // fixed, as initialState() checks, and the program itself has to size the views in
        // GraphicsViewArea.
        QVERIFY(!m_form.GraphicsViewArea->layout());
        QVERIFY(!m_form.ControlFrame->layout());

        QCOMPARE(m_form.verticalLayout_3->sizeConstraint(), QLayout::SetMaximumSize);
        QScrollArea *area = m_form.ParamDisplayArea;
        QCOMPARE(area->frameShape(), QFrame::NoFrame);
        QCOMPARE(area->lineWidth(), 1);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(area->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContentsOnFirstShow);
        QVERIFY(area->widgetResizable());
        QCOMPARE(area->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(area->widget(), m_form.scrollAreaWidgetContents);
        QCOMPARE(m_form.scrollAreaWidgetContents->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(m_form.scrollAreaWidgetContents->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        // The form brings the parameter page only. MainDialog adds the jog page as the second one,
        // which windowOnItsForm() checks.
        QCOMPARE(m_form.ParamAndMaintenance->count(), 1);
        QCOMPARE(m_form.ParamAndMaintenance->currentWidget(), m_form.ParamWidget);
        QCOMPARE(m_form.UtilityFrame->frameShape(), QFrame::NoFrame);
        QCOMPARE(m_form.UtilityFrame->frameShadow(), QFrame::Sunken);
        QCOMPARE(m_form.UtilityFrame->sizePolicy().verticalStretch(), 1);
        QCOMPARE(m_form.GraphControlFrame->frameShape(), QFrame::NoFrame);
        QCOMPARE(m_form.GraphControlFrame->frameShadow(), QFrame::Raised);
    }

    void styleSheets_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("style");
        // The selector with the object name keeps the background to this one widget. A sheet
        // without a selector, like that of the time label, applies to the widget and its children.
        QTest::newRow("top bar") << LEFT + "UtilityFrame" << "#UtilityFrame{background-color: rgb(255, 255, 255);}";
        QTest::newRow("tool row") << LEFT + "ToolWidget" << "#ToolWidget{background-color: #E0E0E0}";
        QTest::newRow("work area") << LEFT + "LeftMainWidget" << "#LeftMainWidget{background-color: rgb(235, 235, 235);}";
        QTest::newRow("view area") << WORK + "frame_2/GraphicsViewArea" << "";
        QTest::newRow("time") << COLUMN + "frame/NeedTime" << "color:rgb(110, 110, 110)";
        QTest::newRow("parameters") << COLUMN + "ParamAndMaintenance/ParamWidget/ParamDisplayArea"
                                    << "color: rgb(110, 110, 110);";
        QTest::newRow("status bar") << "statusBar" << "background-color:rgb(0, 0, 0);";
    }
    void styleSheets()
    {
        QFETCH(QString, path);
        QFETCH(QString, style);
        // The whole text is compared, so a changed space or semicolon fails too.
        QCOMPARE(widgetAt(m_window, path)->styleSheet(), style);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("colour");
        // The rules in the top bar and between the bands are light, the two in the tool row are
        // dark.
        const QString light = "rgb(224, 224, 224)", dark = "rgb(189, 189, 189)";
        QTest::newRow("line_11") << LEFT + "line_11" << false << light;
        QTest::newRow("line_20") << LEFT + "line_20" << false << light;
        for (const QString &n : {"line_4", "line_5", "line_6", "line_3"})
            QTest::newRow(qPrintable(n)) << TOP + "frame_6/" + n << true << light;
        for (const QString &n : {"line_7", "line_8", "line_9", "line_10"})
            QTest::newRow(qPrintable(n)) << TOP + "frame_5/" + n << true << light;
        QTest::newRow("line") << TOOL + "line" << true << dark;
        QTest::newRow("line_2") << TOOL + "line_2" << true << dark;
    }
    void rules()
    {
        QFETCH(QString, path);
        QFETCH(bool, vertical);
        QFETCH(QString, colour);
        auto *line = qobject_cast<QFrame *>(widgetAt(m_window, path));
        QVERIFY(line);
        QCOMPARE(line->frameShape(), vertical ? QFrame::VLine : QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        QCOMPARE(line->lineWidth(), 0);
        // The thickness of a rule is its limited side, the width of a vertical one and the height
        // of a horizontal one. With a line width of 0 the visible colour comes from the style
        // sheet's background.
        QCOMPARE(vertical ? line->maximumWidth() : line->maximumHeight(), 1);
        QCOMPARE(line->styleSheet(), "background-color: " + colour + ";");
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("style");
        // The last value is no style text but a key into the fragments table in buttons(), so that
        // buttons with the same look share one entry.
        auto row = [](const char *name, const char *icon, const char *tip, const char *shortcut, const char *style) {
            QTest::newRow(name) << name << icon << tip << shortcut << style;
        };
        row("ProjectLoadButton", "ic_insert_drive_file_black_24dp.png", "Load Project", "", "A");
        row("ProjectSaveButton", "ic_save_black_24dp.png", "Save Project", "", "A");
        row("MaterialButton", "ic_style_black_24dp.png", "Parameter Library", "", "B");
        row("ManualButton", "ic_import_contacts_black_24dp.png", "Manual", "", "C");
        row("ForumButton", "forum.png", "Forum", "", "C");
        row("OptionButton", "ic_subject_black_24dp.png", "Option", "", "A");
        row("LoadImageButton", "Import.png", "Image Load", "Ctrl+I", "D");
        row("LibraryButton", "ic_photo_library_black_24dp.png", "Image Library", "", "D");
        row("CopyButton", "ic_content_copy_black_24dp.png", "Copy", "Ctrl+C", "D");
        row("PasteButton", "ic_content_paste_black_24dp.png", "Paste", "Ctrl+V", "D");
        row("DeleteButton", "ic_delete_black_24dp.png", "Delete", "", "E");
        row("UndoButton", "ic_undo_black_24dp.png", "Undo", "Ctrl+Z", "D");
        row("RedoButton", "ic_redo_black_24dp.png", "Redo", "Ctrl+Y", "D");
        row("ZoomInButton", "ic_zoom_in_black_24dp.png", "Zoom In", "", "D");
        row("ZoomOutButton", "ic_zoom_out_black_24dp.png", "Zoom Out", "", "D");
        row("ActualSizeButton", "ic_zoom_out_map_black_24dp.png", "View Fitting", "", "D");
        // The space at the end of the tip belongs to the text. The tip is compared exactly, and
        // japaneseCatalogue() looks for the space again.
        row("ShowGridButton", "ic_border_clear_black_24dp.png", "Switch Grid ", "", "F");
        row("ReturnToOrigin", "ReturnToOrigin.png", "Return To Origin", "", "G");
        row("ConfirmPosition", "ic_place_white_24dp.png", "Confirm Position", "", "G");
        // The only button here with a key of its own: it looks like the other "G" buttons but has
        // no rule for the disabled state, and it is also the one that is not flat.
        row("CheckProcessRange", "ic_settings_overscan_white_24dp.png", "Process Range", "", "G without disabled");
        row("StartProcessing", "ic_play_arrow_white_24dp.png", "Process Start", "", "H");
        row("ResetProcessing", "ic_stop_white_24dp.png", "Process Reset", "", "H");
        row("CalcNeedTime", "ic_access_time_24px.png", "Required Time Estimation", "", "F");
    }
    // Right after setupUi: no text, the tool tip, the icon, the shortcut, the look.
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, tip);
        QFETCH(QString, shortcut);
        QFETCH(QString, style);
        auto *b = qobject_cast<QPushButton *>(widgetAt(m_window, buttonPath(name)));
        QVERIFY(b);
        QVERIFY(b->text().isEmpty());
        QCOMPARE(b->toolTip(), tip);
        QCOMPARE(b->shortcut(), QKeySequence(shortcut));
        QCOMPARE(b->iconSize(), QSize(24, 24));
        // Loaded from the resource on its own, as the picture to hold against the button's. The
        // null check below is needed, because two missing icons would compare as equal.
        const QImage expected = iconImage(QIcon(ICONS + icon));
        QVERIFY(!expected.isNull());
        QCOMPARE(iconImage(b->icon()), expected);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(b->isFlat(), name != QLatin1String("CheckProcessRange"));

        // Pieces of text that the button's style sheet has to contain. They include line breaks
        // and the two-space indentation, so reformatting the sheets in the form also means
        // changing them here.
        static const QMap<QString, QStringList> fragments{
            {"A", {"border-radius: 0px", "hover{\n  background-color: #f3f3f3", "pressed{\n  background-color: #ececec",
                   "image: url(:/uiIcon/src/ui/resource/icon/menu-indicator.png)", "subcontrol-position: right center",
                   "subcontrol-origin: padding", "left: -6px",
                   "menu-indicator:disabled{\n  image: url(:/uiIcon/src/ui/resource/icon/menu-indicator_disabled.png)"}},
            {"B", {"hover{\n  background-color: #f3f3f3;\n  border-radius: 3px", "pressed{\n  background-color: #ececec"}},
            {"C", {"hover{\n  background-color: #f3f3f3;\n  border-radius: 0px", "pressed{\n  background-color: #ececec"}},
            {"D", {"hover{\n  background-color: #cdcdcd;\n  border-radius: 3px",
                   "pressed{\n  background-color: #c0c0c0;\n  border-radius: 3px"}},
            {"E", {"border-radius: 3px", "hover{\n  background-color: #cdcdcd", "pressed{\n  background-color: #c0c0c0",
                   "image: url(:/uiIcon/src/ui/resource/icon/menu-indicator.png)", "left: 0px", "menu-indicator_disabled.png"}},
            {"F", {"hover{\n  background-color: #cdcdcd;\n  border-radius: 3px",
                   "checked{\n  background-color: #c0c0c0;\n  border-radius: 3px"}},
            {"G", {"background-color: #03A9F4;\n  border-width: 1px;\n  border-radius: 3px;\n  color: white",
                   "hover{\n  background-color: #1ab2f6", "pressed{\n  background-color: #27b7f9",
                   "disabled{\n  background-color: silver"}},
            {"G without disabled", {"background-color: #03A9F4;\n  border-width: 1px;\n  border-radius: 3px;\n  color: white",
                                    "hover{\n  background-color: #1ab2f6", "pressed{\n  background-color: #27b7f9"}},
            {"H", {"background-color: #1976D2;\n  border-width: 1px;\n  border-radius: 3px;\n  color: white",
                   "hover{\n  background-color: #176CBF", "pressed{\n  background-color: #1565B3",
                   "disabled{\n  background-color: silver"}},
        };
        // An unknown key gives an empty list and so checks nothing. A new letter in buttons_data()
        // needs its entry in the table above.
        for (const QString &f : fragments.value(style))
            QVERIFY2(b->styleSheet().contains(f), qPrintable(name + " lacks " + f));
        // Finding fragments cannot show that a rule is absent. These two comparisons also fail
        // when a sheet has a disabled or menu-indicator rule that its key does not allow for.
        QCOMPARE(b->styleSheet().contains("disabled"), style == "A" || style == "E" || style == "G" || style == "H");
        QCOMPARE(b->styleSheet().contains("menu-indicator"), style == "A" || style == "E");
    }

    void initialState()
    {
        QPushButton *grid = m_form.ShowGridButton;
        QVERIFY(grid->isCheckable());
        QVERIFY(!grid->isChecked());
        // One icon holds both pictures: the unchecked button shows the cleared grid and the
        // checked button the full one, without code that swaps them.
        QCOMPARE(iconImage(grid->icon(), QIcon::Off), iconImage(QIcon(ICONS + "ic_border_clear_black_24dp.png")));
        QCOMPARE(iconImage(grid->icon(), QIcon::On), iconImage(QIcon(ICONS + "ic_border_all_black_24dp.png")));
        QVERIFY(!m_form.StartProcessing->isCheckable());

        QLabel *time = m_form.NeedTime;
        QCOMPARE(time->text(), QStringLiteral("Required Time"));
        QCOMPARE(time->font().family(), QStringLiteral("Yu Gothic"));
        QCOMPARE(time->font().pointSize(), 10);
        // On Qt 5's scale of font weights 75 is bold and 50 is normal.
        QCOMPARE(time->font().weight(), 75);
        QCOMPARE(time->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_form.ToolWidget->font().family(), QStringLiteral("Meiryo UI"));

        // The machine buttons: created in focus order, placed left to right otherwise.
        QStringList created;
        // children() lists objects in the order they were created, which is also the default Tab
        // order. ControlFrame has no layout, so only the buttons appear in the list.
        for (QObject *c : m_form.ControlFrame->children())
            created << c->objectName();
        QCOMPARE(created, QStringList({"CheckProcessRange", "StartProcessing", "ResetProcessing", "ConfirmPosition",
                                       "ReturnToOrigin"}));
        // From left to right the buttons start at 10, 75, 140, 220 and 370. That differs from the
        // order above, where the process range button comes first.
        QCOMPARE(m_form.ReturnToOrigin->geometry(), QRect(10, 20, 56, 56));
        QCOMPARE(m_form.ConfirmPosition->geometry(), QRect(75, 20, 56, 56));
        QCOMPARE(m_form.CheckProcessRange->geometry(), QRect(140, 20, 56, 56));
        QCOMPARE(m_form.StartProcessing->geometry(), QRect(220, 20, 140, 56));
        QCOMPARE(m_form.ResetProcessing->geometry(), QRect(370, 20, 56, 55));
        QCOMPARE(m_form.ReturnToOrigin->font().pointSize(), 12);
        QCOMPARE(m_form.ReturnToOrigin->font().weight(), 50);
        for (QPushButton *b : {m_form.ReturnToOrigin, m_form.ConfirmPosition, m_form.CheckProcessRange,
                               m_form.StartProcessing, m_form.ResetProcessing})
            QVERIFY(!b->font().kerning());
        QCOMPARE(m_form.ReturnToOrigin->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(m_form.ReturnToOrigin->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    // The colour of two rules is a translatable text, as are the shortcuts.
    void japaneseCatalogue()
    {
        QTranslator ja;
        QVERIFY(ja.load(QStringLiteral(KORVEX_QM_DIR "/korvex_desktop_ja.qm")));
        QCoreApplication::installTranslator(&ja);
        // A second form, built while the translator is installed, since setupUi is what looks up
        // the texts. The shared m_window keeps its English ones.
        QMainWindow window;
        Ui_MainDialog form;
        form.setupUi(&window);
        // Can go at once: a plain QMainWindow does not fetch its texts again, so the form stays
        // Japanese for the checks, while later cases run without the catalogue.
        QCoreApplication::removeTranslator(&ja);
        QCOMPARE(form.CopyButton->toolTip(), QStringLiteral("コピー"));
        QCOMPARE(form.NeedTime->text(), QStringLiteral("所要時間"));
        QCOMPARE(form.CopyButton->shortcut(), QKeySequence("Ctrl+C"));
        // Compared in full, because a translator's change to this text would silently recolour or
        // break the rule. The shortcut above is checked for the same reason.
        QCOMPARE(form.line_6->styleSheet(), QStringLiteral("background-color: rgb(224, 224, 224);"));
        QCOMPARE(form.line_3->styleSheet(), QStringLiteral("background-color: rgb(224, 224, 224);"));
        QCOMPARE(form.ShowGridButton->toolTip().right(1), QStringLiteral(" "));
    }

    void iconsLoad()
    {
        int pictures = 0;
        // Walks the whole resource tree, so a new picture is covered without a table entry. Qt's
        // own resources are skipped.
        QDirIterator it(":/", QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(":/qt-project.org"))
                continue;
            if (path.endsWith(".svg")) {
                // Needs the SVG icon engine plugin at run time.
                QVERIFY2(!QIcon(path).pixmap(24, 24).isNull(), qPrintable(path));
                ++pictures;
            } else if (path.endsWith(".png")) {
                const QImage image(path);
                QVERIFY2(!image.isNull(), qPrintable(path));
                // The file name states the size, and the picture has to agree: 18dp means 18 x 18
                // pixels, 24dp and 24px mean 24 x 24.
                if (path.contains("18dp"))
                    QCOMPARE(image.size(), QSize(18, 18));
                else if (path.contains("24dp") || path.contains("24px"))
                    QCOMPARE(image.size(), QSize(24, 24));
                ++pictures;
            }
        }
        // Guards against an empty walk: without the resources the loop above would check nothing
        // and still pass.
        QVERIFY(pictures >= 40);
    }

    // ----------------------------------------------------------- the main window

    void macProductType_data()
    {
        // Depending on its release, Qt reports macOS as "osx" or "macos", so both count, in any
        // case of letters. "ios" must not count, although it comes from the same platform family.
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("mac");
        QTest::newRow("macos") << "macos" << true;
        QTest::newRow("MacOS") << "MacOS" << true;
        QTest::newRow("osx") << "osx" << true;
        QTest::newRow("OSX") << "OSX" << true;
        QTest::newRow("windows") << "windows" << false;
        QTest::newRow("debian") << "debian" << false;
        QTest::newRow("ios") << "ios" << false;
        QTest::newRow("empty") << "" << false;
    }
    void macProductType()
    {
        QFETCH(QString, product);
        QFETCH(bool, mac);
        QCOMPARE(MainDialog::isMacProductType(product), mac);
    }

    void windowOnItsForm()
    {
        MainDialog window;
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ Undefined"));
        // The tip style is the application's: every tool tip takes it, dialogs' too.
        QCOMPARE(qApp->styleSheet(),
                 QStringLiteral("QToolTip { height: 10px; color:white; background-color:steelblue; border-radius:3px; }"));
        QVERIFY(window.styleSheet().isEmpty());
        auto *menuBar = window.findChild<QMenuBar *>("menuBar");
        QVERIFY(menuBar && menuBar->isHidden());
        auto *redo = window.findChild<QPushButton *>("RedoButton");
        // The bare form has Ctrl+Y on all platforms, so on a Mac it must be MainDialog that
        // replaces it with Ctrl+Shift+Z.
        QCOMPARE(redo->shortcut(), MainDialog::isMacProductType(QSysInfo::productType()) ? QKeySequence("Ctrl+Shift+Z")
                                                                                          : QKeySequence("Ctrl+Y"));

        auto *stack = window.findChild<QStackedWidget *>("ParamAndMaintenance");
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->currentIndex(), 0);
        // The jog page has index 1. layoutAtWidths() switches to it by that number.
        QCOMPARE(stack->widget(1)->objectName(), QStringLiteral("MaintenanceWidget"));
        QVERIFY(qobject_cast<MaintenanceWidget *>(stack->widget(1)));

        QWidget *area = window.findChild<QWidget *>("GraphicsViewArea");
        // Both views share one parent and so the same place. At the start the main view is the one
        // in use and the jog view is hidden.
        QCOMPARE(window.getMainView()->parentWidget(), area);
        auto *jogView = window.findChild<MaintenanceView *>();
        QVERIFY(jogView);
        QCOMPARE(jogView->parentWidget(), area);
        QVERIFY(jogView->isHidden());
    }

    // The shape editor follows the selection and records undo steps.
    void shapeEditorWired()
    {
        QTemporaryDir dir;
        MainDialog window;
        const QString svg = dir.path() + "/a.svg";
        QFile f(svg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
                "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
        // Closing flushes the text to disk, so that the import below reads a complete file.
        f.close();
        window.importFiles(QStringList{svg});
        QCOMPARE(d->getItemList().size(), 1);
        GraphicsFlexibleFrame *frame = d->getItemList().first()->getFrame();
        auto *editor = window.findChild<ItemShapeWidget *>("shapeControlWidget");
        // Nothing is selected by hand here: the import leaves the new item selected, and the
        // editor has already taken it up.
        QCOMPARE(editor->selectedFrame(), frame);
        auto *width = editor->findChild<QDoubleSpinBox *>("widthEdit");
        // The field shows two decimals, so the frame's exact width is rounded in the same way
        // before the comparison.
        QCOMPARE(width->value(), QString::number(frame->getWidth(), 'f', 2).toDouble());

        QUndoStack *stack = window.getCommandManager()->getUndoStack();
        const int before = stack->count();
        const double oldHeight = frame->getHeight();
        // With the old number selected, the typed 20 replaces it instead of being inserted into
        // it.
        width->selectAll();
        QTest::keyClicks(width, "20");
        QTest::keyClick(width, Qt::Key_Return);
        // Typing two digits and pressing Return makes exactly one undo step, not one for a key.
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(frame->getWidth(), 20.0);
        // Waits with the event loop running, so the height field may follow the change a little
        // later.
        QTRY_COMPARE(editor->findChild<QDoubleSpinBox *>("heightEdit")->value(),
                     QString::number(frame->getHeight(), 'f', 2).toDouble());
        window.getCommandManager()->undo();
        QCOMPARE(frame->getHeight(), oldHeight);

        window.getScene()->clearFrameSelection();
        QVERIFY(!editor->selectedFrame());

        // The import leaves an unsaved project, and an ordinary close would ask about it. The data
        // is cleared as well, since DataManager is shared with the other cases.
        ScriptedSeam::closeWithoutSaving(window);
        d->clear();
    }

    // Every control that Tab reaches shows that it has the focus, plainly: the
    // pixels that change between its pictures with and without the focus, by a
    // contrast of at least 3:1, are at least as many as a 1 px line along its
    // border. The pairs of pictures go to focus_*.png for a person to see.
    void focusShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page"); // the control column's page
        QTest::newRow("English") << "en" << "parameters";
        QTest::newRow("Japanese") << "ja" << "parameters";
        QTest::newRow("English, an item") << "en" << "item";
        QTest::newRow("Japanese, jog page") << "ja" << "jog";
    }
    void focusShows()
    {
        QFETCH(QString, language);
        QFETCH(QString, page);
        QTranslator catalogue;
        // Installed before the window is built, because the texts are looked up during its
        // construction.
        if (language == "ja") {
            QVERIFY(catalogue.load(QStringLiteral(KORVEX_QM_DIR "/korvex_desktop_ja.qm")));
            QCoreApplication::installTranslator(&catalogue);
        }
        ScriptedSeam seam; // no question waits for a person
        QTemporaryDir dir;
        MainDialog window;
        window.resize(1500, 869);
        window.show();
        // The window's real size does not change: 640 x 480 is only what the event says. It is
        // sent for the handler's effect, which is to fit the view.
        QResizeEvent fit(QSize(640, 480), window.size()); // as the start-up does
        QApplication::sendEvent(&window, &fit);
        QApplication::setActiveWindow(&window);
        // Only an active window has a focus widget. Without this wait the walk below could start
        // with none.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (page == "item") {
            window.importFiles(QStringList{MainWindowRig::writeSvg(dir.path(), "a.svg")});
            QCOMPARE(d->getItemList().size(), 1);
        } else if (page == "jog") {
            window.onConfirmPositionOpen();
        }
        QApplication::processEvents();

        // Once round the focus chain, from its first stop.
        QWidget *first = window.nextInFocusChain();
        while (first != &window
               && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        QMap<QWidget *, QImage> focused;
        // The limit of 200 keeps the test from hanging if Tab never returns to the first stop. The
        // comparison after the loop then reports it.
        for (int press = 0; press < 200; ++press) {
            QWidget *stop = QApplication::focusWidget();
            if (press > 0 && stop == first)
                break;
            stops << stop;
            // The picture has to be taken before the Tab below moves the focus on.
            focused.insert(stop, picture(stop));
            QTest::keyClick(stop, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), first);
        // Takes the focus away from the last holder too, so that all pictures in the second round
        // are without it.
        first->clearFocus();

        QStringList unseen;
        for (QWidget *stop : stops) {
            if (qobject_cast<QAbstractSpinBox *>(stop))
                continue; // a field shows its focus by its selection and text cursor
            const QImage on = focused.value(stop);
            const QImage off = picture(stop);
            QCOMPARE(on.size(), off.size());
            int changed = 0;
            // Each comparison yields 0 or 1, so the sum is the number of pixels that differ by a
            // contrast of 3:1 or more.
            for (int y = 0; y < on.height(); ++y)
                for (int x = 0; x < on.width(); ++x)
                    changed += contrast(on.pixel(x, y), off.pixel(x, y)) >= 3.0;
            // For a button of 36 x 36 that is 2 * (36 + 36) = 144 pixels.
            const int ring = 2 * (on.width() + on.height()); // a 1 px line all round
            // Room for two pictures and a gap of 4 px, which stays magenta as a divider. Left is
            // without the focus, right is with it.
            QImage pair(on.width() * 2 + 4, on.height(), QImage::Format_RGB32);
            pair.fill(Qt::magenta);
            QPainter painter(&pair);
            painter.drawImage(0, 0, off);
            painter.drawImage(on.width() + 4, 0, on);
            painter.end();
            // Widgets without an object name go by their class name, so that the file name and the
            // report still say something.
            const QString name = stop->objectName().isEmpty() ? stop->metaObject()->className() : stop->objectName();
            pair.save(QStringLiteral("focus_%1_%2_%3.png").arg(language, page, name));
            if (changed < ring)
                unseen << QStringLiteral("%1 (%2 of %3 px)").arg(name).arg(changed).arg(ring);
        }
        if (language == "ja")
            QCoreApplication::removeTranslator(&catalogue);
        ScriptedSeam::closeWithoutSaving(window);
        d->clear();
        // The verdict comes last on purpose. A failing check leaves the function at once, and the
        // translator and the imported item would then stay behind for the cases that follow.
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
    }

    // Shown at full size and narrower: the control column and the top bar keep
    // their sizes, the groups their limits, and the work-area views shrink.
    void layoutAtWidths()
    {
        QStringList styleProblems;
        // Qt takes a plain function as message handler, so the lambda cannot capture anything. It
        // reaches the local list through this static pointer, which is set anew on each run.
        static QStringList *problems = nullptr;
        problems = &styleProblems;
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.contains("stylesheet", Qt::CaseInsensitive))
                problems->append(m);
        });
        MainDialog window;
        window.resize(1500, 869);
        window.show();
        // As the start-up does: one resize sent right after the show fits the
        // view into the work area the layouts have placed by then.
        QResizeEvent fit(QSize(640, 480), window.size());
        QApplication::sendEvent(&window, &fit);
        QCOMPARE(window.getMainView()->size(), window.findChild<QWidget *>("GraphicsViewArea")->size());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        // The old handler returns before the check that may leave the function, since the list
        // that the pointer names ends with this call.
        qInstallMessageHandler(previous);
        QVERIFY2(styleProblems.isEmpty(), qPrintable(styleProblems.join('\n')));

        // The smallest width the layouts allow, used as the last step of the loop. It must be
        // below 1500, or the window could not shrink at all.
        const int narrowest = window.minimumSizeHint().width();
        QVERIFY(narrowest < 1500);
        // Starts at the largest value, so that the first width passes and the later ones must make
        // the view area strictly narrower.
        int lastViewWidth = INT_MAX;
        for (int width : {1500, 1350, narrowest}) {
            window.resize(width, 869);
            // The window system may apply a resize later, so the width is waited for before
            // anything is measured.
            QTRY_COMPARE(window.width(), width);
            QApplication::processEvents();
            QCOMPARE(window.height(), 869);

            QCOMPARE(window.findChild<QWidget *>("ControlAndInfoArea")->width(), 450);
            QCOMPARE(window.findChild<QWidget *>("UtilityFrame")->height(), 60);
            QCOMPARE(window.findChild<QWidget *>("ToolWidget")->height(), 60);
            QWidget *edit = window.findChild<QWidget *>("GraphControlFrame");
            QWidget *view = window.findChild<QWidget *>("ViewControlFrame");
            QVERIFY(edit->width() <= 600 && edit->height() <= 60);
            QVERIFY(view->width() <= 250 && view->height() <= 60);
            for (QWidget *w : {edit, view}) // every button fits into its group
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    QVERIFY2(w->rect().contains(b->geometry()), qPrintable(b->objectName()));

            QWidget *area = window.findChild<QWidget *>("GraphicsViewArea");
            QCOMPARE(area->pos(), QPoint(11 + 20, 11 + 25)); // gaps inside the margins; spacers take no spacing
            QVERIFY(area->width() < lastViewWidth);
            lastViewWidth = area->width();
            QCOMPARE(window.getMainView()->size(), area->size());

            if (width == 1500) {
                // The expanding spacers take the rest: help group on the right.
                QWidget *help = window.findChild<QWidget *>("frame_5");
                // The margin of 20 px and the fixed spacer of 20 px stand to the right of the
                // group, so 100 px leaves some slack and still shows that it sits at the right
                // end.
                QVERIFY(help->geometry().right() > window.width() - 100);
                QVERIFY(window.findChild<QWidget *>("shapeControlWidget")->geometry().right() < window.width() - 20);
            }
            QVERIFY(window.grab().save(QStringLiteral("mainForm_%1.png").arg(width)));
        }
        // The jog page in the control column, for the picture only.
        window.resize(1500, 869);
        window.findChild<QStackedWidget *>("ParamAndMaintenance")->setCurrentIndex(1);
        QApplication::processEvents();
        QVERIFY(window.grab().save(QStringLiteral("mainForm_jogPage.png")));

        // Only a resize fits the view: shown again, it stays where the person put it.
        MainView *main = window.getMainView();
        main->zoomIn();
        // Moves away from the fitted view, so that a new fit on showing would change both the zoom
        // and the scroll position. The check below makes sure that the position really is not 0,
        // 0.
        main->centerOn(200, 150);
        const QPoint scrolled(main->horizontalScrollBar()->value(), main->verticalScrollBar()->value());
        QVERIFY(!scrolled.isNull());
        const QTransform zoom = main->transform();
        window.hide();
        window.show();
        QApplication::processEvents();
        QCOMPARE(QPoint(main->horizontalScrollBar()->value(), main->verticalScrollBar()->value()), scrolled);
        QCOMPARE(main->transform(), zoom);
        // Stands ready while the window closes, so that no question waits for a person.
        ScriptedSeam seam;
        window.close();
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainForm.moc"
