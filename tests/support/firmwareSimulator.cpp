/*
 * Plays a laser controller on the master end of a pseudo-terminal, so that a program can open the
 * slave end like a serial port. A worker thread reads the bytes, queues them in incoming, builds
 * lines from them and puts status lines into outgoing, to be written when due. In busy mode lines
 * also pass through a limited receive buffer into a planner of timed moves, and the head position
 * is worked out from the clock. One mutex guards the state shared with the test's thread; a pipe
 * wakes the worker when a call changes what is due.
 */
#include "firmwareSimulator.h"

#include <QtGlobal>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The host sends kCreditRequest and gets kCredit back as leave to send 64 more bytes. Neither byte
// ever becomes part of a line.
const char kCredit = 0x12;
const char kCreditRequest = 0x14;
const int kMaxLine = 4096;
}

// A monotonic clock, so due times and log times do not jump when the wall clock is set. Every time
// in this class is on this scale.
qint64 FirmwareSimulator::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FirmwareSimulator::FirmwareSimulator()
{
    greetingParts << QByteArray("KorvexLaserNano\r\n");
    // The read end must not block, because the worker drains it until nothing is left; the write
    // end must not, so that a full pipe cannot stall a caller of wake().
    if (pipe2(wakePipe, O_CLOEXEC) == 0) {
        fcntl(wakePipe[0], F_SETFL, O_NONBLOCK);
        fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    }
    // Opened before the worker starts, so the slave path is settled when the constructor returns.
    openPty();
    worker = std::thread([this] { run(); });
}

FirmwareSimulator::~FirmwareSimulator()
{
    {
        // The lock has to be released before join(), since the worker needs it to see that running
        // is false. The descriptors are closed only after the worker has ended.
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    wake();
    if (worker.joinable())
        worker.join();
    closePty();
    if (wakePipe[0] >= 0)
        close(wakePipe[0]);
    if (wakePipe[1] >= 0)
        close(wakePipe[1]);
}

bool FirmwareSimulator::openPty()
{
    int master = -1;
    int slave = -1;
    char name[256] = {0};
    struct termios raw;
    std::memset(&raw, 0, sizeof raw);
    // Raw mode switches off echo, line editing and newline translation; without it control bytes
    // such as 0x12 or '\r' could be changed or swallowed on the way.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        return false;
    // Without an open slave the master reports a hang-up; its end tells us
    // that the program opened the port.
    close(slave);
    // readFromHost() reads until nothing is left and writeDue() stops when the pty is full; both
    // count on calls that do not block.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // A child the test starts must not hold the master: the cable would stay in.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    masterFd = master;
    path = QString::fromLocal8Bit(name);
    hostConnected = false;
    return true;
}

// Needs the mutex held, or the worker ended. Bytes under way in either direction are lost with the
// cable, but in busy mode the accepted lines and planned moves stay, so the head runs on.
void FirmwareSimulator::closePty()
{
    if (masterFd >= 0)
        close(masterFd);
    masterFd = -1;
    hostConnected = false;
    outgoing.clear();
    incoming.clear();
    lineBuffer.clear();
    if (!busy)
        flushBusy(nowNs());
}

bool FirmwareSimulator::isValid() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return masterFd >= 0;
}

QString FirmwareSimulator::slavePath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return path;
}

void FirmwareSimulator::unplug()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closePty();
        path.clear();
    }
    wake();
}

// The new pty may have another slave path, so go on with the returned one.
QString FirmwareSimulator::replug()
{
    QString result;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closePty();
        openPty();
        result = path;
    }
    wake();
    return result;
}

bool FirmwareSimulator::isPlugged() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return masterFd >= 0;
}

bool FirmwareSimulator::isHostConnected() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return hostConnected;
}

int FirmwareSimulator::openCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return opens;
}

// Used from the next greeting on; parts already queued are not changed.
void FirmwareSimulator::setGreeting(const QList<QByteArray> &parts, int gapMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    greetingParts = parts;
    greetingGapMs = gapMs;
}

void FirmwareSimulator::setAnswering(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    answering = on;
}

void FirmwareSimulator::setStatusFlags(const QByteArray &value)
{
    std::lock_guard<std::mutex> lock(mutex);
    flags = value;
}

void FirmwareSimulator::setVersion(const QByteArray &value)
{
    std::lock_guard<std::mutex> lock(mutex);
    version = value;
}

// The modal point moves along with the position: planLine() measures the next move from there, and
// a relative move would otherwise start at the old place.
void FirmwareSimulator::setPosition(double x, double y)
{
    std::lock_guard<std::mutex> lock(mutex);
    posX = x;
    posY = y;
    modal.x = x;
    modal.y = y;
}

void FirmwareSimulator::loseReplies(int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    repliesToLose = count;
}

void FirmwareSimulator::losePollReplies(int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    pollRepliesToLose = count;
}

// Bytes that arrive within deafMs are logged but not acted on. The worker sends the greeting once
// that time is over and the port is open.
void FirmwareSimulator::restart(int deafMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 now = nowNs();
        // Has to come before modal is reset: it stops the head and stores the place in modal, from
        // where x and y are carried over. The other modal values fall back to their defaults.
        flushBusy(now);
        const double x = modal.x;
        const double y = modal.y;
        modal = Modal();
        modal.seek = busyModel.seekSpeed;
        modal.x = x;
        modal.y = y;
        outgoing.clear();
        incoming.clear();
        lineBuffer.clear();
        held = false;
        ownStop = false;
        grantReserve = 0;
        creditWanted = false;
        deafUntilNs = now + qint64(deafMs) * 1000000LL;
        greetingDue = true;
    }
    wake();
}

void FirmwareSimulator::setReplyDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    replyDelayMs = ms;
}

void FirmwareSimulator::setDoubleCredit(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    doubleCredit = on;
}

// Zero or less switches pacing off, and bytes are then due as soon as they are read.
void FirmwareSimulator::setPacing(int bytesPerSecond)
{
    std::lock_guard<std::mutex> lock(mutex);
    pacing = qMax(0, bytesPerSecond);
}

void FirmwareSimulator::setBusy(const BusyModel &model)
{
    std::lock_guard<std::mutex> lock(mutex);
    busy = true;
    busyModel = model;
    modal = Modal();
    modal.seek = model.seekSpeed;
    // Outside busy mode lines change only posX and posY, so the planner's starting point is taken
    // from them here.
    modal.x = posX;
    modal.y = posY;
}

void FirmwareSimulator::holdHead(const QByteArray &value)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 now = nowNs();
        // Moves that ended before the hold are completed first; afterwards advanceBusy() no longer
        // retires any.
        advanceBusy(now);
        // A second hold changes only the flags. Taking a new time would let the head jump ahead to
        // where it would have been by now.
        if (!headHeld) {
            headHeld = true;
            headHeldNs = now;
        }
        holdFlags = value;
    }
    wake();
}

// Shifts the start of the front move by the length of the hold. Held 300 ms into a move of 1000 ms
// for 5 s, the move starts 5 s later on the clock and still has 700 ms to go.
void FirmwareSimulator::releaseHead()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (headHeld) {
            headStartNs += nowNs() - headHeldNs; // the moves take up where they stood
            headHeld = false;
            holdFlags.clear();
        }
    }
    wake();
}

// Also true for a head held in the middle of a move, as headAt() then looks at the frozen time.
bool FirmwareSimulator::isMoving() const
{
    std::lock_guard<std::mutex> lock(mutex);
    double x, y;
    return headAt(nowNs(), &x, &y);
}

// Counts complete lines that busy mode has received but not yet accepted, for instance because the
// planner is full.
int FirmwareSimulator::waitingLines() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receiveBuffer.count('\n');
}

int FirmwareSimulator::bufferOverflows() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return overflows;
}

// Adds the planned durations to the start of the front move. During a hold the result slides along
// with the clock, and lines still in the receive buffer are not included.
qint64 FirmwareSimulator::plannedEndNs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    qint64 end = headStartNs + (headHeld ? nowNs() - headHeldNs : 0);
    for (const Move &move : planner)
        end += move.durationNs;
    return end;
}

double FirmwareSimulator::headX() const
{
    std::lock_guard<std::mutex> lock(mutex);
    double x, y;
    headAt(nowNs(), &x, &y);
    return x;
}

double FirmwareSimulator::headY() const
{
    std::lock_guard<std::mutex> lock(mutex);
    double x, y;
    headAt(nowNs(), &x, &y);
    return y;
}

void FirmwareSimulator::stopByItself(const QByteArray &value)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ownStop = true;
        ownStopFlags = value;
        incoming.clear();
        lineBuffer.clear();
        // The head is stopped before the status line is built, so the unasked line reports the
        // place where it came to rest. The stop lasts until '~' or a restart.
        flushBusy(nowNs());
        if (hostConnected)
            queueOut(statusLineLocked(), nowNs());
    }
    wake();
}

void FirmwareSimulator::send(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queueOut(bytes, nowNs());
    }
    wake();
}

QByteArray FirmwareSimulator::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receivedBytes;
}

QList<QByteArray> FirmwareSimulator::lines() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receivedLines;
}

QVector<FirmwareSimulator::Event> FirmwareSimulator::events() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return eventLog;
}

int FirmwareSimulator::lostReplies() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lost;
}

qint64 FirmwareSimulator::lastGreetingNs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return greetedNs;
}

int FirmwareSimulator::creditRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool FirmwareSimulator::isHeld() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return held;
}

void FirmwareSimulator::clearLog()
{
    std::lock_guard<std::mutex> lock(mutex);
    receivedBytes.clear();
    receivedLines.clear();
    eventLog.clear();
    lost = 0;
    requests = 0;
    overflows = 0;
}

QByteArray FirmwareSimulator::statusLine() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return statusLineLocked();
}

// The mutex must be held. With no flags, version "7" and the head at 10 and 2.5 the line is
// "X10.00Y2.50V7"; after a stop of its own it begins with '!' and the stop flags.
QByteArray FirmwareSimulator::statusLineLocked() const
{
    QByteArray line;
    if (ownStop)
        line += '!' + ownStopFlags;
    line += flags;
    line += holdFlags;
    double x = posX;
    double y = posY;
    if (busy)
        headAt(nowNs(), &x, &y);
    line += 'X' + QByteArray::number(x, 'f', 2);
    line += 'Y' + QByteArray::number(y, 'f', 2);
    line += 'V' + version;
    line += '\n';
    return line;
}

void FirmwareSimulator::wake()
{
    if (wakePipe[1] >= 0) {
        const char c = 1;
        // The result does not matter: a full pipe already holds bytes that will wake the worker.
        ssize_t r = write(wakePipe[1], &c, 1);
        (void)r;
    }
}

// writeDue() looks at the front entry only, so due times must not fall along the queue. A reply
// meant for 20 ms behind one due at 50 ms goes out at 50 ms.
void FirmwareSimulator::queueOut(const QByteArray &bytes, qint64 dueNs)
{
    // Replies keep their order even when delays differ.
    if (!outgoing.empty() && outgoing.back().dueNs > dueNs)
        dueNs = outgoing.back().dueNs;
    outgoing.push_back(Outgoing{dueNs, bytes});
}

// The longest wait is 20 ms. A held planner is left out because its front move cannot end. The
// result may lie in the past, which run() turns into no wait at all.
qint64 FirmwareSimulator::nextDeadlineLocked(qint64 now) const
{
    qint64 next = now + 20 * 1000000LL;
    if (!outgoing.empty())
        next = qMin(next, outgoing.front().dueNs);
    if (!incoming.empty())
        next = qMin(next, incoming.front().dueNs);
    if (!planner.empty() && !headHeld)
        next = qMin(next, headStartNs + planner.front().durationNs);
    if (greetingDue)
        next = qMin(next, deafUntilNs);
    return next;
}

void FirmwareSimulator::run()
{
    for (;;) {
        // Copied under the lock so that the long poll below runs without it and the test's calls
        // are not kept waiting.
        int fd;
        bool connected;
        int timeoutMs;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!running)
                return;
            fd = masterFd;
            connected = hostConnected;
            const qint64 now = nowNs();
            const qint64 wait = nextDeadlineLocked(now) - now;
            // Rounded up: 1.2 ms becomes 2 ms. Rounding down would wake the worker too early and
            // make it spin through the last fraction of a millisecond.
            timeoutMs = wait <= 0 ? 0 : int((wait + 999999) / 1000000);
            // A master without an open slave polls as hung up at once; look
            // again every 2 ms instead of spinning.
            if (fd < 0 || !connected)
                timeoutMs = qMin(timeoutMs, 2);
        }

        struct pollfd fds[2];
        fds[0].fd = wakePipe[0];
        fds[0].events = POLLIN;
        fds[0].revents = 0;
        fds[1].fd = fd;
        fds[1].events = POLLIN;
        fds[1].revents = 0;
        // A hang-up is reported whatever events are asked for, so a master without a host is left
        // out and only the wake pipe is watched.
        const int count = (fd >= 0 && connected) ? 2 : 1;
        poll(fds, count, timeoutMs);
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(wakePipe[0], drain, sizeof drain) > 0) {
            }
        }

        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return;
        // The controller works on whether or not a cable is in.
        if (busy)
            advanceBusy(nowNs());
        if (masterFd < 0)
            continue;
        // The master may have been closed or replaced during the wait, so the earlier result for
        // it is not used. The present one is asked again, without waiting.
        struct pollfd state;
        state.fd = masterFd;
        state.events = POLLIN;
        state.revents = 0;
        poll(&state, 1, 0);
        const qint64 now = nowNs();
        if (state.revents & POLLIN) {
            readFromHost(now);
            // What came before the port closed is taken, a last "!" above all.
            if (hostConnected)
                processIncoming(now);
        }
        // Opening and closing are found by comparing the hang-up state with hostConnected, so each
        // change is handled once.
        const bool hungUp = (state.revents & POLLHUP) != 0;
        if (hungUp && hostConnected)
            hostClosed();
        else if (!hungUp && !hostConnected)
            hostOpened(now);
        if (hostConnected) {
            // Comes before the input is handled, so replies line up behind the greeting.
            if (greetingDue && nowNs() >= deafUntilNs) {
                greetingDue = false;
                greet(nowNs());
            }
            processIncoming(nowNs());
            if (busy)
                advanceBusy(nowNs());
            writeDue(nowNs());
        }
    }
}

void FirmwareSimulator::hostOpened(qint64 now)
{
    // Every opening starts with empty queues and no credit open, and gets a greeting. That must
    // follow the clearing of outgoing, or it would be wiped. In busy mode the moves go on from the
    // earlier connection.
    hostConnected = true;
    ++opens;
    lineBuffer.clear();
    incoming.clear();
    outgoing.clear(); // answers made while no one listened
    if (!busy)
        flushBusy(now);
    grantReserve = 0;
    creditWanted = false;
    greet(now);
}

void FirmwareSimulator::greet(qint64 now)
{
    qint64 due = now;
    // With a gap of 50 ms three parts are due at 0, 50 and 100 ms. greetedNs keeps the time of
    // queueing, not that of the last part.
    for (const QByteArray &part : qAsConst(greetingParts)) {
        outgoing.push_back(Outgoing{due, part});
        due += qint64(greetingGapMs) * 1000000LL;
    }
    greetedNs = now;
}

void FirmwareSimulator::hostClosed()
{
    hostConnected = false;
    outgoing.clear();
    incoming.clear();
    lineBuffer.clear();
    if (!busy)
        flushBusy(nowNs());
}

void FirmwareSimulator::readFromHost(qint64 now)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(masterFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const qint64 step = pacing > 0 ? 1000000000LL / pacing : 0;
        for (ssize_t i = 0; i < n; ++i) {
            // Logged with the time of reading, before pacing or a restart has a say, so the log
            // also holds bytes that are never acted on.
            eventLog.push_back(Event{now, true, buffer[i]});
            receivedBytes.append(buffer[i]);
            if (greetingDue)
                continue; // restarting: nothing is taken in
            qint64 due = now;
            if (step > 0) {
                // Each byte follows the one before by a step, across separate reads too. At 1000
                // bytes per second three bytes read together at 0 ms are due at 1, 2 and 3 ms;
                // after a pause counting starts again from now.
                due = qMax(now, lastIncomingDueNs) + step;
                lastIncomingDueNs = due;
            }
            incoming.push_back(Incoming{due, buffer[i]});
        }
    }
}

void FirmwareSimulator::processIncoming(qint64 now)
{
    while (!incoming.empty() && incoming.front().dueNs <= now) {
        const char byte = incoming.front().byte;
        incoming.pop_front();
        handleByte(byte, now);
    }
}

void FirmwareSimulator::handleByte(char byte, qint64 now)
{
    if (busy) {
        handleBusyByte(byte, now);
        return;
    }
    // Credit requests, '!' and '~' act at once, even in the middle of a line, and leave the
    // collected part of that line untouched.
    if (byte == kCreditRequest) {
        ++requests;
        if (answering)
            queueOut(doubleCredit ? QByteArray(2, kCredit) : QByteArray(1, kCredit), now);
        return;
    }
    if (byte == '!') {
        held = true;
        return;
    }
    if (byte == '~') {
        held = false;
        ownStop = false;
        return;
    }
    if (byte == '\r')
        return;
    if (byte == '\n') {
        const QByteArray line = lineBuffer;
        lineBuffer.clear();
        handleLine(line, now);
        return;
    }
    // Of a longer line the first kMaxLine bytes are kept and the rest is dropped up to the
    // newline.
    if (lineBuffer.size() < kMaxLine)
        lineBuffer.append(byte);
}

void FirmwareSimulator::handleLine(const QByteArray &line, qint64 now)
{
    receivedLines << line;
    const bool poll = line == "?";
    // Outside busy mode a line puts the head at its target at once. While held or stopped, lines
    // are still logged and answered but move nothing.
    if (!held && !ownStop && !poll && !line.startsWith('M')) {
        if (line.startsWith("G30")) {
            posX = 0.0;
            posY = 0.0;
        } else {
            // X is read up to the Y or the end of the line, Y only as far as its number goes:
            // "G1X10Y5S20" gives 10 and 5. A value that does not parse leaves its axis alone.
            const int x = line.indexOf('X');
            const int y = line.indexOf('Y');
            if (x >= 0) {
                const int end = (y > x) ? y : line.size();
                bool ok = false;
                const double v = line.mid(x + 1, end - x - 1).toDouble(&ok);
                if (ok)
                    posX = v;
            }
            if (y >= 0) {
                int end = y + 1;
                while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line.at(end)))
                                             || line.at(end) == '.' || line.at(end) == '-'))
                    ++end;
                bool ok = false;
                const double v = line.mid(y + 1, end - y - 1).toDouble(&ok);
                if (ok)
                    posY = v;
            }
        }
    }
    // Answered after the position is set, so the reply already shows the line's target.
    answerLine(now, poll);
}

void FirmwareSimulator::answerLine(qint64 now, bool poll)
{
    if (!answering)
        return;
    // Polls and other lines have separate counters, so a test can lose one kind while the other is
    // still answered. A lost reply uses up one count.
    int &toLose = poll ? pollRepliesToLose : repliesToLose;
    if (toLose > 0) {
        --toLose;
        ++lost;
        return;
    }
    const qint64 delayNs = (poll && busy) ? 0 : qint64(replyDelayMs) * 1000000LL; // real time in busy mode
    // The status is fixed now; a delay holds back the sending, not the position reported.
    queueOut(statusLineLocked(), now + delayNs);
}

// ---------------------------------------------------------------------------
// Busy mode
// ---------------------------------------------------------------------------

bool FirmwareSimulator::headAt(qint64 now, double *x, double *y) const
{
    // During a hold the clock stands still at the moment it began, which freezes the head in the
    // middle of its move.
    if (headHeld)
        now = qMin(now, headHeldNs);
    *x = posX;
    *y = posY;
    double fromX = headFromX;
    double fromY = headFromY;
    qint64 start = headStartNs;
    // Walks the moves from the start of the front one. With moves of 1000 ms each to X10 and then
    // X30, at 1500 ms the first is over and half of the second is done, so X is 20. Past the last
    // move its target remains and the result is false.
    for (const Move &move : planner) {
        const qint64 end = start + move.durationNs;
        if (now < end) {
            const double part = double(now - start) / double(move.durationNs);
            *x = fromX + (move.toX - fromX) * part;
            *y = fromY + (move.toY - fromY) * part;
            return true;
        }
        fromX = *x = move.toX;
        fromY = *y = move.toY;
        start = end;
    }
    return false;
}

void FirmwareSimulator::advanceBusy(qint64 now)
{
    // Credit is still given during a hold while there is room, but no move ends and no line is
    // accepted.
    if (headHeld) {
        grantIfRoom(now);
        return;
    }
    while (!planner.empty()) {
        const Move &move = planner.front();
        const qint64 end = headStartNs + move.durationNs;
        if (now < end)
            break;
        headFromX = posX = move.toX;
        headFromY = posY = move.toY;
        // The next move starts at the planned end of this one, not at now, so late wake-ups of the
        // worker do not add up to a longer job.
        headStartNs = end;
        planner.pop_front();
    }
    acceptBusyLines(now);
    grantIfRoom(now);
}

void FirmwareSimulator::acceptBusyLines(qint64 now)
{
    if (headHeld)
        return; // held: nothing is taken
    for (;;) {
        const int newline = receiveBuffer.indexOf('\n');
        if (newline < 0)
            return;
        // While stopped, lines are answered and do nothing.
        if (!held && !ownStop) {
            // Planned on a copy, because a line that finds the planner full stays in the buffer
            // and is planned again later. Changing modal already would apply a relative move
            // twice.
            Modal next = modal;
            Move move{0.0, 0.0, 0};
            const bool motion = planLine(receiveBuffer.left(newline), next, &move);
            // Only moves wait for a place; lines without motion pass even when the planner is
            // full. A waiting line gets no reply yet and holds back those behind it.
            if (motion && int(planner.size()) >= busyModel.plannerDepth)
                return;
            modal = next;
            if (motion) {
                // After a standstill the move begins now. Counting from the end of the last move
                // would make it partly or wholly over already.
                if (planner.empty()) {
                    headStartNs = now;
                    headFromX = posX;
                    headFromY = posY;
                }
                planner.push_back(move);
            }
        }
        receiveBuffer.remove(0, newline + 1);
        answerLine(now);
    }
}

void FirmwareSimulator::grantIfRoom(qint64 now)
{
    // The part of the last grant still on its way counts as taken.
    if (!creditWanted || !answering)
        return;
    // With 128 bytes of buffer, 40 filled and 10 still to come from the last grant, 78 are free
    // and credit is given. With 60 filled only 58 are, so the request stays open and is tried
    // again as lines are taken.
    if (busyModel.receiveBufferBytes - receiveBuffer.size() - grantReserve < 64)
        return;
    queueOut(doubleCredit ? QByteArray(2, kCredit) : QByteArray(1, kCredit), now);
    // Counted down by the bytes that arrive, see handleBusyByte().
    grantReserve = 64;
    creditWanted = false;
}

// Stops the head where it is at now and drops the planned moves and waiting lines. The place and
// the end time must be worked out before the planner is cleared. Position, start of the next move
// and modal point then agree.
void FirmwareSimulator::flushBusy(qint64 now)
{
    double x, y;
    headAt(now, &x, &y);
    headFromX = posX = modal.x = x;
    headFromY = posY = modal.y = y;
    qint64 end = headStartNs;
    for (const Move &move : planner)
        end += move.durationNs;
    // If the moves were over earlier, their own end is kept: plannedEndNs() then still tells when
    // the head really came to rest.
    headStartNs = qMin(now, end); // it stands from here
    if (headHeld)
        headHeldNs = headStartNs;
    planner.clear();
    receiveBuffer.clear();
    queryOpen = false;
}

void FirmwareSimulator::handleBusyByte(char byte, qint64 now)
{
    if (byte == kCreditRequest) {
        ++requests;
        creditWanted = true;
        grantIfRoom(now);
        return;
    }
    // All bytes but credit requests use up the grant, the control bytes '!', '~' and '?' among
    // them.
    grantReserve = qMax(0, grantReserve - 1);
    if (byte == '!') {
        held = true;
        // The dropped moves and lines do not come back with '~'; the host has to send them again.
        flushBusy(now);
        return;
    }
    if (byte == '~') {
        held = false;
        ownStop = false;
        return;
    }
    if (byte == '\r')
        return;
    if (byte == '?') {
        // Real time: answered at once, past the receive buffer.
        queryOpen = true;
        answerLine(now, true);
        return;
    }
    if (byte == '\n') {
        // The newline right after a '?' belongs to the query and takes no buffer space. With a
        // line begun, as in "G1?X5", the query is answered and the newline ends the line "G1X5".
        const bool query = queryOpen && lineBuffer.isEmpty();
        queryOpen = false;
        receivedLines << (query ? QByteArray("?") : lineBuffer);
        lineBuffer.clear();
        if (query)
            return;
    } else if (lineBuffer.size() < kMaxLine) {
        lineBuffer.append(byte);
    }
    // Counts lost bytes, not lines. The line log is filled before this check, so lines() also
    // shows what did not fit.
    if (receiveBuffer.size() >= busyModel.receiveBufferBytes) {
        ++overflows;
        return;
    }
    receiveBuffer.append(byte);
    if (byte == '\n')
        acceptBusyLines(now);
}

// Applies one line to modal and gives true, with move filled in, only if the head has a way to go.
// Lines without motion may still change the modes, speeds or raster values that later lines use.
bool FirmwareSimulator::planLine(const QByteArray &line, Modal &modal, Move *move)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.startsWith('M') || text.startsWith('S'))
        return false;
    double toX = modal.x;
    double toY = modal.y;
    double speed = modal.seek;
    if (text.startsWith("G30")) {
        toX = 0.0;
        toY = 0.0;
    } else if (text.startsWith("G08")) {
        // Raster set-up: the pitch, the run-up.
        const QByteArray rest = text.mid(3);
        // "G08P0.1" sets a pitch of 0.1; in "G08X5Z0" the text between X and Z gives a run-up of
        // 5.
        if (rest.startsWith('P'))
            modal.pitch = rest.mid(1).toDouble();
        else if (rest.startsWith('X'))
            modal.runUp = rest.mid(1, rest.indexOf('Z') - 1).toDouble();
        return false;
    } else if (text.startsWith("G8 ")) {
        // A row: run-up, its dots, run-out; the next row a pitch lower.
        const QByteArray rest = text.mid(3);
        // With pitch 0.1 and run-up 5, "G8 R0", a D line of 100 dots and "G8 N0" move the head by
        // 5, 10 and 5 mm to the right. A following "G8 R1" runs back, one pitch further in Y
        // because the row had ended.
        double along = 0.0;
        if (rest == "R0" || rest == "R1") {
            modal.rowDirection = rest == "R0" ? 1 : -1;
            along = modal.runUp;
            if (modal.rowEnded)
                toY += modal.pitch;
            modal.rowEnded = false;
        } else if (rest.startsWith('D')) {
            along = (rest.size() - 1) * modal.pitch;
        } else if (rest == "N0") {
            along = modal.runUp;
            modal.rowEnded = true;
        }
        toX += modal.rowDirection * along;
        speed = modal.feed;
    } else {
        bool hasX = false;
        bool hasY = false;
        double x = 0.0;
        double y = 0.0;
        double feed = 0.0;
        int i = 0;
        // Takes a letter and the number behind it in each round, so "G1X10Y5" gives motion 1, X 10
        // and Y 5. Other letters are passed over.
        while (i < text.size()) {
            const char letter = text.at(i);
            int end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text.at(end))) || text.at(end) == '.'
                                         || text.at(end) == '-' || text.at(end) == '+'))
                ++end;
            const QByteArray number = text.mid(i + 1, end - i - 1);
            i = end;
            if (letter == 'G') {
                const int g = number.toInt();
                if (g == 0 || g == 1)
                    modal.motion = g;
                else if (g == 90 || g == 91)
                    modal.absolute = g == 90;
            } else if (letter == 'X') {
                hasX = true;
                x = number.toDouble();
            } else if (letter == 'Y') {
                hasY = true;
                y = number.toDouble();
            } else if (letter == 'F') {
                feed = number.toDouble();
            }
        }
        // Done after the whole line is read, so a G anywhere in it decides which speed is meant:
        // "G0F5500" sets seek, "G1F60" sets feed. Both last for later lines.
        if (feed > 0.0)
            (modal.motion == 0 ? modal.seek : modal.feed) = feed;
        if (!hasX && !hasY)
            return false;
        // Relative values count from the end of the last accepted line, not from where the head is
        // at the moment.
        if (hasX)
            toX = modal.absolute ? x : modal.x + x;
        if (hasY)
            toY = modal.absolute ? y : modal.y + y;
        speed = modal.motion == 0 ? modal.seek : modal.feed;
        if (modal.motion == 0)
            modal.rowEnded = false; // a raster pass or a blank row is placed by a rapid move
    }
    // Has to be taken before modal gets the new end point, or the length would be zero.
    const double length = std::hypot(toX - modal.x, toY - modal.y);
    modal.x = toX;
    modal.y = toY;
    if (length <= 0.0)
        return false;
    // Without a feed set so far the move runs at seek speed, which avoids a division by zero.
    if (speed <= 0.0)
        speed = modal.seek;
    move->toX = toX;
    move->toY = toY;
    // Speeds are per minute: 10 mm at 600 take 1 s, or 1e9 ns. The minimum of 1 ns keeps the end
    // of a move after its start.
    move->durationNs = qMax<qint64>(1, qint64(length / speed * 60.0e9));
    return true;
}

void FirmwareSimulator::writeDue(qint64 now)
{
    while (!outgoing.empty() && outgoing.front().dueNs <= now) {
        Outgoing &out = outgoing.front();
        const ssize_t n = write(masterFd, out.bytes.constData(), size_t(out.bytes.size()));
        if (n <= 0)
            return; // full: try again on the next round
        // The log gets the time of the actual write, which can be later than the due time.
        const qint64 at = nowNs();
        for (ssize_t i = 0; i < n; ++i)
            eventLog.push_back(Event{at, false, out.bytes.at(int(i))});
        if (n < out.bytes.size()) {
            // After a partial write the rest stays in front, still due, so later replies cannot
            // overtake it.
            out.bytes.remove(0, int(n));
            return;
        }
        outgoing.pop_front();
    }
}

// Counts the host's bytes since the last grant, leaving out requests, '!' and '~'. An excess
// counts once per grant: 70 bytes give one overrun and a maximum of 70. Bytes before the first
// grant count as well.
FirmwareSimulator::CreditAudit FirmwareSimulator::auditCredit(const QVector<Event> &events)
{
    CreditAudit audit;
    int window = 0;
    bool overrun = false;
    for (const Event &e : events) {
        if (!e.fromHost) {
            if (e.byte == kCredit) {
                ++audit.grants;
                window = 0;
                overrun = false;
            }
            continue;
        }
        if (e.byte == kCreditRequest || e.byte == '!' || e.byte == '~')
            continue;
        ++window;
        audit.maxBytesPerGrant = qMax(audit.maxBytesPerGrant, window);
        if (window > 64 && !overrun) {
            overrun = true;
            ++audit.overruns;
        }
    }
    return audit;
}

qint64 FirmwareSimulator::longestGrantGapNs(const QVector<Event> &events, qint64 fromNs, qint64 toNs)
{
    qint64 longest = 0;
    qint64 grantAt = -1;
    for (const Event &e : events) {
        if (!e.fromHost && e.byte == kCredit) {
            // Of several grants in a row the first one counts: grants at 10 and 30 ms and a byte
            // at 50 ms make a gap of 40 ms. A grant that no byte follows is left out.
            if (grantAt < 0 && e.ns >= fromNs && e.ns <= toNs)
                grantAt = e.ns;
            continue;
        }
        if (e.fromHost && e.byte != kCreditRequest && grantAt >= 0) {
            if (e.ns <= toNs)
                longest = qMax(longest, e.ns - grantAt);
            grantAt = -1;
        }
    }
    return longest;
}

QByteArray FirmwareSimulator::payloadOf(const QByteArray &received)
{
    QByteArray payload = received;
    // Requests go first: one between '?' and its newline would hide the pair from the next
    // replacement.
    payload.replace(QByteArray(1, kCreditRequest), QByteArray());
    payload.replace(QByteArray("?\n"), QByteArray());
    return payload;
}

// With 4 moves of 20 mm the absolute job goes to X 30, 10, 30 and 10, the relative one by 20 and
// -20 in turn. An odd number ends away from the start. One list entry may hold several lines.
QStringList FirmwareSimulator::thereAndBackJob(int moves, double mm, int feed, bool relative)
{
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n") << QStringLiteral("G90\nM80\n")
          << QStringLiteral("S0\nG0X10Y10\n") << QStringLiteral("G1F%1\nS255").arg(feed);
    if (relative)
        lines << QStringLiteral("G91");
    for (int i = 0; i < moves; ++i) {
        const bool out = i % 2 == 0;
        lines << (relative ? QStringLiteral("G1X%1").arg(out ? mm : -mm)
                           : QStringLiteral("G1X%1Y10").arg(out ? 10 + mm : 10));
    }
    // The relative job goes back to G90, as the mode would otherwise last into whatever is sent
    // next.
    lines << (relative ? QStringLiteral("S0\nG90\nM81\n") : QStringLiteral("M81\nS0\nG0X0Y0\n"));
    return lines;
}

QStringList FirmwareSimulator::squareJob(double side, int passes)
{
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y800\n") << QStringLiteral("\nG0F5500\n") << QStringLiteral("G90\nM80\n")
          << QStringLiteral("S0\nG0X0Y0\n") << QStringLiteral("G1F60\nS255");
    for (int i = 0; i < passes; ++i)
        lines << QStringLiteral("G1X%1Y0\nG1X%1Y%1\nG1X0Y%1\nG1X0Y0").arg(side);
    return lines << QStringLiteral("M81\nS0\nG0X0Y0\n");
}
