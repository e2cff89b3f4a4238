/*
 * Checks, line by line, the G-code that ImgParser makes from tiny images written as rows of text,
 * where # is a burnt dot. Each test turns rows into a parser, calls createGCode() with a colour
 * parameter, a scale and an origin, and compares the returned list. Many checks go by position:
 * two opening lines, then for each pass five header lines, the row lines and an end mark. Adding
 * or removing a line in the output therefore shifts the indexes used throughout.
 */
#include "common/colorParam.h"
#include "rasterFixtures.h"
#include "transfer/imgParser.h"

#include <QtTest>

namespace {
// The defaults give the lines G1F3000 and S255 and a single pass, so a test sets only the field it
// is about.
struct Job {
    qint16 speed = 3000;
    qint16 power = 100;
    qint16 passes = 1;
};

QStringList gcode(const ImgParser &p, const Job &job, qreal m11 = 1, qreal m22 = 1,
                  qreal dx = 10, qreal dy = 20)
{
    // The parameter lives on the stack and the list holds just its address, so it is valid for
    // this call alone. The two zeros are the terms for turning and shearing, which leaves scale
    // and origin as the only things varied here.
    ColorParam param(QColor(Qt::black), job.speed, job.power, USE_TYPE_ENGRAVE, job.passes);
    return p.createGCode(m11, 0, 0, m22, dx, dy, QList<ColorParam *>() << &param);
}

QStringList gcodeOf(const QStringList &rows, const Job &job = Job())
{
    auto p = TestSupport::rasterParserFromRows(rows);
    // If the fixture could not be built, a one-line marker is returned in place of using a null
    // parser.
    return p ? gcode(*p, job) : QStringList(QStringLiteral("fixture failed"));
}

// Lines of the text, each with its line feed, for readable expectations.
QStringList lines(const QString &text)
{
    // For example, S0|G1F3000 becomes two elements, each ending in a line feed. An empty text
    // still gives one element, a bare line feed.
    QStringList out;
    for (const QString &l : text.split(QLatin1Char('|')))
        out << l + QLatin1Char('\n');
    return out;
}

// The five header lines for origin (10, 20), run-up 5.00 and S255.
QStringList header(const QString &pitch = QStringLiteral("0.2822"))
{
    // The default pitch is one pixel at 90 per inch: 25.4 / 90 = 0.28222 mm, written with four
    // decimals.
    return lines("G00X10.00Y20.00|G08P" + pitch + "|G08X5.00Z0|G08N0|S255");
}

// Counts as one list element although it holds two line feeds, which matters for the sizes and
// indexes in the tests.
const QString PASS_END = QStringLiteral("\n~\n");
} // namespace

class TestRasterGCode : public QObject
{
    Q_OBJECT

private slots:
    void blackThreeByTwo();
    void powerLine_data();
    void powerLine();
    void speedAndRunUp_data();
    void speedAndRunUp();
    void lineBreaks_data();
    void lineBreaks();
    void blankRows_data();
    void blankRows();
    void passes_data();
    void passes();
    void frameScale();
    void dotPitch_data();
    void dotPitch();
    void withoutParameters();
};

void TestRasterGCode::blackThreeByTwo()
{
    const QStringList result = gcodeOf({"###", "###"});
    // Two opening lines, five of header, three for each of the two rows and the end mark: 2 + 5 +
    // 6 + 1 = 14.
    QCOMPARE(result.size(), 14);
    QCOMPARE(result, lines("S0|G1F3000") + header()
                         + lines("G8 R0|G8 D111|G8 N0|G8 R1|G8 D111|G8 N0") + QStringList(PASS_END));
    for (const QString &element : result)
        QVERIFY(element.endsWith(QLatin1Char('\n')));
}

// Power in percent becomes 255 * power / 100 with the fraction dropped: 50 gives 127.5 and so
// S127, 33 gives 84.15 and so S84, 1 gives 2.55 and so S2. Values outside 0 to 100 are held to the
// nearer end first.
void TestRasterGCode::powerLine_data()
{
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("line");
    QTest::newRow("100") << 100 << "S255\n";
    QTest::newRow("50") << 50 << "S127\n";
    QTest::newRow("33") << 33 << "S84\n";
    QTest::newRow("1") << 1 << "S2\n";
    QTest::newRow("0") << 0 << "S0\n";
    QTest::newRow("above 100 held at 100") << 250 << "S255\n";
    QTest::newRow("negative held at 0") << -20 << "S0\n";
}

void TestRasterGCode::powerLine()
{
    QFETCH(int, power);
    QFETCH(QString, line);
    Job job;
    job.power = qint16(power);
    const QStringList result = gcodeOf({"#"}, job);
    // Index 6 is the last header line: two opening lines come before the header and the power is
    // its fifth line.
    QCOMPARE(result.at(6), line);
    QCOMPARE(result.at(0), QStringLiteral("S0\n")); // the opening line stays S0
}

// Covers both limits, the values next to or beyond them, and 32767, the largest speed a qint16 can
// hold. The run-up line stays the same in every row.
void TestRasterGCode::speedAndRunUp_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("runUp");
    QTest::newRow("3000") << 3000 << "G1F3000\n" << "G08X5.00Z0\n";
    // Held to the panel's 50 to 8000, so the run-up never passes its minimum.
    QTest::newRow("8000 highest kept") << 8000 << "G1F8000\n" << "G08X5.00Z0\n";
    QTest::newRow("8001 held at 8000") << 8001 << "G1F8000\n" << "G08X5.00Z0\n";
    QTest::newRow("12000 held at 8000") << 12000 << "G1F8000\n" << "G08X5.00Z0\n";
    QTest::newRow("20000 held at 8000") << 20000 << "G1F8000\n" << "G08X5.00Z0\n";
    QTest::newRow("32767 held at 8000") << 32767 << "G1F8000\n" << "G08X5.00Z0\n";
    QTest::newRow("50 lowest kept") << 50 << "G1F50\n" << "G08X5.00Z0\n";
    QTest::newRow("0 raised to 50") << 0 << "G1F50\n" << "G08X5.00Z0\n";
    QTest::newRow("negative raised to 50") << -3000 << "G1F50\n" << "G08X5.00Z0\n";
}

void TestRasterGCode::speedAndRunUp()
{
    QFETCH(int, speed);
    QFETCH(QString, feed);
    QFETCH(QString, runUp);
    Job job;
    job.speed = qint16(speed);
    const QStringList result = gcodeOf({"#"}, job);
    QCOMPARE(result.at(1), feed);
    QCOMPARE(result.at(4), runUp);
}

// A data line takes at most 59 dots, which with G8 D makes 63 characters and a line feed. A full
// line is always followed by another, even if no dots are left: 59 dots end in a bare G8 D, and so
// do 118, which is two full lines.
void TestRasterGCode::lineBreaks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("dataLines");
    const QString d59(59, QLatin1Char('1'));
    QTest::newRow("58") << 58 << QStringList{"G8 D" + QString(58, QLatin1Char('1')) + "\n"};
    QTest::newRow("59 ends in a bare line") << 59 << QStringList{"G8 D" + d59 + "\n", "G8 D\n"};
    QTest::newRow("60") << 60 << QStringList{"G8 D" + d59 + "\n", "G8 D1\n"};
    QTest::newRow("118") << 118 << QStringList{"G8 D" + d59 + "\n", "G8 D" + d59 + "\n", "G8 D\n"};
}

void TestRasterGCode::lineBreaks()
{
    QFETCH(int, width);
    QFETCH(QStringList, dataLines);
    const QStringList result = gcodeOf({QString(width, QLatin1Char('#'))});
    QCOMPARE(result.mid(7, 1), QStringList("G8 R0\n"));
    QCOMPARE(result.mid(8, dataLines.size()), dataLines);
    // Takes everything to the end of the list, so a surplus data line would fail here too.
    QCOMPARE(result.mid(8 + dataLines.size()), QStringList() << "G8 N0\n" << PASS_END);
}

void TestRasterGCode::blankRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("rowLines");

    // P = 3 px * 25.4 / 90 / 3 px; blank moves step by full-precision P.
    QTest::newRow("all white: one move to the last row")
        << QStringList{"...", "...", "..."} << lines("G00X10.00Y20.56");
    // A run of blank rows gives one move, to the last blank row and not to the row with data. Here
    // that is row 1, at 20 + 0.2822 = 20.28; with all three rows blank it is row 2, at 20 + 2 *
    // 0.2822 = 20.56.
    QTest::newRow("two blank rows, then data")
        << QStringList{"...", "...", "#.."} << lines("G00X10.00Y20.28|G8 R0|G8 D100|G8 N0");
    // The row after the move is R0. Had the direction simply alternated from the last burnt row,
    // it would be R1.
    QTest::newRow("data, blank, data runs forward again")
        << QStringList{"#..", "...", "#.."}
        << lines("G8 R0|G8 D100|G8 N0|G00X10.00Y20.28|G8 R0|G8 D100|G8 N0");
    QTest::newRow("alternating direction reads the row backwards")
        << QStringList{"#..", "#..", "#.."}
        << lines("G8 R0|G8 D100|G8 N0|G8 R1|G8 D001|G8 N0|G8 R0|G8 D100|G8 N0");
    // Only # becomes a 1. The second row runs backwards, so 9#1 is taken as 1, #, 9 and gives 010.
    QTest::newRow("grey values are not burnt")
        << QStringList{"#5.", "9#1"} << lines("G8 R0|G8 D100|G8 N0|G8 R1|G8 D010|G8 N0");
    QTest::newRow("trailing blank rows leave one move")
        << QStringList{"##.", "...", "..."} << lines("G8 R0|G8 D110|G8 N0|G00X10.00Y20.56");
}

void TestRasterGCode::blankRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, rowLines);
    const QStringList result = gcodeOf(rows);
    QCOMPARE(result.mid(2, 5), header());
    QCOMPARE(result.mid(7), rowLines + QStringList(PASS_END));
}

// With 0 or fewer passes just the two opening lines remain. More than 30 passes are cut to 30.
void TestRasterGCode::passes_data()
{
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("bodies");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("above 30 held at 30") << 500 << 30;
    QTest::newRow("negative is none") << -2 << 0;
}

void TestRasterGCode::passes()
{
    QFETCH(int, passes);
    QFETCH(int, bodies);
    Job job;
    job.passes = qint16(passes);
    const QStringList result = gcodeOf({"#.", ".#"}, job);
    // The header is repeated in every pass. Both rows read D10, because the second one, .#, runs
    // backwards.
    const QStringList body = header("0.2822")
        + lines("G8 R0|G8 D10|G8 N0|G8 R1|G8 D10|G8 N0") + QStringList(PASS_END);
    QStringList expected = lines("S0|G1F3000");
    for (int i = 0; i < bodies; ++i)
        expected += body;
    QCOMPARE(result, expected);
}

void TestRasterGCode::frameScale()
{
    auto p = TestSupport::rasterParserFromRows({"#..", "...", "..#"});
    QVERIFY(p);
    const QStringList plain = gcode(*p, Job());
    // Height stretched, width unchanged: only the origin may differ.
    QCOMPARE(gcode(*p, Job(), 1, 2, 10, 20), plain);
    // The blank row lies one pitch below the origin, counted from the unrounded value: -3.256 +
    // 0.2822 = -2.9738, written as -2.97. Starting from the rounded -3.26 would give -2.98.
    const QStringList moved = gcode(*p, Job(), 1, 2, 1.5, -3.256);
    QCOMPARE(moved.at(2), QStringLiteral("G00X1.50Y-3.26\n"));
    QVERIFY(moved.contains(QStringLiteral("G00X1.50Y-2.97\n"))); // blank rows start there too

    // Twice as wide: twice the pitch, and the blank-row move follows it.
    const QStringList wide = gcode(*p, Job(), 2, 1);
    QCOMPARE(wide.at(3), QStringLiteral("G08P0.5644\n"));
    QVERIFY(wide.contains(QStringLiteral("G00X10.00Y20.56\n")));
}

// A pitch that rounds to 0.0000 with four decimals gives no job. For 1023 dots, 0.05 mm makes
// 0.0000489, which rounds to zero, while 0.06 mm makes 0.0000587 and is written as 0.0001.
void TestRasterGCode::dotPitch_data()
{
    QTest::addColumn<int>("width");   // px
    QTest::addColumn<double>("frame"); // mm
    QTest::addColumn<QString>("pitch"); // empty: no job
    // A 0.04 mm frame (a slip for 40) would put every dot of a 1023 px row on one spot.
    QTest::newRow("1023 px in 0.04 mm") << 1023 << 0.04 << QString();
    QTest::newRow("1023 px in 0.05 mm, still 0.0000") << 1023 << 0.05 << QString();
    QTest::newRow("1023 px in 0.06 mm") << 1023 << 0.06 << "0.0001";
    QTest::newRow("1023 px in 0.5 mm") << 1023 << 0.5 << "0.0005";
    QTest::newRow("1 px in 0.01 mm") << 1 << 0.01 << "0.0100";
}

void TestRasterGCode::dotPitch()
{
    QFETCH(int, width);
    QFETCH(double, frame);
    QFETCH(QString, pitch);
    auto p = TestSupport::rasterParserFromRows({QString(width, QLatin1Char('#'))});
    QVERIFY(p);
    // Unscaled, the image is width * 25.4 / 90 mm wide, so this factor brings it to exactly the
    // wanted frame. One pixel is 0.2822 mm, and a frame of 0.01 mm needs a scale of about 0.035.
    const double scale = frame / (width * 25.4 / 90);
    // hasDotPitch() and createGCode() must agree: where the first says no, the second returns an
    // empty list.
    QCOMPARE(p->hasDotPitch(scale, 0), !pitch.isEmpty());
    const QStringList result = gcode(*p, Job(), scale, 1);
    if (pitch.isEmpty())
        QVERIFY(result.isEmpty());
    else
        QCOMPARE(result.value(3), "G08P" + pitch + "\n");
}

// An empty list, or a null as its first entry, gives no lines at all. That differs from zero
// passes, which still leaves the two opening lines.
void TestRasterGCode::withoutParameters()
{
    auto p = TestSupport::rasterParserFromRows({"##"});
    QVERIFY(p);
    QVERIFY(p->createGCode(1, 0, 0, 1, 0, 0, QList<ColorParam *>()).isEmpty());
    QVERIFY(p->createGCode(1, 0, 0, 1, 0, 0, QList<ColorParam *>() << nullptr).isEmpty());

    // Only the first record counts.
    ColorParam first(QColor(Qt::red), 1000, 50, USE_TYPE_CUT, 1);
    ColorParam second(QColor(Qt::black), 2000, 100, USE_TYPE_ENGRAVE, 2);
    const QStringList result =
        p->createGCode(1, 0, 0, 1, 0, 0, QList<ColorParam *>() << &first << &second);
    QCOMPARE(result.at(1), QStringLiteral("G1F1000\n"));
    QCOMPARE(result.at(6), QStringLiteral("S127\n"));
    QCOMPARE(result.count(PASS_END), 1);

    // Calling twice gives the same text.
    QCOMPARE(p->createGCode(1, 0, 0, 1, 0, 0, QList<ColorParam *>() << &first), result);
}

QTEST_MAIN(TestRasterGCode)
#include "tst_rasterGCode.moc"
