#include "transfer/svgColor.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

const QString kNone = QStringLiteral("none");

// One rgb() component: a number, or a percentage of 255 (x 2.55, truncated).
// Percentages may carry a fraction, as cairo writes them.
bool parseComponent(const QString &raw, int *out)
{
    const QString part = raw.trimmed();
    if (part.endsWith(QLatin1Char('%'))) {
        static const QRegularExpression decimal(
            QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        const QString number = part.left(part.size() - 1).trimmed();
        if (!decimal.match(number).hasMatch())
            return false;
        bool ok = false;
        double value = number.toDouble(&ok);
        // A percentage beyond the int range is refused.
        if (!ok || value <= -2147483649.0 || value >= 2147483648.0)
            return false;
        // Anything this far out of range is invalid anyway; keep the cast defined.
        value = qBound(-1.0e6, value * 2.55, 1.0e6);
        *out = static_cast<int>(value);
        return true;
    }
    // A number, with a fraction or an exponent as CSS allows, rounded and
    // clamped to 0..255.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(part).hasMatch())
        return false;
    bool ok = false;
    const double value = part.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = qRound(qBound(0.0, value, 255.0));
    return true;
}

bool parseRgbComponents(const QStringList &parts, int *r, int *g, int *b)
{
    return parseComponent(parts.at(0), r) && parseComponent(parts.at(1), g)
        && parseComponent(parts.at(2), b);
}

// A percentage that scales outside 0..255 leaves the colour invalid
// (QColor::setRgb would do the same, with a warning of its own).
QColor rgbColor(int r, int g, int b)
{
    auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (!inRange(r) || !inRange(g) || !inRange(b))
        return QColor();
    return QColor(r, g, b, 255);
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// #RGBA and #RRGGBBAA as CSS reads them, the alpha last. QColor takes eight
// digits for #AARRGGBB and refuses four, so these forms are read here.
bool parseHexWithAlpha(const QString &text, QColor *out)
{
    const int digits = text.size() - 1;
    if ((digits != 4 && digits != 8) || !text.startsWith(QLatin1Char('#')))
        return false;
    const int width = digits / 4;
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text.at(1 + i));
        if (d < 0)
            return false;
        v[i / width] = v[i / width] * 16 + d;
    }
    if (width == 1) {
        for (int &c : v)
            c *= 17; // #f00f is #ff0000ff
    }
    *out = QColor(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace

SvgColor::SvgColor()
    : m_color(Qt::black)
{
}

SvgColor::SvgColor(const QColor &color)
    : m_color(color)
{
}

bool SvgColor::parse(const QString &text)
{
    const QString t = text.trimmed();
    int r = 0;
    int g = 0;
    int b = 0;

    if (t.startsWith(QLatin1String("rgb(")) && t.endsWith(QLatin1Char(')'))) {
        const QStringList parts = t.mid(4, t.size() - 5).split(QLatin1Char(','));
        if (parts.size() == 3 && parseRgbComponents(parts, &r, &g, &b)) {
            m_color = rgbColor(r, g, b);
            return true;
        }
        m_color = QColor();
        return false;
    }
    if (t.startsWith(QLatin1String("rgba(")) && t.endsWith(QLatin1Char(')'))) {
        const QStringList parts = t.mid(5, t.size() - 6).split(QLatin1Char(','));
        if (parts.size() == 4 && parseRgbComponents(parts, &r, &g, &b)) {
            m_color = rgbColor(r, g, b);
            return true;
        }
        m_color = QColor();
        return false;
    }
    m_color = QColor();
    if (!parseHexWithAlpha(t, &m_color))
        m_color.setNamedColor(t);
    return true;
}

QString SvgColor::name() const
{
    return m_color.isValid() ? m_color.name() : kNone;
}

void SvgColor::writeJson(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("Color"), name());
}

void SvgColor::readJson(const QJsonObject &obj)
{
    m_color = QColor();
    m_color.setNamedColor(obj.value(QStringLiteral("Color")).toString());
}

bool SvgColor::isUsable() const
{
    if (m_color.alphaF() == 0.0)
        return false;
    if (m_color.name() == QLatin1String("#ffffff"))
        return false;
    return m_color.isValid();
}
