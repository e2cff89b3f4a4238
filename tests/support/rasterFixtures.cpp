#include "rasterFixtures.h"

#include "transfer/imgParser.h"

#include <QBuffer>

QByteArray TestSupport::pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray TestSupport::jpegWithOrientation(const QImage &image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);

    // An APP1 segment holding a big-endian TIFF header and one IFD entry:
    // tag 0x0112 (orientation), type SHORT, count 1.
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8,                  // header, IFD at 8
                         0, 1,                                        // one entry
                         0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0,
                         0, 0, 0, 0};                                 // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof(tiff));
    const int length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    // After the JFIF segment that follows the start of image.
    int at = 2;
    if (jpeg.size() > 6 && uchar(jpeg.at(2)) == 0xFF && uchar(jpeg.at(3)) == 0xE0)
        at = 4 + ((uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5)));
    return jpeg.insert(at, segment);
}

QJsonObject TestSupport::rasterImageData(const QImage &image)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("ImageData"), QString::fromLatin1(pngBytes(image).toBase64()));
    return obj;
}

QImage TestSupport::greyImageFromRows(const QStringList &rows)
{
    const int height = rows.size();
    const int width = height ? rows.first().size() : 0;
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QChar c = rows.at(y).at(x);
            if (c == QLatin1Char('#'))
                line[x] = 0;
            else if (c == QLatin1Char('.'))
                line[x] = 255;
            else
                line[x] = uchar(25 * c.digitValue());
        }
    }
    return image;
}

std::unique_ptr<ImgParser> TestSupport::rasterParserFromImage(const QImage &image)
{
    std::unique_ptr<ImgParser> parser(new ImgParser(0));
    if (parser->readData(rasterImageData(image)) != 0)
        return nullptr;
    return parser;
}

std::unique_ptr<ImgParser> TestSupport::rasterParserFromRows(const QStringList &rows)
{
    return rasterParserFromImage(greyImageFromRows(rows));
}
