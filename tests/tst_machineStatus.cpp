// Status records of the machine link and the parser of the firmware's status lines.
#include "machine/korvexMachineState.h"
#include "machine/serialManager.h"

#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

// Turns the ten flags into letters in a fixed order, N E U B T P L R D C. One string comparison
// then covers all of them, and a failure shows at once which flag is wrong; door and chiller give
// "DC".
QString flagLetters(const ST_SERIAL_STATUS &s)
{
    QString letters;
    if (s.badNumber) letters += QLatin1Char('N');
    if (s.commandLetterError) letters += QLatin1Char('E');
    if (s.unsupported) letters += QLatin1Char('U');
    if (s.bufferOverflow) letters += QLatin1Char('B');
    if (s.transmissionError) letters += QLatin1Char('T');
    if (s.powerOff) letters += QLatin1Char('P');
    if (s.limitHit) letters += QLatin1Char('L');
    if (s.stopRequest) letters += QLatin1Char('R');
    if (s.doorOpen) letters += QLatin1Char('D');
    if (s.chillerOff) letters += QLatin1Char('C');
    return letters;
}

} // namespace

// Lives in the test's thread. take() runs there, from the event loop, so last and count can be
// read without a lock.
class StateReceiver : public QObject
{
    Q_OBJECT
public:
    KorvexMachineState last;
    int count = 0;
public slots:
    void take(KorvexMachineState state)
    {
        last = state;
        ++count;
    }
};

// Exists to be moved to another thread, so that send() is emitted from there and the state has to
// cross between threads.
class StateSender : public QObject
{
    Q_OBJECT
signals:
    void send(KorvexMachineState state);
};

class TestMachineStatus : public QObject
{
    Q_OBJECT
private slots:
    void defaultState();
    void assignAndReset();
    void queuedSnapshotArrivesWhole();
    void statusLines_data();
    void statusLines();
    void errorLettersAreLogged();
};

void TestMachineStatus::defaultState()
{
    const KorvexMachineState state;
    QVERIFY(!state.isConnected());
    QVERIFY(!state.isDoorOpen());
    QVERIFY(!state.isChillerOff());
    QVERIFY(state.isChillerOn());
    QVERIFY(!state.isLimitHit());
    QVERIFY(!state.hasCommunicationError());
    // A state that has had no status line yet counts as ready, although it is not connected.
    QVERIFY(state.status.ready);
    QCOMPARE(state.status.x, 0.0);
    QCOMPARE(state.status.y, 0.0);
    QCOMPARE(state.getProcessMode(), int(PROCESS_MODE_IDLE));
}

void TestMachineStatus::assignAndReset()
{
    KorvexMachineState state;
    // Takes a flag for being disconnected, so 0 makes isConnected() true, as checked below.
    state.setDisconnected(0);
    state.setProcessMode(PROCESS_MODE_JOB);
    ST_SERIAL_STATUS s;
    s.doorOpen = s.chillerOff = s.limitHit = true;
    s.x = 12.5;
    s.y = 3;
    s.firmwareVersion = QStringLiteral("1.02");
    s.modelName = QStringLiteral("KorvexLaserGas");
    // Copies flags, position, version and model name into the state. The connection and the
    // process mode are not part of the record and must come through unchanged.
    state.assignStatus(s);
    QVERIFY(state.isDoorOpen() && state.isChillerOff() && state.isLimitHit());
    QVERIFY(!state.isChillerOn());
    QVERIFY(!state.hasCommunicationError());
    QVERIFY(state.isConnected());
    QCOMPARE(state.getProcessMode(), int(PROCESS_MODE_JOB));
    QCOMPARE(state.getMachineName(), QStringLiteral("KorvexLaserGas"));

    state.setCommunicationError(true);
    // Clears what depends on a live link: connection, communication error, door, chiller and
    // limit. Position, version, machine name and process mode are kept.
    state.resetLinkState();
    QVERIFY(!state.isConnected());
    QVERIFY(!state.isDoorOpen() && !state.isChillerOff() && !state.isLimitHit());
    QVERIFY(!state.hasCommunicationError());
    QCOMPARE(state.status.x, 12.5);
    QCOMPARE(state.status.firmwareVersion, QStringLiteral("1.02"));
    QCOMPARE(state.getMachineName(), QStringLiteral("KorvexLaserGas"));
    QCOMPARE(state.getProcessMode(), int(PROCESS_MODE_JOB));
}

void TestMachineStatus::queuedSnapshotArrivesWhole()
{
    // A queued connection stores a copy of the argument in an event, and Qt can do so only for a
    // registered type. The name must be spelled as in the SIGNAL and SLOT strings.
    qRegisterMetaType<KorvexMachineState>("KorvexMachineState");
    QThread thread;
    StateSender sender;
    sender.moveToThread(&thread);
    StateReceiver receiver;
    // The connection type is chosen when the signal is emitted. The emitting thread is then not
    // the receiver's, so the call is queued.
    connect(&sender, SIGNAL(send(KorvexMachineState)), &receiver, SLOT(take(KorvexMachineState)));
    thread.start();

    KorvexMachineState state;
    state.setDisconnected(0);
    state.setCommunicationError(true);
    state.setProcessMode(PROCESS_MODE_MAINTENANCE);
    ST_SERIAL_STATUS s;
    s.chillerOff = true;
    s.paused = true;
    s.x = -4.25;
    s.y = 7.5;
    s.firmwareVersion = QStringLiteral("2.0");
    s.modelName = QStringLiteral("DovrelNano");
    state.assignStatus(s);
    // The lambda runs in the worker thread, where sender now lives. It holds its own copy of
    // state, so the two threads share no record.
    QMetaObject::invokeMethod(&sender, [&sender, state] { emit sender.send(state); }, Qt::QueuedConnection);
    // The macro keeps processing events while it waits, which is what lets the queued slot run in
    // this thread.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.count, 1, 10000);
    // quit() ends the thread's event loop and wait() blocks until it has finished. Both must come
    // before the locals are destroyed, as a QThread must not be destroyed while running.
    thread.quit();
    thread.wait();

    const KorvexMachineState &got = receiver.last;
    QVERIFY(got.isConnected());
    QVERIFY(got.hasCommunicationError());
    QVERIFY(got.isChillerOff());
    QVERIFY(got.status.paused);
    QCOMPARE(got.status.x, -4.25);
    QCOMPARE(got.status.y, 7.5);
    QCOMPARE(got.status.firmwareVersion, QStringLiteral("2.0"));
    QCOMPARE(got.getMachineName(), QStringLiteral("DovrelNano"));
    QCOMPARE(got.getProcessMode(), int(PROCESS_MODE_MAINTENANCE));
}

void TestMachineStatus::statusLines_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("version");

    const QStringList none;
    // Sets all ten flags, position 1, 2 and version 9. Rows that send this line first show which
    // values the next line replaces and which it leaves.
    const QStringList all = QStringList() << QStringLiteral("NEUBTPLRDCX1Y2V9");
    QTest::newRow("position and version") << none << "X12.5Y3V1.02" << "" << 12.5 << 3.0 << "1.02";
    QTest::newRow("x without y reads to the end") << none << "X7" << "" << 7.0 << 0.0 << "";
    // Y is looked for after X only: with "Y2X5" x becomes 5 and y is 0.
    QTest::newRow("y before x") << none << "Y2X5" << "" << 5.0 << 0.0 << "";
    // A value that is no number reads as 0. N, E and U stay set from the line before, the other
    // flags are cleared, and version 9 stays because the line has no V.
    QTest::newRow("value that is no number") << all << "XabcY1" << "NEU" << 0.0 << 1.0 << "9";
    QTest::newRow("every letter") << none << "NEUBTPLRDC" << "NEUBTPLRDC" << 0.0 << 0.0 << "";
    QTest::newRow("empty line keeps N E U, position, version") << all << "" << "NEU" << 1.0 << 2.0 << "9";
    QTest::newRow("lower case changes nothing") << all << "nebtplrdcx5y5v5" << "NEU" << 1.0 << 2.0 << "9";
    // A # within the first three characters makes the whole line console text, so neither the D
    // nor the X5 counts. In the next row it is the fourth character and both count.
    QTest::newRow("# among the first three is console text") << all << "ab#DX5" << "NEUBTPLRDC" << 1.0 << 2.0 << "9";
    QTest::newRow("# as fourth character is a status line") << none << "abc#DX5" << "D" << 5.0 << 0.0 << "";
    QTest::newRow("^ anywhere is ignored") << all << "DX5!^" << "NEUBTPLRDC" << 1.0 << 2.0 << "9";
    QTest::newRow("stop with request") << none << "!RX3Y4V1" << "R" << 3.0 << 4.0 << "1";
    QTest::newRow("door and chiller") << none << "DCX0.5Y0.25V1.1" << "DC" << 0.5 << 0.25 << "1.1";
}

void TestMachineStatus::statusLines()
{
    QFETCH(QStringList, before);
    QFETCH(QString, line);
    QFETCH(QString, flags);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, version);

    // A new manager for the row, so that only the lines in "before" shape the status it starts
    // from.
    SerialManager manager;
    for (const QString &l : before)
        manager.processStatusLine(l);
    manager.processStatusLine(line);
    const ST_SERIAL_STATUS s = manager.status();
    QCOMPARE(flagLetters(s), flags);
    QCOMPARE(s.x, x);
    QCOMPARE(s.y, y);
    QCOMPARE(s.firmwareVersion, version);
}

void TestMachineStatus::errorLettersAreLogged()
{
    SerialManager manager;
    // These expectations must be set before the line is processed. A message that does not arrive
    // fails the case, so they prove that the five letters are logged.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Bad Number Error")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Command Letter Error")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Unsupported Error")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Buffer Over Flow")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Transmission Error")));
    manager.processStatusLine(QStringLiteral("NEUBT"));
    // A stop without request is the firmware's own.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Chatch Exception")));
    manager.processStatusLine(QStringLiteral("!D"));
    QVERIFY(!manager.status().ready);
    // Reading the firmware stop also clears it: the first call returns true, the second false.
    QVERIFY(manager.takeFirmwareStop());
    QVERIFY(!manager.takeFirmwareStop());
}

// Runs with a core application only. No window is needed, but the queued case needs the event
// loop.
QTEST_GUILESS_MAIN(TestMachineStatus)
#include "tst_machineStatus.moc"
