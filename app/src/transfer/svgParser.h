#ifndef SVGPARSER_H
#define SVGPARSER_H

#include "transfer/parserCore.h"
#include "transfer/svgPath.h"
#include "transfer/svgTransform.h"

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

class ColorParam;

// The program that wrote an SVG file; it decides the dpi of the file's px.
enum EN_MADE_BY {
    MADE_BY_UNKNOWN = 0,
    MADE_BY_INKSCAPE = 1,
    MADE_BY_ILLUSTRATOR = 2,
    MADE_BY_INTAGLIO = 3,
    MADE_BY_CORELDRAW = 4,
    MADE_BY_QT = 5,
    MADE_BY_VISIO = 6,
    MADE_BY_DXF_TO_SVG = 7
};

// The root's viewBox in px.
struct ST_SVG_VIEWBOX {
    qreal x = 0;
    qreal y = 0;
    qreal w = 0;
    qreal h = 0;
};

// Polylines in millimetres of the work area, per colour name ("#rrggbb").
typedef QList<QPointF> SvgPolyline;
typedef QList<SvgPolyline> SvgPolylineList;
typedef QMap<QString, SvgPolylineList> SvgColorMap;

// Vector artwork: an SVG file (or a DXF file turned into SVG text) reduced to
// a flat list of path records in px at the document's dpi, with the colours
// to process and the bounding box.
class SvgParser : public ParserCore
{
public:
    SvgParser();
    SvgParser(const SvgParser &other);
    SvgParser &operator=(const SvgParser &other);
    ~SvgParser() override;

    QPointF getOrigin() const override;
    QByteArray getSvgData() const override;
    int readData(const QJsonObject &obj) override;
    void writeData(QJsonObject &obj) const override;
    bool loadFile(const QString &path) override;
    QList<QColor> getColors() const override;
    QStringList createGCode(qreal m11, qreal m12, qreal m21, qreal m22, qreal dx, qreal dy,
                            const QList<ColorParam *> &params) const override;
    QSizeF getSize() const override;
    qreal getDpi() const override;
    int getType() const override;

    // Recomputes the bounding box and returns it in px.
    QRectF getBoundingRect();
    // The first record of the loaded trees that carries this id, else an empty record.
    SvgPath findPathById(const QString &id) const;
    // The records a "use" record draws (svgUse.cpp): its target built anew in
    // the use's context and placed by its x and y, a symbol fitted into the
    // use's viewport; empty when nothing is drawn. For SvgPath::resolveUse.
    QList<SvgPath> expandUse(const SvgPath &use, int depth);
    // Appends a colour unless an equal one is listed already.
    void addColor(const QColor &color);
    // Adds one path element of a browser-software canvas object to this
    // (scratch) parser and returns its "PathList" element (svgBrowserPath.cpp).
    QJsonObject convertBrowserPath(const QJsonObject &pathElement, qreal dpi);

    const QList<SvgPath> &getPaths() const { return m_paths; }
    const QStringList &getEffectiveTags() const { return m_effectiveTags; }
    int getMadeBy() const { return m_madeBy; }
    qreal getWidth() const { return m_width; }
    qreal getHeight() const { return m_height; }
    int getUnit() const { return m_unit; }
    ST_SVG_VIEWBOX getViewBox() const { return m_viewBox; }
    bool isKeepAspectRatio() const { return m_keepAspectRatio; }
    const ST_SVG_ELE_COM &getCommon() const { return m_common; }
    ST_SVG_BBOX getBBox() const { return m_bbox; }

    // G-code stages, each on its own for the whole of one item.
    void collectPolylines(SvgColorMap &colorMap, const SvgTransform &frame) const;
    void optimizePolylines(SvgColorMap &colorMap) const;
    void simplifyPolylines(SvgPolylineList &polylines) const;

private:
    void reset();
    void initEffectiveTags();
    bool parseRoot(const QDomElement &root);
    bool parseStyleSheet(const QDomElement &root);
    QList<SvgPath> parseChildren(const QDomElement &element, ST_SVG_ELE_COM common);
    bool parseChildren(SvgPath *parent, int depth = 1);
    bool parseChild(const QDomElement &element, const ST_SVG_ELE_COM &inherited, int depth,
                    QList<SvgPath> *siblings, SvgPath *parent, bool *failed);
    bool getAttribute(const QDomElement &element, ST_SVG_ELE_COM *common);
    bool applyStyle(const QString &style, ST_SVG_ELE_COM *common);
    QString effectiveDeclarations(const QString &declarations) const;
    bool readStrokeWidth(const QString &text, qreal *width) const;
    void resolveUses();
    QList<SvgPath> expandUseOf(const SvgPath &use, const SvgPath &target, int depth);
    bool readUseLength(const QDomElement &use, const QString &name, bool horizontal,
                       qreal *value) const;
    void collectColors();
    void collectVisiblePaths();
    bool calcBoundingBox();
    bool hasGeometry() const;
    void copyFrom(const SvgParser &other);

    QStringList m_effectiveTags;
    QList<SvgPath> m_paths;
    QList<QColor> m_colors;
    int m_madeBy;
    qreal m_dpi;
    qreal m_width;
    qreal m_height;
    int m_unit;
    ST_SVG_VIEWBOX m_viewBox;
    bool m_keepAspectRatio;
    ST_SVG_ELE_COM m_common;
    ST_SVG_BBOX m_bbox;
    // What percentages of the root's children refer to, in px: the viewBox
    // as written, else the root's width and height. Only used while loading.
    QSizeF m_viewportSize;
};

#endif // SVGPARSER_H
