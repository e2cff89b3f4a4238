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
