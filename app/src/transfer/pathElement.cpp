#include "transfer/pathElement.h"

#include <QJsonArray>
#include <QtMath>

#include <cmath>
#include <functional>

namespace {

const int kMaxSubdivisionDepth = 18;
const double kTwoPi = 6.283185307179586;
const double kDegToRad = 0.017453292519943295;
// A quarter turn plus a little, so that a quarter arc takes exactly one cubic.
const double kArcSegmentAngle = 1.5717963267948964;

bool isKnownKind(int kind)
{
    return kind >= SVG_PATH_ELE_NONE && kind <= SVG_PATH_ELE_Z;
}

bool isPointKind(int kind)
{
    return (kind >= SVG_PATH_ELE_NONE && kind <= SVG_PATH_ELE_V) || kind == SVG_PATH_ELE_Z;
}

bool samePoint(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

QString pair(const QPointF &p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

void widen(ST_SVG_BBOX *box, const QPointF &p)
{
    box->minX = qMin(box->minX, p.x());
    box->minY = qMin(box->minY, p.y());
    box->maxX = qMax(box->maxX, p.x());
    box->maxY = qMax(box->maxY, p.y());
}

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
        const double disc = beta * beta - 4 * alpha * gamma;
        if (disc >= 0) {
            // The form without cancellation: an alpha that is only rounding
            // noise still gives the linear root as the second candidate.
            const double q = -0.5 * (beta + std::copysign(std::sqrt(disc), beta));
            if (q != 0) {
                candidates[count++] = q / alpha;
                candidates[count++] = gamma / q;
            }
        }
    } else if (beta != 0) {
        candidates[count++] = -gamma / beta;
    }
    for (int i = 0; i < count; ++i) {
        const double t = candidates[i];
        if (t > 0 && t < 1) {
            const double v = cubicAt(t, p0, p1, p2, p3);
            *lo = qMin(*lo, v);
            *hi = qMax(*hi, v);
        }
    }
}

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

void subdivideQuadratic(QList<QPointF> &out, const PointMapper &map, qreal tolerance,
                        const QPointF &p0, const QPointF &p1, const QPointF &p2, int depth)
{
    if (depth > kMaxSubdivisionDepth)
        return;
    const QPointF m01 = mid(p0, p1);
    const QPointF m12 = mid(p1, p2);
    const QPointF m = mid(m01, m12);
    const double dx = p2.x() - p0.x();
    const double dy = p2.y() - p0.y();
    const double c = dy * (p1.x() - p2.x()) - dx * (p1.y() - p2.y());
    if ((dx * dx + dy * dy) * (5 * tolerance) >= c * c) {
        out.append(map(m));
        return;
    }
    subdivideQuadratic(out, map, tolerance, p0, m01, m, depth + 1);
    subdivideQuadratic(out, map, tolerance, m, m12, p2, depth + 1);
}

void subdivideCubic(QList<QPointF> &out, const PointMapper &map, qreal tolerance,
                    const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                    int depth)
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
    const double dx = p3.x() - p0.x();
    const double dy = p3.y() - p0.y();
    const double d1 = dy * (p1.x() - p3.x()) - dx * (p1.y() - p3.y());
    const double d2 = dy * (p2.x() - p3.x()) - dx * (p2.y() - p3.y());
    const double d = std::fabs(d1) + std::fabs(d2);
    if ((dx * dx + dy * dy) * (5 * tolerance) > d * d) {
        out.append(map(m));
        return;
    }
    subdivideCubic(out, map, tolerance, p0, m01, m012, m, depth + 1);
    subdivideCubic(out, map, tolerance, m, m123, m23, p3, depth + 1);
}

void flattenOneCubic(QList<QPointF> &out, const PointMapper &map, qreal tolerance,
                     const PathElement::Cubic &c)
{
    out.append(map(c[0]));
    subdivideCubic(out, map, tolerance, c[0], c[1], c[2], c[3], 0);
    out.append(map(c[3]));
}

} // namespace

QPointF PathElement::getEndPoint() const
{
    if (m_kind == SVG_PATH_ELE_M || m_kind == SVG_PATH_ELE_L || m_kind == SVG_PATH_ELE_H
        || m_kind == SVG_PATH_ELE_V || m_kind == SVG_PATH_ELE_Z)
        return m_point.value_or(QPointF());
    return QPointF();
}

void PathElement::setPoint(EN_SVG_PATH_ELE kind, const QPointF &p)
{
    m_kind = kind;
    m_point = p;
}

void PathElement::setQuadratic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control,
                               const QPointF &end)
{
    m_kind = kind;
    m_quadratic = Quadratic{{start, control, end}};
}

void PathElement::setCubic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control1,
                           const QPointF &control2, const QPointF &end)
{
    m_kind = kind;
    m_cubic = Cubic{{start, control1, control2, end}};
}

bool PathElement::setArc(EN_SVG_PATH_ELE kind, const QPointF &from, const QPointF &to,
                         const QPointF &radii, const qreal &rotation, bool largeArc, bool sweep)
{
    m_kind = kind;
    if (!m_arc)
        m_arc.emplace();
    m_arc->clear();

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

    if (rotation == 0 || rx == ry) {
        const double lambda = ((x1 - x2) / 2) * ((x1 - x2) / 2) / (rx * rx)
            + ((y1 - y2) / 2) * ((y1 - y2) / 2) / (ry * ry);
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
    double s = std::sqrt(qMax(0.0, 1 / (du * du + dv * dv) - 0.25));
    if (sweep == largeArc)
        s = -s;
    const double cu = (p1.x() + p2.x()) / 2 - s * dv;
    const double cv = (p1.y() + p2.y()) / 2 + s * du;

    const double theta1 = std::atan2(p1.y() - cv, p1.x() - cu);
    const double theta2 = std::atan2(p2.y() - cv, p2.x() - cu);
    double delta = theta2 - theta1;
    if (delta < 0 && sweep)
        delta += kTwoPi;
    else if (delta > 0 && !sweep)
        delta -= kTwoPi;
    if (!std::isfinite(delta))
        return false;

    const int n = static_cast<int>(std::ceil(std::fabs(delta) / kArcSegmentAngle));
    QPointF start = from;
    for (int i = 1; i <= n; ++i) {
        const double a = theta1 + ((i - 1) * delta) / n;
        const double b = theta1 + (i * delta) / n;
        const double kappa = 4.0 / 3.0 * std::tan((b - a) / 4);
        if (!std::isfinite(kappa))
            return false;
        const QPointF c1 = fromUnit(cu + std::cos(a) - kappa * std::sin(a),
                                    cv + std::sin(a) + kappa * std::cos(a));
        const QPointF c2 = fromUnit(cu + std::cos(b) + kappa * std::sin(b),
                                    cv + std::sin(b) - kappa * std::cos(b));
        const QPointF end = fromUnit(cu + std::cos(b), cv + std::sin(b));
        m_arc->append(Cubic{{start, c1, c2, end}});
        start = end;
    }
    return true;
}

void PathElement::transform(QPointF origin, QPointF offset, qreal sx, qreal sy)
{
    if (!isKnownKind(m_kind))
        return;
    auto move = [&](QPointF &p) {
        p = origin + QPointF(sx * (p.x() - origin.x()), sy * (p.y() - origin.y())) + offset;
    };
    if (m_point)
        move(*m_point);
    if (m_quadratic)
        for (QPointF &p : *m_quadratic)
            move(p);
    if (m_cubic)
        for (QPointF &p : *m_cubic)
            move(p);
    if (m_arc)
        for (Cubic &c : *m_arc)
            for (QPointF &p : c)
                move(p);
}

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
        if (!m_point)
            return false;
        box->minX = box->maxX = m_point->x();
        box->minY = box->maxY = m_point->y();
        return true;
    }
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T: {
        if (!m_quadratic)
            return false;
        const Quadratic &q = *m_quadratic;
        // Raised to the equivalent cubic.
        const QPointF c1 = q[0] + 2.0 / 3.0 * (q[1] - q[0]);
        const QPointF c2 = c1 + (q[2] - q[0]) / 3.0;
        *box = cubicBox(Cubic{{q[0], c1, c2, q[2]}});
        return true;
    }
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        if (!m_cubic)
            return false;
        *box = cubicBox(*m_cubic);
        return true;
    case SVG_PATH_ELE_A: {
        if (!m_arc || m_arc->isEmpty())
            return false;
        ST_SVG_BBOX result = cubicBox(m_arc->first());
        for (int i = 1; i < m_arc->size(); ++i) {
            const ST_SVG_BBOX b = cubicBox(m_arc->at(i));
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
    const QPointF p = m_point.value_or(QPointF());
    switch (m_kind) {
    case SVG_PATH_ELE_M:
        return QStringLiteral("M ") + pair(p);
    case SVG_PATH_ELE_L:
        return QStringLiteral("L ") + pair(p);
    case SVG_PATH_ELE_H:
        return QStringLiteral("H %1").arg(p.x());
    case SVG_PATH_ELE_V:
        return QStringLiteral("V %1").arg(p.y());
    case SVG_PATH_ELE_Q:
        if (!m_quadratic)
            return QString();
        return QStringLiteral("Q ") + pair((*m_quadratic)[1]) + QLatin1Char(' ')
            + pair((*m_quadratic)[2]);
    case SVG_PATH_ELE_T:
        if (!m_quadratic)
            return QString();
        return QStringLiteral("T ") + pair((*m_quadratic)[2]);
    case SVG_PATH_ELE_C:
        if (!m_cubic)
            return QString();
        return QStringLiteral("C ") + pair((*m_cubic)[1]) + QLatin1Char(' ') + pair((*m_cubic)[2])
            + QLatin1Char(' ') + pair((*m_cubic)[3]);
    case SVG_PATH_ELE_S:
        if (!m_cubic)
            return QString();
        return QStringLiteral("S ") + pair((*m_cubic)[2]) + QLatin1Char(' ') + pair((*m_cubic)[3]);
    case SVG_PATH_ELE_A: {
        if (!m_arc)
            return QString();
        QStringList parts;
        parts.reserve(m_arc->size());
        for (const Cubic &c : *m_arc)
            parts.append(QStringLiteral("C ") + pair(c[1]) + QLatin1Char(' ') + pair(c[2])
                         + QLatin1Char(' ') + pair(c[3]));
        return parts.join(QLatin1Char(' '));
    }
    case SVG_PATH_ELE_Z:
        return QStringLiteral("Z");
    default:
        return QString();
    }
}

void PathElement::writeJson(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("PathElement_Type"), m_kind);
    if (isPointKind(m_kind)) {
        obj.insert(QStringLiteral("PathElement_Point"), pointObject(m_point.value_or(QPointF())));
    } else if (m_kind == SVG_PATH_ELE_Q || m_kind == SVG_PATH_ELE_T) {
        obj.insert(QStringLiteral("PathElement_Quadratic"),
                   writeNumberedPoints(m_quadratic.value_or(Quadratic())));
    } else if (m_kind == SVG_PATH_ELE_C || m_kind == SVG_PATH_ELE_S) {
        obj.insert(QStringLiteral("PathElement_Quadratic"),
                   writeNumberedPoints(m_cubic.value_or(Cubic())));
    } else if (m_kind == SVG_PATH_ELE_A) {
        QJsonArray arcs;
        if (m_arc)
            for (const Cubic &c : *m_arc)
                arcs.append(writeNumberedPoints(c));
        obj.insert(QStringLiteral("PathElement_Arc"), arcs);
    }
}

void PathElement::readJson(const QJsonObject &obj)
{
    *this = PathElement();
    m_kind = obj.value(QStringLiteral("PathElement_Type")).toInt();
    if (isPointKind(m_kind)) {
        m_point = readPoint(obj.value(QStringLiteral("PathElement_Point")).toObject());
    } else if (m_kind == SVG_PATH_ELE_Q || m_kind == SVG_PATH_ELE_T) {
        Quadratic q{};
        readNumberedPoints(obj.value(QStringLiteral("PathElement_Quadratic")).toArray(), &q);
        m_quadratic = q;
    } else if (m_kind == SVG_PATH_ELE_C || m_kind == SVG_PATH_ELE_S) {
        Cubic c{};
        readNumberedPoints(obj.value(QStringLiteral("PathElement_Quadratic")).toArray(), &c);
        m_cubic = c;
    } else if (m_kind == SVG_PATH_ELE_A) {
        QList<Cubic> arcs;
        for (const QJsonValue &v : obj.value(QStringLiteral("PathElement_Arc")).toArray()) {
            Cubic c{};
            readNumberedPoints(v.toArray(), &c);
            arcs.append(c);
        }
        m_arc = arcs;
    }
}

void PathElement::flattenQuadratic(QList<QPointF> &out, const SvgTransform &own,
                                   const SvgTransform &frame, qreal dpi, qreal tolerance,
                                   QPointF origin) const
{
    if ((m_kind != SVG_PATH_ELE_Q && m_kind != SVG_PATH_ELE_T) || !m_quadratic)
        return;
    const PointMapper map{own, frame, dpi, origin};
    const Quadratic &q = *m_quadratic;
    out.append(map(q[0]));
    subdivideQuadratic(out, map, tolerance, q[0], q[1], q[2], 0);
    out.append(map(q[2]));
}

void PathElement::flattenCubic(QList<QPointF> &out, const SvgTransform &own,
                               const SvgTransform &frame, qreal dpi, qreal tolerance,
                               QPointF origin) const
{
    if ((m_kind != SVG_PATH_ELE_C && m_kind != SVG_PATH_ELE_S) || !m_cubic)
        return;
    flattenOneCubic(out, PointMapper{own, frame, dpi, origin}, tolerance, *m_cubic);
}

void PathElement::flattenArc(QList<QPointF> &out, const SvgTransform &own,
                             const SvgTransform &frame, qreal dpi, qreal tolerance,
                             QPointF origin) const
{
    if (m_kind != SVG_PATH_ELE_A || !m_arc)
        return;
    const PointMapper map{own, frame, dpi, origin};
    for (const Cubic &c : *m_arc)
        flattenOneCubic(out, map, tolerance, c);
}
