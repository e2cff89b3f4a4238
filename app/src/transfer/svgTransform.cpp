/*
 * Keeps an SVG transform as the six numbers of an affine matrix, builds it from transform text and
 * converts lengths between units and pixels. parse finds the functions in the text and passes each
 * to apply, which checks the arguments and calls the matching operation. The operations multiply
 * onto the current matrix, so they add up in call order and the one added last acts first on a
 * point. Angles are in degrees.
 */
#include "transfer/svgTransform.h"

#include <QRegularExpression>
#include <QtMath>

namespace {

const double kPi = 3.141592653589793;

// Pixels per unit: at 96 dpi a point is 96 / 72 = 1.333 px, a pica 16 px and an inch 96 px. dpi
// plays no part for pixels and plain numbers.
qreal unitFactor(EN_SVG_UNIT unit, qreal dpi)
{
    switch (unit) {
    case SVG_UNIT_NONE:
    case SVG_UNIT_PX:
        return 1.0;
    case SVG_UNIT_PT:
        return dpi * 0.013888888888888888;
    case SVG_UNIT_PC:
        return dpi * 0.16666666666666666;
    case SVG_UNIT_CM:
        return dpi / 2.54;
    case SVG_UNIT_MM:
        return dpi / 25.4;
    case SVG_UNIT_IN:
        return dpi;
    }
    return 1.0;
}

qreal toRadians(qreal deg)
{
    return deg * kPi / 180.0;
}

const char *const kJsonKeys[6] = {"Transform_0", "Transform_1", "Transform_2",
                                  "Transform_3", "Transform_4", "Transform_5"};

} // namespace

qreal convertToPx(qreal value, EN_SVG_UNIT unit, qreal dpi)
{
    return value * unitFactor(unit, dpi);
}

// The factor is the divisor here, so dpi must not be 0 for the physical units. 96 px at 96 dpi
// gives 25.4 mm.
qreal convertFromPx(qreal value, EN_SVG_UNIT unit, qreal dpi)
{
    return value / unitFactor(unit, dpi);
}

QPointF convertToPx(const QPointF &value, EN_SVG_UNIT unit, qreal dpi)
{
    return QPointF(convertToPx(value.x(), unit, dpi), convertToPx(value.y(), unit, dpi));
}

QPointF convertFromPx(const QPointF &value, EN_SVG_UNIT unit, qreal dpi)
{
    return QPointF(convertFromPx(value.x(), unit, dpi), convertFromPx(value.y(), unit, dpi));
}

void SvgTransform::reset()
{
    *this = SvgTransform();
}

// Sets this matrix to itself times m, so m acts on a point before what was there. translate(10, 0)
// followed by scale(2) takes x = 1 to 12, not 22. The results go to locals first because the
// formulas still need the old members, and m may be this same object.
void SvgTransform::multiply(const SvgTransform &m)
{
    const qreal a = m_a * m.m_a + m_c * m.m_b;
    const qreal b = m_b * m.m_a + m_d * m.m_b;
    const qreal c = m_a * m.m_c + m_c * m.m_d;
    const qreal d = m_b * m.m_c + m_d * m.m_d;
    const qreal e = m_a * m.m_e + m_c * m.m_f + m_e;
    const qreal f = m_b * m.m_e + m_d * m.m_f + m_f;
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_e = e;
    m_f = f;
}

void SvgTransform::translate(qreal tx)
{
    multiply(SvgTransform(1, 0, 0, 1, tx, 0));
}

void SvgTransform::translate(qreal tx, qreal ty)
{
    multiply(SvgTransform(1, 0, 0, 1, tx, ty));
}

void SvgTransform::rotate(qreal deg)
{
    const qreal t = toRadians(deg);
    const qreal c = std::cos(t);
    const qreal s = std::sin(t);
    multiply(SvgTransform(c, s, -s, c, 0, 0));
}

// Read from the last call to the first: the centre moves to the origin, the turn is made and the
// centre moves back, so cx, cy stays where it is.
void SvgTransform::rotate(qreal deg, qreal cx, qreal cy)
{
    translate(cx, cy);
    rotate(deg);
    translate(-cx, -cy);
}

void SvgTransform::scale(qreal s)
{
    multiply(SvgTransform(s, 0, 0, s, 0, 0));
}

void SvgTransform::scale(qreal sx, qreal sy)
{
    multiply(SvgTransform(sx, 0, 0, sy, 0, 0));
}

// Multiplies onto the current matrix like the other operations and does not replace it; reset() is
// needed first for that.
void SvgTransform::setMatrix(qreal a, qreal b, qreal c, qreal d, qreal e, qreal f)
{
    multiply(SvgTransform(a, b, c, d, e, f));
}

void SvgTransform::skewX(qreal deg)
{
    multiply(SvgTransform(1, 0, std::tan(toRadians(deg)), 1, 0, 0));
}

void SvgTransform::skewY(qreal deg)
{
    multiply(SvgTransform(1, std::tan(toRadians(deg)), 0, 1, 0, 0));
}

// The longer of the transformed x and y unit vectors, so scale(2, 3) gives 3. Translation has no
// effect.
qreal SvgTransform::maxScale() const
{
    return qMax(std::sqrt(m_a * m_a + m_b * m_b), std::sqrt(m_c * m_c + m_d * m_d));
}

QString SvgTransform::toString() const
{
    return QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
        .arg(m_a)
        .arg(m_b)
        .arg(m_c)
        .arg(m_d)
        .arg(m_e)
        .arg(m_f);
}

void SvgTransform::writeJson(QJsonObject &obj) const
{
    const qreal v[6] = {m_a, m_b, m_c, m_d, m_e, m_f};
    for (int i = 0; i < 6; ++i)
        obj.insert(QLatin1String(kJsonKeys[i]), v[i]);
}

void SvgTransform::readJson(const QJsonObject &obj)
{
    qreal v[6];
    // A missing key reads as 0, so an object with none of them gives the all-zero matrix and not
    // the identity.
    for (int i = 0; i < 6; ++i)
        v[i] = obj.value(QLatin1String(kJsonKeys[i])).toDouble(0.0);
    *this = SvgTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// A function with an unknown name, a wrong number of arguments or one bad number is left out
// whole, and the matrix stays as it was.
void SvgTransform::apply(const QString &name, const QStringList &args, EN_SVG_UNIT unit, qreal dpi)
{
    const int count = args.size();
    // More than six arguments would overrun v.
    if (count == 0 || count > 6)
        return;
    qreal v[6];
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        v[i] = args.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return;
    }
    // Only lengths are converted: translations, the rotation centre and the last two matrix
    // values. Angles, scale factors and the first four matrix values have no unit.
    auto px = [unit, dpi](qreal value) { return convertToPx(value, unit, dpi); };

    if (name == QLatin1String("translate")) {
        if (count == 1)
            translate(px(v[0]));
        else if (count == 2)
            translate(px(v[0]), px(v[1]));
    } else if (name == QLatin1String("rotate")) {
        if (count == 1)
            rotate(v[0]);
        else if (count == 3)
            rotate(v[0], px(v[1]), px(v[2]));
    } else if (name == QLatin1String("scale")) {
        if (count == 1)
            scale(v[0]);
        else if (count == 2)
            scale(v[0], v[1]);
    } else if (name == QLatin1String("matrix")) {
        if (count == 6)
            setMatrix(v[0], v[1], v[2], v[3], px(v[4]), px(v[5]));
    } else if (name == QLatin1String("skewX")) {
        if (count == 1)
            skewX(v[0]);
    } else if (name == QLatin1String("skewY")) {
        if (count == 1)
            skewY(v[0]);
    }
}

// Adds the functions from left to right onto the current matrix without resetting it. Text that
// does not look like a function is passed over, and the result is true in every case.
bool SvgTransform::parse(const QString &text, EN_SVG_UNIT unit, qreal dpi)
{
    if (text.trimmed().isEmpty())
        return true;

    static const QRegularExpression function(QStringLiteral("[A-Za-z]+\\s*\\([^)]*\\)"));
    static const QRegularExpression separator(QStringLiteral(",|\\s"));

    QRegularExpressionMatchIterator it = function.globalMatch(text);
    while (it.hasNext()) {
        const QString matched = it.next().captured(0);
        const QStringList parts = matched.split(QLatin1Char('('));
        if (parts.size() < 2)
            continue;
        const QString name = parts.at(0).trimmed();
        QString argText = parts.at(1);
        // The pattern ends in a closing bracket, so the last character is that bracket.
        argText.chop(1);
        const QStringList args = argText.split(separator, Qt::SkipEmptyParts);
        apply(name, args, unit, dpi);
    }
    return true;
}

bool SvgTransform::operator==(const SvgTransform &o) const
{
    // Compares exactly, so matrices that differ only by rounding are unequal.
    return m_a == o.m_a && m_b == o.m_b && m_c == o.m_c && m_d == o.m_d && m_e == o.m_e
        && m_f == o.m_f;
}
