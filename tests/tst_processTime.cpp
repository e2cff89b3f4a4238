/*
 * Checks the job-time estimator in three layers: the move records read from a job text, the
 * seconds computed from them, and the calculator that runs estimates in the background. A plain
 * regular-expression reader serves as a second opinion, so fixed rows and random texts are both
 * parsed twice and compared. Totals are taken along two routes as well, straight from the text and
 * through records and process lines. The last test drives the calculator through a small owner
 * object that keeps the busy flag, and it depends on results arriving through the event loop.
 */
#include "transfer/processTime.h"

#include "testSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegExp>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so both column types
// have to be declared before a data table uses them.
typedef QList<QStringList> Records;
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(ProcessLine)

namespace {

// A file that cannot be opened gives an empty text. That does not pass unnoticed: the empty text
// yields two origin records or 0 seconds, which differs from what the rows using a fixture expect.
QString fixture(const QString &name)
{
    QFile f(TestSupport::dataDir() + QStringLiteral("/estimate/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// The fields are kept as text in the order label, G number, X, Y, feed. Comparison is therefore
// literal: "10.00" and "10" are different records although the numbers are equal.
QStringList rec(const QString &label, const QString &g, const QString &x, const QString &y, const QString &feed)
{
    return QStringList{label, g, x, y, feed};
}

// Opens and closes the list of records, so even a text without moves gives two of them.
QStringList originRecord()
{
    return rec(QStringLiteral("origin"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
               QStringLiteral("10000"));
}

// The job reader written plainly with the regular expressions, as the
// reference for the hand-written matchers.
Records referenceParse(const QString &text)
{
    // Each (.+) needs at least one character, so a line ending in its last letter does not match.
    // The expressions are searched for anywhere in the line, not anchored to its start.
    QRegExp feedRx(QStringLiteral("[G](.+)[F](.+)"));
    QRegExp moveRx(QStringLiteral("[G](.+)[X](.+)[Y](.+)"));
    QRegExp pitchRx(QStringLiteral("[G](.+)[P](.+)"));
    // Takes one or more zeros after G, so G0X0Y0 sets a raster origin just as G00X10.00Y20.00
    // does.
    QRegExp originRx(QStringLiteral("[G][0]+[X](.+)[Y](.+)"));
    QRegExp forwardRx(QStringLiteral("[G][8]\\s[R][0]"));
    QRegExp reverseRx(QStringLiteral("[G][8]\\s[R][1]"));
    QRegExp dataRx(QStringLiteral("[G][8]\\s[D](.+)"));

    int cutting = 6000;
    int seek = ProcessTimeEstimator::DEFAULT_SEEK_FEED;
    double pitch = 0, originX = 0, rowY = 0, rowStartY = 0;
    QString rowData;
    Records out{originRecord()};
    // Raster rows get computed coordinates with six significant digits, such as 15.8466, while
    // plain moves keep the digits of the job. Their G number is 1, so they run at the cutting feed
    // of that moment.
    auto raster = [&](const QString &label, double x, double y) {
        out.append(rec(label, QStringLiteral("1"), QString::number(x, 'g', 6), QString::number(y, 'g', 6),
                       QString::number(cutting)));
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A feed line yields no record and ends the handling of the line. The G part is read as a
        // whole number: for G1X5Y5F100 it is "1X5Y5", which converts to 0, so the 100 goes to the
        // seek feed and the move is dropped.
        if (feedRx.indexIn(line) >= 0) {
            if (feedRx.cap(1).toInt() == 1)
                cutting = feedRx.cap(2).toInt();
            else
                seek = feedRx.cap(2).toInt();
            continue;
        }
        // The tests from here on do not exclude one another: G00X10.00Y20.00 is recorded as a move
        // here and also becomes the raster origin below.
        if (moveRx.indexIn(line) >= 0)
            out.append(rec(moveRx.cap(0), moveRx.cap(1), moveRx.cap(2), moveRx.cap(3),
                           QString::number(moveRx.cap(1).toInt() == 1 ? cutting : seek)));
        if (pitchRx.indexIn(line) >= 0)
            pitch = pitchRx.cap(2).toDouble();
        if (originRx.indexIn(line) >= 0) {
            originX = originRx.cap(1).toDouble();
            rowY = originRx.cap(2).toDouble();
            // A new origin restarts the row count. The forward row after it finds rowY equal to
            // rowStartY and gives one record instead of two.
            rowStartY = rowY;
        }
        if (forwardRx.indexIn(line) >= 0) {
            raster(QStringLiteral("G8 R0"), originX - 5, rowY);
            // Past the first row a forward row also steps down. With origin 0, pitch 0.5 and rowY
            // 0.5 it records (-5, 0.5), then (-5, 1); on the first row only (-5, 0) is recorded.
            if (rowY != rowStartY) {
                rowY += pitch;
                raster(QStringLiteral("G8 R0"), originX - 5, rowY);
            }
            rowData.clear();
        }
        if (reverseRx.indexIn(line) >= 0) {
            // Each data character is one pitch wide, and 5 mm of run-out follows. Three characters
            // at pitch 0.2822 from x 10 end at 0.8466 + 10 + 5 = 15.8466.
            const double endX = rowData.size() * pitch + originX + 5;
            raster(QStringLiteral("G8 R1"), endX, rowY);
            rowY += pitch;
            raster(QStringLiteral("G8 R1"), endX, rowY);
            rowData.clear();
        }
        // Comes after both direction tests because those clear the row: data on the same line as a
        // direction counts for the following row.
        if (dataRx.indexIn(line) >= 0)
            rowData += dataRx.cap(1);
    }
    out.append(originRecord());
    return out;
}

ProcessLine move(qreal x1, qreal y1, qreal x2, qreal y2, int speed)
{
    return ProcessLine(QLineF(x1, y1, x2, y2), 1, speed);
}

// Stands for the main window: starts an estimate when idle, else asks for a re-run.
class Owner : public QObject
{
    Q_OBJECT
public:
    // The connections are made by name at run time, so the odd spellings must match the signals
    // exactly. A mismatch would only print a warning and leave the slot uncalled.
    explicit Owner(ProcessTimeCalculator *calculator) : calculator(calculator)
    {
        connect(calculator, SIGNAL(calcurateFinished(QTime)), this, SLOT(show(QTime)));
        connect(calculator, SIGNAL(callRecalcurateRequest()), this, SLOT(request()));
    }
    ProcessTimeCalculator *calculator;
    QString job;
    int started = 0;
    QList<QTime> shown;

public slots:
    void request()
    {
        // While busy, a request only raises a flag, however often it is made; the calculator later
        // turns the flag into one callRecalcurateRequest, which comes back to this slot.
        if (calculator->isCalculating()) {
            calculator->setRecalculateRequested(true);
            return;
        }
        // The flag is raised before the work is handed over, so a request arriving right
        // afterwards already sees a busy calculator.
        calculator->setCalculating(true);
        ++started;
        calculator->calculate(job);
    }
    void show(QTime time) { shown.append(time); }
};

} // namespace

class TestProcessTime : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void matchersAgreeWithExpressions();
    void moveSeconds_data();
    void moveSeconds();
    void estimate_data();
    void estimate();
    void displayedTime_data();
    void displayedTime();
    void requestsWhileBusyGiveOneRerun();
};

void TestProcessTime::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("expected");

    QTest::newRow("empty text") << QString() << Records{originRecord(), originRecord()};
    QTest::newRow("no moves") << QStringLiteral("~\nG30\nG90\nM80\nS255\nM81") << Records{originRecord(), originRecord()};
    // The first move comes before any feed line and gets the starting 6000; the later ones take
    // 2000 for G1 and 7000 for G0 and G00.
    QTest::newRow("feeds of G1 and G0 lines")
        << QStringLiteral("G1X5Y5\nG1F2000\nG0F7000\nG1X10.00Y0.50\nG0X-1Y2\nG00X3Y4")
        << Records{originRecord(),
                   rec("G1X5Y5", "1", "5", "5", "6000"),
                   rec("G1X10.00Y0.50", "1", "10.00", "0.50", "2000"),
                   rec("G0X-1Y2", "0", "-1", "2", "7000"),
                   rec("G00X3Y4", "00", "3", "4", "7000"),
                   originRecord()};
    QTest::newRow("seek feed before any G0F line")
        << QStringLiteral("G0X1Y1") << Records{originRecord(), rec("G0X1Y1", "0", "1", "1", "5500"), originRecord()};
    QTest::newRow("unreadable numbers kept as text")
        << QStringLiteral("G1XabcYdef")
        << Records{originRecord(), rec("G1XabcYdef", "1", "abc", "def", "6000"), originRecord()};
    QTest::newRow("letter ending the line matches nothing")
        << QStringLiteral("G1X5Y\nG1F\nG8 D") << Records{originRecord(), originRecord()};

    const QString s = QStringLiteral("5500");
    QTest::newRow("raster 3 x 2 job")
        << fixture(QStringLiteral("raster_3x2.gcode"))
        << Records{originRecord(),
                   rec("G00X10.00Y20.00", "00", "10.00", "20.00", s),
                   rec("G8 R0", "1", "5", "20", "3000"),
                   rec("G8 R1", "1", "15.8466", "20", "3000"),
                   rec("G8 R1", "1", "15.8466", "20.2822", "3000"),
                   rec("G0X0Y0", "0", "0", "0", s),
                   originRecord()};
    // The end is 59 characters times 0.1 mm, plus the origin 10 and the 5 mm run-out: 20.9.
    QTest::newRow("59-character row ends at origin x + 5.9 + 5")
        << fixture(QStringLiteral("raster_row59.gcode"))
        << Records{originRecord(),
                   rec("G00X10.00Y20.00", "00", "10.00", "20.00", s),
                   rec("G8 R0", "1", "5", "20", "3000"),
                   rec("G8 R1", "1", "20.9", "20", "3000"),
                   rec("G8 R1", "1", "20.9", "20.1", "3000"),
                   rec("G0X0Y0", "0", "0", "0", s),
                   originRecord()};
    // The row before a blank-row move does not add to the width of the next
    // reversed row.
    QTest::newRow("rows after a blank-row move")
        << fixture(QStringLiteral("raster_blank_gap.gcode"))
        << Records{originRecord(),
                   rec("G00X10.00Y20.00", "00", "10.00", "20.00", s),
                   rec("G8 R0", "1", "5", "20", "3000"),
                   rec("G00X10.00Y20.10", "00", "10.00", "20.10", s),
                   rec("G8 R0", "1", "5", "20.1", "3000"),
                   rec("G8 R1", "1", "15.2", "20.1", "3000"),
                   rec("G8 R1", "1", "15.2", "20.2", "3000"),
                   rec("G0X0Y0", "0", "0", "0", s),
                   originRecord()};
    QTest::newRow("forward row after a step")
        << QStringLiteral("G00X0Y0\nG08P0.5\nG8 R0\nG8 D11\nG8 R1\nG8 D1\nG8 R0")
        << Records{originRecord(),
                   rec("G00X0Y0", "00", "0", "0", "5500"),
                   rec("G8 R0", "1", "-5", "0", "6000"),
                   rec("G8 R1", "1", "6", "0", "6000"),
                   rec("G8 R1", "1", "6", "0.5", "6000"),
                   rec("G8 R0", "1", "-5", "0.5", "6000"),
                   rec("G8 R0", "1", "-5", "1", "6000"),
                   originRecord()};
}

void TestProcessTime::records()
{
    QFETCH(QString, text);
    QFETCH(Records, expected);
    QVERIFY(!expected.isEmpty());
    const ProcessTimeEstimator estimator(text);
    const Records got = estimator.parseMoves();
    QCOMPARE(got, expected);
    QCOMPARE(got, referenceParse(text));
    // The total taken straight from the text must equal the one built from the parsed records.
    QCOMPARE(estimator.estimateSeconds(),
             ProcessTimeEstimator::estimateSeconds(ProcessTimeEstimator::buildProcessLines(got)));
}

// Random lines built from the dialect's pieces: the records and the totals of
// the fast reader agree with the plain regular-expression reader.
void TestProcessTime::matchersAgreeWithExpressions()
{
    // The pieces include incomplete commands, both kinds of white space and letters without
    // numbers, so many lines come close to matching. Those are the cases where a hand-written
    // matcher and an expression drift apart.
    const QStringList pieces{"G",   "G0", "G00", "G1", "G8",  " ",   "\t", "X",   "Y",  "F",  "P",
                             "R0",  "R1", "D",   "0",  "1",   "8",   "10.5", "-3", "0.1", "2e1", "abc",
                             "Z0",  "S255", "~", "G8 R0", "G8 R1", "G8 D", "G0X", "G1X", "G00X"};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator rng(2024);
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        QStringList lines;
        // bounded(25) gives 0 to 24 lines and bounded(9) below gives 0 to 8 pieces, so empty texts
        // and empty lines occur too.
        const int lineCount = rng.bounded(25);
        for (int l = 0; l < lineCount; ++l) {
            QString line;
            const int n = rng.bounded(9);
            for (int k = 0; k < n; ++k)
                line += pieces.at(rng.bounded(pieces.size()));
            lines.append(line);
        }
        const QString text = lines.join(QLatin1Char('\n'));
        const ProcessTimeEstimator estimator(text);
        const Records got = estimator.parseMoves();
        const Records expected = referenceParse(text);
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("records differ for:\n") + text));
        // The opening and closing origin records are there whatever the text holds, so they are
        // taken off.
        matched += got.size() - 2;
        QCOMPARE(estimator.estimateSeconds(),
                 ProcessTimeEstimator::estimateSeconds(ProcessTimeEstimator::buildProcessLines(got)));
    }
    QVERIFY(matched > 3000); // the pieces do form moves and rows
}

void TestProcessTime::moveSeconds_data()
{
    QTest::addColumn<ProcessLine>("current");
    QTest::addColumn<ProcessLine>("next");
    QTest::addColumn<double>("seconds");

    // 6000 mm/min: v = 100 mm/s, tA = 0.2 s, a move shorter than 20 mm never reaches v.
    QTest::newRow("reverse adds acceleration") << move(0, 0, 100, 0, 6000) << move(100, 0, 0, 0, 6000) << 1.2;
    QTest::newRow("straight on adds nothing") << move(0, 0, 100, 0, 6000) << move(100, 0, 250, 0, 6000) << 1.0;
    QTest::newRow("right angle adds it") << move(0, 0, 100, 0, 6000) << move(100, 0, 100, 40, 6000) << 1.2;
    // The direction changes, but x and y both keep growing, so no acceleration time is added:
    // 14.14 mm at 100 mm/s.
    QTest::newRow("turn keeping both directions adds nothing")
        << move(0, 0, 10, 10, 6000) << move(10, 10, 30, 20, 6000) << std::sqrt(200.0) / 100;
    // 10 mm is below the 20 mm needed to reach 100 mm/s at 500 mm/s², so the time comes from the
    // distance: the root of 0.08, about 0.283 s.
    QTest::newRow("short move: tA from the distance")
        << move(0, 0, 10, 0, 6000) << move(10, 0, 0, 0, 6000) << std::sqrt(4 * 10.0 / 500);
    QTest::newRow("2000 mm/min") << move(0, 0, 100, 0, 2000) << move(100, 0, 100, 50, 2000)
                                 << 100 / (2000 / 60.0) + (2000 / 60.0) / 500;
    // The speed divides the length, so a zero feed must be caught before it yields an infinite
    // time.
    QTest::newRow("feed 0 adds no time") << move(0, 0, 100, 0, 0) << move(100, 0, 0, 0, 6000) << 0.0;
    QTest::newRow("negative feed adds no time") << move(0, 0, 100, 0, -3000) << move(100, 0, 0, 0, 6000) << 0.0;
    // The x difference would be 2e308, beyond a double, so the length becomes infinite.
    const qreal huge = 1e308;
    QTest::newRow("overflowing length adds no time")
        << move(-huge, -huge, huge, huge, 6000) << move(huge, huge, 0, 0, 6000) << 0.0;
}

void TestProcessTime::moveSeconds()
{
    QFETCH(ProcessLine, current);
    QFETCH(ProcessLine, next);
    QFETCH(double, seconds);
    const double got = ProcessTimeEstimator::moveSeconds(current, next);
    QVERIFY2(std::fabs(got - seconds) < 1e-9, qPrintable(QString::number(got, 'g', 17)));
}

void TestProcessTime::estimate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");

    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("one seek move of 100 mm at 100 mm/s") << QStringLiteral("G0F6000\nG0X100Y0") << qint64(1);
    QTest::newRow("there and back at the start feed") << QStringLiteral("G1X100Y0\nG1X0Y0") << qint64(2);
    QTest::newRow("there and back at G1F2000")
        << QStringLiteral("G1F2000\nG1X100Y0\nG1X0Y0") << qint64(6);
    QTest::newRow("feed 0 is finite") << QStringLiteral("G1F0\nG1X100Y0\nG1X0Y0") << qint64(0);
    QTest::newRow("vector job") << fixture(QStringLiteral("vector_square.gcode")) << qint64(40);
    // The totals leave out the way back to the closing origin record: 1500 mm at 1 mm/min is 90000
    // s, and the return at 10000 mm/min would add 9 s. The value also exceeds the 86400 s of a
    // day.
    QTest::newRow("90000 s") << QStringLiteral("G1F1\nG1X1500Y0") << qint64(90000);
}

void TestProcessTime::estimate()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    const ProcessTimeEstimator estimator(text);
    QCOMPARE(estimator.estimateSeconds(), seconds);
    QCOMPARE(ProcessTimeEstimator::estimateSeconds(ProcessTimeEstimator::buildProcessLines(estimator.parseMoves())),
             seconds);
}

void TestProcessTime::displayedTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("nothing") << QString() << QTime(0, 0, 0);
    QTest::newRow("one hour") << QStringLiteral("G1F60\nG1X3600Y0") << QTime(1, 0, 0);
    // 1439.98 mm at 1 mm/min takes 86398.8 s; the fraction is dropped, which gives 86398 s.
    QTest::newRow("just under a day") << QStringLiteral("G1F1\nG1X1439.98Y0") << QTime(23, 59, 58);
    // 90000 s would wrap to 01:00:00 in QTime arithmetic, so the display is held at the last
    // second of the day.
    QTest::newRow("a day or more does not wrap") << QStringLiteral("G1F1\nG1X1500Y0") << QTime(23, 59, 59);
}

void TestProcessTime::displayedTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    ProcessTimeCalculateBehavior worker;
    QSignalSpy spy(&worker, SIGNAL(processFinished(QTime)));
    worker.processStart(text);
    // Checked without running an event loop, so the worker has to emit its result before
    // processStart returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QTime>(), time);
}

void TestProcessTime::requestsWhileBusyGiveOneRerun()
{
    ProcessTimeCalculator calculator;
    QVERIFY(!calculator.isCalculating());
    QVERIFY(!calculator.isRecalculateRequested());
    QSignalSpy reruns(&calculator, SIGNAL(callRecalcurateRequest()));
    Owner owner(&calculator);

    owner.job = QStringLiteral("G0F6000\nG0X100Y0"); // 1 s
    owner.request();
    QVERIFY(calculator.isCalculating());
    // The result comes back through this thread's event loop, so these three
    // all arrive while the first estimate is busy.
    owner.job = QStringLiteral("G1F60\nG1X120Y0"); // 2 min
    owner.request();
    owner.request();
    owner.request();
    QVERIFY(calculator.isRecalculateRequested());
    // The three requests while busy must not have started anything.
    QCOMPARE(owner.started, 1);

    QTRY_COMPARE(owner.shown.size(), 2);
    // Leaves time for a surplus re-run to show itself before the counts are checked.
    QTest::qWait(100);
    // The first result belongs to the text handed over at the start, although the job changed
    // meanwhile; the re-run takes the text as it stands then.
    QCOMPARE(owner.shown, (QList<QTime>{QTime(0, 0, 1), QTime(0, 2, 0)}));
    QCOMPARE(owner.started, 2);
    QCOMPARE(reruns.count(), 1);
    QVERIFY(!calculator.isCalculating());
    QVERIFY(!calculator.isRecalculateRequested());
}

// Needs no display, but still gives the application object whose event loop delivers the results.
QTEST_GUILESS_MAIN(TestProcessTime)
#include "tst_processTime.moc"
