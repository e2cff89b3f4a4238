#ifndef IMGPARSER_H
#define IMGPARSER_H

#include "transfer/parserCore.h"

#include <QImage>

#include <memory>

// Raster artwork (png, jpeg, bmp, gif, tiff). Holds one byte per pixel, row-major,
// top row first: 0 burns, any other value is left alone. After loadFile every
// byte is 0 or 255; after readData it is the stored grey value.
class ImgParser : public ParserCore
{
public:
    // Widest image kept unscaled; wider ones are shrunk to fit.
    static constexpr int MAX_WIDTH = 1023;
    // Tallest image kept unscaled: the rows that the largest work area the
    // settings allow (3000 mm) holds at the raster pitch of 25.4 / 90 mm.
    static constexpr int MAX_HEIGHT = 10629;
    // Larger images are refused before decoding, so a tiny file cannot claim gigabytes.
    static constexpr qint64 MAX_PIXELS = 100000000;
    // Whether a size a reader declares before decoding is over MAX_PIXELS. A
    // negative side counts by its length: a BMP stored top-down declares a
    // negative height.
    static bool declaredTooLarge(const QSize &declared);
    // Pixel characters per "G8 D" line of the raster G-code.
    static constexpr int DOTS_PER_LINE = 59;
    // Machine values are kept in the parameter panel's range where the G-code is written.
    static constexpr int MIN_SPEED = 50;
    static constexpr int MAX_SPEED = 8000;
    static constexpr int MAX_POWER = 100;
    static constexpr int MAX_PASSES = 30;

    // rasterDealType: 0 Floyd-Steinberg dithering, any other value the mean threshold.
    explicit ImgParser(int rasterDealType);
    ImgParser(const ImgParser &other);
    ImgParser &operator=(const ImgParser &) = delete;
    ~ImgParser() override;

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

    // The dot spacing in mm, along a row and between rows, of a frame with
    // these transform numbers.
    double dotPitch(qreal m11, qreal m21) const;
    // False when that spacing, as the G-code writes it, is not above 0: every
    // dot would burn on one spot.
    bool hasDotPitch(qreal m11, qreal m21) const;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // width x height bytes, or null before anything is loaded.
    const uchar *getImageData() const { return m_imgData.get(); }

    // The stages of loadFile, each usable on its own.
    // Reads an image file (format from the file); false when unreadable or too large.
    static bool readImageFile(const QString &path, QImage &image);
    // Shrinks an image wider than MAX_WIDTH or taller than MAX_HEIGHT into those
    // limits, keeping its aspect ratio and at least 1 px on each side; others
    // come back as they are.
    static QImage limitSize(const QImage &image);
    // One grey byte per pixel, (11 R + 16 G + 5 B) >> 5. With honourAlpha any pixel
    // that is not fully opaque becomes 255. out holds width x height bytes.
    static void convertToGrey(const QImage &image, uchar *out, bool honourAlpha);
    // In place; every byte becomes 0 or 255.
    static void ditherFloydSteinberg(uchar *data, int width, int height);
    static void binarizeSimpleAverage(uchar *data, int width, int height);

private:
    void copyImage(const ImgParser &src);
    void setImage(const QImage &image, bool honourAlpha);
    QByteArray encodePng() const;

    double m_resolution;
    int m_width;
    int m_height;
    std::unique_ptr<uchar[]> m_imgData;
    int m_rasterDealType;
};

#endif // IMGPARSER_H
