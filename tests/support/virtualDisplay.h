#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

#include <QString>

#include <sys/types.h>

// Ends a child process of the test: SIGTERM, up to 5 s to go, then SIGKILL.
void stopChildProcess(pid_t pid);

// A private X server (Xvfb) on a display number it picks itself, so that a
// test shows real windows the same way on a desktop, a fresh machine and CI
// without a display. Start it before the QApplication; stopped on destruction.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts Xvfb with one screen of this size (24-bit colour) and points
    // DISPLAY at it. False, with the reason in error(), when it cannot.
    bool start(int width, int height);
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    pid_t m_pid = -1;
    QString m_display;
    QString m_error;
};

#endif // VIRTUALDISPLAY_H
