#include "rasterFixtures.h"

#include "transfer/imgParser.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <vector>

QByteArray TestSupport::pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray TestSupport::jpegWithOrientation(const QImage &image, int orientation, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);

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

namespace {
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                 crc.data());
    return chunk + crc;
}
} // namespace

QByteArray TestSupport::blankPng(int width, int height, int bitDepth, int colourType)
{
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // A filter byte, then the row.
    const std::vector<Bytef> row(1 + (size_t(width) * channels * bitDepth + 7) / 8, 0);
    z_stream z {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    QByteArray idat;
    std::vector<Bytef> out(1 << 16);
    for (int y = 0; y <= height; ++y) {
        z.next_in = const_cast<Bytef *>(row.data());
        z.avail_in = y < height ? uInt(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<const char *>(out.data()), int(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = char(bitDepth);
    ihdr[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", QByteArray());
}

QByteArray TestSupport::gifWithScreen(int width, int height)
{
    QByteArray gif("GIF89a", 6);
    gif += char(width & 0xFF);
    gif += char(width >> 8);
    gif += char(height & 0xFF);
    gif += char(height >> 8);
    // A global table of two colours, black and white.
    gif += QByteArray("\x80\0\0" "\0\0\0\xff\xff\xff", 9);
    // One frame of 1 x 1 at the top left: LZW code size 2, clear, pixel 0, end.
    gif += QByteArray("\x2c\0\0\0\0\x01\0\x01\0\0" "\x02\x02\x44\x01\0", 15);
    return gif + ';';
}

QString TestSupport::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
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
