// The main window as a whole: its construction, menus, status bar, error box,
// connections, scene keys, settings dialog and tear-down, with the machine
// link on the firmware simulator.
#include "fileModesEnforced.h"
#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "testSupport.h"

#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "common/webPages.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "machine/korvexMachine.h"
#include "transfer/processTime.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/itemShapeWidget.h"
#include "ui/mainDialog.h"
#include "ui/maintenanceWidget.h"
#include "ui/paramWidget.h"
#include "ui/verticalOrderedWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QDrag>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QSerialPort>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {

// A Qt message handler is a plain function pointer and can carry no state of its own, so
// captureInfo() leaves its lines in this global. construction() empties it before it installs the
// handler.
QStringList s_infoLog;

// Stands in for the current handler while a window is built. It keeps messages of info level and
// drops the others without passing them on, so it should be installed no longer than the lines are
// needed.
void captureInfo(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtInfoMsg) {
        QString text = message;
        // Streaming a QString into qInfo() puts quotes around it, while a plain literal arrives
        // bare. Stripping one pair lets both kinds compare equal to the expected step: "Connection
        // done." in quotes has 18 characters, and mid(1, 16) gives back the 16 inside.
        if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        s_infoLog << text;
    }
}

// What one row of the connection table works on.
struct Ctx {
    // Ctx is filled by position as {rig, seam, dir}, so the order of these three members matters
    // to its callers. The rig and the seam are borrowed from the running test and have to outlive
    // the Ctx.
    MainWindowRig &rig;
    ScriptedSeam &seam;
    // Path of the calling test's QTemporaryDir. The directory goes with that object, so it has to
    // stay in scope as long as drawings are written or read here.
    QString dir;

    MainDialog *w() const { return rig.window; }
    MainScene *scene() const { return rig.window->getScene(); }
    DataManager *doc() const { return DataManager::instance(); }
    QUndoStack *stack() const { return rig.window->getCommandManager()->getUndoStack(); }
    QPushButton *button(const char *name) const { return rig.child<QPushButton>(QLatin1String(name)); }
    // Returned by value, so a caller that keeps the result holds the old order even after the
    // document changes. The changeOrder row uses that to compare the items before and after.
    QList<ItemInfo *> items() const { return doc()->getItemList(); }

    // Imports n drawings, none of them selected afterwards.
    void import(int n = 1)
    {
        QStringList files;
        // Numbering goes on from the items already in the document, so a second import does not
        // overwrite the first one's files: with one item present the next is item1.svg. The third
        // argument grows by 10 with each drawing of a call, giving 40 and 50 for import(2).
        for (int i = 0; i < n; ++i)
            files << MainWindowRig::writeSvg(dir, QStringLiteral("item%1.svg").arg(items().size() + i), 40 + 10 * i);
        rig.window->importFiles(files);
        // Rows make their own selection with select(), and some first check that the editor has no
        // frame, so whatever the import selected is cleared here.
        scene()->clearFrameSelection();
    }
    // The index has to be below items().size(), as QList::at() checks no more than a debug
    // assertion. Import first, and remember that a deletion or a reordering changes which frame an
    // index means.
    GraphicsFlexibleFrame *frame(int i = 0) const { return items().at(i)->getFrame(); }
    void select(int i = 0) { frame(i)->setSelected(true); }
    // A drawing whose job the window has not timed: its speed changed behind
    // the window's back once its import has been timed (an unchanged job
    // asks for no estimate).
    bool untimedJob()
    {
        import();
        // The estimate started by the import must be over first. Otherwise isCalculating() could
        // still be true from it, and the caller's later check would pass without the signal under
        // test having done anything. False is returned on a timeout, which callers turn into a
        // failure with QVERIFY.
        if (!MainWindowRig::waitFor([this] { return !w()->getTimeCalculator()->isCalculating(); }))
            return false;
        items().first()->getColorParams().first()->setSpeed(1234);
        return true;
    }
};

// One table entry, filled by position. The name becomes the test's data tag, and the flag decides
// whether connectionTable() waits for a connection before it runs the check.
struct Row {
    const char *name;
    bool machine; // needs the connected simulator
    // Returns nothing because the QCOMPARE and QVERIFY macros leave the enclosing function with a
    // bare return on failure. That ends the lambda and not the test function, so connectionTable()
    // does nothing more after the call.
    std::function<void(Ctx &)> check;
};

// Each sender signal of the window's connections, emitted or triggered, and
// the observable effect of the slot it must reach.
QList<Row> connectionRows()
{
    // The list is built anew by connectionTable_data() and again for each test run, and an index
    // links the two. Building it must therefore have no side effects and give the same order each
    // time; everything a row does belongs inside its lambda.
    QList<Row> rows;
    rows << Row{"1 save button -> onClickSave", false, [](Ctx &c) {
                    c.import();
                    c.seam.choose(QString());
                    // A button with a menu opens it on a click; the signal alone.
                    emit c.button("ProjectSaveButton")->clicked();
                    // The caption tells which slot opened the chooser, and the count shows that it
                    // was opened once.
                    QCOMPARE(c.seam.choosers.size(), 1);
                    QCOMPARE(c.seam.choosers.last().caption, QStringLiteral("Save As"));
                }};
    rows << Row{"2 load button -> onClickLoad", false, [](Ctx &c) {
                    c.seam.choose(QString());
                    emit c.button("ProjectLoadButton")->clicked();
                    QCOMPARE(c.seam.choosers.size(), 1);
                    QCOMPARE(c.seam.choosers.last().caption, QStringLiteral("Load Project"));
                }};
    rows << Row{"3 manual button -> openManual", false, [](Ctx &c) {
                    c.button("ManualButton")->click();
                    QCOMPARE(c.seam.urls, QList<QUrl>() << WebPages::manualPage());
                }};
    rows << Row{"4 forum button -> openForum", false, [](Ctx &c) {
                    c.button("ForumButton")->click();
                    QCOMPARE(c.seam.urls, QList<QUrl>() << WebPages::forumPage());
                }};
    rows << Row{"5 load image button -> importCommnad()", false, [](Ctx &c) {
                    // The file is written while the answer is being scripted, before the click,
                    // since the import reads it as soon as the chooser returns.
                    c.seam.chooseMany(QStringList{MainWindowRig::writeSvg(c.dir, QStringLiteral("chosen.svg"))});
                    c.button("LoadImageButton")->click();
                    QCOMPARE(c.seam.choosers.size(), 1);
                    QCOMPARE(c.items().size(), 1);
                }};
    rows << Row{"6 scene dropFiles -> importFiles", false, [](Ctx &c) {
                    emit c.scene()->dropFiles(QStringList{MainWindowRig::writeSvg(c.dir, QStringLiteral("dropped.svg"))});
                    QCOMPARE(c.items().size(), 1);
                }};
    rows << Row{"9 copy button -> onClickCopy", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    c.button("CopyButton")->click();
                    QCOMPARE(c.scene()->getCopiedItems(), QList<GraphicsFlexibleFrame *>() << c.frame());
                }};
    rows << Row{"10 paste button -> pasteCommnad()", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    // The copy is made by a direct call and not through the copy button, so that
                    // this row fails for the paste connection alone. Other rows prepare their
                    // state in the same way.
                    c.scene()->copySelection();
                    c.button("PasteButton")->click();
                    QCOMPARE(c.items().size(), 2);
                }};
    rows << Row{"12 undo button -> undo", false, [](Ctx &c) {
                    c.import();
                    c.button("UndoButton")->click();
                    QCOMPARE(c.items().size(), 0);
                }};
    rows << Row{"11 redo button -> redo", false, [](Ctx &c) {
                    c.import();
                    // Undone by a direct call, so that a broken undo button does not show up as a
                    // failure of redo. The item must be gone before the click for its return to
                    // mean anything.
                    c.w()->getCommandManager()->undo();
                    c.button("RedoButton")->click();
                    QCOMPARE(c.items().size(), 1);
                }};
    rows << Row{"13 zoom in button -> zoomIn", false, [](Ctx &c) {
                    c.button("ZoomInButton")->click();
                    // One step in shows 0.8 of the width: the 300 of the actual size becomes 240.
                    QCOMPARE(c.w()->getMainView()->getViewRect().width(), 240.0);
                }};
    rows << Row{"14 zoom out button -> zoomOut", false, [](Ctx &c) {
                    c.w()->getMainView()->zoomIn();
                    c.button("ZoomOutButton")->click();
                    // A step out multiplies by 1.2 and so does not cancel a step in: 300 becomes
                    // 240, then 240 x 1.2 = 288. Had the click not arrived, the width would still
                    // be 240.
                    QCOMPARE(c.w()->getMainView()->getViewRect().width(), 288.0);
                }};
    rows << Row{"15 actual size button -> actualSize", false, [](Ctx &c) {
                    // Zoomed in first, because at the starting width of 300 the button would have
                    // nothing to change and the check would pass without it.
                    c.w()->getMainView()->zoomIn();
                    c.button("ActualSizeButton")->click();
                    QCOMPARE(c.w()->getMainView()->getViewRect().width(), 300.0);
                }};
    rows << Row{"16 grid button toggled -> onClickGridOn", false, [](Ctx &c) {
                    // Counts what is visible now, so it can be called again after each toggle. The
                    // lines themselves stay in the scene and are just shown or hidden.
                    const auto visibleLines = [&c] {
                        int n = 0;
                        for (QGraphicsLineItem *line : c.scene()->getGridLines())
                            n += line->isVisible() ? 1 : 0;
                        return n;
                    };
                    const int all = c.scene()->getGridLines().size();
                    // Without any line the comparisons below would be 0 against 0 and prove
                    // nothing.
                    QVERIFY(all > 0);
                    QCOMPARE(visibleLines(), all); // the grid starts visible, the button off
                    QVERIFY(c.button("ShowGridButton")->isCheckable());
                    c.button("ShowGridButton")->setChecked(true);
                    QCOMPARE(visibleLines(), 0);
                    c.button("ShowGridButton")->setChecked(false);
                    QCOMPARE(visibleLines(), all);
                }};
    rows << Row{"17 shape editor shapeChanged -> shapeChangeCommand", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    // The shape before the change has to be recorded before setWidth(), so that
                    // the command has an old and a new shape that differ.
                    c.frame()->savePrevRect();
                    c.frame()->savePrevAngle();
                    c.frame()->setWidth(25);
                    // Taken after the import, which puts a step of its own on the stack. The row
                    // then counts just the step the signal adds.
                    const int before = c.stack()->count();
                    emit c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"))->shapeChanged(true);
                    QCOMPARE(c.stack()->count(), before + 1);
                }};
    // This signal has two receivers. Each has a row of its own, so a lost connection is named by
    // its tag even if the other one still works.
    rows << Row{"17 shape editor shapeChanged -> wrapperEstimationTime", false, [](Ctx &c) {
                    QVERIFY(c.untimedJob());
                    emit c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"))->shapeChanged(true);
                    QVERIFY(c.w()->getTimeCalculator()->isCalculating());
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Calculating Required Times...  "));
                }};
    rows << Row{"18 trace button -> onClickCheckProcessRange", true, [](Ctx &c) {
                    c.button("CheckProcessRange")->click();
                    QVERIFY(c.rig.waitLine("G0X0Y0", 5));
                }};
    rows << Row{"19 reset button -> onClickResetProcess", true, [](Ctx &c) {
                    c.button("ResetProcessing")->click();
                    QVERIFY(c.rig.waitLine("!"));
                }};
    rows << Row{"20 start button -> onClickProcess", true, [](Ctx &c) {
                    // The answer is scripted before the click because the question comes up during
                    // it. The title is proof enough that the slot ran, so no job has to be started
                    // here; closeWithJobRunning() does that by answering Yes.
                    c.seam.answer(QMessageBox::Cancel);
                    c.button("StartProcessing")->click();
                    QCOMPARE(c.seam.lastTitle(), QStringLiteral("Warning"));
                }};
    rows << Row{"21 position button -> onConfirmPositionOpen", false, [](Ctx &c) {
                    c.button("ConfirmPosition")->click();
                    // QCOMPARE wants the same type on both sides, hence the cast to the base class
                    // that currentWidget() returns.
                    QCOMPARE(c.rig.child<QStackedWidget>(QStringLiteral("ParamAndMaintenance"))->currentWidget(),
                             static_cast<QWidget *>(c.w()->getMaintenanceWidget()));
                }};
    rows << Row{"22 origin button -> onClickReturnOrigin", true, [](Ctx &c) {
                    c.button("ReturnToOrigin")->click();
                    QVERIFY(c.rig.waitLine("G30"));
                }};
    rows << Row{"23 time button -> wrapperEstimationTime", false, [](Ctx &c) {
                    c.rig.child<QPushButton>(QStringLiteral("CalcNeedTime"))->click();
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Calculating Required Times...  "));
                    QVERIFY(c.w()->getTimeCalculator()->isCalculating());
                }};
    rows << Row{"24 estimator calcurateFinished -> updateEstimationTime", false, [](Ctx &c) {
                    emit c.w()->getTimeCalculator()->calcurateFinished(QTime(0, 1, 0));
                    // The slot shows ten seconds more than the estimate it is given: 0:01:00 goes
                    // in, and 1 min 10 sec comes out.
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Required Times :  1 min 10 sec"));
                }};
    rows << Row{"25 estimator callRecalcurateRequest -> wrapperEstimationTime", false, [](Ctx &c) {
                    emit c.w()->getTimeCalculator()->callRecalcurateRequest();
                    QVERIFY(c.w()->getTimeCalculator()->isCalculating());
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Calculating Required Times...  "));
                }};
    rows << Row{"26 commands update -> onUpdateParam", false, [](Ctx &c) {
                    c.import();
                    QWidget *list = c.rig.child<QWidget>(QStringLiteral("scrollAreaWidgetContents"));
                    // The import has already made the panel, so it is deleted behind the list's
                    // back. One panel afterwards can then come only from the update.
                    // findChildren() returns a list of its own, so deleting the children while
                    // walking it is no trouble.
                    qDeleteAll(list->findChildren<ParamWidget *>());
                    emit c.w()->getCommandManager()->update();
                    QCOMPARE(list->findChildren<ParamWidget *>().size(), 1);
                }};
    rows << Row{"26 commands update -> wrapperEstimationTime", false, [](Ctx &c) {
                    QVERIFY(c.untimedJob());
                    emit c.w()->getCommandManager()->update();
                    QVERIFY(c.w()->getTimeCalculator()->isCalculating());
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Calculating Required Times...  "));
                }};
    rows << Row{"27 commands loadErr -> showErrStrings", false, [](Ctx &c) {
                    QMap<QString, QString> errors;
                    errors.insert(QStringLiteral("a.png"), QStringLiteral("load failed"));
                    emit c.w()->getCommandManager()->loadErr(errors);
                    // The seam records each dialog as class name, a bar and title, so one string
                    // checks both which dialog came up and how it is headed.
                    QCOMPARE(c.seam.dialogs, QStringList() << QStringLiteral("ErrMesDialog|Notification"));
                }};
    rows << Row{"28 machine processRateUpdated -> progress updateProgress", false, [](Ctx &c) {
                    emit c.w()->getMachine()->processRateUpdated(0.5, 0.25);
                    // The bar follows the first of the two rates, 0.5 giving 50. The second is
                    // given a different value on purpose: had the two been mixed up, the bar would
                    // show 25.
                    QCOMPARE(c.w()->getProgressDialog()->findChild<QProgressBar *>()->value(), 50);
                }};
    rows << Row{"29 machine sendGCodeDidFinished -> onFinishProcess", false, [](Ctx &c) {
                    ProgressDialog *progress = c.w()->getProgressDialog();
                    // Puts the dialog in the state a running job leaves it in, modal and shown, so
                    // that both parts of the clean-up can be seen.
                    progress->setModal(true);
                    progress->show();
                    emit c.w()->getMachine()->sendGCodeDidFinished();
                    QVERIFY(progress->isHidden());
                    QVERIFY(!progress->isModal());
                }};
    rows << Row{"30 machine machineStateDidUpdated -> onUpdateMachineState", false, [](Ctx &c) {
                    // The state is put together by hand and this row runs without the simulator,
                    // so nothing from a real link mixes in. It needs both halves: not
                    // disconnected, or the status bar would stay red, and an open door for the
                    // warning label.
                    KorvexMachineState state;
                    state.setDisconnected(0);
                    ST_SERIAL_STATUS status;
                    status.doorOpen = true;
                    state.assignStatus(status);
                    c.w()->getMachine()->machineStateUpdated(state); // emits machineStateDidUpdated
                    QCOMPARE(c.rig.connectionText(), QStringLiteral("Connected."));
                    QVERIFY(!c.rig.doorLabel()->isHidden());
                }};
    // Needs the connected simulator although the signal is emitted by hand, because the slot also
    // sends the stop line to the machine after the warning.
    rows << Row{"31 machine stopProcessBySafetyWarning -> onStopProcessBySafetyWarning", true, [](Ctx &c) {
                    emit c.w()->getMachine()->stopProcessBySafetyWarning();
                    QCOMPARE(c.seam.lastTitle(), QStringLiteral("Safety Warning"));
                    QVERIFY(c.rig.waitLine("!"));
                }};
    rows << Row{"32 scene grouped -> groupCommand", false, [](Ctx &c) {
                    c.import(2);
                    c.select(0);
                    c.select(1);
                    emit c.scene()->grouped();
                    QVERIFY(c.scene()->hasGroup());
                }};
    rows << Row{"33 scene ungrouped -> ungroupCommand", false, [](Ctx &c) {
                    c.import(2);
                    c.select(0);
                    c.select(1);
                    c.w()->getCommandManager()->groupCommand();
                    // Checked before the signal as well: without a group to begin with, the last
                    // line would hold even if nothing was connected.
                    QVERIFY(c.scene()->hasGroup());
                    emit c.scene()->ungrouped();
                    QVERIFY(!c.scene()->hasGroup());
                }};
    rows << Row{"34 scene modify -> shapeChangeCommand", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    c.frame()->savePrevRect();
                    c.frame()->savePrevAngle();
                    c.frame()->setPosX(12);
                    const int before = c.stack()->count();
                    emit c.scene()->modify(true);
                    QCOMPARE(c.stack()->count(), before + 1);
                }};
    rows << Row{"34 scene dragEnded -> onDragEnded", false, [](Ctx &c) {
                    // An untimed job is needed here, since a drag that leaves the job as it was
                    // timed starts no estimate. The import inside it also supplies the frame
                    // selected below.
                    QVERIFY(c.untimedJob());
                    c.select();
                    c.frame()->setWidth(33);
                    emit c.scene()->dragEnded();
                    auto *editor = c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"));
                    QCOMPARE(editor->findChild<QDoubleSpinBox *>(QStringLiteral("widthEdit"))->value(), 33.0);
                    // Asked once whatever ended the drag has done its part.
                    QVERIFY(!c.w()->getTimeCalculator()->isCalculating());
                    // Delivers just the window's queued calls, without running the event loop. The
                    // estimate can therefore have come from nothing but the call queued by the
                    // slot, and the check above it shows that it was not made at once.
                    QCoreApplication::sendPostedEvents(c.w(), QEvent::MetaCall);
                    QVERIFY(c.w()->getTimeCalculator()->isCalculating());
                }};
    rows << Row{"35 scene copied -> onClickCopy", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    emit c.scene()->copied();
                    QCOMPARE(c.scene()->getCopiedItems(), QList<GraphicsFlexibleFrame *>() << c.frame());
                }};
    rows << Row{"36 scene pastedOnMenu -> pasteCommnad(QPointF)", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    c.scene()->copySelection();
                    emit c.scene()->pastedOnMenu(QPointF(100, 100));
                    QCOMPARE(c.items().size(), 2);
                }};
    rows << Row{"37 scene deleted -> deleteCommand", false, [](Ctx &c) {
                    c.import(2);
                    // Two drawings and one selected: a delete that ignored the selection would
                    // leave none, and one that did nothing would leave two.
                    c.select(1);
                    emit c.scene()->deleted();
                    QCOMPARE(c.items().size(), 1);
                }};
    rows << Row{"38 scene's Qt selectionChanged -> sendChanged", false, [](Ctx &c) {
                    c.import();
                    auto *editor = c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"));
                    QVERIFY(!editor->selectedFrame());
                    c.select(); // Qt's signal, then ours, then the editor
                    QCOMPARE(editor->selectedFrame(), c.frame());
                }};
    rows << Row{"39 scene selectionChanged(item) -> editor selectChange", false, [](Ctx &c) {
                    c.import();
                    auto *editor = c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"));
                    // The frame is not selected, just named in the signal. Qt's own selection
                    // signal stays out of it, so this tests the second link of the chain that the
                    // row before runs as a whole.
                    emit c.scene()->selectionChanged(c.frame());
                    QCOMPARE(editor->selectedFrame(), c.frame());
                }};
    rows << Row{"40 scene changed -> editor updateEdit", false, [](Ctx &c) {
                    c.import();
                    c.select();
                    auto *editor = c.rig.child<ItemShapeWidget>(QStringLiteral("shapeControlWidget"));
                    c.frame()->setWidth(33);
                    // The list of changed areas is empty, yet the editor must show the new width:
                    // it takes the value from the selected frame and not from the areas.
                    emit c.scene()->changed(QList<QRectF>());
                    QCOMPARE(editor->findChild<QDoubleSpinBox *>(QStringLiteral("widthEdit"))->value(), 33.0);
                }};
    rows << Row{"41 panel list changeOrder -> onChangeOrder", false, [](Ctx &c) {
                    c.import(2);
                    // A copy of the order before the signal. Two items are the fewest that can
                    // change places, and the pointers show that the same items were moved and not
                    // made anew.
                    const QList<ItemInfo *> before = c.items();
                    emit c.rig.child<VerticalOrderedWidget>(QStringLiteral("scrollAreaWidgetContents"))->changeOrder(0, 1);
                    QCOMPARE(c.items(), QList<ItemInfo *>() << before.at(1) << before.at(0));
                }};

    // Connections made by the other set-up steps.
    rows << Row{"settings systemSaved -> sendParaChange", true, [](Ctx &c) {
                    // The one signal must do two things, restart the estimate and send the
                    // parameters to the machine. That takes both a changed job and a connected
                    // simulator.
                    QVERIFY(c.untimedJob());
                    emit c.w()->getSettingDialog()->systemSaved();
                    QCOMPARE(c.rig.child<QLabel>(QStringLiteral("NeedTime"))->text(),
                             QStringLiteral("Calculating Required Times...  "));
                    QVERIFY(c.rig.waitLine("G0F5500"));
                }};
    rows << Row{"jog view sendPos -> onMoveDirectly", true, [](Ctx &c) {
                    emit c.w()->getMaintenanceView()->sendPos(QPointF(12.5, 30));
                    QVERIFY(c.rig.waitLine("G0X12.5Y30"));
                }};
    rows << Row{"jog page close -> onConfirmPositionClose", false, [](Ctx &c) {
                    // The page is opened by a direct call first, as closing it could otherwise
                    // change nothing in the stack.
                    c.w()->onConfirmPositionOpen();
                    emit c.w()->getMaintenanceWidget()->close();
                    QCOMPARE(c.rig.child<QStackedWidget>(QStringLiteral("ParamAndMaintenance"))->currentWidget()->objectName(),
                             QStringLiteral("ParamWidget"));
                }};
    rows << Row{"jog page arrow -> onMoveRight", true, [](Ctx &c) {
                    c.w()->onConfirmPositionOpen();
                    c.w()->getMaintenanceView()->getMarker()->setPos(10 - 2, 10 - 2);
                    c.w()->getMaintenanceView()->getMarker()->show();
                    // A real click on the arrow, found by its object name, so the path from the
                    // button through the page's signal to the window's slot is covered in one go.
                    QTest::mouseClick(c.w()->getMaintenanceWidget()->findChild<QPushButton *>(QStringLiteral("MoveRightButton")),
                                      Qt::LeftButton);
                    QVERIFY(c.rig.waitLine("G0X3Y0"));
                }};
    rows << Row{"progress onReset -> onClickResetProcess", true, [](Ctx &c) {
                    emit c.w()->getProgressDialog()->onReset();
                    QVERIFY(c.rig.waitLine("!"));
                }};

    // The menu actions.
    const auto trigger = [](Ctx &c, const char *button, const QString &text) {
        for (QAction *action : c.button(button)->menu()->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    };
    rows << Row{"menu Setting -> onClickSettingMenu", false, [trigger](Ctx &c) {
                    trigger(c, "OptionButton", QStringLiteral("Setting"));
                    // The size is checked before first() is called, as that must not be used on an
                    // empty list.
                    QCOMPARE(c.seam.dialogs.size(), 1);
                    QVERIFY(c.seam.dialogs.first().startsWith(QLatin1String("MachineSettingDialog|")));
                }};
    rows << Row{"menu Release Note -> onClickReleaseNote", false, [trigger](Ctx &c) {
                    trigger(c, "OptionButton", QStringLiteral("Release Note"));
                    QCOMPARE(c.seam.urls, QList<QUrl>() << WebPages::releaseNotesPage());
                }};
    rows << Row{"menu Bramwise Kestrin -> showBramwiseKestrinNoticeDialog", false, [trigger](Ctx &c) {
                    trigger(c, "OptionButton", QStringLiteral("Bramwise Kestrin"));
                    QCOMPARE(c.seam.dialogs.size(), 1);
                    QVERIFY(c.seam.dialogs.first().startsWith(QLatin1String("KestrinNoticeDialog|")));
                }};
    rows << Row{"menu Save -> onClickSave", false, [trigger](Ctx &c) {
                    c.import();
                    c.seam.choose(QString());
                    trigger(c, "ProjectSaveButton", QStringLiteral("Save"));
                    QCOMPARE(c.seam.choosers.size(), 1);
                }};
    rows << Row{"menu Save as -> onClickSaveAs", false, [trigger](Ctx &c) {
                    // No import here, unlike the Save row: Save as must open the chooser even when
                    // there is nothing to save.
                    c.seam.choose(QString());
                    trigger(c, "ProjectSaveButton", QStringLiteral("Save as")); // a saved document too
                    QCOMPARE(c.seam.choosers.size(), 1);
                }};
    rows << Row{"menu Load -> onClickLoad", false, [trigger](Ctx &c) {
                    c.seam.choose(QString());
                    trigger(c, "ProjectLoadButton", QStringLiteral("Load"));
                    QCOMPARE(c.seam.choosers.size(), 1);
                    // The caption is needed to tell this from Import Project, which opens a
                    // chooser too and sits in the same menu.
                    QCOMPARE(c.seam.choosers.last().caption, QStringLiteral("Load Project"));
                }};
    rows << Row{"menu New Project -> onClickNewProject", false, [trigger](Ctx &c) {
                    c.import();
                    // The import has left an unsaved document, so the question about saving comes
                    // first. No means go on without saving, and the document must then be empty.
                    c.seam.answer(QMessageBox::No);
                    trigger(c, "ProjectLoadButton", QStringLiteral("New Project"));
                    QCOMPARE(c.seam.lastTitle(), QStringLiteral("confirmation"));
                    QVERIFY(c.items().isEmpty());
                }};
    rows << Row{"menu Import Project -> onClickImportProject", false, [trigger](Ctx &c) {
                    c.seam.choose(QString());
                    trigger(c, "ProjectLoadButton", QStringLiteral("Import Project"));
                    QCOMPARE(c.seam.choosers.size(), 1);
                    QCOMPARE(c.seam.choosers.last().caption, QStringLiteral("Import KORVEXSoftware Project"));
                }};
    rows << Row{"menu Delete -> deleteCommand", false, [trigger](Ctx &c) {
                    c.import(2);
                    c.select(0);
                    trigger(c, "DeleteButton", QStringLiteral("Delete"));
                    QCOMPARE(c.items().size(), 1);
                }};
    rows << Row{"menu Delete all -> deleteAllCommand", false, [trigger](Ctx &c) {
                    c.import(2);
                    // Nothing is selected, so this also shows that the action does not depend on a
                    // selection, unlike Delete above.
                    trigger(c, "DeleteButton", QStringLiteral("Delete all"));
                    QCOMPARE(c.items().size(), 0);
                }};
    return rows;
}

} // namespace

// Tests that need a window build a rig of their own, but SysParam and DataManager are single
// instances for the whole process. Whatever a test changes in them is still there for the next
// one, which is why some tests put values back at the end.
class TestMainWiring : public QObject
{
    Q_OBJECT
private:
    // Fetched when the test object is made, which QTEST_MAIN does after it has created the
    // application object.
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();

private slots:
    // Qt Test calls this slot once, before the other tests.
    void initTestCase()
    {
        TestSupport::initResources();
        // The file goes before load(), so that settings left by an earlier run cannot reach the
        // tests. Some of them count on particular starting values, such as the driver power of 800
        // in the settings tests.
        QFile::remove(s->getIniFilePath());
        s->load();
        s->setCurrentProject(QString());
    }

    // The set-up steps run in their order, and the window starts disconnected.
    void construction()
    {
        s_infoLog.clear();
        // The handler is in place just while the window is built. The previous one must come back
        // straight after, since Qt Test's own handler does the logging and the matching for
        // ignoreMessage(), which captureInfo() would cut off.
        const QtMessageHandler previous = qInstallMessageHandler(captureInfo);
        MainWindowRig rig;
        qInstallMessageHandler(previous);
        const QStringList steps{"MainUI Initialized.",      "GraphicsArea Initialized.",  "MaintenanceArea Initialized.",
                                "CommandManager Initialized.", "ProjectMenu Initialized.", "SerialPort Initialized.",
                                "ProgressDialog Initialized.", "Connection done."};
        QStringList seen;
        // Other info lines may come in between, so only the known steps are kept. The list keeps
        // order and repeats, so a step that is missing, out of place or run twice makes the
        // comparison fail.
        for (const QString &line : s_infoLog)
            if (steps.contains(line))
                seen << line;
        QCOMPARE(seen, steps);

        // Before the first machine state: disconnected on red, no warning.
        QCOMPARE(rig.connectionText(), QStringLiteral("Disconnected."));
        QCOMPARE(rig.connectionStyle(), QStringLiteral("background-color:red; color:white"));
        // The style is set while the labels are still hidden, so showing one later takes no more
        // than a change of visibility.
        for (QLabel *label : {rig.doorLabel(), rig.chillerLabel(), rig.limitLabel()}) {
            QVERIFY(label->isHidden());
            QCOMPARE(label->styleSheet(), QStringLiteral("background-color:transparent; color:yellow"));
        }
        QCOMPARE(rig.doorLabel()->text(), QStringLiteral("Door is open."));
        QCOMPARE(rig.chillerLabel()->text(), QStringLiteral("Chiller is off."));
        QCOMPARE(rig.limitLabel()->text(),
                 QStringLiteral("It touched to limit switch. Please check the work area, and adjust your machine."));
        auto *indicator = rig.child<QStackedWidget>(QStringLiteral("ConnectionIndicator"));
        // 100 px unless "Disconnected." needs more in the font in use.
        QCOMPARE(indicator->width(), qMax(100, indicator->widget(1)->sizeHint().width()));
        // Page 0 is the connected one and page 1 the disconnected one. The stack shows one of them
        // at a time, and the style read from the status bar goes with the page on show.
        QCOMPARE(indicator->count(), 2);
        QCOMPARE(qobject_cast<QLabel *>(indicator->widget(0))->text(), QStringLiteral("Connected."));
        QCOMPARE(indicator->widget(0)->styleSheet(), QStringLiteral("background-color:green; color:white"));
        QCOMPARE(qobject_cast<QLabel *>(indicator->widget(0))->alignment(), Qt::AlignCenter);
        QVERIFY(rig.window->getCommunicationErrorBox()->isHidden());

        // The checks above hold only until the first state from the machine has been handled. This
        // wait lets it in, so checks on the starting state belong before it.
        QVERIFY(rig.waitConnected());
        QCOMPARE(rig.connectionStyle(), QStringLiteral("background-color:green; color:white"));
        // As a child of the window the dialog is deleted with it and needs no clean-up of its own.
        // It also outlives the close, where closeWithJobRunning() still asks for it.
        QCOMPARE(rig.window->getProgressDialog()->parentWidget(), rig.window);
        QVERIFY(rig.window->getProgressDialog()->isHidden());
    }

    void title_data()
    {
        QTest::addColumn<QString>("name");
        // Says whether a missing name is replaced by "Undefined". Without the fallback the title
        // ends right after the separator, with its trailing space.
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("title");
        QTest::newRow("untitled") << QString() << true << "KORVEXDesktop _ Undefined";
        QTest::newRow("named") << "cut plate" << true << "KORVEXDesktop _ cut plate";
        QTest::newRow("after a save, no fallback") << QString() << false << "KORVEXDesktop _ ";
    }
    void title()
    {
        QFETCH(QString, name);
        QFETCH(bool, fallback);
        QFETCH(QString, title);
        QCOMPARE(MainDialog::windowTitleFor(name, fallback), title);
    }

    // The whole window: untitled at start, named by a save.
    void titleOfTheWindow()
    {
        QTemporaryDir dir;
        MainWindowRig rig(false);
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("KORVEXDesktop _ Undefined"));
        rig.window->importFiles(QStringList{MainWindowRig::writeSvg(dir.path(), "a.svg")});
        ScriptedSeam seam;
        // The title takes the last part of the chosen path, so a path ending in /plate must give
        // "plate" without the directory.
        seam.choose(dir.path() + "/plate");
        QCOMPARE(rig.window->onClickSaveAs(), 0);
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("KORVEXDesktop _ plate"));
    }

    void menus_data()
    {
        // The texts and the shortcuts run in parallel: entry i of both lists belongs to the menu's
        // i-th action, and an empty entry means that it has no shortcut. Order matters, as menus()
        // compares the whole lists.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("option") << "OptionButton" << QStringList{"Setting", "About", "Release Note", "Bramwise Kestrin"}
                                << QStringList{"Ctrl+,", "", "", ""};
        QTest::newRow("save") << "ProjectSaveButton" << QStringList{"Save", "Save as"}
                              << QStringList{"Ctrl+S", "Ctrl+Shift+S"};
        QTest::newRow("load") << "ProjectLoadButton" << QStringList{"Load", "New Project", "Import Project"}
                              << QStringList{"Ctrl+O", "Ctrl+N", ""};
        QTest::newRow("delete") << "DeleteButton" << QStringList{"Delete", "Delete all"}
                                << QStringList{"Del", "Shift+Del"};
    }
    void menus()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shortcuts);
        MainWindowRig rig(false);
        QMenu *menu = rig.child<QPushButton>(button)->menu();
        QVERIFY(menu);
        // Menu and actions belong to the window and not to the button. The window therefore
        // deletes them, and the object tree shows one owner for them all.
        QCOMPARE(menu->parent(), rig.window);
        QStringList seenTexts, seenShortcuts;
        for (QAction *action : menu->actions()) {
            seenTexts << action->text();
            // The portable form reads the same on each platform and in each language, "Ctrl+S" for
            // instance, where the native form may show other words or symbols.
            seenShortcuts << action->shortcut().toString(QKeySequence::PortableText);
            QCOMPARE(action->parent(), rig.window);
        }
        QCOMPARE(seenTexts, texts);
        QCOMPARE(seenShortcuts, shortcuts);
    }

    void statusBarFollowsConnection()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        // Both directions are needed: the red page must come back after a connection that worked,
        // and the link must be found again without a new window.
        rig.sim.unplug();
        QVERIFY(rig.waitDisconnected());
        QCOMPARE(rig.connectionStyle(), QStringLiteral("background-color:red; color:white"));
        rig.sim.replug();
        QVERIFY(rig.waitConnected());
    }

    // A machine port the person may not open: the red page says so, and
    // shrinks back once the port opens or goes.
    void statusBarTellsUnopenedPort()
    {
        // The rig has to be created inside the scope of FileModesEnforced and yet live on after
        // it, which a plain local could not do. The lambda ends that scope as soon as the machine
        // thread has started.
        std::unique_ptr<MainWindowRig> rigHolder;
        const QByteArray path = [&] {
            // The machine thread starts here and keeps file modes in force
            // even for root.
            FileModesEnforced modes;
            rigHolder.reset(new MainWindowRig(false));
            return QFile::encodeName(rigHolder->sim.slavePath());
        }();
        MainWindowRig &rig = *rigHolder;
        struct stat original;
        // The old mode is kept for the second half of the test. A mode of 0 then refuses the open,
        // and it must be set before plugIn(), or the window could open the port first.
        QCOMPARE(::stat(path.constData(), &original), 0);
        QCOMPARE(::chmod(path.constData(), 0), 0);
        rig.plugIn();
        auto *indicator = rig.child<QStackedWidget>(QStringLiteral("ConnectionIndicator"));
        const QString told = MainDialog::disconnectedText(rig.sim.slavePath(), QSerialPort::PermissionError);
        // The expected text comes from the function that the window itself uses, so it is pinned
        // to the literal words here. Without this line a wrong wording would match itself.
        QCOMPARE(told, QStringLiteral("Disconnected. %1 could not be opened: no access, or another program is using it.")
                           .arg(rig.sim.slavePath()));
        // The window starts out with the plain "Disconnected.", so waiting for a disconnect would
        // end too soon. The wait is for the full text.
        QVERIFY(MainWindowRig::waitFor([&] { return rig.connectionText() == told; }));
        QCOMPARE(rig.connectionStyle(), QStringLiteral("background-color:red; color:white"));
        QVERIFY(indicator->width() > 100);
        // The longer text needs more than the usual 100 px, and the page must be wide enough to
        // show all of it.
        QVERIFY(indicator->width() >= indicator->currentWidget()->sizeHint().width());
        QCOMPARE(rig.sim.openCount(), 0);

        // st_mode holds the file type along with the permissions, and the mask keeps the
        // permissions: a character device with mode 0620 reads 020620, and & 07777 leaves 0620.
        // Once the mode is back the window must connect without being plugged in again.
        QCOMPARE(::chmod(path.constData(), original.st_mode & 07777), 0);
        QVERIFY(rig.waitConnected());
        rig.sim.unplug();
        QVERIFY(rig.waitDisconnected());
        // After the unplugging no refused port is left to tell of, so the short text returns and
        // the width goes back with it.
        QCOMPARE(indicator->width(), qMax(100, indicator->currentWidget()->sizeHint().width()));
    }

    void disconnectedText_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // An empty port means that no open was refused. The error passed along with it is then
        // ignored, even though it is the one with the longest text.
        QTest::newRow("nothing refused") << QString() << int(QSerialPort::PermissionError) << "Disconnected.";
        QTest::newRow("no access") << "/dev/ttyACM0" << int(QSerialPort::PermissionError)
                                   << "Disconnected. /dev/ttyACM0 could not be opened: no access, or another program is using it.";
        QTest::newRow("other failure") << "/dev/ttyACM1" << int(QSerialPort::OpenError)
                                       << "Disconnected. /dev/ttyACM1 could not be opened.";
    }
    void disconnectedText()
    {
        QFETCH(QString, port);
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(MainDialog::disconnectedText(port, error), text);
    }

    void warningLabels_data()
    {
        // The letters the simulator puts into its status: D for the door, C for the chiller, L for
        // the limit switch. The last row gives all of them in another order, which must make no
        // difference.
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("door");
        QTest::addColumn<bool>("chiller");
        QTest::addColumn<bool>("limit");
        QTest::newRow("none") << QByteArray() << false << false << false;
        QTest::newRow("door") << QByteArray("D") << true << false << false;
        QTest::newRow("chiller") << QByteArray("C") << false << true << false;
        QTest::newRow("limit") << QByteArray("L") << false << false << true;
        QTest::newRow("all") << QByteArray("LDC") << true << true << true;
    }
    void warningLabels()
    {
        QFETCH(QByteArray, flags);
        QFETCH(bool, door);
        QFETCH(bool, chiller);
        QFETCH(bool, limit);
        MainWindowRig rig;
        rig.sim.setStatusFlags(flags);
        QVERIFY(rig.waitConnected());
        auto *start = rig.child<QPushButton>(QStringLiteral("StartProcessing"));
        // The whole expected picture in one condition, so that it can be polled until a status
        // with the flags has arrived. Only the limit switch blocks the start button; an open door
        // or a chiller that is off just shows its label.
        const auto shows = [&] {
            // isHidden() tells what was asked of the label itself. isVisible() would be false for
            // a label in a window that is not on screen, whatever the flags say.
            return !rig.doorLabel()->isHidden() == door && !rig.chillerLabel()->isHidden() == chiller
                   && !rig.limitLabel()->isHidden() == limit && start->isEnabled() == !limit;
        };
        QVERIFY(MainWindowRig::waitFor(shows));

        // The flags go again: the labels follow.
        rig.sim.setStatusFlags(QByteArray());
        QVERIFY(MainWindowRig::waitFor([&] {
            return rig.doorLabel()->isHidden() && rig.chillerLabel()->isHidden() && rig.limitLabel()->isHidden()
                   && start->isEnabled();
        }));

        // Without a machine the door and chiller labels go; the limit label
        // keeps what the last status said.
        rig.sim.setStatusFlags(flags);
        QVERIFY(MainWindowRig::waitFor(shows));
        rig.sim.unplug();
        QVERIFY(rig.waitDisconnected());
        QVERIFY(rig.doorLabel()->isHidden());
        QVERIFY(rig.chillerLabel()->isHidden());
        QCOMPARE(!rig.limitLabel()->isHidden(), rig.window->getMachine()->machineState().isLimitHit());
    }

    // A link check without a reply shows the box, which has no button and stays
    // on top; the next state without the error hides it.
    void communicationErrorBox()
    {
        // Built unplugged, so that the simulator is already silent when the link comes up.
        // Otherwise the first check could be answered before setAnswering(false) takes hold.
        MainWindowRig rig(false);
        rig.sim.setAnswering(false);
        QMessageBox *box = rig.window->getCommunicationErrorBox();
        QCOMPARE(box->parentWidget(), rig.window);
        QVERIFY(box->isHidden());
        // Has to be announced before the message comes. Qt Test also fails the test if the message
        // never arrives, so this checks the log line as well.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Connection Check Error")));
        rig.plugIn();
        QVERIFY(MainWindowRig::waitFor([box] { return box->isVisible(); }));
        QCOMPARE(box->text(), QStringLiteral("Communication error was detected"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("An error occurred in communication with the firmware. Please reconnect the USB cable "
                                "to the machine."));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY(box->buttons().isEmpty());
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(box->width() >= 350);
        // A message box works out its own size, so a width set on it would not last. The spacer of
        // 350 in the last row of its grid layout is what holds the width, and this checks that it
        // is there.
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        QLayoutItem *last = grid->itemAtPosition(grid->rowCount() - 1, 0);
        QVERIFY(last && last->spacerItem());
        QCOMPARE(last->spacerItem()->sizeHint(), QSize(350, 0));

        // Neither Escape nor the close button dismisses it.
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        QVERIFY(box->isVisible());

        // Unplugging brings a state without the error, which takes the box down. The simulator
        // must answer again before it is plugged back in, or the box would just return.
        rig.sim.unplug();
        QVERIFY(rig.waitDisconnected());
        QVERIFY(MainWindowRig::waitFor([box] { return box->isHidden(); }));
        rig.sim.setAnswering(true);
        rig.sim.replug();
        QVERIFY(rig.waitConnected());
        QVERIFY(box->isHidden());
    }

    // Closing the window also takes the box down, though no button can.
    void communicationErrorBoxGoesWithTheWindow()
    {
        MainWindowRig rig(false);
        rig.sim.setAnswering(false);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Connection Check Error")));
        rig.plugIn();
        QMessageBox *box = rig.window->getCommunicationErrorBox();
        QVERIFY(MainWindowRig::waitFor([box] { return box->isVisible(); }));
        // The cable stays in and the simulator stays silent, so the box cannot have gone because
        // the error ended. It is the close that hides it.
        QVERIFY(rig.window->close());
        QVERIFY(box->isHidden());
    }

    void connectionTable_data()
    {
        // The column holds an index and not the row itself, since a test data column needs a
        // registered type. connectionTable() looks the row up again in a freshly built list.
        QTest::addColumn<int>("index");
        const QList<Row> rows = connectionRows();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows.at(i).name) << i;
    }
    void connectionTable()
    {
        QFETCH(int, index);
        // A copy, not a reference: the list is a temporary, and its rows are gone at the end of
        // this line.
        const Row row = connectionRows().at(index);
        // The order of these locals decides the tear-down, which runs backwards: the seam goes
        // first, then the window, and last the directory with the drawings that the window may
        // still use.
        QTemporaryDir dir;
        MainWindowRig rig(row.machine);
        if (row.machine)
            QVERIFY(rig.waitConnected());
        ScriptedSeam seam;
        Ctx ctx{rig, seam, dir.path()};
        row.check(ctx);
    }

    // Keys on the scene: the modifiers must match exactly, except that Delete
    // and Backspace delete the selection with any other set.
    void sceneKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        // The columns are int because the flag and key enumerations would need conversion for
        // QFETCH. sceneKeys() turns the modifiers back into Qt's type.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "delete";
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "delete";
        QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << alt << "delete";
        QTest::newRow("Ctrl+Shift+Delete") << int(Qt::Key_Delete) << (ctrl | shift) << "delete";
        QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << "delete";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "delete";
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "delete";
        // Shift on its own is the one combination that deletes everything. Together with Ctrl, as
        // a few rows up, it is back to the selection alone.
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << "deleteAll";
        QTest::newRow("Shift+Backspace") << int(Qt::Key_Backspace) << shift << "deleteAll";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "save";
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << "saveAs";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << alt << "none";
        QTest::newRow("S") << int(Qt::Key_S) << 0 << "none";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "selectAll";
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << (ctrl | shift) << "none";
        QTest::newRow("Ctrl+Comma") << int(Qt::Key_Comma) << ctrl << "settings";
        QTest::newRow("Comma") << int(Qt::Key_Comma) << 0 << "none";
    }
    void sceneKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        QTemporaryDir dir;
        MainWindowRig rig(false);
        ScriptedSeam seam;
        Ctx c{rig, seam, dir.path()};
        // Two drawings with the first selected tell the effects apart by what is left: delete
        // leaves 1, deleteAll leaves 0, and anything else leaves 2.
        c.import(2);
        c.select(0);
        d->setSaved(true); // a plain save then asks for nothing
        seam.choose(QString());

        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // Sent straight to the scene, where the window's filter sees it first. sendEvent() returns
        // when the key has been dealt with, so the checks need no waiting.
        QApplication::sendEvent(rig.window->getScene(), &press);

        const int items = effect == "delete" ? 1 : effect == "deleteAll" ? 0 : 2;
        QCOMPARE(c.items().size(), items);
        QCOMPARE(seam.choosers.size(), effect == "saveAs" ? 1 : 0);
        QCOMPARE(seam.dialogs.size(), effect == "settings" ? 1 : 0);
        // Select all gives 2, a key that removes nothing leaves the one selected at the start, and
        // after a deletion none is selected, even where one drawing remains.
        QCOMPARE(rig.window->getScene()->selectedFrames().size(), effect == "selectAll" ? 2 : items == 2 ? 1 : 0);
        // The document was marked saved, so the first press of a working save shows just as little
        // as a key without effect. A second press on a changed document tells the two apart.
        if (effect == "save") {
            // The save itself: an unsaved, untitled document asks for a name.
            d->setChanged();
            // A new event, because the first has already been through the scene, which may have
            // changed its accepted flag.
            QKeyEvent again(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
            QApplication::sendEvent(rig.window->getScene(), &again);
            QCOMPARE(seam.choosers.size(), 1);
            QCOMPARE(seam.choosers.last().caption, QStringLiteral("Save As"));
        }
    }

    // The filter never swallows a key: with nothing selected the scene's own
    // handling ignores the press, which it could not if the filter had taken it.
    void sceneStillGetsKeys()
    {
        MainWindowRig rig(false);
        ScriptedSeam seam;
        seam.choose(QString());
        // A changed document makes the save ask for a name. The chooser is then the sign that the
        // filter did act on the key, which the last check alone would not show.
        d->setChanged();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QApplication::sendEvent(rig.window->getScene(), &press);
        QCOMPARE(seam.choosers.size(), 1);
        // A key event starts out as accepted, so this can be false only if somebody down the line
        // ignored it.
        QVERIFY(!press.isAccepted());
    }

    // With the focus left in a shape-editor field after a commit, the undo and
    // redo keys undo and redo the document's step, as anywhere in the window.
    void undoKeysInAField_data()
    {
        // The object name of the field, which is also how it is looked up. The typed value must
        // differ from the one shown at the start, or there would be no step to undo.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::newRow("X") << "posXEdit" << "150";
        QTest::newRow("Y") << "posYEdit" << "120";
        QTest::newRow("width") << "widthEdit" << "20";
        QTest::newRow("height") << "heightEdit" << "15";
        QTest::newRow("rotation") << "rotateEdit" << "45";
    }
    void undoKeysInAField()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        MainWindowRig rig(false);
        ScriptedSeam seam;
        Ctx c{rig, seam, dir.path()};
        c.import();
        c.select();
        rig.window->show();
        // Key sequences reach a shortcut only in an active window, and a field can take the focus
        // only there too, so the test waits until the window is active.
        QApplication::setActiveWindow(rig.window);
        QVERIFY(QTest::qWaitForWindowActive(rig.window));
        auto *field = rig.child<QAbstractSpinBox>(name);
        field->setFocus(Qt::MouseFocusReason); // a click
        QVERIFY(field->hasFocus());
        const QString shownBefore = field->text();
        const ST_ITEM_SHAPE before = c.frame()->getShape();
        // Selected so that the typing replaces the old value and is not added to it. Return then
        // commits, which makes the step on the stack.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        const int step = c.stack()->index();
        QCOMPARE(step, 2); // the import and the edit
        // Polled, since the field may be refreshed a little later than the stack moves. The text
        // is read after that, so that redo has the final form to come back to.
        QTRY_VERIFY(field->text() != shownBefore);
        const QString shownAfter = field->text();
        const ST_ITEM_SHAPE after = c.frame()->getShape();
        QVERIFY(field->hasFocus());

        // The keys are taken from the button's shortcut and not spelled out, so they match what
        // the window uses on this platform. The field's line edit has an undo of its own for these
        // keys; the check on the stack's index shows that the document's undo won.
        QTest::keySequence(field, c.button("UndoButton")->shortcut());
        QTRY_COMPARE(c.stack()->index(), step - 1);
        QTRY_COMPARE(field->text(), shownBefore);
        // The five numbers as a list, so that a failure names the first one that differs.
        // Position, size and angle are all compared, as editing one field must not leave a trace
        // in another after the undo.
        const auto shape = [](const ST_ITEM_SHAPE &s) { return QList<double>{s.x, s.y, s.width, s.height, s.angle}; };
        QCOMPARE(shape(c.frame()->getShape()), shape(before));

        QTest::keySequence(field, c.button("RedoButton")->shortcut());
        QTRY_COMPARE(c.stack()->index(), step);
        QTRY_COMPARE(field->text(), shownAfter);
        QCOMPARE(shape(c.frame()->getShape()), shape(after));
        QVERIFY(field->hasFocus());
    }

    // Tab and Shift+Tab go from box to box through the panels in the order
    // they show, and on out of each table; the list scrolls to each box Tab
    // reaches, and a box reached by Tab takes what is typed into it.
    void tabThroughPanels_data()
    {
        QTest::addColumn<QString>("change"); // made to the panels first
        // The walk is the same in both directions, apart from the key, the starting point and the
        // expected order being reversed.
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << "" << false;
        QTest::newRow("Shift+Tab") << "" << true;
        QTest::newRow("Tab after a row move") << "row" << false;
        QTest::newRow("Tab after a panel move") << "panel" << false;
        QTest::newRow("Shift+Tab after a panel move") << "panel" << true;
    }
    void tabThroughPanels()
    {
        QFETCH(QString, change);
        QFETCH(bool, backwards);
        QTemporaryDir dir;
        MainWindowRig rig(false);
        ScriptedSeam seam;
        QStringList files;
        // Four drawings with two stroke colours each: enough panels to overflow the list, and a
        // second row in each table for the row move to work on.
        for (const QString &name : {"a", "b", "c", "d"}) {
            const QString path = dir.filePath(name + ".svg");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\">"
                    "<rect x=\"1\" y=\"1\" width=\"10\" height=\"10\" stroke=\"#ff0000\" fill=\"none\"/>"
                    "<rect x=\"20\" y=\"1\" width=\"10\" height=\"10\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
            files << path;
        }
        rig.window->importFiles(files);
        rig.window->resize(1366, 768);
        rig.window->show();
        QApplication::setActiveWindow(rig.window);
        QVERIFY(QTest::qWaitForWindowActive(rig.window));
        auto *list = rig.child<VerticalOrderedWidget>("scrollAreaWidgetContents");
        // Read from the layout at each call, so the result follows a panel move. Keeping an old
        // result would mean the order before it.
        auto panels = [list] {
            QList<ParamWidget *> result;
            for (int i = 0; i < list->layout()->count(); ++i)
                result << qobject_cast<ParamWidget *>(list->layout()->itemAt(i)->widget());
            return result;
        };
        auto table = [](ParamWidget *panel) { return panel->findChild<QTableWidget *>("PathParamTable"); };
        QCOMPARE(panels().size(), 4);
        auto *area = rig.child<QScrollArea>("ParamDisplayArea");
        // If all panels fitted, each stop would be in view without any scrolling, and the check
        // for that below would say nothing.
        QVERIFY(area->verticalScrollBar()->maximum() > 0); // the list shows a part at a time
        if (change == "row") {
            panels()[0]->moveRow(0, 1);
        } else if (change == "panel") {
            // The second panel's title dragged onto the first's. The drag finds
            // the widgets under the pointer on the screen (offscreen: 800 x 600).
            rig.window->move(QPoint(100, 100) - list->mapTo(rig.window, QPoint()));
            // Lets the move of the window take effect before positions are worked out from it.
            QApplication::processEvents();
            const QList<ParamWidget *> before = panels();
            QWidget *target = before[0]->findChild<QWidget *>("ImageNameTitle");
            const QPoint at = target->mapTo(list, QPoint(4, target->height() / 2));
            // The script runs in place of the real drag: it hands the drop to the list itself and
            // reports a move. It has to be set before the mouse press, as the drag starts and ends
            // inside that call.
            seam.onDrag([&](QDrag *drag) {
                list->handleDrop(drag->source(), at);
                return Qt::MoveAction;
            });
            QWidget *title = before[1]->findChild<QWidget *>("ImageNameTitle");
            QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(4, title->height() / 2));
            // The order a, b, c, d must now be b, a, c, d. The extra parentheses keep the commas
            // in the braces from being taken for macro arguments.
            QCOMPARE(panels(), (QList<ParamWidget *>{before[1], before[0], before[2], before[3]}));
        }

        // The panels top to bottom: the minimise button, then each row's boxes.
        QList<QWidget *> expected;
        // Built after the change, so it holds the order now on show. Columns 1 to 4 hold the
        // boxes, and column 0 is no stop. With two rows in each table that makes 4 x (1 + 2 x 4) =
        // 36 stops.
        for (ParamWidget *panel : panels()) {
            expected << panel->findChild<QWidget *>("MinimizeButton");
            for (int r = 0; r < table(panel)->rowCount(); ++r)
                for (int column = 1; column <= 4; ++column)
                    expected << table(panel)->cellWidget(r, column);
        }
        QWidget *firstSpeed = table(panels()[0])->cellWidget(0, 2);
        // Each walk comes into the list at the end out of sight.
        if (backwards) {
            // Going backwards enters at the last box, so the list is scrolled to the top, and for
            // the forward walk to the bottom. The focus starts on a widget from which a single
            // press must lead into the panels, as the loop ends at the first stop outside them.
            std::reverse(expected.begin(), expected.end());
            area->verticalScrollBar()->setValue(0);
            rig.child<QWidget>("ProjectLoadButton")->setFocus(Qt::TabFocusReason);
        } else {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            rig.window->getMainView()->setFocus(Qt::MouseFocusReason);
        }
        QWidget *viewport = area->viewport();
        QStringList unseen;
        QList<QWidget *> visited;
        // The limit of twice the expected number ends the loop if the focus goes round inside the
        // panels. The list of visited boxes is then too long, and the comparison fails in place of
        // a hang.
        for (int press = 0; press < 2 * expected.size(); ++press) {
            // Each key goes to whatever has the focus at that moment. Shift+Tab reaches a widget
            // as Backtab with Shift held, so that is what is sent.
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *stop = QApplication::focusWidget();
            if (!list->isAncestorOf(stop))
                break; // out of the panels
            visited << stop;
            // The list scrolls up and down only (how wide it is is the layout's matter).
            const int top = stop->mapTo(viewport, QPoint()).y();
            // The whole height of the box must lie within the viewport, and the part above or
            // below is enough to count it as unseen. The numbers are gathered and reported
            // together after the walk.
            if (top < 0 || top + stop->height() > viewport->height())
                unseen << QStringLiteral("stop %1").arg(visited.size());
            // Typed in passing, without selecting the old text first. The next Tab leaves the box
            // and commits it, and the speed is read at the end: 700 means that the typing replaced
            // the old value.
            if (stop == firstSpeed && !backwards)
                QTest::keyClicks(stop, "700");
        }
        QCOMPARE(visited, expected);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
        // Tells that the walk ended by leaving the panels and not by reaching the press limit.
        QVERIFY(!list->isAncestorOf(QApplication::focusWidget()));
        if (!backwards)
            QCOMPARE(int(panels()[0]->getItem()->getColorParams()[0]->getSpeed()), 700);
    }

    // A mouse release on the window asks for an estimate of a job changed
    // since the time shown, and none of the job shown; one on the scene that
    // ends no drag asks for none (a drag is timed once it has ended).
    void mouseReleaseEstimates()
    {
        const quint16 seek = s->getOffMachiningSpeed();
        // A failed check returns from the test at once. The guard puts the shared setting back on
        // that path as well.
        const auto restore = qScopeGuard([this, seek] { s->setOffMachiningSpeed(seek); });
        MainWindowRig rig(false);
        auto *label = rig.child<QLabel>(QStringLiteral("NeedTime"));
        // The new window times its job by itself. That has to be over, or the checks that no
        // estimate runs would fail for a reason of their own.
        QVERIFY(MainWindowRig::waitFor([&] { return !rig.window->getTimeCalculator()->isCalculating(); }));
        QVERIFY(label->text().startsWith(QLatin1String("Required Times :  ")));
        // A release without a press before it, so there is no drag to end.
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        QApplication::sendEvent(rig.window->getScene(), &release);
        // The estimate after a drag is a queued call. It is flushed here, so that finding none
        // means none was asked for, and not that it is still waiting.
        QCoreApplication::sendPostedEvents(rig.window, QEvent::MetaCall);
        QVERIFY(!rig.window->getTimeCalculator()->isCalculating());
        QVERIFY(label->text().startsWith(QLatin1String("Required Times :  ")));

        QTest::mouseRelease(rig.window, Qt::LeftButton);
        QVERIFY(!rig.window->getTimeCalculator()->isCalculating());
        QVERIFY(label->text().startsWith(QLatin1String("Required Times :  ")));
        // The seek speed is part of the job, so changing it makes the time on show outdated. The
        // same release that did nothing above must now start an estimate.
        s->setOffMachiningSpeed(seek + 100); // the job's seek line
        QTest::mouseRelease(rig.window, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Calculating Required Times...  "));
    }

    void settingsCancelled()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        ScriptedSeam seam;
        // The pointers serve as a fingerprint: a rebuilt grid consists of other line objects, so
        // equal lists mean that it was left alone.
        const QList<QGraphicsLineItem *> grid = rig.window->getScene()->getGridLines();
        // Called with the dialog when the window opens it, and what it returns is taken as the
        // dialog's result. The values are changed before Cancel, so that there is something to
        // throw away.
        seam.onDialog([](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("OverWirteCheckBox"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("DriverPowerEdit"))->setValue(1000);
            dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
            return dialog->result();
        });
        rig.window->onClickSettingMenu();
        QCOMPARE(seam.dialogs.size(), 1);
        QCOMPARE(rig.window->getScene()->getGridLines(), grid); // not rebuilt
        QCOMPARE(s->getDriverPower(), quint16(800));

        // Nothing was sent, and the machine keeps its M96 numbers.
        rig.sim.clearLog();
        // A move gives the simulator's log something to hold. The payload is compared as a whole,
        // so both the old 800 in the set-up text and the absence of any parameter lines in between
        // are covered.
        rig.window->onMoveDirectly(QPointF(1, 2));
        QVERIFY(rig.waitLine("G0X1Y2"));
        QCOMPARE(rig.payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n"
                                                          + MainDialog::absoluteMoveText(QPointF(1, 2))));
    }

    void settingsSaved()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        ScriptedSeam seam;
        // Emptied before the dialog opens, since the lines of interest are sent while it is still
        // on show.
        rig.sim.clearLog();
        const QList<QGraphicsLineItem *> grid = rig.window->getScene()->getGridLines();
        QByteArray whileOpen;
        seam.onDialog([&](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("OverWirteCheckBox"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("DriverPowerEdit"))->setValue(1000);
            dialog->findChild<QSpinBox *>(QStringLiteral("WidthEdit"))->setValue(400);
            dialog->findChild<QPushButton *>(QStringLiteral("SaveButton"))->click();
            // Still inside exec: the parameter lines went out behind the old set-up line.
            rig.waitLine("G0F5500");
            // Read inside the callback, which shows that the sending happens on Save and does not
            // wait for the dialog to close.
            whileOpen = rig.payload();
            return dialog->result();
        });
        rig.window->onClickSettingMenu();
        // The set-up text ahead of the parameters still carries 800, while the M96 line after it
        // has the new width of 400 and power of 1000. The new numbers reach the set-up text with
        // the next thing sent.
        QCOMPARE(whileOpen, MainWindowRig::normalised(MainWindowRig::setupText(800)
                                                      + "~\nS0\n\nM96X400Y1000\n\n\nG0F5500\n"));
        QVERIFY(rig.window->getScene()->getGridLines() != grid); // rebuilt for the new work area
        // Only the width was edited, from the dialog's 400; the height of 230 is the one it had.
        QCOMPARE(rig.window->getScene()->sceneRect(), QRectF(0, 0, 400, 230));

        // The next text carries the new M96 numbers.
        rig.sim.clearLog();
        rig.window->onMoveDirectly(QPointF(1, 2));
        QVERIFY(rig.waitLine("G0X1Y2"));
        // Just the beginning is compared, as the move that follows is covered by
        // settingsCancelled().
        QVERIFY(rig.payload().startsWith(MainWindowRig::normalised(MainWindowRig::setupText(1000))));

        s->setOverWritePower(false);
        s->setLaserType(1);
        s->save();
    }

    void secondCloseAcceptedAtOnce()
    {
        QTemporaryDir dir;
        MainWindowRig rig(false);
        rig.window->importFiles(QStringList{MainWindowRig::writeSvg(dir.path(), "a.svg")});
        ScriptedSeam seam;
        seam.answer(QMessageBox::No);
        // The event is sent by hand so that its accepted flag can be read afterwards. The first
        // one asks whether to save, because the import has changed the document.
        QCloseEvent first;
        QApplication::sendEvent(rig.window, &first);
        QVERIFY(first.isAccepted());
        QCOMPARE(seam.messages.size(), 1);
        // The close clears these pointers, so slots that run later have to expect null from the
        // getters. This is also how the second close can tell that the work is done.
        QVERIFY(!rig.window->getMachine() && !rig.window->getScene() && !rig.window->getCommandManager()
                && !rig.window->getMainView());

        d->setChanged(); // still unsaved: no question all the same
        QCloseEvent second;
        QApplication::sendEvent(rig.window, &second);
        QVERIFY(second.isAccepted());
        // The count covers both closes, so one message means that the second asked nothing.
        QCOMPARE(seam.messages.size(), 1);
    }

    // The machine link goes first; the worker stops the running job on its way out.
    void closeWithJobRunning()
    {
        QTemporaryDir dir;
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        rig.window->importFiles(QStringList{MainWindowRig::writeSvg(dir.path(), "a.svg")});
        // Slows the simulator down so that the job is still being sent when the window closes. At
        // full speed it could be through before that.
        rig.sim.setPacing(300);
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();
        QVERIFY(rig.window->getProgressDialog()->isModal());
        // G90 has arrived and M81 has not: the job has begun and is not through, which is the
        // situation this test is about.
        QVERIFY(rig.waitLine("G90"));
        QVERIFY(!rig.payloadLines().contains("M81"));

        seam.answer(QMessageBox::No); // do not save
        QVERIFY(rig.window->close());
        QVERIFY(!rig.window->getMachine());
        // The window's pointer is gone at once, but the worker leaves on its own thread, so the
        // simulator sees the host go a little later.
        QVERIFY(MainWindowRig::waitFor([&] { return !rig.sim.isHostConnected(); }));
        // The stop must be the very last thing sent. A job line after it would set the machine
        // going again, and M81 must still be absent, as the rest of the job was dropped.
        QVERIFY(rig.sim.received().endsWith("!\n"));
        QVERIFY(!rig.payloadLines().contains("M81"));
        QVERIFY(rig.window->getProgressDialog()->isHidden());
        QVERIFY(!rig.window->getProgressDialog()->isModal());
        // Whatever still arrives finds nothing to act on.
        QTest::qWait(1200);
        // There is no check after these calls; the test is that they return. The machine and the
        // other parts are gone by now, so each slot must notice that before it uses them.
        rig.window->onClickReturnOrigin();
        rig.window->onClickProcess();
        rig.window->wrapperEstimationTime();
    }
};

// Creates the application object, runs the private slots above and returns the number of failures.
// The moc file is included below because a class with Q_OBJECT that is defined in a source file
// has its generated code compiled along with it.
QTEST_MAIN(TestMainWiring)
#include "tst_mainWiring.moc"
