/*
 * On Unix, a signal handler writes the signal number as one byte into a socket pair, and a
 * notifier on the other end wakes the event loop, which emits quitRequested outside signal
 * context. The pair is shared by the whole process, so a second live object stays inactive.
 * Elsewhere the class does nothing.
 */
#include "common/quitSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A handler may do next to nothing: it writes the signal's number where
// the event loop reads it.
int signalSockets[2] = {-1, -1};
const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int number)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    ssize_t written = ::write(signalSockets[0], &byte, 1);
    (void)written;
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (signalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) {
        qWarning() << QStringLiteral("The system's requests to end are not listened to.");
        return;
    }
    // Non-blocking mode keeps a full buffer from stalling the handler and lets onSignalled's read
    // loop end once the bytes are drained.
    for (int fd : signalSockets) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(onSignalled()));
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handledSignals)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!notifier)
        return;
    // Default handling returns first; closing the sockets earlier would let a late signal write to
    // a closed or reused descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : handledSignals)
        ::sigaction(number, &action, nullptr);
    delete notifier;
    notifier = nullptr;
    for (int &fd : signalSockets) {
        ::close(fd);
        fd = -1;
    }
}

void QuitSignals::onSignalled()
{
    unsigned char byte = 0;
    while (::read(signalSockets[1], &byte, 1) == 1)
        emit quitRequested(int(byte));
}

#else

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::onSignalled()
{
}

#endif
