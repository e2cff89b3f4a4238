// A controller that takes its time still working through a job whose text
// has all been written: safety stops, holds, a second start.
#include "machineRig.h"
#include "svgLogCapture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>

class TestBusyJobTail : public QObject
{
    Q_OBJECT
private slots:
    void tailOfBusyJob_data();
    void tailOfBusyJob();
};

void TestBusyJobTail::tailOfBusyJob_data()
{
    // What happens while the machine still works through a job whose text
    // has all been written.
    QTest::addColumn<QString>("event");
    // "slow": three moves of 1.8 s; "back": the cut comes back over itself,
    // every line long answered; "square": passes round a square whose corner
    // is where the job ends, every line answered 8 s before the last move.
    QTest::addColumn<QString>("job");
    QTest::newRow("chiller off") << "chiller" << "slow";
    QTest::newRow("chiller off as the cut comes back over itself") << "chiller" << "back";
    QTest::newRow("the machine stops by itself") << "own stop" << "slow";
    QTest::newRow("second start") << "start" << "slow";
    QTest::newRow("second start after the safety stop") << "start after safety" << "slow";
    // Held for longer than a head at rest once took to end the job, a chiller
    // off after it: the job runs on and its safety stops are watched.
    QTest::newRow("the door held open 15 s, then the chiller off") << "door" << "back";
    QTest::newRow("held 15 s without a letter, then to its end") << "hold" << "back";
    QTest::newRow("held silently where the job ends, moves still to come") << "hold" << "square";
}

void TestBusyJobTail::tailOfBusyJob()
{
    QFETCH(QString, event);
    QFETCH(QString, job);
    FirmwareSimulator::BusyModel model = busyModel();
    if (job != QLatin1String("slow"))
        model.plannerDepth = 16;
    MachineRig rig(true, &model);
    QVERIFY(rig.waitConnected());
    const QStringList lines = job == QLatin1String("back")     ? FirmwareSimulator::thereAndBackJob(18, 0.05, 5, false)
                              : job == QLatin1String("square") ? FirmwareSimulator::squareJob(0.5, 6)
                                                               : slowJob(QList<double>() << 3 << 3 << 3, 0, 0);
    const QByteArray expected = normalised(setupText()) + normalised(lines.join(QLatin1Char('\n')));
    rig.machine->setGCode(lines);
    SvgLogCapture log;
    rig.sim.clearLog();
    rig.machine->run();
    QTRY_COMPARE_WITH_TIMEOUT(FirmwareSimulator::payloadOf(rig.sim.received()), expected, 10000);
    if (job == QLatin1String("square")) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.waitingLines() == 0, 10000);
        QElapsedTimer looking;
        looking.start();
        while (std::hypot(rig.sim.headX(), rig.sim.headY()) > 0.03 && looking.elapsed() < 3000)
            QTest::qWait(1);
        rig.sim.holdHead("");
        QVERIFY(std::hypot(rig.sim.headX(), rig.sim.headY()) <= 0.03);
        QVERIFY(rig.sim.plannedEndNs() - FirmwareSimulator::nowNs() > 4000000000LL);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 3500) { // longer than a head at rest at the end takes
            QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_JOB));
            QCOMPARE(rig.finishSpy->count(), 0);
            QTest::qWait(100);
        }
        rig.sim.releaseHead();
    } else if (job == QLatin1String("back")) {
        // Every line taken long ago, the last 2.5 s of moves ahead.
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.waitingLines() == 0
                                     && rig.sim.plannedEndNs() - FirmwareSimulator::nowNs() < 2500000000LL,
                                 20000);
    } else {
        QTest::qWait(1500); // past the first report after the text went out
    }
    QVERIFY(rig.sim.isMoving());
    QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_JOB));

    if (event == QLatin1String("door") || event == QLatin1String("hold")) {
        if (job != QLatin1String("square")) { // the square was held above
            rig.sim.holdHead(event == QLatin1String("door") ? "D" : "");
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 15000) {
                QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_JOB));
                QCOMPARE(rig.finishSpy->count(), 0);
                QTest::qWait(100);
            }
            QCOMPARE(rig.machine->machineState().isDoorOpen(), event == QLatin1String("door"));
            rig.sim.releaseHead();
            QTRY_VERIFY_WITH_TIMEOUT(!rig.machine->machineState().isDoorOpen(), 3000);
        }
        QTest::qWait(300);
        QVERIFY(rig.sim.isMoving());
        QCOMPARE(rig.machine->machineState().getProcessMode(), int(PROCESS_MODE_JOB));
        if (event == QLatin1String("door")) {
            rig.sim.setStatusFlags("C");
            QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 3000);
            QVERIFY(rig.sim.isMoving());
        } else {
            bool movingAtFinish = false;
            QObject context;
            connect(rig.machine.get(), &KorvexMachine::sendGCodeDidFinished, &context,
                    [&] { movingAtFinish = rig.sim.isMoving(); });
            QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 20000);
            QVERIFY(!movingAtFinish);
            QVERIFY(rig.waitIdle());
            QCOMPARE(rig.safetySpy->count(), 0);
            QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()), expected);
            return;
        }
    }
    if (event == QLatin1String("chiller") || event == QLatin1String("start after safety")) {
        rig.sim.setStatusFlags("C");
        QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 3000);
        QVERIFY(rig.sim.isMoving());
        QCOMPARE(rig.finishSpy->count(), 0); // nothing said the job was done
    } else if (event == QLatin1String("own stop")) {
        rig.sim.stopByItself("D"); // the door was opened
        QTRY_COMPARE_WITH_TIMEOUT(rig.safetySpy->count(), 1, 3000);
        QVERIFY(rig.waitIdle());
        QTest::qWait(1300);
        QCOMPARE(rig.finishSpy->count(), 0);
        QCOMPARE(rig.safetySpy->count(), 1);
        return;
    }
    if (event.startsWith(QLatin1String("start"))) {
        const int reports = rig.rateSpy->count();
        rig.machine->run();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Job refused: a job is already running.")), 3000);
        QTest::qWait(1100);
        for (int i = reports; i < rig.rateSpy->count(); ++i)
            QVERIFY(rig.rateSpy->at(i).at(0).toReal() > 0.0); // no bar back at 0
        QCOMPARE(rig.safetySpy->count(), event == QLatin1String("start") ? 0 : 1); // no second safety stop
    }
    if (event == QLatin1String("start")) {
        QTRY_COMPARE_WITH_TIMEOUT(rig.finishSpy->count(), 1, 15000);
        QVERIFY(!rig.sim.isMoving());
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.rateSpy->last().at(0).toReal(), 1.0);
    } else {
        rig.machine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.isHeld() && !rig.sim.isMoving(), 3000);
        QVERIFY(rig.waitIdle());
    }
    QCOMPARE(FirmwareSimulator::payloadOf(rig.sim.received()).left(expected.size()), expected);
    QVERIFY(!FirmwareSimulator::payloadOf(rig.sim.received()).mid(expected.size()).contains("G1X"));
}

QTEST_GUILESS_MAIN(TestBusyJobTail)
#include "tst_busyJobTail.moc"
