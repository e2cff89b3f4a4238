/*
 * Follows vector drawings from SVG path data to engraving G-code and checks each stage. The
 * geometry tests call the path functions directly: subpaths become polylines in mm, dash patterns
 * cut them into pieces, and scan lines hatch closed outlines. The output tests fill a parser from
 * an SVG file or from stored records, pair it with colour parameter records and compare the
 * resulting list of G-code strings. Fill pitch and the fill switch live in one shared settings
 * object, so they are put back to known values before every test.
 */
#include "common/colorParam.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "boundedRun.h"
#include "svgLogCapture.h"
#include "testSupport.h"
#include "transfer/svgParser.h"
#include "transfer/svgPath.h"
#include "transfer/svgToolpath.h"
#include "transfer/vectorGCode.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

typedef QList<QPointF> Line;
typedef QList<Line> Lines;
// The data tables use both types as columns, and addColumn and QFETCH need them known to the
// meta-type system.
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(Lines)

namespace {

// At 25.4 dpi one px is one millimetre, so the numbers below read as mm.
const qreal MM_DPI = 25.4;

// The tests fill this by position, as in {"M 0 0 L 10 0", "black", "none", "5,5"}. All four
// members are strings, so a changed order would still compile but put values in the wrong place.
// Members left out keep their defaults: a black, undashed stroke with no fill.
struct PathSpec {
    QString d;
    QString stroke = QStringLiteral("black");
    QString fill = QStringLiteral("none");
    QString dash;
};

// Builds a path without any SVG text around it. The style and the element's own transform go in
// through the common attributes, while the coordinates are read as unitless numbers at MM_DPI.
SvgPath makePath(const PathSpec &spec, const SvgTransform &transform = SvgTransform())
{
    SvgPath p;
    ST_SVG_ELE_COM common;
    common.stroke.parse(spec.stroke);
    common.fill.parse(spec.fill);
    common.strokeDash = spec.dash;
    common.transform = transform;
    p.setCommon(common);
    p.loadPath(spec.d, SVG_UNIT_NONE, MM_DPI);
    return p;
}

// A loaded vector parser holding the given records, in px at 25.4 dpi.
std::unique_ptr<SvgParser> makeParser(const QList<PathSpec> &specs)
{
    QJsonArray pathList;
    for (const PathSpec &spec : specs) {
        QJsonObject o;
        // Each path goes through its stored JSON form, so tests using this helper also depend on
        // writeJson() and readData() agreeing about stroke, fill and dash.
        makePath(spec).writeJson(o);
        pathList.append(o);
    }
    QJsonObject data{{"PathList", pathList}, {"Dpi", MM_DPI}};
    auto parser = std::make_unique<SvgParser>();
    // A failed read gives a null pointer, which a test has to rule out before it dereferences the
    // parser.
    if (parser->readData(data) != RESULT_OK)
        return nullptr;
    return parser;
}

// Owns the records it creates and deletes them at the end of its scope. The G-code call receives
// the bare pointers, so the object has to outlive that call. Keep one instance per list, because a
// copy would hold the same pointers and delete them a second time.
struct Params {
    QList<ColorParam *> list;
    ~Params() { qDeleteAll(list); }
    Params &add(const QColor &c, int speed, int power, int passes)
    {
        // The int arguments are narrowed to qint16 here, so 32767 is the largest value that a test
        // row can pass on unchanged.
        list.append(new ColorParam(c, qint16(speed), qint16(power), USE_TYPE_ENGRAVE, qint16(passes)));
        return *this;
    }
};

// The six numbers are the frame matrix applied to the artwork. The defaults form the identity, so
// tests that leave them out read coordinates relative to the artwork's own origin.
QStringList gcode(const SvgParser &p, const QList<ColorParam *> &params,
                  qreal m11 = 1, qreal m12 = 0, qreal m21 = 0, qreal m22 = 1, qreal dx = 0, qreal dy = 0)
{
    return p.createGCode(m11, m12, m21, m22, dx, dy, params);
}

// Uses a zero origin and 25.4 dpi, so with the default frame the points come out with the same
// numbers as in the path data.
Lines polylinesOf(const QString &d, const SvgTransform &frame = SvgTransform(), qreal tolerance = 0.001)
{
    Lines out;
    makePath({d}).getPolylines(out, frame, MM_DPI, tolerance, 0, 0);
    return out;
}

// An infinite or NaN coordinate anywhere makes the result false; an empty list counts as finite.
bool allFinite(const Lines &lines)
{
    for (const Line &l : lines)
        for (const QPointF &p : l)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
    return true;
}

// The tolerance is absolute, in the units of the points. A NaN difference compares false, so a NaN
// coordinate never counts as near.
bool near(const QPointF &a, const QPointF &b, double eps = 1e-6)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}

// Closes every pass in the output, so counting this string in a result counts the passes.
const QString BLOCK = QStringLiteral("\n~\n");

} // namespace

// A failed QVERIFY or QCOMPARE returns from the slot at once. The tests rely on this by checking
// sizes and pointers before they index or dereference.
class TestVectorGCode : public QObject
{
    Q_OBJECT

    SysParam *settings = SysParam::instance();
    // A member rather than a local, because a data function writes a drawing here that the test
    // function reads later. A local directory would be deleted when the data function returns.
    QTemporaryDir m_dir;

private slots:
    // QtTest calls this before each test function and each data row. Several tests change the
    // pitch or switch the fill off and do not restore them, so without this reset their values
    // would leak into the tests that follow.
    void init()
    {
        settings->setFillPitch(0.4);
        settings->setEffectiveFill(true);
    }

    // --- toolpath geometry -----------------------------------------------

    void polylines_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<Lines>("expected");

        // Closing repeats the start point at the end, so three corners give four points.
        QTest::newRow("closed square") << "M 0 0 L 10 0 L 10 10 Z"
                                       << Lines{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}};
        QTest::newRow("two subpaths") << "M 0 0 L 10 0 M 0 5 L 10 5"
                                      << Lines{{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}};
        // A move with nothing drawn after it still yields a polyline, of a single point.
        QTest::newRow("lone move") << "M 5 5" << Lines{{{5, 5}}};
        QTest::newRow("horizontal and vertical") << "M 1 1 H 5 V 7"
                                                 << Lines{{{1, 1}, {5, 1}, {5, 7}}};
        // Drawing on after Z opens a new polyline at the start of the closed subpath, here (0, 0),
        // and not at the last corner (10, 10).
        QTest::newRow("segment after close starts at the subpath start")
            << "M 0 0 L 10 0 L 10 10 Z L 20 20 Z"
            << Lines{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {20, 20}, {0, 0}}};
        // The second Z finds the subpath already closed and adds neither a point nor a polyline.
        QTest::newRow("close after close") << "M 0 0 L 10 0 Z Z"
                                           << Lines{{{0, 0}, {10, 0}, {0, 0}}};
    }

    void polylines()
    {
        QFETCH(QString, d);
        QFETCH(Lines, expected);
        QCOMPARE(polylinesOf(d), expected);
    }

    void pointMapping()
    {
        // Own transform (px), minus the origin (px), px to mm, then the frame (mm).
        SvgPath p = makePath({"M 90 0 L 90 90"}, SvgTransform(1, 0, 0, 1, 10, 0));
        SvgTransform frame;
        frame.setMatrix(2, 0, 0, 2, 1, 1);
        Lines out;
        p.getPolylines(out, frame, 90, 0.001, 10, 0);
        QCOMPARE(out.size(), 1);
        // Traced for the first point: x = 90 px, moved to 100 by the path's own transform, less
        // the origin of 10 gives 90 px. At 90 dpi that is 25.4 mm, which the frame doubles and
        // shifts by 1 to 51.8. Taking the steps in another order would give a different number.
        QVERIFY(near(out[0][0], QPointF(2 * 25.4 + 1, 1)));
        QVERIFY(near(out[0][1], QPointF(2 * 25.4 + 1, 2 * 25.4 + 1)));
    }

    void curveToleranceFollowsFrameScale()
    {
        const QString d = QStringLiteral("M 0 0 C 0 100 100 100 100 0");
        SvgTransform frame;
        frame.scale(2);
        const qreal tolerance = 0.01;
        const Lines out = polylinesOf(d, frame, tolerance);

        const SvgPath p = makePath({d});
        // flattenCubic() appends to the line it is given, so the start point is put in by hand,
        // already mapped through the frame.
        Line expected{frame.map(QPointF(0, 0))};
        // Element 0 is the move and element 1 the curve. With a frame scale of 2 the tolerance is
        // divided by 4, the square of the scale, so getPolylines() has to match a curve flattened
        // at 0.01 / 4 = 0.0025.
        p.getElements().at(1).flattenCubic(expected, SvgTransform(), frame, MM_DPI, tolerance / 4,
                                           QPointF());
        QCOMPARE(out, Lines{expected});
        // A coarser tolerance gives fewer points, so the scale did reach the flattening.
        Line coarse{frame.map(QPointF(0, 0))};
        p.getElements().at(1).flattenCubic(coarse, SvgTransform(), frame, MM_DPI, tolerance,
                                           QPointF());
        QVERIFY(coarse.size() < expected.size());
    }

    void dashes_data()
    {
        QTest::addColumn<Lines>("in");
        QTest::addColumn<QList<qreal>>("pattern");
        QTest::addColumn<Lines>("expected");

        // The walk covers 0 to 5, skips to 10 and draws the remaining 2 mm. The piece still open
        // when the polyline ends gets the end point twice, which is why (12, 0) appears two times
        // here and similar doubles recur in the rows below.
        QTest::newRow("5,5 on 12 mm") << Lines{{{0, 0}, {12, 0}}} << QList<qreal>{5, 5}
                                      << Lines{{{0, 0}, {5, 0}}, {{10, 0}, {12, 0}, {12, 0}}};
        // Length is counted here as the x distance plus the y distance, so a dash of 5 ends at
        // (2.5, 2.5). The whole line counts as 20, which puts the second dash at (5, 5) and starts
        // a third exactly on the end point, where it has no length.
        QTest::newRow("45 degrees") << Lines{{{0, 0}, {10, 10}}} << QList<qreal>{5, 5}
                                    << Lines{{{0, 0}, {2.5, 2.5}}, {{5, 5}, {7.5, 7.5}},
                                             {{10, 10}, {10, 10}, {10, 10}}};
        QTest::newRow("shorter than a dash") << Lines{{{0, 0}, {3, 0}}} << QList<qreal>{5, 5}
                                             << Lines{{{0, 0}, {3, 0}, {3, 0}}};
        QTest::newRow("one point") << Lines{{{1, 1}}} << QList<qreal>{5, 5}
                                   << Lines{{{1, 1}, {1, 1}}};
        // The outline is 12 long. The first dash of 6 turns the corner at (4, 0) and ends at (4,
        // 2); the gap of 2 ends exactly on the corner (4, 4). The next dash therefore starts there
        // and holds that corner twice, once as its start and once as a vertex.
        QTest::newRow("across corners") << Lines{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}
                                        << QList<qreal>{6, 2}
                                        << Lines{{{0, 0}, {4, 0}, {4, 2}},
                                                 {{4, 4}, {4, 4}, {0, 4}, {0, 4}}};
        // The first polyline ends 1 mm into its second dash, yet the next one begins with a full
        // dash of 5, so no pattern phase is carried over.
        QTest::newRow("each polyline starts afresh")
            << Lines{{{0, 0}, {7, 0}}, {{0, 1}, {7, 1}}} << QList<qreal>{5, 1}
            << Lines{{{0, 0}, {5, 0}}, {{6, 0}, {7, 0}, {7, 0}}, {{0, 1}, {5, 1}},
                     {{6, 1}, {7, 1}, {7, 1}}};
        // A pattern that cannot be used returns the input unchanged, without the doubled end point
        // that a dashed piece gets. This row and the next two give three reasons: no length at
        // all, a negative length, and far too many pieces.
        QTest::newRow("all zero: solid") << Lines{{{0, 0}, {12, 0}}} << QList<qreal>{0, 0}
                                         << Lines{{{0, 0}, {12, 0}}};
        QTest::newRow("negative: solid") << Lines{{{0, 0}, {12, 0}}} << QList<qreal>{5, -1}
                                         << Lines{{{0, 0}, {12, 0}}};
        QTest::newRow("too fine to burn: solid") << Lines{{{0, 0}, {12, 0}}}
                                                 << QList<qreal>{1e-9, 1e-9}
                                                 << Lines{{{0, 0}, {12, 0}}};
        // Dashes of length zero survive as dots at 0, 2 and 4. The repeated first point makes a
        // segment of zero length, over which a division would give NaN.
        QTest::newRow("zero dash on a repeated point")
            << Lines{{{0, 0}, {0, 0}, {4, 0}}} << QList<qreal>{0, 2}
            << Lines{{{0, 0}, {0, 0}, {0, 0}}, {{2, 0}, {2, 0}}, {{4, 0}, {4, 0}, {4, 0}}};
    }

    void dashes()
    {
        QFETCH(Lines, in);
        QFETCH(QList<qreal>, pattern);
        QFETCH(Lines, expected);
        const Lines out = SvgPath::applyDashPattern(in, pattern);
        QVERIFY(allFinite(out));
        // The counts are compared first so that the indexes into the expected lists below stay in
        // range.
        QCOMPARE(out.size(), expected.size());
        for (int i = 0; i < out.size(); ++i) {
            QCOMPARE(out[i].size(), expected[i].size());
            for (int j = 0; j < out[i].size(); ++j)
                QVERIFY2(near(out[i][j], expected[i][j]), qPrintable(QString("%1 %2").arg(i).arg(j)));
        }
    }

    void dashWalkEndsOnHugeCoordinates()
    {
        // At 1e14 mm a cut of 0.005 mm rounds back onto the walk position.
        const Lines out = SvgPath::applyDashPattern(Lines{{{1e14, 0}, {1e14 + 1, 0}}},
                                                    QList<qreal>{0.005, 0.005});
        QVERIFY(allFinite(out));
        // One millimetre at a period of 0.01 would nominally give 100 dashes. The limit leaves
        // room for rounding but still catches a walk that runs away.
        QVERIFY(!out.isEmpty() && out.size() <= 400);
    }

    void dashBudget()
    {
        // 10 mm at a 0.02 mm period: 500 dashes and the end point's piece.
        const Lines line{{{0, 0}, {10, 0}}};
        const QList<qreal> fine{0.01, 0.01};
        ST_TOOLPATH_BUDGET roomy(1000);
        // The budget is charged one unit per piece: 10 / 0.02 = 500 dashes plus the piece at the
        // end point make 501, which leaves 499 of the 1000.
        QCOMPARE(SvgPath::applyDashPattern(line, fine, &roomy).size(), 501);
        QCOMPARE(roomy.remaining, qint64(499));
        QVERIFY(!roomy.exceeded);

        // Over what is left: drawn solid, the budget untouched but marked.
        ST_TOOLPATH_BUDGET tight(500);
        QCOMPARE(SvgPath::applyDashPattern(line, fine, &tight), line);
        QCOMPARE(tight.remaining, qint64(500));
        QVERIFY(tight.exceeded);

        // Without a budget the limit of one path still holds.
        const Lines longLine{{{0, 0}, {DASH_MAX_PIECES_PER_PATH * 0.02 + 1, 0}}};
        // The extra 1 mm adds 50 periods of 0.02 mm, which puts the line clearly over the limit
        // rather than on it.
        QCOMPARE(SvgPath::applyDashPattern(longLine, fine), longLine);
    }

    void fillBudget()
    {
        const Lines square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
        ST_TOOLPATH_BUDGET roomy(100);
        // The pitch of 0.4 set in init() puts scan lines at 0.4, 0.8 and so on up to 9.6, which is
        // 24 lines; the one that would fall on the edge at 10 is not drawn.
        QCOMPARE(SvgPath::createFillLines(square, &roomy).size(), 24);
        QCOMPARE(roomy.remaining, qint64(76));
        ST_TOOLPATH_BUDGET tight(23);
        // A budget one short of the 24 lines gives no hatch at all rather than the first 23, and
        // the amount left is not touched.
        QVERIFY(SvgPath::createFillLines(square, &tight).isEmpty());
        QVERIFY(tight.exceeded);
        QCOMPARE(tight.remaining, qint64(23));
    }

    void overBudgetIsLoggedOncePerArtwork()
    {
        // Two strokes each over the limit of a path, and one dashed normally.
        const QString far = QString::number(DASH_MAX_PIECES_PER_PATH * 0.02 + 1);
        // A single dash value serves as both dash and gap, so "0.01" has the period of 0.02 mm
        // that the length was computed from, and "5" on 12 mm draws 0 to 5 and 10 to 12.
        auto parser = makeParser({{"M 0 0 L " + far + " 0", "black", "none", "0.01"},
                                  {"M 0 5 L " + far + " 5", "black", "none", "0.01"},
                                  {"M 0 10 L 12 10", "black", "none", "5"}});
        QVERIFY(parser);
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        // Has to exist before the G-code is made, since that call is what writes the message.
        SvgLogCapture capture;
        const QStringList out = gcode(*parser, params.list);
        QCOMPARE(capture.messages().count(QStringLiteral("Too many dash pieces; dashed paths drawn solid.")), 1);
        // Solid lines of two moves each and the two dashes of the short one.
        QCOMPARE(out.filter(QStringLiteral("G0X")).size(), 4);
    }

    void hostileDrawingsStayBounded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("entries");
        const QString data = TestSupport::dataDir() + "/vector/";
        // 282 m of line with 0.14 mm dashes, and ten times that. Drawn solid:
        // speed and power, one move, one line, the pass end.
        QTest::newRow("1e6 px dashes") << data + "dash_long_1e6.svg" << QByteArray("4");
        QTest::newRow("1e7 px dashes") << data + "dash_long_1e7.svg" << QByteArray("4");
        // A curve out to 1e170 px, whose flatness test overflows: once cut
        // into 130,000 points that no distance could be taken of.
        QTest::newRow("control point at 1e170") << data + "smooth_curve_far_control.svg"
                                                << QByteArray("6");
        // One polyline tracing a triangle 40,000 times: each split of the
        // simplification peels off one corner, every corner is kept.
        QVERIFY(m_dir.isValid());
        const QString traced = m_dir.filePath(QStringLiteral("traced.svg"));
        QFile f(traced);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                "<path stroke=\"#000\" fill=\"none\" d=\""
                + QByteArray("M0 0 L10 0 L5 8 Z").repeated(40000) + "\"/></svg>");
        f.close();
        // Each triangle starts where the one before it closed, so they join without repeating that
        // point: 1 + 3 * 40000 = 120001 points. The speed and power entry and the pass end bring
        // the count to 120003.
        QTest::newRow("a triangle traced over and over") << traced << QByteArray("120003");
    }

    void hostileDrawingsStayBounded()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, entries);
        const TestSupport::ST_BOUNDED_RUN run =
            TestSupport::runBounded({QStringLiteral("svg-gcode"), path}, 60, 4096);
        // Checked ahead of the output so that a run which did not finish reports what it printed,
        // and not just a wrong entry count.
        QVERIFY2(run.finished, run.output.constData());
        QCOMPARE(run.output, entries);
        QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs))); // hang guard
        QVERIFY2(run.maxRssMb < 400, qPrintable(QString::number(run.maxRssMb)));
    }

    void hatchSquare_data()
    {
        QTest::addColumn<Lines>("outline");
        QTest::newRow("closed") << Lines{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
        QTest::newRow("not closed: closed as SVG fills it")
            << Lines{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    }

    void hatchSquare()
    {
        QFETCH(Lines, outline);
        const Lines lines = SvgPath::createFillLines(outline);
        // Both outlines must give the same 24 lines, so the missing edge from (0, 10) back to (0,
        // 0) has to be supplied by the hatching. Without it the scan lines would have no crossing
        // on the left side.
        QCOMPARE(lines.size(), 24);
        double y = 0;
        for (const Line &l : lines) {
            // The first line lies one full pitch inside the outline, not on its edge.
            y += 0.4;
            QCOMPARE(l.size(), 2);
            QCOMPARE(l[0], QPointF(0, y));
            QCOMPARE(l[1], QPointF(10, y));
        }
        QVERIFY(std::abs(lines.last()[0].y() - 9.6) < 1e-9);
    }

    void hatchShapes()
    {
        settings->setFillPitch(1);
        // Side corners exactly on a scan line: one line from just inside to just inside.
        const Lines diamond =
            SvgPath::createFillLines(Lines{{{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}});
        // With a pitch of 1 the lines run from y = 1 to y = 9, so index 4 is the line at y = 5
        // that passes through both side corners.
        QCOMPARE(diamond.size(), 9);
        const Line middle = diamond.at(4);
        QCOMPARE(middle[0].y(), 5.0);
        QVERIFY(middle[0].x() > 0 && middle[0].x() < 0.01);
        QVERIFY(middle[1].x() < 10 && middle[1].x() > 9.99);

        // A ring is hatched only between its outlines (even-odd).
        const Lines ring = SvgPath::createFillLines(
            Lines{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                  {{3.5, 3.5}, {6.5, 3.5}, {6.5, 6.5}, {3.5, 6.5}, {3.5, 3.5}}});
        // Rows 1 to 3 give one line each, so indexes 3 and 4 are the two halves of the row at y =
        // 4.
        const Lines row4{ring.at(3), ring.at(4)};
        QCOMPARE(row4, (Lines{{{0, 4}, {3.5, 4}}, {{6.5, 4}, {10, 4}}}));
        // Rows 4, 5 and 6 cross the hole between 3.5 and 6.5 and split in two; the three rows
        // above and the three below stay whole, 12 lines in all.
        QCOMPARE(ring.size(), 3 + 3 * 2 + 3);

        // Two-point polylines take no part.
        QVERIFY(SvgPath::createFillLines(Lines{{{0, 0}, {10, 10}}}).isEmpty());
    }

    void hatchPitchLimits()
    {
        const Lines square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}};
        settings->setFillPitch(0.01);
        const int finest = SvgPath::createFillLines(square).size();
        // Ideally 99 lines fit between 0.01 and 0.99. The range allows for rounding in the
        // repeated steps, which can gain or lose a line near an edge.
        QVERIFY(finest >= 98 && finest <= 100);
        settings->setFillPitch(0.0001);
        // A pitch a hundred times finer gives no more lines, so 0.01 mm is as fine as the hatching
        // goes.
        QCOMPARE(SvgPath::createFillLines(square).size(), finest);

        // NaN belongs here because it fails every ordered comparison, so a test written as "pitch
        // <= 0" would let it through. The capture is made anew for each value, so each one has to
        // log its own message.
        for (double pitch : {0.0, -1.0, std::nan("")}) {
            SvgLogCapture capture;
            settings->setFillPitch(pitch);
            QVERIFY(SvgPath::createFillLines(square).isEmpty());
            QVERIFY(capture.contains(QStringLiteral("Fill pitch is not positive; nothing is hatched.")));
        }
    }

    void crossScanLineShortensEdges()
    {
        QList<QLineF> edges{QLineF(0, 0, 0, 10), QLineF(5, 10, 5, 0), QLineF(8, 0, 9, 1)};
        const QList<QPointF> crossings = SvgPath::crossScanLine(QLineF(-1, 4, 11, 4), edges);
        QCOMPARE(crossings, (QList<QPointF>{{0, 4}, {5, 4}}));
        // The list is changed in place: a crossed edge keeps only its part beyond the scan line,
        // from the crossing to the end with the larger y. The second edge ran from y = 10 to y = 0
        // and comes back as 4 to 10. The third ends at y = 1, is not crossed and stays as it was.
        QCOMPARE(edges, (QList<QLineF>{QLineF(0, 4, 0, 10), QLineF(5, 4, 5, 10), QLineF(8, 0, 9, 1)}));
        // Three points give two edges: the polygon is not closed for the caller.
        QCOMPARE(polygonToEdges(QPolygonF({{0, 0}, {1, 0}, {1, 1}})),
                 (QList<QLineF>{QLineF(0, 0, 1, 0), QLineF(1, 0, 1, 1)}));
    }

    // --- vector G-code ----------------------------------------------------

    void outlineFromFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("square.svg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                "viewBox=\"0 0 100 100\"><path d=\"M 20 30 L 30 30 L 30 40 L 20 40 Z\"/></svg>");
        f.close();
        SvgParser p;
        QVERIFY(p.loadFile(path));
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        // The path names neither stroke nor fill and comes out as an outline under the black
        // record, without hatch lines. Its corner at (20, 30) becomes the origin, so the position
        // on the page does not show in the output.
        QCOMPARE(gcode(p, params.list),
                 (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X10.00Y0.00\n",
                              "G1X10.00Y10.00\n", "G1X0.00Y10.00\n", "G1X0.00Y0.00\n", BLOCK}));
        // Rotated by 90 degrees and moved by the frame.
        QCOMPARE(gcode(p, params.list, 0, 1, -1, 0, 100, 0),
                 (QStringList{"G1F3000\nS255\n", "G0X100.00Y0.00\n", "G1X100.00Y10.00\n",
                              "G1X90.00Y10.00\n", "G1X90.00Y0.00\n", "G1X100.00Y0.00\n", BLOCK}));
    }

    void parameterRecords()
    {
        auto p = makeParser({{"M 0 0 L 10 0"}});
        QVERIFY(p);
        const QStringList moves{"G0X0.00Y0.00\n", "G1X10.00Y0.00\n"};

        QCOMPARE(gcode(*p, {}), QStringList());
        {
            Params none;
            none.add(Qt::black, 3000, 100, 0).add(Qt::red, 3000, 100, 0);
            // Records with zero passes leave nothing behind, not even their speed and power entry.
            QCOMPARE(gcode(*p, none.list), QStringList());
        }
        {
            Params mixed;
            mixed.add(Qt::black, 3000, 100, 0).add(Qt::black, 1200, 50, 2);
            // The speed and power entry stands once per record and is not repeated between passes.
            // Power is scaled to 255 and cut to a whole number: 50 percent is 127.5 and becomes
            // 127.
            QCOMPARE(gcode(*p, mixed.list), QStringList{"G1F1200\nS127\n"} + moves + QStringList{BLOCK}
                                                + moves + QStringList{BLOCK});
        }
        {
            Params red;
            red.add(Qt::red, 3000, 100, 2);
            // A record whose colour does not occur in the drawing still emits its head and one
            // pass end per pass, only without moves between them.
            QCOMPARE(gcode(*p, red.list), (QStringList{"G1F3000\nS255\n", BLOCK, BLOCK}));
        }
        {
            Params three;
            three.add(Qt::black, 3000, 100, 3);
            QCOMPARE(gcode(*p, three.list), QStringList{"G1F3000\nS255\n"} + moves + QStringList{BLOCK}
                                                + moves + QStringList{BLOCK} + moves
                                                + QStringList{BLOCK});
        }
        {
            // Records emit in their own order, and a colour named twice emits twice.
            auto two = makeParser({{"M 0 0 L 10 0"}, {"M 0 5 L 10 5", "red"}});
            QVERIFY(two);
            Params order;
            order.add(Qt::red, 1000, 10, 1).add(Qt::black, 2000, 20, 1).add(Qt::red, 3000, 30, 1);
            const QStringList red{"G0X0.00Y5.00\n", "G1X10.00Y5.00\n"};
            const QStringList expected = QStringList{"G1F1000\nS25\n"} + red
                                         + QStringList{BLOCK, "G1F2000\nS51\n"} + moves
                                         + QStringList{BLOCK, "G1F3000\nS76\n"} + red
                                         + QStringList{BLOCK};
            QCOMPARE(gcode(*two, order.list), expected);
        }
    }

    void speedPowerAndPasses_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("blocks");

        // 33 percent of 255 is 84.15, written as 84.
        QTest::newRow("power 33") << 3000 << 33 << 1 << "G1F3000\nS84\n" << 1;
        QTest::newRow("power 0") << 3000 << 0 << 1 << "G1F3000\nS0\n" << 1;
        QTest::newRow("power 50") << 3000 << 50 << 1 << "G1F3000\nS127\n" << 1;
        QTest::newRow("speed 8000") << 8000 << 100 << 1 << "G1F8000\nS255\n" << 1;
        // Speed is held between 50 and 8000, power between 0 and 100 percent, and passes at no
        // more than 30; the rows from here on step outside those limits.
        QTest::newRow("speed 12000 held at 8000") << 12000 << 100 << 1 << "G1F8000\nS255\n" << 1;
        QTest::newRow("speed 32767 held at 8000") << 32767 << 100 << 1 << "G1F8000\nS255\n" << 1;
        QTest::newRow("power above 100") << 3000 << 150 << 1 << "G1F3000\nS255\n" << 1;
        QTest::newRow("negative power") << 3000 << -5 << 1 << "G1F3000\nS0\n" << 1;
        QTest::newRow("speed below 50") << 10 << 100 << 1 << "G1F50\nS255\n" << 1;
        QTest::newRow("speed 0") << 0 << 100 << 1 << "G1F50\nS255\n" << 1;
        QTest::newRow("passes above 30") << 3000 << 100 << 40 << "G1F3000\nS255\n" << 30;
        // An empty head marks a row that must produce no output whatever.
        QTest::newRow("negative passes") << 3000 << 100 << -1 << QString() << 0;
    }

    void speedPowerAndPasses()
    {
        QFETCH(int, speed);
        QFETCH(int, power);
        QFETCH(int, passes);
        QFETCH(QString, head);
        QFETCH(int, blocks);
        auto p = makeParser({{"M 0 0 L 10 0"}});
        QVERIFY(p);
        Params params;
        params.add(Qt::black, speed, power, passes);
        const QStringList out = gcode(*p, params.list);
        if (head.isEmpty()) {
            QCOMPARE(out, QStringList());
            return;
        }
        QCOMPARE(out.first(), head);
        QCOMPARE(out.count(BLOCK), blocks);
        // One head, then two moves and a pass end for each pass.
        QCOMPARE(out.size(), 1 + 3 * blocks);
    }

    void numbersAsQtWritesThem()
    {
        // Many of these sit on or next to a rounding tie at two decimals. Values such as 1.005 and
        // 2.675 have no exact binary form, so the digit written depends on the stored value; 0.125
        // is exact and a true tie. Negative zero, very large numbers and infinity must also match
        // what Qt writes.
        QList<double> values{0,      3,       -0.5,     0.125,   -0.125, 2.675,  1.005,
                             -0.001, -0.005,  0.005,    0.0049,  -0.0,   99.995, 1049.995,
                             1e6,    -1e7,    123456.785, 1e300, std::numeric_limits<double>::infinity()};
        // The fixed seed gives the same values in every run, so a failing index can be reproduced.
        QRandomGenerator rng(42);
        for (int i = 0; i < 20000; ++i)
            values.append((rng.generateDouble() - 0.5) * 2200);
        // Rounding to thousandths and adding 0.005 makes values with three decimals, about one in
        // ten of which end in 5 and so lie close to a tie.
        for (int i = 0; i < 2000; ++i)
            values.append(std::round((rng.generateDouble() - 0.5) * 200000) / 1000 + 0.005);
        Line line;
        for (double v : values)
            line.append(QPointF(v, -v));
        SvgColorMap map{{QStringLiteral("#000000"), Lines{line}}};
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        // Calls the writer directly with a ready colour map, which keeps every point: the path
        // through the parser would simplify the line and drop some of them.
        const QStringList out = buildGCode(map, params.list);
        QCOMPARE(out.size(), values.size() + 2);
        for (int i = 0; i < values.size(); ++i) {
            const QString expected = QLatin1String(i == 0 ? "G0X" : "G1X")
                                     + QString::number(values[i], 'f', 2) + "Y"
                                     + QString::number(-values[i], 'f', 2) + "\n";
            QCOMPARE(out[i + 1], expected);
        }
    }

    void joiningAcrossRecords()
    {
        // 0.1 px at 25.4 dpi is 0.1 mm: records meeting closer than that merge.
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        auto touching = makeParser({{"M 0 0 L 10 0"}, {"M 10.05 0 L 20 0"}});
        // The gap is 0.05 mm. After the merge the points near x = 10 lie on a straight line and
        // are simplified away, leaving a single move to 20. The second pair is 0.2 mm apart and
        // keeps its own G0 move.
        QCOMPARE(gcode(*touching, params.list),
                 (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X20.00Y0.00\n", BLOCK}));
        auto apart = makeParser({{"M 0 0 L 10 0"}, {"M 10.2 0 L 20 0"}});
        QCOMPARE(gcode(*apart, params.list),
                 (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X10.00Y0.00\n",
                              "G0X10.20Y0.00\n", "G1X20.00Y0.00\n", BLOCK}));
    }

    void joinPolylinesRule()
    {
        Lines l{{{0, 0}, {1, 0}}, {{1.005, 0}, {2, 0}}, {{5, 5}, {6, 6}}};
        joinPolylines(l);
        // A gap of 0.005 is closed by dropping the first point of the second line, so (1.005, 0)
        // disappears and (1, 0) stays. The gap of 0.02 below is too wide to join.
        QCOMPARE(l, (Lines{{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 6}}}));
        Lines gap{{{0, 0}, {1, 0}}, {{1.02, 0}, {2, 0}}};
        joinPolylines(gap);
        QCOMPARE(gap.size(), 2);
        Lines one{{{0, 0}}};
        joinPolylines(one);
        // A list with a single polyline has no neighbour to join and must come back whole.
        QCOMPARE(one.size(), 1);
    }

    void simplifyRule_data()
    {
        QTest::addColumn<Line>("in");
        QTest::addColumn<Line>("expected");

        Line dense;
        // 201 points, 0.05 apart, of which only the two ends carry any shape.
        for (int i = 0; i <= 200; ++i)
            dense.append(QPointF(i * 0.05, 0));
        QTest::newRow("dense straight line") << dense << Line{{0, 0}, {10, 0}};
        // Together with the next row this brackets the tolerance: a point 0.09 off the straight
        // line goes, one 0.11 off stays.
        QTest::newRow("bump of 0.09") << Line{{0, 0}, {5, 0.09}, {10, 0}} << Line{{0, 0}, {10, 0}};
        QTest::newRow("bump of 0.11") << Line{{0, 0}, {5, 0.11}, {10, 0}}
                                      << Line{{0, 0}, {5, 0.11}, {10, 0}};
        // The point (5, 5) is the one dropped, although it comes first, because the end of a
        // polyline must stay exactly where it is.
        QTest::newRow("last point kept however near") << Line{{0, 0}, {5, 5}, {5, 5.01}}
                                                       << Line{{0, 0}, {5, 5.01}};
        QTest::newRow("one point") << Line{{1, 1}} << Line{{1, 1}};
        QTest::newRow("corner") << Line{{0, 0}, {10, 0}, {10, 10}} << Line{{0, 0}, {10, 0}, {10, 10}};
    }

    void simplifyRule()
    {
        QFETCH(Line, in);
        QFETCH(Line, expected);
        // The constant is a squared distance, so a plain distance passed in its place would shift
        // the limits set by the rows above.
        QCOMPARE(simplifyPolyline(in, SIMPLIFY_SQUARED_TOLERANCE), expected);
    }

    void dashedStroke()
    {
        auto p = makeParser({{"M 0 0 L 12 0", "black", "none", "5,5"}});
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        // The last dash has its end point doubled by the dash walk, yet only one move to 12 is
        // written, because the repeat is removed before output.
        QCOMPARE(gcode(*p, params.list),
                 (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X5.00Y0.00\n", "G0X10.00Y0.00\n",
                              "G1X12.00Y0.00\n", BLOCK}));
    }

    // Dash lengths are in the element's user units, drawn as long as its
    // coordinates, and the same after the item is stored and read back.
    void dashesInUserUnits_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QStringList>("moves");

        // A 30 mm line with 10 mm dashes and gaps draws 0 to 10 and 20 to 30. The first two
        // documents describe that same line in different user units, so they share these moves.
        const QStringList tenMm{"G0X0.00Y0.00\n", "G1X10.00Y0.00\n", "G0X20.00Y0.00\n",
                                "G1X30.00Y0.00\n"};
        QTest::newRow("mm document")
            << QByteArray("width=\"100mm\" height=\"20mm\" viewBox=\"0 0 100 20\"><line x1=\"0\" "
                          "y1=\"10\" x2=\"30\" y2=\"10\" stroke-dasharray=\"10,10\"/>")
            << tenMm;
        QTest::newRow("user unit of a tenth of a mm")
            << QByteArray("width=\"100mm\" height=\"20mm\" viewBox=\"0 0 1000 200\"><line x1=\"0\" "
                          "y1=\"100\" x2=\"300\" y2=\"100\" stroke-dasharray=\"100,100\"/>")
            << tenMm;
        // 10 px at 90 dpi are 2.82 mm.
        QTest::newRow("px document")
            << QByteArray("width=\"100\" height=\"20\"><line x1=\"0\" y1=\"10\" x2=\"30\" y2=\"10\" "
                          "stroke-dasharray=\"10,10\"/>")
            << QStringList{"G0X0.00Y0.00\n", "G1X2.82Y0.00\n", "G0X5.64Y0.00\n", "G1X8.47Y0.00\n"};
        // The scale doubles dashes and coordinates alike: 10 units become 20 px, which is 5.64 mm
        // at 90 dpi.
        QTest::newRow("px document, scaled element")
            << QByteArray("width=\"100\" height=\"20\"><line transform=\"scale(2)\" x1=\"0\" y1=\"5\" "
                          "x2=\"30\" y2=\"5\" stroke-dasharray=\"10,10\"/>")
            << QStringList{"G0X0.00Y0.00\n", "G1X5.64Y0.00\n", "G0X11.29Y0.00\n", "G1X16.93Y0.00\n"};
    }

    void dashesInUserUnits()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QStringList, moves);
        QTemporaryDir dir;
        const QString path = dir.filePath("dashes.svg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" " + svg + "</svg>");
        f.close();
        SvgParser p;
        QVERIFY(p.loadFile(path));
        Params params;
        params.add(Qt::black, 3000, 100, 1);
        const QStringList expected = QStringList{"G1F3000\nS255\n"} + moves + QStringList{BLOCK};
        QCOMPARE(gcode(p, params.list), expected);
        // Writing the drawing out and reading it into a second parser must give the same G-code,
        // so the dash lengths may be neither scaled again nor lost in the stored form.
        QJsonObject stored;
        p.writeData(stored);
        SvgParser reread;
        QCOMPARE(reread.readData(stored), int(RESULT_OK));
        QCOMPARE(gcode(reread, params.list), expected);
    }

    void filledShape()
    {
        settings->setFillPitch(2);
        auto p = makeParser({{"M 0 0 L 10 0 L 10 5 L 0 5 Z", "black", "red"}});
        Params params;
        // The fill colour selects the hatch and the stroke colour the outline, so red emits the
        // hatch lines and black the rectangle, in the order of the records.
        params.add(Qt::red, 3000, 100, 1).add(Qt::black, 3000, 100, 1);
        // Hatch lines at y = 2 and 4, the second entered from its nearer end.
        QCOMPARE(gcode(*p, params.list),
                 (QStringList{"G1F3000\nS255\n", "G0X0.00Y2.00\n", "G1X10.00Y2.00\n",
                              "G0X10.00Y4.00\n", "G1X0.00Y4.00\n", BLOCK, "G1F3000\nS255\n",
                              "G0X0.00Y0.00\n", "G1X10.00Y0.00\n", "G1X10.00Y5.00\n",
                              "G1X0.00Y5.00\n", "G1X0.00Y0.00\n", BLOCK}));

        settings->setEffectiveFill(false);
        // With the fill switched off, the red record keeps its head and pass end but has no moves
        // between them.
        QCOMPARE(gcode(*p, params.list).mid(0, 2), (QStringList{"G1F3000\nS255\n", BLOCK}));
    }
};

QTEST_MAIN(TestVectorGCode)
#include "tst_vectorGCode.moc"
