#include "imgParser.h"

#include "common/colorParam.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "transfer/deviceSpans.h"
#include "transfer/imgBmp.h"
#include "transfer/imgPng.h"
#include "transfer/imgTiff.h"
#include "transfer/svgTransform.h"

#include <QBuffer>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {
const QString KEY_IMAGE_DATA = QStringLiteral("ImageData");
const double RASTER_RESOLUTION = 90.0;

inline uchar addClamped(uchar v, int share)
{
    const int r = v + share;
    return static_cast<uchar>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

inline uchar greyOf(QRgb p)
{
    return static_cast<uchar>((11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5);
}

// Allocation that reports failure instead of throwing: images come from files.
std::unique_ptr<uchar[]> allocPixels(int width, int height)
{
    return std::unique_ptr<uchar[]>(new (std::nothrow) uchar[size_t(width) * size_t(height)]);
}
} // namespace

ImgParser::ImgParser(int rasterDealType)
    : m_resolution(RASTER_RESOLUTION)
    , m_width(0)
    , m_height(0)
    , m_rasterDealType(rasterDealType)
{
}

ImgParser::ImgParser(const ImgParser &other)
    : ParserCore(other)
    , m_resolution(RASTER_RESOLUTION)
    , m_width(0)
    , m_height(0)
    , m_rasterDealType(other.m_rasterDealType)
{
    copyImage(other);
}

ImgParser::~ImgParser() = default;

void ImgParser::copyImage(const ImgParser &src)
{
    m_width = src.m_width;
    m_height = src.m_height;
    m_imgData.reset();
    const size_t count = size_t(m_width) * size_t(m_height);
    if (src.m_imgData && count != 0) {
        m_imgData = allocPixels(m_width, m_height);
        if (m_imgData)
            std::memcpy(m_imgData.get(), src.m_imgData.get(), count);
        else
            m_width = m_height = 0;
    }
}

QPointF ImgParser::getOrigin() const
{
    return QPointF(0, 0);
}

QList<QColor> ImgParser::getColors() const
{
    return QList<QColor>() << QColor(Qt::black);
}

QSizeF ImgParser::getSize() const
{
    return QSizeF(m_width, m_height);
}

qreal ImgParser::getDpi() const
{
    return m_resolution;
}

int ImgParser::getType() const
{
    return IMAGE_TYPE_RASTER;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

namespace {
// Bytes of a picture as QImage lays it out: lines padded to 32 bits.
qint64 pictureBytes(const QSize &size, QImage::Format format)
{
    const qint64 bits = QImage::toPixelFormat(format).bitsPerPixel();
    return cappedProduct((cappedProduct(size.width(), bits) + 31) / 32 * 4, size.height());
}

// Smooth scaling works on 32- and 64-bit pixels and converts any other
// picture into a 32-bit copy first. ARGB32 and RGBA64, which it would
// premultiply into a copy, limitSize premultiplies in place.
qint64 scalingCopyBytes(const QSize &size, QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 0;
    default:
        return pictureBytes(size, QImage::Format_RGB32);
    }
}

// The shrink in bands converts at most about this much of the picture into
// 32 bits at a time.
constexpr qint64 BAND_BYTES = qint64(32) * 1024 * 1024;

// Rows of the shrunk picture that one band makes.
int bandRows(const QSize &size, const QSize &target)
{
    const qint64 sourceRows = std::max<qint64>(1, BAND_BYTES / (qint64(size.width()) * 4));
    return int(std::clamp<qint64>(sourceRows * target.height() / size.height(), 1, target.height()));
}

// The picture's first row in the band of shrunk row d: its rows are shared
// out by rounding, each in one band.
int bandStart(int d, const QSize &size, const QSize &target)
{
    return int((qint64(d) * size.height() + target.height() / 2) / target.height());
}

// What the shrink in bands takes besides the picture: one band in the
// picture's format and in 32 bits, that band shrunk, and the shrunk picture.
qint64 bandShrinkBytes(const QSize &size, QImage::Format format)
{
    const QSize target = ImgParser::limitedSize(size);
    if (target == size)
        return 0;
    const qint64 rows = bandRows(size, target);
    const qint64 sourceRows = (rows * size.height() + target.height() - 1) / target.height() + 1;
    const qint64 bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 line = (cappedProduct(size.width(), bits) + 31) / 32 * 4;
    return cappedProduct(line + cappedProduct(size.width(), 4), sourceRows)
        + cappedProduct(qint64(target.width()) * 4, rows) + pictureBytes(target, QImage::Format_RGB32);
}

// Stored project data: the picture, the 32-bit copy convertToGrey makes of
// pictures it cannot read directly, and the pixel buffer.
qint64 storedDataBytes(const ST_IMG_HEADER &header)
{
    const QImage::Format f = header.format;
    const bool direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
        || f == QImage::Format_Grayscale8;
    return pictureBytes(header.size, f) + (direct ? 0 : pictureBytes(header.size, QImage::Format_ARGB32))
        + pictureBytes(header.size, QImage::Format_Grayscale8) + header.decoderBytes;
}

// The reduction Qt's JPEG reader applies for a requested size: the largest
// of 1/2, 1/4 and 1/8 that leaves the picture at least that large.
int reductionFor(const QSize &size, const QSize &requested)
{
    const int ratio = std::min(size.width() / requested.width(), size.height() / requested.height());
    return ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
}

// The box of the size limits: both sides times one factor, truncated.
QSize limitBox(const QSize &size)
{
    const double f = std::min(double(ImgParser::MAX_WIDTH) / size.width(),
                              double(ImgParser::MAX_HEIGHT) / size.height());
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

QSize transposedIf(bool turned, const QSize &size)
{
    return turned ? size.transposed() : size;
}

// Qt's reader of the device from where it stands, shown it without what the
// header leaves out, through spans.
std::unique_ptr<QImageReader> shownReader(QIODevice *device, const QByteArray &format, const ST_IMG_HEADER &header,
                                          std::unique_ptr<DeviceSpans> &spans)
{
    if (header.leftOut.empty())
        return imgReader(device, format);
    const qint64 start = device->pos();
    spans.reset(new DeviceSpans(device, DeviceSpans::without(start, device->size() - start, header.leftOut)));
    return imgReader(spans.get(), format);
}

// The picture as the header says its decoder is to be shown it.
bool readShown(QIODevice *device, const QByteArray &format, const ST_IMG_HEADER &header, QImage &picture)
{
    std::unique_ptr<DeviceSpans> spans;
    const std::unique_ptr<QImageReader> reader = shownReader(device, format, header, spans);
    return reader->read(&picture) && !picture.isNull();
}

// Qt's transformation for an EXIF orientation of 1 to 8.
QImageIOHandler::Transformations exifTransformation(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// Turned and mirrored as Qt's reader does it: the mirror and flip in place,
// then the quarter turn into a copy of the same format.
QImage transformedAsRead(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    if (image.format() == QImage::Format_Mono)
        return ImgParser::transformedOneBit(image, transformation);
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                      transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}
} // namespace

QSize ImgParser::limitedSize(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= MAX_WIDTH && h <= MAX_HEIGHT)
        return size;
    // Fitted into the box as Qt::KeepAspectRatio fits it; a very flat or very
    // tall image would get a side of 0 there, which scales to nothing.
    const QSize fitted = size.scaled(limitBox(size), Qt::KeepAspectRatio);
    return QSize(std::max(1, fitted.width()), std::max(1, fitted.height()));
}

ImgParser::ST_DECODE_PLAN ImgParser::planDecode(const ST_IMG_HEADER &header, bool turned)
{
    ST_DECODE_PLAN plan;
    const QSize stored = header.size;
    if (stored.isEmpty() || header.format == QImage::Format_Invalid || !header.costlySize.isEmpty()) {
        plan.refused = true;
        return plan;
    }
    const QSize shown = transposedIf(turned, stored);
    const qint64 picture = pictureBytes(stored, header.format);
    // A quarter turn is made into a copy of its own layout, its rows padded
    // to 32 bits as every picture's: a row of 1 bit a pixel turned into a
    // column takes 32 times its bytes. Flips are made in place.
    const qint64 turnedCopy = turned ? pictureBytes(shown, header.format) : 0;
    plan.bytes = picture + turnedCopy + header.decoderBytes;
    if (limitedSize(shown) != shown)
        plan.bytes += scalingCopyBytes(stored, header.format);
    if (plan.bytes <= FULL_DECODE_BYTES)
        return plan;

    if (header.reducible) {
        const QSize requested = transposedIf(turned, limitBox(shown) * 2);
        const int reduction = reductionFor(stored, requested);
        if (reduction > 1) {
            // Decoded at the reduction, smoothly scaled by the reader to the
            // requested size, turned, then shrunk.
            const QSize decoded(int((qint64(stored.width()) + reduction - 1) / reduction),
                                int((qint64(stored.height()) + reduction - 1) / reduction));
            const qint64 scaled = pictureBytes(requested, QImage::Format_RGB32);
            plan.reducedSize = requested;
            plan.bytes = pictureBytes(decoded, header.format) + scalingCopyBytes(decoded, header.format)
                + scaled + (turned ? scaled : 0) + header.decoderBytes;
        }
    }
    plan.refused = plan.bytes > MAX_DECODE_BYTES;
    // Shrunk in bands, it needs no 32-bit copy of the whole picture.
    if (plan.refused && plan.reducedSize.isEmpty() && limitedSize(shown) != shown
        && scalingCopyBytes(stored, header.format) > 0) {
        const qint64 banded = picture + turnedCopy + header.decoderBytes + bandShrinkBytes(shown, header.format);
        if (banded <= MAX_DECODE_BYTES) {
            plan.refused = false;
            plan.banded = true;
            plan.bytes = banded;
        }
    }
    // Read here by libtiff a strip or a row of tiles at a time into one byte
    // a pixel, then turned and shrunk in bands; libtiff may take what the
    // budget leaves it.
    if (plan.refused && plan.reducedSize.isEmpty() && header.libtiffBytes > 0) {
        const qint64 own = pictureBytes(stored, QImage::Format_Indexed8)
            + (turned ? pictureBytes(shown, QImage::Format_Indexed8) : 0)
            + bandShrinkBytes(shown, QImage::Format_Indexed8);
        if (own + header.libtiffBytes <= MAX_DECODE_BYTES) {
            plan.refused = false;
            plan.banded = limitedSize(shown) != shown;
            plan.tiffInBands = true;
            plan.bytes = own + header.libtiffBytes;
            plan.libraryBytes = MAX_DECODE_BYTES - own;
        }
    }
    return plan;
}

bool ImgParser::readImage(QIODevice *device, const QByteArray &format, QImage &image)
{
    return readGuarded(device, format.isEmpty() ? readableImgFormat(device) : format.toLower(), image, nullptr);
}

bool ImgParser::readImageFile(const QString &path, QImage &image, ST_LOAD_REFUSAL *refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The format told from the content by the program's own check, as Qt's
    // plugins would tell it only by reading more than the program does (an
    // icon's entries, a GIF of a wrong signature decoded whole). Content of
    // any other format is refused, by its name where it surely is of one.
    const QByteArray format = readableImgFormat(&file);
    if (format.isEmpty()) {
        if (refusal) {
            refusal->reason = LOAD_REFUSAL_FORMAT;
            refusal->format = otherImgFormat(&file).toUpper();
        }
        return false;
    }
    return readGuarded(&file, format, image, refusal);
}

bool ImgParser::readGuarded(QIODevice *device, const QByteArray &format, QImage &image, ST_LOAD_REFUSAL *refusal)
{
    // A header that fails to read is one its own reader cannot decode either.
    // Nothing of Qt's reader reads the file before it is read here: a JPEG's
    // reader walks its markers as soon as it is asked about the picture.
    ST_IMG_HEADER header;
    ST_BMP_ROWS rows;
    ST_BMP_RUNS runs;
    const bool bmp = format == "bmp";
    const bool headerRead = bmp ? readBmpHeader(device, header, rows, runs) : readImgHeader(device, format, header);
    if (!headerRead)
        return false;
    // Where the file starts: Qt's reader moves the device once it looks.
    const qint64 fileAt = device->pos();
    if (!header.unreadKind.isEmpty()) {
        if (refusal) {
            refusal->reason = LOAD_REFUSAL_FORMAT;
            refusal->kind = header.unreadKind;
            refusal->kindNumber = header.unreadNumber;
        }
        return false;
    }
    // Shown the file without what its decoder is better not shown.
    std::unique_ptr<DeviceSpans> shown;
    const std::unique_ptr<QImageReader> reader = shownReader(device, format, header, shown);
    QImageReader *decoder = reader.get();
    // As viewers show it: a phone stores its photos unturned and says in the
    // file which way up they go.
    decoder->setAutoTransform(true);
    const QImageIOHandler::Transformations transformation =
        header.orientation > 0 ? exifTransformation(header.orientation) : decoder->transformation();
    const bool turned = transformation & QImageIOHandler::TransformationRotate90;
    const auto tooLarge = [refusal](const QSize &size) {
        if (refusal) {
            refusal->reason = LOAD_REFUSAL_TOO_LARGE;
            refusal->size = size;
        }
        return false;
    };
    const ST_DECODE_PLAN plan = planDecode(header, turned);
    if (!header.costlySize.isEmpty())
        return tooLarge(transposedIf(turned, header.costlySize));
    if (plan.refused)
        return tooLarge(transposedIf(turned, header.size));
    if (!plan.reducedSize.isEmpty())
        decoder->setScaledSize(plan.reducedSize);
    // Turned here, as Qt's reader would: a picture of 1 bit a pixel, which
    // it turns a pixel at a time, some ten times slower than its others; a
    // JPEG whose decoder is not shown all of its EXIF data; a TIFF whose
    // turn is read here, and read in bands, unturned.
    const bool turnsHere = (turned && header.format == QImage::Format_Mono) || header.orientation > 0
        || plan.tiffInBands;
    if (turnsHere)
        decoder->setAutoTransform(false);
    QImage loaded;
    if (plan.tiffInBands)
        loaded = device->seek(fileAt) ? readTiffInBands(device, plan.libraryBytes, header.size) : QImage();
    else if (!(bmp ? readBmpPicture(*decoder, rows, runs, loaded) : decoder->read(&loaded)))
        return false;
    if (loaded.isNull())
        return false;
    if (header.colourKey.present)
        applyColourKey(loaded, header.colourKey);
    if (turnsHere) {
        loaded = transformedAsRead(std::move(loaded), transformation);
        if (loaded.isNull())
            return false;
    }
    // A reader that decoded more than its file declared is stopped here,
    // before the shrink copies its picture once more.
    const qint64 shrinkBytes = plan.banded ? bandShrinkBytes(loaded.size(), loaded.format())
                                           : scalingCopyBytes(loaded.size(), loaded.format());
    if (pictureBytes(loaded.size(), loaded.format()) + shrinkBytes > MAX_DECODE_BYTES)
        return tooLarge(loaded.size());
    if (plan.banded) {
        image = limitSizeInBands(loaded);
    } else if (plan.reducedSize.isEmpty()) {
        image = limitSize(std::move(loaded));
    } else {
        // Into the size the whole picture would have been shrunk to.
        const QSize target = limitedSize(transposedIf(turned, header.size));
        image = loaded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return !image.isNull();
}

QImage ImgParser::transformedOneBit(const QImage &image, QImageIOHandler::Transformations transformation)
{
    if (!(transformation & QImageIOHandler::TransformationRotate90))
        return image.mirrored(transformation & QImageIOHandler::TransformationMirror,
                              transformation & QImageIOHandler::TransformationFlip);
    QImage mono = image.format() == QImage::Format_Mono ? image : image.convertToFormat(QImage::Format_Mono);
    const int w = mono.width(), h = mono.height();
    QImage turned(h, w, QImage::Format_Mono);
    if (mono.isNull() || turned.isNull())
        return QImage();
    turned.setColorTable(mono.colorTable());
    turned.setDotsPerMeterX(mono.dotsPerMeterY());
    turned.setDotsPerMeterY(mono.dotsPerMeterX());
    // The picture transposed, eight rows by eight columns at a time: row r
    // of a block becomes its column r, the most significant bit the first.
    // Eight blocks down make eight whole bytes of each row turned out.
    const int rowBytes = (w + 7) / 8;
    const int outBytes = (h + 7) / 8;
    uchar *out = turned.bits();
    const qsizetype outLine = turned.bytesPerLine();
    for (int y0 = 0; y0 < h; y0 += 64) {
        const uchar *lines[64];
        for (int r = 0; r < 64; ++r)
            lines[r] = y0 + r < h ? mono.constScanLine(y0 + r) : nullptr;
        for (int bx = 0; bx < rowBytes; ++bx) {
            quint64 blocks[8];
            for (int g = 0; g < 8; ++g) {
                quint64 block = 0;
                for (int r = 8 * g; r < 8 * g + 8; ++r)
                    block = block << 8 | (lines[r] ? lines[r][bx] : 0);
                // The transpose of an 8 x 8 matrix of bits held row by row.
                quint64 t = (block ^ (block >> 7)) & 0x00AA00AA00AA00AAull;
                block ^= t ^ (t << 7);
                t = (block ^ (block >> 14)) & 0x0000CCCC0000CCCCull;
                block ^= t ^ (t << 14);
                t = (block ^ (block >> 28)) & 0x00000000F0F0F0F0ull;
                block ^= t ^ (t << 28);
                blocks[g] = block;
            }
            const int bytes = std::min(8, outBytes - y0 / 8);
            for (int c = 0; c < 8 && 8 * bx + c < w; ++c) {
                uchar *o = out + (8 * bx + c) * outLine + y0 / 8;
                for (int g = 0; g < bytes; ++g)
                    o[g] = uchar(blocks[g] >> (56 - 8 * c));
            }
        }
    }
    // Transposed is turned a quarter clockwise and mirrored; the mirror and
    // flip of the file come first, as Qt's reader applies them.
    const bool mirror = transformation & QImageIOHandler::TransformationMirror;
    const bool flip = transformation & QImageIOHandler::TransformationFlip;
    return std::move(turned).mirrored(!flip, mirror);
}

QImage ImgParser::limitSize(QImage image)
{
    const QSize target = limitedSize(image.size());
    if (target == image.size())
        return image;
    // Smooth scaling premultiplies these first; in place, no second picture.
    if (image.format() == QImage::Format_ARGB32)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else if (image.format() == QImage::Format_RGBA64)
        image = std::move(image).convertToFormat(QImage::Format_RGBA64_Premultiplied);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ImgParser::limitSizeInBands(const QImage &image)
{
    const QSize size = image.size();
    const QSize target = limitedSize(size);
    if (target == size)
        return image;
    const int rows = bandRows(size, target);
    QImage shrunk;
    for (int d0 = 0; d0 < target.height(); d0 += rows) {
        const int d1 = std::min(target.height(), d0 + rows);
        const int s0 = bandStart(d0, size, target);
        const QImage band = image.copy(0, s0, size.width(), bandStart(d1, size, target) - s0)
                                .scaled(target.width(), d1 - d0, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (band.isNull())
            return QImage();
        if (shrunk.isNull())
            shrunk = QImage(target, band.format());
        if (shrunk.isNull() || shrunk.format() != band.format())
            return QImage();
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(shrunk.scanLine(d0 + y), band.constScanLine(y), size_t(band.bytesPerLine()));
    }
    return shrunk;
}

void ImgParser::convertToGrey(const QImage &image, uchar *out, bool honourAlpha)
{
    const int w = image.width();
    const int h = image.height();
    if (image.format() == QImage::Format_Grayscale8) {
        // Opaque grey: the weights add up to 32, so v gives v.
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * w, image.constScanLine(y), size_t(w));
        return;
    }

    const QImage::Format format = image.format();
    const bool opaque = format == QImage::Format_RGB32;
    // Premultiplied colours equal the plain ones at alpha 255; every other pixel
    // becomes 255 when alpha counts, so the conversion can be skipped then.
    const bool direct = opaque || format == QImage::Format_ARGB32
        || (honourAlpha && format == QImage::Format_ARGB32_Premultiplied);
    const QImage src = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    const bool checkAlpha = honourAlpha && !opaque;

    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *o = out + size_t(y) * w;
        if (checkAlpha) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                o[x] = qAlpha(p) != 255 ? 255 : greyOf(p);
            }
        } else {
            for (int x = 0; x < w; ++x)
                o[x] = greyOf(line[x]);
        }
    }
}

void ImgParser::ditherFloydSteinberg(uchar *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        uchar *row = data + size_t(y) * width;
        uchar *next = row + width;
        const bool lastRow = y == height - 1;
        for (int x = 0; x < width; ++x) {
            const int old = row[x];
            const int quantised = old >= 128 ? 255 : 0;
            row[x] = static_cast<uchar>(quantised);
            const int e = old - quantised;
            // Border pixels are only quantised; their error is dropped.
            if (e == 0 || lastRow || x == 0 || x == width - 1)
                continue;
            row[x + 1] = addClamped(row[x + 1], 7 * e / 16);
            next[x - 1] = addClamped(next[x - 1], 3 * e / 16);
            next[x] = addClamped(next[x], 5 * e / 16);
            next[x + 1] = addClamped(next[x + 1], e / 16);
        }
    }
}

void ImgParser::binarizeSimpleAverage(uchar *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const size_t n = size_t(width) * size_t(height);
    quint64 sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += data[i];
    int threshold = int(sum / n);
    if (threshold == 0)
        threshold = 1; // an all-black image stays black
    for (size_t i = 0; i < n; ++i)
        data[i] = data[i] >= threshold ? 255 : 0;
}

void ImgParser::setImage(const QImage &image, bool honourAlpha)
{
    m_imgData = allocPixels(image.width(), image.height());
    if (!m_imgData) {
        m_width = m_height = 0;
        return;
    }
    m_width = image.width();
    m_height = image.height();
    convertToGrey(image, m_imgData.get(), honourAlpha);
}

bool ImgParser::loadFile(const QString &path)
{
    m_loadRefusal = ST_LOAD_REFUSAL();
    QImage image;
    if (!readImageFile(path, image, &m_loadRefusal))
        return false;

    setImage(image, true);
    if (!m_imgData)
        return false;
    if (m_rasterDealType == RASTER_DEAL_FLOYD_STEINBERG)
        ditherFloydSteinberg(m_imgData.get(), m_width, m_height);
    else
        binarizeSimpleAverage(m_imgData.get(), m_width, m_height);
    return true;
}

// ---------------------------------------------------------------------------
// Preview and project data
// ---------------------------------------------------------------------------

QByteArray ImgParser::encodePng() const
{
    if (!m_imgData || m_width <= 0 || m_height <= 0)
        return QByteArray();
    // Grey PNG: the reader gives back exactly the stored grey values.
    QImage image(m_width, m_height, QImage::Format_Grayscale8);
    if (image.isNull())
        return QByteArray();
    for (int y = 0; y < m_height; ++y)
        std::memcpy(image.scanLine(y), m_imgData.get() + size_t(y) * m_width, size_t(m_width));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray ImgParser::getSvgData() const
{
    QDomDocument doc;
    QDomElement svg = doc.createElement(QStringLiteral("svg"));
    svg.setAttribute(QStringLiteral("viewBox"),
                     QStringLiteral("0 0 %1 %2").arg(m_width).arg(m_height));
    doc.appendChild(svg);

    QDomElement image = doc.createElement(QStringLiteral("image"));
    image.setAttribute(QStringLiteral("x"), QStringLiteral("0"));
    image.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
    image.setAttribute(QStringLiteral("width"), QString::number(m_width));
    image.setAttribute(QStringLiteral("height"), QString::number(m_height));
    image.setAttribute(QStringLiteral("xlink:href"),
                       QStringLiteral("data:image/png;base64,")
                           + QString::fromLatin1(encodePng().toBase64()));
    svg.appendChild(image);
    return doc.toByteArray(1);
}

void ImgParser::writeData(QJsonObject &obj) const
{
    obj.insert(KEY_IMAGE_DATA, QString::fromLatin1(encodePng().toBase64()));
}

int ImgParser::readData(const QJsonObject &obj)
{
    QByteArray bytes = QByteArray::fromBase64(obj.value(KEY_IMAGE_DATA).toString().toLatin1());
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        qCritical() << QStringLiteral("Cannot open Img Buffer");
        return RESULT_LOAD_INVALID_DATA;
    }
    QImage image;
    ST_IMG_HEADER header;
    const bool tooLarge =
        !readImgHeader(&buffer, "png", header) || storedDataBytes(header) > MAX_DECODE_BYTES;
    // PNG only, shown as a file's picture is; read without alpha, so that a
    // colour key plays no part.
    if (tooLarge || !readShown(&buffer, "png", header, image)) {
        qCritical() << QStringLiteral("Failed to load Img");
        return RESULT_LOAD_INVALID_DATA;
    }
    setImage(image, false);
    if (!m_imgData) {
        qCritical() << QStringLiteral("Failed to load Img");
        return RESULT_LOAD_INVALID_DATA;
    }
    return RESULT_OK;
}

// ---------------------------------------------------------------------------
// Raster G-code
// ---------------------------------------------------------------------------

double ImgParser::dotPitch(qreal m11, qreal m21) const
{
    if (m_width <= 0)
        return 0.0;
    const double widthMm = convertFromPx(m_width, SVG_UNIT_MM, m_resolution);
    const double heightMm = convertFromPx(m_height, SVG_UNIT_MM, m_resolution);
    return (m11 * widthMm + m21 * heightMm) / m_width;
}

bool ImgParser::hasDotPitch(qreal m11, qreal m21) const
{
    return QString::number(dotPitch(m11, m21), 'f', 4).toDouble() > 0.0;
}

QStringList ImgParser::createGCode(qreal m11, qreal m12, qreal m21, qreal m22, qreal dx,
                                   qreal dy, const QList<ColorParam *> &params) const
{
    QStringList result;
    // A raster item without colour records adds nothing to the job.
    if (params.isEmpty() || !params.first() || !m_imgData || m_width <= 0 || m_height <= 0)
        return result;

    // The start refuses such an item; never send its dots to one spot.
    if (!hasDotPitch(m11, m21))
        return result;

    const ColorParam *param = params.first();
    // Values from files are held to what the parameter panel offers: a feed of
    // 0 or 1 would hold the beam in place, a feed beyond the panel's top would
    // stretch the run-up past the item, and S must stay within 0 to 255.
    const int speed = std::clamp<int>(param->getSpeed(), MIN_SPEED, MAX_SPEED);
    const int power = std::clamp<int>(param->getLaserPower(), 0, MAX_POWER);
    const int passes = std::clamp<int>(param->getProcessTimes(), 0, MAX_PASSES);

    const QPointF originPx(0, 0);
    const QPointF originMm = convertFromPx(originPx, SVG_UNIT_MM, m_resolution);
    const double x0 = m11 * originMm.x() + m21 * originMm.y() + dx;
    const double y0 = m12 * originMm.x() + m22 * originMm.y() + dy;
    const double pitch = dotPitch(m11, m21);
    double runUp = speed * (speed * 0.5) / 8000000 * 1.1;
    if (runUp < 5.0)
        runUp = 5.0;
    const int laserS = power * 255 / 100;

    const QString moveX = QStringLiteral("G00X") + QString::number(x0, 'f', 2) + QLatin1Char('Y');
    const QString lineFeed = QStringLiteral("\n");

    QStringList body;
    body.reserve(5 + m_height * (3 + m_width / DOTS_PER_LINE));
    body << moveX + QString::number(y0, 'f', 2) + lineFeed
         << QStringLiteral("G08P") + QString::number(pitch, 'f', 4) + lineFeed
         << QStringLiteral("G08X") + QString::number(runUp, 'f', 2) + QStringLiteral("Z0\n")
         << QStringLiteral("G08N0\n")
         << QStringLiteral("S") + QString::number(laserS) + lineFeed;

    const QString rowForward = QStringLiteral("G8 R0\n");
    const QString rowReverse = QStringLiteral("G8 R1\n");
    const QString rowEnd = QStringLiteral("G8 N0\n");

    // "G8 D", up to DOTS_PER_LINE dots and a line feed.
    char line[4 + DOTS_PER_LINE + 1];
    std::memcpy(line, "G8 D", 4);

    bool forward = true;
    bool lastIsBlankMove = false;
    for (int i = 0; i < m_height; ++i) {
        const uchar *row = m_imgData.get() + size_t(i) * m_width;
        const bool hasDots = std::find(row, row + m_width, uchar(0)) != row + m_width;
        if (!hasDots) {
            // Of a run of blank rows only the move to the last one is kept.
            if (lastIsBlankMove)
                body.removeLast();
            body << moveX + QString::number(y0 + i * pitch, 'f', 2) + lineFeed;
            lastIsBlankMove = true;
            forward = true;
            continue;
        }

        body << (forward ? rowForward : rowReverse);
        int len = 4;
        for (int k = 1; k <= m_width; ++k) {
            const uchar px = forward ? row[k - 1] : row[m_width - k];
            line[len++] = px == 0 ? '1' : '0';
            if (k % DOTS_PER_LINE == 0) {
                line[len++] = '\n';
                body << QString::fromLatin1(line, len);
                len = 4;
            }
        }
        // Also after a full line: a width that is a multiple of 59 ends in a bare "G8 D".
        line[len++] = '\n';
        body << QString::fromLatin1(line, len);
        body << rowEnd;
        forward = !forward;
        lastIsBlankMove = false;
    }

    const QString passEnd = QStringLiteral("\n~\n");
    result.reserve(2 + passes * (body.size() + 1));
    result << QStringLiteral("S0\n") << QStringLiteral("G1F") + QString::number(speed) + lineFeed;
    for (int p = 0; p < passes; ++p) {
        result += body;
        result << passEnd;
    }
    return result;
}
