// Port search, greeting, link check and lost ports, over real pseudo-terminals.
#include "fileModesEnforced.h"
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

#include <sys/stat.h>

namespace {

// Drives the search for a machine port, the greeting match and the status check of SerialManager
// against firmware simulators. A typical test scripts a simulator, puts it in a SimulatedPorts
// list, and hands that list and shortened waits to a manager before it calls connectPort. It then
// compares the manager's status and port info with what the simulator saw, such as how often it
// was opened. The tests build their own objects as locals, so no state passes from one to the
// next. Loops around connectPort and serviceQueue stand in for the worker that would otherwise
// call them.
ST_SERIAL_TIMING shortTiming()
{
    ST_SERIAL_TIMING timing;
    // An upper bound for tests that expect a greeting. Tests in which a port may stay silent lower
    // it themselves, to 300, 100 or 500 ms, to keep their running time short.
    timing.greetingWaitMs = 3000;
    timing.checkFirstWaitMs = 100;
    // The minimumMs values in linkCheck_data are one and two of these waits, 400 and 800, so a
    // change here must be made there too.
    timing.checkReplyWaitMs = 400;
    return timing;
}

} // namespace

// Qt Test finds the tests through the meta-object and runs the private slots in the order they are
// declared; a slot ending in _data fills the table for the slot of the same name. A new test that
// is not declared under private slots compiles but does not run.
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
    void machinePortRule_data();
    void machinePortRule();
    void linuxListingIsFound();
    void unreadablePortIsReported();
    void linkCheck_data();
    void linkCheck();
    void linkCheckParsesWholeLines();
    void deviceErrors_data();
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
    // No provider or timing is set here, so the search goes through what the manager uses by
    // default. The failed search must also leave the port info empty.
    QVERIFY(!manager.connectPort(QStringLiteral("no such description")));
    QVERIFY(manager.getPortInfo().portName.isEmpty());
}

void TestSerialLink::deviceSettings()
{
    SerialPortEntry entry;
    entry.portName = QStringLiteral("pts/9");
    entry.systemLocation = QStringLiteral("/dev/pts/9");
    // Built from a listing entry without a call to open, so the path need not exist. QSerialPort
    // keeps its settings while closed and applies them on opening, which is why they can be read
    // back here.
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

// An empty model in a row means that connectPort must fail; the test derives its other
// expectations from that.
void TestSerialLink::modelFromGreeting_data()
{
    QTest::addColumn<QList<QByteArray>>("greeting");
    QTest::addColumn<QString>("model");

    const QStringList models = SerialManager::modelIdentifiers();
    // Pins the size of the identifier table, so adding or removing a model makes this line fail
    // until the count is changed too.
    QCOMPARE(models.size(), 8);
    for (const QString &model : models)
        QTest::newRow(qPrintable(model)) << (QList<QByteArray>() << ("Grbl " + model.toUtf8() + "\r\n")) << model;
    // The full name must come back, not a shorter identifier that it might begin with.
    QTest::newRow("longer name wins by order") << (QList<QByteArray>() << QByteArray("KorvexLaserGasArbo\n"))
                                               << "KorvexLaserGasArbo";
    // Both names are present and DovrelNano stands first in the text, yet OrvanGrbl is expected:
    // the order of the identifier table decides, not the position in the greeting.
    QTest::newRow("table order decides") << (QList<QByteArray>() << QByteArray("DovrelNano OrvanGrbl\n"))
                                         << "OrvanGrbl";
    // With 20 blanks in front, the first 32 bytes hold 12 characters of the name, "KorvexLaserN",
    // which matches no identifier.
    QTest::newRow("beyond the first 32 bytes") << (QList<QByteArray>() << QByteArray(20, ' ') + "KorvexLaserNano\n")
                                               << "";
    // The name has to arrive in one piece: "Korvex" and "LaserNano" written separately are not
    // joined into a match.
    QTest::newRow("split across two writes") << (QList<QByteArray>() << QByteArray("Korvex") << QByteArray("LaserNano\n"))
                                             << "";
    QTest::newRow("no greeting") << QList<QByteArray>() << "";
    // The length 11 is given explicitly (one zero byte, nine letters, one newline), because a
    // plain literal would end at the zero and yield an empty greeting.
    QTest::newRow("zero byte before the name") << (QList<QByteArray>() << QByteArray("\0DovrelGas\n", 11)) << "DovrelGas";
}

void TestSerialLink::modelFromGreeting()
{
    QFETCH(QList<QByteArray>, greeting);
    QFETCH(QString, model);

    // Declared before the list and the manager, so it is destroyed after them; the list is given
    // its address and not a copy.
    FirmwareSimulator sim;
    QVERIFY(sim.isValid());
    sim.setGreeting(greeting, 400);
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    ST_SERIAL_TIMING timing = shortTiming();
    // A silent port has to be waited out in full, so the row without a greeting gets a short wait.
    // The other rows keep the long one, so that a slow start of the simulator is not taken for
    // silence.
    timing.greetingWaitMs = greeting.isEmpty() ? 300 : 3000;
    manager.setTiming(timing);

    const bool found = manager.connectPort(SimulatedPorts::machineDescription());
    QCOMPARE(found, !model.isEmpty());
    QCOMPARE(manager.status().modelName, model);
    QCOMPARE(manager.isPortOpen(), found);
    // A failed search must leave no trace of the port it tried, so the location is expected to be
    // empty then.
    QCOMPARE(manager.getPortInfo().systemLocation, found ? sim.slavePath() : QString());
    // One search opens the port once, whether or not the greeting is accepted.
    QCOMPARE(sim.openCount(), 1);
}

void TestSerialLink::busyFirstPortIsSkipped()
{
    FirmwareSimulator first;
    FirmwareSimulator second;
    second.setGreeting(QByteArray("KorvexLaserArbo\n"));
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&first);
    // Two different failures come before the good port: one that is in use and one whose path does
    // not exist. The search has to get past both.
    ports->addPort(SimulatedPorts::missingPortPath());
    ports->addSimulator(&second);

    QSerialPort holder; // another program has the first port
    holder.setPortName(first.slavePath());
    // QSerialPort opens a port for exclusive use, so the manager's own attempt on the same path
    // fails for as long as holder is open.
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
    // Names no known model, so connectPort still returns false later on, when the port is free and
    // can be opened.
    busy.setGreeting(QByteArray("SomeOtherBoard 2.0\n"));
    const QString missing = SimulatedPorts::missingPortPath();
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
    // Counts the refusals logged for one port. The " (" after the location ends the path, so that
    // a search for /dev/pts/1 does not also count lines about /dev/pts/12.
    const auto linesAbout = [&capture](const QString &location) {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m.startsWith(QStringLiteral("Serial port cannot be opened: ") + location + " (");
        return n;
    };
    // Counts errors reported through the device itself. A port that fails to open must give just
    // its one search message and not a second one from this side.
    const auto deviceErrorLines = [&capture]() {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m.contains(QStringLiteral("Device Error Occurred"));
        return n;
    };

    // At one search every 5 ms, 200 rounds equal about a second of the worker's searching.
    for (int tick = 0; tick < 200; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(busy.slavePath()), 1);
    QCOMPARE(linesAbout(missing), 1);
    // Its reason stays its own, whatever else searches beside this test.
    QVERIFY(capture.contains(
        QStringLiteral("Serial port cannot be opened: %1 (No such file or directory)").arg(missing)));
    QCOMPARE(deviceErrorLines(), 0);

    // It opens once (no greeting), then is taken again: logged anew, once.
    holder.close();
    // This search gets the port open but finds no model. The refusal count stays at 1, and the
    // successful opening makes the next refusal count as a change.
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(linesAbout(busy.slavePath()), 1);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    for (int tick = 0; tick < 50; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    // Fifty more refusals add a single line, from 1 to 2, while the missing port stays at 1
    // because its outcome did not change.
    QCOMPARE(linesAbout(busy.slavePath()), 2);
    QCOMPARE(linesAbout(missing), 1);

    // A port that leaves the listing and comes back is logged anew.
    ports->clear();
    // The search over the empty list is needed: it is how the manager learns that the port has
    // gone. With clear and addPort alone, the next search would see the same port with the same
    // outcome and log nothing.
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
    // The simulator notices the closing with some delay, so this is polled instead of checked
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(!first.isHostConnected(), 5000); // closed again
    QVERIFY(second.isHostConnected());
}

void TestSerialLink::otherDescriptionsAreIgnored()
{
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    // Differs from the accepted Windows description in the small "p" of "port", and no
    // manufacturer or identifiers are given that could match instead.
    ports->addSimulator(&sim, QStringLiteral("STMicroelectronics Virtual COM port"));
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    // The port is ruled out by its listing entry, without being opened.
    QCOMPARE(sim.openCount(), 0);
}

// The test table stores its cells as QVariant, so the struct has to be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(SerialPortEntry)

void TestSerialLink::machinePortRule_data()
{
    QTest::addColumn<SerialPortEntry>("port");
    QTest::addColumn<bool>("chosen");

    // An identifier of -1 means that it is absent: the flag becomes false and the value 0. Zero
    // cannot serve as the marker because it is a valid 16-bit value; 0x0483 gives a true flag and
    // the value itself.
    const auto listed = [](const QString &description, const QString &maker, int vendor = -1, int product = -1) {
        SerialPortEntry port;
        port.portName = QStringLiteral("ttyACM0");
        port.systemLocation = QStringLiteral("/dev/ttyACM0");
        port.description = description;
        port.manufacturer = maker;
        port.hasVendorIdentifier = vendor >= 0;
        port.vendorIdentifier = quint16(qMax(vendor, 0));
        port.hasProductIdentifier = product >= 0;
        port.productIdentifier = quint16(qMax(product, 0));
        return port;
    };
    const QString st = QStringLiteral("STMicroelectronics");
    // Windows: the driver's description decides, whatever else is listed.
    QTest::newRow("windows description") << listed("STMicroelectronics Virtual COM Port", "") << true;
    QTest::newRow("windows with identifiers") << listed("STMicroelectronics Virtual COM Port", st, 0x0483, 0x5740) << true;
    // With nothing but a description to go by, its case matters.
    QTest::newRow("windows description, other case") << listed("STMicroelectronics Virtual COM port", "") << false;
    // Linux: the USB product string and the maker come separately.
    QTest::newRow("linux udev") << listed("STM32 Virtual ComPort", st, 0x0483, 0x5740) << true;
    // The vendor and product pair is enough without any text, and the next row shows that it also
    // outweighs strings that do not fit.
    QTest::newRow("linux identifiers alone") << listed("", "", 0x0483, 0x5740) << true;
    QTest::newRow("linux identifiers, other strings") << listed("ChibiOS/RT Virtual COM Port", "Some Maker", 0x0483, 0x5740) << true;
    QTest::newRow("linux maker and product") << listed("STM32 Virtual ComPort", st) << true;
    QTest::newRow("linux older product string") << listed("STM32 Virtual COM Port", st) << true;
    // Underscores count as blanks, and the trailing blank after the maker must not spoil the
    // match.
    QTest::newRow("linux underscores") << listed("STM32_Virtual_ComPort", "STMicroelectronics ") << true;
    // The maker is compared without regard to case, and the product string need not start with
    // "STM32".
    QTest::newRow("linux maker in other case") << listed("Virtual COM Port", "STMICROELECTRONICS") << true;
    // Not the machine's controller.
    QTest::newRow("st-link probe") << listed("STM32 STLink", st, 0x0483, 0x374b) << false;
    QTest::newRow("st maker, no virtual port") << listed("STM32 BOOTLOADER", st, 0x0483, 0xdf11) << false;
    QTest::newRow("st maker, empty product") << listed("", st) << false;
    // The product text alone does not qualify when the maker is a different one; both parts are
    // required.
    QTest::newRow("virtual port of another maker") << listed("Virtual COM Port", "Arduino LLC", 0x2341, 0x0043) << false;
    QTest::newRow("usb serial adapter") << listed("FT232R USB UART", "FTDI", 0x0403, 0x6001) << false;
    QTest::newRow("other product of the vendor") << listed("", "", 0x0483, 0x5741) << false;
    // One off in the vendor with the right product, as the row before is one off in the product:
    // the two identifiers count as a pair.
    QTest::newRow("product id of another vendor") << listed("", "", 0x0484, 0x5740) << false;
    QTest::newRow("vendor id without product id") << listed("", "", 0x0483) << false;
    QTest::newRow("built-in serial") << listed("", "") << false;
}

void TestSerialLink::machinePortRule()
{
    QFETCH(SerialPortEntry, port);
    QFETCH(bool, chosen);
    QCOMPARE(isMachinePortCandidate(port, SimulatedPorts::machineDescription()), chosen);
}

void TestSerialLink::linuxListingIsFound()
{
    // Any STM32 serial device has the identifiers: it is opened and waited on
    // like every candidate, and passed over when its greeting is no model's.
    FirmwareSimulator other;
    other.setGreeting(QByteArray("SomeOtherBoard 2.0\n"));
    FirmwareSimulator machine;
    machine.setGreeting(QByteArray("Grbl KorvexLaserNano\r\n"));
    FirmwareSimulator adapter;
    // Carries identifiers and no text, so the pair alone makes this port a candidate.
    SerialPortEntry otherForm;
    otherForm.hasVendorIdentifier = otherForm.hasProductIdentifier = true;
    otherForm.vendorIdentifier = 0x0483;
    otherForm.productIdentifier = 0x5740;
    SerialPortEntry adapterForm;
    adapterForm.description = QStringLiteral("FT232R USB UART");
    adapterForm.manufacturer = QStringLiteral("FTDI");
    auto ports = std::make_shared<SimulatedPorts>();
    // The adapter is listed first and matches neither by text nor by identifiers, so the search
    // has to pass it without opening it. The other board follows and is opened, and the machine
    // comes last.
    ports->addSimulator(&adapter, adapterForm);
    ports->addSimulator(&other, otherForm);
    ports->addSimulator(&machine, SimulatedPorts::linuxMachineForm());

    SerialManager manager;
    manager.setPortProvider(ports);
    ST_SERIAL_TIMING timing = shortTiming();
    // Limits the time that the board with the unknown greeting can hold up the search.
    timing.greetingWaitMs = 500;
    manager.setTiming(timing);
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(manager.status().modelName, QStringLiteral("KorvexLaserNano"));
    QCOMPARE(manager.getPortInfo().systemLocation, machine.slavePath());
    // The listing entry of the chosen port reaches the port info with its manufacturer, not just
    // with its path.
    QCOMPARE(manager.getPortInfo().manufacturer, QStringLiteral("STMicroelectronics"));
    QCOMPARE(adapter.openCount(), 0);
    QCOMPARE(other.openCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!other.isHostConnected(), 5000);
    // The accepted port must still be usable after the search has opened and closed another one
    // before it.
    QVERIFY(manager.communicationCheck());
}

void TestSerialLink::unreadablePortIsReported()
{
    // A machine port without access: root ignores file modes, so the test
    // leaves out the capabilities that let it.
    FirmwareSimulator sim;
    sim.setGreeting(QByteArray("Grbl KorvexLaserNano\r\n"));
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim, SimulatedPorts::linuxMachineForm());
    const QByteArray path = QFile::encodeName(sim.slavePath());
    // The mode is saved before it is changed, so that access can be given back later. st_mode also
    // holds the file type, hence the mask 07777 when it is restored.
    struct stat original;
    QCOMPARE(::stat(path.constData(), &original), 0);
    FileModesEnforced modes;
    // Without this check a run as root would open the port in spite of mode 0, and the failure
    // further down would point at the wrong cause.
    QVERIFY2(modes.isActive(), "could not drop the capabilities that override file modes");
    QCOMPARE(::chmod(path.constData(), 0), 0);

    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    SvgLogCapture capture;
    // Compares the whole message, so a refusal for a different reason is not counted.
    const auto refusals = [&capture, &sim]() {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m == QStringLiteral("Serial port cannot be opened: %1 (Permission denied)").arg(sim.slavePath());
        return n;
    };

    for (int tick = 0; tick < 100; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(refusals(), 1);
    QCOMPARE(sim.openCount(), 0);
    // Besides the log line, the manager keeps the path and error code of the refused port, so that
    // a caller can tell the user about it.
    QCOMPARE(manager.unopenedPort(), sim.slavePath());
    QCOMPARE(manager.unopenedPortError(), int(QSerialPort::PermissionError));

    // Access granted: found, and nothing is left to tell.
    QCOMPARE(::chmod(path.constData(), original.st_mode & 07777), 0);
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    // A successful connection clears the remembered refusal, path and code alike.
    QVERIFY(manager.unopenedPort().isEmpty());
    QCOMPARE(manager.unopenedPortError(), 0);

    // Taken away again: the changed outcome is logged once more.
    QVERIFY(manager.closePort());
    // The port was closed first because file modes are checked on opening: a connection that is
    // already open would go on working with mode 0.
    QCOMPARE(::chmod(path.constData(), 0), 0);
    for (int tick = 0; tick < 20; ++tick)
        QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QCOMPARE(refusals(), 2);
    QCOMPARE(manager.unopenedPort(), sim.slavePath());

    // A listed port that does not exist is no refusal to tell.
    ports->clear();
    // The last search left the refused port on record. This one must replace that with nothing,
    // since a path that does not exist is logged but not reported as a port without access.
    ports->addPort(SimulatedPorts::missingPortPath());
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    QVERIFY(manager.unopenedPort().isEmpty());
    ::chmod(path.constData(), original.st_mode & 07777);
}

void TestSerialLink::linkCheck_data()
{
    QTest::addColumn<QByteArray>("rest");     // greeting text after the first 32 bytes
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("failureLines");
    QTest::addColumn<int>("minimumMs");       // the reply attempts that must be waited out

    // Answered on the single attempt, so nothing is logged and no minimum time applies.
    QTest::newRow("answered") << QByteArray() << true << true << 0 << 0;
    QTest::newRow("no reply") << QByteArray() << false << false << 1 << 400;
    // "Gas" in the rest of the greeting leads to a second attempt. Both go unanswered, giving two
    // log lines and 2 x 400 = 800 ms.
    QTest::newRow("gas: two attempts, no reply") << QByteArray("Gas\n") << false << false << 2 << 800;
    // One answered attempt is enough to pass, although the other runs out its 400 ms and logs a
    // failure.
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
    // The name is padded from 15 to 32 characters, so that the greeting read takes exactly this
    // part and what follows is left for the link check.
    const QByteArray head = QByteArray("KorvexLaserNano").leftJustified(32, ' ');
    sim.setGreeting(QList<QByteArray>() << head + rest);
    sim.setAnswering(answering);
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));

    // Each call expects one such message, and Qt Test fails the test if an expected message does
    // not come. This is what checks failureLines.
    for (int i = 0; i < failureLines; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\"\\[Connection Check Error\\] No status reply.\" \"\"$")));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(manager.communicationCheck(), passes);
    // The 20 ms are slack for timer granularity: 400 is accepted from 380 on and 800 from 780 on.
    QVERIFY(timer.elapsed() >= minimumMs - 20);
    QTRY_VERIFY_WITH_TIMEOUT(sim.lines().contains("?"), 5000);
}

void TestSerialLink::linkCheckParsesWholeLines()
{
    FirmwareSimulator sim;
    const QByteArray head = QByteArray("KorvexLaserNano").leftJustified(32, ' ');
    // Two whole status lines and the start of a third, placed after the 32 bytes that the greeting
    // read takes.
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
    // The "D" belongs to the first line. The flags follow the latest whole line, so the second
    // one, with its "C", replaces it, as it does X and the version.
    QVERIFY(!s.doorOpen);
    QVERIFY(!s.limitHit); // the partial line is dropped
    QCOMPARE(s.x, 4.0);
    QCOMPARE(s.firmwareVersion, QStringLiteral("6"));
    QCOMPARE(manager.receivedLineCount(), 0); // the check's reply is not counted
}

void TestSerialLink::deviceErrors_data()
{
    // An error reported twice: the log lines it gives, and whether the port
    // is lost at once.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("lost");
    QTest::newRow("timeout") << int(QSerialPort::TimeoutError) << 0 << false;
    // The first report marks the device as broken, and the second is then swallowed, so two
    // reports give one line.
    QTest::newRow("resource error") << int(QSerialPort::ResourceError) << 1 << true;
    QTest::newRow("end of file on a hung-up line") << int(QSerialPort::ReadError) << 1 << true;
    QTest::newRow("unknown error") << int(QSerialPort::UnknownError) << 1 << true;
    // A failed write leaves the port open and the device unbroken, so both reports are logged.
    QTest::newRow("a failed write") << int(QSerialPort::WriteError) << 2 << false;
}

void TestSerialLink::deviceErrors()
{
    QFETCH(int, error);
    QFETCH(int, lines);
    QFETCH(bool, lost);
    FirmwareSimulator sim;
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    manager.setTiming(shortTiming());
    QVERIFY(manager.connectPort(SimulatedPorts::machineDescription()));
    // Taken from the connected manager so that errors can be fed straight into its handler; the
    // simulated line itself stays intact.
    Device *device = manager.currentDevice();

    SvgLogCapture log;
    device->onErrorOccurred(QSerialPort::SerialPortError(error));
    QCOMPARE(device->isBroken(), lost);
    QCOMPARE(device->isOpen(), !lost); // closed at once: no read of a hung-up line reports it again
    device->onErrorOccurred(QSerialPort::SerialPortError(error));
    QCOMPARE(log.messages().filter(QStringLiteral("!! Device Error Occurred ::")).size(), lines);
    // For errors that keep the port, the test ends here; what follows applies to a lost one.
    if (!lost) {
        QVERIFY(manager.isPortOpen());
        return;
    }
    // Reading and writing on a lost device must be harmless and move no bytes. The device is used
    // before the checks below, after which the manager no longer hands it out.
    QVERIFY(device->readBytes(256).isEmpty());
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
    // Stands in for the worker until the simulator has seen 100 lines; the time limit keeps a
    // stalled queue from hanging the test.
    while (sim.lines().size() < 100 && timer.elapsed() < 10000)
        manager.serviceQueue();
    QVERIFY(manager.sentLineCount() > 0);

    SvgLogCapture log;
    sim.unplug();
    timer.restart();
    // The loss shows up while the queue is being serviced, so servicing has to continue until the
    // manager reports the port as closed.
    while (manager.isPortOpen() && timer.elapsed() < 10000)
        manager.serviceQueue();
    QVERIFY2(!manager.isPortOpen(), "the vanished port was not noticed");
    // The platform's word for the hung-up line, once.
    QCOMPARE(log.messages().filter(QStringLiteral("!! Device Error Occurred ::")).size(), 1);
    manager.cancelQueue();
    // Credit and line counts belong to the old connection. If they were carried over, the new
    // controller would be sent bytes it has not granted.
    QCOMPARE(manager.credit(), 0);
    QCOMPARE(manager.sentLineCount(), 0);
    QCOMPARE(manager.receivedLineCount(), 0);
    QVERIFY(!manager.isForceReadMode());
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription())); // nothing plugged in

    sim.replug();
    // Cleared before the new connection is made, so the bytes compared at the end stem from that
    // connection alone.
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
    // The link check has sent a "?" by now, and payloadOf leaves such polls out. Leftover lines of
    // the interrupted job would show up here.
    QCOMPARE(FirmwareSimulator::payloadOf(sim.received()), QByteArray("G1X5Y5\n"));
}

void TestSerialLink::shutdownEndsGreetingWait()
{
    FirmwareSimulator sim;
    // An empty list makes the simulator stay silent, so connectPort has nothing to end its wait
    // but the flag or the timeout.
    sim.setGreeting(QList<QByteArray>());
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    SerialManager manager;
    manager.setPortProvider(ports);
    std::atomic<bool> shuttingDown(false);
    manager.setAbortFlag(&shuttingDown); // default waits: 30 s for the greeting

    // connectPort blocks this thread, so the flag has to be raised from another one; it is atomic
    // because both threads use it.
    std::thread closer([&shuttingDown] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        shuttingDown = true;
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!manager.connectPort(SimulatedPorts::machineDescription()));
    closer.join();
    // The limit lies well above the 200 ms after which the flag is set and well below the full
    // wait, so a slow machine passes and an ignored flag does not.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()))); // the greeting wait is 30 s
    QVERIFY(!manager.isPortOpen());
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serialLink.moc"
