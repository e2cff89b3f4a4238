#include "boundedRun.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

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

    int fds[2];
    if (pipe(fds) != 0)
        return result;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        setrlimit(RLIMIT_AS, &limit);
        alarm(unsigned(timeLimitSeconds)); // survives exec; the default action ends the child
        execv(argv[0], argv.data());
        _exit(127);
    }

    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    close(fds[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.wallMs = timer.elapsed();
    result.maxRssMb = usage.ru_maxrss / 1024;
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.output = result.output.trimmed();
    return result;
}

} // namespace TestSupport
