/*
 * Declares the GUI's handle on the machine: callers store a job text and run it, or send
 * maintenance texts, origin moves, stops and pauses, and get the outcome through signals. The
 * calls return without waiting for the worker, so a refusal or an end shows only in later signals
 * and snapshots.
 */
#ifndef KORVEXMACHINE_H
#define KORVEXMACHINE_H

#include "machine/gcodeConstants.h"
#include "machine/korvexMachineBehavior.h"
#include "machine/korvexMachineState.h"

#include <QObject>
#include <QStringList>

class QThread;

// The machine as the user interface sees it, on the GUI thread. Owns the
// machine thread and its worker and talks to it by queued signals only.
class KorvexMachine : public QObject
{
    Q_OBJECT
public:
    explicit KorvexMachine(QObject *parent = nullptr);
    explicit KorvexMachine(const MachineLinkOptions &options, QObject *parent = nullptr);
    ~KorvexMachine() override;

    void setGCode(const QString &gcode);
    void setGCode(const QStringList &lines);
    QString getGCode() const { return gcode; }
    void run();
    void maintenance(const QString &gcode);
    void maintenance(const QStringList &lines);
    void goToOrigin();
    void stop();
    void pause(bool value);
    void setM96Parameters(int x, int y);
    // The last snapshot delivered to this object, which can lag behind the worker; until the first
    // one arrives it reads as disconnected and idle.
    KorvexMachineState machineState() const { return lastState; }

signals:
    void sendGCode(QString gcode);
    void sendMaintenanceGCode(QString gcode);
    void sendOriginGCode(QString gcode);
    // The worker ends the process once receiveRate reaches 1.0; a newly taken job begins with (0,
    // 0).
    void processRateUpdated(qreal receiveRate, qreal sendRate);
    void sendGCodeDidFinished();
    void setPauseMode(bool value);
    void machineStateDidUpdated();
    void stopProcessBySafetyWarning();
    void connected();
    void disconnected();

public slots:
    void sendGCodeFinished();
    void machineStateUpdated(KorvexMachineState state);
    void processAborted();
    void processStarted();

private:
    void construct(const MachineLinkOptions &options);
    QString setupText() const;
    void sendSetupText();
    void raiseSafetyStop();

    // Kept after run(), so the same job can be started again.
    QString gcode;
    QThread *thread = nullptr;
    // Has no parent; the destructor hands it to its own thread for deletion.
    KorvexMachineBehavior *behavior = nullptr;
    KorvexMachineState lastState;
    int m96X = 400;
    int m96Y = 800;
    bool safetyStopRaised = false; // for the current job
};

#endif // KORVEXMACHINE_H
