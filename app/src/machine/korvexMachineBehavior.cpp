#include "machine/korvexMachineBehavior.h"

#include "machine/machineDebug.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

KorvexMachineBehavior::KorvexMachineBehavior(const MachineLinkOptions &linkOptions)
    : QObject(nullptr),
      options(linkOptions)
{
    rateStamp.start();
    stateStamp.start();
}

KorvexMachineBehavior::~KorvexMachineBehavior()
{
    qDebug() << QStringLiteral("[KorvexMachineBehavior] Destruct");
    if (serialManager) {
        // Leaving during a process: halt the machine ourselves, as no queued
        // stop would be served once this thread ends.
        if (serialManager->isPortOpen()
            && (state.getProcessMode() != PROCESS_MODE_IDLE || !serialManager->isQueueEmpty())) {
            qInfo() << QStringLiteral("Stop the machine on the way out.");
            serialManager->emergencyStop();
        }
        delete serialManager;
        serialManager = nullptr;
    }
    if (tickTimer) {
        tickTimer->stop();
        delete tickTimer;
        tickTimer = nullptr;
    }
}

void KorvexMachineBehavior::requestShutdown()
{
    shuttingDown = true;
}

void KorvexMachineBehavior::process()
{
    serialManager = new SerialManager();
    if (options.portProvider)
        serialManager->setPortProvider(options.portProvider);
    serialManager->setTiming(options.timing);
    serialManager->setAbortFlag(&shuttingDown);
    tickTimer = new QTimer(this);
    tickTimer->setTimerType(Qt::PreciseTimer);
    connect(tickTimer, SIGNAL(timeout()), this, SLOT(run_with_callback()));
    run_with_callback();
}

void KorvexMachineBehavior::run_with_callback()
{
    tickTimer->stop();
    if (serialManager->isPortOpen()) {
        serialManager->serviceQueue();
        if (serialManager->takeFirmwareStop())
            endProcess(QStringLiteral("The machine stopped the process by itself."));
        if (serialManager->takeRestart())
            endProcess(QStringLiteral("The machine restarted during the process."));
    } else {
        serialManager->cancelQueue();
        state.resetLinkState();
        // The controller may still be working through what it holds: it is
        // stopped as soon as it can be reached again.
        if (state.getProcessMode() == PROCESS_MODE_JOB)
            stopOwed = true;
        endProcess(QStringLiteral("The machine was disconnected during the process."));
        if (connectedState) {
            connectedState = false;
            emit disconnected();
            // Told at once, not at the next snapshot.
            stateStamp.restart();
            updateMachineState();
        }
        const bool found = !shuttingDown && serialManager->connectPort(portDescription());
        state.setUnopenedPort(serialManager->unopenedPort(), serialManager->unopenedPortError());
        if (found) {
            MachineDebug::addConsoleLog(QStringLiteral("ConnectThread connect to port : ")
                                        + serialManager->getPortInfo().description);
            if (stopOwed) {
                stopOwed = false;
                qInfo() << QStringLiteral("Stop the machine, which was out of reach when it was to stop.");
                serialManager->emergencyStop();
            }
            updateMachineState();
            // A failed check still counts as connected; the snapshot carries the error.
            const bool answered = serialManager->communicationCheck();
            if (!answered)
                state.setCommunicationError(true);
            connectedState = true; // it was cleared above
            emit connected();
            if (!answered)
                updateMachineState();
        }
    }

    if (rateStamp.elapsed() > 1000) {
        rateStamp.restart();
        updateProcessRate();
    }
    if (stateStamp.elapsed() > 200) {
        stateStamp.restart();
        updateMachineState();
    }
    if (!shuttingDown)
        tickTimer->start(5);
}

void KorvexMachineBehavior::endProcess(const QString &reason)
{
    const bool wasJob = state.getProcessMode() == PROCESS_MODE_JOB;
    if (state.getProcessMode() == PROCESS_MODE_IDLE && !gcodePending)
        return;
    // Nothing more of it will be sent, so it must not be reported as sent.
    state.setProcessMode(PROCESS_MODE_IDLE);
    gcodePending = false;
    if (wasJob) {
        qWarning() << reason;
        emit processAborted();
    }
}

void KorvexMachineBehavior::reportSent()
{
    gcodePending = false;
    emit sendGCodeFinish();
}

void KorvexMachineBehavior::updateProcessRate()
{
    // A job is sent when the machine has done it, not when its text has left
    // the queue: until then it is watched and stopped like any running job.
    if (gcodePending && serialManager->isQueueEmpty() && state.getProcessMode() != PROCESS_MODE_JOB)
        reportSent();
    if (state.getProcessMode() == PROCESS_MODE_IDLE)
        return;
    const qreal s = serialManager->sendRate();
    const qreal r = serialManager->receiveRate();
    emit processRateUpdate(r, s);
    if (r >= 1.0) {
        state.setProcessMode(PROCESS_MODE_IDLE);
        if (gcodePending && serialManager->isQueueEmpty())
            reportSent();
        return;
    }
    // Everything written and the head long at rest: what is still owed was
    // lost on the way, and the text is done all the same.
    const int lost = serialManager->answersNeverCame();
    if (lost > 0) {
        qWarning() << QStringLiteral("%1 answers of the text never came; it is taken as done.").arg(lost);
        state.setProcessMode(PROCESS_MODE_IDLE);
        if (gcodePending)
            reportSent();
    }
}

void KorvexMachineBehavior::updateMachineState()
{
    state.setDisconnected(serialManager->isPortOpen() ? 0 : 1);
    state.assignStatus(serialManager->status());
    emit machineStateUpdate(state);
}

void KorvexMachineBehavior::executeGCode(QString gcode)
{
    QString text = gcode;
    text.remove(QChar(0));
    const bool isStop = text.trimmed().startsWith(QLatin1Char('!'));
    if (!serialManager->isPortOpen()) {
        if (isStop) {
            state.setProcessMode(PROCESS_MODE_IDLE);
            stopOwed = true;
            qInfo() << QStringLiteral("Stop kept until the machine is connected.");
        } else {
            qWarning() << QStringLiteral("Job refused: no machine is connected.");
            emit processAborted();
        }
        return;
    }
    if (!isStop && state.getProcessMode() == PROCESS_MODE_JOB) {
        // Appending would send the job a second time, also while the machine
        // still works through the text of the first.
        qWarning() << QStringLiteral("Job refused: a job is already running.");
        return;
    }
    const int queuedBefore = serialManager->queuedSize();
    serialManager->setPause(false);
    serialManager->queue_gcode_line(gcode);
    gcodePending = true;
    if (isStop) {
        state.setProcessMode(PROCESS_MODE_IDLE);
    } else if (serialManager->queuedSize() != queuedBefore) { // an empty text is no job
        state.setProcessMode(PROCESS_MODE_JOB);
        emit processStarted();
    }
}

void KorvexMachineBehavior::executeMaintenance(QString gcode)
{
    if (state.getProcessMode() == PROCESS_MODE_JOB)
        return;
    if (!serialManager->isPortOpen()) {
        qDebug() << QStringLiteral("Maintenance text dropped: no machine is connected.");
        return;
    }
    static const QRegularExpression power(QStringLiteral("S[0-9]+"));
    QString text = gcode;
    text.replace(power, QStringLiteral("S0"));
    text.prepend(QStringLiteral("~\nS0\n"));
    serialManager->setPause(false);
    serialManager->queue_gcode_line(text);
    gcodePending = true;
    state.setProcessMode(PROCESS_MODE_MAINTENANCE);
}

void KorvexMachineBehavior::executeOrigin(QString gcode)
{
    if (state.getProcessMode() == PROCESS_MODE_JOB) {
        qWarning() << QStringLiteral("Return to the origin refused: a job is running.");
        return;
    }
    executeMaintenance(gcode);
}

void KorvexMachineBehavior::setPauseMode(bool value)
{
    serialManager->setPause(value);
}
