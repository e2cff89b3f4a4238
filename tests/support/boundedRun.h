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
    qint64 maxRssMb = 0;   // peak resident memory of that process
};

// Runs tests/boundedWork with the arguments in a process of its own, under a
// wall-time limit (killed after it) and an address-space limit (allocations
// beyond it fail). For the regression tests that bound what hostile input
// may cost: a fault that comes back fails fast instead of taking the
// machine's memory or minutes of CI.
ST_BOUNDED_RUN runBounded(const QStringList &arguments, int timeLimitSeconds, qint64 addressSpaceMb);

} // namespace TestSupport

#endif // BOUNDEDRUN_H
