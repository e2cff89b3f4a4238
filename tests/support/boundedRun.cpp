#include "boundedRun.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {
QByteArray readToEnd(int fd)
{
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    close(fd);
    return data;
}
} // namespace

ST_BOUNDED_RUN runBounded(const QStringList &arguments, int timeLimitSeconds, qint64 addressSpaceMb)
{
    ST_BOUNDED_RUN result;
    // Everything the child needs is prepared before fork: after it, only
    // calls that are safe in a copy of a threaded process are made.
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral(KORVEX_BOUNDED_WORK));
    for (const QString &a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(addressSpaceMb) * 1024 * 1024;

    // Close-on-exec, so that the child keeps only what dup2 gives it.
    int fds[2];
    int peakFds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    if (pipe2(peakFds, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], peakFds[0], peakFds[1]})
            close(fd);
        return result;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (peakFds[1] == PEAK_FD)
            fcntl(PEAK_FD, F_SETFD, 0); // dup2 onto itself would leave it close-on-exec
        else
            dup2(peakFds[1], PEAK_FD);
        setrlimit(RLIMIT_AS, &limit);
        alarm(unsigned(timeLimitSeconds)); // survives exec; the default action ends the child
        execv(argv[0], argv.data());
        _exit(127);
    }

    close(fds[1]);
    close(peakFds[1]);
    // The peak comes after the work's output, and both are small: reading
    // one to its end and then the other cannot block the child.
    result.output = readToEnd(fds[0]);
    const QByteArray peak = readToEnd(peakFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.wallMs = timer.elapsed();
    bool peakRead = false;
    const qint64 peakKb = peak.trimmed().toLongLong(&peakRead);
    result.maxRssKb = peakRead ? peakKb : -1;
    result.maxRssMb = peakRead ? peakKb / 1024 : -1;
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.output = result.output.trimmed();
    return result;
}

} // namespace TestSupport
