/*
 * Passes the GUI's jobs, maintenance texts, stops and pauses to a worker on its own thread, and
 * passes the worker's reports back as signals. Both constructors go through construct(), which
 * wires the two directions and starts the thread, whose started() signal sets the worker going.
 * Jobs, maintenance texts and origin moves each send a setup text first. The last snapshot and the
 * safety latch change only in the slots that take the worker's reports.
 */
#include "machine/korvexMachine.h"

#include "machine/machineDebug.h"

#include <QThread>

KorvexMachine::KorvexMachine(QObject *parent)
    : QObject(parent)
{
    construct(MachineLinkOptions());
}

KorvexMachine::KorvexMachine(const MachineLinkOptions &options, QObject *parent)
    : QObject(parent)
{
    construct(options);
}

void KorvexMachine::construct(const MachineLinkOptions &options)
{
    thread = new QThread(this);
    // Created without a parent, since Qt does not move an object that has one to another thread.
    behavior = new KorvexMachineBehavior(options);
    behavior->moveToThread(thread);
    connect(thread, SIGNAL(started()), behavior, SLOT(process()));

    // A queued signal copies its arguments by registered type, so the snapshot type is made known
    // before the worker can send one.
    qRegisterMetaType<KorvexMachineState>("KorvexMachineState");

    connect(behavior, SIGNAL(connected()), this, SIGNAL(connected()));
    connect(behavior, SIGNAL(disconnected()), this, SIGNAL(disconnected()));
    connect(behavior, SIGNAL(processRateUpdate(qreal,qreal)), this, SIGNAL(processRateUpdated(qreal,qreal)));
    connect(behavior, SIGNAL(sendGCodeFinish()), this, SLOT(sendGCodeFinished()));
    connect(behavior, SIGNAL(machineStateUpdate(KorvexMachineState)), this, SLOT(machineStateUpdated(KorvexMachineState)));
    connect(behavior, SIGNAL(processAborted()), this, SLOT(processAborted()));
    connect(behavior, SIGNAL(processStarted()), this, SLOT(processStarted()));

    connect(this, SIGNAL(setPauseMode(bool)), behavior, SLOT(setPauseMode(bool)));
    connect(this, SIGNAL(sendGCode(QString)), behavior, SLOT(executeGCode(QString)));
    connect(this, SIGNAL(sendMaintenanceGCode(QString)), behavior, SLOT(executeMaintenance(QString)));
    connect(this, SIGNAL(sendOriginGCode(QString)), behavior, SLOT(executeOrigin(QString)));

    // Started last, so that the first reports of process() already find their receivers connected.
    thread->start(QThread::InheritPriority);
}

KorvexMachine::~KorvexMachine()
{
    behavior->requestShutdown(); // a greeting or link-check wait ends at once
    // Queued before quit(), so the worker is destroyed on its own thread, where its destructor can
    // still halt a running machine; wait() holds this destructor until that is done.
    behavior->deleteLater();
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}

void KorvexMachine::setGCode(const QString &text)
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::setGCode"));
    gcode = text;
}

void KorvexMachine::setGCode(const QStringList &lines)
{
    setGCode(lines.join(QLatin1Char('\n')));
}

QString KorvexMachine::setupText() const
{
    // With the defaults this gives "~", a newline and "M96X400Y800".
    return QStringLiteral("~") + QLatin1Char('\n') + QStringLiteral("M96X%1Y%2").arg(m96X).arg(m96Y);
}

// No pause release goes ahead of a text: the worker releases the pause only
// for a text it takes, so a text refused during a job leaves a paused laser
// paused.
void KorvexMachine::sendSetupText()
{
    emit sendMaintenanceGCode(setupText());
}

// The bar's return to 0 and the new job's safety latch wait for the worker
// to take the job: a start refused during a job must not touch that job.
void KorvexMachine::run()
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::run()"));
    sendSetupText();
    // Queued signals arrive in the order sent, so the setup is taken first. It puts the worker
    // into maintenance mode, which does not refuse a job; only a running job does, and then the
    // setup is dropped as well.
    emit sendGCode(gcode);
}

void KorvexMachine::maintenance(const QString &text)
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::maintenance()"));
    sendSetupText();
    emit sendMaintenanceGCode(text);
}

void KorvexMachine::maintenance(const QStringList &lines)
{
    maintenance(lines.join(QLatin1Char('\n')));
}

void KorvexMachine::goToOrigin()
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::goToOrigin()"));
    sendSetupText();
    emit sendOriginGCode(GCODE_GO_TO_ORIGIN);
}

void KorvexMachine::stop()
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::stop()"));
    emit setPauseMode(false);
    // The worker takes a text that starts with "!" even during a job. With no port open it
    // remembers the stop and halts the machine once one opens.
    emit sendGCode(GCODE_STOP);
}

void KorvexMachine::pause(bool value)
{
    MachineDebug::addConsoleLog(QStringLiteral("KorvexMachine::pause()"));
    emit setPauseMode(value);
}

void KorvexMachine::setM96Parameters(int x, int y)
{
    // Takes effect with the next setup text; one already sent keeps the old values.
    m96X = x;
    m96Y = y;
}

void KorvexMachine::sendGCodeFinished()
{
    emit sendGCodeDidFinished();
}

void KorvexMachine::raiseSafetyStop()
{
    if (safetyStopRaised)
        return;
    safetyStopRaised = true;
    emit stopProcessBySafetyWarning();
}

void KorvexMachine::machineStateUpdated(KorvexMachineState state)
{
    // Stored before any signal goes out, so a receiver that calls machineState() reads this
    // snapshot.
    lastState = state;
    emit machineStateDidUpdated();
    if (lastState.getProcessMode() != PROCESS_MODE_JOB) {
        // A snapshot outside a job rearms the warning.
        safetyStopRaised = false;
        return;
    }
    if (lastState.isChillerOff())
        raiseSafetyStop(); // once per job, not with every snapshot
}

void KorvexMachine::processAborted()
{
    // Shares the latch with the chiller check: a job that already warned about the chiller does
    // not warn again when it is aborted, unless a snapshot outside a job came between.
    raiseSafetyStop();
}

void KorvexMachine::processStarted()
{
    // Snapshots come only at intervals, so a new job can start before one outside a job has
    // cleared the latch.
    safetyStopRaised = false;
    emit processRateUpdated(0, 0);
}
