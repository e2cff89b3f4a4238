/*
 * Checks PathElement, which holds one piece of an SVG path, by building points, quadratics, cubics
 * and arcs and then reading back boxes, path text, JSON and flattened points. Expected values are
 * worked out by hand or by separate arithmetic: arcCentre() rebuilds the ellipse of an arc,
 * cubicPoint() samples the cubics that the element made from it, and near() compares within a
 * tolerance. Table tests come in pairs, where the _data function fills rows that the test of the
 * same name fetches. The tests share no state, so they can run alone or in any order.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

#include "transfer/pathElement.h"

namespace {

// Bernstein form with u = 1 - t: t = 0 gives c[0], t = 1 gives c[3], and t = 0.5 weighs the four
// points 1/8, 3/8, 3/8 and 1/8.
QPointF cubicPoint(const PathElement::Cubic &c, double t)
{
    const double u = 1 - t;
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

// The tolerance holds per axis, so two points may lie up to eps * sqrt(2) apart and still match. A
// NaN coordinate fails, because a comparison with NaN is false.
bool near(const QPointF &a, const QPointF &b, double eps = 1e-9)
{
    return std::fabs(a.x() - b.x()) <= eps && std::fabs(a.y() - b.y()) <= eps;
}

// Centre of an SVG arc by the endpoint-to-centre conversion, with the radii
// scaled up when they are too small.
QPointF arcCentre(QPointF p1, QPointF p2, double *rx, double *ry, double deg, bool large, bool sweep)
{
    // rx and ry are read and also written through their pointers, so a caller passes copies and
    // goes on with the enlarged values.
    const double phi = deg * M_PI / 180;
    const double c = std::cos(phi), s = std::sin(phi);
    // Half the chord, pointing from its middle to p1. The next step turns it by -phi, which lines
    // the ellipse's axes up with x and y.
    const double hx = (p1.x() - p2.x()) / 2, hy = (p1.y() - p2.y()) / 2;
    const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
    // Above 1 the chord is too long for the ellipse. Row "radii scaled up": the half chord (-5,
    // -5) turned by 45 degrees is (-7.07, 0), so lambda = 50 / 4 = 12.5 and the radii 2 and 1 grow
    // by 3.54 to 7.07 and 3.54.
    const double lambda = x1 * x1 / (*rx * *rx) + y1 * y1 / (*ry * *ry);
    if (lambda > 1) {
        *rx *= std::sqrt(lambda);
        *ry *= std::sqrt(lambda);
    }
    const double rx2 = *rx * *rx, ry2 = *ry * *ry;
    // num is 0 when the chord just fits, as after scaling, and the centre is then the chord's
    // middle. Rounding can push it slightly below 0, where the square root would give NaN, hence
    // the qMax.
    double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
    double k = std::sqrt(qMax(0.0, num / (rx2 * y1 * y1 + ry2 * x1 * x1)));
    // Two ellipses pass through both end points, one with its centre on each side of the chord.
    // The flags choose the side: equal flags take the negative root.
    if (large == sweep)
        k = -k;
    // The centre is still in the turned frame here; the return turns it back by +phi and adds the
    // middle of the chord.
    const double cxp = k * *rx * y1 / *ry, cyp = -k * *ry * x1 / *rx;
    return QPointF(c * cxp - s * cyp + (p1.x() + p2.x()) / 2, s * cxp + c * cyp + (p1.y() + p2.y()) / 2);
}

// Compact text gives two elements with equal content equal bytes, so elements can be compared
// without an equality operator.
QByteArray json(const PathElement &e)
{
    QJsonObject o;
    e.writeJson(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot with a _data partner runs once
// per row of it, and the partner is not run as a test of its own, so the two names must stay
// matched.
class TestPathElement : public QObject
{
    Q_OBJECT

private slots:
    void arcSegmentCount_data();
    void arcSegmentCount();
    void arcQuarterExact();
    void arcFlags_data();
    void arcFlags();
    void rotatedArcOnEllipse_data();
    void rotatedArcOnEllipse();
    void circleArcIgnoresRotation();
    void bbox();
    void curveBoxes_data();
    void curveBoxes();
    void endPointOnlyForPointKinds();
    void transformMovesEveryPoint();
    void pathText();
    void pathNumbers_data();
    void pathNumbers();
    void jsonRoundTrip();
    void jsonReading();
    void unknownKind();
    void flattenLinesAndDegenerates();
    void flattenMapping();
    void flattenArcRepeatsJoints();
};

void TestPathElement::arcSegmentCount_data()
{
    // Arcs start at (0, 0) and sweep is on. The rows expect one cubic per quarter turn: a chord of
    // 20 at radius 10 is 180 degrees and gives 2, a chord of 14.14 is 90 degrees and gives 1, or
    // 270 degrees and 3 with the large flag.
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("cubics");
    QTest::addColumn<bool>("large");

    QTest::newRow("half circle") << QPointF(20, 0) << 10.0 << 2 << false;
    QTest::newRow("quarter") << QPointF(10, 10) << 10.0 << 1 << false;
    QTest::newRow("three quarters") << QPointF(10, 10) << 10.0 << 3 << true;
    // Radius 1 cannot span a chord of 10, so it grows to 5, half the chord. That makes a half
    // circle, hence 2 cubics.
    QTest::newRow("radius too small becomes half circle") << QPointF(10, 0) << 1.0 << 2 << false;
}

void TestPathElement::arcSegmentCount()
{
    QFETCH(QPointF, to);
    QFETCH(double, r);
    QFETCH(int, cubics);
    QFETCH(bool, large);

    PathElement e;
    QVERIFY(e.setArc(SVG_PATH_ELE_A, QPointF(0, 0), to, QPointF(r, r), 0, large, true));
    QCOMPARE(e.getType(), SVG_PATH_ELE_A);
    const QList<PathElement::Cubic> arc = e.getArc();
    // A failed check returns from the test at once, so first() and last() below are reached only
    // with the expected number of cubics.
    QCOMPARE(arc.size(), cubics);
    QCOMPARE(arc.first()[0], QPointF(0, 0));
    QVERIFY(near(arc.last()[3], to, 1e-9));
    // Neighbouring cubics must share their joint, or the drawn arc would have gaps.
    for (int i = 1; i < arc.size(); ++i)
        QCOMPARE(arc[i][0], arc[i - 1][3]);

    // Enlarged radii: the half circle of the chord, radius 5 about (5, 0).
    if (r == 1.0)
        for (const PathElement::Cubic &c : arc)
            QVERIFY(std::fabs(QLineF(QPointF(5, 0), cubicPoint(c, 0.5)).length() - 5) < 0.01);
}

// The control points of a quarter circle lie k * r along the tangents, with k = 4/3 * tan(90 / 4
// degrees) = 0.5523. The centre is (0, 10), so the arc leaves along +x to a control at (5.523, 0)
// and arrives along +y from one at (10, 4.477).
void TestPathElement::arcQuarterExact()
{
    PathElement e;
    QVERIFY(e.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(10, 10), QPointF(10, 10), 0, false, true));
    const PathElement::Cubic c = e.getArc().first();
    const double k = 4.0 / 3.0 * std::tan(M_PI / 8);
    QVERIFY(near(c[1], QPointF(10 * k, 0)));
    QVERIFY(near(c[2], QPointF(10, 10 - 10 * k)));
    QVERIFY(near(c[3], QPointF(10, 10)));
}

void TestPathElement::arcFlags_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("sweep");
    QTest::addColumn<double>("extremeY");

    // The chord is 10 and the radius 10, so the centre lies sqrt(100 - 25) = 8.66 from the chord.
    // The small arc bulges 10 - 8.66 = 1.34 and the large one 18.66; with sweep on, the bulge goes
    // to negative y.
    const double h = 10 - std::sqrt(75.0);
    QTest::newRow("small sweep") << false << true << -h;
    QTest::newRow("small no sweep") << false << false << h;
    QTest::newRow("large sweep") << true << true << -(10 + std::sqrt(75.0));
    QTest::newRow("large no sweep") << true << false << 10 + std::sqrt(75.0);
}

void TestPathElement::arcFlags()
{
    QFETCH(bool, large);
    QFETCH(bool, sweep);
    QFETCH(double, extremeY);

    PathElement e;
    QVERIFY(e.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), 0, large, sweep));
    ST_SVG_BBOX box;
    QVERIFY(e.getBBox(&box));
    // The sign of the expected extreme tells which side of the box to read. The last check holds
    // the other side to the chord at y = 0, so an arc bulging the wrong way fails.
    const double got = extremeY < 0 ? box.minY : box.maxY;
    QVERIFY2(std::fabs(got - extremeY) < 0.01, qPrintable(QString::number(got)));
    QVERIFY(extremeY < 0 ? box.maxY < 1e-9 : box.minY > -1e-9);
}

void TestPathElement::rotatedArcOnEllipse_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("ry");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("sweep");

    // Turned ellipses have no simple extreme to write down, so these rows carry inputs alone and
    // the test derives the ellipse itself.
    QTest::newRow("30 deg small sweep") << QPointF(10, 10) << QPointF(40, 25) << 20.0 << 10.0 << 30.0 << false << true;
    QTest::newRow("30 deg large") << QPointF(10, 10) << QPointF(40, 25) << 20.0 << 10.0 << 30.0 << true << false;
    QTest::newRow("-60 deg") << QPointF(0, 0) << QPointF(-5, 12) << 9.0 << 4.0 << -60.0 << true << true;
    QTest::newRow("radii scaled up") << QPointF(0, 0) << QPointF(10, 10) << 2.0 << 1.0 << 45.0 << false << true;
    QTest::newRow("90 deg") << QPointF(0, 0) << QPointF(0, 30) << 20.0 << 10.0 << 90.0 << false << false;
}

void TestPathElement::rotatedArcOnEllipse()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, rx);
    QFETCH(double, ry);
    QFETCH(double, rotation);
    QFETCH(bool, large);
    QFETCH(bool, sweep);

    PathElement e;
    QVERIFY(e.setArc(SVG_PATH_ELE_A, from, to, QPointF(rx, ry), rotation, large, sweep));
    // arcCentre() may enlarge these copies; the check has to divide by the enlarged radii, not by
    // those given to setArc().
    double erx = rx, ery = ry;
    const QPointF centre = arcCentre(from, to, &erx, &ery, rotation, large, sweep);
    const double phi = rotation * M_PI / 180;
    const QList<PathElement::Cubic> arc = e.getArc();
    QVERIFY(!arc.isEmpty());
    QVERIFY(near(arc.last()[3], to, 1e-6));
    for (const PathElement::Cubic &c : arc) {
        // A step of 0.125 is exact in binary, so t reaches 1.0 precisely and both ends are among
        // the nine samples.
        for (double t = 0; t <= 1.0; t += 0.125) {
            const QPointF d = cubicPoint(c, t) - centre;
            // Turning the offset by -phi and dividing by the radii maps the ellipse onto the unit
            // circle, where u * u + v * v is 1. A cubic for a quarter turn strays about 0.027 % in
            // radius, or 0.00054 in this sum, so 1e-3 leaves room for it.
            const double u = (std::cos(phi) * d.x() + std::sin(phi) * d.y()) / erx;
            const double v = (-std::sin(phi) * d.x() + std::cos(phi) * d.y()) / ery;
            QVERIFY2(std::fabs(u * u + v * v - 1) < 1e-3, qPrintable(QString::number(u * u + v * v)));
        }
    }
}

void TestPathElement::circleArcIgnoresRotation()
{
    // rx = ry keeps the plain construction; the rotation changes nothing visible.
    PathElement a;
    PathElement b;
    QVERIFY(a.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(10, 0), QPointF(5, 5), 0, false, true));
    QVERIFY(b.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(10, 0), QPointF(5, 5), 30, false, true));
    QCOMPARE(a.getArc().size(), b.getArc().size());
    // All four points are compared, so the rotation may not shift the control points or the places
    // where the arc is split. The size check before it keeps the index valid for b.
    for (int i = 0; i < a.getArc().size(); ++i)
        for (int j = 0; j < 4; ++j)
            QVERIFY(near(a.getArc()[i][j], b.getArc()[i][j], 1e-9));
}

void TestPathElement::bbox()
{
    ST_SVG_BBOX box;
    PathElement c;
    // Here y(t) = 30 * t * (1 - t), which peaks at t = 0.5 with 7.5, well under the control
    // points' 10. A box drawn round the control points would fail.
    c.setCubic(SVG_PATH_ELE_C, QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
    QVERIFY(c.getBBox(&box));
    QCOMPARE(box.maxY, 7.5);
    QCOMPARE(box.minX, 0.0);
    QCOMPARE(box.maxX, 10.0);

    PathElement q;
    // y(t) = 20 * t * (1 - t), with its peak of 5 at t = 0.5.
    q.setQuadratic(SVG_PATH_ELE_Q, QPointF(0, 0), QPointF(10, 10), QPointF(20, 0));
    QVERIFY(q.getBBox(&box));
    QCOMPARE(box.minX, 0.0);
    QCOMPARE(box.maxX, 20.0);
    QCOMPARE(box.minY, 0.0);
    QVERIFY(std::fabs(box.maxY - 5) < 1e-12);

    PathElement p;
    // A point kind has a box of no size: its stored point is both the minimum and the maximum.
    p.setPoint(SVG_PATH_ELE_V, QPointF(3, -4));
    QVERIFY(p.getBBox(&box));
    QCOMPARE(box.minX, 3.0);
    QCOMPARE(box.maxY, -4.0);

    // The box is filled with known values first, to show that a failed getBBox() leaves maxY as it
    // was.
    box = ST_SVG_BBOX{1, 2, 3, 4};
    QVERIFY(!PathElement().getBBox(&box));
    QCOMPARE(box.maxY, 4.0);

    // An arc element whose cubics were lost has no box.
    QJsonObject emptyArc;
    emptyArc.insert(QStringLiteral("PathElement_Type"), 9);
    PathElement a;
    a.readJson(emptyArc);
    QVERIFY(!a.getBBox(&box));
}

// Boxes worked out by hand. The points are scaled by 96 / 25.4, as a drawing
// in mm is, so the derivative's t^2 coefficient comes out of inexact arithmetic:
// where it vanishes, the extremum is the root of a linear equation.
void TestPathElement::curveBoxes_data()
{
    QTest::addColumn<QList<QPointF>>("points"); // 3 for a quadratic, 4 for a cubic
    QTest::addColumn<QRectF>("box");

    // x runs 10, 50, 10, so at t = 0.5 it is 0.25 * 10 + 0.5 * 50 + 0.25 * 10 = 30. y rises evenly
    // from 10 to 40 and has its extremes at the ends.
    QTest::newRow("symmetric quadratic")
        << QList<QPointF>{{10, 10}, {50, 25}, {10, 40}} << QRectF(QPointF(10, 10), QPointF(30, 40));
    // x extreme at t = 0.6 (x 18), y at t = 0.5 (y 20).
    QTest::newRow("quadratic")
        << QList<QPointF>{{0, 0}, {30, 40}, {10, 0}} << QRectF(QPointF(0, 0), QPointF(18, 20));
    // The derivative vanishes at t = -0.5 for x and t = 2 for y. Neither lies on the curve, so the
    // end points alone make the box.
    QTest::newRow("quadratic, extreme outside")
        << QList<QPointF>{{0, 0}, {5, 10}, {20, 15}} << QRectF(QPointF(0, 0), QPointF(20, 15));
    // x(t) = 10 + 90 * t * (1 - t), so the derivative is linear and the extreme is 10 + 22.5 =
    // 32.5 at t = 0.5.
    QTest::newRow("symmetric cubic")
        << QList<QPointF>{{10, 10}, {40, 10}, {40, 40}, {10, 40}} << QRectF(QPointF(10, 10), QPointF(32.5, 40));
    QTest::newRow("symmetric cubic in y")
        << QList<QPointF>{{0, 0}, {0, -20}, {10, -20}, {10, 0}} << QRectF(QPointF(0, -15), QPointF(10, 0));
    // x = 90t - 120t^2 (p0 - 3p1 + 3p2 - p3 = 0): extreme at t = 0.375, x 16.875.
    QTest::newRow("no t^2 term in x only")
        << QList<QPointF>{{0, 0}, {30, 0}, {20, 10}, {-30, 10}} << QRectF(QPointF(-30, 0), QPointF(16.875, 10));
    QTest::newRow("no t^2 term in y only")
        << QList<QPointF>{{0, 0}, {0, 30}, {10, 20}, {10, -30}} << QRectF(QPointF(0, -30), QPointF(10, 16.875));
    // Moved off symmetry by 0.01: two roots, one inside (t 0.49996).
    QTest::newRow("nearly symmetric cubic")
        << QList<QPointF>{{10, 10}, {40.01, 10}, {40, 40}, {10, 40}} << QRectF(QPointF(10, 10), QPointF(32.5037501562, 40));
}

void TestPathElement::curveBoxes()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QRectF, box);
    // Scaling the points of a Bezier curve scales the curve and its box by the same factor, so the
    // boxes in the table stay in round numbers and are multiplied by k afterwards.
    const double k = 96 / 25.4;
    QList<QPointF> p;
    for (const QPointF &q : points)
        p << q * k;

    PathElement e;
    if (p.size() == 3)
        e.setQuadratic(SVG_PATH_ELE_Q, p[0], p[1], p[2]);
    else
        e.setCubic(SVG_PATH_ELE_C, p[0], p[1], p[2], p[3]);
    ST_SVG_BBOX got;
    QVERIFY(e.getBBox(&got));
    const QRectF scaled(box.topLeft() * k, box.bottomRight() * k);
    const double eps = 1e-6;
    // The message divides by k again, so the box it prints can be read against the row.
    QVERIFY2(std::fabs(got.minX - scaled.left()) < eps && std::fabs(got.maxX - scaled.right()) < eps
                 && std::fabs(got.minY - scaled.top()) < eps && std::fabs(got.maxY - scaled.bottom()) < eps,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.minX / k).arg(got.minY / k).arg(got.maxX / k).arg(got.maxY / k)));
}

void TestPathElement::endPointOnlyForPointKinds()
{
    PathElement c;
    c.setCubic(SVG_PATH_ELE_C, QPointF(1, 1), QPointF(2, 2), QPointF(3, 3), QPointF(4, 4));
    // getEndPoint() answers for kinds that store a single point. For a cubic it gives (0, 0) and
    // not the last point (4, 4); callers take that from getCubic().
    QCOMPARE(c.getEndPoint(), QPointF(0, 0));
    PathElement z;
    z.setPoint(SVG_PATH_ELE_Z, QPointF(7, 8));
    QCOMPARE(z.getEndPoint(), QPointF(7, 8));
}

void TestPathElement::transformMovesEveryPoint()
{
    PathElement a;
    a.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(20, 0), QPointF(10, 10), 0, false, true);
    // The points are scaled about the first argument and then moved by the second: x = 0 becomes
    // (0 - 10) * 2 + 10 + 1 = -9 and x = 20 becomes 31. Both lie level with the pivot, so y
    // changes by the offset alone.
    a.transform(QPointF(10, 0), QPointF(1, 2), 2, 3);
    const QList<PathElement::Cubic> arc = a.getArc();
    QVERIFY(near(arc.first()[0], QPointF(-10 + 1, 2)));
    QVERIFY(near(arc.last()[3], QPointF(30 + 1, 2), 1e-9));

    PathElement q;
    q.setQuadratic(SVG_PATH_ELE_T, QPointF(1, 1), QPointF(2, 2), QPointF(3, 3));
    q.transform(QPointF(0, 0), QPointF(5, 5), 1, 1);
    QCOMPARE(q.getQuadratic()[1], QPointF(7, 7));
}

void TestPathElement::pathText()
{
    PathElement e;
    // Numbers keep six significant digits. H writes just x, V just y and Z no number, although the
    // element stores a full point each time.
    e.setPoint(SVG_PATH_ELE_M, QPointF(1234567, -0.5));
    QCOMPARE(e.toPathString(), QStringLiteral("M 1.23457e+06,-0.5"));
    e.setPoint(SVG_PATH_ELE_H, QPointF(12.3456789, 3));
    QCOMPARE(e.toPathString(), QStringLiteral("H 12.3457"));
    e.setPoint(SVG_PATH_ELE_V, QPointF(1, 3));
    QCOMPARE(e.toPathString(), QStringLiteral("V 3"));
    PathElement z;
    z.setPoint(SVG_PATH_ELE_Z, QPointF(1, 3));
    QCOMPARE(z.toPathString(), QStringLiteral("Z"));

    PathElement q;
    // The start point is left out of the text, as it is where the previous command ended. The
    // short forms T and S also drop the first control point, which SVG derives by reflection.
    q.setQuadratic(SVG_PATH_ELE_Q, QPointF(0, 0), QPointF(1, 2), QPointF(3, 4));
    QCOMPARE(q.toPathString(), QStringLiteral("Q 1,2 3,4"));
    q.setQuadratic(SVG_PATH_ELE_T, QPointF(0, 0), QPointF(1, 2), QPointF(3, 4));
    QCOMPARE(q.toPathString(), QStringLiteral("T 3,4"));
    PathElement c;
    c.setCubic(SVG_PATH_ELE_C, QPointF(0, 0), QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    QCOMPARE(c.toPathString(), QStringLiteral("C 1,2 3,4 5,6"));
    c.setCubic(SVG_PATH_ELE_S, QPointF(0, 0), QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    QCOMPARE(c.toPathString(), QStringLiteral("S 3,4 5,6"));

    PathElement a;
    QVERIFY(a.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(10, 10), QPointF(10, 10), 0, true, true));
    // The large arc is three quarters of a circle. It is written as the cubics that replace it, so
    // the text holds three C commands joined by single spaces and no A.
    QCOMPARE(a.getArc().size(), 3);
    const QString text = a.toPathString();
    QCOMPARE(text.count(QLatin1Char('C')), 3);
    QVERIFY(!text.contains(QStringLiteral("  ")));
    QVERIFY(text.startsWith(QStringLiteral("C ")) && !text.endsWith(QLatin1Char(' ')));
    QVERIFY(text.contains(QStringLiteral(" C ")));

    QVERIFY(PathElement().toPathString().isEmpty());
}

// Every number of the path text is written as QString::arg(double) writes
// it: six significant digits, exact ties rounded up, an exponent of two
// digits at least, and what Qt writes for values past the ordinary.
void TestPathElement::pathNumbers_data()
{
    QTest::addColumn<QList<double>>("values");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("plain") << QList<double>{0, 1, -1, 3, 0.5, 12.3456789, 100, 123456, -654321, 0.1, 0.2, 0.3};
    // 1234.125 is exact in binary and lies midway between 1234.12 and 1234.13, so it must become
    // 1234.13; rounding half to even would give 1234.12.
    QTest::newRow("exact ties of the sixth digit")
            << QList<double>{1234.125, 123.0625, -1234.125, 0.0001234125, 2.5, 1.000005, 9999.995, 12345.65,
                             1048576.5, 1.5e-5, 8.125e-5};
    // Rounding can lengthen the number and change its form: 999999.5 needs a seventh digit and
    // turns into 1e+06, while 999999.4999 stays 999999.
    QTest::newRow("carries") << QList<double>{999999.5, 999999.4999, 99999.95, 9.999995, 0.000999999500001,
                                               9999994.9, -999999.5, 1e6, 999999};
    // These lie on both sides of the switch to exponents: 0.0001 is written plainly, 1e-5 as
    // 1e-05.
    QTest::newRow("exponents")
            << QList<double>{1e-5, 1e-4, 0.0001, 0.00012345678, 1e-15, 1.23e-16, 1e-30, 1e14, 1e15, 1e16,
                             1.2345678e21, 1e22, 1e23, 1e100, 1e300, -1e-7, 123456789012.0};
    QTest::newRow("past the ordinary")
            << QList<double>{-0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    // Many values of every size, and values a hair from a tie.
    QList<double> spread, nearTies;
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    QRandomGenerator random(64);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, random.bounded(36.0) - 18);
        spread << (random.bounded(2) ? -1 : 1) * magnitude * random.generateDouble();
        // A six-digit whole number plus 0.5 has its seventh digit at 5, for example 123456.5, then
        // is moved to another size. The power of ten may round it off the exact tie, and its two
        // neighbouring doubles cover both sides.
        const double tie = (100000 + random.bounded(900000) + 0.5) * std::pow(10.0, random.bounded(24) - 14);
        nearTies << tie << std::nextafter(tie, 0.0) << std::nextafter(tie, inf);
    }
    QTest::newRow("every size") << spread;
    QTest::newRow("a hair from a tie") << nearTies;
}

void TestPathElement::pathNumbers()
{
    QFETCH(QList<double>, values);
    // L takes the values in pairs, which also tests the comma between them. An odd last value is
    // skipped here, but the H loop below covers the whole list.
    for (int i = 0; i + 1 < values.size(); i += 2) {
        const double x = values.at(i), y = values.at(i + 1);
        PathElement e;
        e.setPoint(SVG_PATH_ELE_L, QPointF(x, y));
        // Qt's own output at run time is the reference, so no expected text is stored in the
        // table.
        const QString expected = QStringLiteral("L %1,%2").arg(x).arg(y);
        QVERIFY2(e.toPathString() == expected, qPrintable(e.toPathString() + QStringLiteral(" for ") + expected));
    }
    for (const double v : values) {
        PathElement e;
        e.setPoint(SVG_PATH_ELE_H, QPointF(v, 0));
        const QString expected = QStringLiteral("H %1").arg(v);
        QVERIFY2(e.toPathString() == expected, qPrintable(e.toPathString() + QStringLiteral(" for ") + expected));
    }
}

void TestPathElement::jsonRoundTrip()
{
    // One element for each way of storing geometry, plus Z. Starting again from PathElement()
    // keeps points of the previous kind out of the next one.
    QList<PathElement> all;
    PathElement e;
    e.setPoint(SVG_PATH_ELE_L, QPointF(1.5, -2.25));
    all << e;
    e = PathElement();
    e.setQuadratic(SVG_PATH_ELE_T, QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    all << e;
    e = PathElement();
    e.setCubic(SVG_PATH_ELE_S, QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 1e7));
    all << e;
    e = PathElement();
    e.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(20, 5), QPointF(12, 7), 20, true, false);
    all << e;
    e = PathElement();
    e.setPoint(SVG_PATH_ELE_Z, QPointF(0.1, 0.2));
    all << e;

    for (const PathElement &original : all) {
        // Write, read and write again must give the same bytes. The path text is compared as well,
        // to show that the read element also behaves the same.
        const QByteArray first = json(original);
        PathElement read;
        read.readJson(QJsonDocument::fromJson(first).object());
        QCOMPARE(json(read), first);
        QCOMPARE(read.toPathString(), original.toPathString());
    }

    QJsonObject arcObj;
    // all[3] is the arc. Its JSON is an array of cubics with four points each, and Point_No counts
    // from 1, so index 3 carries number 4.
    all[3].writeJson(arcObj);
    const QJsonArray arcs = arcObj.value(QStringLiteral("PathElement_Arc")).toArray();
    QCOMPARE(arcs.size(), all[3].getArc().size());
    QCOMPARE(arcs.first().toArray().size(), 4);
    QCOMPARE(arcs.first().toArray().at(3).toObject().value(QStringLiteral("Point_No")).toInt(), 4);
}

void TestPathElement::jsonReading()
{
    // Cubic kinds share the quadratic key; unlisted points read (0, 0).
    const QByteArray cubic = R"({"PathElement_Type":7,"PathElement_Quadratic":[
        {"Point_No":1,"Point_X":1,"Point_Y":2},{"Point_No":4,"Point_X":7,"Point_Y":8},
        {"Point_No":5,"Point_X":9,"Point_Y":9}]})";
    PathElement c;
    c.readJson(QJsonDocument::fromJson(cubic).object());
    QCOMPARE(c.getType(), SVG_PATH_ELE_C);
    // Points are placed by Point_No and not by their position in the list: the second entry has
    // number 4 and lands in pts[3]. Number 5 is beyond a cubic and changes none of the four
    // points.
    const PathElement::Cubic pts = c.getCubic();
    QCOMPARE(pts[0], QPointF(1, 2));
    QCOMPARE(pts[1], QPointF(0, 0));
    QCOMPARE(pts[2], QPointF(0, 0));
    QCOMPARE(pts[3], QPointF(7, 8));

    PathElement p;
    // A missing coordinate reads as 0, so the point is (4, 0).
    p.readJson(QJsonDocument::fromJson(R"({"PathElement_Type":2,"PathElement_Point":{"Point_X":4}})").object());
    QCOMPARE(p.getEndPoint(), QPointF(4, 0));

    PathElement none;
    // An empty object gives the kind NONE, which hasPoint() counts as a point kind.
    none.readJson(QJsonObject());
    QCOMPARE(none.getType(), SVG_PATH_ELE_NONE);
    QVERIFY(none.hasPoint());
}

void TestPathElement::unknownKind()
{
    // A kind number outside the known ones survives reading and writing, but its point does not.
    // The other calls must leave the element and the output list unchanged.
    PathElement e;
    e.readJson(QJsonDocument::fromJson(R"({"PathElement_Type":12,"PathElement_Point":{"Point_X":4,"Point_Y":4}})").object());
    QCOMPARE(int(e.getType()), 12);
    QCOMPARE(json(e), QByteArray(R"({"PathElement_Type":12})"));
    ST_SVG_BBOX box;
    QVERIFY(!e.getBBox(&box));
    QVERIFY(e.toPathString().isEmpty());
    e.transform(QPointF(), QPointF(1, 1), 2, 2);
    QCOMPARE(json(e), QByteArray(R"({"PathElement_Type":12})"));
    QList<QPointF> out;
    e.flattenQuadratic(out, SvgTransform(), SvgTransform(), 25.4, 0.01, QPointF());
    e.flattenCubic(out, SvgTransform(), SvgTransform(), 25.4, 0.01, QPointF());
    e.flattenArc(out, SvgTransform(), SvgTransform(), 25.4, 0.01, QPointF());
    QVERIFY(out.isEmpty());
}

void TestPathElement::flattenLinesAndDegenerates()
{
    // At 25.4 dots per inch one pixel is one millimetre. With identity transforms and a zero
    // origin, the flattened points are therefore in the curve's own coordinates.
    const SvgTransform id;
    QList<QPointF> out;

    PathElement straight;
    straight.setQuadratic(SVG_PATH_ELE_Q, QPointF(0, 0), QPointF(5, 5), QPointF(10, 10));
    straight.flattenQuadratic(out, id, id, 25.4, 0.001, QPointF());
    QCOMPARE(out, (QList<QPointF>{QPointF(0, 0), QPointF(5, 5), QPointF(10, 10)}));

    out.clear();
    PathElement loop;
    // Start and end coincide, so the distance between them says nothing about the curve's size.
    // The middle point (2, 4), half of the control point, has to appear all the same.
    loop.setQuadratic(SVG_PATH_ELE_Q, QPointF(0, 0), QPointF(4, 8), QPointF(0, 0));
    loop.flattenQuadratic(out, id, id, 25.4, 0.001, QPointF());
    QCOMPARE(out, (QList<QPointF>{QPointF(0, 0), QPointF(2, 4), QPointF(0, 0)}));

    // A cubic collapsed to one point yields its start and end only.
    out.clear();
    PathElement dot;
    dot.setCubic(SVG_PATH_ELE_C, QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i) {
        // Clearing in each round leaves just the last run's points for the comparison after the
        // loop.
        out.clear();
        dot.flattenCubic(out, id, id, 25.4, 0.001, QPointF());
    }
    QCOMPARE(out, (QList<QPointF>{QPointF(3, 3), QPointF(3, 3)}));
    QVERIFY2(timer.elapsed() < 2000, "collapsed cubics must not recurse"); // hang guard

    // Quadratics are not flattened by the cubic call and vice versa.
    out.clear();
    straight.flattenCubic(out, id, id, 25.4, 0.001, QPointF());
    dot.flattenQuadratic(out, id, id, 25.4, 0.001, QPointF());
    QVERIFY(out.isEmpty());

    // A curved cubic stays within the tolerance of the exact curve.
    out.clear();
    PathElement curve;
    curve.setCubic(SVG_PATH_ELE_C, QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, 0));
    // This is the cubic from bbox(), whose true top is 7.5. Both ends must be present, and more
    // than ten points show that it was really divided.
    curve.flattenCubic(out, id, id, 25.4, 0.0001, QPointF());
    QVERIFY(out.size() > 10);
    QCOMPARE(out.first(), QPointF(0, 0));
    QCOMPARE(out.last(), QPointF(10, 0));
    double top = 0;
    for (const QPointF &p : out)
        top = qMax(top, p.y());
    QVERIFY(std::fabs(top - 7.5) < 0.01);
}

void TestPathElement::flattenMapping()
{
    // own transform in px, minus the origin, px -> mm at 90 dpi, then the frame in mm.
    SvgTransform own;
    own.translate(10, 0);
    SvgTransform frame;
    frame.translate(100, 50);
    frame.scale(2);
    PathElement q;
    q.setQuadratic(SVG_PATH_ELE_Q, QPointF(0, 0), QPointF(45, 0), QPointF(90, 0));
    QList<QPointF> out;
    // For the control point x = 45: own gives 55, minus the origin 45 px, times 25.4 / 90 is 12.7
    // mm, and the frame doubles it and adds 100, making 125.4. The scale in the frame acts before
    // its translation.
    q.flattenQuadratic(out, own, frame, 90, 0.001, QPointF(10, 0));
    QCOMPARE(out.size(), 3);
    QVERIFY(near(out[0], QPointF(100, 50)));
    QVERIFY(near(out[1], QPointF(100 + 25.4, 50)));
    QVERIFY(near(out[2], QPointF(100 + 50.8, 50)));
}

void TestPathElement::flattenArcRepeatsJoints()
{
    PathElement a;
    QVERIFY(a.setArc(SVG_PATH_ELE_A, QPointF(0, 0), QPointF(20, 0), QPointF(10, 10), 0, false, true));
    QList<QPointF> out;
    const SvgTransform id;
    a.flattenArc(out, id, id, 25.4, 0.01, QPointF());
    // The half circle is two cubics, and each is flattened with its own start and end, so their
    // joint stands twice in a row. Exactly one such repeat is expected; code that reads the list
    // has to cope with equal neighbours.
    const PathElement::Cubic joint = a.getArc().first();
    int repeats = 0;
    for (int i = 1; i < out.size(); ++i)
        if (out[i] == out[i - 1] && near(out[i], joint[3]))
            ++repeats;
    QCOMPARE(repeats, 1);
    for (const QPointF &p : out)
        QVERIFY(std::fabs(QLineF(QPointF(10, 0), p).length() - 10) < 0.01);
}

// No application object is created, as nothing here needs an event loop or a window system. The
// moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestPathElement)
#include "tst_pathElement.moc"
