#ifndef PATHELEMENT_H
#define PATHELEMENT_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <vector>

#include "transfer/svgTransform.h"

// Kind of one path segment; the value is stored under "PathElement_Type".
// Stored files may carry other values, hence the fixed underlying type.
enum EN_SVG_PATH_ELE : int {
    SVG_PATH_ELE_NONE = 0,
    SVG_PATH_ELE_M = 1,
    SVG_PATH_ELE_L = 2,
    SVG_PATH_ELE_H = 3,
    SVG_PATH_ELE_V = 4,
    SVG_PATH_ELE_Q = 5,
    SVG_PATH_ELE_T = 6,
    SVG_PATH_ELE_C = 7,
    SVG_PATH_ELE_S = 8,
    SVG_PATH_ELE_A = 9,
    SVG_PATH_ELE_Z = 10
};

// An axis-aligned box in px of the document's coordinates.
struct ST_SVG_BBOX {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// One segment of an SVG path in absolute px. Curves keep their start point;
// an elliptical arc is kept as the cubic Beziers that replace it.
class PathElement
{
public:
    typedef std::array<QPointF, 3> Quadratic; // start, control, end
    typedef std::array<QPointF, 4> Cubic;     // start, control 1, control 2, end

    PathElement() = default;

    EN_SVG_PATH_ELE getType() const { return static_cast<EN_SVG_PATH_ELE>(m_kind); }
    // The point of an M, L, H, V or Z element; (0, 0) for every other kind.
    QPointF getEndPoint() const;

    void setPoint(EN_SVG_PATH_ELE kind, const QPointF &p);
    void setQuadratic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control,
                      const QPointF &end);
    void setCubic(EN_SVG_PATH_ELE kind, const QPointF &start, const QPointF &control1,
                  const QPointF &control2, const QPointF &end);
    // Replaces the arc by its cubics. False when the geometry degenerates to
    // non-finite numbers; cubics made before that stay.
    bool setArc(EN_SVG_PATH_ELE kind, const QPointF &from, const QPointF &to, const QPointF &radii,
                const qreal &rotation, bool largeArc, bool sweep);

    // p -> origin + (sx * (p - origin).x, sy * (p - origin).y) + offset for every stored point.
    void transform(QPointF origin, QPointF offset, qreal sx, qreal sy);
    bool getBBox(ST_SVG_BBOX *box) const;
    // The element in SVG path text; an arc is written as its cubics.
    QString toPathString() const;
    // The same text appended to out, in Latin-1.
    void appendPathString(QByteArray &out) const;

    void writeJson(QJsonObject &obj) const;
    void readJson(const QJsonObject &obj);

    // Append the millimetre points of a curve: own transform (px), minus the
    // origin (px), px -> mm at dpi, then the frame matrix (mm).
    void flattenQuadratic(QList<QPointF> &out, const SvgTransform &own, const SvgTransform &frame,
                          qreal dpi, qreal tolerance, QPointF origin) const;
    void flattenCubic(QList<QPointF> &out, const SvgTransform &own, const SvgTransform &frame,
                      qreal dpi, qreal tolerance, QPointF origin) const;
    void flattenArc(QList<QPointF> &out, const SvgTransform &own, const SvgTransform &frame,
                    qreal dpi, qreal tolerance, QPointF origin) const;
    // The same three into contiguous storage; the toolpath code's own road.
    void flattenQuadratic(std::vector<QPointF> &out, const PointMapper &map, qreal tolerance) const;
    void flattenCubic(std::vector<QPointF> &out, const PointMapper &map, qreal tolerance) const;
    void flattenArc(std::vector<QPointF> &out, const PointMapper &map, qreal tolerance) const;

    // Read access to the storages; empty/zero when the element holds none.
    bool hasPoint() const { return m_flags & HAS_POINT; }
    QPointF getPoint() const;
    bool hasQuadratic() const { return m_flags & HAS_QUADRATIC; }
    Quadratic getQuadratic() const;
    bool hasCubic() const { return m_flags & HAS_CUBIC; }
    Cubic getCubic() const;
    bool hasArc() const { return m_flags & HAS_ARC; }
    QList<Cubic> getArc() const;

private:
    enum : quint8 {
        HAS_POINT = 1,
        HAS_QUADRATIC = 2,
        HAS_CUBIC = 4,
        HAS_ARC = 8,
        // The storage that m_inline holds, at most one.
        INLINE_POINT = 16,
        INLINE_QUADRATIC = 32,
        INLINE_CUBIC = 64,
        INLINE_ANY = INLINE_POINT | INLINE_QUADRATIC | INLINE_CUBIC
    };

    static quint8 inlineFlag(quint8 has);
    static int storageSize(quint8 has);
    // The points of a storage; null when the element holds none.
    const QPointF *storage(quint8 has) const;
    QPointF *storage(quint8 has);
    // Where a storage of size points goes; created when absent.
    QPointF *place(quint8 has, int size);
    bool isSpare(quint8 has) const;
    int spareOffset(quint8 has) const;
    int spareSize() const;
    int arcCount() const;
    const QPointF *arcPoints() const;

    // Elements live by the hundred thousand in a path's list, so they are
    // small: the first storage set lives in m_inline, any other (which the
    // program never sets on one element) in m_extra, point, quadratic and
    // cubic in this order, followed by the arc's cubics, four points each.
    int m_kind = SVG_PATH_ELE_NONE;
    quint8 m_flags = 0;
    std::array<QPointF, 4> m_inline;
    QVector<QPointF> m_extra;
};
Q_DECLARE_TYPEINFO(PathElement, Q_MOVABLE_TYPE);

// A path record's geometry, one element after another in one block.
typedef QVector<PathElement> PathElementList;

#endif // PATHELEMENT_H
