// The dormant developer console: its log collector and its window.
#include "firmwareSimulator.h"
#include "simulatedPorts.h"
#include "svgLogCapture.h"

#include "machine/debugWindow.h"
#include "machine/korvexMachine.h"
#include "machine/machineDebug.h"

#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

// Tests the collector singleton directly and the window through its child widgets, found by object
// name. Most window tests use a machine without ports; the job test connects to a simulated
// firmware and compares the bytes that arrive there.
class TestDeveloperConsole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void collectorKeepsNewestLines();
    void collectorOffChangesNothing();
    void statusBroadcast();
    void elapsedText_data();
    void elapsedText();
    void windowForm();
    void progressDisplay();
    void startSendsTheBox();
    void dropOfGcodeFile_data();
    void dropOfGcodeFile();
    void buttonsDuringJob_data();
    void buttonsDuringJob();

private:
    // The provider has no simulator added, so the machine finds nothing to connect to and the
    // window can be tested alone.
    static MachineLinkOptions noPorts()
    {
        MachineLinkOptions options;
        options.portProvider = std::make_shared<SimulatedPorts>();
        return options;
    }
};

// The collector is shared by all tests and the window's check box switches it on, so both its flag
// and its lines must be reset before each one.
void TestDeveloperConsole::init()
{
    MachineDebug::instance()->setEnabled(false);
    MachineDebug::instance()->clearLogs();
}

void TestDeveloperConsole::collectorKeepsNewestLines()
{
    MachineDebug *debug = MachineDebug::instance();
    debug->setEnabled(true);
    for (int i = 1; i <= 33; ++i)
        debug->prependConsoleLog(QStringLiteral("line %1").arg(i));
    const QStringList console = debug->consoleLog();
    QCOMPARE(console.size(), 32);
    QCOMPARE(console.first(), QStringLiteral("line 33"));
    QCOMPARE(console.last(), QStringLiteral("line 2")); // the oldest went
    // The three logs are separate: a line for one must not turn up in another.
    debug->prependReadLog(QStringLiteral("r"));
    debug->prependWriteLog(QStringLiteral("w"));
    QCOMPARE(debug->readLog(), QStringList() << "r");
    QCOMPARE(debug->writeLog(), QStringList() << "w");
    debug->clearLogs();
    QVERIFY(debug->consoleLog().isEmpty() && debug->readLog().isEmpty() && debug->writeLog().isEmpty());
}

// While the collector is off, lines are discarded rather than held back, and a broadcast does not
// raise the console signal.
void TestDeveloperConsole::collectorOffChangesNothing()
{
    MachineDebug *debug = MachineDebug::instance();
    QSignalSpy console(debug, SIGNAL(updateConsole()));
    debug->prependConsoleLog(QStringLiteral("x"));
    debug->prependReadLog(QStringLiteral("x"));
    debug->prependWriteLog(QStringLiteral("x"));
    debug->storeStatus(QStringLiteral("k"), QStringLiteral("v"));
    debug->broadcastStatus();
    QVERIFY(debug->consoleLog().isEmpty() && debug->readLog().isEmpty() && debug->writeLog().isEmpty());
    QCOMPARE(console.count(), 0);
    // The hooks of the link are silent.
    MachineDebug::addConsoleLog(QStringLiteral("hook"));
    // Switching the collector on makes no difference to the static call, whereas
    // prependConsoleLog() would now store its line.
    debug->setEnabled(true);
    MachineDebug::addConsoleLog(QStringLiteral("hook"));
    QVERIFY(debug->consoleLog().isEmpty());
}

// A broadcast raises three signals in a fixed order, and the last carries the status lines. These
// start with a time stamp, followed by one line per key in sorted order with its latest value: D
// comes before R although R was stored first, and shows 0 instead of 1.
void TestDeveloperConsole::statusBroadcast()
{
    MachineDebug *debug = MachineDebug::instance();
    debug->setEnabled(true);
    debug->storeStatus(QStringLiteral("R"), QStringLiteral("0"));
    debug->storeStatus(QStringLiteral("D"), QStringLiteral("1"));
    debug->storeStatus(QStringLiteral("D"), QStringLiteral("0"));
    QStringList order;
    QStringList lines;
    // All three handlers write to one list, because separate signal spies would count the signals
    // without showing their order.
    connect(debug, &MachineDebug::updateConsole, this, [&order] { order << QStringLiteral("console"); });
    connect(debug, &MachineDebug::updateReadWriteConsole, this, [&order] { order << QStringLiteral("readWrite"); });
    connect(debug, &MachineDebug::updateStatus, this, [&order, &lines](const QStringList &l) {
        order << QStringLiteral("status");
        lines = l;
    });
    debug->broadcastStatus();
    // The handlers refer to local variables while the collector lives on, so they must be gone
    // before this function returns.
    disconnect(debug, nullptr, this, nullptr);
    QCOMPARE(order, QStringList() << "console" << "readWrite" << "status");
    QCOMPARE(lines.size(), 3);
    QVERIFY(QRegularExpression(QStringLiteral("^\\[update :\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\]$")).match(lines.at(0)).hasMatch());
    QCOMPARE(lines.at(1), QStringLiteral("D \t 0"));
    QCOMPARE(lines.at(2), QStringLiteral("R \t 0"));
}

void TestDeveloperConsole::elapsedText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("seconds") << qint64(59) << "00:00:59";
    // 3725 s is 3600 + 2 * 60 + 5, thus 01:02:05.
    QTest::newRow("hour, minutes, seconds") << qint64(3725) << "01:02:05";
    // Hours are not folded into days: 100 hours and 61 seconds stay 100:01:01, with the hour field
    // growing to three digits.
    QTest::newRow("a day and more") << qint64(100 * 3600 + 61) << "100:01:01";
}

void TestDeveloperConsole::elapsedText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DebugWindow::elapsedText(seconds), text);
}

// Pins down the object names, sizes and first texts of the window. The other tests find their
// widgets by these names, so renaming one breaks them as well.
void TestDeveloperConsole::windowForm()
{
    KorvexMachine machine(noPorts());
    // Declared after the machine it points to, so it is destroyed first.
    DebugWindow window(&machine);
    QCOMPARE(window.objectName(), QStringLiteral("DebugWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWindow"));
    QCOMPARE(window.size(), QSize(1200, 800));
    QVERIFY(window.acceptDrops());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("timeLabel"))->text(), QStringLiteral("00:00:00"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("processRateLabel"))->text(), QStringLiteral("0%"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Time:"));
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("consoleEnableCheckBox"))->isChecked());
    QVERIFY(window.findChild<QTextEdit *>(QStringLiteral("statusListView"))->isReadOnly());
    QCOMPARE(window.findChild<QTextEdit *>(QStringLiteral("statusListView"))->maximumWidth(), 200);
    QCOMPARE(window.findChild<QTextEdit *>(QStringLiteral("gcodeTextBox"))->maximumHeight(), 100);
    for (const char *name : {"updateConsoleButton", "resetConsoleButton", "startButton", "stopButton", "originButton"})
        QVERIFY2(window.findChild<QPushButton *>(QLatin1String(name)), name);

    const QStringList sample = window.findChild<QTextEdit *>(QStringLiteral("gcodeTextBox"))->toPlainText().split(QLatin1Char('\n'));
    // The sample is 7 opening lines, a circle of 128 short moves and 4 closing lines.
    QCOMPARE(sample.size(), 7 + 128 + 4);
    QCOMPARE(sample.mid(0, 7), QStringList() << "G30" << "G90" << "M80" << "S0" << "G1F6000" << "G0F5500" << "G0X10.00Y5.00");
    // The circle has its centre at (5, 5) and radius 5, and starts at (10, 5). A quarter is 128 /
    // 4 = 32 moves, so the move at index 31 ends at the top, (5, 10), and the one at index 127 is
    // back at the start.
    QCOMPARE(sample.at(7 + 31), QStringLiteral("G1X5.00Y10.00")); // a quarter turn, counter-clockwise
    QCOMPARE(sample.at(7 + 127), QStringLiteral("G1X10.00Y5.00"));
    QCOMPARE(sample.mid(7 + 128), QStringList() << "M81" << "S0" << "G0X0Y0" << "F5500");

    window.findChild<QCheckBox *>(QStringLiteral("consoleEnableCheckBox"))->setChecked(true);
    QVERIFY(MachineDebug::instance()->isEnabled());
}

// The display follows the first of the two rates. The label keeps the decimals, while the bar
// takes whole percents: 0.123456 shows as 12.3456% and 12.
void TestDeveloperConsole::progressDisplay()
{
    KorvexMachine machine(noPorts());
    DebugWindow window(&machine);
    QLabel *label = window.findChild<QLabel *>(QStringLiteral("processRateLabel"));
    QProgressBar *bar = window.findChild<QProgressBar *>(QStringLiteral("ProcessRateProgressBar"));
    window.onProcessRateUpdated(0.5, 0.9);
    QCOMPARE(label->text(), QStringLiteral("50%"));
    QCOMPARE(bar->value(), 50);
    // A negative rate is ignored and the last value stays visible.
    window.onProcessRateUpdated(-1, 1);
    QCOMPARE(label->text(), QStringLiteral("50%"));
    window.onProcessRateUpdated(0.123456, 0);
    QCOMPARE(label->text(), QStringLiteral("12.3456%"));
    QCOMPARE(bar->value(), 12);
    emit machine.processRateUpdated(1.0, 1.0); // reached through the facade's signal
    QCOMPARE(label->text(), QStringLiteral("100%"));
}

// Start passes the text of the box on unchanged as one job and empties the logs. Stop uses the
// same signal with its own short command, so the spy counts both clicks.
void TestDeveloperConsole::startSendsTheBox()
{
    KorvexMachine machine(noPorts());
    DebugWindow window(&machine);
    QTextEdit *box = window.findChild<QTextEdit *>(QStringLiteral("gcodeTextBox"));
    box->setPlainText(QStringLiteral("G1X1\nG1X2"));
    QSignalSpy jobs(&machine, SIGNAL(sendGCode(QString)));
    // With the collector off the "old" line would not be stored, and the check for an empty log
    // would prove nothing.
    MachineDebug::instance()->setEnabled(true);
    MachineDebug::instance()->prependConsoleLog(QStringLiteral("old"));
    window.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(jobs.first().at(0).toString(), QStringLiteral("G1X1\nG1X2"));
    QVERIFY(MachineDebug::instance()->consoleLog().isEmpty());
    window.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    QCOMPARE(jobs.count(), 2);
    QCOMPARE(jobs.last().at(0).toString(), QStringLiteral("!\n"));
}

// The drag is judged by the suffix alone, with case mattering. Whether the file can be read shows
// only at the drop, so a missing job is accepted first and then leaves the box as it was.
void TestDeveloperConsole::dropOfGcodeFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("dragAccepted");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("gcode file") << "job.gcode" << true << true << true;
    QTest::newRow("other suffix") << "job.txt" << true << false << false;
    QTest::newRow("upper-case suffix") << "job.GCODE" << true << false << false;
    QTest::newRow("missing file") << "gone.gcode" << false << true << false;
}

void TestDeveloperConsole::dropOfGcodeFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, create);
    QFETCH(bool, dragAccepted);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    // The file object ends with this block, which closes it and writes its data out before the
    // window reads it.
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("G0X1Y1\nG1X2Y2\n");
    }
    KorvexMachine machine(noPorts());
    DebugWindow window(&machine);
    QTextEdit *box = window.findChild<QTextEdit *>(QStringLiteral("gcodeTextBox"));
    const QString before = box->toPlainText();

    QMimeData mime;
    mime.setUrls(QList<QUrl>() << QUrl::fromLocalFile(path));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QCOMPARE(enter.isAccepted(), dragAccepted);

    // Sent even when the drag was refused, so the drop handler has to check the suffix again by
    // itself.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QCOMPARE(box->toPlainText(), replaced ? QStringLiteral("G0X1Y1\nG1X2Y2\n") : before);
}

// Each row presses Start and then a second button at a different moment of the job: at once, while
// paused, or when everything is written but the machine still moves.
void TestDeveloperConsole::buttonsDuringJob_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("busy"); // pressed while a busy machine works through the written job
    QTest::addColumn<QString>("refusal");
    const QString jobRefused = QStringLiteral("Job refused: a job is already running.");
    const QString originRefused = QStringLiteral("Return to the origin refused: a job is running.");
    QTest::newRow("Start twice") << "startButton" << false << false << jobRefused;
    QTest::newRow("Origin while paused") << "originButton" << true << false << originRefused;
    QTest::newRow("Start while the machine finishes") << "startButton" << false << true << jobRefused;
    QTest::newRow("Origin while the machine finishes") << "originButton" << false << true << originRefused;
}

void TestDeveloperConsole::buttonsDuringJob()
{
    // The firmware gets the job once, and nothing while the job is paused.
    QFETCH(QString, button);
    QFETCH(bool, paused);
    QFETCH(bool, busy);
    QFETCH(QString, refusal);

    // Declared before the ports and the machine, which reach it by pointer, so it outlives both.
    FirmwareSimulator sim;
    if (busy) {
        FirmwareSimulator::BusyModel model;
        model.plannerDepth = 4;
        sim.setBusy(model);
    } else {
        sim.setPacing(3000);
    }
    auto ports = std::make_shared<SimulatedPorts>();
    ports->addSimulator(&sim);
    MachineLinkOptions options;
    options.portProvider = ports;
    options.timing.greetingWaitMs = 3000;
    options.timing.checkFirstWaitMs = 50;
    options.timing.checkReplyWaitMs = 1000;
    if (!busy)
        options.timing.moveTimeShare = 0.0; // its moves take no time
    KorvexMachine machine(options);
    // The link is made while the event loop runs. Start must wait for it, or the job would have no
    // machine to go to.
    QTRY_VERIFY_WITH_TIMEOUT(machine.machineState().isConnected(), 15000);
    QSignalSpy finished(&machine, SIGNAL(sendGCodeDidFinished()));
    DebugWindow window(&machine);

    QStringList job;
    // Each move covers 3 mm at 100 mm per minute: 3 / 100 * 60 = 1.8 s. That leaves about 5 s in
    // which the job is written but not finished.
    if (busy) { // three moves of 1.8 s
        job << QStringLiteral("G90") << QStringLiteral("M80") << QStringLiteral("G1F100") << QStringLiteral("G1X3Y0")
            << QStringLiteral("G1X6Y0") << QStringLiteral("G1X9Y0");
    } else {
        job << QStringLiteral("G90") << QStringLiteral("M80") << QStringLiteral("G1F3000");
        // Enough lines that a pause after the first 20 still falls inside the job. The remainders
        // keep both coordinates between 0 and 99.
        for (int i = 1; i <= 150; ++i)
            job << QStringLiteral("G1X%1Y%2").arg(i % 100).arg(i * 3 % 100);
    }
    job << QStringLiteral("M81");
    window.findChild<QTextEdit *>(QStringLiteral("gcodeTextBox"))->setPlainText(job.join(QLatin1Char('\n')));
    // The link puts its own opening lines before the job and ends it with a line break. Comparing
    // the whole text catches any extra command as well as a job sent twice.
    const QByteArray expected = QByteArray("~\nS0\n~\nM96X400Y800\n") + job.join(QLatin1Char('\n')).toUtf8() + '\n';

    SvgLogCapture log;
    // Removes what was exchanged while connecting, which is not part of the job.
    sim.clearLog();
    window.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    QPushButton *second = window.findChild<QPushButton *>(button);
    if (busy) {
        // Waits until the last byte has arrived, then makes sure that the machine is still moving,
        // so the click falls between the end of sending and the end of the work.
        QTRY_COMPARE_WITH_TIMEOUT(FirmwareSimulator::payloadOf(sim.received()), expected, 10000);
        QVERIFY(sim.isMoving());
        second->click();
    } else if (!paused) {
        // No event loop runs between the two clicks, so the job must count as running from the
        // moment Start returns.
        second->click();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(sim.lines().size() >= 20, 15000);
        machine.pause(true);
        // Lets bytes already on their way arrive, so that the count taken next stands still unless
        // something new is sent.
        QTest::qWait(150);
        const int held = sim.received().size();
        second->click();
        // Gives a wrongly accepted command time to reach the firmware before the count is
        // compared.
        QTest::qWait(600);
        QCOMPARE(sim.received().size(), held);
        machine.pause(false);
    }
    // The first job must still finish after the refused click, and the machine must then return to
    // idle.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(machine.machineState().getProcessMode(), int(PROCESS_MODE_IDLE), 20000);
    QVERIFY(!sim.isMoving());
    QCOMPARE(FirmwareSimulator::payloadOf(sim.received()), expected);
    // The refusal has to be reported in the log, not just dropped.
    QVERIFY2(log.contains(refusal), qPrintable(log.messages().join('\n')));
    // The refused click must not reset the progress of the running job, which ends at 100%.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("processRateLabel"))->text(), QStringLiteral("100%"));
}

QTEST_MAIN(TestDeveloperConsole)
#include "tst_developerConsole.moc"
