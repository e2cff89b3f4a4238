#ifndef SVGCOLOR_H
#define SVGCOLOR_H

#include <QColor>
#include <QJsonObject>
#include <QString>

// The colour of SVG paint. The invalid colour means "no paint" and is written
// "none".
class SvgColor
{
public:
    SvgColor();
    explicit SvgColor(const QColor &color);

    // Reads an SVG colour text. False only for malformed rgb()/rgba() texts;
    // texts Qt does not know (url(#...), "none") give the invalid colour.
    bool parse(const QString &text);

    QString name() const;
    void writeJson(QJsonObject &obj) const;
    void readJson(const QJsonObject &obj);

    // Whether the laser should process this colour: valid, not fully
    // transparent and not white.
    bool isUsable() const;

    QColor getColor() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    bool isValid() const { return m_color.isValid(); }

    bool operator==(const SvgColor &o) const { return m_color == o.m_color; }
    bool operator!=(const SvgColor &o) const { return !(*this == o); }

private:
    QColor m_color;
};

#endif // SVGCOLOR_H
