#ifndef SVGTRANSFORM_H
#define SVGTRANSFORM_H

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// SVG length units; the value is what a vector item stores under "Unit".
enum EN_SVG_UNIT : int {
    SVG_UNIT_NONE = 0,
    SVG_UNIT_PX = 1,
    SVG_UNIT_PT = 2,
    SVG_UNIT_PC = 3,
    SVG_UNIT_CM = 4,
    SVG_UNIT_MM = 5,
    SVG_UNIT_IN = 6
};

// Length conversion between a unit and px at a dpi. Unknown units count 1:1.
qreal convertToPx(qreal value, EN_SVG_UNIT unit, qreal dpi);
qreal convertFromPx(qreal value, EN_SVG_UNIT unit, qreal dpi);
QPointF convertToPx(const QPointF &value, EN_SVG_UNIT unit, qreal dpi);
QPointF convertFromPx(const QPointF &value, EN_SVG_UNIT unit, qreal dpi);

// The 2x3 affine matrix of SVG, matrix(a b c d e f). A point (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f). Every applied transform multiplies on the
// right, so the last one applied acts first on a point.
class SvgTransform
{
public:
    SvgTransform() = default;
    SvgTransform(qreal a, qreal b, qreal c, qreal d, qreal e, qreal f)
        : m_a(a), m_b(b), m_c(c), m_d(d), m_e(e), m_f(f) {}

    void reset();
    void multiply(const SvgTransform &m);
    void translate(qreal tx);
    void translate(qreal tx, qreal ty);
    void rotate(qreal deg);
    void rotate(qreal deg, qreal cx, qreal cy);
    void scale(qreal s);
    void scale(qreal sx, qreal sy);
    void setMatrix(qreal a, qreal b, qreal c, qreal d, qreal e, qreal f);
    void skewX(qreal deg);
    void skewY(qreal deg);

    QPointF map(const QPointF &p) const
    {
        return QPointF(m_a * p.x() + m_c * p.y() + m_e, m_b * p.x() + m_d * p.y() + m_f);
    }
    qreal maxScale() const;

    QString toString() const;
    void writeJson(QJsonObject &obj) const;
    void readJson(const QJsonObject &obj);

    // One transform function of an SVG transform list; malformed ones are ignored.
    void apply(const QString &name, const QStringList &args, EN_SVG_UNIT unit, qreal dpi);
    // A whole SVG transform list, applied in text order. Always succeeds.
    bool parse(const QString &text, EN_SVG_UNIT unit, qreal dpi);

    qreal a() const { return m_a; }
    qreal b() const { return m_b; }
    qreal c() const { return m_c; }
    qreal d() const { return m_d; }
    qreal e() const { return m_e; }
    qreal f() const { return m_f; }

    bool operator==(const SvgTransform &o) const;
    bool operator!=(const SvgTransform &o) const { return !(*this == o); }

private:
    qreal m_a = 1;
    qreal m_b = 0;
    qreal m_c = 0;
    qreal m_d = 1;
    qreal m_e = 0;
    qreal m_f = 0;
};

// The point mapping of the toolpath code: the element's own transform (px),
// the shift to the artwork's origin (px), px to mm, then the frame matrix (mm).
// Runs for every flattened point, so all of it is inline; the operations and
// their order are those of the four steps one after another.
class PointMapper
{
public:
    PointMapper(const SvgTransform &own, const SvgTransform &frame, qreal dpi, QPointF origin)
        : m_own(own), m_frame(frame), m_origin(origin), m_pxPerMm(convertToPx(1, SVG_UNIT_MM, dpi))
    {
    }

    QPointF operator()(const QPointF &p) const
    {
        const QPointF document = m_own.map(p) - m_origin;
        // convertFromPx: a division by the px per mm, as there.
        return m_frame.map(QPointF(document.x() / m_pxPerMm, document.y() / m_pxPerMm));
    }

private:
    SvgTransform m_own;
    SvgTransform m_frame;
    QPointF m_origin;
    qreal m_pxPerMm;
};

#endif // SVGTRANSFORM_H
