#ifndef FIRMWARESIMULATOR_H
#define FIRMWARESIMULATOR_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Stand-in for the machine's firmware on the master side of a real
// pseudo-terminal; the program opens the slave path as its serial port.
//
// With answering on (the default) it greets on every open, answers the credit
// request 0x14 with the credit byte 0x12, answers every received line
// (including "?") with one status line, and acts on "!" and "~" at once.
// Everything can be scripted, and every byte in both directions is logged.
class FirmwareSimulator
{
public:
    struct Event {
        qint64 ns;     // steady clock
        bool fromHost; // false: written by the simulator
        char byte;
    };

    struct CreditAudit {
        int grants = 0;            // credit bytes written
        int maxBytesPerGrant = 0;  // host bytes between two grants ("!", "~", 0x14 not counted)
        int overruns = 0;          // windows with more than 64 such bytes
    };

    FirmwareSimulator();
    ~FirmwareSimulator();

    FirmwareSimulator(const FirmwareSimulator &) = delete;
    FirmwareSimulator &operator=(const FirmwareSimulator &) = delete;

    bool isValid() const;
    QString slavePath() const;

    // The USB cable: unplug closes the pty, replug makes a new one.
    void unplug();
    QString replug();
    bool isPlugged() const;

    bool isHostConnected() const; // the slave is open
    int openCount() const;

    // Script
    void setGreeting(const QList<QByteArray> &parts, int gapMs = 0);
    void setGreeting(const QByteArray &text) { setGreeting(QList<QByteArray>() << text); }
    void setAnswering(bool on);          // off: no credit and no replies (the greeting stays)
    void setStatusFlags(const QByteArray &flags);
    void setVersion(const QByteArray &version);
    void setPosition(double x, double y);
    void loseReplies(int count);         // the next count line replies are never sent
    void setReplyDelay(int ms);
    void setDoubleCredit(bool on);       // grant with two credit bytes in one write
    void setPacing(int bytesPerSecond);  // 0: instant; else host bytes take this long to pass
    void stopByItself(const QByteArray &flags); // a stop of its own ("!" without "R") until "~"
    void send(const QByteArray &bytes);  // raw bytes to the host, now

    // Logs
    QByteArray received() const;         // every byte from the host
    QList<QByteArray> lines() const;     // every whole line from the host
    QVector<Event> events() const;
    int lostReplies() const;
    int creditRequests() const;
    bool isHeld() const;                 // after "!" until "~"
    void clearLog();

    QByteArray statusLine() const;       // the reply the simulator would send now

    // Host bytes after each grant; see CreditAudit.
    static CreditAudit auditCredit(const QVector<Event> &events);
    // Longest time from a grant to the next host byte other than 0x14, for
    // grants inside [fromNs, toNs] whose next byte also lies inside.
    static qint64 longestGrantGapNs(const QVector<Event> &events, qint64 fromNs, qint64 toNs);
    // The received bytes without credit requests and status polls.
    static QByteArray payloadOf(const QByteArray &received);
    static qint64 nowNs();

private:
    struct Outgoing {
        qint64 dueNs;
        QByteArray bytes;
    };
    struct Incoming {
        qint64 dueNs;
        char byte;
    };

    bool openPty();
    void closePty();
    void run();
    void wake();
    void hostOpened(qint64 now);
    void hostClosed();
    void readFromHost(qint64 now);
    void processIncoming(qint64 now);
    void handleByte(char byte, qint64 now);
    void handleLine(const QByteArray &line, qint64 now);
    void writeDue(qint64 now);
    void queueOut(const QByteArray &bytes, qint64 dueNs);
    QByteArray statusLineLocked() const;
    qint64 nextDeadlineLocked(qint64 now) const;

    mutable std::mutex mutex;
    std::thread worker;
    bool running = true;
    int wakePipe[2] = {-1, -1};

    int masterFd = -1;
    QString path;
    bool hostConnected = false;
    int opens = 0;

    // script
    QList<QByteArray> greetingParts;
    int greetingGapMs = 0;
    bool answering = true;
    QByteArray flags;
    QByteArray version = "1.02";
    double posX = 0.0;
    double posY = 0.0;
    int repliesToLose = 0;
    int replyDelayMs = 0;
    bool doubleCredit = false;
    int pacing = 0;
    QByteArray ownStopFlags;
    bool ownStop = false;
    bool held = false;

    // state
    std::deque<Outgoing> outgoing;
    std::deque<Incoming> incoming;
    qint64 lastIncomingDueNs = 0;
    QByteArray lineBuffer;

    // logs
    QByteArray receivedBytes;
    QList<QByteArray> receivedLines;
    QVector<Event> eventLog;
    int lost = 0;
    int requests = 0;
};

#endif // FIRMWARESIMULATOR_H
