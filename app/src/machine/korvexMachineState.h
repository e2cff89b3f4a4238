#ifndef KORVEXMACHINESTATE_H
#define KORVEXMACHINESTATE_H

#include <QMetaType>
#include <QString>

// The firmware's state as the serial layer last saw it.
struct ST_SERIAL_STATUS {
    bool ready = true;               // no queued text in progress
    bool paused = false;             // the host holds back the send queue
    bool bufferOverflow = false;     // "B"
    bool transmissionError = false;  // "T"
    bool badNumber = false;          // "N"
    bool commandLetterError = false; // "E"
    bool unsupported = false;        // "U"
    bool powerOff = false;           // "P"
    bool limitHit = false;           // "L"
    bool stopRequest = false;        // "R"
    bool doorOpen = false;           // "D"
    bool chillerOff = false;         // "C"
    double x = 0.0;
    double y = 0.0;
    QString firmwareVersion;
    QString modelName;
};

// What the machine thread is sending.
enum EN_PROCESS_MODE {
    PROCESS_MODE_IDLE = 0,
    PROCESS_MODE_JOB = 1,
    PROCESS_MODE_MAINTENANCE = 3
};

// Snapshot of the machine that travels from the machine thread to the GUI.
class KorvexMachineState
{
public:
    KorvexMachineState() = default;
    KorvexMachineState(const KorvexMachineState &other) = default;
    KorvexMachineState &operator=(const KorvexMachineState &other) = default;
    ~KorvexMachineState() = default;

    bool isConnected() const { return disconnected == 0; }
    bool isDoorOpen() const { return doorOpen; }
    bool isChillerOff() const { return chillerOff; }
    bool isChillerOn() const { return !chillerOff; }
    bool isLimitHit() const { return limitHit; }
    bool hasCommunicationError() const { return communicationError; }
    QString getMachineName() const { return machineName; }
    int getProcessMode() const { return processMode; }
    // A port that may be the machine's exists but could not be opened.
    bool hasUnopenedPort() const { return !unopenedPort.isEmpty(); }
    QString getUnopenedPort() const { return unopenedPort; }
    int getUnopenedPortError() const { return unopenedPortError; }

    void setProcessMode(int mode) { processMode = mode; }
    void setDisconnected(int value) { disconnected = value; }
    void setCommunicationError(bool value) { communicationError = value; }
    void setUnopenedPort(const QString &location, int error)
    {
        unopenedPort = location;
        unopenedPortError = location.isEmpty() ? 0 : error;
    }

    // Forgets what belongs to the port; keeps the last status and the mode.
    void resetLinkState();
    void assignStatus(const ST_SERIAL_STATUS &s);

    bool doorOpen = false;
    bool chillerOff = false;
    bool limitHit = false;
    bool communicationError = false;
    QString machineName;
    ST_SERIAL_STATUS status;
    int disconnected = 1;
    int processMode = PROCESS_MODE_IDLE;
    // Where the last port search was refused: the port's location and its
    // QSerialPort::SerialPortError (the platform's way of saying why).
    QString unopenedPort;
    int unopenedPortError = 0;
};

Q_DECLARE_METATYPE(KorvexMachineState)

#endif // KORVEXMACHINESTATE_H
