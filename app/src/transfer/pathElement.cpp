/*
 * Holds one SVG path element and turns it into a bounding box, path text, JSON or a flattened run
 * of points. The setters and readJson fill the storages, and the other methods choose what to read
 * from the current kind. The first point, quadratic or cubic placed goes into a fixed inline slot;
 * later ones share one array with the arc's cubics, in a fixed order from which the offsets are
 * computed. Changing the kind does not release earlier storages, so readers check the kind as well
 * as the flags. Flattening splits curves in the element's own coordinates and maps only the points
 * it outputs.
 */
#include "transfer/pathElement.h"

#include <QJsonArray>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Pieces at depths 0 to 18 are still tested for flatness; deeper ones are dropped without adding a
// point. This bounds the recursion for a curve that never passes the test.
const int kMaxSubdivisionDepth = 18;
const double kTwoPi = 6.283185307179586;
const double kDegToRad = 0.017453292519943295;
// A quarter turn plus a little, so that a quarter arc takes exactly one cubic.
const double kArcSegmentAngle = 1.5717963267948964;

// A plain range check, so it relies on the enumerators running without gaps from NONE to Z. It is
// needed because readJson stores whatever number it finds as the kind.
bool isKnownKind(int kind)
{
    return kind >= SVG_PATH_ELE_NONE && kind <= SVG_PATH_ELE_Z;
}

// NONE counts as a point kind, so an element without a command is still written and read back with
// a point.
bool isPointKind(int kind)
{
    return (kind >= SVG_PATH_ELE_NONE && kind <= SVG_PATH_ELE_V) || kind == SVG_PATH_ELE_Z;
}

// Compares exactly, because QPointF's own == is fuzzy and could take a tiny but real curve for a
// collapsed one.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// Writes v as QString::arg(double) does by default (six significant digits
// as printf's %g chooses them, the C locale, an exponent of two digits at
// least), without its allocations. Returns the length, or -1 where only the
// exact decimal value can decide the rounding (a near tie: Qt rounds an exact
// one up), for a negative zero, and past 1e-15 to 1e15 (or not finite): the
// caller then asks Qt.
int formatSignificant6(double v, char *out)
{
    if (v == 0) {
        if (std::signbit(v))
            return -1;
        out[0] = '0';
        return 1;
    }
    const double a = std::abs(v);
    // Written as a negated range so that NaN, which fails both comparisons, is turned away too.
    if (!(a >= 1e-15 && a < 1e15))
        return -1;
    // Powers of ten up to 1e22 are exact doubles. The smallest accepted value, 1e-15, needs an
    // index of about 20, so the table is not overrun even if the first exponent is one off.
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // a scaled to six digits before the point: one rounding of an exact power
    // of ten, so the scaled value is off by less than 1e-9.
    const auto scaled = [a](int exponent) {
        const int k = 5 - exponent;
        return k >= 0 ? a * kPowers[k] : a / kPowers[-k];
    };
    // The logarithm can round across a power of ten, so the exponent is only a first guess. It is
    // moved by one if the scaled value lacks exactly six digits before the point. For 1234.5 the
    // exponent is 3 and s is 123450.
    int exponent = int(std::floor(std::log10(a)));
    double s = scaled(exponent);
    if (s < 100000)
        s = scaled(--exponent);
    else if (s >= 1000000)
        s = scaled(++exponent);
    const double whole = std::floor(s);
    // The margin of 1e-6 is far wider than the scaling error, so outside it the rounding direction
    // is certain.
    if (std::abs(s - whole - 0.5) < 1e-6)
        return -1;
    long digits = long(whole) + (s - whole > 0.5 ? 1 : 0);
    // Rounding up can carry into a seventh digit: 999999.7 becomes 1000000, is cut back to 100000
    // with exponent 6, and is written as 1e+06.
    if (digits >= 1000000) {
        digits /= 10;
        ++exponent;
    }
    char d[6];
    for (int i = 5; i >= 0; --i, digits /= 10)
        d[i] = char('0' + digits % 10);
    int kept = 6; // the digits that stay, trailing zeros dropped
    while (kept > 1 && d[kept - 1] == '0')
        --kept;

    int len = 0;
    if (v < 0)
        out[len++] = '-';
    // The %g rule for six digits: exponent form below 1e-4 and from 1e6 up, judged on the exponent
    // after rounding.
    if (exponent < -4 || exponent >= 6) {
        out[len++] = d[0];
        if (kept > 1) {
            out[len++] = '.';
            for (int i = 1; i < kept; ++i)
                out[len++] = d[i];
        }
        out[len++] = 'e';
        out[len++] = exponent < 0 ? '-' : '+';
        const int e = std::abs(exponent);
        // Two digits are enough, since the accepted range keeps the exponent well under 100.
        out[len++] = char('0' + e / 10);
        out[len++] = char('0' + e % 10);
    } else if (exponent >= 0) {
        // Runs past kept on purpose, because zeros before the point must stay: 1200 keeps only the
        // digits 1 and 2 but prints d[0] to d[3].
        for (int i = 0; i <= exponent; ++i)
            out[len++] = d[i];
        if (kept > exponent + 1) {
            out[len++] = '.';
            for (int i = exponent + 1; i < kept; ++i)
                out[len++] = d[i];
        }
    } else {
        out[len++] = '0';
        out[len++] = '.';
        // Adds the zeros between the point and the first digit: 0.00123 has exponent -3 and gets
        // two.
        for (int i = -1; i > exponent; --i)
            out[len++] = '0';
        for (int i = 0; i < kept; ++i)
            out[len++] = d[i];
    }
    return len;
}

void appendNumber(QByteArray &out, double v)
{
    // The longest result takes 12 characters, as in -0.000123456 or -1.23456e-05. The text is not
    // null-terminated, so it must be appended by its length.
    char text[24];
    const int len = formatSignificant6(v, text);
    if (len >= 0)
        out.append(text, len);
    else
        out.append(QStringLiteral("%1").arg(v).toLatin1());
}

void appendPair(QByteArray &out, const QPointF &p)
{
    appendNumber(out, p.x());
    out.append(',');
    appendNumber(out, p.y());
}

// A command letter and its points, each after a space.
void appendCommand(QByteArray &out, char command, const QPointF *points, int count)
{
    out.append(command);
    for (int i = 0; i < count; ++i) {
        out.append(' ');
        appendPair(out, points[i]);
    }
}

void widen(ST_SVG_BBOX *box, const QPointF &p)
{
    box->minX = qMin(box->minX, p.x());
    box->minY = qMin(box->minY, p.y());
    box->maxX = qMax(box->maxX, p.x());
    box->maxY = qMax(box->maxY, p.y());
}

// The Bernstein form of one coordinate, with t running from 0 at p0 to 1 at p3.
double cubicAt(double t, double p0, double p1, double p2, double p3)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Extremes of one axis of a cubic, where its derivative is zero inside (0, 1).
void cubicAxisBounds(double p0, double p1, double p2, double p3, double *lo, double *hi)
{
    *lo = qMin(p0, p3);
    *hi = qMax(p0, p3);
    // The derivative over 3 is alpha t^2 + beta t + gamma. Taken from the
    // differences of the points, alpha is exactly 0 for a symmetric cubic or
    // quadratic, whose extremum is then the root of a linear equation; for
    // other raised quadratics it is rounding noise around 0.
    const double d0 = p1 - p0;
    const double d1 = p2 - p1;
    const double d2 = p3 - p2;
    const double alpha = d0 - 2 * d1 + d2;
    const double beta = 2 * (d1 - d0);
    const double gamma = d0;
    double candidates[2];
    int count = 0;
    if (alpha != 0) {
        // A negative discriminant means the derivative has no real root, so the axis runs one way
        // and the end points already bound it.
        const double disc = beta * beta - 4 * alpha * gamma;
        if (disc >= 0) {
            // The form without cancellation: an alpha that is only rounding
            // noise still gives the linear root as the second candidate.
            const double q = -0.5 * (beta + std::copysign(std::sqrt(disc), beta));
            // q is zero only when beta and alpha x gamma are both zero. The double root is then at
            // t = 0, an end point that is already counted, so skipping it loses nothing and avoids
            // dividing by zero.
            if (q != 0) {
                candidates[count++] = q / alpha;
                candidates[count++] = gamma / q;
            }
        }
    } else if (beta != 0) {
        // For the values 0, 3, 3, 0 alpha is 0, beta -6 and gamma 3, so t is 0.5 and the extreme
        // is 2.25, not the control value 3.
        candidates[count++] = -gamma / beta;
    }
    for (int i = 0; i < count; ++i) {
        const double t = candidates[i];
        // Roots outside the open interval lie on the curve's extension and would enlarge the box
        // wrongly. A NaN candidate fails the test as well.
        if (t > 0 && t < 1) {
            const double v = cubicAt(t, p0, p1, p2, p3);
            *lo = qMin(*lo, v);
            *hi = qMax(*hi, v);
        }
    }
}

// The two axes are solved separately, which gives the box of the curve itself, not the larger box
// of its control points.
ST_SVG_BBOX cubicBox(const PathElement::Cubic &c)
{
    ST_SVG_BBOX box;
    cubicAxisBounds(c[0].x(), c[1].x(), c[2].x(), c[3].x(), &box.minX, &box.maxX);
    cubicAxisBounds(c[0].y(), c[1].y(), c[2].y(), c[3].y(), &box.minY, &box.maxY);
    return box;
}

QJsonObject pointObject(const QPointF &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("Point_X"), p.x());
    o.insert(QStringLiteral("Point_Y"), p.y());
    return o;
}

QJsonObject numberedPoint(int n, const QPointF &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("Point_No"), n);
    o.insert(QStringLiteral("Point_X"), p.x());
    o.insert(QStringLiteral("Point_Y"), p.y());
    return o;
}

QPointF readPoint(const QJsonObject &o)
{
    return QPointF(o.value(QStringLiteral("Point_X")).toDouble(),
                   o.value(QStringLiteral("Point_Y")).toDouble());
}

// Places numbered point objects into pts[0..count-1] by their "Point_No".
template <size_t N>
void readNumberedPoints(const QJsonArray &array, std::array<QPointF, N> *pts)
{
    // The order in the array does not matter. Numbers outside 1 to N, including the 0 that a
    // missing or non-numeric value yields, are ignored; a repeated number overwrites the earlier
    // point, and a missing one leaves the caller's value.
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        const int no = o.value(QStringLiteral("Point_No")).toInt();
        if (no >= 1 && no <= static_cast<int>(N))
            (*pts)[no - 1] = readPoint(o);
    }
}

template <size_t N>
QJsonArray writeNumberedPoints(const std::array<QPointF, N> &pts)
{
    QJsonArray array;
    for (size_t i = 0; i < N; ++i)
        array.append(numberedPoint(static_cast<int>(i) + 1, pts[i]));
    return array;
}


QPointF mid(const QPointF &a, const QPointF &b)
{
    return QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
}

// These two overloads let the same flattening templates fill either a QList or a std::vector.
inline void appendPoint(QList<QPointF> &out, const QPointF &p)
{
    out.append(p);
}

inline void appendPoint(std::vector<QPointF> &out, const QPointF &p)
{
    out.push_back(p);
}

// The sides of the flatness tests: the squared chord, and the squared
// deviation of the control points from the chord.
void quadraticTerms(const QPointF *p, double *chord, double *deviation)
{
    const double dx = p[2].x() - p[0].x();
    const double dy = p[2].y() - p[0].y();
    // The cross product equals the chord length times the control point's distance from the chord
    // line. With both sides squared the chord length cancels, so the test means distance squared
    // <= 5 x tolerance. For (0,0), (5,1), (10,0) both terms are 100, which is just flat at a
    // tolerance of 0.2.
    const double c = dy * (p[1].x() - p[2].x()) - dx * (p[1].y() - p[2].y());
    *chord = dx * dx + dy * dy;
    *deviation = c * c;
}

void cubicTerms(const QPointF *p, double *chord, double *deviation)
{
    const double dx = p[3].x() - p[0].x();
    const double dy = p[3].y() - p[0].y();
    const double d1 = dy * (p[1].x() - p[3].x()) - dx * (p[1].y() - p[3].y());
    const double d2 = dy * (p[2].x() - p[3].x()) - dx * (p[2].y() - p[3].y());
    // Adds both control points' distances, each times the chord length, so the limit applies to
    // their sum. The absolute values keep controls on opposite sides of the chord, as in an S
    // shape, from cancelling out.
    const double d = std::fabs(d1) + std::fabs(d2);
    *chord = dx * dx + dy * dy;
    *deviation = d * d;
}

// Whether a piece is flat: chord x 5 x tolerance above the deviation (or
// equal to it, unless strict). A piece reaching beyond about 1e77 px
// overflows these squares, and an infinite side would pass a piece as flat
// that is nowhere near it, cutting a far curve into points by the hundred
// thousand: the test is then taken on the points scaled by a power of two,
// which is exact, and the scale put back on the deviation's side.
template <class Terms>
bool isFlat(const QPointF *p, int n, double tolerance, bool strict, Terms terms)
{
    double chord = 0;
    double deviation = 0;
    terms(p, &chord, &deviation);
    double lhs = chord * (5 * tolerance);
    double rhs = deviation;
    // Zero or non-finite coordinates cannot be rescaled, so for those the sides are compared as
    // first computed.
    if (!std::isfinite(lhs) || !std::isfinite(rhs)) {
        double largest = 0;
        for (int i = 0; i < n; ++i)
            largest = std::max({largest, std::fabs(p[i].x()), std::fabs(p[i].y())});
        if (largest > 0 && std::isfinite(largest)) {
            // One more than the binary exponent of the largest coordinate, so every scaled
            // coordinate is below 1 in size and its products cannot overflow.
            const int e = std::ilogb(largest) + 1;
            QPointF scaled[4];
            for (int i = 0; i < n; ++i)
                scaled[i] = QPointF(std::ldexp(p[i].x(), -e), std::ldexp(p[i].y(), -e));
            terms(scaled, &chord, &deviation);
            lhs = chord * (5 * tolerance);
            // Scaling by 2^-e shrinks the squared chord by 2^(2e) but the deviation, a product of
            // four lengths, by 2^(4e). Multiplying by 2^(2e) makes the sides comparable again. If
            // this overflows to infinity, the piece counts as not flat, which is the right answer.
            rhs = std::ldexp(deviation, 2 * e);
        }
    }
    return strict ? lhs > rhs : lhs >= rhs;
}

template <class Out>
void subdivideQuadratic(Out &out, const PointMapper &map, qreal tolerance, const QPointF &p0,
                        const QPointF &p1, const QPointF &p2, int depth)
{
    if (depth > kMaxSubdivisionDepth)
        return;
    // De Casteljau's halving: m is the curve's point at t = 0.5, and p0, m01, m and m, m12, p2 are
    // the two halves.
    const QPointF m01 = mid(p0, p1);
    const QPointF m12 = mid(p1, p2);
    const QPointF m = mid(m01, m12);
    const QPointF piece[] = {p0, p1, p2};
    // Equality counts as flat, so a quadratic that ends where it starts, with 0 on both sides,
    // stops here. Its midpoint is the tip of the out-and-back stroke, so that one point is enough.
    if (isFlat(piece, 3, tolerance, false, quadraticTerms)) {
        // Only the middle of a flat piece is output, never its ends; the caller adds the ends of
        // the whole curve.
        appendPoint(out, map(m));
        return;
    }
    // The first half must go before the second, so that the points come out in drawing order.
    subdivideQuadratic(out, map, tolerance, p0, m01, m, depth + 1);
    subdivideQuadratic(out, map, tolerance, m, m12, p2, depth + 1);
}

template <class Out>
void subdivideCubic(Out &out, const PointMapper &map, qreal tolerance, const QPointF &p0,
                    const QPointF &p1, const QPointF &p2, const QPointF &p3, int depth)
{
    if (depth > kMaxSubdivisionDepth)
        return;
    // A cubic collapsed to one point is never flat and splits into copies of
    // itself, so the full recursion would add nothing: skip it.
    if (samePoint(p0, p1) && samePoint(p1, p2) && samePoint(p2, p3))
        return;
    const QPointF m01 = mid(p0, p1);
    const QPointF m12 = mid(p1, p2);
    const QPointF m23 = mid(p2, p3);
    const QPointF m012 = mid(m01, m12);
    const QPointF m123 = mid(m12, m23);
    const QPointF m = mid(m012, m123);
    const QPointF piece[] = {p0, p1, p2, p3};
    // The strict test keeps a closed loop from counting as flat: when start and end coincide both
    // sides are 0, and the loop has to be split to show its shape.
    if (isFlat(piece, 4, tolerance, true, cubicTerms)) {
        appendPoint(out, map(m));
        return;
    }
    // The left half uses the outer averages next to p0 and the right half those next to p3. Both
    // share m, so no gap opens between them.
    subdivideCubic(out, map, tolerance, p0, m01, m012, m, depth + 1);
    subdivideCubic(out, map, tolerance, m, m123, m23, p3, depth + 1);
}

template <class Out>
void flattenOneQuadratic(Out &out, const PointMapper &map, qreal tolerance, const QPointF *q)
{
    // Adds the exact start and end around the subdivided middle, so even a curve that is flat at
    // once gives three points.
    appendPoint(out, map(q[0]));
    subdivideQuadratic(out, map, tolerance, q[0], q[1], q[2], 0);
    appendPoint(out, map(q[2]));
}

template <class Out>
void flattenOneCubic(Out &out, const PointMapper &map, qreal tolerance, const QPointF *c)
{
    // Both ends are output for each cubic, so cubics chained one after another repeat their shared
    // point.
    appendPoint(out, map(c[0]));
    subdivideCubic(out, map, tolerance, c[0], c[1], c[2], c[3], 0);
    appendPoint(out, map(c[3]));
}

} // namespace

// Meant for the three fixed-size storages only; any other value falls through to the cubic flag.
quint8 PathElement::inlineFlag(quint8 has)
{
    return has == HAS_POINT ? INLINE_POINT : has == HAS_QUADRATIC ? INLINE_QUADRATIC : INLINE_CUBIC;
}

int PathElement::storageSize(quint8 has)
{
    return has == HAS_POINT ? 1 : has == HAS_QUADRATIC ? 3 : 4;
}

// True for a storage that exists but found the inline slot taken, and so lives in m_extra.
bool PathElement::isSpare(quint8 has) const
{
    return (m_flags & has) && !(m_flags & inlineFlag(has));
}

// Spare storages lie in m_extra in the order point, quadratic, cubic, whatever order they were set
// in. With an inline cubic and a spare point and quadratic, the quadratic starts at 1 and the arc
// at 4.
int PathElement::spareOffset(quint8 has) const
{
    int offset = 0;
    for (quint8 before : {quint8(HAS_POINT), quint8(HAS_QUADRATIC), quint8(HAS_CUBIC)}) {
        if (before == has)
            break;
        if (isSpare(before))
            offset += storageSize(before);
    }
    return offset;
}

// Also the index of the first arc point, since the arc's cubics follow the spare storages.
int PathElement::spareSize() const
{
    return spareOffset(HAS_CUBIC) + (isSpare(HAS_CUBIC) ? 4 : 0);
}

// Null when the element has no such storage. A pointer into m_extra is valid only until that array
// is next resized or inserted into.
const QPointF *PathElement::storage(quint8 has) const
{
    if (!(m_flags & has))
        return nullptr;
    if (m_flags & inlineFlag(has))
        return m_inline.data();
    return m_extra.constData() + spareOffset(has);
}

QPointF *PathElement::storage(quint8 has)
{
    if (!(m_flags & has))
        return nullptr;
    if (m_flags & inlineFlag(has))
        return m_inline.data();
    return m_extra.data() + spareOffset(has);
}

// Returns room for the storage, creating it on first use. Repeated sets overwrite the same points,
// so m_extra does not grow with each call.
QPointF *PathElement::place(quint8 has, int size)
{
    if (QPointF *existing = storage(has))
        return existing;
    if (!(m_flags & INLINE_ANY)) {
        m_flags |= has | inlineFlag(has);
        return m_inline.data();
    }
    const int offset = spareOffset(has);
    // Inserting at the offset, not appending, pushes later storages and any arc points back and
    // keeps the order that spareOffset and arcPoints count on.
    m_extra.insert(offset, size, QPointF());
    m_flags |= has;
    return m_extra.data() + offset;
}

int PathElement::arcCount() const
{
    // The count is not stored: whatever follows the spare storages is the arc, four points per
    // cubic. Code that appends arc points must therefore add them in fours.
    return hasArc() ? (m_extra.size() - spareSize()) / 4 : 0;
}

// Never null-checked by callers; they read only as many cubics as arcCount() reports.
const QPointF *PathElement::arcPoints() const
{
    return m_extra.constData() + spareSize();
}

// Gives (0,0) when no point is stored; hasPoint() tells that apart from a real point at the
// origin.
QPointF PathElement::getPoint() const
{
    const QPointF *p = storage(HAS_POINT);
    return p ? p[0] : QPointF();
}

PathElement::Quadratic PathElement::getQuadratic() const
{
    const QPointF *q = storage(HAS_QUADRATIC);
    return q ? Quadratic{{q[0], q[1], q[2]}} : Quadratic();
}

PathElement::Cubic PathElement::getCubic() const
{
    const QPointF *c = storage(HAS_CUBIC);
    return c ? Cubic{{c[0], c[1], c[2], c[3]}} : Cubic();
}

QList<PathElement::Cubic> PathElement::getArc() const
{
    QList<Cubic> arc;
    const int n = arcCount();
    arc.reserve(n);
    const QPointF *p = arcPoints();
    for (int i = 0; i < n; ++i, p += 4)
        arc.append(Cubic{{p[0], p[1], p[2], p[3]}});
    return arc;
}

QPointF PathElement::getEndPoint() const
{
    if (m_kind == SVG_PATH_ELE_M || m_kind == SVG_PATH_ELE_L || m_kind == SVG_PATH_ELE_H
        || m_kind == SVG_PATH_ELE_V || m_kind == SVG_PATH_ELE_Z)
        return getPoint();
    return QPointF();
}

// Only the point is replaced. A quadratic, cubic or arc set earlier stays stored, and transform()
// keeps moving it.
void PathElement::setPoint(EN_SVG_PATH_ELE kind, const QPointF &p)
{
    m_kind = kind;
    place(HAS_POINT, 1)[0] = p;
}

void PathElement::setQuadratic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control,
                               const QPointF &end)
{
    m_kind = kind;
    QPointF *q = place(HAS_QUADRATIC, 3);
    q[0] = start;
    q[1] = control;
    q[2] = end;
}

void PathElement::setCubic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control1,
                           const QPointF &control2, const QPointF &end)
{
    m_kind = kind;
    QPointF *c = place(HAS_CUBIC, 4);
    c[0] = start;
    c[1] = control1;
    c[2] = control2;
    c[3] = end;
}

// Converts an SVG arc to cubics by finding its centre on the unit circle. Returns false when no
// finite angle results; the element is then already of the given kind and its former arc is gone.
bool PathElement::setArc(EN_SVG_PATH_ELE kind, const QPointF &from, const QPointF &to,
                         const QPointF &radii, const qreal &rotation, bool largeArc, bool sweep)
{
    m_kind = kind;
    m_flags |= HAS_ARC;
    // Drops the cubics of an earlier arc but keeps the spare storages in front of them.
    m_extra.resize(spareSize());

    const double x1 = from.x();
    const double y1 = from.y();
    const double x2 = to.x();
    const double y2 = to.y();
    double rx = radii.x();
    double ry = radii.y();
    const double phi = rotation * kDegToRad;

    // The arc is fitted on the unit circle: toUnit maps the ellipse onto it,
    // fromUnit maps back.
    std::function<QPointF(double, double)> toUnit;
    std::function<QPointF(double, double)> fromUnit;

    // An unrotated ellipse needs only a scale per axis, and a circle looks the same at any
    // rotation: with rx == ry both a and e reduce to the radius.
    if (rotation == 0 || rx == ry) {
        const double lambda = ((x1 - x2) / 2) * ((x1 - x2) / 2) / (rx * rx)
            + ((y1 - y2) / 2) * ((y1 - y2) / 2) / (ry * ry);
        // Lambda above 1 means the radii are too short to span the end points, so both grow until
        // the chord is a diameter. From (0,0) to (10,0) with radii 3, lambda is 25/9 and the radii
        // become 5.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double a = std::sqrt((rx * std::cos(phi)) * (rx * std::cos(phi))
                                   + (ry * std::sin(phi)) * (ry * std::sin(phi)));
        const double e = std::sqrt((rx * std::sin(phi)) * (rx * std::sin(phi))
                                   + (ry * std::cos(phi)) * (ry * std::cos(phi)));
        toUnit = [a, e](double x, double y) { return QPointF(x / a, y / e); };
        fromUnit = [a, e](double u, double v) { return QPointF(a * u, e * v); };
    } else {
        // A rotated ellipse: undo the x-axis rotation before scaling to the unit circle.
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double hx = (x1 - x2) / 2;
        const double hy = (y1 - y2) / 2;
        // Half the chord, turned by -phi into the ellipse's own axes, where the same radius check
        // applies.
        const double x1p = cosPhi * hx + sinPhi * hy;
        const double y1p = -sinPhi * hx + cosPhi * hy;
        const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        toUnit = [=](double x, double y) {
            return QPointF((cosPhi * x + sinPhi * y) / rx, (-sinPhi * x + cosPhi * y) / ry);
        };
        fromUnit = [=](double u, double v) {
            return QPointF(cosPhi * rx * u - sinPhi * ry * v, sinPhi * rx * u + cosPhi * ry * v);
        };
    }

    const QPointF p1 = toUnit(x1, y1);
    const QPointF p2 = toUnit(x2, y2);
    const double du = p2.x() - p1.x();
    const double dv = p2.y() - p1.y();
    // The distance from the chord's middle to the centre, in chord lengths. When the chord is a
    // diameter, rounding can push the value just below zero, so it is clamped before the root.
    double s = std::sqrt(qMax(0.0, 1 / (du * du + dv * dv) - 0.25));
    // Two unit circles pass through both points, and the flags choose the centre. From (1,0) to
    // (0,1) with radii 1, sweep set and largeArc clear, s is 0.5 and the centre (0,0); equal flags
    // would give (1,1).
    if (sweep == largeArc)
        s = -s;
    const double cu = (p1.x() + p2.x()) / 2 - s * dv;
    const double cv = (p1.y() + p2.y()) / 2 + s * du;

    const double theta1 = std::atan2(p1.y() - cv, p1.x() - cu);
    const double theta2 = std::atan2(p2.y() - cv, p2.x() - cu);
    double delta = theta2 - theta1;
    // atan2 gives angles within one turn, so the difference may run the wrong way round. Adding or
    // taking off a full turn makes it positive with sweep and negative without.
    if (delta < 0 && sweep)
        delta += kTwoPi;
    else if (delta > 0 && !sweep)
        delta -= kTwoPi;
    // Coincident end points end up here: the division by a zero chord makes the centre, and so the
    // angle, NaN.
    if (!std::isfinite(delta))
        return false;

    // A quarter turn gives 1 cubic, a half turn 2 and a three-quarter turn 3.
    const int n = static_cast<int>(std::ceil(std::fabs(delta) / kArcSegmentAngle));
    m_extra.reserve(m_extra.size() + 4 * n);
    // The first cubic starts at the given point itself. Later starts reuse the previous computed
    // end, so neighbouring cubics join without a gap.
    QPointF start = from;
    for (int i = 1; i <= n; ++i) {
        const double a = theta1 + ((i - 1) * delta) / n;
        const double b = theta1 + (i * delta) / n;
        // The length of the control arms along the tangents, about 0.5523 for a quarter turn. It
        // turns negative with the angle, so the same formulas serve both directions.
        const double kappa = 4.0 / 3.0 * std::tan((b - a) / 4);
        if (!std::isfinite(kappa))
            return false;
        const QPointF c1 = fromUnit(cu + std::cos(a) - kappa * std::sin(a),
                                    cv + std::sin(a) + kappa * std::cos(a));
        const QPointF c2 = fromUnit(cu + std::cos(b) + kappa * std::sin(b),
                                    cv + std::sin(b) - kappa * std::cos(b));
        const QPointF end = fromUnit(cu + std::cos(b), cv + std::sin(b));
        m_extra.append(start);
        m_extra.append(c1);
        m_extra.append(c2);
        m_extra.append(end);
        start = end;
    }
    return true;
}

// Scales about origin, then shifts by offset: with origin x 10, sx 2 and offset 1, x = 13 becomes
// 17. Every stored point moves, also those of storages the current kind does not use.
void PathElement::transform(QPointF origin, QPointF offset, qreal sx, qreal sy)
{
    if (!isKnownKind(m_kind))
        return;
    auto move = [&](QPointF &p) {
        p = origin + QPointF(sx * (p.x() - origin.x()), sy * (p.y() - origin.y())) + offset;
    };
    // Counts the inline points in use; the remaining slots hold nothing and are left alone.
    const int inlined = (m_flags & INLINE_POINT) ? 1 : (m_flags & INLINE_QUADRATIC) ? 3
                                                       : (m_flags & INLINE_CUBIC) ? 4 : 0;
    for (int i = 0; i < inlined; ++i)
        move(m_inline[size_t(i)]);
    // The spare storages and the arc's points.
    for (QPointF &p : m_extra)
        move(p);
}

// On false, for a null box, a kind without a box or a missing storage, *box is left untouched.
bool PathElement::getBBox(ST_SVG_BBOX *box) const
{
    if (!box)
        return false;
    switch (m_kind) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Z: {
        if (!hasPoint())
            return false;
        const QPointF p = getPoint();
        box->minX = box->maxX = p.x();
        box->minY = box->maxY = p.y();
        return true;
    }
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T: {
        const QPointF *q = storage(HAS_QUADRATIC);
        if (!q)
            return false;
        // Raised to the equivalent cubic.
        const QPointF c1 = q[0] + 2.0 / 3.0 * (q[1] - q[0]);
        // The same as q[2] + 2/3 (q[1] - q[2]). For (0,0), (3,3), (6,0) the controls are (2,2) and
        // (4,2), and the box reaches y = 1.5.
        const QPointF c2 = c1 + (q[2] - q[0]) / 3.0;
        *box = cubicBox(Cubic{{q[0], c1, c2, q[2]}});
        return true;
    }
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S: {
        const QPointF *c = storage(HAS_CUBIC);
        if (!c)
            return false;
        *box = cubicBox(Cubic{{c[0], c[1], c[2], c[3]}});
        return true;
    }
    case SVG_PATH_ELE_A: {
        const int n = arcCount();
        if (n == 0)
            return false;
        const QPointF *a = arcPoints();
        ST_SVG_BBOX result = cubicBox(Cubic{{a[0], a[1], a[2], a[3]}});
        for (int i = 1; i < n; ++i) {
            const QPointF *c = a + 4 * i;
            const ST_SVG_BBOX b = cubicBox(Cubic{{c[0], c[1], c[2], c[3]}});
            // Widening by two opposite corners of each cubic's box is enough to take in the whole
            // of it.
            widen(&result, QPointF(b.minX, b.minY));
            widen(&result, QPointF(b.maxX, b.maxY));
        }
        *box = result;
        return true;
    }
    default:
        return false;
    }
}

QString PathElement::toPathString() const
{
    QByteArray text;
    appendPathString(text);
    return QString::fromLatin1(text);
}

// Commands are absolute and leave out the start point, so the text is right only after the element
// that ends there. A curve whose storage is missing adds nothing.
void PathElement::appendPathString(QByteArray &out) const
{
    const QPointF p = getPoint();
    const QPointF *q = storage(HAS_QUADRATIC);
    const QPointF *c = storage(HAS_CUBIC);
    switch (m_kind) {
    case SVG_PATH_ELE_M:
        appendCommand(out, 'M', &p, 1);
        return;
    case SVG_PATH_ELE_L:
        appendCommand(out, 'L', &p, 1);
        return;
    case SVG_PATH_ELE_H:
        out.append("H ");
        appendNumber(out, p.x());
        return;
    case SVG_PATH_ELE_V:
        out.append("V ");
        appendNumber(out, p.y());
        return;
    case SVG_PATH_ELE_Q:
        if (q)
            appendCommand(out, 'Q', q + 1, 2);
        return;
    case SVG_PATH_ELE_T:
        // Only the end is written, since T implies its control point by reflecting the previous
        // one.
        if (q)
            appendCommand(out, 'T', q + 2, 1);
        return;
    case SVG_PATH_ELE_C:
        if (c)
            appendCommand(out, 'C', c + 1, 3);
        return;
    case SVG_PATH_ELE_S:
        // Skips the start and the first control point, which S takes by reflection from the
        // preceding command.
        if (c)
            appendCommand(out, 'S', c + 2, 2);
        return;
    case SVG_PATH_ELE_A: {
        if (!hasArc())
            return;
        const int n = arcCount();
        const QPointF *a = arcPoints();
        // An arc is written as its fitted cubics, not as an A command, with spaces only between
        // them.
        for (int i = 0; i < n; ++i, a += 4) {
            if (i > 0)
                out.append(' ');
            appendCommand(out, 'C', a + 1, 3);
        }
        return;
    }
    case SVG_PATH_ELE_Z:
        out.append('Z');
        return;
    default:
        return;
    }
}

void PathElement::writeJson(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("PathElement_Type"), m_kind);
    if (isPointKind(m_kind)) {
        obj.insert(QStringLiteral("PathElement_Point"), pointObject(getPoint()));
    } else if (m_kind == SVG_PATH_ELE_Q || m_kind == SVG_PATH_ELE_T) {
        obj.insert(QStringLiteral("PathElement_Quadratic"), writeNumberedPoints(getQuadratic()));
    } else if (m_kind == SVG_PATH_ELE_C || m_kind == SVG_PATH_ELE_S) {
        // Cubics share the key of the quadratics, with four points instead of three; readJson
        // tells them apart by the type. Changing the key on one side only would lose the points.
        obj.insert(QStringLiteral("PathElement_Quadratic"), writeNumberedPoints(getCubic()));
    } else if (m_kind == SVG_PATH_ELE_A) {
        QJsonArray arcs;
        const QPointF *a = arcPoints();
        for (int i = 0, n = arcCount(); i < n; ++i, a += 4)
            arcs.append(writeNumberedPoints(Cubic{{a[0], a[1], a[2], a[3]}}));
        obj.insert(QStringLiteral("PathElement_Arc"), arcs);
    }
}

void PathElement::readJson(const QJsonObject &obj)
{
    *this = PathElement();
    const int kind = obj.value(QStringLiteral("PathElement_Type")).toInt();
    const EN_SVG_PATH_ELE k = static_cast<EN_SVG_PATH_ELE>(kind);
    if (isPointKind(kind)) {
        setPoint(k, readPoint(obj.value(QStringLiteral("PathElement_Point")).toObject()));
    } else if (kind == SVG_PATH_ELE_Q || kind == SVG_PATH_ELE_T) {
        Quadratic q{};
        readNumberedPoints(obj.value(QStringLiteral("PathElement_Quadratic")).toArray(), &q);
        setQuadratic(k, q[0], q[1], q[2]);
    } else if (kind == SVG_PATH_ELE_C || kind == SVG_PATH_ELE_S) {
        Cubic c{};
        readNumberedPoints(obj.value(QStringLiteral("PathElement_Quadratic")).toArray(), &c);
        setCubic(k, c[0], c[1], c[2], c[3]);
    } else if (kind == SVG_PATH_ELE_A) {
        const QJsonArray arcs = obj.value(QStringLiteral("PathElement_Arc")).toArray();
        m_extra.reserve(4 * arcs.size());
        // Points can be appended directly because the element was just reset, so no spare storage
        // precedes them. Each entry adds exactly four, with (0,0) for missing ones, which keeps
        // arcCount() right.
        for (const QJsonValue &v : arcs) {
            Cubic c{};
            readNumberedPoints(v.toArray(), &c);
            for (const QPointF &p : c)
                m_extra.append(p);
        }
        m_flags |= HAS_ARC;
    }
    // Set for every number, also an unknown one, for which no storage was filled above.
    m_kind = kind;
}

void PathElement::flattenQuadratic(QList<QPointF> &out, const SvgTransform &own,
                                   const SvgTransform &frame, qreal dpi, qreal tolerance,
                                   QPointF origin) const
{
    // The kind is tested besides the storage, because a quadratic can remain from before a change
    // of kind.
    if ((m_kind != SVG_PATH_ELE_Q && m_kind != SVG_PATH_ELE_T) || !hasQuadratic())
        return;
    flattenOneQuadratic(out, PointMapper(own, frame, dpi, origin), tolerance, storage(HAS_QUADRATIC));
}

void PathElement::flattenCubic(QList<QPointF> &out, const SvgTransform &own,
                               const SvgTransform &frame, qreal dpi, qreal tolerance,
                               QPointF origin) const
{
    if ((m_kind != SVG_PATH_ELE_C && m_kind != SVG_PATH_ELE_S) || !hasCubic())
        return;
    flattenOneCubic(out, PointMapper(own, frame, dpi, origin), tolerance, storage(HAS_CUBIC));
}

void PathElement::flattenArc(QList<QPointF> &out, const SvgTransform &own,
                             const SvgTransform &frame, qreal dpi, qreal tolerance,
                             QPointF origin) const
{
    if (m_kind != SVG_PATH_ELE_A || !hasArc())
        return;
    // One mapper serves all cubics of the arc, so it is built before the loop.
    const PointMapper map(own, frame, dpi, origin);
    const QPointF *a = arcPoints();
    for (int i = 0, n = arcCount(); i < n; ++i, a += 4)
        flattenOneCubic(out, map, tolerance, a);
}

// Takes a ready mapper, so a caller can build it once and use it for many elements.
void PathElement::flattenQuadratic(std::vector<QPointF> &out, const PointMapper &map,
                                   qreal tolerance) const
{
    if ((m_kind != SVG_PATH_ELE_Q && m_kind != SVG_PATH_ELE_T) || !hasQuadratic())
        return;
    flattenOneQuadratic(out, map, tolerance, storage(HAS_QUADRATIC));
}

void PathElement::flattenCubic(std::vector<QPointF> &out, const PointMapper &map,
                               qreal tolerance) const
{
    if ((m_kind != SVG_PATH_ELE_C && m_kind != SVG_PATH_ELE_S) || !hasCubic())
        return;
    flattenOneCubic(out, map, tolerance, storage(HAS_CUBIC));
}

void PathElement::flattenArc(std::vector<QPointF> &out, const PointMapper &map,
                             qreal tolerance) const
{
    if (m_kind != SVG_PATH_ELE_A || !hasArc())
        return;
    const QPointF *a = arcPoints();
    // Points are added after whatever out already holds, and each joint between two cubics appears
    // twice.
    for (int i = 0, n = arcCount(); i < n; ++i, a += 4)
        flattenOneCubic(out, map, tolerance, a);
}
