#ifndef SERIALMANAGER_H
#define SERIALMANAGER_H

#include "machine/korvexMachineState.h"
#include "machine/serialPortProvider.h"
#include "machine/textEnd.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class Device;

// Model identifiers of the machine's greeting, in the order they are tried.
extern const QString MODEL_ORVAN_GRBL;
extern const QString MODEL_DOVREL_NANO;
extern const QString MODEL_KORVEX_LASER_NANO;
extern const QString MODEL_KORVEX_LASER_GAS_ARBO;
extern const QString MODEL_KORVEX_LASER_GAS;
extern const QString MODEL_DOVREL_GAS;
extern const QString MODEL_KORVEX_LASER_ARBO;
extern const QString MODEL_KORVEX_LASER_NEO_GAS;

// How long the link waits for the firmware.
struct ST_SERIAL_TIMING {
    int greetingWaitMs = 30000;  // first bytes after opening a port
    int checkFirstWaitMs = 500;  // rest of the greeting in the link check
    int checkReplyWaitMs = 3000; // each reply attempt of the link check
    int readWaitMs = 10;         // incoming data in one service step
    int writeWaitMs = 100;       // each write
    // A busy firmware answers a line only once its planner takes it; after
    // this long the host writes on within its credit, the line still unanswered.
    int replyTimeoutMs = 5000;
    // A text whose last answers never came is over once, with everything
    // written and its moves past, the head has stood this long where the
    // text ends (a minute elsewhere: TextEnd::awayFromEndWaitMs).
    int lostAnswerWaitMs = 10000;
    // How much of the time its moves take at their feeds the controller needs
    // at least: all of it on a machine (acceleration not counted); a stand-in
    // that makes every move in no time is told 0.
    double moveTimeShare = 1.0;
};

// Protocol layer of the machine's serial link: port search, link check, the
// send queue with the firmware's byte credit, and the status lines. Lives on
// the machine thread and is used only there.
class SerialManager : public QObject
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the Unix epoch

    static constexpr int readChunkSize = 256;
    static constexpr int creditSize = 64;
    static constexpr char creditByte = 0x12;
    static constexpr char creditRequestByte = 0x14;
    SerialManager();
    ~SerialManager() override;

    static QStringList modelIdentifiers();

    // Port and link
    bool connectPort(const QString &description);
    bool openPort(const SerialPortEntry &port);
    bool closePort();
    bool isPortOpen();
    bool communicationCheck();
    SerialPortEntry getPortInfo() const { return portInfo; }
    // The first candidate port of the last search that exists but could not
    // be opened, and its QSerialPort::SerialPortError; empty (and 0) when
    // the last search admitted a port or opened every candidate it tried.
    QString unopenedPort() const { return unopenedLocation; }
    int unopenedPortError() const { return unopenedError; }
    void resetStatus();

    // Send queue
    void queue_gcode_line(const QString &gcode);
    void serviceQueue();
    bool setPause(bool pause);
    void cancelQueue();
    bool isQueueEmpty() const { return txBuffer.isEmpty(); }
    void setForceReadMode(bool on);
    // Drops the queue and writes the stop straight to the port.
    bool emergencyStop();

    // Status and progress
    void processStatusLine(const QString &line);
    ST_SERIAL_STATUS status() const { return serialStatus; }
    qreal sendRate() const;
    qreal receiveRate();
    // True once after the firmware reported a stop of its own.
    bool takeFirmwareStop();
    // True once after the controller greeted while connected: it restarted,
    // and the queue and every answer owed are gone.
    bool takeRestart();
    // When the current text is over, as the link has fed it.
    const TextEnd &textEnd() const { return end; }
    // The answers the current text still lacks although everything was
    // written and the head has stood long enough (TextEnd::hasStoodFor with
    // lostAnswerWaitMs): they will not come. 0 otherwise.
    int answersNeverCame() const;

    // Platform seams; the defaults are the system's ports and clock.
    void setPortProvider(std::shared_ptr<const SerialPortProvider> provider);
    void setTiming(const ST_SERIAL_TIMING &timing);
    ST_SERIAL_TIMING getTiming() const { return timing; }
    void setClock(Clock clock);
    // Waits end early once *flag is set (the link is being shut down).
    void setAbortFlag(const std::atomic<bool> *flag) { abortFlag = flag; }

    // Read-outs of the link's bookkeeping.
    QString queuedText() const { return txBuffer; }
    QString pendingReceiveText() const { return rxBuffer; }
    int credit() const { return nRequested; }
    int queuedSize() const { return jobSize; }
    bool isJobActive() const { return jobActive; }
    bool isForceReadMode() const { return forceReadMode; }
    int totalLineCount() const { return totalLines; }
    int sentLineCount() const { return sentLines; }
    int receivedLineCount() const { return receivedLines; }
    qint64 lastCreditRequestSecs() const { return lastRequestReadySecs; }
    Device *currentDevice() const { return device; }

private:
    qint64 nowMs() const;
    bool isAborted() const;
    bool waitForData(int msecs);
    // Writes up to the first zero byte, then waits for it to go out.
    qint64 writeAndWait(const char *bytes);
    bool shouldWaitForData(qint64 nowMs) const;
    void resetLink();
    void clearStatusKeepNames();
    void requestCredit(qint64 nowSecs);
    void writeChunk(qint64 now);
    void countAnswers(int lines);
    void forgetAnswersDue();
    void forgetAnswersThatCannotCome();
    void noteTextWritten();
    void noteStatusRead(bool hasPosition, bool pollAnswer, qint64 now);
    bool readStatusLine(const QString &line);
    void controllerRestarted(const QString &model);
    void readGreetingVersion(const QString &greeting);
    static QString greetingModel(const QString &text);

    Device *device = nullptr;
    SerialPortEntry portInfo;
    QString rxBuffer;
    QString txBuffer;
    int nRequested = 0;
    int jobSize = 0;
    bool jobActive = false;
    ST_SERIAL_STATUS serialStatus;
    qint64 lastRequestReadySecs = 0;
    int totalLines = 0;
    int sentLines = 0;
    int receivedLines = 0;
    qint64 statusPollStamp = 0;
    QString partialSentLine;
    bool forceReadMode = false;

    qint64 forceReadSinceMs = 0;   // when the current reply wait began
    int unansweredLines = 0;       // lines written whose answer has not come
    int answersToSkip = 0;         // answers still due to lines of earlier texts already written
    int earlierLinesQueued = 0;    // lines of earlier texts still queued ahead of the current one
    bool stopLineQueued = false;   // the stop's "!\n" waits to go out; no answer is owed for it
    bool pollAnswerDue = false;    // the last poll's answer has not come
    bool firmwareStopped = false;
    bool restarted = false;
    bool greetingActedOn = false;  // a greeting was acted on before its line end came
    TextEnd end;

    QHash<QString, QString> unopenedPorts; // listed ports whose failed opening was logged, with the reason
    QString unopenedLocation;
    int unopenedError = 0;

    std::shared_ptr<const SerialPortProvider> portProvider;
    ST_SERIAL_TIMING timing;
    Clock clock;
    const std::atomic<bool> *abortFlag = nullptr;
};

#endif // SERIALMANAGER_H
