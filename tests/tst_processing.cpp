// Starting, pausing, resetting, tracing and jogging from the main window, with
// the machine link on the firmware simulator, and the processing-time label.
#include "documentTestSupport.h"
#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "testSupport.h"

#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "machine/korvexMachine.h"
#include "transfer/processTime.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/mainDialog.h"
#include "ui/maintenanceWidget.h"
#include "ui/paramWidget.h"
#include "ui/verticalOrderedWidget.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGraphicsEllipseItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {
// These texts are compared word for word with what the window shows, so a change of wording there
// has to be repeated here.
const QString NOT_CONNECTED = QStringLiteral(
    "The machine is not connected.\nPlease connect the machine with the USB cable and check the status bar.");
// Besides being compared, this text is what SeamChangingMachine recognises the start question by.
const QString QUESTION =
    QStringLiteral("Please don't be leave from machine during processing.\nWould you start processing?");

// Puts the frame's top-left corner at (x, y) mm.
void placeFrame(GraphicsFlexibleFrame *frame, double x, double y)
{
    frame->setPosX(x);
    frame->setPosY(y);
    frame->updateCenter();
    frame->applyTransform();
}

// Presses the start with no machine: either the error list names exactly
// the refused items (and nothing else is said), or, with none expected, the
// check is passed and the start stops at the missing machine.
void startListsItems(MainWindowRig &rig, ScriptedSeam &seam, const QStringList &refused)
{
    // Shared: the handler stays queued when no dialog comes.
    const auto listed = QSharedPointer<QStringList>::create();
    // The handler is queued before the start, because the dialog opens and closes inside
    // onClickProcess. It joins the first two columns of each row, for example "d0.svg" and "out of
    // work area".
    seam.onDialog([listed](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row)
            *listed << table->item(row, 0)->text() + " " + table->item(row, 1)->text();
        return int(QDialog::Accepted);
    });
    rig.window->onClickProcess();
    // The checks return from this helper when they fail, not from the calling test, which goes on
    // although it is already marked as failed.
    if (refused.isEmpty()) {
        // Needs a rig without a machine: the message about the missing link is the proof that the
        // item check was passed.
        QVERIFY(seam.dialogs.isEmpty());
        QCOMPARE(seam.lastText(), NOT_CONNECTED);
    } else {
        QCOMPARE(seam.dialogs, QStringList() << "ErrMesDialog|Notification");
        QCOMPARE(*listed, refused);
        // The refusal comes before the link is looked at, so the missing machine is not mentioned.
        QCOMPARE(seam.messages.size(), 0);
    }
}

// Runs a step of the test while the start question is open, as the machine
// may change while the person reads it.
class SeamChangingMachine : public ScriptedSeam
{
public:
    // Set by a test before the start; it runs inside the message call, before the queued answer is
    // given back.
    std::function<void()> whileAsked;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        if (text == QUESTION && whileAsked) {
            const std::function<void()> step = whileAsked;
            // Cleared before the step runs. The step spins the event loop, and a question opened
            // from there must not run it a second time.
            whileAsked = nullptr;
            step();
        }
        return ScriptedSeam::message(icon, parent, title, text, buttons, defaultButton);
    }
};

} // namespace

// Each test builds its own window and simulator, but the settings and the document are shared
// through singletons. The tests take items by index right after importing, so they count on a new
// rig starting with an empty document. The usual order is to connect, import, clear the
// simulator's log, queue the answers and only then press a button, because dialogs are answered
// inside the click.
class TestProcessing : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    QTemporaryDir m_dir;

    // The file name is built from the number of items present, so the first drawing of a document
    // is d0.svg. The work area test expects that name in the error list.
    void importDrawing(MainWindowRig &rig, int widthMm = 40, int heightMm = 20)
    {
        rig.window->importFiles(QStringList{MainWindowRig::writeSvg(
            m_dir.path(), QStringLiteral("d%1.svg").arg(d->getItemList().size()), widthMm, heightMm)});
    }
    ProgressDialog *progress(MainWindowRig &rig) { return rig.window->getProgressDialog(); }
    QPushButton *button(MainWindowRig &rig, const char *name) { return rig.child<QPushButton>(QLatin1String(name)); }

    // A controller that takes its time, with room for a few moves.
    static void makeBusy(MainWindowRig &rig)
    {
        FirmwareSimulator::BusyModel model;
        // A short queue leaves lines waiting in the controller while the head moves. The
        // lost-answer case relies on this: it needs waitingLines() above zero when it drops an
        // answer.
        model.plannerDepth = 4;
        rig.sim.setBusy(model);
    }

    // A 40 x 20 mm outline at 1200 mm/min: 6 s round it.
    void importSlowOutline(MainWindowRig &rig)
    {
        importDrawing(rig);
        placeFrame(d->getItemList().first()->getFrame(), 10, 10);
        // The way round is 2 x (40 + 20) = 120 mm, and 1200 mm/min is 20 mm/s.
        d->getItemList().first()->getColorParams().first()->setSpeed(1200);
    }

    // Shows the jog marker at a point of the work area (mm).
    void placeMarker(MainWindowRig &rig, const QPointF &p)
    {
        QGraphicsEllipseItem *marker = rig.window->getMaintenanceView()->getMarker();
        // The marker's position is 2 mm up and left of the point it marks, so that getLaserPos
        // gives back p itself.
        marker->setPos(p - QPointF(2, 2));
        // The arrows send nothing while the marker is hidden, so placing it without showing it
        // would make a jog test wait in vain.
        marker->show();
    }

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        // Settings saved by an earlier run would change the job texts, which the tests compare
        // with fixed numbers such as G0F5500. The file therefore goes before the load.
        QFile::remove(s->getIniFilePath());
        s->load();
        s->setCurrentProject(QString());
    }

    // A confirmed start streams the parameter lines, then the document's job,
    // with the progress shown up to the end.
    void confirmedStartStreamsJob()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        // Drops the traffic of the connection, so that the payload compared at the end holds the
        // start and nothing before it.
        rig.sim.clearLog();
        ScriptedSeam seam;
        // Queued beforehand, since the question is asked and answered within click().
        seam.answer(QMessageBox::Yes);
        button(rig, "StartProcessing")->click();

        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().icon, QMessageBox::Warning);
        QCOMPARE(seam.messages.first().title, QStringLiteral("Warning"));
        QCOMPARE(seam.messages.first().text, QUESTION);
        QCOMPARE(seam.messages.first().buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // The dialog is up as soon as the click returns, while most of the job is still to be
        // written by the event loop.
        QVERIFY(progress(rig)->isModal());
        QVERIFY(progress(rig)->isVisible());

        const QString job = rig.window->getMachine()->getGCode();
        QVERIFY(job.startsWith(QLatin1String("\nM96X400Y800\n\n\nG0F5500\n\n~\nG30\n\nG90\nM80\n")));
        QVERIFY(job.endsWith(QLatin1String("M81\nS0\nG0X0Y0\n")));
        // The far corner of the 40 x 20 mm drawing, which shows that the document itself is in the
        // job and not just the frame around it.
        QVERIFY(job.contains(QLatin1String("G1X40.00Y20.00")));

        QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
        QVERIFY(!progress(rig)->isModal());
        // Waited for rather than compared at once, as the bar may get its last value after the
        // dialog has closed.
        QVERIFY(MainWindowRig::waitFor(
            [&] { return progress(rig)->findChild<QProgressBar *>()->value() == 100; }));
        // The whole stream is compared, so an extra, missing or reordered line fails as well.
        QCOMPARE(rig.payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + job));
    }

    void cancelledStartSendsNothing()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        rig.sim.clearLog();
        ScriptedSeam seam;
        seam.answer(QMessageBox::Cancel);
        rig.window->onClickProcess();
        QCOMPARE(seam.lastTitle(), QStringLiteral("Warning"));
        QVERIFY(progress(rig)->isHidden());
        QVERIFY(!progress(rig)->isModal());
        // The job text is handed to the machine object on a confirmed start; after a cancel it
        // must still be empty.
        QVERIFY(rig.window->getMachine()->getGCode().isEmpty());
        // A text sent afterwards is the first thing the machine sees.
        rig.window->onMoveDirectly(QPointF(7, 8));
        QVERIFY(rig.waitLine("G0X7Y8"));
        QCOMPARE(rig.payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n"
                                                          + MainDialog::absoluteMoveText(QPointF(7, 8))));
    }

    // No job starts on a machine that cannot run it; nothing is asked or sent.
    void refusedStart_data()
    {
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The title here is in capitals, unlike the "Warning" of the start question; the titles
        // are compared with their case.
        QTest::newRow("disconnected") << false << QByteArray() << "WARNING" << NOT_CONNECTED;
        QTest::newRow("door open") << true << QByteArray("D") << "Safety Warning" << "Please check the status bar";
        QTest::newRow("limit hit") << true << QByteArray("L") << "Safety Warning" << "Please check the status bar";
        QTest::newRow("chiller off") << true << QByteArray("C") << "Safety Warning" << "Please check the status bar";
    }
    void refusedStart()
    {
        QFETCH(bool, plugged);
        QFETCH(QByteArray, flags);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MainWindowRig rig(plugged);
        rig.sim.setStatusFlags(flags);
        importDrawing(rig);
        // The start judges by the last state the window has received, so the test waits until the
        // flag has arrived there and not just been set in the simulator.
        if (plugged) {
            QVERIFY(rig.waitConnected());
            QVERIFY(MainWindowRig::waitFor([&] {
                const KorvexMachineState state = rig.window->getMachine()->machineState();
                return state.isDoorOpen() || state.isLimitHit() || state.isChillerOff();
            }));
        }
        rig.sim.clearLog();
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes); // would start, were it asked
        rig.window->onClickProcess();  // the slot itself, though the limit disables the button

        // One message in all: the refusal replaces the question, and the queued Yes is not used.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().title, title);
        QCOMPARE(seam.messages.first().text, text);
        QCOMPARE(seam.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(progress(rig)->isHidden());
        QVERIFY(rig.window->getMachine()->getGCode().isEmpty());
        if (plugged) {
            // This move is a marker in the stream. Anything the refused start had sent would stand
            // before it, so no guess at a waiting time is needed.
            rig.window->onMoveDirectly(QPointF(7, 8));
            QVERIFY(rig.waitLine("G0X7Y8"));
            QCOMPARE(rig.payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n"
                                                              + MainDialog::absoluteMoveText(QPointF(7, 8))));
        } else {
            // Without a link there is no later text to wait for, so a short pause has to do.
            QTest::qWait(300);
            QVERIFY(rig.sim.received().isEmpty());
        }
    }

    // A Yes to the start question starts nothing on a machine that changed
    // while it was open; the refusal is the one a start would have met.
    void stateChangedDuringQuestion_data()
    {
        QTest::addColumn<QByteArray>("flags"); // empty: the cable is pulled
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("door opened") << QByteArray("D") << "Safety Warning" << "Please check the status bar";
        QTest::newRow("limit hit") << QByteArray("L") << "Safety Warning" << "Please check the status bar";
        // The empty flags select the other branch of the step below, the one that pulls the cable.
        QTest::newRow("disconnected") << QByteArray() << "WARNING" << NOT_CONNECTED;
    }
    void stateChangedDuringQuestion()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        rig.sim.clearLog();
        SeamChangingMachine seam;
        // The step runs inside a lambda, where a failing QVERIFY would leave only the lambda. The
        // outcome is stored and checked after the start has returned.
        bool changed = false;
        seam.whileAsked = [&] {
            if (flags.isEmpty()) {
                rig.sim.unplug();
                changed = rig.waitDisconnected();
            } else {
                rig.sim.setStatusFlags(flags);
                // Waits until the window's own machine object knows the new state. Otherwise the
                // Yes could be given while the old state still permits a start.
                changed = MainWindowRig::waitFor([&] {
                    const KorvexMachineState state = rig.window->getMachine()->machineState();
                    return state.isDoorOpen() || state.isLimitHit();
                });
            }
        };
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();

        QVERIFY(changed);
        // The question comes first, then the refusal, which shows that the state is looked at
        // again after the answer.
        QCOMPARE(seam.messages.size(), 2);
        QCOMPARE(seam.messages.at(0).text, QUESTION);
        QCOMPARE(seam.messages.at(1).title, title);
        QCOMPARE(seam.messages.at(1).text, text);
        QVERIFY(progress(rig)->isHidden());
        QVERIFY(!progress(rig)->isModal());
        QVERIFY(rig.window->getMachine()->getGCode().isEmpty());
        QTest::qWait(300);
        // Looks for a cutting line of the drawing, not for an empty stream, since status traffic
        // may go on.
        QVERIFY(!rig.payload().contains("G1X40.00Y20.00"));
    }

    // Items may reach 5 mm past the left and top edges, not past the others.
    void workAreaCheck_data()
    {
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<bool>("inside");
        QTest::newRow("inside") << QPointF(100, 100) << true;
        // Needs the 5 mm allowance: at -4 the frame is already off the 300 x 230 mm area.
        QTest::newRow("4 mm past the left and top") << QPointF(-4, -4) << true;
        QTest::newRow("6 mm past the left") << QPointF(-6, 100) << false;
        QTest::newRow("6 mm past the top") << QPointF(100, -6) << false;
        // The left edge at 261 puts the right edge of the 40 mm wide drawing at 301, 1 mm beyond
        // the area.
        QTest::newRow("1 mm past the right") << QPointF(300 - 40 + 1, 100) << false;
        // The top at 211 puts the bottom edge at 231, beyond the 230 mm.
        QTest::newRow("1 mm past the bottom") << QPointF(100, 230 - 20 + 1) << false;
    }
    void workAreaCheck()
    {
        QFETCH(QPointF, topLeft);
        QFETCH(bool, inside);
        // No machine, as startListsItems takes the message about the missing link as the sign of a
        // passed check.
        MainWindowRig rig(false);
        importDrawing(rig);
        placeFrame(d->getItemList().first()->getFrame(), topLeft.x(), topLeft.y());
        ScriptedSeam seam;
        startListsItems(rig, seam, inside ? QStringList() : QStringList{"d0.svg out of work area"});
        // The trace checks the same.
        seam.clear();
        rig.window->onClickCheckProcessRange();
        // Only the error dialogs are counted here; what is said about the missing machine is a
        // message and does not matter.
        QCOMPARE(seam.dialogs.size(), inside ? 0 : 1);
    }

    // A raster frame so narrow that its dots would all burn on one spot is
    // refused at the start like an item outside the work area; the trace and
    // the save still take it.
    void tinyRasterFrame_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("starts");
        // 0.04 mm shared by 1023 pixels leaves about 0.00004 mm for each; the accepted 0.5 mm
        // leaves about 0.0005 mm.
        QTest::newRow("0.04 mm") << 0.04 << false;
        QTest::newRow("0.5 mm") << 0.5 << true;
    }
    void tinyRasterFrame()
    {
        QFETCH(double, width);
        QFETCH(bool, starts);
        MainWindowRig rig(false);
        // Wide in pixels and only four rows high, so that narrowing the frame squeezes many dots
        // together in x.
        rig.window->importFiles(QStringList{TestSupport::writePng(m_dir.path(), QStringLiteral("wide.png"), 1023, 4)});
        QCOMPARE(d->getItemList().size(), 1);
        GraphicsFlexibleFrame *frame = d->getItemList().first()->getFrame();
        frame->setWidth(width);
        // The new width is turned into the frame's scale before the frame is placed.
        frame->updateScale();
        placeFrame(frame, 100, 100);
        ScriptedSeam seam;
        startListsItems(rig, seam, starts ? QStringList() : QStringList{"wide.png too small to engrave"});
        seam.clear();
        rig.window->onClickCheckProcessRange();
        QVERIFY(seam.dialogs.isEmpty());
        // Starts at -5 and is 305 by 235 in size, so it ends at 300 and 230: the 5 mm allowance
        // lies on the left and top alone.
        const QRectF area(-5, -5, 305, 235);
        QVERIFY(d->dataCheck(area).isEmpty());
        // The second argument adds the check for frames too small to engrave. Without it, as in
        // the line before, the narrow frame passes.
        QCOMPARE(d->dataCheck(area, true).size(), starts ? 0 : 1);
    }

    // A group is dissolved before the start, even one that is refused.
    void startDissolvesGroup()
    {
        MainWindowRig rig(false);
        importDrawing(rig);
        importDrawing(rig, 30, 30);
        for (ItemInfo *info : d->getItemList())
            info->getFrame()->setSelected(true);
        rig.window->getCommandManager()->groupCommand();
        QVERIFY(rig.window->getScene()->hasGroup());
        // Marks the document as saved, so that the dissolving shows as a change at the end.
        d->setSaved(true);
        const int steps = rig.window->getCommandManager()->getUndoStack()->count();
        ScriptedSeam seam;
        rig.window->onClickProcess();
        // The start is refused for want of a machine, and the group is gone all the same:
        // dissolving comes before that refusal.
        QCOMPARE(seam.lastText(), NOT_CONNECTED);
        QVERIFY(!rig.window->getScene()->hasGroup());
        // Dissolving is one command on the undo stack, so a single undo can bring the group back.
        QCOMPARE(rig.window->getCommandManager()->getUndoStack()->count(), steps + 1);
        QVERIFY(!d->isSaved());
    }

    // The estimate is made for the job the start sends: with a group current,
    // where the group shows its members. The group stays, and so do what the
    // window shows and the undo history.
    void estimateOfACurrentGroup()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        const QString star = TestSupport::dataDir() + QStringLiteral("/document/star.svg");
        rig.window->importFiles(QStringList{star, star});
        QCOMPARE(d->getItemList().size(), 2);
        // Moves the second star away from the first, so the group spans two separate places and
        // its widening changes the distance as well as the sizes.
        placeFrame(d->getItemList().at(1)->getFrame(), 40, 30);
        for (ItemInfo *info : d->getItemList())
            info->getFrame()->setSelected(true);
        CommandManager *commands = rig.window->getCommandManager();
        commands->groupCommand();
        QVERIFY(rig.window->getScene()->hasGroup());
        // Widened 1.5 times and moved 10 mm, as the shape editor does it.
        GraphicsFlexibleFrame *group = rig.window->getScene()->getGroup()->getGroupFrame();
        // The old angle and rectangle are stored before the setters run; the shape command needs
        // them as the state to go back to.
        group->savePrevAngle();
        group->savePrevRect();
        group->setWidth(group->getWidth() * 1.5);
        group->setPosX(group->getPosX() + 10);
        commands->shapeChangeCommand(true);

        ProcessTimeCalculator *estimator = rig.window->getTimeCalculator();
        // The changes above ask for estimates themselves. They have to be over before the spy is
        // set up, or it would count one of theirs.
        QVERIFY(MainWindowRig::waitFor([&] { return !estimator->isCalculating(); }));
        d->createGCode();
        // The job built directly while the group is current still has the members at their places
        // from before the group was widened. It serves as the contrast for the estimated text.
        const QString whereTheyWere = (rig.window->createParameterGCode() + d->getGCodeList()).join('\n');
        const int steps = commands->getUndoStack()->count();
        const ST_ITEM_SHAPE groupShape = group->getShape();
        QSignalSpy starts(estimator, SIGNAL(calcurateStart(QString)));
        button(rig, "CalcNeedTime")->click();
        // Both conditions are needed: right after the click the start may not have been counted,
        // and an idle estimator alone could mean that nothing has begun.
        QVERIFY(MainWindowRig::waitFor([&] { return starts.count() == 1 && !estimator->isCalculating(); }));
        const QString estimated = starts.first().first().toString();
        // Equal texts would mean that the estimate had overlooked the 1.5 times widening and the
        // 10 mm move.
        QVERIFY(estimated != whereTheyWere);
        QVERIFY(rig.window->getScene()->hasGroup());
        // The estimate works out the dissolved positions without leaving a command behind, unlike
        // a real start.
        QCOMPARE(commands->getUndoStack()->count(), steps);
        QVERIFY(group->isVisible() && group->isSelected());
        QCOMPARE(group->getGeometryRect(), QRectF(groupShape.x, groupShape.y, groupShape.width, groupShape.height));
        // While the group is current it draws for its members, whose own frames stay hidden; the
        // estimate must not leave them showing.
        for (ItemInfo *info : d->getItemList())
            QVERIFY(!info->getFrame()->isVisible());
        // The members are back where the group keeps them: the next estimate is the same.
        d->createGCode();
        QCOMPARE((rig.window->createParameterGCode() + d->getGCodeList()).join('\n'), whereTheyWere);

        rig.sim.clearLog();
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();
        // Here the start really dissolves the group, and the job it sends must be the estimated
        // text to the letter.
        QCOMPARE(rig.window->getMachine()->getGCode(), estimated);
        QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
    }

    void chillerOffDuringJob()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        // Slows the simulator, so that the job is still on its way when the flag changes.
        rig.sim.setPacing(300);
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();
        // G90 belongs to the head of the job, so its arrival shows that sending is under way.
        QVERIFY(rig.waitLine("G90"));
        rig.sim.setStatusFlags("C");
        // The first message is the start question, the second the warning raised by the new state.
        QVERIFY(MainWindowRig::waitFor([&] { return seam.messages.size() == 2; }));
        QCOMPARE(seam.lastTitle(), QStringLiteral("Safety Warning"));
        QCOMPARE(seam.lastText(), QStringLiteral("Please check the status bar"));
        QVERIFY(progress(rig)->isHidden());
        QVERIFY(!progress(rig)->isModal());
        QVERIFY(rig.waitLine("!"));
        // M81 stands near the end of a job; its absence shows that the rest was dropped and not
        // sent after the stop.
        QVERIFY(!rig.payloadLines().contains("M81"));
        QVERIFY(!rig.chillerLabel()->isHidden());
    }

    void pauseAndRestart()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        rig.sim.setPacing(200);
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();
        QVERIFY(rig.waitLine("G90"));

        auto *pause = progress(rig)->findChild<QPushButton *>(QStringLiteral("ProcessButton"));
        pause->click(); // paused
        QVERIFY(pause->isChecked());
        QTest::qWait(300); // what was under way arrives
        // The raw byte count is taken once the bytes in transit have landed; a second look 600 ms
        // later must find the same number.
        const int held = rig.sim.received().size();
        QTest::qWait(600);
        QCOMPARE(rig.sim.received().size(), held); // not even polls or credit requests
        QVERIFY(progress(rig)->isVisible());

        // Full speed again, so that the rest of the job fits well within the wait.
        rig.sim.setPacing(0);
        pause->click(); // restarted
        QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
        QVERIFY(rig.payload().endsWith("\nM81\nS0\nG0X0Y0\n"));
        // A pause holds the stream back without the stop command; the end of the job above shows
        // that nothing was given up.
        QVERIFY(!rig.payloadLines().contains("!"));
    }

    // On a machine that takes its time the progress dialog, with its Pause
    // and Stop, stays until the machine has done the job, not only until the
    // job has been written to it; no communication error shows meanwhile.
    void busyMachineKeepsProgress_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("to the end") << false;
        QTest::newRow("reset while the machine finishes") << true;
    }
    void busyMachineKeepsProgress()
    {
        QFETCH(bool, reset);
        MainWindowRig rig;
        makeBusy(rig);
        QVERIFY(rig.waitConnected());
        importSlowOutline(rig);
        bool errorShown = false;
        // Looks at the error box on every state update, so that one which shows briefly and goes
        // again is caught too.
        connect(rig.window->getMachine(), &KorvexMachine::machineStateDidUpdated, this,
                [&] { errorShown = errorShown || rig.window->getCommunicationErrorBox()->isVisible(); });
        rig.sim.clearLog();
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        button(rig, "StartProcessing")->click();
        // Read after the click, since the machine object has no job text before the start is
        // confirmed.
        const QByteArray whole = MainWindowRig::normalised(MainWindowRig::setupText(800)
                                                           + rig.window->getMachine()->getGCode());
        // From here everything has been written to the machine, while the 6 s outline is still
        // being cut. An early closing of the dialog would show in this gap.
        QVERIFY(MainWindowRig::waitFor([&] { return rig.payload() == whole; }));
        QTest::qWait(1500); // long past the report that the text is out
        QVERIFY(rig.sim.isMoving());
        QVERIFY(progress(rig)->isVisible());
        QVERIFY(progress(rig)->isModal());
        auto *stop = progress(rig)->findChild<QPushButton *>(QStringLiteral("ResetButton"));
        QVERIFY(stop->isVisible());

        if (reset) {
            QTest::mouseClick(stop, Qt::LeftButton);
            QVERIFY(progress(rig)->isHidden());
            // The hold has to take effect within 3 s, which rules out that the head merely
            // finished its way.
            QVERIFY(MainWindowRig::waitFor([&] { return rig.sim.isHeld() && !rig.sim.isMoving(); }, 3000));
            // The second G30 is meant: the job carries one in its own head, so waiting for the
            // first would prove nothing.
            QVERIFY(rig.waitLine("G30", 2)); // the return to the origin a second later
        } else {
            QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
            QVERIFY(!rig.sim.isMoving());
            QCOMPARE(progress(rig)->findChild<QProgressBar *>()->value(), 100);
            // Nothing was sent after the job, so closing the dialog neither stops nor resets the
            // machine.
            QCOMPARE(rig.payload(), whole);
        }
        QVERIFY(!progress(rig)->isModal());
        QVERIFY(rig.waitIdle());
        QVERIFY(!errorShown);
        QCOMPARE(seam.messages.size(), 1); // the start question, no safety warning
    }

    // A busy machine whose link fails in one of the ways a real one does;
    // afterwards the next job goes out whole and the dialog closes with its
    // last move: within a few seconds, as the polls a second apart see the
    // head stand, not after the 10 s an answer still counted as owed takes.
    void busyMachineLinkFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the last answer lost") << "lost";
        QTest::newRow("the controller restarts") << "restart";
        QTest::newRow("the cable pulled and plugged back") << "cable";
    }
    void busyMachineLinkFaults()
    {
        QFETCH(QString, fault);
        MainWindowRig rig;
        makeBusy(rig);
        QVERIFY(rig.waitConnected());
        importSlowOutline(rig);
        if (fault == QLatin1String("cable")) // 12 s round: the head still runs when the cable is back
            d->getItemList().first()->getColorParams().first()->setSpeed(600);
        bool errorShown = false;
        bool limitShown = false;
        // Gathers both indications over the whole test, through the fault, the recovery and the
        // next job; they are judged at the end.
        connect(rig.window->getMachine(), &KorvexMachine::machineStateDidUpdated, this, [&] {
            errorShown = errorShown || rig.window->getCommunicationErrorBox()->isVisible();
            limitShown = limitShown || !rig.limitLabel()->isHidden();
        });
        rig.sim.clearLog();
        ScriptedSeam seam;
        seam.answer(QMessageBox::Yes);
        button(rig, "StartProcessing")->click();
        const QByteArray whole = MainWindowRig::normalised(MainWindowRig::setupText(800)
                                                           + rig.window->getMachine()->getGCode());

        if (fault == QLatin1String("lost")) {
            QVERIFY(MainWindowRig::waitFor([&] { return rig.payload() == whole; }));
            // Some lines must still be unanswered, or there would be no reply left to lose.
            QVERIFY(rig.sim.waitingLines() > 0);
            rig.sim.loseReplies(1);
            QVERIFY(MainWindowRig::waitFor([&] { return !rig.sim.isMoving(); }, 20000));
            // The head is at rest, but one answer is still owed. The dialog has to outlast these 5
            // s, being half of the ten allowed.
            QTest::qWait(5000);
            QVERIFY(progress(rig)->isModal()); // a machine may take its time
            // Ten seconds of a head at rest, and the job is over.
            QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
            QCOMPARE(seam.messages.size(), 1);
        } else {
            // The fault has to strike a machine at work, so the test waits for motion and lets it
            // run for a while.
            QVERIFY(MainWindowRig::waitFor([&] { return rig.sim.isMoving(); }));
            QTest::qWait(1500);
            if (fault == QLatin1String("restart")) {
                rig.sim.setGreeting(QByteArray("KorvexLaserNano V1.02\r\n"));
                rig.sim.restart(300);
            } else {
                rig.sim.unplug();
                QVERIFY(rig.waitDisconnected());
            }
            // Ended as a lost machine is: the safety warning, the dialog gone.
            QVERIFY(MainWindowRig::waitFor([&] { return seam.messages.size() == 2; }, 5000));
            QCOMPARE(seam.messages.last().title, QStringLiteral("Safety Warning"));
            QVERIFY(progress(rig)->isHidden());
            QVERIFY(!progress(rig)->isModal());
            if (fault == QLatin1String("restart")) {
                // The time of the greeting divides the log: what the host sent later can only be
                // its reaction to the restart. Clearing the log could not hit that moment exactly.
                const qint64 greeted = rig.sim.lastGreetingNs();
                const auto sentSinceGreeting = [&] {
                    QByteArray bytes;
                    // Takes the host's bytes alone and in order; the simulator's own answers are
                    // in the same log.
                    for (const FirmwareSimulator::Event &e : rig.sim.events())
                        if (e.fromHost && e.ns > greeted)
                            bytes += e.byte;
                    return bytes;
                };
                // The reset's return to the origin, a second after its stop;
                // the job's own G30 went out before the greeting. Hang guard.
                QVERIFY(MainWindowRig::waitFor(
                    [&] { return FirmwareSimulator::payloadOf(sentSinceGreeting()).contains("G30\n"); }, 15000));
                // A copy taken once, so that the checks below judge the same bytes although the
                // traffic goes on.
                const QByteArray after = sentSinceGreeting();
                const QByteArray payload = FirmwareSimulator::payloadOf(after);
                // Searched in the raw bytes, so that even the beginning of a cutting line left
                // over from the old job would be found.
                QVERIFY2(!after.contains("G1"), after.constData()); // nothing of the old job
                QVERIFY2(payload.startsWith("!"), after.constData()); // the stop first
                // The return to the origin must follow the last stop, or that stop would cut it
                // short.
                QVERIFY2(payload.indexOf("G30\n") > payload.lastIndexOf('!'), after.constData());
                QVERIFY(MainWindowRig::waitFor([&] { return !rig.sim.isMoving(); })); // back at the origin
            } else {
                QTest::qWait(3000);
                QVERIFY(rig.sim.isMoving()); // the controller works on without its cable
                // Empties the log while the cable is out, so the first byte in it comes from the
                // new connection.
                rig.sim.clearLog();
                rig.sim.replug();
                QVERIFY(rig.waitConnected());
                // The window may tell the connection before the first byte is through.
                QVERIFY(MainWindowRig::waitFor([&] { return !rig.sim.received().isEmpty(); }));
                // The head is still running the old job, so the stop has to go out before anything
                // else.
                QVERIFY2(rig.sim.received().startsWith("!"), rig.sim.received().constData());
                // The head had several seconds of its 12 s round left. Standing within one second
                // means that it was stopped and did not just finish.
                QVERIFY(MainWindowRig::waitFor([&] { return !rig.sim.isMoving(); }, 1000));
            }
        }
        QVERIFY(rig.waitIdle());
        QVERIFY(button(rig, "StartProcessing")->isEnabled());

        // The next job.
        rig.sim.clearLog();
        seam.answer(QMessageBox::Yes);
        // The count so far depends on the fault, 1 for the lost answer and 2 for the others, so
        // the check at the end works with the difference.
        const int messages = seam.messages.size();
        button(rig, "StartProcessing")->click();
        QVERIFY(progress(rig)->isModal());
        // The document has not changed, so the same bytes are expected as for the first job, with
        // nothing missing and nothing left over in front.
        QVERIFY(MainWindowRig::waitFor([&] { return rig.payload() == whole && !rig.sim.isMoving(); }, 40000));
        // The head has stopped just now, and the window learns of it with its next polls; the
        // dialog must still be there.
        QVERIFY(progress(rig)->isModal());
        QElapsedTimer stood;
        stood.start();
        QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
        // The limit lies below the 10 s that an answer still counted as owed would cost, so a
        // leftover from the fault shows as a slow closing.
        QVERIFY2(stood.elapsed() < 8000, qPrintable(QString::number(stood.elapsed())));
        QCOMPARE(seam.messages.size(), messages + 1); // its start question only
        QVERIFY(!errorShown);
        QVERIFY(!limitShown);
    }

    // The other roads to the machine, on a machine that takes its time: the
    // head gets where it was sent, and the link is idle only once it stands.
    void busyMachineRoads_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QPointF>("end");
        // A click on the right arrow from (50, 50) makes a step of 3 mm.
        QTest::newRow("jog") << "jog" << QPointF(53, 50);
        QTest::newRow("clicked point") << "click" << QPointF(120, 80);
        QTest::newRow("trace") << "trace" << QPointF(20, 30);
        QTest::newRow("return to origin") << "origin" << QPointF(0, 0);
    }
    void busyMachineRoads()
    {
        QFETCH(QString, road);
        QFETCH(QPointF, end);
        MainWindowRig rig;
        makeBusy(rig);
        // The head starts away from the origin, so that the return to it is a real movement.
        rig.sim.setPosition(50, 50);
        QVERIFY(rig.waitConnected());
        if (road == QLatin1String("trace")) {
            importDrawing(rig);
            placeFrame(d->getItemList().first()->getFrame(), 20, 30);
            // Replaces the point from the data row: the traced rectangle includes half the stroke
            // and so begins slightly outside (20, 30).
            end = d->getItemsRect().topLeft(); // the outline's, with half its stroke
        }
        bool busySeen = false;
        bool idleWhileMoving = false;
        bool errorShown = false;
        connect(rig.window->getMachine(), &KorvexMachine::machineStateDidUpdated, this, [&] {
            const KorvexMachineState state = rig.window->getMachine()->machineState();
            errorShown = errorShown || state.hasCommunicationError();
            // The machine is idle before the text goes out too, so idle counts against it only
            // once a busy state has been seen.
            if (state.getProcessMode() != PROCESS_MODE_IDLE)
                busySeen = true;
            else if (busySeen && rig.sim.isMoving())
                idleWhileMoving = true;
        });
        rig.sim.clearLog();
        if (road == QLatin1String("jog")) {
            rig.window->onConfirmPositionOpen();
            // The marker is put where the simulated head stands, so that the step on the screen
            // and the step of the head agree.
            placeMarker(rig, QPointF(50, 50));
            QTest::mouseClick(rig.window->getMaintenanceWidget()->findChild<QPushButton *>("MoveRightButton"),
                              Qt::LeftButton);
        } else if (road == QLatin1String("click")) {
            rig.window->onMoveDirectly(end);
        } else if (road == QLatin1String("trace")) {
            button(rig, "CheckProcessRange")->click();
        } else {
            button(rig, "ReturnToOrigin")->click();
        }
        // Standing still is not enough: before the first move the head stands as well. A busy
        // state must have been seen and be over.
        QVERIFY(MainWindowRig::waitFor([&] {
            return busySeen && !rig.sim.isMoving()
                   && rig.window->getMachine()->machineState().getProcessMode() == PROCESS_MODE_IDLE;
        }));
        QVERIFY2(qAbs(rig.sim.headX() - end.x()) < 1e-6 && qAbs(rig.sim.headY() - end.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(rig.sim.headX()).arg(rig.sim.headY())));
        QVERIFY(!idleWhileMoving);
        QVERIFY(!errorShown);
        // The simulator's input buffer must not have overflowed, meaning that the sender waited
        // for room.
        QCOMPARE(rig.sim.bufferOverflows(), 0);
    }

    // A reset stops at once and a second later sends the parameter lines and
    // the return to the origin, with or without a job.
    void reset_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("while running") << true;
        QTest::newRow("while idle") << false;
    }
    void reset()
    {
        QFETCH(bool, running);
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        ScriptedSeam seam;
        if (running) {
            // Keeps the job going while the reset is pressed.
            rig.sim.setPacing(300);
            seam.answer(QMessageBox::Yes);
            rig.window->onClickProcess();
            QVERIFY(rig.waitLine("G90"));
        }
        rig.sim.clearLog();
        button(rig, "ResetProcessing")->click();
        QVERIFY(progress(rig)->isHidden());
        QVERIFY(!progress(rig)->isModal());
        QVERIFY(rig.waitLine("!"));
        // The slow pace was needed until the stop arrived; the return text then goes through
        // quickly.
        rig.sim.setPacing(0);
        QVERIFY(rig.waitLine("G30"));
        // From the stop on, this is the same text that returnToOrigin expects of its button.
        const QByteArray expected =
            MainWindowRig::normalised("!\n" + MainWindowRig::setupText(800) + "~\nS0\n\nM96X400Y800\n\n\nG0F5500\n"
                                      + MainWindowRig::setupText(800) + "~\nS0\n~\nG30\n");
        // Compared at the end only, as a running job may leave bytes between the first stop and
        // this text. The lines below check the start and the absence of the job's end.
        QVERIFY2(rig.payload().endsWith(expected), rig.payload().constData());
        QVERIFY(rig.payload().startsWith("!\n"));
        QVERIFY(!rig.payloadLines().contains("M81"));
    }

    // A job started within the second after a reset is not stopped by its
    // return to the origin.
    void startWithinResetSecond()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        importDrawing(rig);
        ScriptedSeam seam;
        rig.window->onClickResetProcess();
        // The stop of the reset itself must have arrived before the log is cleared, or it would be
        // taken for a late one below.
        QVERIFY(rig.waitLine("!"));
        rig.sim.clearLog();
        seam.answer(QMessageBox::Yes);
        rig.window->onClickProcess();
        QVERIFY(progress(rig)->isModal());
        QVERIFY(MainWindowRig::waitFor([&] { return progress(rig)->isHidden(); }, 20000));
        QTest::qWait(1500); // past the reset's second
        // The delayed return begins with a stop command, so a "!" here would mean that it had cut
        // into the new job.
        QVERIFY(!rig.payloadLines().contains("!"));
        // The job's last lines are also the last of the stream: the return was dropped, not just
        // put off until after the job.
        QVERIFY(rig.payload().endsWith("\nM81\nS0\nG0X0Y0\n"));
    }

    void returnToOrigin()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        rig.window->onConfirmPositionOpen();
        // Puts the marker away from the corner, so that its jump to (0, 0) can be seen.
        placeMarker(rig, QPointF(50, 60));
        rig.sim.clearLog();
        button(rig, "ReturnToOrigin")->click();
        // The marker is set within the click, without waiting for the head to arrive.
        QCOMPARE(rig.window->getMaintenanceView()->getLaserPos(), QPointF(0, 0));
        QVERIFY(rig.waitLine("G30"));
        QCOMPARE(rig.payload(),
                 MainWindowRig::normalised("!\n" + MainWindowRig::setupText(800) + "~\nS0\n\nM96X400Y800\n\n\nG0F5500\n"
                                           + MainWindowRig::setupText(800) + "~\nS0\n~\nG30\n"));
    }

    void moveTexts_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("whole") << QPointF(3, -3) << "X3Y-3";
        QTest::newRow("half") << QPointF(12.5, 0) << "X12.5Y0";
        // Numbers carry six significant digits, not six decimals: 123.4567 becomes 123.457.
        QTest::newRow("six digits") << QPointF(123.4567, 1.0 / 3) << "X123.457Y0.333333";
        // Very small and very large values switch to exponent form.
        QTest::newRow("tiny") << QPointF(1e-7, 2e6) << "X1e-07Y2e+06";
    }
    void moveTexts()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, numbers);
        // A jog is sent as a relative move with G91 and switches back to G90 at its end. An
        // absolute move sets G90 first, so it does not depend on what was sent before.
        QCOMPARE(MainDialog::jogMoveText(point), "\nG91\nS0\nG0" + numbers + "\nS0\nG90\n");
        QCOMPARE(MainDialog::absoluteMoveText(point), "\nG90\nS0\nG0" + numbers + "\nS0\n");
    }

    // Each arrow moves the marker and the head by the step it really made.
    void jog_data()
    {
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QByteArray>("sent"); // empty: nothing
        QTest::newRow("up") << "MoveUpButton" << QPointF(50, 50) << QPointF(50, 47) << QByteArray("G0X0Y-3");
        QTest::newRow("down") << "MoveDownButton" << QPointF(50, 50) << QPointF(50, 53) << QByteArray("G0X0Y3");
        QTest::newRow("right") << "MoveRightButton" << QPointF(50, 50) << QPointF(53, 50) << QByteArray("G0X3Y0");
        QTest::newRow("left") << "MoveLeftButton" << QPointF(50, 50) << QPointF(47, 50) << QByteArray("G0X-3Y0");
        // A step is 3 mm, but only 1 mm is left. The text must say -1: the full step would drive
        // the head away from the marker.
        QTest::newRow("left, 1 mm from the edge") << "MoveLeftButton" << QPointF(1, 50) << QPointF(0, 50)
                                                  << QByteArray("G0X-1Y0");
        QTest::newRow("down, 0.5 mm from the edge") << "MoveDownButton" << QPointF(10, 229.5) << QPointF(10, 230)
                                                    << QByteArray("G0X0Y0.5");
        QTest::newRow("right, off a clicked point") << "MoveRightButton" << QPointF(12.3, 45.6)
                                                    << QPointF(15.3, 45.6) << QByteArray("G0X3Y0");
        // A step that is cut to nothing sends no text at all, not a move by zero.
        QTest::newRow("up at the edge") << "MoveUpButton" << QPointF(50, 0) << QPointF(50, 0) << QByteArray();
        QTest::newRow("right at the edge") << "MoveRightButton" << QPointF(300, 10) << QPointF(300, 10) << QByteArray();
    }
    void jog()
    {
        QFETCH(QString, arrow);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QByteArray, sent);
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        button(rig, "ConfirmPosition")->click();
        placeMarker(rig, from);
        rig.sim.clearLog();
        QTest::mouseClick(rig.window->getMaintenanceWidget()->findChild<QPushButton *>(arrow), Qt::LeftButton);
        const QPointF at = rig.window->getMaintenanceView()->getLaserPos();
        // Compared with a tolerance, as 12.3 + 3 is not exact in floating point.
        QVERIFY2(qAbs(at.x() - to.x()) < 1e-9 && qAbs(at.y() - to.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));

        // A marker text behind it shows what went before.
        rig.window->onMoveDirectly(QPointF(7, 8));
        QVERIFY(rig.waitLine("G0X7Y8"));
        QByteArray expected;
        // For the rows without a step the expected stream consists of the marker text alone.
        if (!sent.isEmpty())
            expected += MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n\nG91\nS0\n" + sent
                                                  + "\nS0\nG90\n");
        expected += MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n"
                                              + MainDialog::absoluteMoveText(QPointF(7, 8)));
        QCOMPARE(rig.payload(), expected);
    }

    void jogStepMade_data()
    {
        QTest::addColumn<QPointF>("before");
        QTest::addColumn<QPointF>("after");
        QTest::addColumn<QPointF>("step");
        QTest::newRow("full") << QPointF(10, 10) << QPointF(13, 10) << QPointF(3, 0);
        QTest::newRow("clamped") << QPointF(298.5, 10) << QPointF(300, 10) << QPointF(1.5, 0);
        // The difference of about 6e-14 counts as no step; otherwise a press at the edge would
        // send a move in exponent form.
        QTest::newRow("float noise") << QPointF(300.00000000000006, 10) << QPointF(300, 10) << QPointF(0, 0);
        QTest::newRow("noise on a step") << QPointF(12.3, 4) << QPointF(12.3 + 3.0000000000000018, 4)
                                         << QPointF(3, 0);
    }
    void jogStepMade()
    {
        QFETCH(QPointF, before);
        QFETCH(QPointF, after);
        QFETCH(QPointF, step);
        QCOMPARE(MainDialog::jogStepMade(before, after), step);
    }

    // With the marker hidden (as the jog page opens) the arrows send nothing;
    // a click on the work area shows it there and moves the head to it.
    void clickToMove()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        rig.window->resize(1500, 869);
        rig.window->show();
        // The view has to be really on the screen, so that the mapping and the mouse click below
        // meet a laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(rig.window));
        rig.window->onConfirmPositionOpen();
        MaintenanceView *view = rig.window->getMaintenanceView();
        QVERIFY(view->isVisible());
        QVERIFY(!rig.window->getMainView()->isVisible());
        QVERIFY(!view->getMarker()->isVisible());
        rig.sim.clearLog();
        // These two presses must leave no trace; the comparison of the whole payload further down
        // would show them.
        rig.window->onMoveUp();
        rig.window->onMoveRight();

        const QPoint click = view->mapFromScene(QPointF(100, 80));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
        QVERIFY(view->getMarker()->isVisible());
        const QPointF at = view->getLaserPos();
        // The point is rounded to a whole pixel on its way through the view, hence the 2 mm. The
        // texts below use the position reached, not the one aimed at.
        QVERIFY(qAbs(at.x() - 100) < 2 && qAbs(at.y() - 80) < 2);
        const QByteArray line = QStringLiteral("G0X%1Y%2").arg(at.x()).arg(at.y()).toUtf8();
        QVERIFY(rig.waitLine(line));
        QCOMPARE(rig.payload(), MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n"
                                                          + MainDialog::absoluteMoveText(at)));
        rig.window->hide();
    }

    // The jog page swaps the views and the controls, and keeps the start
    // button off whatever the machine reports meanwhile.
    void jogPage()
    {
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        auto *pages = rig.child<QStackedWidget>(QStringLiteral("ParamAndMaintenance"));
        const QList<QWidget *> controls{rig.child<QWidget>("ToolWidget"), rig.child<QWidget>("UtilityFrame"),
                                        button(rig, "ConfirmPosition"), button(rig, "StartProcessing")};
        importDrawing(rig);
        // The import leaves its drawing selected, which gives the opening of the page something to
        // clear.
        QVERIFY(!rig.window->getScene()->selectedFrames().isEmpty());
        rig.window->onConfirmPositionOpen();
        QCOMPARE(pages->currentWidget(), static_cast<QWidget *>(rig.window->getMaintenanceWidget()));
        QVERIFY(rig.window->getScene()->selectedFrames().isEmpty());
        QVERIFY(rig.window->getMainView()->isHidden());
        QVERIFY(!rig.window->getMaintenanceView()->isHidden());
        for (QWidget *w : controls)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

        QSignalSpy states(rig.window->getMachine(), SIGNAL(machineStateDidUpdated()));
        // Lets three state updates pass. Each one decides anew about the start button, and none
        // may turn it on while the page is open.
        QVERIFY(MainWindowRig::waitFor([&] { return states.count() >= 3; }));
        QVERIFY(!button(rig, "StartProcessing")->isEnabled());

        placeMarker(rig, QPointF(5, 5));
        emit rig.window->getMaintenanceWidget()->close();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ParamWidget"));
        QVERIFY(!rig.window->getMaintenanceView()->getMarker()->isVisible());
        QVERIFY(!rig.window->getMainView()->isHidden());
        QVERIFY(rig.window->getMaintenanceView()->isHidden());
        // The same four controls that went off must come back on together.
        for (QWidget *w : controls)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

        // With the limit hit, closing the page turns the button on until the next state.
        rig.sim.setStatusFlags("L");
        QVERIFY(MainWindowRig::waitFor([&] { return !button(rig, "StartProcessing")->isEnabled(); }));
        rig.window->onConfirmPositionOpen();
        rig.window->onConfirmPositionClose();
        QVERIFY(button(rig, "StartProcessing")->isEnabled());
        QVERIFY(MainWindowRig::waitFor([&] { return !button(rig, "StartProcessing")->isEnabled(); }));
    }

    void trace_data()
    {
        QTest::addColumn<bool>("withItem");
        QTest::newRow("with an item") << true;
        QTest::newRow("without items") << false;
    }
    void trace()
    {
        QFETCH(bool, withItem);
        MainWindowRig rig;
        QVERIFY(rig.waitConnected());
        if (withItem) {
            importDrawing(rig);
            placeFrame(d->getItemList().first()->getFrame(), 20, 30);
        }
        const QRectF r = d->getItemsRect();
        // With no items the rectangle is null, so the trace below runs with all its corners at (0,
        // 0).
        QCOMPARE(r.isNull(), !withItem);
        rig.sim.clearLog();
        button(rig, "CheckProcessRange")->click();
        // Five points, because the first corner is repeated to close the outline.
        const QList<QPointF> corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
        QString text = QStringLiteral("\n~\n");
        // The expected text is made with the same function as the clicked moves, so the numbers
        // are formatted alike.
        for (const QPointF &p : corners)
            text += QLatin1Char('\n') + MainDialog::absoluteMoveText(p);
        const QByteArray expected = MainWindowRig::normalised(MainWindowRig::setupText(800) + "~\nS0\n" + text);
        QVERIFY(MainWindowRig::waitFor([&] { return rig.payload() == expected; }));
        if (!withItem)
            QCOMPARE(rig.payloadLines().count("G0X0Y0"), 5);
        else
            QVERIFY(rig.payloadLines().contains(QStringLiteral("G0X%1Y%2").arg(r.right()).arg(r.bottom()).toUtf8()));
    }

    void timeLabel_data()
    {
        QTest::addColumn<QTime>("estimate");
        QTest::addColumn<QString>("text");
        const QString p = QStringLiteral("Required Times :  ");
        QTest::newRow("0") << QTime(0, 0, 0) << p + "0 min 0 sec";
        // Any started ten seconds count as full, so 1 s and 9 s both read 10 sec while 0 stays 0.
        QTest::newRow("1 s") << QTime(0, 0, 1) << p + "0 min 10 sec";
        QTest::newRow("9 s") << QTime(0, 0, 9) << p + "0 min 10 sec";
        QTest::newRow("59 s") << QTime(0, 0, 59) << p + "1 min 0 sec";
        QTest::newRow("9 min 49 s") << QTime(0, 9, 49) << p + "9 min 50 sec";
        // Rounding up gives 10:00, and from ten minutes on the seconds are left out.
        QTest::newRow("9 min 55 s") << QTime(0, 9, 55) << p + "10 min";
        QTest::newRow("10 min") << QTime(0, 10, 0) << p + "10 min";
        // The rounding carries through to the hour: 59:55 becomes 1:00:00.
        QTest::newRow("59 min 55 s") << QTime(0, 59, 55) << p + "1 hour0 min";
        QTest::newRow("1 h 5 min") << QTime(1, 5, 0) << p + "1 hour5 min";
        // From an hour on the minutes are cut and not rounded, so 14 min 30 s reads 14 min.
        QTest::newRow("2 h 14 min 30 s") << QTime(2, 14, 30) << p + "2 hour14 min";
        QTest::newRow("23:59:49") << QTime(23, 59, 49) << p + "23 hour59 min";
        QTest::newRow("23:59:50, no wrap") << QTime(23, 59, 50) << p + "23 hour59 min";
        // Rounded up this would be 24:00:00, which a QTime turns into midnight; the label must not
        // fall back to 0.
        QTest::newRow("23:59:55, no wrap") << QTime(23, 59, 55) << p + "23 hour59 min";
        QTest::newRow("invalid") << QTime() << p + "0 min 0 sec";
    }
    void timeLabel()
    {
        QFETCH(QTime, estimate);
        QFETCH(QString, text);
        QCOMPARE(MainDialog::estimationTimeText(estimate), text);
    }

    // However many times the button asks during one estimate, one more
    // follows it.
    void requestsDuringEstimate()
    {
        MainWindowRig rig(false);
        importDrawing(rig);
        ProcessTimeCalculator *estimator = rig.window->getTimeCalculator();
        auto *label = rig.child<QLabel>(QStringLiteral("NeedTime"));
        // The import has asked for an estimate of its own. The spies are set up after it, so they
        // count only what the clicks cause.
        QVERIFY(MainWindowRig::waitFor([&] { return !estimator->isCalculating(); }));
        QSignalSpy starts(estimator, SIGNAL(calcurateStart(QString)));
        QSignalSpy results(estimator, SIGNAL(calcurateFinished(QTime)));
        QSignalSpy reruns(estimator, SIGNAL(callRecalcurateRequest()));

        button(rig, "CalcNeedTime")->click();
        QCOMPARE(label->text(), QStringLiteral("Calculating Required Times...  "));
        // These three clicks meet a busy estimator and merge into one request.
        button(rig, "CalcNeedTime")->click();
        button(rig, "CalcNeedTime")->click();
        button(rig, "CalcNeedTime")->click();
        QVERIFY(MainWindowRig::waitFor([&] { return results.count() == 2; }));
        // Gives a third estimate the time to appear, should one have been started by mistake.
        QTest::qWait(300);
        QCOMPARE(results.count(), 2);
        QCOMPARE(reruns.count(), 1);
        // One start from the first click and one from the re-run.
        QCOMPARE(starts.count(), 2);
        QVERIFY(!estimator->isCalculating());
        // The job text of each: the parameter lines, then the document's job.
        const QString job = starts.first().first().toString();
        QVERIFY(job.startsWith(QLatin1String("\nM96X400Y800\n\n\nG0F5500\n\n~\nG30\n")));
        QVERIFY(job.endsWith(QLatin1String("M81\nS0\nG0X0Y0\n")));
        QCOMPARE(label->text(), MainDialog::estimationTimeText(results.last().first().toTime()));
    }

    // Every change of the job asks for an estimate, however it is made; the
    // label then shows the job as it now stands, never the one before it.
    void jobChangesAreEstimated_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action : {"import", "paste", "delete key", "delete all", "undo", "redo", "new", "load",
                                   "load of a damaged file", "shape editor", "arrow key", "panel order",
                                   "typed speed", "typed passes"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void jobChangesAreEstimated()
    {
        QFETCH(QString, action);
        MainWindowRig rig(false);
        ScriptedSeam seam;
        ProcessTimeCalculator *estimator = rig.window->getTimeCalculator();
        auto *label = rig.child<QLabel>(QStringLiteral("NeedTime"));
        // Both flags are looked at: an estimator that has finished while a re-run is still due has
        // not come to rest.
        const auto settle = [&] {
            return MainWindowRig::waitFor(
                [&] { return !estimator->isCalculating() && !estimator->isRecalculateRequested(); });
        };
        // Works the label out independently: it builds the job as the window does and estimates it
        // directly, without the background worker.
        const auto jobEstimate = [&] {
            d->createGCode();
            const QString job = (rig.window->createParameterGCode() + d->getGCodeList()).join(QLatin1Char('\n'));
            const qint64 seconds = ProcessTimeEstimator(job).estimateSeconds();
            // QTime starts again at midnight, so the drawings used here have to stay below a day.
            return MainDialog::estimationTimeText(QTime(0, 0, 0, 0).addSecs(int(seconds)));
        };
        const auto frame = [&](int i) { return d->getItemList().at(i)->getFrame(); };
        // Large drawings, so that the changes show in a label that rounds to ten seconds.
        importDrawing(rig, 250, 200);
        importDrawing(rig, 200, 150);
        // Redo needs something undone. This happens before the reference is taken, so that the
        // redo itself makes the difference.
        if (action == "redo")
            button(rig, "UndoButton")->click();
        QVERIFY(settle());
        // An import leaves its items selected, so the selection is emptied and then set only for
        // the actions that work on one.
        rig.window->getScene()->clearFrameSelection();
        if (action == "paste" || action == "delete key" || action == "shape editor" || action == "arrow key")
            frame(0)->setSelected(true);
        const QString before = jobEstimate();
        // What the label would keep if nothing asked again.
        rig.window->updateEstimationTime(QTime(5, 0, 0));

        if (action == "import") {
            // The choice of file is queued first, as the file dialog is answered within the click.
            seam.chooseMany(QStringList{MainWindowRig::writeSvg(m_dir.path(), QStringLiteral("third.svg"), 280, 220)});
            button(rig, "LoadImageButton")->click();
        } else if (action == "paste") {
            rig.window->getScene()->copySelection();
            button(rig, "PasteButton")->click(); // Ctrl+V
        } else if (action == "delete key") {
            // Sent straight to the scene, so the window needs neither to be shown nor to have the
            // focus.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(rig.window->getScene(), &press);
        } else if (action == "delete all") {
            rig.window->getCommandManager()->deleteAllCommand(); // the menu's and Shift+Delete's command
        } else if (action == "undo") {
            button(rig, "UndoButton")->click(); // Ctrl+Z
        } else if (action == "redo") {
            button(rig, "RedoButton")->click(); // Ctrl+Y
        } else if (action == "new") {
            seam.answer(QMessageBox::No);
            rig.window->onClickNewProject();
        } else if (action == "load") {
            seam.answer(QMessageBox::No);
            seam.choose(QStringLiteral(KORVEX_SAMPLE_PROJECT));
            rig.window->onClickLoad();
        } else if (action == "load of a damaged file") {
            QFile damaged(m_dir.filePath(QStringLiteral("damaged.kds")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // Cannot be read as a project. The check at the end still expects another estimate, so
            // the former job does not survive the failed load.
            damaged.write("{ not a project");
            damaged.close();
            seam.answer(QMessageBox::No);
            seam.choose(damaged.fileName());
            rig.window->onClickLoad();
        } else if (action == "shape editor") {
            auto *width = rig.child<QDoubleSpinBox>(QStringLiteral("widthEdit"));
            width->setValue(40);
            // setValue does not emit editingFinished by itself, so the end of the typing is
            // signalled by hand.
            emit width->editingFinished();
        } else if (action == "arrow key") {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(rig.window->getScene(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(rig.window->getScene(), &release);
        } else if (action == "panel order") {
            emit rig.child<VerticalOrderedWidget>(QStringLiteral("scrollAreaWidgetContents"))->changeOrder(0, 1);
        } else if (action == "typed speed" || action == "typed passes") {
            // Keys only: no mouse release asks for this one.
            auto *panel = rig.window->findChildren<ParamWidget *>().value(0);
            QVERIFY(panel);
            const QList<QSpinBox *> boxes = panel->findChildren<QSpinBox *>();
            QVERIFY(boxes.size() >= 3);
            const int value = action == "typed speed" ? 500 : 3;
            QSpinBox *box = nullptr;
            // The box is picked by its range: the speed box takes 500 and goes beyond 100, the
            // passes box takes 3 and ends at 30 or below. If several fit, the last one is used.
            for (QSpinBox *candidate : boxes)
                if (candidate->minimum() <= value && candidate->maximum() >= value
                    && (action == "typed speed" ? candidate->maximum() > 100 : candidate->maximum() <= 30))
                    box = candidate;
            QVERIFY(box);
            box->setFocus();
            // Selected first, so that the typed digits replace the old number instead of joining
            // it.
            box->selectAll();
            QTest::keyClicks(box, QString::number(value));
            QTest::keyClick(box, Qt::Key_Return);
            // Makes sure that the keys reached the box, so that a failure below points at the
            // estimate and not at the typing.
            QCOMPARE(box->value(), value);
        }

        QVERIFY(settle());
        const QString now = jobEstimate();
        // Moving an item by a key or swapping the order may leave the rounded time as it was, so
        // these two rows rest on the label having lost its 5 hours.
        if (action != "arrow key" && action != "panel order")
            QVERIFY2(now != before, qPrintable(before)); // the row shows a stale estimate
        QCOMPARE(label->text(), now);
    }

    // Closing during an estimate: the late result and its re-run find the
    // window torn down, and deleting it waits for the pool task.
    void closeDuringEstimate()
    {
        MainWindowRig rig(false);
        // Several drawings of different widths give the estimate more to do, so that it is likely
        // still under way when the window closes.
        for (int i = 0; i < 5; ++i)
            importDrawing(rig, 100 + i, 80);
        ProcessTimeCalculator *estimator = rig.window->getTimeCalculator();
        button(rig, "CalcNeedTime")->click();
        button(rig, "CalcNeedTime")->click(); // a re-run is due
        ScriptedSeam seam;
        seam.answer(QMessageBox::No);
        QVERIFY(rig.window->close());
        // The result still arrives through the event loop after the closing and has to clear the
        // busy flag there.
        QVERIFY(MainWindowRig::waitFor([&] { return !estimator->isCalculating(); }));
        QTest::qWait(200);
        QVERIFY(!estimator->isCalculating()); // the re-run did not start on the closed window

        // And straight after a request, without the event loop.
        MainWindowRig second(false);
        importDrawing(second);
        // The window is destroyed at the end of this block while the task may still be running, so
        // the test passes by getting through the destructor.
        button(second, "CalcNeedTime")->click();
    }
};

// Widgets and dialogs need a full application object, unlike the estimator's own test program.
QTEST_MAIN(TestProcessing)
#include "tst_processing.moc"
