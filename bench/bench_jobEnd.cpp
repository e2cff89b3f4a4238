// How long after the machine's last move a job is reported done: the
// machine facade on its own thread streams jobs to the busy firmware
// simulator (16 moves of planner) over a pseudo-terminal, and each run
// gives the time from the end of the last planned move to the report that
// the job was sent, and whether the head still moved at that report.
//
// Usage: bench_jobEnd [runs per job, default 5] [first letters of the jobs to run]
// Run it beside busy processes to see the times on a loaded machine.
#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "machine/korvexMachine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QStringList opening(int feed)
{
    return QStringList() << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n")
                         << QStringLiteral("G90\nM80\n") << QStringLiteral("S0\nG0X10Y10\n")
                         << QStringLiteral("G1F%1\nS255").arg(feed);
}

// Straight moves of mm each along x at feed, then the return to the origin.
QStringList straight(int moves, double mm, int feed)
{
    QStringList lines = opening(feed);
    for (int i = 1; i <= moves; ++i)
        lines << QStringLiteral("G1X%1Y10").arg(10 + i * mm);
    return lines << QStringLiteral("M81\nS0\nG0X0Y0\n");
}

QStringList raster(int rows, int dots)
{
    QStringList lines = opening(600);
    lines << QStringLiteral("G00X10.00Y10.00\nG08P0.2822\nG08X5.00Z0\nG08N0\nS255\n");
    for (int row = 0; row < rows; ++row)
        lines << QStringLiteral("G8 R%1\nG8 D%2\nG8 N0\n").arg(row % 2).arg(QString(dots, QLatin1Char('1')));
    return lines << QStringLiteral("M81\nS0\nG0X0Y0\n");
}

struct Run {
    double lagMs = -1;   // from the end of the last move to the report
    bool early = false;  // reported while the head still moved
};

Run runJob(KorvexMachine &machine, FirmwareSimulator &sim, const QStringList &lines)
{
    Run run;
    QEventLoop loop;
    QObject context;
    QObject::connect(&machine, &KorvexMachine::sendGCodeDidFinished, &context, [&] {
        run.early = sim.isMoving();
        run.lagMs = (FirmwareSimulator::nowNs() - sim.plannedEndNs()) / 1e6;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(180000);
    machine.setGCode(lines);
    sim.clearLog(); // its logs grow with every run otherwise
    machine.run();
    loop.exec();
    // Until the link is idle again, so that the next job is taken.
    QElapsedTimer idle;
    idle.start();
    while (machine.machineState().getProcessMode() != PROCESS_MODE_IDLE && idle.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    FirmwareSimulator sim;
    FirmwareSimulator::BusyModel model;
    model.plannerDepth = 16;
    sim.setBusy(model);
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    MachineLinkOptions options;
    options.portProvider = ports;
    options.timing.greetingWaitMs = 3000;
    options.timing.checkFirstWaitMs = 50;
    options.timing.checkReplyWaitMs = 1000;
    KorvexMachine machine(options);
    machine.setM96Parameters(400, 800);
    QElapsedTimer wait;
    wait.start();
    while (!machine.machineState().isConnected() && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!machine.machineState().isConnected()) {
        std::fprintf(stderr, "no link to the simulator\n");
        return 1;
    }

    struct Job {
        const char *name;
        QStringList lines;
    };
    const QList<Job> jobs{
        {"straight, 20 x 1 mm at F300", straight(20, 1, 300)},
        {"there and back, 18 x 0.05 mm at F5", FirmwareSimulator::thereAndBackJob(18, 0.05, 5, false)},
        {"the same in relative moves", FirmwareSimulator::thereAndBackJob(18, 0.05, 5, true)},
        {"raster, 3 rows", raster(3, 59)},
        {"square on the end, passes of 1.0056 s", FirmwareSimulator::squareJob(0.2514, 24)},
        {"square on the end, passes of 1.0070 s", FirmwareSimulator::squareJob(0.25175, 24)},
        {"square on the end, passes of 1.0085 s", FirmwareSimulator::squareJob(0.252125, 24)},
    };
    std::printf("time from the end of the last move to the report that the job was sent, %d runs each\n", runs);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Job &job : jobs) {
        if (!QString::fromLatin1(job.name).startsWith(only))
            continue;
        QVector<double> lags;
        int early = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = runJob(machine, sim, job.lines);
            if (run.lagMs < 0) {
                std::printf("%-36s run %d: no report within 180 s\n", job.name, i + 1);
                continue;
            }
            lags << run.lagMs;
            early += run.early;
        }
        std::sort(lags.begin(), lags.end());
        if (lags.isEmpty())
            continue;
        std::printf("%-36s min %6.0f ms  median %6.0f ms  max %6.0f ms  reported while moving: %d\n", job.name,
                    lags.first(), lags.at(lags.size() / 2), lags.last(), early);
        std::fflush(stdout);
    }
    return 0;
}
