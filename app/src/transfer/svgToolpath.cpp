/*
 * Flattens the elements of an SvgPath into polylines, cuts polylines into dashes and fills closed
 * outlines with horizontal hatch lines. getPolylines writes mapped points into an
 * ST_POLYLINE_STORE; createFillLines sweeps scan lines through the edges of such a store, in order
 * of growing y, and writes two-point polylines into another. The overloads that take or return
 * nested lists convert and call the store versions. Dashing and hatching can share an
 * ST_TOOLPATH_BUDGET across calls: a finished result is taken off remaining, while a path over the
 * limit sets exceeded and takes nothing.
 */
#include "transfer/svgToolpath.h"

#include "common/sysParam.h"
#include "transfer/svgPath.h"

#include <QDebug>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Edges wholly above or below a scan line by more than this (mm) cannot
// cross it; they are left out of its test.
const double SCAN_EPSILON = 1e-9;
// A corner lying on a scan line counts as this much above it (mm).
const double CORNER_NUDGE = 0.001;
// Largest difference in x and in y at which a crossing counts as lying on an end of the edge.
const double ON_POINT = 1e-12;

// Tells getPolylines which elements need a start point after a close. A move brings its own start,
// and a second close has nothing to draw.
bool isDrawingElement(EN_SVG_PATH_ELE kind)
{
    switch (kind) {
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
    case SVG_PATH_ELE_A:
        return true;
    default:
        return false;
    }
}

// A dash list SVG draws dashed: finite, no negative value, not all zero, and
// long enough to be burnt as dashes.
bool isDrawableDashPattern(const QList<qreal> &pattern)
{
    if (pattern.size() < 2)
        return false;
    double period = 0;
    for (qreal v : pattern) {
        // NaN passes the v < 0 test, so it has to be caught by isfinite.
        if (!std::isfinite(v) || v < 0)
            return false;
        period += v;
    }
    // This also refuses an all-zero list, whose sum is below the minimum. applyDashPattern can
    // therefore divide by the period.
    return period >= DASH_MIN_PERIOD;
}

} // namespace

QList<QLineF> polygonToEdges(const QPolygonF &polygon)
{
    QList<QLineF> edges;
    if (polygon.size() < 2)
        return edges;
    edges.reserve(polygon.size() - 1);
    for (int i = 0; i + 1 < polygon.size(); ++i)
        edges.append(QLineF(polygon.at(i), polygon.at(i + 1)));
    return edges;
}

// Scan lines are horizontal, so the crossings of one line differ only in x.
bool pointXLessThan(const QPointF &a, const QPointF &b)
{
    return a.x() < b.x();
}

QList<QList<QPointF>> ST_POLYLINE_STORE::toLists() const
{
    QList<QList<QPointF>> lists;
    lists.reserve(count());
    for (int i = 0; i < count(); ++i) {
        QList<QPointF> line;
        line.reserve(length(i));
        const QPointF *p = data(i);
        for (int j = 0; j < length(i); ++j)
            line.append(p[j]);
        lists.append(line);
    }
    return lists;
}

void SvgPath::getPolylines(QList<QList<QPointF>> &out, const SvgTransform &frame, qreal dpi,
                           qreal tolerance, qreal originX, qreal originY) const
{
    ST_POLYLINE_STORE store;
    getPolylines(store, frame, dpi, tolerance, originX, originY);
    out = store.toLists();
}

void SvgPath::getPolylines(ST_POLYLINE_STORE &out, const SvgTransform &frame, qreal dpi,
                           qreal tolerance, qreal originX, qreal originY) const
{
    // tolerance is scaled like a squared length: with a frame scale of 2, a tolerance of 0.04
    // becomes 0.01. A zero scale leaves it as it is, since it would be the divisor.
    const qreal s = frame.maxScale();
    if (s != 0)
        tolerance /= s * s;

    const PointMapper map(m_common.transform, frame, dpi, QPointF(originX, originY));

    out.clear();
    std::vector<QPointF> &points = out.points;
    // The polyline being drawn is the tail of points from here on.
    size_t start = 0;
    // Ends the current polyline by recording where its points stop; the next one begins at that
    // index. Callers first check that the tail is not empty, so no polyline of length 0 is stored.
    auto finish = [&]() {
        out.ends.push_back(int(points.size()));
        start = points.size();
    };
    // After a close, a segment without a new move starts at the closed
    // subpath's start, as SVG draws it.
    bool afterClose = false;
    QPointF subpathStart;

    for (const PathElement &e : m_elements) {
        const EN_SVG_PATH_ELE kind = e.getType();
        // Only the first segment after a close finds the tail empty. In "M 0,0 L 10,0 L 10,10 Z L
        // 5,5" the last segment thus becomes a polyline of its own, from the mapped 0,0 to the
        // mapped 5,5. subpathStart is kept unmapped and goes through map here.
        if (afterClose && points.size() == start && isDrawingElement(kind))
            points.push_back(map(subpathStart));
        switch (kind) {
        case SVG_PATH_ELE_M:
            // A move ends an open subpath without closing it. Two moves in a row leave a polyline
            // of one point.
            if (points.size() != start)
                finish();
            points.push_back(map(e.getEndPoint()));
            afterClose = false;
            break;
        case SVG_PATH_ELE_L:
        case SVG_PATH_ELE_H:
        case SVG_PATH_ELE_V:
            points.push_back(map(e.getEndPoint()));
            break;
        case SVG_PATH_ELE_Q:
        case SVG_PATH_ELE_T:
            e.flattenQuadratic(points, map, tolerance);
            break;
        case SVG_PATH_ELE_C:
        case SVG_PATH_ELE_S:
            e.flattenCubic(points, map, tolerance);
            break;
        case SVG_PATH_ELE_A:
            e.flattenArc(points, map, tolerance);
            break;
        case SVG_PATH_ELE_Z:
            if (points.size() != start) {
                // The stored point is repeated exactly, so createFillLines finds first and last
                // equal and adds no closing edge.
                const QPointF first = points[start];
                points.push_back(first);
                finish();
                afterClose = true;
                subpathStart = e.getEndPoint();
            }
            break;
        default:
            break;
        }
    }
    // A path that does not end with a close still has its last polyline open here.
    if (points.size() != start)
        finish();
}

// Walks each polyline and lets the pattern values alternate between drawn and skipped, starting
// drawn and anew for each polyline. With the pattern 3, 2 a line from 0,0 to 9,0 gives the pieces
// 0 to 3 and 5 to 8; the last gap is cut short by the end. If the limit is passed, the polylines
// come back unchanged.
QList<QList<QPointF>> SvgPath::applyDashPattern(const QList<QList<QPointF>> &polylines,
                                                const QList<qreal> &pattern,
                                                ST_TOOLPATH_BUDGET *budget)
{
    // All zero, negative or unusable values: drawn as a solid stroke.
    if (!isDrawableDashPattern(pattern))
        return polylines;

    const int count = pattern.size();
    double period = 0;
    for (qreal v : pattern)
        period += v;
    // Without a budget only the limit per path holds.
    const qint64 limit = budget ? qMin<qint64>(DASH_MAX_PIECES_PER_PATH, budget->remaining)
                                : DASH_MAX_PIECES_PER_PATH;
    const auto overBudget = [&]() {
        if (budget)
            budget->exceeded = true;
        return polylines;
    };

    // Lengths first: each full period of the walk makes one piece per drawn
    // value, so a path far over the limit is known before it is cut.
    QVector<double> lengths;
    lengths.reserve(polylines.size());
    double fullPeriods = 0;
    for (const QList<QPointF> &p : polylines) {
        double length = 0;
        // Must measure in the same way as w in the walk below, because the estimate and maxCuts
        // are both derived from it.
        for (int j = 1; j < p.size(); ++j)
            length += std::abs(p.at(j).x() - p.at(j - 1).x()) + std::abs(p.at(j).y() - p.at(j - 1).y());
        lengths.append(length);
        fullPeriods += std::floor(length / period);
    }
    // (count + 1) / 2 is a whole-number division: 1 drawn value for a pattern of two, 2 for one of
    // four. A length of 100 with the pattern 3, 2 gives 20 periods and about 20 pieces. The
    // negated <= also refuses a NaN length, which a plain > would let through.
    if (!(fullPeriods * ((count + 1) / 2) <= double(limit)))
        return overBudget();

    QList<QList<QPointF>> result;
    for (int line = 0; line < polylines.size(); ++line) {
        const QList<QPointF> &p = polylines.at(line);
        const int n = p.size();
        if (n == 0)
            continue;
        // The pattern fits about length / period times along the polyline.
        // On huge coordinates rounding can keep the cut point from moving;
        // the walk then stops cutting instead of cutting forever.
        const double maxCuts = (lengths.at(line) / period + 2) * count;
        double cuts = 0;
        int k = 0;
        qreal r = pattern.at(0);
        bool drawn = true;
        QList<QPointF> piece{p.at(0)};
        QPointF c = p.at(0);
        int i = 1;
        for (;;) {
            qreal v = 0;
            qreal w = 0;
            // v is how much of the current value r is used up, and w is what is left of the
            // segment from c. Whole segments are consumed while r reaches past them, and their
            // ends are added to a drawn piece so that a dash bends around corners.
            while (i < n) {
                const QPointF &next = p.at(i);
                w = std::abs(next.x() - c.x()) + std::abs(next.y() - c.y());
                // A zero-length segment is passed over; cutting on it would divide 0 by 0.
                if (r > v + w || w == 0) {
                    if (drawn)
                        piece.append(next);
                    c = next;
                    ++i;
                    v += w;
                } else {
                    break;
                }
            }
            if (i >= n)
                break;
            if (!(++cuts <= maxCuts)) {
                if (drawn) {
                    for (; i < n; ++i)
                        piece.append(p.at(i));
                }
                break;
            }
            const QPointF &next = p.at(i);
            // The loop above stopped with w not 0 and r no greater than v + w, so the factor lies
            // between 0 and 1 and the cut falls on this segment. i stays, because one segment can
            // hold many cuts.
            c = c + ((r - v) / w) * (next - c);
            // The same point ends a dash or, after a gap, is the first point of the emptied piece
            // and starts the next dash.
            piece.append(c);
            if (drawn) {
                result.append(piece);
                piece.clear();
                drawn = false;
                // Tested after the append, so exactly limit pieces are still accepted.
                if (result.size() > limit)
                    return overBudget();
            } else {
                drawn = true;
            }
            // drawn flips apart from k, so an odd pattern swaps its roles in every second round,
            // as SVG does: 3, 1, 2 is drawn as dash 3, gap 1, dash 2, gap 3, dash 1, gap 2.
            k = (k + 1) % count;
            r = pattern.at(k);
        }
        if (drawn) {
            // A polyline of a single point becomes a piece of two equal points here.
            piece.append(p.at(n - 1));
            result.append(piece);
            if (result.size() > limit)
                return overBudget();
        }
    }
    if (budget)
        budget->remaining -= result.size();
    return result;
}

namespace {

// crossScanLine over plain arrays: the crossings in edge order (unsorted) and
// the edges that stay in the test, in place of edges.
void crossScanLineInto(const QLineF &scanLine, std::vector<QLineF> &edges,
                       std::vector<QLineF> &remaining, std::vector<QPointF> &crossings)
{
    // Scan lines must come in order of growing y, because only the part of a crossed edge beyond
    // the line is kept.
    remaining.clear();
    crossings.clear();
    for (const QLineF &edge : edges) {
        QPointF p1 = edge.p1();
        QPointF p2 = edge.p2();
        // Each end can be nudged once; a nudge that does not move the point
        // (huge coordinates) must not repeat forever.
        for (int attempt = 0;; ++attempt) {
            const QLineF e(p1, p2);
            QPointF h;
            if (attempt > 2 || e.intersects(scanLine, &h) != QLineF::BoundedIntersection) {
                remaining.push_back(e);
                break;
            }
            // Moving a touched corner to a smaller y keeps the number of crossings even. On the
            // scan line y = 5, a corner at 5,5 between an edge from above and one going on below
            // counts once; a tip reaching down to 5,5 counts not at all, and a tip starting there
            // counts twice.
            if (std::abs(h.x() - p1.x()) <= ON_POINT && std::abs(h.y() - p1.y()) <= ON_POINT) {
                p1.setY(p1.y() - CORNER_NUDGE);
                continue;
            }
            if (std::abs(h.x() - p2.x()) <= ON_POINT && std::abs(h.y() - p2.y()) <= ON_POINT) {
                p2.setY(p2.y() - CORNER_NUDGE);
                continue;
            }
            crossings.push_back(h);
            // Keeps the part from the crossing to the end with the greater y: an edge from 0,0 to
            // 0,10 crossed at y = 4 goes on as 0,4 to 0,10.
            remaining.push_back(QLineF(h, p1.y() < p2.y() ? p2 : p1));
            break;
        }
    }
    // Swapping hands the kept edges back and leaves the old buffer in remaining for reuse by the
    // next call.
    edges.swap(remaining);
}

} // namespace

QList<QList<QPointF>> SvgPath::createFillLines(const QList<QList<QPointF>> &polylines,
                                               ST_TOOLPATH_BUDGET *budget)
{
    ST_POLYLINE_STORE in;
    for (const QList<QPointF> &polyline : polylines) {
        in.points.insert(in.points.end(), polyline.cbegin(), polyline.cend());
        in.ends.push_back(int(in.points.size()));
    }
    ST_POLYLINE_STORE out;
    createFillLines(in, out, budget);
    return out.toLists();
}

// Puts the edges of all outlines into one sweep, so an outline inside another leaves a hole. lines
// is cleared first and stays empty whenever the area cannot be hatched or the limit is passed.
void SvgPath::createFillLines(const ST_POLYLINE_STORE &polylines, ST_POLYLINE_STORE &lines,
                              ST_TOOLPATH_BUDGET *budget)
{
    lines.clear();
    double pitch = SysParam::instance()->getFillPitch();
    if (!(pitch > 0)) {
        qDebug() << QStringLiteral("Fill pitch is not positive; nothing is hatched.");
        return;
    }
    if (pitch < FILL_MIN_PITCH)
        pitch = FILL_MIN_PITCH;

    std::vector<QLineF> edges;
    QRectF box;
    for (int i = 0; i < polylines.count(); ++i) {
        const int n = polylines.length(i);
        // Two points or fewer enclose no area.
        if (n <= 2)
            continue;
        const QPointF *p = polylines.data(i);
        for (int j = 0; j + 1 < n; ++j)
            edges.emplace_back(p[j], p[j + 1]);
        // A fill closes an open outline, as SVG fills it.
        if (p[0] != p[n - 1])
            edges.emplace_back(p[n - 1], p[0]);
        QPolygonF polygon;
        polygon.reserve(n);
        for (int j = 0; j < n; ++j)
            polygon.append(p[j]);
        box = box.united(polygon.boundingRect());
    }
    if (edges.empty())
        return;

    const double top = box.top();
    const double bottom = box.top() + box.height();
    if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(box.left())
        || !std::isfinite(box.right()) || (bottom - top) / pitch > FILL_MAX_SCAN_LINES) {
        qDebug() << QStringLiteral("Fill area cannot be hatched.");
        return;
    }

    // Edges enter the test when a scan line reaches their top and leave it
    // when the scan lines have passed their bottom; the others cannot cross.
    std::stable_sort(edges.begin(), edges.end(), [](const QLineF &a, const QLineF &b) {
        // Ordered by their smaller y, the edges can be taken in with an index that only moves
        // forward.
        return qMin(a.y1(), a.y2()) < qMin(b.y1(), b.y2());
    });
    size_t nextEdge = 0;
    std::vector<QLineF> active;
    std::vector<QLineF> remaining;
    std::vector<QPointF> crossings;
    const qint64 limit = budget ? qMin<qint64>(FILL_MAX_LINES_PER_PATH, budget->remaining)
                                : FILL_MAX_LINES_PER_PATH;
    // The scan line reaches 1 mm past the box on both sides, so crossings on the outermost edges
    // lie well inside it.
    const double left = box.left() - 1;
    const double right = box.right() + 1;

    // The box edges themselves are not scanned: from 0 to 10 with a pitch of 3 the lines are at 3,
    // 6 and 9.
    for (double y = top + pitch; y < bottom;) {
        while (nextEdge < edges.size()
               && qMin(edges[nextEdge].y1(), edges[nextEdge].y2()) <= y + SCAN_EPSILON) {
            active.push_back(edges[nextEdge]);
            ++nextEdge;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const QLineF &e) {
                                        return qMax(e.y1(), e.y2()) < y - SCAN_EPSILON;
                                    }),
                     active.end());

        crossScanLineInto(QLineF(left, y, right, y), active, remaining, crossings);
        std::sort(crossings.begin(), crossings.end(), pointXLessThan);
        const int n = int(crossings.size());
        // Crossings are paired from left to right: x = 1, 4, 6, 9 gives lines from 1 to 4 and from
        // 6 to 9. An odd number cannot be paired, so that scan line is left out.
        if (n >= 2 && n % 2 == 0) {
            if (lines.count() + n / 2 > limit) {
                if (budget)
                    budget->exceeded = true;
                // Drops the lines already made, so a path is hatched in full or not at all.
                lines.clear();
                return;
            }
            for (int i = 0; i < n; i += 2) {
                lines.points.push_back(crossings[size_t(i)]);
                lines.points.push_back(crossings[size_t(i) + 1]);
                lines.ends.push_back(int(lines.points.size()));
            }
        }

        const double next = y + pitch;
        // On huge coordinates adding the pitch may not change y, and the loop would not end.
        if (!(next > y))
            break;
        y = next;
    }
    if (budget)
        budget->remaining -= lines.count();
}

// edges is both input and output: afterwards it holds what is left for the next scan line, which
// must have a greater y. The crossings are sorted here because crossScanLineInto returns them in
// edge order.
QList<QPointF> SvgPath::crossScanLine(const QLineF &scanLine, QList<QLineF> &edges)
{
    std::vector<QLineF> current(edges.cbegin(), edges.cend());
    std::vector<QLineF> remaining;
    std::vector<QPointF> found;
    crossScanLineInto(scanLine, current, remaining, found);
    QList<QPointF> crossings;
    crossings.reserve(int(found.size()));
    for (const QPointF &p : found)
        crossings.append(p);
    std::sort(crossings.begin(), crossings.end(), pointXLessThan);
    edges.clear();
    edges.reserve(int(current.size()));
    for (const QLineF &e : current)
        edges.append(e);
    return crossings;
}
