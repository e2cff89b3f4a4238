#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWindow>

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

    // What a program asked for its window (the X properties it set): the names
    // of its _NET_WM_WINDOW_TYPE, the window its WM_TRANSIENT_FOR names (0: none).
    static QStringList windowTypes(WId window);
    static WId transientFor(WId window);
    // Whether the window manager has taken the window in (its WM_STATE is set);
    // it drops that again once the window is hidden.
    static bool isManaged(WId window);

    // What a title bar's buttons and a task bar ask of the window manager; false
    // when the request could not be sent.
    static bool setMaximised(WId window, bool maximised); // _NET_WM_STATE
    static bool minimise(WId window);                     // WM_CHANGE_STATE
    static bool activate(WId window);                     // _NET_ACTIVE_WINDOW

private:
    pid_t m_pid = -1;
    QTemporaryDir m_dir;
    QString m_error;
};

#endif // WINDOWMANAGER_H
