/*
 * A window that sends typed or dropped G-code to the machine and shows its progress, elapsed time
 * and logs. Buttons act on the machine, while log text comes from the shared MachineDebug
 * instance, whose signals trigger the slots that redraw the consoles. The machine pointer may be
 * null; the window then still opens and logs, but nothing is run.
 */
#include "machine/debugWindow.h"
#include "ui_debugWindow.h"

#include "machine/korvexMachine.h"
#include "machine/machineDebug.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

DebugWindow::DebugWindow(KorvexMachine *machineLink, QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui::DebugWindow),
      machine(machineLink),
      clockTimer(new QTimer(this))
{
    ui->setupUi(this);
    setAcceptDrops(true);
    clockTimer->setInterval(1000);

    connect(ui->startButton, SIGNAL(clicked(bool)), this, SLOT(onStartButtonPushed()));
    connect(ui->stopButton, SIGNAL(clicked(bool)), this, SLOT(onStopButtonPushed()));
    connect(ui->originButton, SIGNAL(clicked(bool)), this, SLOT(onOriginButtonPushed()));
    connect(ui->consoleEnableCheckBox, SIGNAL(toggled(bool)), this, SLOT(onConsoleEnableCheckBoxChanged(bool)));
    connect(ui->resetConsoleButton, SIGNAL(clicked(bool)), this, SLOT(onResetConsoleButtonPushed()));
    if (machine)
        connect(machine, SIGNAL(processRateUpdated(qreal,qreal)), this, SLOT(onProcessRateUpdated(qreal,qreal)));
    connect(clockTimer, SIGNAL(timeout()), this, SLOT(onUpdateTimerLabel()));
    connect(ui->updateConsoleButton, SIGNAL(clicked(bool)), this, SLOT(onUpdateConsoleButtonPushed()));
    MachineDebug *debug = MachineDebug::instance();
    connect(debug, SIGNAL(updateConsole()), this, SLOT(onUpdateConsoleButtonPushed()));
    connect(debug, SIGNAL(updateReadWriteConsole()), this, SLOT(onUpdateReadWriteConsole()));
    connect(debug, SIGNAL(updateStatus(QStringList)), this, SLOT(onUpdateStatusView(QStringList)));

    // The check box signals only changes, so its initial state is handed over here, before the
    // first log line is added.
    debug->setEnabled(ui->consoleEnableCheckBox->isChecked());
    MachineDebug::addConsoleLog(QStringLiteral("--- Console Log ---"));
    onUpdateConsoleButtonPushed();
}

DebugWindow::~DebugWindow()
{
    delete ui;
}

// Formats as hours, minutes and seconds with at least two digits each: 3725 gives 01:02:05. Hours
// are not wrapped at 24, and a negative count shows as zero.
QString DebugWindow::elapsedText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void DebugWindow::onStartButtonPushed()
{
    MachineDebug::addConsoleLog(QStringLiteral("start"));
    if (machine) {
        machine->setGCode(ui->gcodeTextBox->toPlainText());
        machine->run();
    }
    startTime = QTime::currentTime();
    clockTimer->start(1000);
    // The timer first fires after a second, so the label is reset at once instead of showing the
    // previous run's time.
    onUpdateTimerLabel();
    MachineDebug::instance()->clearLogs();
}

void DebugWindow::onStopButtonPushed()
{
    MachineDebug::addConsoleLog(QStringLiteral("stop"));
    if (machine)
        machine->stop();
    // startTime is kept, so the label goes on showing the last time reached.
    clockTimer->stop();
}

void DebugWindow::onOriginButtonPushed()
{
    MachineDebug::addConsoleLog(QStringLiteral("origin"));
    if (machine)
        machine->goToOrigin();
}

void DebugWindow::onProcessRateUpdated(qreal processRate, qreal sendingRate)
{
    Q_UNUSED(sendingRate);
    // A rate of exactly -1.0 carries no progress and leaves the display as it was. Other rates are
    // fractions: 0.256 shows as 25.6% with the bar at 25.
    if (processRate == -1.0)
        return;
    const qreal value = processRate * 100.0;
    ui->processRateLabel->setText(QString::number(value) + QStringLiteral("%"));
    ui->ProcessRateProgressBar->setValue(int(value));
}

void DebugWindow::onUpdateTimerLabel()
{
    if (!startTime.isValid()) {
        ui->timeLabel->setText(elapsedText(0));
        return;
    }
    // QTime has no date, so a run from 23:59:50 to 00:00:10 gives -86380 s; adding a day makes it
    // 20 s. Runs of 24 hours or more therefore start again from zero.
    qint64 ms = startTime.msecsTo(QTime::currentTime());
    if (ms < 0)
        ms += 24LL * 3600 * 1000; // past midnight
    ui->timeLabel->setText(elapsedText(ms / 1000));
}

void DebugWindow::onUpdateStatusView(QStringList stringList)
{
    ui->statusListView->setPlainText(stringList.join(QLatin1Char('\n')));
}

void DebugWindow::onConsoleEnableCheckBoxChanged(bool enable)
{
    MachineDebug::instance()->setEnabled(enable);
}

void DebugWindow::onUpdateConsoleButtonPushed()
{
    ui->console->setPlainText(MachineDebug::instance()->consoleLog().join(QLatin1Char('\n')));
}

void DebugWindow::onResetConsoleButtonPushed()
{
    // Clearing the logs does not by itself rewrite the text box here, so the console is redrawn
    // right after.
    MachineDebug::instance()->clearLogs();
    onUpdateConsoleButtonPushed();
}

void DebugWindow::onUpdateReadWriteConsole()
{
    ui->readConsole->setPlainText(MachineDebug::instance()->readLog().join(QLatin1Char('\n')));
    ui->writeConsole->setPlainText(MachineDebug::instance()->writeLog().join(QLatin1Char('\n')));
}

void DebugWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && QFileInfo(urls.first().path()).completeSuffix() == QLatin1String("gcode"))
        event->acceptProposedAction();
}

// Puts the first dropped file into the G-code box, replacing its text; nothing runs until the
// start button is pushed. A URL that is not a local file gives an empty path, which fails to open
// and is logged.
void DebugWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    const QString path = urls.first().toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MachineDebug::addErrorLog(QStringLiteral("@drop event: file open error."));
        return;
    }
    if (QFileInfo(path).completeSuffix() != QLatin1String("gcode")) {
        MachineDebug::addErrorLog(QStringLiteral("@drop event: file is not 'gcode' suffix."));
        return;
    }
    ui->gcodeTextBox->setPlainText(QString::fromUtf8(file.readAll()));
    event->acceptProposedAction();
}
