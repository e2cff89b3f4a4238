#include "machine/serialManager.h"

#include "machine/device.h"
#include "machine/machineDebug.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>

#include <cmath>

const QString MODEL_ORVAN_GRBL = QStringLiteral("OrvanGrbl");
const QString MODEL_DOVREL_NANO = QStringLiteral("DovrelNano");
const QString MODEL_KORVEX_LASER_NANO = QStringLiteral("KorvexLaserNano");
const QString MODEL_KORVEX_LASER_GAS_ARBO = QStringLiteral("KorvexLaserGasArbo");
const QString MODEL_KORVEX_LASER_GAS = QStringLiteral("KorvexLaserGas");
const QString MODEL_DOVREL_GAS = QStringLiteral("DovrelGas");
const QString MODEL_KORVEX_LASER_ARBO = QStringLiteral("KorvexLaserArbo");
const QString MODEL_KORVEX_LASER_NEO_GAS = QStringLiteral("KorvexLaserNeoGas");

namespace {

// Waits are cut into slices so that a shut-down is noticed quickly.
const int waitSliceMs = 50;
// A received line longer than this without a newline is noise.
const int maxPendingLineLength = 4096;

QString locationOf(const SerialPortEntry &port)
{
    return port.systemLocation.isEmpty() ? port.portName : port.systemLocation;
}

// QChars of the character at i: a surrogate pair goes as one.
int characterWidth(const QString &text, int i, int end)
{
    return (text.at(i).isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

QByteArray withoutZeros(QByteArray bytes)
{
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    return bytes;
}

} // namespace

SerialManager::SerialManager()
    : QObject(nullptr),
      portProvider(defaultSerialPortProvider())
{
    resetStatus();
    statusPollStamp = nowMs();
}

SerialManager::~SerialManager()
{
    closePort();
}

QStringList SerialManager::modelIdentifiers()
{
    return QStringList() << MODEL_ORVAN_GRBL << MODEL_DOVREL_NANO << MODEL_KORVEX_LASER_NANO
                         << MODEL_KORVEX_LASER_GAS_ARBO << MODEL_KORVEX_LASER_GAS << MODEL_DOVREL_GAS
                         << MODEL_KORVEX_LASER_ARBO << MODEL_KORVEX_LASER_NEO_GAS;
}

void SerialManager::setPortProvider(std::shared_ptr<const SerialPortProvider> provider)
{
    portProvider = std::move(provider);
}

void SerialManager::setTiming(const ST_SERIAL_TIMING &value)
{
    timing = value;
    end.setMoveTimeShare(qMax(0.0, timing.moveTimeShare));
}

void SerialManager::setClock(Clock value)
{
    clock = std::move(value);
    statusPollStamp = nowMs();
}

qint64 SerialManager::nowMs() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

bool SerialManager::isAborted() const
{
    return abortFlag && abortFlag->load();
}

bool SerialManager::waitForData(int msecs)
{
    if (!device || !device->isOpen())
        return false;
    if (device->bytesAvailable() > 0)
        return true;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (isAborted())
            return false;
        const qint64 left = msecs - timer.elapsed();
        if (left <= 0)
            return false;
        if (device->waitForReadyRead(int(qMin<qint64>(left, waitSliceMs))))
            return true;
        if (!device->isOpen() || device->isBroken())
            return false;
    }
}

qint64 SerialManager::writeAndWait(const char *bytes)
{
    const qint64 written = device->writeBytes(bytes);
    if (device->isOpen())
        device->waitForBytesWritten(timing.writeWaitMs);
    return written;
}

// ---------------------------------------------------------------------------
// Port and link
// ---------------------------------------------------------------------------

void SerialManager::resetStatus()
{
    serialStatus = ST_SERIAL_STATUS();
}

void SerialManager::clearStatusKeepNames()
{
    const QString version = serialStatus.firmwareVersion;
    const QString model = serialStatus.modelName;
    serialStatus = ST_SERIAL_STATUS();
    serialStatus.firmwareVersion = version;
    serialStatus.modelName = model;
}

void SerialManager::resetLink()
{
    nRequested = 0;
    forceReadMode = false;
    partialSentLine.clear();
    rxBuffer.clear();
    totalLines = 0;
    sentLines = 0;
    receivedLines = 0;
    lastRequestReadySecs = 0;
    forceReadSinceMs = 0;
    forgetAnswersDue();
    firmwareStopped = false;
    greetingActedOn = false;
    end.clear();
}

void SerialManager::forgetAnswersDue()
{
    unansweredLines = 0;
    answersToSkip = 0;
    earlierLinesQueued = 0;
    stopLineQueued = false;
    pollAnswerDue = false;
}

// A controller that stands with nothing written for longer than it takes to
// answer has answered all it will: what is still owed was lost on the way,
// and must not be taken from the answers of the next text.
void SerialManager::forgetAnswersThatCannotCome()
{
    const int inFlight = pollAnswerDue ? 1 : 0; // a poll just written is answered at once
    if ((answersToSkip == 0 && unansweredLines <= inFlight) || end.standingMs() <= timing.replyTimeoutMs)
        return;
    qDebug() << QStringLiteral("%1 answers did not come.").arg(unansweredLines - inFlight);
    answersToSkip = 0;
    unansweredLines = inFlight;
}

void SerialManager::noteTextWritten()
{
    end.written();
}

void SerialManager::noteStatusRead(bool hasPosition, bool pollAnswer, qint64 now)
{
    TextEnd::Reading reading;
    reading.hasPosition = hasPosition;
    reading.x = TextEnd::hundredths(serialStatus.x);
    reading.y = TextEnd::hundredths(serialStatus.y);
    reading.held = serialStatus.doorOpen || serialStatus.powerOff || serialStatus.stopRequest;
    reading.pollAnswer = pollAnswer;
    reading.pollWrittenMs = statusPollStamp;
    end.statusRead(reading, now);
}

int SerialManager::answersNeverCame() const
{
    if (!txBuffer.isEmpty() || totalLines == 0 || !end.hasStoodFor(timing.lostAnswerWaitMs))
        return 0;
    const int expected = totalLines - (pollAnswerDue ? 1 : 0);
    return qMax(0, expected - receivedLines);
}

QString SerialManager::greetingModel(const QString &text)
{
    // No status line holds these: they are words, status lines are letters
    // and numbers. A console message may say anything.
    if (text.left(3).contains(QLatin1Char('#')))
        return QString();
    const QStringList models = modelIdentifiers();
    for (const QString &model : models) {
        if (text.contains(model))
            return model;
    }
    return QString();
}

void SerialManager::controllerRestarted(const QString &model)
{
    qWarning() << QStringLiteral("The machine restarted: ") + model;
    // What it held is gone, and what is queued was meant for a controller that
    // knew where it stood: none of it goes to the new one.
    txBuffer.clear();
    jobSize = 0;
    jobActive = false;
    resetStatus();
    serialStatus.modelName = model;
    resetLink();
    restarted = true;
}

void SerialManager::readGreetingVersion(const QString &greeting)
{
    const int vAt = greeting.indexOf(QLatin1Char('V'));
    if (vAt >= 0)
        serialStatus.firmwareVersion = greeting.mid(vAt + 1).trimmed();
}

bool SerialManager::takeRestart()
{
    const bool value = restarted;
    restarted = false;
    return value;
}

void SerialManager::countAnswers(int lines)
{
    // Answers come in the order the lines went out: those still due to an
    // earlier text (the set-up text before a job) are not the current text's.
    const int skipped = qMin(lines, answersToSkip);
    answersToSkip -= skipped;
    receivedLines += lines - skipped;
    unansweredLines = qMax(0, unansweredLines - lines);
    if (lines > 0)
        pollAnswerDue = false;
}

bool SerialManager::connectPort(const QString &description)
{
    const QList<SerialPortEntry> ports = portProvider ? portProvider->availablePorts() : QList<SerialPortEntry>();
    // A port that left the listing is logged afresh when it comes back.
    QSet<QString> listed;
    for (const SerialPortEntry &port : ports)
        listed.insert(locationOf(port));
    for (auto it = unopenedPorts.begin(); it != unopenedPorts.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = unopenedPorts.erase(it);
    }

    QString failedLocation;
    int failedError = QSerialPort::NoError;
    for (const SerialPortEntry &port : ports) {
        if (!isMachinePortCandidate(port, description))
            continue;
        if (isAborted())
            break;
        const QString location = locationOf(port);
        if (!openPort(port)) {
            // A busy or vanished port must not hide the machine on the next one.
            // The search runs every few milliseconds: say so once until the
            // outcome changes. A port that exists yet refuses us (no access,
            // another program has it) is the person's to mend, so it is a warning.
            const int error = device ? int(device->error()) : int(QSerialPort::UnknownError);
            const QString reason = device ? device->errorString() : QString();
            const bool exists = error != QSerialPort::DeviceNotFoundError;
            if (!unopenedPorts.contains(location) || unopenedPorts.value(location) != reason) {
                unopenedPorts.insert(location, reason);
                const QString line = QStringLiteral("Serial port cannot be opened: ") + location
                                     + QStringLiteral(" (") + reason + QStringLiteral(")");
                if (exists)
                    qWarning() << line;
                else
                    qDebug() << line;
            }
            if (exists && failedLocation.isEmpty()) {
                failedLocation = location;
                failedError = error;
            }
            closePort();
            continue;
        }
        unopenedPorts.remove(location);
        waitForData(timing.greetingWaitMs);
        const QByteArray bytes = device ? device->readBytes(32) : QByteArray();
        const QString greeting = QString::fromUtf8(withoutZeros(bytes));
        MachineDebug::addReadLog(greeting);
        portInfo = port;
        const QStringList models = modelIdentifiers();
        for (const QString &model : models) {
            if (greeting.contains(model)) {
                serialStatus.modelName = model;
                unopenedLocation.clear();
                unopenedError = QSerialPort::NoError;
                return true;
            }
        }
        closePort();
    }
    portInfo = SerialPortEntry();
    unopenedLocation = failedLocation;
    unopenedError = failedError;
    return false;
}

bool SerialManager::openPort(const SerialPortEntry &port)
{
    closePort();
    rxBuffer.clear();
    txBuffer.clear();
    jobSize = 0;
    jobActive = false;
    resetStatus();
    resetLink();
    device = new Device(port, this);
    return device->open(QIODevice::ReadWrite);
}

bool SerialManager::closePort()
{
    if (!device)
        return false;
    if (device->isOpen()) {
        device->flush();
        device->close();
    }
    delete device;
    device = nullptr;
    serialStatus.ready = false;
    resetLink();
    return true;
}

bool SerialManager::isPortOpen()
{
    if (!device)
        return false;
    if (device->isOpen())
        return true;
    delete device;
    device = nullptr;
    resetLink();
    return false;
}

bool SerialManager::communicationCheck()
{
    if (!device || !device->isOpen())
        return false;
    waitForData(timing.checkFirstWaitMs);
    QByteArray buffer = device->readBytes(readChunkSize);
    const QString checkText = QString::fromUtf8(withoutZeros(buffer));
    const int attempts = (checkText.contains(QLatin1String("Arbo")) || checkText.contains(QLatin1String("Gas"))) ? 2 : 1;

    int newline;
    while ((newline = buffer.indexOf('\n')) >= 0) {
        processStatusLine(QString::fromUtf8(withoutZeros(buffer.left(newline))));
        buffer.remove(0, newline + 1);
    }

    const qint64 written = writeAndWait("?\n");
    if (written == 0)
        return false;

    bool answered = false;
    for (int i = 0; i < attempts; ++i) {
        if (isAborted())
            break;
        waitForData(timing.checkReplyWaitMs);
        const QByteArray reply = device->readBytes(readChunkSize);
        if (!reply.isEmpty() && reply.contains('X')) {
            answered = true;
        } else {
            qDebug() << QStringLiteral("[Connection Check Error] No status reply.")
                     << QString::fromUtf8(withoutZeros(reply));
        }
    }
    return answered;
}

// ---------------------------------------------------------------------------
// Send queue
// ---------------------------------------------------------------------------

void SerialManager::queue_gcode_line(const QString &gcode)
{
    static const QRegularExpression newlineRun(QStringLiteral("\n+"));
    QString text = gcode;
    text.remove(QChar(0)); // the writer stops at a zero and would never get past it
    text.replace(newlineRun, QStringLiteral("\n"));
    forceReadMode = false;
    totalLines = text.count(QLatin1Char('\n'));
    sentLines = 0;
    receivedLines = 0;
    // Lines already written are answered before this text's; those still
    // queued ahead of it join them as they go out.
    answersToSkip = unansweredLines;
    earlierLinesQueued = txBuffer.count(QLatin1Char('\n')) - (stopLineQueued ? 1 : 0);
    end.begin(QString());
    if (text.isEmpty())
        return;
    if (!isPortOpen())
        return;
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('%')))
        return;
    if (text.startsWith(QLatin1Char('!'))) {
        clearStatusKeepNames();
        // The firmware drops what it held; whether it answers the stop's own
        // line is its affair, so no later text waits for that answer.
        forgetAnswersDue();
        stopLineQueued = true;
        txBuffer = QStringLiteral("!\n");
        jobSize = 2;
        jobActive = true;
        totalLines = 1;
        return;
    }
    if (text != QLatin1String("?"))
        serialStatus.ready = false;
    end.begin(text);
    txBuffer += text;
    txBuffer += QLatin1Char('\n');
    jobSize += text.length() + 1;
    jobActive = true;
    // The lines that go out, each to be answered: a leading newline is not
    // sent, a missing last one is added.
    totalLines = text.count(QLatin1Char('\n')) + 1;
}

bool SerialManager::setPause(bool pause)
{
    if (txBuffer.isEmpty())
        return false;
    serialStatus.paused = pause;
    return pause;
}

void SerialManager::cancelQueue()
{
    txBuffer.clear();
    stopLineQueued = false;
    earlierLinesQueued = 0;
    jobSize = 0;
    jobActive = false;
}

void SerialManager::setForceReadMode(bool on)
{
    forceReadMode = on;
    if (on)
        forceReadSinceMs = nowMs();
}

bool SerialManager::emergencyStop()
{
    cancelQueue();
    if (!device || !device->isOpen())
        return false;
    const qint64 written = writeAndWait("!\n");
    MachineDebug::addWriteLog(QStringLiteral("!\n"));
    return written == 2;
}

bool SerialManager::shouldWaitForData(qint64 now) const
{
    // Waiting only pays when an answer or a grant is due; otherwise this step
    // writes at once.
    if (forceReadMode || serialStatus.paused || txBuffer.isEmpty())
        return true;
    if (nRequested >= 2)
        return false;
    const QChar head = txBuffer.at(0);
    if (head == QLatin1Char('!') || head == QLatin1Char('~'))
        return false;
    return now / 1000 - lastRequestReadySecs <= 1;
}

void SerialManager::requestCredit(qint64 nowSecs)
{
    const char request[2] = {creditRequestByte, '\0'};
    const qint64 written = writeAndWait(request);
    if (written == 1)
        lastRequestReadySecs = nowSecs;
}

void SerialManager::writeChunk(qint64 now)
{
    // The longest run of whole characters (a surrogate pair is one) whose
    // UTF-8 bytes fit the credit; the credit counts bytes, not characters.
    QByteArray data;
    int length = 0;
    while (length < txBuffer.size()) {
        const QChar c = txBuffer.at(length);
        if (c.unicode() < 0x80) {
            if (data.size() + 1 > nRequested)
                break;
            data += char(c.unicode());
            ++length;
            continue;
        }
        const int width = characterWidth(txBuffer, length, txBuffer.size());
        const QByteArray bytes = txBuffer.mid(length, width).toUtf8();
        if (data.size() + bytes.size() > nRequested)
            break;
        data += bytes;
        length += width;
    }
    if (length == 0) {
        // The next character does not fit what is left: leave that unused and
        // ask at once, so the character goes whole with the next grant.
        nRequested = 0;
        lastRequestReadySecs = 0;
        requestCredit(now / 1000);
        return;
    }

    const qint64 written = writeAndWait(data.constData());
    if (written == -1)
        return;
    int n = length;
    int bytesOut = data.size();
    if (written < data.size()) { // count whole characters only
        bytesOut = int(qMax<qint64>(0, written));
        int fitted = 0;
        n = 0;
        while (n < length) {
            const int width = characterWidth(txBuffer, n, length);
            const int size = txBuffer.mid(n, width).toUtf8().size();
            if (fitted + size > bytesOut)
                break;
            fitted += size;
            n += width;
        }
    }
    const QString sent = txBuffer.left(n);
    MachineDebug::addWriteLog(sent);

    partialSentLine += sent;
    const int lastNewline = partialSentLine.lastIndexOf(QLatin1Char('\n'));
    if (lastNewline >= 0) {
        forceReadMode = !partialSentLine.startsWith(QLatin1Char('~'));
        if (forceReadMode)
            forceReadSinceMs = now;
        partialSentLine = partialSentLine.mid(lastNewline + 1);
    }
    const int lines = sent.count(QLatin1Char('\n'));
    sentLines += lines;
    int owed = lines;
    if (stopLineQueued && owed > 0) {
        --owed;
        stopLineQueued = false;
    }
    const int earlier = qMin(owed, earlierLinesQueued);
    earlierLinesQueued -= earlier;
    answersToSkip += earlier;
    unansweredLines += owed;
    noteTextWritten();
    txBuffer.remove(0, n);
    nRequested -= bytesOut;
    if (nRequested < 2) // one byte cannot carry a line or a poll: ask at once
        lastRequestReadySecs = 0;
}

void SerialManager::serviceQueue()
{
    MachineDebug::publishStatus();
    if (!device) {
        serialStatus.ready = false;
        return;
    }

    qint64 now = nowMs();
    if (shouldWaitForData(now))
        waitForData(timing.readWaitMs);
    QByteArray bytes = device->readBytes(readChunkSize);
    if (bytes.contains(creditByte)) {
        nRequested = creditSize;
        bytes.replace(QByteArray(1, creditByte), QByteArray());
    }
    bytes = withoutZeros(bytes);
    now = nowMs();

    // A firmware busy with long moves may keep the answer for minutes; the
    // wait ends on time only so that what the credit allows goes out.
    if (forceReadMode && bytes.isEmpty() && now - forceReadSinceMs <= timing.replyTimeoutMs)
        return;
    forceReadMode = false;

    if (!bytes.isEmpty()) {
        const QString text = QString::fromUtf8(bytes);
        MachineDebug::addReadLog(text);
        rxBuffer += text;
        int newline;
        while ((newline = rxBuffer.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = rxBuffer.left(newline);
            rxBuffer.remove(0, newline + 1);
            if (greetingActedOn) {
                greetingActedOn = false;
                readGreetingVersion(line);
                continue;
            }
            // A greeting while connected is a restart, not a status line nor an answer.
            const QString model = greetingModel(line);
            if (!model.isEmpty()) {
                controllerRestarted(model);
                readGreetingVersion(line);
            } else {
                // When the poll's is the only answer owed, this is it.
                const bool pollAnswer = pollAnswerDue && unansweredLines == 1;
                countAnswers(1);
                end.answered(receivedLines, now);
                noteStatusRead(readStatusLine(line), pollAnswer, now);
            }
        }
        // Acted on before its line end comes: nothing more may be written to
        // a controller that has just restarted.
        const QString pendingModel = greetingActedOn ? QString() : greetingModel(rxBuffer);
        if (!pendingModel.isEmpty()) {
            const QString pending = rxBuffer;
            controllerRestarted(pendingModel);
            rxBuffer = pending;
            greetingActedOn = true;
        }
        forgetAnswersThatCannotCome();
        if (rxBuffer.length() > maxPendingLineLength) {
            qDebug() << QStringLiteral("Dropped received text without line end.");
            rxBuffer.clear();
        }
    }

    if (serialStatus.paused)
        return;

    const bool hasCredit = nRequested >= 2;
    const qint64 nowSecs = now / 1000;
    if (!txBuffer.isEmpty()) {
        if (hasCredit) {
            writeChunk(now);
            return;
        }
        const QChar head = txBuffer.at(0);
        if (head == QLatin1Char('!') || head == QLatin1Char('~')) {
            const char single[2] = {char(head.toLatin1()), '\0'};
            const qint64 written = writeAndWait(single);
            if (written > 0) {
                txBuffer.remove(0, int(written));
                noteTextWritten();
            }
            partialSentLine.clear();
            MachineDebug::addWriteLog(QString(head));
            return;
        }
        if (nowSecs - lastRequestReadySecs > 1)
            requestCredit(nowSecs);
        return;
    }

    if (!hasCredit) {
        if (nowSecs - lastRequestReadySecs > 2)
            requestCredit(nowSecs);
    } else if (now - statusPollStamp > 1000) {
        const qint64 written = writeAndWait("?\n");
        if (written != -1) {
            statusPollStamp = now;
            nRequested -= int(written);
            forceReadMode = true;
            forceReadSinceMs = now;
            ++totalLines;
            ++sentLines;
            ++unansweredLines;
            pollAnswerDue = true;
        }
    }
    if (jobActive) {
        jobSize = 0;
        jobActive = false;
        serialStatus.ready = true;
    }
}

// ---------------------------------------------------------------------------
// Status lines and progress
// ---------------------------------------------------------------------------

void SerialManager::processStatusLine(const QString &line)
{
    noteStatusRead(readStatusLine(line), false, nowMs());
}

bool SerialManager::readStatusLine(const QString &line)
{
    if (line.left(3).contains(QLatin1Char('#'))) {
        MachineDebug::addConsoleLog(line);
        return false;
    }
    if (line.contains(QLatin1Char('^')))
        return false;

    if (line.contains(QLatin1Char('!')) && !line.contains(QLatin1Char('R'))) {
        txBuffer.clear();
        jobSize = 0;
        jobActive = false;
        serialStatus.ready = false;
        serialStatus.paused = false; // a pause must not outlive the stop
        forgetAnswersDue();          // nor answers it will never send
        firmwareStopped = true;
        qCritical() << QStringLiteral("Chatch Exception");
    }

    if (line.contains(QLatin1Char('N'))) {
        serialStatus.badNumber = true;
        qCritical() << QStringLiteral("Bad Number Error");
    }
    if (line.contains(QLatin1Char('E'))) {
        serialStatus.commandLetterError = true;
        qCritical() << QStringLiteral("Command Letter Error");
    }
    if (line.contains(QLatin1Char('U'))) {
        serialStatus.unsupported = true;
        qCritical() << QStringLiteral("Unsupported Error");
    }
    serialStatus.bufferOverflow = line.contains(QLatin1Char('B'));
    if (serialStatus.bufferOverflow)
        qCritical() << QStringLiteral("Buffer Over Flow");
    serialStatus.transmissionError = line.contains(QLatin1Char('T'));
    if (serialStatus.transmissionError)
        qCritical() << QStringLiteral("Transmission Error");
    serialStatus.powerOff = line.contains(QLatin1Char('P'));
    serialStatus.limitHit = line.contains(QLatin1Char('L'));
    serialStatus.stopRequest = line.contains(QLatin1Char('R'));
    serialStatus.doorOpen = line.contains(QLatin1Char('D'));
    serialStatus.chillerOff = line.contains(QLatin1Char('C'));
    MachineDebug::setStatus(QStringLiteral("B"), QString::number(serialStatus.bufferOverflow));
    MachineDebug::setStatus(QStringLiteral("T"), QString::number(serialStatus.transmissionError));
    MachineDebug::setStatus(QStringLiteral("P"), QString::number(serialStatus.powerOff));
    MachineDebug::setStatus(QStringLiteral("L"), QString::number(serialStatus.limitHit));
    MachineDebug::setStatus(QStringLiteral("R"), QString::number(serialStatus.stopRequest));
    MachineDebug::setStatus(QStringLiteral("D"), QString::number(serialStatus.doorOpen));
    MachineDebug::setStatus(QStringLiteral("C"), QString::number(serialStatus.chillerOff));

    const int xAt = line.indexOf(QLatin1Char('X'));
    const int yAt = line.indexOf(QLatin1Char('Y'));
    const int vAt = line.indexOf(QLatin1Char('V'));
    if (xAt >= 0) {
        const int length = yAt - xAt - 1;
        serialStatus.x = (length < 0 ? line.mid(xAt + 1) : line.mid(xAt + 1, length)).toDouble();
    }
    if (yAt >= 0) {
        const int length = vAt - yAt - 1;
        serialStatus.y = (length < 0 ? line.mid(yAt + 1) : line.mid(yAt + 1, length)).toDouble();
    }
    if (vAt >= 0)
        serialStatus.firmwareVersion = line.mid(vAt + 1);
    return xAt >= 0 || yAt >= 0;
}

qreal SerialManager::sendRate() const
{
    if (jobSize == 0)
        return -1.0;
    if (totalLines == 0)
        return sentLines != 0 ? 1.0 : 0.0;
    const qreal r = qreal(sentLines) / qreal(totalLines);
    if (r >= 1.0)
        return 1.0;
    return r > 0.0 ? r : 0.0;
}

qreal SerialManager::receiveRate()
{
    if (totalLines == 0)
        return 0.0;
    // A poll just written is no line of the text: its answer is on its way.
    const int expected = qMax(1, totalLines - (pollAnswerDue ? 1 : 0));
    const qreal r = qreal(receivedLines) / qreal(expected);
    // Every line answered means every line taken by the controller's planner,
    // which may hold many moves yet.
    if (r >= 1.0)
        return end.isOver() ? 1.0 : 0.99;
    return r > 0.0 ? r : 0.0;
}

bool SerialManager::takeFirmwareStop()
{
    const bool stopped = firmwareStopped;
    firmwareStopped = false;
    return stopped;
}
