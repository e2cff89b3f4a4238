#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A window manager (openbox) on the X server named by DISPLAY, for a test that
// shows what a person's desktop does to a window: reparenting it into a frame
// and placing it. Stopped on destruction; the windows it managed go back to
// the plain server.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();

    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts it and waits until it manages the screen. False, with the reason
    // in error(), when it cannot.
    bool start();
    QString error() const { return m_error; }

private:
    pid_t m_pid = -1;
    QTemporaryDir m_dir;
    QString m_error;
};

#endif // WINDOWMANAGER_H
