// Port search, greeting, link check and lost ports, over real pseudo-terminals.
#include "firmwareSimulator.h"
#include "simulatedPorts.h"
#include "svgLogCapture.h"

#include "machine/device.h"
#include "machine/serialManager.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

ST_SERIAL_TIMING shortTiming()
{
    ST_SERIAL_TIMING timing;
    timing.greetingWaitMs = 3000;
    timing.checkFirstWaitMs = 100;
    timing.checkReplyWaitMs = 400;
    return timing;
}

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    void systemPortsAreListed();
    void deviceSettings();
    void modelFromGreeting_data();
    void modelFromGreeting();
    void busyFirstPortIsSkipped();
    void unopenablePortIsLoggedOnce();
    void unknownFirstPortIsSkipped();
    void otherDescriptionsAreIgnored();
    void linkCheck_data();
    void linkCheck();
    void linkCheckParsesWholeLines();
    void deviceErrors();
    void unplugAndReplugStartsClean();
    void shutdownEndsGreetingWait();
};

void TestSerialLink::systemPortsAreListed()
{
    // Whatever the machine has, the real listing must not fail or hang.
    SystemSerialPortProvider provider;
    const QList<SerialPortEntry> ports = provider.availablePorts();
    for (const SerialPortEntry &port : ports)
        QVERIFY(!port.portName.isEmpty());
    SerialManager manager;
    QVERIFY(!manager.connectPort(QStringLiteral("no such description")));
    QVERIFY(manager.getPortInfo().portName.isEmpty());
}

void TestSerialLink::deviceSettings()
{
    SerialPortEntry entry;
    entry.portName = QStringLiteral("pts/9");
    entry.systemLocation = QStringLiteral("/dev/pts/9");
    Device device(entry, nullptr);
    QCOMPARE(device.portName(), QStringLiteral("pts/9"));
    QCOMPARE(device.baudRate(QSerialPort::Input), 115200);
    QCOMPARE(device.baudRate(QSerialPort::Output), 115200);
    QCOMPARE(device.dataBits(), QSerialPort::Data8);
    QCOMPARE(device.parity(), QSerialPort::NoParity);
    QCOMPARE(device.stopBits(), QSerialPort::OneStop);
    QCOMPARE(device.flowControl(), QSerialPort::NoFlowControl);
    QVERIFY(!device.isBroken());
}

void TestSerialLink::modelFromGreeting_data()
{
    QTest::addColumn<QList<QByteArray>>("greeting");
    QTest::addColumn<QString>("model");

    const QStringList models = SerialManager::modelIdentifiers();
    QCOMPARE(models.size(), 8);
    for (const QString &model : models)
        QTest::newRow(qPrintable(model)) << (QList<QByteArray>() << ("Grbl " + model.toUtf8() + "\r\n")) << model;
    QTest::newRow("longer name wins by order") << (QList<QByteArray>() << QByteArray("KorvexLaserGasArbo\n"))
                                               << "KorvexLaserGasArbo";
    QTest::newRow("table order decides") << (QList<QByteArray>() << QByteArray("DovrelNano OrvanGrbl\n"))
                                         << "OrvanGrbl";
    QTest::newRow("beyond the first 32 bytes") << (QList<QByteArray>() << QByteArray(20, ' ') + "KorvexLaserNano\n")
                                               << "";
    QTest::newRow("split across two writes") << (QList<QByteArray>() << QByteArray("Korvex") << QByteArray("LaserNano\n"))
                                             << "";
    QTest::newRow("no greeting") << QList<QByteArray>() << "";
    QTest::newRow("zero byte before the name") << (QList<QByteArray>() << QByteArray("\0DovrelGas\n", 11)) << "DovrelGas";
}

void TestSerialLink::modelFromGreeting()
{
    QFETCH(QList<QByteArray>, greeting);
    QFETCH(QString, model);

    FirmwareSimulator sim;
    QVERIFY(sim.isValid());
    sim.setGreeting(greeting, 400);
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    ST_SERIAL_TIMING timing = shortTiming();
    timing.greetingWaitMs = greeting.isEmpty() ? 300 : 3000;
    manager.setTiming(timing);

    const bool found = manager.connectPort(SimulatedPorts::machineDescription());
    QCOMPARE(found, !model.isEmpty());
    QCOMPARE(manager.status().modelName, model);
    QCOMPARE(manager.isPortOpen(), found);
    QCOMPARE(manager.getPortInfo().systemLocation, found ? sim.slavePath() : QString());
    QCOMPARE(sim.openCount(), 1);
}

void TestSerialLink::busyFirstPortIsSkipped()
{
    FirmwareSimulator first;
    FirmwareSimulator second;
    second.setGreeting(QByteArray("KorvexLaserArbo\n"));
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&first);
    ports->addPort(QStringLiteral("/dev/pts/does-not-exist"));
    ports->addSimulator(&second);

    QSerialPort holder; // another program has the first port
    holder.setPortName(first.slavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(manager.status().modelName, QStringLiteral("KorvexLaserArbo"));
    QCOMPARE(manager.getPortInfo().systemLocation, second.slavePath());
}

void TestSerialLink::unopenablePortIsLoggedOnce()
{
    // The worker searches every 5 ms; a port that does not open must not
    // write a line each time, only when its outcome changes.
    FirmwareSimulator busy;
    busy.setGreeting(QByteArray("SomeOtherBoard 2.0\n"));
    const QString missing = QStringLiteral("/dev/pts/does-not-exist");
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&busy);
    ports->addPort(missing);
    QSerialPort holder;
    holder.setPortName(busy.slavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    SerialManager manager;
    manager.setPortProvider(ports);
    ST_SERIAL_TIMING timing = shortTiming();
    timing.greetingWaitMs = 100;
    manager.setTiming(timing);
    SvgLogCapture capture;
    const auto linesAbout = [&capture](const QString &location) {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m.startsWith(QStringLiteral("Serial port cannot be opened: ") + location + " (");
        return n;
    };
    const auto deviceErrorLines = [&capture]() {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m.contains(QStringLiteral("Device Error Occurred"));
        return n;
    };

    for (int tick = 0; tick < 200; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(busy.slavePath()), 1);
    QCOMPARE(linesAbout(missing), 1);
    QCOMPARE(deviceErrorLines(), 0);

    // It opens once (no greeting), then is taken again: logged anew, once.
    holder.close();
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(busy.slavePath()), 1);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    for (int tick = 0; tick < 50; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(busy.slavePath()), 2);
    QCOMPARE(linesAbout(missing), 1);

    // A port that leaves the listing and comes back is logged anew.
    ports->clear();
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    ports->addPort(missing);
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(missing), 2);
    QCOMPARE(deviceErrorLines(), 0);
}

void TestSerialLink::unknownFirstPortIsSkipped()
{
    FirmwareSimulator first;
    first.setGreeting(QByteArray("SomeOtherBoard 2.0\n"));
    FirmwareSimulator second;
    second.setGreeting(QByteArray("KorvexLaserNeoGas\n"));
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&first);
    ports->addSimulator(&second);

    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(manager.status().modelName, QStringLiteral("KorvexLaserNeoGas"));
    QCOMPARE(first.openCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!first.isHostConnected(), 5000); // closed again
    QVERIFY(second.isHostConnected());
}

void TestSerialLink::otherDescriptionsAreIgnored()
{
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim, QStringLiteral("STMicroelectronics Virtual COM port"));
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(sim.openCount(), 0);
}

void TestSerialLink::linkCheck_data()
{
    QTest::addColumn<QByteArray>("rest");     // greeting text after the first 32 bytes
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("failureLines");
    QTest::addColumn<int>("minimumMs");       // the reply attempts that must be waited out

    QTest::newRow("answered") << QByteArray() << true << true << 0 << 0;
    QTest::newRow("no reply") << QByteArray() << false << false << 1 << 400;
    QTest::newRow("gas: two attempts, no reply") << QByteArray("Gas\n") << false << false << 2 << 800;
    QTest::newRow("arbo: answered, second attempt still waits") << QByteArray("Arbo\n") << true << true << 1 << 400;
}

void TestSerialLink::linkCheck()
{
    QFETCH(QByteArray, rest);
    QFETCH(bool, answering);
    QFETCH(bool, passes);
    QFETCH(int, failureLines);
    QFETCH(int, minimumMs);

    FirmwareSimulator sim;
    const QByteArray head = QByteArray("KorvexLaserNano").leftJustified(32, ' ');
    sim.setGreeting(QList<QByteArray>() << head + rest);
    sim.setAnswering(answering);
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));

    for (int i = 0; i < failureLines; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\"\\[Connection Check Error\\] No status reply.\" \"\"$")));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(manager.communicationCheck(), passes);
    QVERIFY(timer.elapsed() >= minimumMs - 20);
    QTRY_VERIFY_WITH_TIMEOUT(sim.lines().contains("?"), 5000);
}

void TestSerialLink::linkCheckParsesWholeLines()
{
    FirmwareSimulator sim;
    const QByteArray head = QByteArray("KorvexLaserNano").leftJustified(32, ' ');
    sim.setGreeting(QList<QByteArray>() << head + "DX1Y2V3\nCX4Y5V6\nLX7");
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QVERIFY(manager.communicationCheck());
    const ST_SERIAL_STATUS s = manager.status();
    QVERIFY(s.chillerOff);
    QVERIFY(!s.doorOpen);
    QVERIFY(!s.limitHit); // the partial line is dropped
    QCOMPARE(s.x, 4.0);
    QCOMPARE(s.firmwareVersion, QStringLiteral("6"));
    QCOMPARE(manager.receivedLineCount(), 0); // the check's reply is not counted
}

void TestSerialLink::deviceErrors()
{
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    Device *device = manager.currentDevice();

    device->onErrorOccurred(QSerialPort::TimeoutError); // not logged, harmless
    QVERIFY(!device->isBroken());
    QVERIFY(manager.isPortOpen());

    QTest::ignoreMessage(QtDebugMsg, "\"!! Device Error Occurred ::\" QSerialPort::ResourceError");
    device->onErrorOccurred(QSerialPort::ResourceError);
    QVERIFY(device->isBroken());
    QVERIFY(device->readBytes(256).isEmpty());
    QVERIFY(!device->isOpen());
    QCOMPARE(device->writeBytes("?\n"), qint64(0));
    QVERIFY(!manager.isPortOpen());
    QVERIFY(!manager.currentDevice());
    QTRY_VERIFY_WITH_TIMEOUT(!sim.isHostConnected(), 5000);
}

void TestSerialLink::unplugAndReplugStartsClean()
{
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QVERIFY(manager.communicationCheck());

    QString job;
    for (int i = 0; i < 3000; ++i)
        job += QStringLiteral("G1X%1Y%1\n").arg(i % 100);
    manager.queue_gcode_line(job);
    QElapsedTimer timer;
    timer.start();
    while (sim.lines().size() < 100 && timer.elapsed() < 10000)
        manager.serviceQueue();
    QVERIFY(manager.sentLineCount() > 0);

    sim.unplug();
    timer.restart();
    while (manager.isPortOpen() && timer.elapsed() < 10000)
        manager.serviceQueue();
    QVERIFY2(!manager.isPortOpen(), "the vanished port was not noticed");
    manager.cancelQueue();
    QCOMPARE(manager.credit(), 0);
    QCOMPARE(manager.sentLineCount(), 0);
    QCOMPARE(manager.receivedLineCount(), 0);
    QVERIFY(!manager.isForceReadMode());
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription())); // nothing plugged in

    sim.replug();
    sim.clearLog();
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QVERIFY(manager.communicationCheck());
    QVERIFY(manager.isQueueEmpty());
    QVERIFY(manager.status().ready);
    QVERIFY(!manager.isForceReadMode());
    QVERIFY(manager.pendingReceiveText().isEmpty());
    manager.queue_gcode_line(QStringLiteral("G1X5Y5\n"));
    timer.restart();
    while (!sim.lines().contains("G1X5Y5") && timer.elapsed() < 10000)
        manager.serviceQueue();
    QVERIFY(sim.lines().contains("G1X5Y5"));
    QCOMPARE(FirmwareSimulator::payloadOf(sim.received()), QByteArray("G1X5Y5\n"));
}

void TestSerialLink::shutdownEndsGreetingWait()
{
    FirmwareSimulator sim;
    sim.setGreeting(QList<QByteArray>());
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    std::atomic<bool> shuttingDown(false);
    manager.setAbortFlag(&shuttingDown); // default waits: 30 s for the greeting

    std::thread closer([&shuttingDown] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        shuttingDown = true;
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    closer.join();
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!manager.isPortOpen());
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serialLink.moc"
