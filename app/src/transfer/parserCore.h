#ifndef PARSERCORE_H
#define PARSERCORE_H

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class ColorParam;

// Artwork kind; also stored in a project item under "ImageType".
enum EN_IMAGE_TYPE {
    IMAGE_TYPE_RASTER = 1, // ImgParser
    IMAGE_TYPE_VECTOR = 2  // SvgParser
};

// The one interface through which an item handles its artwork, whatever the
// file type. An item owns exactly one parser and deletes it through this base.
// Call order: construct, then exactly one of loadFile or readData, then any of
// the queries. Copies go through the concrete class's copy constructor, chosen
// by getType(); the base itself holds no data.
class ParserCore
{
public:
    virtual ~ParserCore();

    // Top-left corner of the artwork in mm.
    virtual QPointF getOrigin() const = 0;
    // SVG text of the preview, drawing the artwork at its natural size getSize() in px.
    virtual QByteArray getSvgData() const = 0;
    // From the item's "ImageData" object: RESULT_OK or RESULT_LOAD_INVALID_DATA.
    virtual int readData(const QJsonObject &obj) = 0;
    // Fills an empty object that the item stores as "ImageData".
    virtual void writeData(QJsonObject &obj) const = 0;
    virtual bool loadFile(const QString &path) = 0;
    // Colours to process, in a fixed order; the item keeps one ColorParam per entry.
    virtual QList<QColor> getColors() const = 0;
    // G-code lines for the frame transform (x' = m11 x + m21 y + dx,
    // y' = m12 x + m22 y + dy, mm) and the item's colour parameters.
    virtual QStringList createGCode(qreal m11, qreal m12, qreal m21, qreal m22, qreal dx,
                                    qreal dy, const QList<ColorParam *> &params) const = 0;
    // Size in px at getDpi().
    virtual QSizeF getSize() const = 0;
    virtual qreal getDpi() const = 0;
    // EN_IMAGE_TYPE
    virtual int getType() const = 0;

protected:
    ParserCore() = default;
    ParserCore(const ParserCore &) = default;
    ParserCore &operator=(const ParserCore &) = delete;
};

#endif // PARSERCORE_H
