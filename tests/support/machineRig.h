// A machine facade on its own thread, pointed at one firmware simulator over
// a real pseudo-terminal, and the jobs the machine tests send it.
#ifndef MACHINERIG_H
#define MACHINERIG_H

#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "machine/korvexMachine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

inline MachineLinkOptions testOptions(std::shared_ptr<SimulatedPorts> ports)
{
    MachineLinkOptions options;
    options.portProvider = std::move(ports);
    options.timing.greetingWaitMs = 3000;
    options.timing.checkFirstWaitMs = 50;
    options.timing.checkReplyWaitMs = 1000;
    return options;
}

inline QByteArray normalised(const QString &text)
{
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    return (t.trimmed() + QLatin1Char('\n')).toUtf8();
}

// A job as the main window hands it over: parameter lines, then the document.
inline QStringList jobLines(int moves)
{
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n") << QStringLiteral("~\nG30\n")
          << QStringLiteral("G90\nM80\n") << QStringLiteral("S0\nG1F3000\n");
    for (int i = 1; i <= moves; ++i)
        lines << QStringLiteral("G1X%1Y%2\nS255").arg(i % 250).arg((i * 7) % 200);
    lines << QStringLiteral("M81\nS0\nG0X0Y0\n");
    return lines;
}

inline QString setupText() { return QStringLiteral("~\nS0\n~\nM96X400Y800"); }

// A controller with room for a few slow moves only.
inline FirmwareSimulator::BusyModel busyModel()
{
    FirmwareSimulator::BusyModel model;
    model.receiveBufferBytes = 128;
    model.plannerDepth = 4;
    return model;
}

// A job of slow moves at 100 mm/min (0.6 s a millimetre): along x by each
// of alongX, then tiny steps (a few milliseconds each), then down by downY.
inline QStringList slowJob(const QList<double> &alongX, int tinySteps, double downY)
{
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n") << QStringLiteral("G90\nM80\n")
          << QStringLiteral("S0\nG1F100\n");
    double x = 0;
    for (double mm : alongX) {
        x += mm;
        lines << QStringLiteral("G1X%1Y0\nS255").arg(x);
    }
    for (int i = 1; i <= tinySteps; ++i)
        lines << QStringLiteral("G1X%1Y%2").arg(x).arg(i % 2 ? 0.01 : 0);
    if (downY > 0)
        lines << QStringLiteral("G1X%1Y%2").arg(x).arg(downY);
    lines << QStringLiteral("M81\nS0\nG0X0Y0\n");
    return lines;
}

// Raster rows of dots at 600 mm/min, 2.7 s a row with run-up and run-out.
inline QStringList rasterJob(int rows, int dots)
{
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n") << QStringLiteral("G90\nM80\n")
          << QStringLiteral("S0\nG1F600\n") << QStringLiteral("G00X10.00Y10.00\nG08P0.2822\nG08X5.00Z0\nG08N0\nS255\n");
    for (int row = 0; row < rows; ++row)
        lines << QStringLiteral("G8 R%1\nG8 D%2\nG8 N0\n").arg(row % 2).arg(QString(dots, QLatin1Char('1')));
    lines << QStringLiteral("\n~\n") << QStringLiteral("M81\nS0\nG0X0Y0\n");
    return lines;
}

// An outline trace at 300 mm/min, twice round, edges of 2 s each: more
// moves than the busy controller's planner holds.
inline QString traceText()
{
    return QStringLiteral("G90\nG1F300\nG1X10Y0\nG1X10Y10\nG1X0Y10\nG1X0Y0\nG1X10Y0\nG1X10Y10\nG1X0Y10\nG1X0Y0");
}

// The host's bytes written after a moment of the simulator's clock.
inline QByteArray hostBytesAfter(const QVector<FirmwareSimulator::Event> &events, qint64 ns)
{
    QByteArray bytes;
    for (const FirmwareSimulator::Event &e : events) {
        if (e.fromHost && e.ns > ns)
            bytes += e.byte;
    }
    return bytes;
}

// The longest stretch in which the simulator sent the host nothing.
inline qint64 longestSilenceMs(const QVector<FirmwareSimulator::Event> &events)
{
    qint64 longest = 0;
    qint64 last = events.isEmpty() ? 0 : events.first().ns;
    for (const FirmwareSimulator::Event &e : events) {
        if (e.fromHost)
            continue;
        longest = qMax(longest, e.ns - last);
        last = e.ns;
    }
    return longest / 1000000;
}


// A facade on its machine thread, pointed at one simulator.
struct MachineRig {
    FirmwareSimulator sim;
    std::shared_ptr<SimulatedPorts> ports = std::make_shared<SimulatedPorts>();
    std::unique_ptr<KorvexMachine> machine;
    std::unique_ptr<QSignalSpy> connectedSpy, disconnectedSpy, finishSpy, safetySpy, rateSpy;

    // busy: the simulator takes its time as a controller does (setBusy);
    // otherwise it makes its moves in no time, and the link is told so.
    explicit MachineRig(bool withMachine = true, const FirmwareSimulator::BusyModel *busy = nullptr)
    {
        if (withMachine)
            ports->addSimulator(&sim);
        MachineLinkOptions options = testOptions(ports);
        if (busy)
            sim.setBusy(*busy);
        else
            options.timing.moveTimeShare = 0.0;
        machine.reset(new KorvexMachine(options));
        machine->setM96Parameters(400, 800);
        connectedSpy.reset(new QSignalSpy(machine.get(), SIGNAL(connected())));
        disconnectedSpy.reset(new QSignalSpy(machine.get(), SIGNAL(disconnected())));
        finishSpy.reset(new QSignalSpy(machine.get(), SIGNAL(sendGCodeDidFinished())));
        safetySpy.reset(new QSignalSpy(machine.get(), SIGNAL(stopProcessBySafetyWarning())));
        rateSpy.reset(new QSignalSpy(machine.get(), SIGNAL(processRateUpdated(qreal,qreal))));
    }

    bool waitConnected(int count = 1)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && (connectedSpy->count() < count || !machine->machineState().isConnected()))
            QTest::qWait(10);
        return connectedSpy->count() == count && machine->machineState().isConnected();
    }

    // The lines of texts the simulator has taken since its log was cleared:
    // the link check's and the idle polls are none of them.
    int textLines() const
    {
        const QList<QByteArray> lines = sim.lines();
        return int(std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l != "?"; }));
    }

    bool waitLines(int count)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && textLines() < count)
            QTest::qWait(10);
        return textLines() >= count;
    }

    // Holds the machine thread for ms, its reads, writes and reports with
    // it, as a loaded computer may.
    void stallMachineThread(int ms)
    {
        QObject *stall = new QObject;
        stall->moveToThread(machine->findChild<QThread *>());
        QMetaObject::invokeMethod(stall, [stall, ms] {
            QThread::msleep(ulong(ms));
            stall->deleteLater();
        }, Qt::QueuedConnection);
    }

    bool waitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && machine->machineState().getProcessMode() != PROCESS_MODE_IDLE)
            QTest::qWait(10);
        return machine->machineState().getProcessMode() == PROCESS_MODE_IDLE;
    }

    // Runs a job on the busy simulator: it must go out byte for byte after the
    // set-up text, and be reported done once, after its last move and within
    // a few seconds of it: the three polls a second apart that see the head
    // stand and the next report take three or four, an answer still counted
    // as owed would take the 10 s after which it is given up.
    void runJobToItsEnd(const QStringList &lines)
    {
        const QByteArray expected = normalised(setupText()) + normalised(lines.join(QLatin1Char('\n')));
        const int finishes = finishSpy->count();
        bool movingAtFinish = false;
        int waitingAtFinish = 0;
        QObject context;
        QObject::connect(machine.get(), &KorvexMachine::sendGCodeDidFinished, &context, [&] {
            movingAtFinish = movingAtFinish || sim.isMoving();
            waitingAtFinish = qMax(waitingAtFinish, sim.waitingLines());
        });
        machine->setGCode(lines);
        sim.clearLog();
        machine->run();
        QTRY_VERIFY_WITH_TIMEOUT(FirmwareSimulator::payloadOf(sim.received()) == expected && !sim.isMoving()
                                     && sim.waitingLines() == 0,
                                 60000);
        QElapsedTimer stood;
        stood.start();
        QTRY_COMPARE_WITH_TIMEOUT(finishSpy->count(), finishes + 1, 20000);
        QVERIFY2(stood.elapsed() < 8000, qPrintable(QString::number(stood.elapsed())));
        QVERIFY(!movingAtFinish);
        QCOMPARE(waitingAtFinish, 0);
        QVERIFY(waitIdle());
        QCOMPARE(FirmwareSimulator::payloadOf(sim.received()), expected);
        QVERIFY(!machine->machineState().hasCommunicationError());
    }
};

#endif
