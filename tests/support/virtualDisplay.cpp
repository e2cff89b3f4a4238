/*
 * Runs an Xvfb server as a child process and ends it again. start() forks, hands the server the
 * write end of a pipe and waits at the read end for the display number, which then goes into
 * DISPLAY for later X connections of this process. The child's id stays in m_pid even when no
 * number arrives, so the destructor can still end it through stopChildProcess().
 */
#include "virtualDisplay.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

void stopChildProcess(pid_t pid)
{
    // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so
    // an id that names no child must stop here.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        ::usleep(50 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

VirtualDisplay::~VirtualDisplay()
{
    stopChildProcess(m_pid);
}

bool VirtualDisplay::start(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/setup installs the package xvfb)");
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The arguments are built before the fork, which leaves the child just plain system calls
    // until it becomes the server.
    const QByteArray program = QFile::encodeName(xvfb);
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        // The server writes the display number it chose to fd, then serves.
        ::close(fds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(),
                "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (m_pid < 0) {
        ::close(fds[0]);
        m_error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    // A read may bring part of the number, so the newline ends the loop: "99\n" becomes ":99". The
    // 30 s start anew with each wait. If the server dies, the read returns 0, which needs the
    // write end closed in this process too.
    while (!number.contains('\n') && ::poll(&p, 1, 30000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, int(n));
    }
    ::close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    return true;
}
