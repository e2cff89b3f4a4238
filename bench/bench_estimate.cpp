// Processing-time estimate of a raster job of 1,000,000 G-code lines: time and
// memory of the estimate itself, and of the round trip through the estimate
// thread.
#include "transfer/processTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

// Peak resident memory in kB since the last reset.
qint64 peakKb()
{
    // Only Linux offers this file; elsewhere the open fails and the result is -1.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The line holds the name, blanks, a number and a unit, such as "VmHWM:   12345 kB".
        // Cutting six characters and trimming leaves the number as the first field.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 here makes the kernel lower the recorded peak to the memory now in use. If the
    // file can't be written, the older peak stays.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The job as the main window hands it over: parameter lines, the document's
// framing and one raster item 200 px wide, every tenth row blank.
QString rasterJob(int targetLines, int *linesOut)
{
    const int width = 200;
    QStringList entries;
    entries << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n");
    entries << QStringLiteral("~\nG30\n") << QStringLiteral("G90\nM80\n");
    entries << QStringLiteral("S0\n") << QStringLiteral("G1F3000\n") << QStringLiteral("G00X20.00Y30.00\n")
            << QStringLiteral("G08P0.1000\n") << QStringLiteral("G08X5.00Z0\n") << QStringLiteral("G08N0\n")
            << QStringLiteral("S255\n");
    bool forward = true;
    // Two places are kept for the closing entries. The count is checked once per row, and a full
    // row adds six entries, so the job can end up to five entries above the target.
    for (int row = 0; entries.size() < targetLines - 2; ++row) {
        if (row % 10 == 9) {
            entries << QStringLiteral("G00X20.00Y%1\n").arg(30.0 + row * 0.1, 0, 'f', 2);
            forward = true;
            continue;
        }
        entries << (forward ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n"));
        QString data = QStringLiteral("G8 D");
        for (int k = 1; k <= width; ++k) {
            data += ((k + row) % 3) ? QLatin1Char('0') : QLatin1Char('1');
            // Splits the dots into pieces of at most 59: a row of 200 becomes 59, 59, 59 and 23.
            if (k % 59 == 0)
                data += QStringLiteral("\nG8 D");
        }
        for (const QString &piece : data.split(QLatin1Char('\n')))
            entries << piece + QLatin1Char('\n');
        entries << QStringLiteral("G8 N0\n");
        forward = !forward;
    }
    entries << QStringLiteral("\n~\n") << QStringLiteral("M81\nS0\nG0X0Y0\n");
    *linesOut = entries.size();
    // The entries bring line breaks of their own and the join adds more, so the text has more
    // lines than the number handed back in linesOut.
    return entries.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    int lines = 0;
    const QString job = rasterJob(1000000, &lines);
    // The size is doubled because QString keeps two bytes per character.
    out << QStringLiteral("job: %1 G-code lines, %2 text lines, %3 MB of text\n")
               .arg(lines)
               .arg(job.count(QLatin1Char('\n')) + 1)
               .arg(job.size() * 2 / 1e6, 0, 'f', 1);

    // Reset only after the job text is built, so that the peak of building it is left out and the
    // text itself counts as held before.
    resetPeak();
    const qint64 base = peakKb();
    QElapsedTimer timer;
    timer.start();
    const qint64 seconds = ProcessTimeEstimator(job).estimateSeconds();
    const double ms = timer.nsecsElapsed() / 1e6;
    // The estimator is already destroyed here, but the peak still includes what it used.
    const qint64 peak = peakKb();
    out << QStringLiteral("estimate: %1 s of processing, computed in %2 ms; peak memory %3 MB above the %4 MB "
                          "held before it\n")
               .arg(seconds)
               .arg(ms, 0, 'f', 0)
               .arg((peak - base) / 1024.0, 0, 'f', 1)
               .arg(base / 1024.0, 0, 'f', 1);

    // Through the estimate thread, as the main window uses it.
    ProcessTimeCalculator calculator;
    QEventLoop loop;
    QTime result;
    QObject::connect(&calculator, &ProcessTimeCalculator::calcurateFinished, [&](QTime t) {
        result = t;
        loop.quit();
    });
    timer.restart();
    calculator.setCalculating(true);
    calculator.calculate(job);
    // Waits until the finished signal quits the loop; the time includes handing the job over and
    // the answer's way back.
    loop.exec();
    out << QStringLiteral("estimate thread round trip: %1 in %2 ms\n")
               .arg(result.toString(QStringLiteral("HH:mm:ss")))
               .arg(timer.nsecsElapsed() / 1e6, 0, 'f', 0);
    return 0;
}
