/*
 * Runs the main window against a simulated serial port and gives window tests ways to wait for it
 * and to read what it shows and sends. The simulator is put into a port listing, the window's
 * machine link gets that listing with its options, and the waits then poll the machine state, the
 * status bar and the simulator's byte log while events are processed. The window is deleted before
 * the document behind DataManager::instance() is reset, so that the next rig starts with an empty
 * one.
 */
#include "mainWindowRig.h"

#include "documentTestSupport.h"

#include "common/dataManager.h"
#include "common/sysParam.h"
#include "machine/korvexMachine.h"
#include "ui/mainDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

MainWindowRig::MainWindowRig(bool plugged, double moveTimeShare)
    : ports(std::make_shared<SimulatedPorts>())
{
    // Before the window is built, so that its link can find the port the first time it looks at
    // the listing.
    if (plugged)
        plugIn();
    // The start-up version check would ask the web service from inside the
    // constructor; the window tests do not want it.
    SysParam::instance()->setNotifyUpgrade(false);
    window = new MainDialog(linkOptions(ports, moveTimeShare));
}

MainWindowRig::~MainWindowRig()
{
    delete window; // tears down without asking
    window = nullptr;
    DataManager *document = DataManager::instance();
    document->clear();
    document->setProjectPath(QString());
    document->setSaved(true);
}

MachineLinkOptions MainWindowRig::linkOptions(std::shared_ptr<SimulatedPorts> ports, double moveTimeShare)
{
    MachineLinkOptions options;
    options.portProvider = std::move(ports);
    options.timing.greetingWaitMs = 3000;
    options.timing.checkFirstWaitMs = 50;
    options.timing.checkReplyWaitMs = 1000;
    options.timing.moveTimeShare = moveTimeShare;
    return options;
}

bool MainWindowRig::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Asked once more at the deadline, since the condition may have come true during the last
        // wait.
        if (timer.elapsed() > timeoutMs)
            return condition();
        QTest::qWait(10);
    }
    return true;
}

void MainWindowRig::plugIn()
{
    if (m_plugged)
        return;
    m_plugged = true;
    ports->addSimulator(&sim);
}

bool MainWindowRig::waitConnected()
{
    // State and label are read in the same pass, so a changed state with the old page still
    // showing does not count yet.
    return waitFor([this] {
        return window->getMachine() && window->getMachine()->machineState().isConnected()
               && connectionText() == QLatin1String("Connected.");
    });
}

bool MainWindowRig::waitDisconnected()
{
    return waitFor([this] {
        return window->getMachine() && !window->getMachine()->machineState().isConnected()
               && connectionText() == QLatin1String("Disconnected.");
    });
}

bool MainWindowRig::waitIdle()
{
    return waitFor([this] {
        return window->getMachine() && window->getMachine()->machineState().getProcessMode() == PROCESS_MODE_IDLE;
    }, 20000);
}

bool MainWindowRig::waitLine(const QByteArray &line, int count)
{
    // The count is a total over the simulator's log: to wait for a second copy of a line, pass 2.
    return waitFor([this, &line, count] { return payloadLines().count(line) >= count; });
}

QByteArray MainWindowRig::payload() const
{
    QByteArray text = FirmwareSimulator::payloadOf(sim.received());
    text.replace('\r', "");
    // One pass turns four newlines into two, so it repeats until no pair is left.
    while (text.contains("\n\n"))
        text.replace("\n\n", "\n");
    if (text.startsWith('\n'))
        text.remove(0, 1);
    return text;
}

QList<QByteArray> MainWindowRig::payloadLines() const
{
    QList<QByteArray> lines = payload().split('\n');
    // The text ends in a newline, which leaves an empty piece after the split.
    lines.removeAll(QByteArray());
    return lines;
}

QByteArray MainWindowRig::normalised(const QString &text)
{
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    t = t.trimmed();
    // A blank text gives no bytes rather than a lone newline, as payload() does.
    return t.isEmpty() ? QByteArray() : (t + QLatin1Char('\n')).toUtf8();
}

QString MainWindowRig::setupText(int driverPower)
{
    return QStringLiteral("~\nS0\n~\nM96X400Y%1\n").arg(driverPower);
}

QString MainWindowRig::connectionText() const
{
    auto *indicator = window->findChild<QStackedWidget *>(QStringLiteral("ConnectionIndicator"));
    // A missing indicator or a page that is no label reads as an empty text, so a wait runs to its
    // deadline.
    auto *page = indicator ? qobject_cast<QLabel *>(indicator->currentWidget()) : nullptr;
    return page ? page->text() : QString();
}

QString MainWindowRig::connectionStyle() const
{
    auto *indicator = window->findChild<QStackedWidget *>(QStringLiteral("ConnectionIndicator"));
    return indicator && indicator->currentWidget() ? indicator->currentWidget()->styleSheet() : QString();
}

QLabel *MainWindowRig::doorLabel() const
{
    return child<QLabel>(QStringLiteral("DoorOpenLabel"));
}

QLabel *MainWindowRig::chillerLabel() const
{
    return child<QLabel>(QStringLiteral("ChillerOffLabel"));
}

QLabel *MainWindowRig::limitLabel() const
{
    return child<QLabel>(QStringLiteral("LimitSwitchLabel"));
}

QString MainWindowRig::writeSvg(const QString &dir, const QString &name, int widthMm, int heightMm)
{
    return TestSupport::writeDrawing(dir, name, widthMm, heightMm);
}
