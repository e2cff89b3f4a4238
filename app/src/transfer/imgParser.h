#ifndef IMGPARSER_H
#define IMGPARSER_H

#include "transfer/imgHeader.h"
#include "transfer/parserCore.h"

#include <QImage>
#include <QImageIOHandler>

#include <memory>

class QIODevice;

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
    // Most that decoding one image may take: the picture, the decoder's own
    // buffers and the copies made of the picture on its way to the size limits.
    static constexpr qint64 MAX_DECODE_BYTES = qint64(512) * 1024 * 1024;
    // Up to this an image is decoded whole, as it always has been (a colour
    // photo of 100 megapixels); beyond it a reader that can decode at a reduced
    // size does so, at no less than twice the box the size limits give.
    static constexpr qint64 FULL_DECODE_BYTES = 400000000;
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

    // How an image is to be decoded, decided from its header before decoding.
    struct ST_DECODE_PLAN {
        bool refused = false;
        // Empty: the whole picture; else the size to decode at, as stored.
        QSize reducedSize;
        // Shrunk a band of rows at a time: the whole picture's 32-bit copy
        // would not fit (a page scanned at 1200 dpi).
        bool banded = false;
        // Read by libtiff a strip or a row of tiles at a time into one byte a
        // pixel, where Qt's reader would decode the whole picture into 32
        // bits (a page scanned at 2 or 4 bits into a TIFF).
        bool tiffInBands = false;
        // What the decode and the shrink take at most.
        qint64 bytes = 0;
        // Of a TIFF read in bands: the most libtiff may take in one block,
        // what the budget leaves besides the picture and its shrink.
        qint64 libraryBytes = 0;
    };
    static ST_DECODE_PLAN planDecode(const ST_IMG_HEADER &header, bool turned);

    // Why a read refused a file that may itself be sound.
    enum EN_LOAD_REFUSAL {
        LOAD_REFUSAL_NONE = 0,
        // Decoding it would take more than MAX_DECODE_BYTES, or seconds.
        LOAD_REFUSAL_TOO_LARGE,
        // Its content is none of PNG, JPEG, GIF, BMP and TIFF, or a kind of
        // one that Qt's reader decodes wrong.
        LOAD_REFUSAL_FORMAT
    };
    struct ST_LOAD_REFUSAL {
        EN_LOAD_REFUSAL reason = LOAD_REFUSAL_NONE;
        // Of a picture too large: its size as shown.
        QSize size;
        // Of another format: its name as shown ("ICO", "MNG"), or empty
        // where the content is not surely of a format.
        QByteArray format;
        // Of a kind Qt's reader decodes wrong: its source text and number,
        // as ST_IMG_HEADER::unreadKind gives them.
        QByteArray kind;
        int kindNumber = 0;
    };
    // Of the last loadFile.
    const ST_LOAD_REFUSAL &getLoadRefusal() const { return m_loadRefusal; }

    // The stages of loadFile, each usable on its own.
    // Reads an image (format from its content, by the program's own check,
    // when format is empty) and shrinks it into the size limits; false when
    // it cannot be read, when its content is of a format without a header
    // reader, or when decoding it would take more than MAX_DECODE_BYTES.
    static bool readImage(QIODevice *device, const QByteArray &format, QImage &image);
    static bool readImageFile(const QString &path, QImage &image, ST_LOAD_REFUSAL *refusal = nullptr);
    // The size limitSize gives an image of this size.
    static QSize limitedSize(const QSize &size);
    // Shrinks an image wider than MAX_WIDTH or taller than MAX_HEIGHT into those
    // limits, keeping its aspect ratio and at least 1 px on each side; others
    // come back as they are.
    static QImage limitSize(QImage image);
    // Shrinks as limitSize does, a band of rows at a time, each smoothly
    // scaled on its own: close to limitSize, with no 32-bit copy of the
    // whole picture. Null when memory runs out.
    static QImage limitSizeInBands(const QImage &image);
    // A picture of 1 bit a pixel turned and mirrored as its file asks, as
    // Qt's reader would make it, at the speed of a copy.
    static QImage transformedOneBit(const QImage &image, QImageIOHandler::Transformations transformation);
    // One grey byte per pixel, (11 R + 16 G + 5 B) >> 5. With honourAlpha any pixel
    // that is not fully opaque becomes 255. out holds width x height bytes.
    static void convertToGrey(const QImage &image, uchar *out, bool honourAlpha);
    // In place; every byte becomes 0 or 255.
    static void ditherFloydSteinberg(uchar *data, int width, int height);
    static void binarizeSimpleAverage(uchar *data, int width, int height);

private:
    static bool readGuarded(QIODevice *device, const QByteArray &format, QImage &image, ST_LOAD_REFUSAL *refusal);
    void copyImage(const ImgParser &src);
    void setImage(const QImage &image, bool honourAlpha);
    QByteArray encodePng() const;

    double m_resolution;
    int m_width;
    int m_height;
    std::unique_ptr<uchar[]> m_imgData;
    int m_rasterDealType;
    ST_LOAD_REFUSAL m_loadRefusal;
};

#endif // IMGPARSER_H
