#ifndef KORVEXMACHINEBEHAVIOR_H
#define KORVEXMACHINEBEHAVIOR_H

#include "machine/korvexMachineState.h"
#include "machine/serialManager.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <memory>

class QTimer;

// Where the machine link looks for its port and how long it waits; the
// defaults are the system's ports and the firmware's usual timing.
struct MachineLinkOptions {
    std::shared_ptr<const SerialPortProvider> portProvider; // null: the system's ports
    ST_SERIAL_TIMING timing;
};

// The machine work on the machine thread: ticks the serial link, searches
// and checks the port, streams job and maintenance texts, reports back.
class KorvexMachineBehavior : public QObject
{
    Q_OBJECT
public:
    static QString portDescription() { return QStringLiteral("STMicroelectronics Virtual COM Port"); }

    explicit KorvexMachineBehavior(const MachineLinkOptions &options = MachineLinkOptions());
    ~KorvexMachineBehavior() override;

    // Safe from any thread: waits end early and no further tick is started.
    void requestShutdown();

signals:
    void sendGCodeFinish();
    void machineStateUpdate(KorvexMachineState state);
    void processRateUpdate(qreal receiveRate, qreal sendRate);
    void connected();
    void disconnected();
    // A job ended without being sent: no machine, port lost, or the machine
    // stopped it by itself.
    void processAborted();
    // A job was taken (a refused one is only logged).
    void processStarted();

public slots:
    void process();
    void run_with_callback();
    void executeGCode(QString gcode);
    void executeMaintenance(QString gcode);
    // The return to the origin: a maintenance text that a job refuses aloud.
    void executeOrigin(QString gcode);
    void setPauseMode(bool value);

private:
    void updateProcessRate();
    void updateMachineState();
    void endProcess(const QString &reason);
    void reportSent();

    SerialManager *serialManager = nullptr;
    bool gcodePending = false;
    bool connectedState = false;
    bool stopOwed = false; // a stop that found no port goes out first when one opens
    KorvexMachineState state;
    QTimer *tickTimer = nullptr;
    QElapsedTimer rateStamp;
    QElapsedTimer stateStamp;

    MachineLinkOptions options;
    std::atomic<bool> shuttingDown{false};
};

#endif // KORVEXMACHINEBEHAVIOR_H
