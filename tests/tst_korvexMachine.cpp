// The machine worker and the machine facade, over a real pseudo-terminal and
// (for the facade) a real machine thread.
#include "machineRig.h"
#include "svgLogCapture.h"

#include "machine/korvexMachine.h"
#include "machine/korvexMachineBehavior.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

// The tests observe three levels: the signals of the facade, the worker run alone in the test's
// thread, and the bytes that reach the simulated controller. Results from the machine thread
// arrive through the event loop, hence the waiting QTRY macros. A fixed wait before a repeated
// count check gives a surplus signal time to show up.
class TestKorvexMachine : public QObject
{
    Q_OBJECT
private slots:
    void emissionOrder_data();
    void emissionOrder();
    void snapshotsAndSafetyStop();
    void workerReportsPortBeforeCheck();
    void unopenablePortIsLoggedOnceByTheTicks();
    void runSendsSetupAndJob();
    void maintenanceDuringJobAndAfterStop();
    void operationDuringJob_data();
    void operationDuringJob();
    void multiByteCommentsReachTheEnd();
    void silentFirmwareLeavesJobRunning();
    void answerOwedByAnEarlierText_data();
    void answerOwedByAnEarlierText();
    void lastAnswerLost();
    void controllerRestarts_data();
    void controllerRestarts();
    void stopKeptWhileUnplugged_data();
    void stopKeptWhileUnplugged();
    void maintenancePowerIsZero();
    void chillerOffStopsOncePerJob();
    void firmwareStopEndsJob();
    void jobWithoutMachineIsRefused();
    void unplugMidJobThenReplug();
    void deletingMidJobStopsMachine();
    void deletingDuringGreetingWaitIsQuick();
};

void TestKorvexMachine::emissionOrder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("driverPower");
    QTest::addColumn<QStringList>("expected");

    // The placeholder takes the driver power, the second argument of setM96Parameters. With 800
    // the entry reads "maintenance ~", then "M96X400Y800" on the next line.
    const QString setup = QStringLiteral("maintenance ~\nM96X400Y%1");
    // No pause release ahead of a text: the worker releases it for a text it
    // takes. The bar goes back to 0 when the worker has taken the job.
    QTest::newRow("run") << "run" << 800 << (QStringList() << setup.arg(800) << "job G1X1\nG1X2");
    QTest::newRow("run, driver power 980") << "run" << 980 << (QStringList() << setup.arg(980) << "job G1X1\nG1X2");
    QTest::newRow("maintenance") << "maintenance" << 800 << (QStringList() << setup.arg(800) << "maintenance G0X1Y1");
    // The list is joined with line breaks and its entries are not trimmed: "\nG90\n" and
    // "G0X1Y1\n" become "\nG90\n\nG0X1Y1\n", so the blank lines survive.
    QTest::newRow("maintenance of lines") << "maintenanceList" << 800
                                          << (QStringList() << setup.arg(800) << "maintenance \nG90\n\nG0X1Y1\n");
    QTest::newRow("goToOrigin") << "goToOrigin" << 800 << (QStringList() << setup.arg(800) << "origin ~\nG30\n");
    // A stop sends no set-up text. The pause is released first and the stop then travels on the
    // job signal.
    QTest::newRow("stop") << "stop" << 800 << (QStringList() << "pause 0" << "job !\n");
    QTest::newRow("pause") << "pause" << 800 << (QStringList() << "pause 1");
    QTest::newRow("resume") << "resume" << 800 << (QStringList() << "pause 0");
}

void TestKorvexMachine::emissionOrder()
{
    QFETCH(QString, operation);
    QFETCH(int, driverPower);
    QFETCH(QStringList, expected);

    MachineRig rig(false);
    KorvexMachine &m = *rig.machine;
    // 800 is the facade's starting value, so the other rows check the default without setting it.
    if (driverPower != 800)
        m.setM96Parameters(400, driverPower);
    QStringList calls;
    // One list collects the different signals, which is what makes their relative order
    // comparable. A bool is formatted as 0 or 1.
    connect(&m, &KorvexMachine::setPauseMode, this, [&calls](bool v) { calls << QStringLiteral("pause %1").arg(v); });
    connect(&m, &KorvexMachine::sendMaintenanceGCode, this,
            [&calls](const QString &t) { calls << QStringLiteral("maintenance ") + t; });
    connect(&m, &KorvexMachine::sendGCode, this, [&calls](const QString &t) { calls << QStringLiteral("job ") + t; });
    connect(&m, &KorvexMachine::sendOriginGCode, this,
            [&calls](const QString &t) { calls << QStringLiteral("origin ") + t; });
    // No row expects a rate entry, so a progress signal emitted directly by an operation would
    // show up as a surplus element.
    connect(&m, &KorvexMachine::processRateUpdated, this,
            [&calls](qreal r, qreal s) { calls << QStringLiteral("rate %1 %2").arg(r).arg(s); });

    m.setGCode(QStringList() << QStringLiteral("G1X1") << QStringLiteral("G1X2"));
    QCOMPARE(m.getGCode(), QStringLiteral("G1X1\nG1X2"));
    if (operation == QLatin1String("run"))
        m.run();
    else if (operation == QLatin1String("maintenance"))
        m.maintenance(QStringLiteral("G0X1Y1"));
    else if (operation == QLatin1String("maintenanceList"))
        m.maintenance(QStringList() << QStringLiteral("\nG90\n") << QStringLiteral("G0X1Y1\n"));
    else if (operation == QLatin1String("goToOrigin"))
        m.goToOrigin();
    else if (operation == QLatin1String("stop"))
        m.stop();
    else if (operation == QLatin1String("pause"))
        m.pause(true);
    else
        m.pause(false);
    // Compared without returning to the event loop: just what the call emitted synchronously is in
    // the list.
    QCOMPARE(calls, expected);
}

// Hands snapshots straight to the facade's slot, without a controller, to pin down when the safety
// signal is raised: for a switched-off chiller, in job mode, once for a job, and after the state
// signal.
void TestKorvexMachine::snapshotsAndSafetyStop()
{
    MachineRig rig(false);
    KorvexMachine &m = *rig.machine;
    QVERIFY(!m.machineState().isConnected()); // defaults before the first snapshot

    QStringList order;
    connect(&m, &KorvexMachine::machineStateDidUpdated, this, [&order] { order << QStringLiteral("state"); });
    connect(&m, &KorvexMachine::stopProcessBySafetyWarning, this, [&order] { order << QStringLiteral("safety"); });

    KorvexMachineState snapshot;
    snapshot.setDisconnected(0);
    ST_SERIAL_STATUS s;
    s.chillerOff = true;
    s.x = 3;
    snapshot.assignStatus(s);

    // The chiller is already off here, yet maintenance mode yields just the state signal.
    snapshot.setProcessMode(PROCESS_MODE_MAINTENANCE);
    m.machineStateUpdated(snapshot);
    QCOMPARE(order, QStringList() << "state");
    QVERIFY(m.machineState().isChillerOff());
    QCOMPARE(m.machineState().status.x, 3.0);

    order.clear();
    // Two identical snapshots give three entries: the first is announced and raises the safety
    // stop, the second is merely announced.
    snapshot.setProcessMode(PROCESS_MODE_JOB);
    m.machineStateUpdated(snapshot);
    m.machineStateUpdated(snapshot); // the same job: no second safety stop
    QCOMPARE(order, QStringList() << "state" << "safety" << "state");

    order.clear();
    // Three snapshots follow: the job with the chiller on, idle, then a job with the chiller off.
    // Door and limit flags stay set in all three, so the one safety entry, coming last, can be due
    // to the chiller alone.
    s.chillerOff = false;
    s.doorOpen = s.limitHit = true; // neither raises it
    snapshot.assignStatus(s);
    m.machineStateUpdated(snapshot);
    snapshot.setProcessMode(PROCESS_MODE_IDLE);
    m.machineStateUpdated(snapshot);
    s.chillerOff = true;
    snapshot.assignStatus(s);
    snapshot.setProcessMode(PROCESS_MODE_JOB); // a new job
    m.machineStateUpdated(snapshot);
    QCOMPARE(order, QStringList() << "state" << "state" << "state" << "safety");
}

// Uses the worker without the facade and without a second thread, so the order of its snapshots
// can be read directly from the spy. The port must be announced as connected before the link check
// has had time to fail.
void TestKorvexMachine::workerReportsPortBeforeCheck()
{
    FirmwareSimulator sim;
    sim.setAnswering(false); // the link check gets no reply
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    MachineLinkOptions options = testOptions(ports);
    // The first tick waits for the check's reply inside process(), so a short limit keeps that
    // call brief.
    options.timing.checkReplyWaitMs = 300;

    KorvexMachineBehavior worker(options);
    // The spy stores the arguments as QVariant, which needs the type registered under the name
    // used in the signal's signature.
    qRegisterMetaType<KorvexMachineState>("KorvexMachineState");
    QSignalSpy states(&worker, SIGNAL(machineStateUpdate(KorvexMachineState)));
    QSignalSpy connects(&worker, SIGNAL(connected()));
    QSignalSpy disconnects(&worker, SIGNAL(disconnected()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Connection Check Error")));
    worker.process(); // the first tick: search, snapshot, check, snapshot

    QCOMPARE(connects.count(), 1);
    QVERIFY(states.count() >= 2); // a third when the waits took longer than 200 ms
    // The first snapshot precedes the check, so it is connected and free of error; the second
    // carries the failed check.
    const KorvexMachineState first = states.at(0).at(0).value<KorvexMachineState>();
    const KorvexMachineState second = states.at(1).at(0).value<KorvexMachineState>();
    QVERIFY(first.isConnected());
    QVERIFY(!first.hasCommunicationError());
    QCOMPARE(first.getMachineName(), QStringLiteral("KorvexLaserNano"));
    QVERIFY(second.hasCommunicationError());

    // The worker keeps serving the port; losing it is reported once.
    sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(disconnects.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!states.last().at(0).value<KorvexMachineState>().isConnected(), 5000);
    // A communication error belongs to an open port: once the port is gone, the snapshot shows a
    // plain disconnection and the error is cleared.
    QVERIFY(!states.last().at(0).value<KorvexMachineState>().hasCommunicationError());
    // Leaves time for further ticks, in which a second disconnect report or an unwanted reconnect
    // would raise a count.
    QTest::qWait(300);
    QCOMPARE(disconnects.count(), 1);
    QCOMPARE(connects.count(), 1);
}

void TestKorvexMachine::unopenablePortIsLoggedOnceByTheTicks()
{
    // About a hundred ticks of searching: one line for the port, not one a tick.
    auto ports = std::make_shared<SimulatedPorts>();
    const QString missing = SimulatedPorts::missingPortPath();
    ports->addPort(missing);
    KorvexMachineBehavior worker(testOptions(ports));
    SvgLogCapture capture;
    worker.process();
    QTest::qWait(600);
    const QStringList lines = capture.messages();
    const QString line = QStringLiteral("Serial port cannot be opened: %1 (No such file or directory)").arg(missing);
    QCOMPARE(lines.filter(line).size(), 1);
    // Leaves room for one unrelated line beside the one expected, while a line repeated at each
    // tick would go far past it.
    QVERIFY2(lines.size() <= 2, qPrintable(lines.join('\n')));
}

void TestKorvexMachine::runSendsSetupAndJob()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    // Drops what was exchanged while connecting, so the payload compared below starts with the
    // set-up text of this job.
    rig.sim.clearLog();
    rig.rateSpy->clear();

    const QStringList lines = jobLines(300);
    rig.machine->setGCode(lines);
    rig.machine->run();
    // The bar starts at 0 once the worker has taken the job, before its first report.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.rateSpy->isEmpty(), 5000);
    QCOMPARE(rig.rateSpy->first().at(0).toReal(), 0.0);
    QCOMPARE(rig.rateSpy->first().at(1).toReal(), 0.0);

    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 20000);
    QVERIFY(rig.waitIdle());
    // At least two reports are needed, the opening 0 and the closing 1; how many come between
    // depends on timing.
    QVERIFY(rig.rateSpy->count() >= 2);
    QCOMPARE(rig.rateSpy->last().at(0).toReal(), 1.0);
    const int reports = rig.rateSpy->count();

    // Link traffic such as polls and credit requests is taken out by payloadOf, and both sides go
    // through the same normalising, so the comparison covers the content and order of the text
    // itself.
    const QByteArray expected = normalised(setupText()) + normalised(lines.join(QLatin1Char('\n')));
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()), expected);
    QTest::qWait(1300);
    QCOMPARE(rig.rateSpy->count(), reports); // the report that reached 1 was the last
    QCOMPARE(rig.finishSpy->count(), 1);
    QCOMPARE(rig.safetySpy->count(), 0);
    QVERIFY(rig.machine->machineState().status.ready);
}

// A maintenance text sent during a job is dropped, not queued for later. A requested stop, in
// contrast, counts as a finished send and leaves the machine ready for the next text.
void TestKorvexMachine::maintenanceDuringJobAndAfterStop()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    // Slows the controller down so that the job is still running when the maintenance text is
    // handed over after 20 lines.
    rig.sim.setPacing(3000);
    rig.machine->setGCode(jobLines(120));
    rig.machine->run();
    QVERIFY(rig.waitLines(20));
    rig.machine->maintenance(QStringLiteral("G0X55Y66"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 20000);
    QVERIFY(rig.waitIdle());
    // Checked after the worker has gone idle, so a text merely postponed to the end of the job
    // would be found as well.
    QVERIFY(!rig.sim.lines().contains("G0X55Y66"));

    // A second job, stopped: the stop goes out at once and maintenance is accepted again.
    rig.machine->run();
    // The simulator's log still holds the first job, so the target has to lie beyond that text for
    // the wait to mean 20 lines of the second one.
    QVERIFY(rig.waitLines(rig.textLines() + 20));
    const int before = rig.finishSpy->count();
    rig.machine->stop();
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isHeld(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), before + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 5000);
    // Marks where the log stood at idle; the slice taken from here on holds just what was sent
    // after the stop.
    const int linesAfterStop = rig.sim.lines().size();
    rig.machine->maintenance(QStringLiteral("G0X77Y88"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.lines().contains("G0X77Y88"), 10000);
    QVERIFY(!rig.sim.isHeld()); // the set-up text resumed the machine
    // Nothing of the stopped job followed the stop.
    const QList<QByteArray> after = rig.sim.lines().mid(linesAfterStop);
    // The lines of the job are recognised by their G1X prefix, which the G0X maintenance line does
    // not share.
    for (const QByteArray &line : after)
        QVERIFY2(!line.startsWith("G1X"), line.constData());
    QCOMPARE(rig.safetySpy->count(), 0);
}

void TestKorvexMachine::operationDuringJob_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("refusal"); // the log line; none for a maintenance text

    const QString jobRefused = QStringLiteral("Job refused: a job is already running.");
    const QString originRefused = QStringLiteral("Return to the origin refused: a job is running.");
    QTest::newRow("second start at once") << "start" << false << jobRefused;
    QTest::newRow("start while paused") << "start" << true << jobRefused;
    QTest::newRow("origin") << "origin" << false << originRefused;
    QTest::newRow("origin while paused") << "origin" << true << originRefused;
    // The unpaused case has no row because maintenanceDuringJobAndAfterStop covers it.
    QTest::newRow("maintenance while paused") << "maintenance" << true << QString();
}

void TestKorvexMachine::operationDuringJob()
{
    // During a job, paused or not, these change nothing at the machine; a
    // paused job stays paused. From idle they work as ever.
    QFETCH(QString, operation);
    QFETCH(bool, paused);
    QFETCH(QString, refusal);

    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    QStringList lines = jobLines(300);
    lines.removeAt(2); // no homing inside the job
    const QString job = lines.join(QLatin1Char('\n'));
    rig.machine->setGCode(lines);
    // Called twice, once while the job runs and once from idle, so the same request is seen
    // refused and then accepted.
    const auto operate = [&rig, &operation] {
        if (operation == QLatin1String("start"))
            rig.machine->run();
        else if (operation == QLatin1String("origin"))
            rig.machine->goToOrigin();
        else
            rig.machine->maintenance(QStringLiteral("G0X55Y66"));
    };

    SvgLogCapture log;
    rig.sim.clearLog();
    rig.machine->run();
    if (!paused) {
        // Follows run() with no wait between, so the request is made before the worker's state can
        // have come back to the facade.
        operate();
    } else {
        QVERIFY(rig.waitLines(20));
        rig.machine->pause(true);
        // Lets bytes already under way arrive before the size is taken; otherwise they would look
        // like traffic sent during the pause.
        QTest::qWait(150);
        const int held = rig.sim.received().size();
        operate();
        QTest::qWait(600);
        QCOMPARE(rig.sim.received().size(), held); // not even credit requests or polls
        rig.machine->pause(false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 20000);
    QVERIFY(rig.waitIdle());
    // An exact match rules out a second set-up text and an inserted maintenance line, and shows
    // that the paused job continued without loss or repetition.
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()), normalised(setupText()) + normalised(job));
    if (!refusal.isEmpty())
        QVERIFY2(log.contains(refusal), qPrintable(log.messages().join('\n')));

    rig.sim.setPacing(0);
    rig.sim.clearLog();
    operate();
    // From idle each operation is preceded by the set-up text. Origin and maintenance then add
    // their own resume and S0 ahead of their lines, while a job follows directly.
    QByteArray expected = normalised(setupText());
    if (operation == QLatin1String("start"))
        expected += normalised(job);
    else if (operation == QLatin1String("origin"))
        expected += normalised(QStringLiteral("~\nS0\n") + GCODE_GO_TO_ORIGIN);
    else
        expected += normalised(QStringLiteral("~\nS0\nG0X55Y66"));
    QTRY_COMPARE_WITH_TIMEOUT(FirmwareSimulator::payloadOf(rig.sim.received()), expected, 20000);
    // One finish for the job and one for the request from idle. The refused request adds none,
    // otherwise the count would be 3.
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 2, 5000);
    QCOMPARE(rig.safetySpy->count(), 0);
}

void TestKorvexMachine::multiByteCommentsReachTheEnd()
{
    // Comments with a character of three bytes, at every place a chunk can end.
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.clearLog();
    QStringList lines;
    lines << QStringLiteral("G90") << QStringLiteral("M80");
    // With i = 50 the line begins "G1X50Y650". The dash is one QChar but three bytes in UTF-8, so
    // 200 lines are 400 bytes longer than their character count. Progress or chunk sizes counted
    // in characters would therefore miss the end.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("G1X%1Y%2 ; %3 cut").arg(i * 7 % 300).arg(i * 13 % 1000).arg(QString::fromUtf8("\xE2\x80\x94"));
    lines << QStringLiteral("M81");
    rig.machine->setGCode(lines);
    rig.machine->run();
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 20000);
    QVERIFY(rig.waitIdle());
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()),
             normalised(setupText()) + normalised(lines.join(QLatin1Char('\n'))));
    const FirmwareSimulator::CreditAudit audit = FirmwareSimulator::auditCredit(rig.sim.events());
    // The limit of 64 applies to bytes sent against one grant of credit, so a chunk with
    // multi-byte characters has to be measured after encoding.
    QVERIFY2(audit.maxBytesPerGrant <= 64, qPrintable(QString::number(audit.maxBytesPerGrant)));
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 1);
    QCOMPARE(rig.safetySpy->count(), 0);
}

void TestKorvexMachine::silentFirmwareLeavesJobRunning()
{
    // No way to tell a dead controller from a busy one while text waits: the
    // job goes on without a word, its progress standing; the stop still goes out.
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    rig.machine->setGCode(jobLines(300));
    rig.sim.clearLog();
    rig.machine->run();
    QVERIFY(rig.waitLines(20));
    rig.sim.setAnswering(false); // no more credit, no more replies
    // Reports for lines answered before the silence may still be under way; the reference count
    // and rate are taken once they have settled.
    QTest::qWait(1500);
    const int reports = rig.rateSpy->count();
    const qreal rate = rig.rateSpy->last().at(0).toReal();
    QTest::qWait(10500); // past the wait for an answer, and long silent

    // Reports keep coming during the silence, at least two more, and the loop checks that they
    // repeat the same rate instead of creeping forward.
    QVERIFY(rig.rateSpy->count() >= reports + 2);
    for (int i = reports; i < rig.rateSpy->count(); ++i)
        QCOMPARE(rig.rateSpy->at(i).at(0).toReal(), rate);
    const KorvexMachineState during = rig.machine->machineState();
    QVERIFY(during.isConnected());
    QVERIFY(!during.hasCommunicationError());
    QCOMPARE(during.getProcessMode(), int(PROCESS_MODE_JOB));
    QCOMPARE(rig.finishSpy->count(), 0);
    QCOMPARE(rig.safetySpy->count(), 0);

    rig.machine->stop();
    // The stop reaches the controller although no credit is being granted, so it cannot be waiting
    // in line behind the job text.
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isHeld(), 5000);
    QVERIFY(rig.waitIdle());
    // Once it answers again, the machine takes texts as ever.
    rig.sim.setPacing(0);
    rig.sim.setAnswering(true);
    rig.machine->maintenance(QStringLiteral("G0X5Y6"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.lines().contains("G0X5Y6"), 10000);
    QVERIFY(!rig.sim.isHeld());
    QCOMPARE(rig.safetySpy->count(), 0);
}

void TestKorvexMachine::answerOwedByAnEarlierText_data()
{
    // What happened before the job, leaving an answer that will never come.
    QTest::addColumn<QString>("before");
    QTest::newRow("a poll's answer lost at idle") << "poll";
    QTest::newRow("a jog's answer lost") << "jog";
    QTest::newRow("the controller restarts during a trace") << "trace";
}

// Loses an answer in three different ways, then runs an ordinary job. The missing answer must not
// be charged to that job: it has to reach rate 1 and finish without a safety stop.
void TestKorvexMachine::answerOwedByAnEarlierText()
{
    QFETCH(QString, before);
    const FirmwareSimulator::BusyModel model = busyModel();
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    SvgLogCapture log;
    // Starts as true because just the poll row waits for the log line. The result is kept and
    // judged after the job has run.
    bool givenUp = true;
    if (before == QLatin1String("poll")) {
        rig.sim.losePollReplies(1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.sim.lostReplies(), 1, 5000);
        // Given up once the controller has stood with nothing written past the reply wait.
        givenUp = QTest::qWaitFor([&] { return log.contains(QStringLiteral("1 answers did not come.")); }, 20000);
    } else if (before == QLatin1String("jog")) {
        rig.sim.loseReplies(1);
        rig.machine->maintenance(QStringLiteral("G91\nG0X10Y0\nG90"));
        // The start of the jog has to be seen first. Without this wait the check for idle below
        // could succeed on the state from before the jog.
        QTRY_COMPARE_WITH_TIMEOUT(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_MAINTENANCE), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.sim.lostReplies(), 1, 5000);
        // The jog is over once its head has stood long enough with everything written.
        QTRY_COMPARE_WITH_TIMEOUT(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 25000);
        QVERIFY(log.contains(QStringLiteral("1 answers of the text never came; it is taken as done.")));
    } else {
        rig.machine->maintenance(traceText());
        // The restart has to hit a controller with buffered lines, since those are the ones whose
        // answers can no longer come.
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isMoving() && rig.sim.waitingLines() > 0, 5000);
        QTest::qWait(1000);
        rig.sim.restart(300); // the lines it held are gone
        // Idle is due within 5 seconds, against 25 in the jog row: a restart ends the text by
        // itself, without the long wait for a missing answer.
        QTRY_COMPARE_WITH_TIMEOUT(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 5000);
    }
    QCOMPARE(rig.safetySpy->count(), 0);
    rig.runJobToItsEnd(slowJob(QList<double>() << 3 << 3, 0, 2));
    // A failed check inside the helper returns from the helper alone, so the failure has to be
    // looked up here to keep the following checks from running.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.rateSpy->last().at(0).toReal(), 1.0);
    QCOMPARE(rig.safetySpy->count(), 0);
    QVERIFY(givenUp);
    // The trace row is left out because its text ended with the restart and not by giving up on a
    // count of answers.
    if (before != QLatin1String("trace"))
        QVERIFY(log.contains(QStringLiteral("1 answers did not come.")));
}

void TestKorvexMachine::lastAnswerLost()
{
    // Every byte written, the head at rest in answered polls, one answer
    // short: the job is over after a while, reported once, and the log says
    // how many answers never came. Not a moment before the head stops.
    const FirmwareSimulator::BusyModel model = busyModel();
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    const QStringList lines = slowJob(QList<double>() << 2 << 2 << 2 << 2 << 2 << 2, 0, 0);
    const QByteArray expected = normalised(setupText()) + normalised(lines.join(QLatin1Char('\n')));
    SvgLogCapture log;
    // Sampled inside the finish handler, because by the time the test looks at the spy the head
    // could already have come to rest.
    bool movingAtFinish = false;
    connect(rig.machine.get(), &KorvexMachine::sendGCodeDidFinished, this,
            [&] { movingAtFinish = movingAtFinish || rig.sim.isMoving(); });
    rig.machine->setGCode(lines);
    rig.sim.clearLog();
    rig.machine->run();
    // The last lines wait in the controller's buffer; the next answer is lost.
    QTRY_VERIFY_WITH_TIMEOUT(FirmwareSimulator::payloadOf(rig.sim.received()) == expected, 10000);
    // Host and controller are at different points here: the last byte has been received while
    // lines still wait to be executed. The answers to those lines are outstanding, so one of them
    // can be lost.
    QVERIFY(rig.sim.waitingLines() > 0);
    rig.sim.loseReplies(1);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.sim.isMoving() && rig.sim.waitingLines() == 0, 20000);
    QCOMPARE(rig.sim.lostReplies(), 1);
    // Together with the next wait this brackets the decision: after the head rests, the finish may
    // not come within 6 seconds but must come within the 10 seconds that follow.
    QTest::qWait(6000);
    QCOMPARE(rig.finishSpy->count(), 0); // not yet: a controller may take its time
    QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_JOB));
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 10000);
    QVERIFY(log.contains(QStringLiteral("1 answers of the text never came; it is taken as done.")));
    QVERIFY(!movingAtFinish);
    QVERIFY(rig.waitIdle());
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 1);
    QCOMPARE(rig.safetySpy->count(), 0);
    QVERIFY(!rig.machine->machineState().hasCommunicationError());

    rig.runJobToItsEnd(lines); // and the next one counts its own
}

void TestKorvexMachine::controllerRestarts_data()
{
    QTest::addColumn<bool>("duringJob");
    QTest::newRow("during a job") << true;
    QTest::newRow("at idle") << false;
}

// The port stays open while the controller behind it starts afresh, so the restart can be noticed
// just from the new greeting. A running job then ends with a safety stop; at idle the restart
// raises none.
void TestKorvexMachine::controllerRestarts()
{
    QFETCH(bool, duringJob);
    const FirmwareSimulator::BusyModel model = busyModel();
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    SvgLogCapture log;
    // Accumulated over the snapshots, because a wrongly read flag might be gone again in the final
    // state.
    bool flagged = false; // a flag taken from the greeting
    connect(rig.machine.get(), &KorvexMachine::machineStateDidUpdated, this, [&] {
        const KorvexMachineState state = rig.machine->machineState();
        flagged = flagged || state.isLimitHit() || state.status.badNumber || state.status.powerOff;
    });
    const QStringList lines = slowJob(QList<double>() << 3 << 3 << 3 << 3 << 3, 0, 0);
    if (duringJob) {
        rig.machine->setGCode(lines);
        rig.machine->run();
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isMoving() && rig.sim.waitingLines() > 0, 10000);
        QTest::qWait(500);
    }
    // Taken as the reference before the restart, so that the wait below cannot be satisfied by the
    // greeting of the first connection.
    const qint64 firstGreeting = rig.sim.lastGreetingNs();
    // Announces a different version than before, so finding 1.03 in the state at the end shows
    // that the new greeting was taken over.
    rig.sim.setGreeting(QByteArray("KorvexLaserNano V1.03\r\n"));
    rig.sim.setVersion("1.03");
    rig.sim.restart(300);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.lastGreetingNs() > firstGreeting, 5000);
    const qint64 greeted = rig.sim.lastGreetingNs();
    if (duringJob) {
        // Ended as when its port is lost: the safety stop, no report that it was sent.
        QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 5000);
    }
    QVERIFY(rig.waitIdle());
    QTest::qWait(1500);
    // The finish count stays at 0 in both rows: a job cut off by a restart is not reported as
    // sent.
    QCOMPARE(rig.safetySpy->count(), duringJob ? 1 : 0);
    QCOMPARE(rig.finishSpy->count(), 0);
    QVERIFY(!hostBytesAfter(rig.sim.events(), greeted).contains("G1X")); // not a byte of the old job
    const KorvexMachineState state = rig.machine->machineState();
    QVERIFY(state.isConnected());
    QVERIFY(!state.hasCommunicationError());
    QVERIFY(!flagged);
    QVERIFY(!log.contains(QStringLiteral("Bad Number Error")));
    QCOMPARE(state.status.modelName, QStringLiteral("KorvexLaserNano"));
    QCOMPARE(state.status.firmwareVersion, QStringLiteral("1.03"));

    rig.runJobToItsEnd(lines);
}

void TestKorvexMachine::stopKeptWhileUnplugged_data()
{
    // What runs when the cable is pulled, and whether a stop is owed when it is back.
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("stopOwed");
    QTest::newRow("a job") << "job" << true;
    QTest::newRow("a trace, Stop pressed while unplugged") << "stop" << true;
    QTest::newRow("nothing") << "idle" << false;
}

// The controller keeps executing its buffered lines while the cable is out, so a stop that could
// not be delivered is kept and sent first on reconnection.
void TestKorvexMachine::stopKeptWhileUnplugged()
{
    QFETCH(QString, running);
    QFETCH(bool, stopOwed);
    const FirmwareSimulator::BusyModel model = busyModel();
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    if (running == QLatin1String("job")) {
        rig.machine->setGCode(slowJob(QList<double>() << 6 << 6 << 6 << 6 << 6, 0, 0));
        rig.machine->run();
    } else if (running == QLatin1String("stop")) {
        rig.machine->maintenance(traceText());
    }
    if (running != QLatin1String("idle"))
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isMoving(), 10000);

    rig.sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.disconnectedSpy->count(), 1, 5000);
    // Losing the port raises the safety stop for a job but not for a trace, which is why the trace
    // row needs stop() to be called.
    QCOMPARE(rig.safetySpy->count(), running == QLatin1String("job") ? 1 : 0);
    // Called with no port open: the request has to be remembered until there is one.
    if (running == QLatin1String("stop"))
        rig.machine->stop();
    QTest::qWait(3000);
    QCOMPARE(rig.sim.isMoving(), running != QLatin1String("idle")); // the controller works on
    // Emptied before the cable returns, so the first byte in the log is the first one sent over
    // the new connection.
    rig.sim.clearLog();
    rig.sim.replug();
    QVERIFY(rig.waitConnected(2));
    // The connection is told before the first bytes are through.
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.received().size() >= 2, 5000);
    const QByteArray first = rig.sim.received();
    // With a stop owed the link opens with "!", ahead of the status poll that comes first
    // otherwise. The wait for two bytes is enough for either "!\n" or "?\n".
    QVERIFY2(first.startsWith(stopOwed ? "!" : "?\n"), first.constData());
    QCOMPARE(first.count('!'), stopOwed ? 1 : 0);
    if (stopOwed) {
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim.isMoving(), 1000);
        QVERIFY(rig.sim.isHeld());
    }
    // The controller may still be held by the stop; the resume at the head of the set-up text
    // releases it, so the new job has to run through.
    rig.runJobToItsEnd(slowJob(QList<double>() << 3, 0, 0));
}

// Maintenance moves with the laser power at zero: S0 is put in front, and an upper-case S with
// digits has its value replaced, so S255 and S1000 both become S0. An S without digits and a
// lower-case s pass unchanged.
void TestKorvexMachine::maintenancePowerIsZero()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.clearLog();
    rig.machine->maintenance(QStringList() << QStringLiteral("G1X1Y1S255") << QStringLiteral("G1X2Y2S1000")
                                           << QStringLiteral("G1X3S") << QStringLiteral("G1X4s25"));
    const QByteArray expected = normalised(setupText())
                                + normalised(QStringLiteral("~\nS0\nG1X1Y1S0\nG1X2Y2S0\nG1X3S\nG1X4s25"));
    QTRY_COMPARE_WITH_TIMEOUT(FirmwareSimulator::payloadOf(rig.sim.received()), expected, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 5000);
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.safetySpy->count(), 0);
}

void TestKorvexMachine::chillerOffStopsOncePerJob()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    rig.machine->setGCode(jobLines(300));
    rig.machine->run();
    QVERIFY(rig.waitLines(20));
    // Sets the chiller flag in the simulator's status replies, so the condition takes the whole
    // way through poll, worker and snapshot, unlike in snapshotsAndSafetyStop.
    rig.sim.setStatusFlags("C");
    QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 10000);
    QVERIFY(rig.machine->machineState().isChillerOff());
    QTest::qWait(800); // more snapshots of the same job
    QCOMPARE(rig.safetySpy->count(), 1);
    rig.machine->stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 5000);
}

// A stop by the controller itself is told apart from a requested one: it raises the safety signal
// and no finish, while stop() yields a finish.
void TestKorvexMachine::firmwareStopEndsJob()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    rig.machine->setGCode(jobLines(300));
    rig.machine->run();
    QVERIFY(rig.waitLines(20));
    rig.sim.stopByItself("D"); // the door was opened
    QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 10000);
    QVERIFY(rig.waitIdle());
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 0);
    QCOMPARE(rig.safetySpy->count(), 1);
    QVERIFY(rig.machine->machineState().isDoorOpen());
}

// With no port to write to, the job is answered with one safety stop and no finish, so a caller
// waiting for an end still gets one.
void TestKorvexMachine::jobWithoutMachineIsRefused()
{
    MachineRig rig(false);
    QTest::qWait(100);
    rig.machine->setGCode(jobLines(5));
    rig.machine->run();
    QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 5000);
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 0);
    QCOMPARE(rig.safetySpy->count(), 1);
    QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE));
    QVERIFY(!rig.machine->machineState().isConnected());
}

void TestKorvexMachine::unplugMidJobThenReplug()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    rig.machine->setGCode(jobLines(300));
    rig.machine->run();
    QVERIFY(rig.waitLines(20));

    // Told at once and once: the first end of file on the hung-up line closes
    // the port, so the platform cannot report it at every turn of the
    // machine thread's event loop.
    SvgLogCapture log;
    QElapsedTimer pulled;
    // Minus one stands for not told yet. It lets the handler keep the first disconnected snapshot
    // and makes the later range check fail if none came.
    qint64 toldMs = -1;
    // Owns the connection below. It is declared after the variables the handler captures and after
    // the rig, so it is destroyed first and the handler cannot run on dead locals during teardown.
    QObject context;
    connect(rig.machine.get(), &KorvexMachine::machineStateDidUpdated, &context, [&] {
        if (toldMs < 0 && !rig.machine->machineState().isConnected())
            toldMs = pulled.elapsed();
    });
    // Started before the unplugging, so the measured time includes the detection of the lost line.
    pulled.start();
    rig.sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.disconnectedSpy->count(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.machine->machineState().isConnected(), 5000);
    QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_IDLE));
    QVERIFY2(toldMs >= 0 && toldMs < 1000, qPrintable(QString::number(toldMs)));
    QTest::qWait(300);
    // A log line for each turn of the event loop would add up during the preceding wait; one line
    // shows that the port was closed at the first error.
    QCOMPARE(log.messages().filter(QStringLiteral("!! Device Error Occurred ::")).size(), 1);

    rig.sim.setPacing(0);
    rig.sim.replug();
    QVERIFY(rig.waitConnected(2));
    QCOMPARE(rig.disconnectedSpy->count(), 1);
    rig.sim.clearLog();
    rig.machine->maintenance(QStringLiteral("G0X9Y9"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.lines().contains("G0X9Y9"), 10000);
    // Nothing of the lost job came back.
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()),
             normalised(setupText()) + normalised(QStringLiteral("~\nS0\nG0X9Y9")));
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 1); // the maintenance text only
    QCOMPARE(rig.safetySpy->count(), 1);
}

// Deleting the facade in mid-job has to send the stop, close the port and end the worker before
// the destructor returns, instead of leaving the controller running or first sending the rest of
// the job.
void TestKorvexMachine::deletingMidJobStopsMachine()
{
    MachineRig rig;
    QVERIFY(rig.waitConnected());
    rig.sim.setPacing(3000);
    const QStringList lines = jobLines(300);
    rig.machine->setGCode(lines);
    rig.machine->run();
    QVERIFY(rig.waitLines(20));

    QElapsedTimer timer;
    timer.start();
    // The spies watch the machine, so they are released before it is.
    rig.connectedSpy.reset();
    rig.disconnectedSpy.reset();
    rig.finishSpy.reset();
    rig.safetySpy.reset();
    rig.rateSpy.reset();
    rig.machine.reset();
    QVERIFY(timer.elapsed() < 10000); // a hang, not a slow machine; the payload check below catches a finished job
    QTRY_VERIFY_WITH_TIMEOUT(!rig.sim.isHostConnected(), 2000); // the port was closed on return
    const QByteArray received = rig.sim.received();
    QVERIFY(received.endsWith("!\n"));
    // A "~" after the last "!" would resume the controller, so the stop has to remain the final
    // word.
    QVERIFY(!received.mid(received.lastIndexOf('!')).contains('~'));
    // The received payload includes the set-up text and is still shorter than the job alone, which
    // shows that the job was cut short.
    QVERIFY(FirmwareSimulator::payloadOf(received).size() < normalised(lines.join(QLatin1Char('\n'))).size());
}

void TestKorvexMachine::deletingDuringGreetingWaitIsQuick()
{
    FirmwareSimulator sim;
    sim.setGreeting(QList<QByteArray>()); // silent: the worker waits for a greeting
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    // Default options in place of testOptions(), because the long greeting wait is exactly what
    // the deletion has to interrupt.
    MachineLinkOptions options;
    options.portProvider = ports; // the firmware's own timing: 30 s for the greeting
    std::unique_ptr<KorvexMachine> machine(new KorvexMachine(options));
    // An open port means that the worker has passed its search; with a silent controller it now
    // stands in the greeting wait.
    QTRY_VERIFY_WITH_TIMEOUT(sim.isHostConnected(), 10000);
    QElapsedTimer timer;
    timer.start();
    machine.reset();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()))); // the firmware waits 30 s for a greeting
    QTRY_VERIFY_WITH_TIMEOUT(!sim.isHostConnected(), 2000);
}

// The machine classes need an event loop but no widgets, so a QCoreApplication is enough and no
// display is required.
QTEST_GUILESS_MAIN(TestKorvexMachine)
#include "tst_korvexMachine.moc"
