// The send queue and the firmware's byte credit, over a real pseudo-terminal.
// The simulator is scripted byte by byte here (no automatic credit or
// replies) and the clock is the test's, so every step is deterministic.
#include "firmwareSimulator.h"
#include "simulatedPorts.h"

#include "machine/device.h"
#include "machine/serialManager.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

const qint64 kStart = 1700000000000LL; // ms since the epoch

QByteArray normalised(const QString &text)
{
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
    return (t.trimmed() + QLatin1Char('\n')).toUtf8();
}

QString vectorJob(int bytes)
{
    QString job = QStringLiteral("G90\nM80\nG0F5500\n");
    int i = 0;
    while (job.size() < bytes) {
        job += QStringLiteral("G1X%1Y%2F3000S255\n")
                   .arg(QString::number((i * 37 % 3000) / 10.0, 'f', 2))
                   .arg(QString::number((i * 53 % 2300) / 10.0, 'f', 2));
        if (i % 50 == 0)
            job += QStringLiteral("S0\nG0X%1Y%1\n").arg(i % 200);
        ++i;
    }
    return job + QStringLiteral("M81\nS0\nG0X0Y0\n");
}

} // namespace

// One link: a simulator, the port list pointing at it, and a manager with the
// test's clock, connected and checked.
struct Link {
    FirmwareSimulator sim;
    std::shared_ptr<SimulatedPorts> ports = std::make_shared<SimulatedPorts>();
    SerialManager manager;
    qint64 now = kStart;

    explicit Link(bool scripted = true, bool fakeClock = true)
    {
        ports->addSimulator(&sim);
        manager.setPortProvider(ports);
        ST_SERIAL_TIMING timing;
        timing.greetingWaitMs = 5000;
        timing.checkFirstWaitMs = 50;
        timing.checkReplyWaitMs = 5000;
        manager.setTiming(timing);
        if (fakeClock)
            manager.setClock([this] { return now; });
        sim.setGreeting(QByteArray("KorvexLaserNano\n"));
    }

    bool open(bool scripted = true)
    {
        if (!manager.connectPort(SimulatedPorts::machineDescription()))
            return false;
        if (!manager.communicationCheck())
            return false;
        sim.setAnswering(!scripted);
        sim.clearLog();
        return true;
    }

    // Sends bytes to the host and waits until its port holds them.
    bool push(const QByteArray &bytes)
    {
        sim.send(bytes);
        return manager.currentDevice()->waitForReadyRead(5000);
    }

    bool hostWrote(const QByteArray &expected)
    {
        for (int i = 0; i < 500 && sim.received().size() < expected.size(); ++i)
            QTest::qWait(10);
        return sim.received() == expected;
    }
};

class TestSerialQueue : public QObject
{
    Q_OBJECT
private slots:
    void queueing_data();
    void queueing();
    void textWithoutPortIsDropped();
    void chunkNeverExceedsCredit();
    void creditBytesSetNotAdd();
    void readGateAfterPoll();
    void replyArrivingInPiecesIsNotMissing();
    void longTextWithoutLineEndIsDropped();
    void stopReplacesQueue();
    void resumeGoesAloneWithoutCredit();
    void pauseHoldsWriting();
    void firmwareStopClearsPause();
    void lowCreditCountsAsNone();
    void characterAtCreditEnd_data();
    void characterAtCreditEnd();
    void replyWaitEndsWithoutAnswer();
    void lostReplyKeepsTheTextOpen();
    void answersOfEarlierTexts_data();
    void answersOfEarlierTexts();
    void zeroByteInReadKeepsTheRest();
    void greetingWhileConnected_data();
    void greetingWhileConnected();
    void standingStill_data();
    void standingStill();
    void rates();
    void headAtRestEndsTheText_data();
    void headAtRestEndsTheText();
    void creditAudit_data();
    void creditAudit();
};

void TestSerialQueue::queueing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("totalLines");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("jobSize");

    // totalLines: the lines that go out, each to be answered.
    QTest::newRow("newline runs collapse") << "G1X1\n\n\nG1X2\n" << "G1X1\nG1X2\n" << 2 << false << 10;
    QTest::newRow("leading newline is not sent") << "\nG1X1\n" << "G1X1\n" << 1 << false << 5;
    QTest::newRow("last newline is added") << "G1X1\nG1X2" << "G1X1\nG1X2\n" << 2 << false << 10;
    QTest::newRow("blanks and newlines only") << "  \n \n" << "\n" << 1 << false << 1;
    QTest::newRow("percent line queues nothing") << "%\nG1X1\n" << "" << 2 << true << 0;
    QTest::newRow("status query keeps ready") << "?" << "?\n" << 1 << true << 2;
    QTest::newRow("empty text") << "" << "" << 0 << true << 0;
    QTest::newRow("zero characters are dropped") << QString::fromLatin1("G1\0X1\n", 6) << "G1X1\n" << 1 << false << 5;
    QTest::newRow("stop text") << "!\nG1X5\n" << "!\n" << 1 << true << 2;
}

void TestSerialQueue::queueing()
{
    QFETCH(QString, text);
    QFETCH(QString, queue);
    QFETCH(int, totalLines);
    QFETCH(bool, ready);
    QFETCH(int, jobSize);

    Link link;
    QVERIFY(link.open());
    link.manager.setForceReadMode(true);
    link.manager.queue_gcode_line(text);
    QCOMPARE(link.manager.queuedText(), queue);
    QCOMPARE(link.manager.totalLineCount(), totalLines);
    QCOMPARE(link.manager.sentLineCount(), 0);
    QCOMPARE(link.manager.receivedLineCount(), 0);
    QCOMPARE(link.manager.status().ready, ready);
    QCOMPARE(link.manager.queuedSize(), jobSize);
    QVERIFY(!link.manager.isForceReadMode());
}

void TestSerialQueue::textWithoutPortIsDropped()
{
    SerialManager manager;
    manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\nG1X3\n"));
    QVERIFY(manager.isQueueEmpty());
    QCOMPARE(manager.totalLineCount(), 3);
    manager.serviceQueue();
    QVERIFY(!manager.status().ready);
}

void TestSerialQueue::chunkNeverExceedsCredit()
{
    Link link;
    QVERIFY(link.open());
    const QString line = QString(99, QLatin1Char('1'));
    link.manager.queue_gcode_line(line);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote(line.left(64).toUtf8()));
    QCOMPARE(link.manager.credit(), 0);
    QCOMPARE(link.manager.lastCreditRequestSecs(), qint64(0));
    // The used-up credit is asked for again in the very next step.
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote(line.left(64).toUtf8() + QByteArray(1, 0x14)));
    QCOMPARE(link.manager.lastCreditRequestSecs(), kStart / 1000);
    // Not again within the same second, but after two.
    link.manager.serviceQueue();
    link.now += 2000;
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote(line.left(64).toUtf8() + QByteArray(2, 0x14)));
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote(line.left(64).toUtf8() + QByteArray(2, 0x14) + line.mid(64).toUtf8() + '\n'));
    QVERIFY(link.manager.isForceReadMode());
    QCOMPARE(link.manager.sentLineCount(), 1);
}

void TestSerialQueue::creditBytesSetNotAdd()
{
    Link link;
    QVERIFY(link.open());
    QVERIFY(link.push(QByteArray(2, 0x12)));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.credit(), 64);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.credit(), 64);
}

void TestSerialQueue::readGateAfterPoll()
{
    Link link;
    QVERIFY(link.open());
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    link.now += 1001;
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("?\n"));
    QVERIFY(link.manager.isForceReadMode());
    QCOMPARE(link.manager.credit(), 62);
    QCOMPARE(link.manager.totalLineCount(), 1);

    // Neither time nor credit bytes alone open the gate.
    link.now += 2000;
    link.manager.serviceQueue();
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("?\n"));
    QCOMPARE(link.manager.credit(), 64);

    QVERIFY(link.push("X1Y2V1\n"));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("?\n?\n"));
    QCOMPARE(link.manager.status().x, 1.0);
    QCOMPARE(link.manager.receivedLineCount(), 1);
}

void TestSerialQueue::replyArrivingInPiecesIsNotMissing()
{
    Link link;
    QVERIFY(link.open());
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    // Long after the last text went out, a poll's reply comes in two reads.
    link.now += 10000;
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("?\n"));
    link.now += 20;
    QVERIFY(link.push("X1Y2"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 0);
    QVERIFY(link.push("V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 1);
    QCOMPARE(link.manager.status().y, 2.0);
}

void TestSerialQueue::longTextWithoutLineEndIsDropped()
{
    // Noise without line ends must not pile up; the line after it still counts.
    Link link;
    QVERIFY(link.open());
    QTest::ignoreMessage(QtDebugMsg, "\"Dropped received text without line end.\"");
    QVERIFY(link.push(QByteArray(5000, 'a')));
    link.sim.send("X1Y2V3\n");
    QElapsedTimer timer;
    timer.start();
    while (link.manager.status().firmwareVersion.isEmpty() && timer.elapsed() < 10000) {
        link.manager.serviceQueue();
        QVERIFY(link.manager.pendingReceiveText().size() <= 4096);
    }
    QCOMPARE(link.manager.status().x, 1.0);
    QCOMPARE(link.manager.status().firmwareVersion, QStringLiteral("3"));
    QVERIFY(link.manager.pendingReceiveText().isEmpty());
    QCOMPARE(link.manager.receivedLineCount(), 1);
}

void TestSerialQueue::stopReplacesQueue()
{
    Link link;
    QVERIFY(link.open());
    link.manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\n"));
    QVERIFY(link.manager.setPause(true));
    link.manager.processStatusLine(QStringLiteral("DLX5Y6V1"));
    link.manager.queue_gcode_line(QStringLiteral("!\n"));
    QCOMPARE(link.manager.queuedText(), QStringLiteral("!\n"));
    const ST_SERIAL_STATUS s = link.manager.status();
    QVERIFY(!s.paused && !s.doorOpen && !s.limitHit && s.ready);
    QCOMPARE(s.x, 0.0);
    QCOMPARE(s.firmwareVersion, QStringLiteral("1"));
    QCOMPARE(s.modelName, QStringLiteral("KorvexLaserNano"));

    // Without credit the "!" goes alone; its newline waits for credit.
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("!"));
    QCOMPARE(link.manager.queuedText(), QStringLiteral("\n"));
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("!\n"));

    // With credit it goes with its newline.
    link.sim.clearLog();
    link.manager.queue_gcode_line(QStringLiteral("!"));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("!\n"));
}

void TestSerialQueue::resumeGoesAloneWithoutCredit()
{
    Link link;
    QVERIFY(link.open());
    link.manager.queue_gcode_line(QStringLiteral("~\nG1X1"));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("~"));
    QCOMPARE(link.manager.queuedText(), QStringLiteral("\nG1X1\n"));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote(QByteArray("~") + QByteArray(1, 0x14)));
}

void TestSerialQueue::pauseHoldsWriting()
{
    Link link;
    QVERIFY(link.open());
    QVERIFY(!link.manager.setPause(true));
    QVERIFY(!link.manager.status().paused);

    link.manager.queue_gcode_line(QStringLiteral("G1X1\n"));
    QVERIFY(link.manager.setPause(true));
    QVERIFY(link.push(QByteArray(1, 0x12) + "DX3Y4V1\n"));
    link.now += 5000;
    link.manager.serviceQueue();
    link.manager.serviceQueue();
    QCOMPARE(link.manager.status().x, 3.0); // still parsed while paused
    QVERIFY(link.manager.status().doorOpen);
    QTest::qWait(50);
    QCOMPARE(link.sim.received(), QByteArray());
    QVERIFY(link.manager.isJobActive());

    QVERIFY(!link.manager.setPause(false));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("G1X1\n"));
}

void TestSerialQueue::firmwareStopClearsPause()
{
    Link link;
    QVERIFY(link.open());
    link.manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\n"));
    QVERIFY(link.manager.setPause(true));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Chatch Exception")));
    QVERIFY(link.push(QByteArray(1, 0x12) + "!DX1Y1V1\n"));
    link.manager.serviceQueue();
    QVERIFY(link.manager.isQueueEmpty());
    QVERIFY(!link.manager.isJobActive());
    QVERIFY(!link.manager.status().paused);
    QVERIFY(!link.manager.status().ready);
    QVERIFY(link.manager.takeFirmwareStop());

    // The next text is not held back by a forgotten pause.
    link.manager.setPause(false);
    link.manager.queue_gcode_line(QStringLiteral("~\nG1X3\n"));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("~\nG1X3\n"));
}

void TestSerialQueue::lowCreditCountsAsNone()
{
    Link link;
    QVERIFY(link.open());
    const QString text = QString(62, QLatin1Char('1')); // 63 bytes with its newline
    link.manager.queue_gcode_line(text);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote((text + QLatin1Char('\n')).toUtf8()));
    QCOMPARE(link.manager.credit(), 1);
    QVERIFY(link.push("X0Y0V1\n"));
    link.now += 1500;
    link.manager.serviceQueue();
    // One byte cannot carry the two bytes of a poll: credit is asked for instead.
    QVERIFY(link.hostWrote((text + QLatin1Char('\n')).toUtf8() + QByteArray(1, 0x14)));
    QCOMPARE(link.manager.credit(), 1);
    QVERIFY(!link.manager.isJobActive());
}

void TestSerialQueue::characterAtCreditEnd_data()
{
    QTest::addColumn<int>("left");      // credit left when the character is next
    QTest::addColumn<QString>("character");

    const QString twoBytes = QString::fromUtf8("\xC3\xA9");
    const QString threeBytes = QString::fromUtf8("\xE2\x80\x94");
    const QString fourBytes = QString::fromUtf8("\xF0\x9F\x98\x80"); // a surrogate pair
    for (int left = 1; left <= 3; ++left) {
        QTest::addRow("%d left, 2-byte character", left) << left << twoBytes;
        QTest::addRow("%d left, 3-byte character", left) << left << threeBytes;
        QTest::addRow("%d left, 4-byte character", left) << left << fourBytes;
    }
}

void TestSerialQueue::characterAtCreditEnd()
{
    // A character that does not fit the rest of the credit waits, whole, for
    // the next grant, which is asked for at once; it never stalls the queue.
    QFETCH(int, left);
    QFETCH(QString, character);

    Link link;
    QVERIFY(link.open());
    const QByteArray ones(64 - left, '1');
    const QByteArray bytes = character.toUtf8();
    link.manager.queue_gcode_line(QString::fromLatin1(ones) + character);
    QVERIFY(link.push(QByteArray(1, 0x12)));

    for (int step = 0; step < 4 && !link.manager.isQueueEmpty(); ++step) {
        const int requests = link.sim.creditRequests();
        link.manager.serviceQueue();
        if (link.manager.credit() < 2 && link.manager.lastCreditRequestSecs() != 0) {
            QTRY_VERIFY_WITH_TIMEOUT(link.sim.creditRequests() > requests, 5000);
            QVERIFY(link.push(QByteArray(1, 0x12)));
        }
    }
    QVERIFY2(link.manager.isQueueEmpty(), qPrintable(link.manager.queuedText()));

    QByteArray window = ones;
    if (bytes.size() <= left)
        window += bytes;
    if (bytes.size() < left)
        window += '\n';
    const QByteArray whole = ones + bytes + '\n';
    const QByteArray rest = whole.mid(window.size());
    QVERIFY(link.hostWrote(rest.isEmpty() ? window : window + char(0x14) + rest));
    QVERIFY(FirmwareSimulator::auditCredit(link.sim.events()).maxBytesPerGrant <= 64);
    if (!rest.isEmpty())
        QCOMPARE(link.manager.credit(), 64 - rest.size());
}

void TestSerialQueue::replyWaitEndsWithoutAnswer()
{
    // A busy firmware keeps its answer until its planner takes the line: the
    // wait ends on time so that the credit can be used, and nothing is
    // counted as answered that was not.
    Link link;
    QVERIFY(link.open());
    ST_SERIAL_TIMING timing = link.manager.getTiming();
    timing.replyTimeoutMs = 5000;
    link.manager.setTiming(timing);
    link.manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\n"));
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("G1X1\nG1X2\n"));
    QVERIFY(link.manager.isForceReadMode());

    link.now += 5000;
    link.manager.serviceQueue();
    QVERIFY(link.manager.isForceReadMode());
    link.now += 1;
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("G1X1\nG1X2\n?\n")); // the rest of the credit goes on being used
    QCOMPARE(link.manager.receivedLineCount(), 0);
    QCOMPARE(link.manager.receiveRate(), 0.0);

    // The answers come when the firmware gets to the lines.
    link.now += 60000;
    QVERIFY(link.push("X1Y0V1\nX2Y0V1\nX2Y0V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 3);
}

void TestSerialQueue::lostReplyKeepsTheTextOpen()
{
    // A line whose answer never comes is never counted: the receive rate
    // stays short of 1 however long the polls go on.
    Link link(false, false);
    QVERIFY(link.open(false));
    ST_SERIAL_TIMING timing = link.manager.getTiming();
    timing.replyTimeoutMs = 300;
    link.manager.setTiming(timing);
    link.sim.loseReplies(1);
    QString job;
    for (int i = 0; i < 40; ++i)
        job += QStringLiteral("G1X%1Y1\n").arg(i);
    link.manager.queue_gcode_line(job);
    // Until three polls have gone out and every answer but the lost one is in.
    QElapsedTimer timer;
    timer.start();
    qreal highest = 0;
    while (timer.elapsed() < 15000
           && (link.manager.totalLineCount() < 40 + 3
               || link.manager.receivedLineCount() < link.manager.totalLineCount() - 1)) {
        link.manager.serviceQueue();
        highest = qMax(highest, link.manager.receiveRate());
    }
    QVERIFY(link.manager.totalLineCount() >= 40 + 3);
    QCOMPARE(link.manager.receivedLineCount(), link.manager.totalLineCount() - 1);
    QVERIFY2(highest < 1.0, qPrintable(QString::number(highest)));
    QCOMPARE(link.sim.lostReplies(), 1);
    QCOMPARE(FirmwareSimulator::payloadOf(link.sim.received()), job.toUtf8());
}

void TestSerialQueue::answersOfEarlierTexts_data()
{
    // What goes before the text of two lines, and how many answers arrive
    // before that text's own.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("beforeWritten");
    QTest::addColumn<int>("answeredBefore"); // answers to it before the text is queued
    QTest::addColumn<int>("earlierAnswers"); // answers after, that are not the text's
    const QString setup = QStringLiteral("~\nS0\n~\nM96X400Y800");
    QTest::newRow("set-up text still queued") << setup << false << 0 << 4;
    QTest::newRow("set-up text written, unanswered") << setup << true << 0 << 4;
    QTest::newRow("set-up text half answered") << setup << true << 2 << 2;
    QTest::newRow("stop still queued") << "!" << false << 0 << 0;
    QTest::newRow("stop written") << "!" << true << 0 << 0;
}

void TestSerialQueue::answersOfEarlierTexts()
{
    QFETCH(QString, before);
    QFETCH(bool, beforeWritten);
    QFETCH(int, answeredBefore);
    QFETCH(int, earlierAnswers);

    Link link;
    QVERIFY(link.open());
    // Lines that a stop makes the firmware drop.
    link.manager.queue_gcode_line(QStringLiteral("G1X7\nG1X8\nG1X9\n"));
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.hostWrote("G1X7\nG1X8\nG1X9\n"));
    if (before != QLatin1String("!")) {
        QVERIFY(link.push("X9Y0V1\nX9Y0V1\nX9Y0V1\n"));
        link.manager.serviceQueue();
    }
    link.manager.queue_gcode_line(before);
    if (beforeWritten) {
        QVERIFY(link.push(QByteArray(1, 0x12)));
        link.manager.serviceQueue();
        QVERIFY(link.manager.isQueueEmpty());
        for (int i = 0; i < answeredBefore; ++i) {
            QVERIFY(link.push("X9Y0V1\n"));
            link.manager.serviceQueue();
        }
    }
    link.manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\n"));
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.manager.isQueueEmpty());
    for (int i = 0; i < earlierAnswers; ++i) {
        QVERIFY(link.push("X9Y0V1\n"));
        link.manager.serviceQueue();
    }
    QCOMPARE(link.manager.receivedLineCount(), 0);
    QVERIFY(link.push("X1Y0V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 1);
    QCOMPARE(link.manager.receiveRate(), 0.5);
    QVERIFY(link.push("X2Y0V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 2);
}

void TestSerialQueue::greetingWhileConnected_data()
{
    // What arrives, read by read, while a text is half written.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::newRow("a whole greeting") << QList<QByteArray>{"KorvexLaserNano V1.03\r\n"};
    QTest::newRow("after an answer") << QList<QByteArray>{"X1Y0V1.02\nKorvexLaserNano V1.03\r\n"};
    QTest::newRow("its name in the first read") << QList<QByteArray>{"KorvexLaserNano V1", ".03\r\n"};
    QTest::newRow("its name split over two reads") << QList<QByteArray>{"KorvexLas", "erNano V1.03\r\n"};
}

void TestSerialQueue::greetingWhileConnected()
{
    // A greeting is a restart: no flag comes of its letters, the queue and the
    // answers owed are gone, the model and version are read again, and not
    // one byte more of the text goes out.
    QFETCH(QList<QByteArray>, reads);
    Link link;
    QVERIFY(link.open());
    const QString job = vectorJob(300);
    link.manager.queue_gcode_line(job);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    const QByteArray written = job.toUtf8().left(64);
    QVERIFY(link.hostWrote(written));
    QVERIFY(!link.manager.isQueueEmpty());
    for (const QByteArray &read : reads) {
        QVERIFY(link.push(read));
        link.manager.serviceQueue();
    }
    QVERIFY(link.manager.takeRestart());
    QVERIFY(!link.manager.takeRestart());
    QVERIFY(link.manager.isQueueEmpty());
    QVERIFY(!link.manager.isJobActive());
    QCOMPARE(link.manager.credit(), 0);
    QCOMPARE(link.manager.receivedLineCount(), 0);
    QCOMPARE(link.manager.totalLineCount(), 0);
    const ST_SERIAL_STATUS status = link.manager.status();
    QVERIFY(!status.limitHit);   // "L" of "Laser"
    QVERIFY(!status.badNumber);  // "N" of "Nano"
    QVERIFY(!status.powerOff);
    QCOMPARE(status.modelName, QStringLiteral("KorvexLaserNano"));
    QCOMPARE(status.firmwareVersion, QStringLiteral("1.03"));

    // The new controller's credit goes to a poll, nothing of the old text.
    link.now += 1500;
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QTRY_VERIFY_WITH_TIMEOUT(link.sim.received().endsWith("?\n"), 5000);
    QCOMPARE(FirmwareSimulator::payloadOf(link.sim.received()), written);
    // A text queued now counts its own lines from the start.
    link.manager.queue_gcode_line(QStringLiteral("G1X1\n"));
    QVERIFY(link.push("X0Y0V1.03\n"));
    link.manager.serviceQueue();
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.push("X1Y0V1.03\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), 1);
    // A console message that names the model is no greeting.
    QVERIFY(link.push("# KorvexLaserNano\n"));
    link.manager.serviceQueue();
    QVERIFY(!link.manager.takeRestart());
}

void TestSerialQueue::standingStill_data()
{
    // Positions the status lines give, and when (ms); "w" for text written
    // in between. How long the head has stood still at the end.
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<int>("standingMs");
    QTest::newRow("the same place each second") << QStringList{"0 1", "1000 1", "2000 1", "3000 1"} << 3000;
    QTest::newRow("a hundredth is a move") << QStringList{"0 0.08", "1000 0.09", "2000 0.09"} << 1000;
    QTest::newRow("a hundredth is a move, far out") << QStringList{"0 19.16", "1000 19.17", "2000 19.17"} << 1000;
    QTest::newRow("moved") << QStringList{"0 1", "1000 2", "2000 2"} << 1000;
    QTest::newRow("a gap says nothing") << QStringList{"0 1", "3000 1", "4000 1"} << 1000;
    QTest::newRow("text written between") << QStringList{"0 1", "1000 1", "w", "2000 1", "3000 1"} << 1000;
    QTest::newRow("no position yet") << QStringList{} << 0;
}

void TestSerialQueue::standingStill()
{
    QFETCH(QStringList, samples);
    QFETCH(int, standingMs);
    Link link;
    QVERIFY(link.open());
    const qint64 start = link.now;
    for (const QString &sample : samples) {
        if (sample == QLatin1String("w")) {
            link.manager.queue_gcode_line(QStringLiteral("M80"));
            QVERIFY(link.push(QByteArray(1, 0x12)));
            link.manager.serviceQueue();
            QVERIFY(link.manager.isQueueEmpty());
            continue;
        }
        const QStringList parts = sample.split(QLatin1Char(' '));
        link.now = start + parts.at(0).toLongLong();
        link.manager.processStatusLine(QStringLiteral("X%1Y0V1").arg(parts.at(1)));
    }
    QCOMPARE(link.manager.textEnd().standingMs(), qint64(standingMs));
}

void TestSerialQueue::zeroByteInReadKeepsTheRest()
{
    Link link;
    QVERIFY(link.open());
    QVERIFY(link.push(QByteArray("DX1\0Y2V3\nX4Y5V6\n", 16)));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.status().x, 4.0);
    QCOMPARE(link.manager.status().y, 5.0);
    QCOMPARE(link.manager.status().firmwareVersion, QStringLiteral("6"));
    QCOMPARE(link.manager.receivedLineCount(), 2);
}

void TestSerialQueue::rates()
{
    Link link;
    QVERIFY(link.open());
    QCOMPARE(link.manager.sendRate(), -1.0);
    QCOMPARE(link.manager.receiveRate(), 0.0);
    link.manager.queue_gcode_line(QStringLiteral("G1X1\nG1X2\nG1X3\nG1X4\n"));
    QCOMPARE(link.manager.sendRate(), 0.0);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.sendRate(), 1.0);
    QVERIFY(link.push("X0Y0V1\nX0.01Y0V1\nX0.02Y0V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receiveRate(), 0.75);
    QCOMPARE(link.manager.sendRate(), -1.0); // the queue ran empty: the job is over
    link.now += 600;
    QVERIFY(link.push("X0.02Y0V1\n"));
    link.manager.serviceQueue();
    // Every line answered is every line taken by the controller's planner,
    // which may hold many moves yet: not done before polls find the head at
    // rest (headAtRestEndsTheText).
    QCOMPARE(link.manager.receiveRate(), 0.99);

    // A poll's answer on its way is no missing line.
    for (int poll = 1; poll <= 3; ++poll) {
        link.now += 1001;
        link.manager.serviceQueue();
        QCOMPARE(link.manager.totalLineCount(), 4 + poll);
        QCOMPARE(link.manager.receiveRate(), 0.99);
        QVERIFY(link.push("X0.02Y0V1\n"));
        link.manager.serviceQueue();
    }
    QCOMPARE(link.manager.receiveRate(), 1.0);

    // A text answered at once: where the head stood before it says nothing.
    link.now += 600;
    link.manager.queue_gcode_line(QStringLiteral("G1X6\n"));
    QCOMPARE(link.manager.receiveRate(), 0.0);
    link.manager.serviceQueue();
    QVERIFY(link.push("X0.02Y0V1\n"));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receiveRate(), 0.99);
}

void TestSerialQueue::headAtRestEndsTheText_data()
{
    // A text whose every line is answered at once, then the polls of its
    // tail: "w r x y" for a poll written at w ms, its answer read at r with
    // the head at x, y ("w x y" when read at once); "line x y" for a status
    // line that answers no poll. The receive rate after them, and a warning.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("polls");
    QTest::addColumn<qreal>("rate");
    QTest::addColumn<QString>("warning");

    const QString toEnd = QStringLiteral("G90\nG1X10Y10\nG1X5.5Y20");
    const QStringList atEnd{"1001 5.5 20", "2002 5.5 20", "3003 5.5 20"};
    QTest::newRow("no poll yet") << toEnd << QStringList{} << 0.99 << "";
    QTest::newRow("two polls alike are not enough") << toEnd << QStringList(atEnd.mid(0, 2)) << 0.99 << "";
    QTest::newRow("three polls alike over 2 s") << toEnd << atEnd << 1.0 << "";
    QTest::newRow("the first read late: 1.1 s from it to the last poll")
        << toEnd << QStringList{"1001 1900 5.5 20", "2002 5.5 20", "3003 5.5 20"} << 0.99 << "";
    QTest::newRow("the first read late, and a fourth")
        << toEnd << QStringList{"1001 1900 5.5 20", "2002 5.5 20", "3003 5.5 20", "4004 5.5 20"} << 1.0 << "";
    QTest::newRow("every answer read a second late")
        << toEnd << QStringList{"1001 1990 5.5 20", "2002 2990 5.5 20", "3003 3990 5.5 20"} << 0.99 << "";
    QTest::newRow("X0.09 after X0.08 is a move")
        << "G90\nG1X0.09Y0" << QStringList{"1001 0.08 0", "2002 0.09 0", "3003 0.09 0"} << 0.99 << "";
    QTest::newRow("X19.17 after X19.16 is a move")
        << "G90\nG1X19.17Y0" << QStringList{"1001 19.16 0", "2002 19.17 0", "3003 19.17 0"} << 0.99 << "";
    QTest::newRow("a poll over 2 s after the last starts afresh")
        << toEnd << QStringList{"1001 5.5 20", "2002 5.5 20", "4500 5.5 20", "5501 5.5 20"} << 0.99 << "";
    QTest::newRow("an answer over 2 s after its poll starts afresh")
        << toEnd << QStringList{"1001 5.5 20", "2002 5.5 20", "3003 4010 5.5 20", "4010 5.5 20", "5011 5.5 20"}
        << 0.99 << "";
    QTest::newRow("a line answered between polls starts afresh")
        << toEnd << QStringList{"1001 5.5 20", "line 5.5 20", "2002 5.5 20", "3003 5.5 20"} << 0.99 << "";
    QTest::newRow("within 5 hundredths of the end")
        << toEnd << QStringList{"1001 5.55 19.95", "2002 5.55 19.95", "3003 5.55 19.95"} << 1.0 << "";
    QTest::newRow("6 hundredths away from the end")
        << toEnd << QStringList{"1001 5.56 20", "2002 5.56 20", "3003 5.56 20"} << 0.99 << "";
    QStringList elsewhere;
    for (int i = 1; i <= 61; ++i)
        elsewhere << QStringLiteral("%1 7 7").arg(i * 1001);
    QTest::newRow("at rest elsewhere for 59 s") << toEnd << QStringList(elsewhere.mid(0, 60)) << 0.99 << "";
    QTest::newRow("at rest elsewhere for 60 s")
        << toEnd << elsewhere << 1.0
        << "The head stands at X7.00 Y7.00, not at the text's end X5.50 Y20.00; the text is taken as done.";
    // The link feeds the answers' times: moves still to run hold the end.
    QTest::newRow("2 s of moves after the answers: the first poll is too early")
        << "G90\nG1F600\nG1X0Y0\nG1X10Y0\nG1X0Y0" << QStringList{"1001 0 0", "2002 0 0", "3003 0 0"} << 0.99 << "";
    QTest::newRow("2 s of moves after the answers, and a fourth poll")
        << "G90\nG1F600\nG1X0Y0\nG1X10Y0\nG1X0Y0" << QStringList{"1001 0 0", "2002 0 0", "3003 0 0", "4004 0 0"}
        << 1.0 << "";
    QTest::newRow("relative moves: no end to be at")
        << "G91\nG1X1\nG1X-1" << QStringList{"1001 3 4", "2002 3 4", "3003 3 4"} << 1.0 << "";
}

void TestSerialQueue::headAtRestEndsTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, polls);
    QFETCH(qreal, rate);
    QFETCH(QString, warning);

    Link link;
    QVERIFY(link.open());
    link.manager.queue_gcode_line(text);
    QVERIFY(link.push(QByteArray(1, 0x12)));
    link.manager.serviceQueue();
    QVERIFY(link.manager.isQueueEmpty());
    const int lines = link.manager.totalLineCount();
    QByteArray answers;
    for (int i = 0; i < lines; ++i)
        answers += "X0Y0V1\n";
    QVERIFY(link.push(answers + char(0x12)));
    link.manager.serviceQueue();
    QCOMPARE(link.manager.receivedLineCount(), lines);

    for (const QString &poll : polls) {
        const QStringList parts = poll.split(QLatin1Char(' '));
        const QByteArray answer = QStringLiteral("X%1Y%2V1\n").arg(parts.at(parts.size() - 2), parts.last()).toUtf8();
        if (parts.first() == QLatin1String("line")) {
            link.now += 10;
            QVERIFY(link.push(answer));
            link.manager.serviceQueue();
            continue;
        }
        // An answer read over a second after its poll lets the next poll go
        // out in the same step: the row gives that poll the same time.
        if (!link.manager.isForceReadMode()) {
            const int polled = link.manager.totalLineCount();
            link.now = kStart + parts.at(0).toLongLong();
            link.manager.serviceQueue();
            QCOMPARE(link.manager.totalLineCount(), polled + 1); // the poll went out
        } else {
            QCOMPARE(kStart + parts.at(0).toLongLong(), link.now);
        }
        link.now = kStart + parts.at(parts.size() == 4 ? 1 : 0).toLongLong();
        QVERIFY(link.push(answer + char(0x12)));
        link.manager.serviceQueue();
    }
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QLatin1Char('"') + warning + QLatin1Char('"')));
    QCOMPARE(link.manager.receiveRate(), rate);
}

void TestSerialQueue::creditAudit_data()
{
    QTest::addColumn<int>("jobBytes");
    QTest::addColumn<bool>("doubleCredit");
    QTest::addColumn<int>("replyDelay");
    QTest::newRow("200 KB") << 200 * 1024 << false << 0;
    QTest::newRow("200 KB, double credit bytes") << 200 * 1024 << true << 0;
    QTest::newRow("20 KB, slow replies") << 20 * 1024 << false << 3;
}

void TestSerialQueue::creditAudit()
{
    QFETCH(int, jobBytes);
    QFETCH(bool, doubleCredit);
    QFETCH(int, replyDelay);

    Link link(false, false);
    QVERIFY(link.open(false));
    link.sim.setDoubleCredit(doubleCredit);
    link.sim.setReplyDelay(replyDelay);

    const QString setup = QStringLiteral("~\nS0\n~\nM96X400Y800");
    const QString job = vectorJob(jobBytes);
    link.manager.queue_gcode_line(setup);
    link.manager.queue_gcode_line(job);
    const int lines = job.count(QLatin1Char('\n'));

    QElapsedTimer timer;
    timer.start();
    while ((!link.manager.isQueueEmpty() || link.manager.isJobActive() || link.manager.receivedLineCount() < lines)
           && timer.elapsed() < 60000)
        link.manager.serviceQueue();
    QVERIFY2(link.manager.isQueueEmpty(), "the job did not drain");
    QVERIFY(link.manager.status().ready);
    QVERIFY(link.manager.receivedLineCount() >= lines);

    const FirmwareSimulator::CreditAudit audit = FirmwareSimulator::auditCredit(link.sim.events());
    QVERIFY(audit.grants > job.size() / 64);
    QVERIFY2(audit.maxBytesPerGrant <= 64, qPrintable(QString::number(audit.maxBytesPerGrant)));
    QCOMPARE(audit.overruns, 0);
    const QByteArray expected = normalised(setup) + normalised(job);
    const QByteArray payload = FirmwareSimulator::payloadOf(link.sim.received());
    QCOMPARE(payload.size(), expected.size());
    QVERIFY(payload == expected);
}

QTEST_GUILESS_MAIN(TestSerialQueue)
#include "tst_serialQueue.moc"
