#ifndef FIRMWARESIMULATOR_H
#define FIRMWARESIMULATOR_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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
//
// In busy mode it takes time as a controller does: see setBusy. Its cable
// can be pulled and plugged back while it works on (unplug, replug), and it
// can restart (restart).
class FirmwareSimulator
{
public:
    struct BusyModel {
        int receiveBufferBytes = 128;
        int plannerDepth = 16;      // moves
        double seekSpeed = 5500.0;  // mm/min of G0 until a "G0F" line sets it
    };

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

    // A job that cuts one short line over and over, there and back: moves of
    // mm at feed mm/min from (10, 10), so that the head passes each point of
    // it twice a round. The absolute cut ends with the return to the origin;
    // the relative one with its last relative move, so that where the job
    // ends is not known from its text.
    static QStringList thereAndBackJob(int moves, double mm, int feed, bool relative);
    // A square of side mm with a corner on the job's end point (0, 0), cut
    // passes times at 60 mm/min: each pass takes 4 x side seconds, about one
    // poll gap when the side is a quarter of a millimetre, so that polls in
    // step with the passes find the head at the same place again and again.
    static QStringList squareJob(double side, int passes);

    FirmwareSimulator(const FirmwareSimulator &) = delete;
    FirmwareSimulator &operator=(const FirmwareSimulator &) = delete;

    bool isValid() const;
    QString slavePath() const;

    // The USB cable: unplug closes the pty, replug makes a new one. In busy
    // mode the controller runs on meanwhile: its moves go on, the lines it
    // holds are taken, their answers are lost.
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
    void losePollReplies(int count);     // the next count answers to "?" are never sent
    // A restart: what it holds and what it was doing is gone; for deafMs it
    // takes nothing in, then it greets again.
    void restart(int deafMs);
    void setReplyDelay(int ms);
    void setDoubleCredit(bool on);       // grant with two credit bytes in one write
    void setPacing(int bytesPerSecond);  // 0: instant; else host bytes take this long to pass
    void stopByItself(const QByteArray &flags); // a stop of its own ("!" without "R") until "~"
    void send(const QByteArray &bytes);  // raw bytes to the host, now
    // Busy mode: received lines wait in a receive buffer of the set size
    // until the planner takes them, and a line is answered only then; the
    // head runs the planner's moves one after the other, each for its length
    // over its feed (G0 at the seek speed, G1 at its F, raster rows by their
    // dots, pitch and run-up); a credit request is granted once a whole grant
    // fits the buffer; "?" is answered at once, with the head where it is.
    void setBusy(const BusyModel &model);
    // Busy mode: the controller holds its head where it is, as for an open
    // door or a hold of its own: its moves wait and it takes no line, and its
    // status lines show the flags meanwhile (none for a hold that shows
    // none). releaseHead lets the moves go on from where they stopped.
    void holdHead(const QByteArray &flags);
    void releaseHead();

    // Logs
    QByteArray received() const;         // every byte from the host
    QList<QByteArray> lines() const;     // every whole line from the host
    QVector<Event> events() const;
    int lostReplies() const;             // line and poll answers lost
    qint64 lastGreetingNs() const;       // when the last greeting was written; 0: none yet
    int creditRequests() const;
    bool isHeld() const;                 // after "!" until "~"
    // Busy mode read-outs.
    bool isMoving() const;               // a planned move is still under way
    int waitingLines() const;            // received, not yet answered
    int bufferOverflows() const;         // bytes that found the receive buffer full
    // When the moves planned so far are done (steady clock): ahead while the
    // head runs, past once it stands; 0 before the first move.
    qint64 plannedEndNs() const;
    double headX() const;
    double headY() const;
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
    struct Move {
        double toX;
        double toY;
        qint64 durationNs;
    };
    // What the planner knows of the text so far.
    struct Modal {
        bool absolute = true;
        int motion = 0;        // G0 or G1
        double feed = 0.0;     // mm/min of G1
        double seek = 5500.0;  // mm/min of G0
        double pitch = 0.1;    // raster dot and row spacing, mm
        double runUp = 5.0;    // raster run-up and run-out, mm
        int rowDirection = 1;
        bool rowEnded = false; // the next row steps down a pitch
        double x = 0.0;        // where the planned moves end
        double y = 0.0;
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
    void handleBusyByte(char byte, qint64 now);
    void advanceBusy(qint64 now);
    void acceptBusyLines(qint64 now);
    void grantIfRoom(qint64 now);
    void flushBusy(qint64 now);
    void answerLine(qint64 now, bool poll = false);
    void greet(qint64 now);
    bool headAt(qint64 now, double *x, double *y) const;
    static bool planLine(const QByteArray &line, Modal &modal, Move *move);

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
    int pollRepliesToLose = 0;
    qint64 deafUntilNs = 0;
    bool greetingDue = false; // after a restart's deaf spell
    qint64 greetedNs = 0;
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

    // busy mode
    bool busy = false;
    BusyModel busyModel;
    QByteArray receiveBuffer;
    std::deque<Move> planner;
    qint64 headStartNs = 0;   // when the planner's first move began
    double headFromX = 0.0;   // where it began
    double headFromY = 0.0;
    Modal modal;
    int grantReserve = 0;     // bytes of the last grant not yet received
    bool creditWanted = false;
    bool queryOpen = false;   // "?" came; its newline is not a line
    int overflows = 0;
    bool headHeld = false;
    qint64 headHeldNs = 0;    // when the hold began: the moves stand still from then
    QByteArray holdFlags;

    // logs
    QByteArray receivedBytes;
    QList<QByteArray> receivedLines;
    QVector<Event> eventLog;
    int lost = 0;
    int requests = 0;
};

#endif // FIRMWARESIMULATOR_H
