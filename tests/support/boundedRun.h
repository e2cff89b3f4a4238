#ifndef BOUNDEDRUN_H
#define BOUNDEDRUN_H

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

// What one run of the bounded-work program took.
struct ST_BOUNDED_RUN {
    bool finished = false; // exited with 0 within the limits
    QByteArray output;     // its standard output
    qint64 wallMs = 0;
    // The child's own peak resident memory (VmHWM after its work), which it
    // writes to descriptor PEAK_FD; -1 when it wrote none. Not wait4's
    // ru_maxrss: that counts what the child held before exec too, a copy of
    // this test process's pages, so it grows with the test, not the work.
    qint64 maxRssMb = -1;
    qint64 maxRssKb = -1; // the same, to the kB, for the difference of two runs
};

// Where the bounded-work program writes its own peak, in kB.
constexpr int PEAK_FD = 3;

// Runs tests/boundedWork with the arguments in a process of its own, under a
// wall-time limit (killed after it) and an address-space limit (allocations
// beyond it fail). For the regression tests that bound what hostile input
// may cost: a fault that comes back fails fast instead of taking the
// machine's memory or minutes of CI.
ST_BOUNDED_RUN runBounded(const QStringList &arguments, int timeLimitSeconds, qint64 addressSpaceMb);

} // namespace TestSupport

#endif // BOUNDEDRUN_H
