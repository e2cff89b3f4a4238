// A job streamed to a controller that takes its time, over a real
// pseudo-terminal and a real machine thread: when it is reported over.
#include "machineRig.h"

#include <QtTest>

class TestBusyJobEnd : public QObject
{
    Q_OBJECT
private slots:
    void busyFirmwareJobEndsWhenTheHeadStops_data();
    void busyFirmwareJobEndsWhenTheHeadStops();
};

void TestBusyJobEnd::busyFirmwareJobEndsWhenTheHeadStops_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("plannerDepth");
    QTest::addColumn<bool>("longSilence"); // the controller says nothing for over 10 s while text waits
    QTest::addColumn<bool>("stalled");     // the machine thread is held now and then while the head runs
    // A 12 s move keeps planner and receive buffer full; the last move runs
    // 3 s after every line has been answered.
    QTest::newRow("slow moves") << slowJob(QList<double>() << 20, 30, 5) << 4 << true << false;
    // The last row is engraved after its line has been answered.
    QTest::newRow("raster rows") << rasterJob(3, 59) << 4 << false << false;
    // Every line is answered while 16 moves of 0.6 s (0.05 mm at 5 mm/min)
    // are still to come; the head passes each point of the line twice in a
    // round of 1.2 s, so two polls a second apart find it at the same place.
    QTest::newRow("there and back at a slow feed")
        << FirmwareSimulator::thereAndBackJob(18, 0.05, 5, false) << 16 << false << false;
    // The same without a known end point: only the head's rest tells.
    QTest::newRow("there and back, relative moves")
        << FirmwareSimulator::thereAndBackJob(18, 0.05, 5, true) << 16 << false << false;
    // The link's thread held up to 0.9 s now and then: answers read late,
    // polls put off.
    QTest::newRow("there and back, the link's reads held")
        << FirmwareSimulator::thereAndBackJob(18, 0.05, 5, false) << 16 << false << true;
    // Passes of about one poll gap round a square with a corner on the end
    // point: polls in step with them find the head there again and again
    // while the last four passes are still to come.
    QTest::newRow("a square on the end point, passes of 1.0056 s")
        << FirmwareSimulator::squareJob(0.2514, 24) << 16 << false << false;
    QTest::newRow("a square on the end point, passes of 1.0085 s")
        << FirmwareSimulator::squareJob(0.252125, 24) << 16 << false << false;
}

void TestBusyJobEnd::busyFirmwareJobEndsWhenTheHeadStops()
{
    QFETCH(QStringList, lines);
    QFETCH(int, plannerDepth);
    QFETCH(bool, longSilence);
    QFETCH(bool, stalled);
    FirmwareSimulator::BusyModel model = busyModel();
    model.plannerDepth = plannerDepth;
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    const QByteArray expected = normalised(setupText()) + normalised(lines.join(QLatin1Char('\n')));
    rig.machine->setGCode(lines);

    bool errorShown = false;
    int tailStates = 0;     // every line answered, the head still moving
    int tailStatesIdle = 0; // ... and yet the job over
    connect(rig.machine.get(), &KorvexMachine::machineStateDidUpdated, this, [&] {
        const KorvexMachineState state = rig.machine->machineState();
        errorShown = errorShown || state.hasCommunicationError();
        if (rig.sim.isMoving() && rig.sim.waitingLines() == 0
            && FirmwareSimulator::payloadOf(rig.sim.received()) == expected) {
            ++tailStates;
            if (state.getProcessMode() != PROCESS_MODE_JOB)
                ++tailStatesIdle;
        }
    });
    bool movingAtFinish = true;
    int waitingAtFinish = -1;
    qint64 finishAfterLastMoveMs = -1;
    connect(rig.machine.get(), &KorvexMachine::sendGCodeDidFinished, this, [&] {
        movingAtFinish = rig.sim.isMoving();
        waitingAtFinish = rig.sim.waitingLines();
        finishAfterLastMoveMs = (FirmwareSimulator::nowNs() - rig.sim.plannedEndNs()) / 1000000;
    });
    // Held for a fifth to nine tenths of a second, every 0.6 to 1.6 s, while the head runs.
    QRandomGenerator random(58);
    QTimer staller;
    staller.setSingleShot(true);
    connect(&staller, &QTimer::timeout, this, [&] {
        if (rig.sim.isMoving())
            rig.stallMachineThread(random.bounded(200, 900));
        staller.start(random.bounded(600, 1600));
    });
    if (stalled)
        staller.start(500);

    rig.sim.clearLog();
    rig.rateSpy->clear();
    rig.machine->run();
    QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 60000);
    staller.stop();
    QVERIFY(!errorShown);
    QVERIFY(!movingAtFinish);
    QCOMPARE(waitingAtFinish, 0);
    // Within a few seconds of the last move: three polls a second apart that
    // find the head at rest, and the next report; not the 10 s after which a
    // lost answer is given up.
    QVERIFY2(finishAfterLastMoveMs < 8000, qPrintable(QString::number(finishAfterLastMoveMs)));
    QVERIFY(rig.waitIdle());
    QVERIFY2(tailStates >= 5, qPrintable(QString::number(tailStates)));
    QCOMPARE(tailStatesIdle, 0);
    if (longSilence)
        QVERIFY2(longestSilenceMs(rig.sim.events()) > 10000,
                 qPrintable(QString::number(longestSilenceMs(rig.sim.events()))));
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()), expected);
    QCOMPARE(rig.sim.bufferOverflows(), 0);
    QCOMPARE(rig.rateSpy->last().at(0).toReal(), 1.0);
    const int reports = rig.rateSpy->count();
    QTest::qWait(1300);
    QCOMPARE(rig.finishSpy->count(), 1);
    QCOMPARE(rig.rateSpy->count(), reports);
    QCOMPARE(rig.safetySpy->count(), 0);
}

QTEST_GUILESS_MAIN(TestBusyJobEnd)
#include "tst_busyJobEnd.moc"
