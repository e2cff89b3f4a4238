#include "windowManager.h"
#include "virtualDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

WindowManager::~WindowManager()
{
    stopChildProcess(m_pid);
}

bool WindowManager::start()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        m_error = QStringLiteral("openbox is not installed (scripts/setup installs the package openbox)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // openbox runs its start-up command once it manages the screen.
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    const QByteArray program = QFile::encodeName(openbox);
    const QByteArray startup = "touch " + QFile::encodeName(ready);
    m_pid = ::fork();
    if (m_pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execl(program.constData(), "openbox", "--sm-disable", "--startup", startup.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(ready)) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = QStringLiteral("openbox ended at its start");
            return false;
        }
        if (waited.hasExpired(30000)) {
            m_error = QStringLiteral("openbox did not start");
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}
