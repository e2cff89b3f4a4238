/*
 * Exercises an affine transform built from SVG transform-list text, and the conversions between
 * SVG length units and pixels. Tests with a _data partner run once per table row and fetch the
 * row's columns by name. Mapped points are compared within a small tolerance, whole transforms
 * with QCOMPARE. No test shares a transform with another, so their order does not matter.
 */
#include <QJsonObject>
#include <QtMath>
#include <QtTest>

#include "transfer/svgTransform.h"

class TestSvgTransform : public QObject
{
    Q_OBJECT

private slots:
    void parseLists_data();
    void parseLists();
    void composition();
    void blankText();
    void matrixUnits();
    void toStringForm();
    void jsonRoundTrip();
    void readJsonMissingKeys();
    void units_data();
    void units();
    void maxScale();
};

// The tolerance is absolute on each axis, because a relative one breaks down near zero: the cosine
// of 90 degrees comes out near 6e-17 in doubles, not 0.
static bool close(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

void TestSvgTransform::parseLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("in");
    QTest::addColumn<QPointF>("out");

    const qreal t45 = std::tan(45.0 * 3.141592653589793 / 180.0);
    // The rightmost item acts first: (1,1) is scaled to (2,2), then moved to (3,4).
    QTest::newRow("translate then scale") << "translate(1,2) scale(2)" << QPointF(1, 1) << QPointF(3, 4);
    QTest::newRow("rotate about centre fixed") << "rotate(90 10 20)" << QPointF(10, 20) << QPointF(10, 20);
    // The point lies 1 to the right of the centre; a positive quarter turn takes +x to +y, which
    // gives (10,21).
    QTest::newRow("rotate about centre") << "rotate(90 10 20)" << QPointF(11, 20) << QPointF(10, 21);
    // An item with a wrong argument count is dropped alone and parsing goes on, so only
    // translate(1) moves the origin.
    QTest::newRow("rotate two args ignored") << "rotate(45,10) translate(1)" << QPointF(0, 0) << QPointF(1, 0);
    QTest::newRow("bad scale ignored") << "scale(2,x), translate(0 5)" << QPointF(1, 1) << QPointF(1, 6);
    QTest::newRow("capital name ignored") << "Translate(5,5)" << QPointF(1, 1) << QPointF(1, 1);
    QTest::newRow("skewX") << "skewX(45)" << QPointF(0, 1) << QPointF(t45, 1);
    QTest::newRow("skewY") << "skewY(45)" << QPointF(1, 0) << QPointF(1, t45);
    QTest::newRow("translate one arg") << "translate(10)" << QPointF(0, 0) << QPointF(10, 0);
    QTest::newRow("double comma") << "translate(1,,2)" << QPointF(0, 0) << QPointF(1, 2);
    QTest::newRow("space before paren") << "scale (3)" << QPointF(1, 2) << QPointF(3, 6);
    QTest::newRow("scale two") << "scale(2 3)" << QPointF(1, 1) << QPointF(2, 3);
    // With arguments a to f, x' = a*x + c*y + e = 0 + 0 + 7 and y' = b*x + d*y + f = 1 + 0 + 8.
    QTest::newRow("matrix") << "matrix(0,1,-1,0,7,8)" << QPointF(1, 0) << QPointF(7, 9);
    QTest::newRow("seven args ignored") << "matrix(1,0,0,1,5,5,5)" << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("empty args") << "translate()" << QPointF(2, 2) << QPointF(2, 2);
    QTest::newRow("garbage") << "hello world" << QPointF(2, 2) << QPointF(2, 2);
}

void TestSvgTransform::parseLists()
{
    QFETCH(QString, text);
    QFETCH(QPointF, in);
    QFETCH(QPointF, out);
    SvgTransform t;
    // True is expected for rows with ignored items too, so the result does not tell whether every
    // item was applied.
    QVERIFY(t.parse(text, SVG_UNIT_PX, 90));
    const QPointF got = t.map(in);
    QVERIFY2(close(got, out), qPrintable(QStringLiteral("got %1,%2").arg(got.x()).arg(got.y())));
}

void TestSvgTransform::composition()
{
    // Parsed onto an inherited transform: T x A x B, so B acts first.
    SvgTransform t;
    t.translate(100, 0);
    t.parse(QStringLiteral("scale(2) translate(1,0)"), SVG_UNIT_PX, 90);
    // The origin goes to 1, doubles to 2, then gets the inherited 100.
    QVERIFY(close(t.map(QPointF(0, 0)), QPointF(102, 0)));

    SvgTransform viaMultiply;
    viaMultiply.translate(100, 0);
    SvgTransform rhs;
    rhs.scale(2);
    rhs.translate(1, 0);
    viaMultiply.multiply(rhs);
    QCOMPARE(viaMultiply, t);
}

void TestSvgTransform::blankText()
{
    // Starts away from the identity, so that a parse resetting the transform on blank text would
    // show.
    SvgTransform t(2, 0, 0, 2, 1, 1);
    QVERIFY(t.parse(QString(), SVG_UNIT_MM, 90));
    QVERIFY(t.parse(QStringLiteral("  \t\n "), SVG_UNIT_MM, 90));
    QCOMPARE(t, SvgTransform(2, 0, 0, 2, 1, 1));
}

void TestSvgTransform::matrixUnits()
{
    // Only the last two matrix arguments are lengths: 5 mm at 90 dpi is about 17.72 px, while the
    // first four stay as written.
    const qreal px = 5 * 90 / 25.4;
    SvgTransform t;
    t.parse(QStringLiteral("matrix(1 0 0 1 5 5)"), SVG_UNIT_MM, 90);
    QCOMPARE(t, SvgTransform(1, 0, 0, 1, px, px));

    SvgTransform tr;
    tr.parse(QStringLiteral("translate(10)"), SVG_UNIT_MM, 90);
    QCOMPARE(tr.e(), 10 * 90 / 25.4);
    QCOMPARE(tr.f(), 0.0);

    // Centre of rotation is a length, the angle is not.
    SvgTransform r;
    // The centre 1 in becomes 90 px and maps to itself; left unconverted at (1,0), it would send
    // this point to (1,89).
    r.parse(QStringLiteral("rotate(90 1 0)"), SVG_UNIT_IN, 90);
    QVERIFY(close(r.map(QPointF(90, 0)), QPointF(90, 0)));
}

void TestSvgTransform::toStringForm()
{
    QCOMPARE(SvgTransform().toString(), QStringLiteral("matrix(1,0,0,1,0,0)"));
    SvgTransform t;
    // Numbers keep six significant digits, so 1234567 loses its last one.
    t.translate(1234567, 0.5);
    QCOMPARE(t.toString(), QStringLiteral("matrix(1,0,0,1,1.23457e+06,0.5)"));
}

void TestSvgTransform::jsonRoundTrip()
{
    SvgTransform t(0.5, -1, 2.25, 3, -4.125, 1e7);
    QJsonObject obj;
    t.writeJson(obj);
    QCOMPARE(obj.size(), 6);
    QCOMPARE(obj.value(QStringLiteral("Transform_0")).toDouble(), 0.5);
    QCOMPARE(obj.value(QStringLiteral("Transform_5")).toDouble(), 1e7);
    SvgTransform back;
    back.readJson(obj);
    QCOMPARE(back, t);
}

void TestSvgTransform::readJsonMissingKeys()
{
    SvgTransform t;
    // A missing key reads as 0, not as the identity's value, so the empty object gives a matrix
    // that collapses points onto the origin.
    t.readJson(QJsonObject());
    QCOMPARE(t.map(QPointF(12, -7)), QPointF(0, 0));

    QJsonObject partial;
    partial.insert(QStringLiteral("Transform_0"), 2);
    partial.insert(QStringLiteral("Transform_3"), QStringLiteral("x"));
    t.readJson(partial);
    QCOMPARE(t, SvgTransform(2, 0, 0, 0, 0, 0));
}

void TestSvgTransform::units_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("px");

    QTest::newRow("in") << int(SVG_UNIT_IN) << 90.0 << 1.0 << 90.0;
    QTest::newRow("mm") << int(SVG_UNIT_MM) << 90.0 << 25.4 << 90.0;
    QTest::newRow("px") << int(SVG_UNIT_PX) << 72.0 << 5.0 << 5.0;
    QTest::newRow("none") << int(SVG_UNIT_NONE) << 72.0 << 5.0 << 5.0;
    QTest::newRow("pt") << int(SVG_UNIT_PT) << 72.0 << 72.0 << 72.0;
    QTest::newRow("pc") << int(SVG_UNIT_PC) << 96.0 << 6.0 << 96.0;
    // One cm is 1/2.54 in, and 254 / 2.54 = 100 px.
    QTest::newRow("cm") << int(SVG_UNIT_CM) << 254.0 << 1.0 << 100.0;
    QTest::newRow("unknown unit") << 42 << 90.0 << 3.0 << 3.0;
}

void TestSvgTransform::units()
{
    QFETCH(int, unit);
    QFETCH(qreal, dpi);
    QFETCH(qreal, value);
    QFETCH(qreal, px);
    const EN_SVG_UNIT u = static_cast<EN_SVG_UNIT>(unit);
    // Keep the table's values non-zero: qFuzzyCompare is relative and cannot match 0 with a tiny
    // remainder.
    QVERIFY(qFuzzyCompare(convertToPx(value, u, dpi), px));
    QVERIFY(qFuzzyCompare(convertFromPx(px, u, dpi), value));
    const QPointF p = convertToPx(QPointF(value, 2 * value), u, dpi);
    QVERIFY(qFuzzyCompare(p.x(), px) && qFuzzyCompare(p.y(), 2 * px));
    const QPointF back = convertFromPx(p, u, dpi);
    QVERIFY(qFuzzyCompare(back.x(), value) && qFuzzyCompare(back.y(), 2 * value));
}

void TestSvgTransform::maxScale()
{
    SvgTransform s;
    s.scale(2, 3);
    QCOMPARE(s.maxScale(), 3.0);
    SvgTransform r;
    r.rotate(30);
    // Sine and cosine are rounded, so the length 1 is met only to within a few last bits.
    QVERIFY(qAbs(r.maxScale() - 1.0) < 1e-15);
    SvgTransform identity;
    identity.reset();
    QCOMPARE(identity.maxScale(), 1.0);
}

QTEST_APPLESS_MAIN(TestSvgTransform)
#include "tst_svgTransform.moc"
