#include "imgParser.h"

#include "common/colorParam.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "transfer/svgTransform.h"

#include <QBuffer>
#include <QDebug>
#include <QDomDocument>
#include <QImageReader>

#include <algorithm>
#include <cstring>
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

bool ImgParser::declaredTooLarge(const QSize &declared)
{
    // An unknown size is (-1, -1): one pixel, left to the check after decoding.
    return qAbs(qint64(declared.width())) * qAbs(qint64(declared.height())) > MAX_PIXELS;
}

bool ImgParser::readImageFile(const QString &path, QImage &image)
{
    QImageReader reader(path);
    // As viewers show it: a phone stores its photos unturned and says in the
    // file which way up they go. A quarter turn leaves the pixel count that
    // the check before decoding looks at as it is.
    reader.setAutoTransform(true);
    if (declaredTooLarge(reader.size()))
        return false;
    QImage loaded;
    if (!reader.read(&loaded) || loaded.isNull())
        return false;
    if (qint64(loaded.width()) * loaded.height() > MAX_PIXELS)
        return false;
    image = loaded;
    return true;
}

QImage ImgParser::limitSize(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= MAX_WIDTH && h <= MAX_HEIGHT)
        return image;
    const double f = std::min(double(MAX_WIDTH) / w, double(MAX_HEIGHT) / h);
    const QSize box(std::max(1, int(w * f)), std::max(1, int(h * f)));
    // Fitted into the box as Qt::KeepAspectRatio fits it; a very flat or very
    // tall image would get a side of 0 there, which scales to nothing.
    const QSize fitted = image.size().scaled(box, Qt::KeepAspectRatio);
    const QSize target(std::max(1, fitted.width()), std::max(1, fitted.height()));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    QImage image;
    if (!readImageFile(path, image))
        return false;
    image = limitSize(image);
    if (image.isNull())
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
    QImageReader reader(&buffer, "PNG");
    reader.setAutoDetectImageFormat(false); // PNG only
    QImage image;
    const bool tooLarge = declaredTooLarge(reader.size());
    if (tooLarge || !reader.read(&image) || image.isNull()) {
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
