// Streams a large vector job and a large raster job through SerialManager to
// the firmware simulator on a pseudo-terminal, ticking like the machine
// thread (one service step, then 5 ms), once instantly and once with the
// simulator paced at the line rate of 115200 baud (11,520 bytes/s).
//
// Usage: bench_serial [kilobytes per job, default 100]
#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "machine/serialManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

const double kLineBytesPerSecond = 11520.0;

// The text is pure ASCII, so its length in characters is also its length in bytes. The loop stops
// once the target is reached and the closing lines come on top, so the job ends slightly longer
// than asked.
QString vectorJob(int bytes)
{
    QString job = QStringLiteral("~\nG30\nG90\nM80\n");
    int i = 0;
    while (job.size() < bytes) {
        if (i % 40 == 0)
            job += QStringLiteral("S0\nG0X%1Y%2\nG1F3000\nS255\n").arg(i % 290).arg(i % 220);
        // Multiplying and wrapping scatters the points yet keeps them the same on every run: i = 3
        // gives 111 and 159, so X11.10Y15.90. X stays below 290 and Y below 220.
        job += QStringLiteral("G1X%1Y%2\n")
                   .arg(QString::number((i * 37 % 2900) / 10.0, 'f', 2))
                   .arg(QString::number((i * 53 % 2200) / 10.0, 'f', 2));
        ++i;
    }
    return job + QStringLiteral("M81\nS0\nG0X0Y0\n");
}

// Rows in the raster dialect: at most 59 pixels per data line.
QString rasterJob(int bytes)
{
    QString job = QStringLiteral("~\nG30\nG90\nM80\nS0\nG1F3000\nG00X10.00Y20.00\nG08P0.1000\nG08X5.00Z0\nG08N0\nS255\n");
    int row = 0;
    while (job.size() < bytes) {
        job += (row % 2 == 0) ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n");
        // Six parts of 59 pixels make a row of 354. Each line is 4 characters of prefix, 59 pixels
        // and a newline, 64 bytes in all, which is exactly the credit of one grant.
        for (int part = 0; part < 6; ++part) {
            QString data;
            // Two pixels in five are set: row 0, part 0 repeats 10010, and the row and part
            // numbers shift that pattern.
            for (int k = 0; k < 59; ++k)
                data += ((k * 7 + row * 3 + part) % 5 < 2) ? QLatin1Char('1') : QLatin1Char('0');
            job += QStringLiteral("G8 D") + data + QLatin1Char('\n');
        }
        job += QStringLiteral("G8 N0\n");
        ++row;
    }
    return job + QStringLiteral("M81\nS0\nG0X0Y0\n");
}

struct Result {
    qint64 bytes = 0;
    double seconds = 0;
    double longestGapMs = 0;
    double meanGapMs = 0;
    int ticks = 0;
    bool complete = false;
    int maxPerGrant = 0;
};

Result stream(const QString &job, int pacing)
{
    Result result;
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    ST_SERIAL_TIMING timing;
    timing.greetingWaitMs = 5000;
    timing.checkFirstWaitMs = 50;
    manager.setTiming(timing);
    if (!manager.connectPort(SimulatedPorts::machineDescription()) || !manager.communicationCheck()) {
        std::fprintf(stderr, "no link to the simulator\n");
        return result;
    }
    // Pacing and the cleared log come after the link check, so the exchange that opens the link is
    // neither slowed nor counted in the events read below.
    sim.setPacing(pacing);
    sim.clearLog();

    const int lines = job.count(QLatin1Char('\n'));
    manager.queue_gcode_line(job);

    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // The timer is rearmed at the end of a tick, so the period is the service step plus 5 ms and
    // ticks cannot pile up.
    tick.setSingleShot(true);
    QElapsedTimer guard;
    guard.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        manager.serviceQueue();
        ++result.ticks;
        // An empty queue is not enough: the job must also be inactive, and at least as many lines
        // must have come back as the job has newlines.
        const bool done = manager.isQueueEmpty() && !manager.isJobActive() && manager.receivedLineCount() >= lines;
        // A stalled run is cut off after ten minutes. Its figures are still worked out, and the
        // payload comparison decides whether it counts as complete.
        if (done || guard.elapsed() > 600000)
            loop.quit();
        else
            tick.start(5);
    });
    tick.start(0);
    loop.exec();

    const QVector<FirmwareSimulator::Event> events = sim.events();
    qint64 first = -1;
    qint64 last = -1;
    for (const FirmwareSimulator::Event &e : events) {
        if (e.fromHost && e.byte != 0x14 && e.byte != '?') {
            if (first < 0)
                first = e.ns;
            last = e.ns;
        }
    }
    const QByteArray payload = FirmwareSimulator::payloadOf(sim.received());
    result.bytes = payload.size();
    result.complete = payload == (job.trimmed() + QLatin1Char('\n')).toUtf8();
    result.seconds = (last - first) / 1e9;
    result.longestGapMs = FirmwareSimulator::longestGrantGapNs(events, first, last) / 1e6;
    result.maxPerGrant = FirmwareSimulator::auditCredit(events).maxBytesPerGrant;

    // Mean time from a grant to the next chunk while the job streams.
    qint64 total = 0;
    int count = 0;
    qint64 grantAt = -1;
    for (const FirmwareSimulator::Event &e : events) {
        if (e.ns < first || e.ns > last)
            continue;
        if (!e.fromHost && e.byte == 0x12) {
            // Only the oldest unanswered grant is kept. With grants at 10 and 12 ms and the next
            // chunk at 15 ms, the gap is 5 ms; the rest of the chunk adds nothing because grantAt
            // is back at -1.
            if (grantAt < 0)
                grantAt = e.ns;
        } else if (e.fromHost && e.byte != 0x14 && grantAt >= 0) {
            total += e.ns - grantAt;
            ++count;
            grantAt = -1;
        }
    }
    result.meanGapMs = count ? total / 1e6 / count : 0;
    return result;
}

void report(const char *name, const char *mode, const Result &r)
{
    const double rate = r.seconds > 0 ? r.bytes / r.seconds : 0;
    const double perTwoTicks = r.ticks > 0 ? 2.0 * r.bytes / r.ticks : 0;
    std::printf("%-7s %-8s %8lld B %7.2f s %8.0f B/s  link %5.1f %%  %5.1f B per 2 ticks  "
                "grant->chunk mean %5.2f ms, longest %6.2f ms  max/grant %d  %s\n",
                name, mode, static_cast<long long>(r.bytes), r.seconds, rate, 100.0 * rate / kLineBytesPerSecond,
                perTwoTicks, r.meanGapMs, r.longestGapMs, r.maxPerGrant, r.complete ? "ok" : "INCOMPLETE");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt() gives 0 for text that is not a number, and qMax raises that and negative sizes to 1.
    const int kilobytes = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const QString vector = vectorJob(kilobytes * 1024);
    const QString raster = rasterJob(kilobytes * 1024);
    std::printf("tick: one service step, then 5 ms; credit 64 bytes per grant; line %.0f B/s\n", kLineBytesPerSecond);
    report("vector", "instant", stream(vector, 0));
    report("raster", "instant", stream(raster, 0));
    report("vector", "11520/s", stream(vector, int(kLineBytesPerSecond)));
    report("raster", "11520/s", stream(raster, int(kLineBytesPerSecond)));
    return 0;
}
