/*
 * Checks how SvgPath reads path data, from single tokens up to whole element lists. The lowest
 * level splits text with tokenizePath and takes commands and numbers off the token list. The next
 * runs loadPath and turns the resulting elements into one line of text with describe, so that a
 * data row can state its expectation as a string. The last feeds a path's own output back into
 * loadPath. Failing input is tested as closely as good input, since callers see both the return
 * value and the elements read before the error.
 */
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include "svgLogCapture.h"
#include "transfer/svgPath.h"

namespace {

// Six significant digits, so 1234567 prints as 1.23457e+06. Magnitudes below 1e-9 print as 0,
// which keeps rounding residue and negative zero from upsetting the string comparisons.
QString num(double v)
{
    return QString::number(qAbs(v) < 1e-9 ? 0.0 : v, 'g', 6);
}

QString pt(const QPointF &p)
{
    return num(p.x()) + QLatin1Char(',') + num(p.y());
}

// Compact description of an element list, e.g. "M10,20 L15,25".
QString describe(const PathElementList &elements)
{
    // The numeric value of getType() indexes this string, so its order must follow the enum: 1
    // gives M, 10 gives Z, and 0 gives the question mark.
    const char *letters = "?MLHVQTCSAZ";
    QStringList out;
    for (const PathElement &e : elements) {
        const int k = e.getType();
        // The range test keeps an unexpected type value from reading outside the string.
        QString s(QLatin1Char(k >= 0 && k <= 10 ? letters[k] : '?'));
        if (e.hasPoint()) {
            s += pt(e.getPoint());
        } else if (e.hasQuadratic()) {
            const auto q = e.getQuadratic();
            // Start, control and end point. The start is printed too, so a wrong current point
            // shows up here as well as a wrong curve.
            s += pt(q[0]) + QLatin1Char(';') + pt(q[1]) + QLatin1Char(';') + pt(q[2]);
        } else if (e.hasCubic()) {
            const auto c = e.getCubic();
            s += pt(c[0]) + QLatin1Char(';') + pt(c[1]) + QLatin1Char(';') + pt(c[2]) + QLatin1Char(';') + pt(c[3]);
        } else if (e.hasArc()) {
            // An arc is held as a list of cubic curves. Their number and the end point of the last
            // one are printed, e.g. "A2;10,0" for a half circle ending at 10,0. The control points
            // are left out, so the sweep direction can't be read from this text.
            s += QString::number(e.getArc().size()) + QLatin1Char(';') + pt(e.getArc().last()[3]);
        }
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests and pairs a function with its rows by name: load() gets
// its rows from load_data(). Renaming one without the other breaks the pair.
class TestSvgPathData : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void tokensMatchGrammar();
    void load_data();
    void load();
    void arcFlags_data();
    void arcFlags();
    void emptyTextKeepsElements();
    void units();
    void arcRotationNotConverted();
    void nextCmdAndNum();
    void roundTrip();
    void largeInput();
};

void TestSvgPathData::tokens_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("minus separates") << "10-20" << QStringList{"10", "-20"};
    // A number holds one decimal point, so the second one starts a new number. A number that
    // begins with a point is given a leading zero: ".5" becomes "0.5".
    QTest::newRow("second point") << "1.5.5" << QStringList{"1.5", "0.5"};
    QTest::newRow("plus dropped") << "+5" << QStringList{"5"};
    QTest::newRow("leading dots") << "M.5-.5" << QStringList{"M", "0.5", "-0.5"};
    QTest::newRow("lone minus") << "- 5" << QStringList{"-", "5"};
    QTest::newRow("letter ends number") << "1a2" << QStringList{"1", "a", "2"};
    QTest::newRow("commas blanks") << " M 1 , 2\n\tL3,4 " << QStringList{"M", "1", "2", "L", "3", "4"};
    QTest::newRow("exponent minus") << "1e-3" << QStringList{"1e-3"};
    QTest::newRow("exponent capital") << "1E3" << QStringList{"1E3"};
    QTest::newRow("exponent plus") << "1e+3" << QStringList{"1e+3"};
    QTest::newRow("g format") << "1.23457e+06,-2e-05" << QStringList{"1.23457e+06", "-2e-05"};
    QTest::newRow("dot exponent") << ".5e2" << QStringList{"0.5e2"};
    // An e belongs to the number only if digits follow, with or without a sign between. Otherwise
    // the number ends before it and the e becomes a letter token.
    QTest::newRow("e without digits") << "1e x" << QStringList{"1", "e", "x"};
    // Outside an arc command the digits stay together; the next rows show where they are split.
    QTest::newRow("flags together") << "0110" << QStringList{"0110"};
    // Arc arguments come in sets of seven, with the flags in fourth and fifth place. After "1,1 0"
    // the text "0110,10" therefore gives the flags 0 and 1, then x = 10 and y = 10.
    QTest::newRow("arc flags split") << "a1,1 0 0110,10" << QStringList{"a", "1", "1", "0", "0", "1", "10", "10"};
    // Here "0110" stands in third place, the rotation, so it stays whole.
    QTest::newRow("arc rotation not split") << "A1 1 0110 0 1 2 2"
                                            << QStringList{"A", "1", "1", "0110", "0", "1", "2", "2"};
    // Counting starts again after seven arguments, so in the second set "112" gives the flags 1
    // and 1 and then x = 2.
    QTest::newRow("second arc flags split") << "A1 1 0 1 1 2 2 3 3 0 112 2"
                                            << QStringList{"A", "1", "1", "0", "1", "1", "2", "2",
                                                           "3", "3", "0", "1", "1", "2", "2"};
}

void TestSvgPathData::tokens()
{
    QFETCH(QString, d);
    QFETCH(QStringList, tokens);
    // The old entry must be gone afterwards: tokenizePath replaces the contents of the list and
    // doesn't append to them.
    QStringList got{"stale"};
    SvgPath::tokenizePath(&got, d);
    QCOMPARE(got, tokens);
}

void TestSvgPathData::tokensMatchGrammar()
{
    // The tokenizer agrees with the token grammar written as a regular expression.
    static const QRegularExpression grammar(
        QStringLiteral("([A-Za-z]|-?[0-9]*\\.?[0-9]*(?:[eE][+-]?[0-9]+)?)"));
    // Signs, points and e are repeated to make number edge cases frequent. There is no letter A in
    // either case, because the grammar below knows nothing of arc flags and would disagree with
    // the tokenizer. The accented letter lies outside A-Z and must give no token.
    const QString alphabet = QStringLiteral("0123456789..--++eeEEMmLz ,x\u00e9");
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int round = 0; round < 3000; ++round) {
        QString d;
        // The upper bound is exclusive, so texts have 1 to 15 characters.
        const int len = rng.bounded(1, 16);
        for (int i = 0; i < len; ++i)
            d += alphabet.at(rng.bounded(alphabet.size()));
        QStringList expected;
        QRegularExpressionMatchIterator it = grammar.globalMatch(d);
        while (it.hasNext()) {
            QString t = it.next().captured(1);
            // All parts of the number pattern are optional, so it also matches nothing at all, for
            // instance at a blank or a plus sign. Those matches are not tokens.
            if (t.isEmpty())
                continue;
            // The expression returns the text as written, while the tokenizer adds the missing
            // zero. Both forms are brought in line here: "-.5" becomes "-0.5" and ".5" becomes
            // "0.5".
            if (t.startsWith(QLatin1String("-.")))
                t.replace(0, 2, QStringLiteral("-0."));
            if (t.startsWith(QLatin1Char('.')))
                t.prepend(QLatin1Char('0'));
            expected << t;
        }
        QStringList got;
        SvgPath::tokenizePath(&got, d);
        QVERIFY2(got == expected, qPrintable(d + QStringLiteral(" -> ") + got.join(QLatin1Char('|'))
                                             + QStringLiteral(" / ") + expected.join(QLatin1Char('|'))));
    }
}

void TestSvgPathData::load_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<bool>("result");
    // Elements expected after the call, also when it fails: what was read before the error stays
    // in the list.
    QTest::addColumn<QString>("elements");
    // Log text that must appear. An empty entry means that the log isn't checked.
    QTest::addColumn<QString>("message");

    QTest::newRow("move") << "M 10 20" << true << "M10,20" << "";
    QTest::newRow("short") << "M 10" << false << "" << "Path string is short.";
    QTest::newRow("empty") << "" << false << "" << "Path string is empty.";
    // A leading m has no current point and counts as absolute. The pairs after it are lines that
    // keep the relative form: 10+5, 20+5 gives 15,25.
    QTest::newRow("leading m and repeat") << "m 10 20 5 5" << true << "M10,20 L15,25" << "";
    QTest::newRow("second m relative") << "M 0 0 m 5 5" << true << "M0,0 M5,5" << "";
    QTest::newRow("implicit lines after M") << "M 1 1 2 2 3 3" << true << "M1,1 L2,2 L3,3" << "";
    QTest::newRow("packed") << "M10-20L.5.5" << true << "M10,-20 L0.5,0.5" << "";
    // A command without any numbers adds nothing and isn't an error, but a set that is begun and
    // not completed fails, as in "L set cut short".
    QTest::newRow("bare L") << "M 0 0 L" << true << "M0,0" << "";
    QTest::newRow("bare L before Z") << "M 0 0 L Z" << true << "M0,0 Z0,0" << "";
    QTest::newRow("dangling number") << "M 0 0 10" << false << "M0,0" << "Cannot get next path element M value A next.";
    QTest::newRow("number first") << "10 20 30" << false << "" << "Cannot get next path.";
    QTest::newRow("number after Z") << "M 0 0 Z 5 5" << false << "M0,0 Z0,0" << "Cannot get next path.";
    QTest::newRow("unknown letter") << "M 0 0 X 1 1" << false << "M0,0" << "Cannot get next path.";
    QTest::newRow("exponents read") << "M 1e2 2E1" << true << "M100,20" << "";
    QTest::newRow("exponent plus read") << "M 1e+3 1.23457e+06" << true << "M1000,1.23457e+06" << "";
    // The next four rows break a moveto in different places: absolute, leading relative, later
    // relative, and the further pair of a relative one. Each place has its own message.
    QTest::newRow("M bad first absolute") << "M x 1 L 2 2" << false << "" << "Cannot get next path element M value A.";
    QTest::newRow("m bad leading") << "m 1 - L 2 2" << false << "" << "Cannot get next path element M prevElement NONE.";
    QTest::newRow("m bad other") << "M 0 0 m 1 - L" << false << "M0,0" << "Cannot get next path element M prevElement Other NONE.";
    QTest::newRow("m bad further") << "m 0 0 1 -" << false << "M0,0" << "Cannot get next path element M prevElement Other NONE next.";
    QTest::newRow("L set cut short") << "M 0 0 L 1" << false << "M0,0" << "";
    QTest::newRow("relative lines") << "M 1 1 l 1 1 1 1" << true << "M1,1 L2,2 L3,3" << "";
    QTest::newRow("H V absolute") << "M 1 2 H 5 V 7" << true << "M1,2 H5,2 V5,7" << "";
    QTest::newRow("h v relative") << "M 1 2 h 5 5 v -1" << true << "M1,2 H6,2 H11,2 V11,1" << "";
    // The control point of T is the previous one mirrored at the current point: 2*10-10 = 10 and
    // 2*10-0 = 20, hence 10,20. In the chain below, the mirrored point is mirrored again: 2*20-10
    // = 30 and 2*20-20 = 20.
    QTest::newRow("Q then T reflects") << "M 0 0 Q 10 0 10 10 T 20 20" << true
                                       << "M0,0 Q0,0;10,0;10,10 T10,10;10,20;20,20" << "";
    QTest::newRow("T chain reflects again") << "M 0 0 Q 10 0 10 10 T 20 20 T 30 30" << true
                                            << "M0,0 Q0,0;10,0;10,10 T10,10;10,20;20,20 T20,20;30,20;30,30" << "";
    // With no quadratic curve before it, T uses the current point as its control point.
    QTest::newRow("T after L") << "M 0 0 L 10 10 T 20 20" << true << "M0,0 L10,10 T10,10;10,10;20,20" << "";
    QTest::newRow("relative q t") << "M 1 1 q 1 0 1 1 t 1 1" << true << "M1,1 Q1,1;2,1;2,2 T2,2;2,3;3,3" << "";
    // S mirrors the second control point of the curve before it: 2,2 at 3,3 gives 4,4. Without
    // such a curve the current point is used, as in the next row.
    QTest::newRow("C then S reflects") << "M 0 0 C 1 1 2 2 3 3 S 5 5 6 6" << true
                                       << "M0,0 C0,0;1,1;2,2;3,3 S3,3;4,4;5,5;6,6" << "";
    QTest::newRow("S without C") << "M 1 1 S 5 5 6 6" << true << "M1,1 S1,1;1,1;5,5;6,6" << "";
    QTest::newRow("relative c s repeated") << "M 1 1 c 1 0 2 0 2 1 s 1 1 2 1" << true
                                           << "M1,1 C1,1;2,1;3,1;3,2 S3,2;3,3;4,3;5,3" << "";
    // Degenerate arcs: one that ends where it starts adds nothing, one with a zero radius becomes
    // a line, and negative radii lose their sign.
    QTest::newRow("arc same point") << "M 5 5 A 3 3 0 0 1 5 5" << true << "M5,5" << "";
    QTest::newRow("arc zero radius line") << "M 0 0 A 0 5 0 0 1 10 10 L 0 0" << true << "M0,0 L10,10 L0,0" << "";
    QTest::newRow("relative arc") << "M 0 0 a 5 5 30 0 1 10 0" << true << "M0,0 A2;10,0" << "";
    QTest::newRow("arc negative radii") << "M 0 0 A -10 -10 0 0 1 20 0" << true << "M0,0 A2;20,0" << "";
    QTest::newRow("arc repeated") << "M 0 0 A 5 5 0 0 1 10 0 5 5 0 0 1 20 0" << true << "M0,0 A2;10,0 A2;20,0" << "";
    // Z goes back to the start of the subpath and leaves that start in force, so a second Z
    // without a new M closes to the same point.
    QTest::newRow("two Z same start") << "M 0 0 L 10 0 L 10 10 Z L 20 20 Z" << true
                                      << "M0,0 L10,0 L10,10 Z0,0 L20,20 Z0,0" << "";
    QTest::newRow("Z without M") << "L 10 10 Z" << true << "L10,10 Z10,10" << "";
    QTest::newRow("z relative after") << "M 5 5 L 6 6 z l 1 1" << true << "M5,5 L6,6 Z5,5 L6,6" << "";
    QTest::newRow("leading Z") << "Z M 1 1" << true << "M1,1" << "";
    QTest::newRow("garbage") << "hello world" << false << "" << "Cannot get next path.";
    QTest::newRow("symbols only") << "#$%^&*" << false << "" << "Path string is short.";
}

void TestSvgPathData::load()
{
    QFETCH(QString, d);
    QFETCH(bool, result);
    QFETCH(QString, elements);
    QFETCH(QString, message);

    SvgLogCapture log;
    SvgPath path;
    QCOMPARE(path.loadPath(d, SVG_UNIT_NONE, 90), result);
    // Compared for failing rows too, so a change in what a failed load leaves behind is noticed.
    QCOMPARE(describe(path.getElements()), elements);
    if (!message.isEmpty())
        QVERIFY2(log.contains(message), qPrintable(log.messages().join(QLatin1Char('|'))));
}

// Arc flags are single characters 0 or 1 that need no separator. A form that
// reads must give the elements of the same path written with separators.
void TestSvgPathData::arcFlags_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("separated"); // empty: refused
    QTest::addColumn<QString>("elements");

    // The number of cubic pieces reveals the large-arc flag, as one piece covers at most a quarter
    // turn: radius 5 from 0,0 to 5,5 is 90 degrees (A1) the short way and 270 degrees (A3) the
    // long way.
    QTest::newRow("blanks") << "M0,0 A5 5 0 1 0 5 5" << "" << "M0,0 A3;5,5";
    QTest::newRow("flags and x together") << "M0,0 a10,10 0 0110,10" << "M0,0 a10,10 0 0 1 10,10"
                                          << "M0,0 A1;10,10";
    QTest::newRow("commas") << "M0,0 A5,5,0,0,1,5,5" << "M0,0 A5 5 0 0 1 5 5" << "M0,0 A1;5,5";
    QTest::newRow("large arc, no sweep") << "M0,0 A10 10 0 1010 0" << "M0,0 A10 10 0 1 0 10 0"
                                         << "M0,0 A4;10,0";
    QTest::newRow("flags then minus") << "M0,0 a5 5 0 01-10 0" << "M0,0 a5 5 0 0 1 -10 0" << "M0,0 A2;-10,0";
    QTest::newRow("flags then fraction") << "M0,0 a1 1 0 11.5.5" << "M0,0 a1 1 0 1 1 0.5 0.5" << "M0,0 A4;0.5,0.5";
    // Radius 1 can't span the distance to 2,2, about 2.83, so the arc is enlarged to a half circle
    // of two pieces.
    QTest::newRow("chain") << "M0,0 a1 1 0 1 1 2 2 1 1 0 1 1 2 2" << "" << "M0,0 A2;2,2 A2;4,4";
    QTest::newRow("compact chain") << "M0,0a1 1 0 112 2 1 1 0 112 2 1,1,0,1,1,2,2"
                                   << "M0,0 a1 1 0 1 1 2 2 1 1 0 1 1 2 2 1 1 0 1 1 2 2"
                                   << "M0,0 A2;2,2 A2;4,4 A2;6,6";
    // A separated flag of any other non-zero number still counts as set.
    QTest::newRow("flag 5 set") << "M 0 0 A 10 10 0 5 1 10 10" << "M 0 0 A 10 10 0 1 1 10 10" << "M0,0 A3;10,10";
    QTest::newRow("flag -1 set") << "M 0 0 A 10 10 0 0 -1 10 10" << "M 0 0 A 10 10 0 0 1 10 10" << "M0,0 A1;10,10";
    QTest::newRow("flag 0.5 set") << "M 0 0 A 10 10 0 1 .5 10 10" << "M 0 0 A 10 10 0 1 1 10 10" << "M0,0 A3;10,10";
    QTest::newRow("flag missing") << "M 0 0 A 10 10 0 1" << "refused" << "M0,0";
    // The first set was complete, so its arc stays even though the second set is refused.
    QTest::newRow("flag not a number") << "M0,0 A1 1 0 1 1 2 2 1 1 0 x 1 2 2" << "refused" << "M0,0 A2;2,2";
}

void TestSvgPathData::arcFlags()
{
    QFETCH(QString, d);
    QFETCH(QString, separated);
    QFETCH(QString, elements);

    SvgPath path;
    // The word "refused" marks a text that must not load. An empty column means the text is
    // already written with separators, so there is no second path to compare.
    const bool refused = separated == QLatin1String("refused");
    QCOMPARE(path.loadPath(d, SVG_UNIT_NONE, 90), !refused);
    QCOMPARE(describe(path.getElements()), elements);
    if (!refused && !separated.isEmpty()) {
        SvgPath reference;
        QVERIFY(reference.loadPath(separated, SVG_UNIT_NONE, 90));
        // The path text also depends on the curves' control points, so it catches a wrong sweep
        // flag that describe would miss.
        QCOMPARE(path.getPathString(), reference.getPathString());
    }
}

void TestSvgPathData::emptyTextKeepsElements()
{
    SvgPath path;
    QVERIFY(path.loadPath(QStringLiteral("M 1 2 L 3 4"), SVG_UNIT_NONE, 90));
    SvgLogCapture log;
    QVERIFY(!path.loadPath(QString(), SVG_UNIT_NONE, 90));
    // An empty text is turned down before the old elements are dropped.
    QCOMPARE(path.getElements().size(), 2);
    QVERIFY(log.contains(QStringLiteral("Path string is empty.")));
    // A short text empties the list.
    QVERIFY(!path.loadPath(QStringLiteral("M 1"), SVG_UNIT_NONE, 90));
    QVERIFY(path.isEmpty());
}

void TestSvgPathData::units()
{
    SvgPath path;
    // At 90 dpi an inch is 90 px. The relative step is converted as well: 90+90 = 180.
    QVERIFY(path.loadPath(QStringLiteral("M 1 2 h 1"), SVG_UNIT_IN, 90));
    QCOMPARE(describe(path.getElements()), QStringLiteral("M90,180 H180,180"));
    QVERIFY(path.loadPath(QStringLiteral("M 0 0 A 1 1 0 0 1 2 0"), SVG_UNIT_MM, 25.4));
    QCOMPARE(describe(path.getElements()), QStringLiteral("M0,0 A2;2,0"));
}

void TestSvgPathData::arcRotationNotConverted()
{
    // Lengths double (mm at 50.8 dpi), the rotation stays 90 degrees: a 2:1
    // ellipse standing upright, half of it from (0,0) to (0,40), 10 px wide.
    SvgPath path;
    // Were the angle doubled too, the ellipse would lie flat, need enlarging to reach 0,40 and
    // become 40 px wide.
    QVERIFY(path.loadPath(QStringLiteral("M 0 0 a 10 5 90 0 1 0 20"), SVG_UNIT_MM, 50.8));
    QCOMPARE(path.getElements().size(), 2);
    ST_SVG_BBOX box;
    QVERIFY(path.getElements().at(1).getBBox(&box));
    // Either side of the y axis is accepted, so the test doesn't depend on the sweep direction.
    QVERIFY2(qAbs(box.maxX - 10) < 0.01 || qAbs(box.minX + 10) < 0.01,
             qPrintable(QStringLiteral("%1 %2").arg(box.minX).arg(box.maxX)));
}

void TestSvgPathData::nextCmdAndNum()
{
    QStringList tokens{"q", "7", "x"};
    // Both start with values other than the expected ones, which shows that the call writes them.
    EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
    EN_SVG_PATH_VALUE value = SVG_PATH_VALUE_ABSOLUTE;
    QVERIFY(SvgPath::pathGetNextCmd(&tokens, &type, &value));
    QCOMPARE(type, SVG_PATH_ELE_Q);
    QCOMPARE(value, SVG_PATH_VALUE_RELATIVE);
    QVERIFY(isNumberToken(&tokens));
    // The number is taken off the list even though the call fails, while type keeps its value.
    QVERIFY(!SvgPath::pathGetNextCmd(&tokens, &type, &value)); // a number is not a command
    QCOMPARE(type, SVG_PATH_ELE_Q);
    QCOMPARE(tokens, QStringList{"x"});

    qreal v = 42;
    SvgLogCapture log;
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &v, SVG_UNIT_MM, 90, true));
    // A token that isn't a number sets the output to 0, is logged and is used up.
    QCOMPARE(v, 0.0);
    QVERIFY(log.contains(QStringLiteral("x")));
    QVERIFY(tokens.isEmpty());
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &v, SVG_UNIT_MM, 90, true));
    QVERIFY(!isNumberToken(&tokens));

    tokens = QStringList{"2.54"};
    QVERIFY(SvgPath::pathGetNextNum(&tokens, &v, SVG_UNIT_CM, 90, true));
    // 2.54 cm is one inch, so 90 px at 90 dpi.
    QCOMPARE(v, 90.0);
}

void TestSvgPathData::roundTrip()
{
    // The program's own path text (6 significant digits, exponents included)
    // reads back to the same elements.
    const QString d = QStringLiteral(
        "M 1234567 -0.0000123 L 2000000 5 H 12.3456789 V -3e-7 Q 1 2 3 4 T 5 6 "
        "C 1 1 2 2 3 3 S 5 5 6 6 A 30 10 25 1 0 1e6 2e6 Z");
    SvgPath first;
    QVERIFY(first.loadPath(d, SVG_UNIT_NONE, 90));
    const QString text = first.getPathString();
    QVERIFY(text.contains(QStringLiteral("e+06")));
    SvgPath second;
    QVERIFY(second.loadPath(text, SVG_UNIT_NONE, 90));
    // Texts are compared, because the first path still holds digits that its text has dropped,
    // such as 12.3456789 written as 12.3457.
    QCOMPARE(second.getPathString(), text);
    // Blanks separate the described elements. The arc, at index 8, reads back as one element per
    // cubic piece, so the second list is longer by the number of pieces less one.
    QCOMPARE(describe(second.getElements()).count(QLatin1Char(' ')),
             describe(first.getElements()).count(QLatin1Char(' ')) + first.getElements().at(8).getArc().size() - 1);
}

void TestSvgPathData::largeInput()
{
    QString d = QStringLiteral("M 0 0");
    for (int i = 0; i < 50000; ++i)
        d += QStringLiteral(" L %1 %2").arg(i).arg(i % 7);
    SvgPath path;
    QVERIFY(path.loadPath(d, SVG_UNIT_NONE, 90));
    // 50000 lines and the opening M. No time is measured; a much slower reader shows just as a
    // longer run.
    QCOMPARE(path.getElements().size(), 50001);
}

QTEST_APPLESS_MAIN(TestSvgPathData)
#include "tst_svgPathData.moc"
