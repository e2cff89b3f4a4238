#ifndef MAINWINDOWRIG_H
#define MAINWINDOWRIG_H

#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "machine/korvexMachineBehavior.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MainDialog;
class QLabel;
class QWidget;

// The whole main window with its machine link on a firmware simulator over a
// real pseudo-terminal. The window is built unshown; the rig destroys it
// (without the close question) and empties the document.
class MainWindowRig
{
public:
    // plugged: the simulator is in the port listing from the start.
    // moveTimeShare: what the link is told of the simulator's moves
    // (ST_SERIAL_TIMING); 0 where it makes them in no time.
    explicit MainWindowRig(bool plugged = true, double moveTimeShare = 1.0);
    ~MainWindowRig();

    MainWindowRig(const MainWindowRig &) = delete;
    MainWindowRig &operator=(const MainWindowRig &) = delete;

    // Quick link timing for tests, with the given port listing.
    static MachineLinkOptions linkOptions(std::shared_ptr<SimulatedPorts> ports, double moveTimeShare = 1.0);

    // Polls (processing events) until the condition holds; false at the deadline.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000);

    // The window's status bar and the machine state agree on a connection.
    bool waitConnected();
    bool waitDisconnected();
    // The machine thread sends nothing (no job, no maintenance text).
    bool waitIdle();
    // The whole text of a line has reached the simulator, count times in all.
    bool waitLine(const QByteArray &line, int count = 1);

    // Puts the simulator into the port listing (once).
    void plugIn();

    // What the host sent, without credit requests and status polls, blank
    // lines dropped; normalised() turns a text into the same form.
    QByteArray payload() const;
    QList<QByteArray> payloadLines() const;
    static QByteArray normalised(const QString &text);
    // The machine set-up text as the worker queues it before a text: "~\nS0\n"
    // and "~" with the M96 line.
    static QString setupText(int driverPower = 800);

    // The status bar, by what it shows.
    QString connectionText() const;      // the indicator's current page
    QString connectionStyle() const;     // and its style sheet
    QLabel *doorLabel() const;
    QLabel *chillerLabel() const;
    QLabel *limitLabel() const;

    template <class T> T *child(const QString &name) const;

    // An SVG drawing file of a width x height mm rectangle outline in dir.
    static QString writeSvg(const QString &dir, const QString &name, int widthMm = 40, int heightMm = 20);

    FirmwareSimulator sim;
    std::shared_ptr<SimulatedPorts> ports;
    MainDialog *window = nullptr;

private:
    bool m_plugged = false;
};

#include "ui/mainDialog.h"

template <class T> T *MainWindowRig::child(const QString &name) const
{
    return window->findChild<T *>(name);
}

#endif // MAINWINDOWRIG_H
