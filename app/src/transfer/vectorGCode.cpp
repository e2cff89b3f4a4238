#include "transfer/vectorGCode.h"

#include "common/colorParam.h"
#include "common/sysParam.h"
#include "transfer/kdTree.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <vector>

namespace {

inline double squaredDistance(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Douglas-Peucker over a plain array. Each split leaves two independent
// halves, so an explicit stack marks the same points as recursion would,
// without a recursion depth that grows with the polyline.
//
// Each split scans every point between its ends, so splits that peel off one
// point at a time cost the square of the points: a shape traced over and
// over in one polyline, or points so far out that no distance can be taken.
// The scan stops at a distance nothing can exceed, and past
// DOUGLAS_PEUCKER_WORK_PER_POINT scanned points per point the ranges still
// open keep all their points.
void markDouglasPeucker(double squaredTolerance, const QPointF *q, int start, int end, bool *marks)
{
    qint64 budget = DOUGLAS_PEUCKER_WORK_PER_POINT * (qint64(end) - start + 1);
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(start, end);
    while (!stack.empty()) {
        const int s = stack.back().first;
        const int t = stack.back().second;
        stack.pop_back();
        if (t <= s + 1)
            continue;
        budget -= t - s - 1;
        if (budget < 0) {
            std::fill(marks + s + 1, marks + t, true);
            continue;
        }
        const QPointF a = q[s];
        const QPointF b = q[t];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double len = dx * dx + dy * dy;
        int k = -1;
        double best = 0;
        for (int i = s + 1; i < t; ++i) {
            const QPointF &p = q[i];
            const double u = dx * (p.x() - a.x()) + dy * (p.y() - a.y());
            double d;
            if (u <= 0) {
                d = squaredDistance(p, a);
            } else if (u >= len) {
                d = squaredDistance(p, b);
            } else {
                const double f = u / len;
                d = squaredDistance(p, QPointF(a.x() + f * dx, a.y() + f * dy));
            }
            if (k < 0 || d > best) {
                k = i;
                best = d;
                // Infinity is never exceeded, and a first distance that is
                // not a number never is either: the first such point wins.
                if (!(best < std::numeric_limits<double>::infinity()))
                    break;
            }
        }
        if (!(best > squaredTolerance))
            continue;
        marks[k] = true;
        stack.emplace_back(k, t);
        stack.emplace_back(s, k);
    }
}

// What simplifying one polyline needs besides its points, kept from one
// polyline to the next so that the working room is allocated once.
struct SimplifyScratch {
    std::vector<QPointF> kept;
    QVector<bool> marks;
};

// The points simplifyPolyline keeps of p[0], ..., p[n - 1], appended to out.
void simplifyInto(const QPointF *p, int n, double squaredTolerance, SimplifyScratch &scratch,
                  std::vector<QPointF> &out)
{
    if (n <= 2) {
        out.insert(out.end(), p, p + n);
        return;
    }
    std::vector<QPointF> &kept = scratch.kept;
    kept.clear();
    kept.push_back(p[0]);
    int j = 0;
    for (int i = 1; i < n; ++i) {
        if (squaredDistance(p[i], p[j]) >= squaredTolerance) {
            kept.push_back(p[i]);
            j = i;
        }
    }
    if (j < n - 1)
        kept.push_back(p[n - 1]);

    const int m = int(kept.size());
    scratch.marks.fill(false, m);
    bool *marks = scratch.marks.data();
    marks[0] = true;
    marks[m - 1] = true;
    markDouglasPeucker(squaredTolerance, kept.data(), 0, m - 1, marks);
    for (int i = 0; i < m; ++i) {
        if (marks[i])
            out.push_back(kept[size_t(i)]);
    }
}

// One colour's polylines on their way to the G-code. A polyline is final
// once the next one of its colour joins it neither by addPolylineToColorMap's
// test nor by joinPolylines' test; it is simplified then, so the flattened
// points of the whole artwork never exist at once. What comes out is what
// addPolylineToColorMap, joinPolylines and simplifyPolylines make of the same
// polylines.
class ColorRoad
{
public:
    void add(const QPointF *p, int n, double squaredTolerance, SimplifyScratch &scratch)
    {
        if (n == 0)
            return;
        if (m_open) {
            const double d = squaredDistance(m_last.back(), p[0]);
            if (d < squaredTolerance || d < JOIN_SQUARED_TOLERANCE) {
                m_last.insert(m_last.end(), p + 1, p + n);
                return;
            }
            finish(scratch);
        }
        m_last.assign(p, p + n);
        m_open = true;
    }

    void finish(SimplifyScratch &scratch)
    {
        if (!m_open)
            return;
        simplifyInto(m_last.data(), int(m_last.size()), SIMPLIFY_SQUARED_TOLERANCE, scratch,
                     m_done.points);
        m_done.ends.push_back(int(m_done.points.size()));
        m_last.clear();
        m_open = false;
    }

    // How many move entries the finished polylines make: one per point.
    int moveCount() const { return int(m_done.points.size()); }
    // Appends the move entries of the finished polylines in travel order and
    // releases them.
    void takeMoves(QStringList &out);

private:
    bool m_open = false;
    std::vector<QPointF> m_last;
    ST_POLYLINE_STORE m_done;
};

int clampPasses(const ColorParam *param)
{
    return qBound(0, int(param->getProcessTimes()), VECTOR_MAX_PASSES);
}

// Writes v as QString::number(v, 'f', 2) does, without its allocations.
// Returns the length, or -1 where only the exact decimal value can decide the
// rounding (a near tie), a negative zero or a huge value: the caller then
// asks Qt.
int formatFixed2(double v, char *out)
{
    if (!(std::abs(v) < 1e6))
        return -1;
    const double scaled = v * 100.0;
    // |scaled| < 1e8: the conversions truncate exactly, and away from a near
    // tie adding a half before truncating rounds as llround does (the sum's
    // rounding error is far below the distance to the next integer).
    const double fraction = std::abs(scaled - double(static_cast<long long>(scaled)));
    if (std::abs(fraction - 0.5) < 1e-6)
        return -1;
    long long n = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (n == 0 && std::signbit(v))
        return -1;
    char digits[24];
    int len = 0;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    digits[len++] = char('0' + n % 10);
    n /= 10;
    digits[len++] = char('0' + n % 10);
    n /= 10;
    digits[len++] = '.';
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (negative)
        digits[len++] = '-';
    for (int i = 0; i < len; ++i)
        out[i] = digits[len - 1 - i];
    return len;
}

int appendNumber(double v, char *out)
{
    const int len = formatFixed2(v, out);
    if (len >= 0)
        return len;
    const QByteArray text = QString::number(v, 'f', 2).toLatin1();
    const int n = qMin(text.size(), 320);
    std::memcpy(out, text.constData(), size_t(n));
    return n;
}

// One move entry: command, "X", x, "Y", y and a line break.
void appendMove(QStringList &out, const char *command, const QPointF &p)
{
    char buf[700];
    int len = 0;
    buf[len++] = command[0];
    buf[len++] = command[1];
    buf[len++] = 'X';
    len += appendNumber(p.x(), buf + len);
    buf[len++] = 'Y';
    len += appendNumber(p.y(), buf + len);
    buf[len++] = '\n';
    out.append(QString::fromLatin1(buf, len));
}

void ColorRoad::takeMoves(QStringList &out)
{
    const int count = m_done.count();
    std::vector<QPointF> ends;
    ends.reserve(size_t(2 * count));
    for (int i = 0; i < count; ++i) {
        const QPointF *p = m_done.data(i);
        ends.push_back(p[0]);
        ends.push_back(p[m_done.length(i) - 1]);
    }
    const std::vector<ST_POLYLINE_END> order = nearestEndOrder(ends);
    for (const ST_POLYLINE_END &entry : order) {
        const QPointF *p = m_done.data(entry.index);
        const int n = m_done.length(entry.index);
        if (entry.isEnd) {
            appendMove(out, "G0", p[n - 1]);
            for (int i = n - 2; i >= 0; --i)
                appendMove(out, "G1", p[i]);
        } else {
            appendMove(out, "G0", p[0]);
            for (int i = 1; i < n; ++i)
                appendMove(out, "G1", p[i]);
        }
    }
    m_done = ST_POLYLINE_STORE();
    m_last = std::vector<QPointF>();
}

QString speedAndPower(const ColorParam *param)
{
    const int speed = qBound(VECTOR_MIN_SPEED, int(param->getSpeed()), VECTOR_MAX_SPEED);
    const int power = qBound(0, int(param->getLaserPower()), VECTOR_MAX_POWER);
    return QStringLiteral("G1F") + QString::number(double(speed), 'g', 6) + QStringLiteral("\nS")
        + QString::number(int(power * 255 / 100.0)) + QStringLiteral("\n");
}

// The G-code of the parameter records from each colour's move entries.
template <class Moves>
QStringList assembleGCode(const Moves &moves, const QList<ColorParam *> &params)
{
    int count = 0;
    for (const ColorParam *param : params) {
        if (!param)
            continue;
        const int passes = clampPasses(param);
        if (passes > 0)
            count += 1 + passes * (moves.value(param->getColor().name()).size() + 1);
    }
    QStringList out;
    out.reserve(count);
    for (const ColorParam *param : params) {
        if (!param)
            continue;
        const int passes = clampPasses(param);
        if (passes == 0)
            continue;
        out.append(speedAndPower(param));
        const QStringList colorMoves = moves.value(param->getColor().name());
        for (int p = 0; p < passes; ++p) {
            out += colorMoves;
            out.append(QStringLiteral("\n~\n"));
        }
    }
    return out;
}

} // namespace

void addPolylineToColorMap(SvgColorMap &colorMap, const SvgPolyline &polyline,
                           const QString &colorName, qreal squaredTolerance)
{
    if (polyline.isEmpty())
        return;
    auto it = colorMap.find(colorName);
    if (it == colorMap.end()) {
        colorMap.insert(colorName, SvgPolylineList{polyline});
        return;
    }
    // Read through const access: the last polyline may still share its points
    // with the caller's list, and only a join needs its own copy.
    if (squaredDistance(qAsConst(it.value()).last().constLast(), polyline.constFirst())
        < squaredTolerance) {
        // No reserve of the exact size here: joining many pieces one after
        // another would then copy the growing polyline at every join.
        SvgPolyline &last = it.value().last();
        for (int i = 1; i < polyline.size(); ++i)
            last.append(polyline.at(i));
    } else {
        it.value().append(polyline);
    }
}

void joinPolylines(SvgPolylineList &polylines)
{
    const int n = polylines.size();
    if (n < 2)
        return;
    int s = 0;
    for (int i = 1; i < n; ++i) {
        const SvgPolyline &next = polylines.at(i);
        const SvgPolyline &current = polylines.at(s);
        if (!current.isEmpty() && !next.isEmpty()
            && squaredDistance(current.constLast(), next.constFirst()) < JOIN_SQUARED_TOLERANCE) {
            SvgPolyline &target = polylines[s]; // grows geometrically, as above
            for (int j = 1; j < next.size(); ++j)
                target.append(next.at(j));
        } else {
            ++s;
            if (s != i)
                polylines[s] = polylines.at(i);
        }
    }
    polylines.erase(polylines.begin() + s + 1, polylines.end());
}

void douglasPeucker(qreal squaredTolerance, const SvgPolyline &points, int start, int end,
                    QVector<bool> &marks)
{
    const std::vector<QPointF> q(points.cbegin(), points.cend());
    markDouglasPeucker(squaredTolerance, q.data(), start, end, marks.data());
}

SvgPolyline simplifyPolyline(const SvgPolyline &polyline, qreal squaredTolerance)
{
    const int n = polyline.size();
    if (n <= 2)
        return polyline; // nothing between the ends to drop
    const std::vector<QPointF> points(polyline.cbegin(), polyline.cend());
    SimplifyScratch scratch;
    std::vector<QPointF> kept;
    simplifyInto(points.data(), n, squaredTolerance, scratch, kept);
    if (int(kept.size()) == n)
        return polyline; // every point stays: share the input instead of copying it
    SvgPolyline result;
    result.reserve(int(kept.size()));
    for (const QPointF &p : kept)
        result.append(p);
    return result;
}

QStringList buildGCode(const SvgColorMap &colorMap, const QList<ColorParam *> &params)
{
    QMap<QString, QStringList> moves;
    for (auto it = colorMap.constBegin(); it != colorMap.constEnd(); ++it) {
        QStringList entries;
        int count = 0;
        for (const SvgPolyline &polyline : it.value())
            count += polyline.size();
        entries.reserve(count);
        for (const SvgPolyline &polyline : it.value()) {
            if (polyline.isEmpty())
                continue;
            appendMove(entries, "G0", polyline.first());
            for (int i = 1; i < polyline.size(); ++i)
                appendMove(entries, "G1", polyline.at(i));
        }
        moves.insert(it.key(), entries);
    }
    return assembleGCode(moves, params);
}

// ---------------------------------------------------------------------------
// SvgParser's G-code

QStringList SvgParser::createGCode(qreal m11, qreal m12, qreal m21, qreal m22, qreal dx, qreal dy,
                                   const QList<ColorParam *> &params) const
{
    QSet<QString> wanted;
    for (const ColorParam *param : params) {
        if (param && clampPasses(param) > 0)
            wanted.insert(param->getColor().name());
    }
    if (wanted.isEmpty())
        return QStringList();

    SvgTransform frame;
    frame.setMatrix(m11, m12, m21, m22, dx, dy);

    // The stages of collectPolylines, optimizePolylines and buildGCode in one
    // pass over the records: each polyline goes to its colour's road as soon
    // as it is flattened, cut or hatched, and leaves it simplified. Colours
    // that no record burns get no road, but their dashes and hatching still
    // count against the artwork's budgets, as in collectPolylines.
    const qreal c = convertFromPx(0.1, SVG_UNIT_MM, m_dpi);
    const qreal t = c * c;
    QHash<QString, ColorRoad> roads;
    for (const QString &name : qAsConst(wanted))
        roads.insert(name, ColorRoad());
    SimplifyScratch scratch;
    ST_POLYLINE_STORE store;
    ST_POLYLINE_STORE hatch;
    ST_TOOLPATH_BUDGET dashBudget(DASH_MAX_PIECES);
    ST_TOOLPATH_BUDGET fillBudget(FILL_MAX_LINES);
    auto addAll = [&](ColorRoad *road, const SvgPolylineList &lines) {
        if (!road)
            return;
        for (const SvgPolyline &line : lines) {
            const std::vector<QPointF> points(line.cbegin(), line.cend());
            road->add(points.data(), int(points.size()), t, scratch);
        }
    };
    for (const SvgPath &path : m_paths) {
        const bool stroke = path.isStroke();
        const bool fill = path.isFill();
        if (!stroke && !fill)
            continue;
        ColorRoad *strokeRoad = nullptr;
        QList<qreal> pattern;
        if (stroke) {
            const auto it = roads.find(path.getStrokeColor().getColor().name());
            strokeRoad = it == roads.end() ? nullptr : &it.value();
            pattern = path.getDashPattern(SVG_UNIT_MM, m_dpi, static_cast<EN_SVG_UNIT>(m_unit));
        }
        const bool dashed = pattern.size() > 1;
        if (!strokeRoad && !dashed && !fill)
            continue;

        path.getPolylines(store, frame, m_dpi, t, m_bbox.minX, m_bbox.minY);
        if (dashed) {
            addAll(strokeRoad, SvgPath::applyDashPattern(store.toLists(), pattern, &dashBudget));
        } else if (strokeRoad) {
            for (int i = 0; i < store.count(); ++i)
                strokeRoad->add(store.data(i), store.length(i), t, scratch);
        }
        if (fill) {
            const auto it = roads.find(path.getFillColor().getColor().name());
            ColorRoad *fillRoad = it == roads.end() ? nullptr : &it.value();
            SvgPath::createFillLines(store, hatch, &fillBudget);
            if (fillRoad) {
                for (int i = 0; i < hatch.count(); ++i)
                    fillRoad->add(hatch.data(i), hatch.length(i), t, scratch);
            }
        }
    }
    if (dashBudget.exceeded)
        qWarning() << QStringLiteral("Too many dash pieces; dashed paths drawn solid.");
    if (fillBudget.exceeded)
        qWarning() << QStringLiteral("Too many hatch lines; filled paths left unhatched.");
    store = ST_POLYLINE_STORE();
    hatch = ST_POLYLINE_STORE();

    for (auto it = roads.begin(); it != roads.end(); ++it)
        it.value().finish(scratch);

    // As buildGCode writes it. A colour's moves are made once, where its first
    // parameter record emits them, and shared by every later pass and record.
    int count = 0;
    for (const ColorParam *param : params) {
        const int passes = param ? clampPasses(param) : 0;
        if (passes > 0) {
            const auto road = roads.constFind(param->getColor().name());
            count += 1 + passes * ((road == roads.constEnd() ? 0 : road.value().moveCount()) + 1);
        }
    }
    QStringList out;
    out.reserve(count);
    QHash<QString, QPair<int, int>> made; // colour -> its moves in out
    for (const ColorParam *param : params) {
        const int passes = param ? clampPasses(param) : 0;
        if (passes == 0)
            continue;
        out.append(speedAndPower(param));
        const QString name = param->getColor().name();
        auto range = made.constFind(name);
        int pass = 0;
        if (range == made.constEnd()) {
            const int first = out.size();
            roads[name].takeMoves(out);
            range = made.insert(name, qMakePair(first, out.size()));
            out.append(QStringLiteral("\n~\n"));
            pass = 1;
        }
        for (; pass < passes; ++pass) {
            for (int i = range.value().first; i < range.value().second; ++i) {
                const QString move = out.at(i);
                out.append(move);
            }
            out.append(QStringLiteral("\n~\n"));
        }
    }
    return out;
}

void SvgParser::collectPolylines(SvgColorMap &colorMap, const SvgTransform &frame) const
{
    const qreal c = convertFromPx(0.1, SVG_UNIT_MM, m_dpi);
    const qreal t = c * c;
    SvgPolylineList polylines;
    ST_TOOLPATH_BUDGET dashBudget(DASH_MAX_PIECES);
    ST_TOOLPATH_BUDGET fillBudget(FILL_MAX_LINES);
    for (const SvgPath &path : m_paths) {
        path.getPolylines(polylines, frame, m_dpi, t, m_bbox.minX, m_bbox.minY);
        if (path.isStroke()) {
            const QString name = path.getStrokeColor().getColor().name();
            const QList<qreal> pattern =
                path.getDashPattern(SVG_UNIT_MM, m_dpi, static_cast<EN_SVG_UNIT>(m_unit));
            if (pattern.size() > 1) {
                const SvgPolylineList pieces = SvgPath::applyDashPattern(polylines, pattern, &dashBudget);
                for (const SvgPolyline &piece : pieces)
                    addPolylineToColorMap(colorMap, piece, name, t);
            } else {
                for (const SvgPolyline &polyline : qAsConst(polylines))
                    addPolylineToColorMap(colorMap, polyline, name, t);
            }
        }
        if (path.isFill()) {
            const QString name = path.getFillColor().getColor().name();
            const SvgPolylineList lines = SvgPath::createFillLines(polylines, &fillBudget);
            for (const SvgPolyline &line : lines)
                addPolylineToColorMap(colorMap, line, name, t);
        }
    }
    // Once per artwork, however many paths were affected.
    if (dashBudget.exceeded)
        qWarning() << QStringLiteral("Too many dash pieces; dashed paths drawn solid.");
    if (fillBudget.exceeded)
        qWarning() << QStringLiteral("Too many hatch lines; filled paths left unhatched.");
}

void SvgParser::optimizePolylines(SvgColorMap &colorMap) const
{
    for (auto it = colorMap.begin(); it != colorMap.end(); ++it) {
        joinPolylines(it.value());
        simplifyPolylines(it.value());
        sortPolylinesByNearest(it.value());
    }
}

void SvgParser::simplifyPolylines(SvgPolylineList &polylines) const
{
    for (SvgPolyline &polyline : polylines)
        polyline = simplifyPolyline(polyline, SIMPLIFY_SQUARED_TOLERANCE);
}
