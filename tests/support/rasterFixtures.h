#ifndef RASTERFIXTURES_H
#define RASTERFIXTURES_H

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QStringList>

#include <memory>

class ImgParser;

namespace TestSupport {

// PNG bytes of an image.
QByteArray pngBytes(const QImage &image);

// JPEG bytes of an image whose EXIF data give the orientation (1 to 8) in
// which viewers show it, as a phone's camera writes it: the pixels as stored.
QByteArray jpegWithOrientation(const QImage &image, int orientation, int quality = 100);

// A PNG of the given bit depth and colour type whose rows are all zero bytes,
// deflated: a file some thousand times smaller than the picture it decodes to.
QByteArray blankPng(int width, int height, int bitDepth, int colourType);

// A GIF whose logical screen is width x height, holding one frame of 1 x 1
// pixel: 35 bytes.
QByteArray gifWithScreen(int width, int height);

// Writes bytes into a file; its path, or an empty string when that failed.
QString writeFile(const QString &path, const QByteArray &bytes);

// The "ImageData" object a raster item stores, holding the given image.
QJsonObject rasterImageData(const QImage &image);

// A grey image drawn from text rows: '#' is 0 (burn), '.' is 255, anything else
// is read as a digit 0-9 giving the grey value 25 times the digit.
QImage greyImageFromRows(const QStringList &rows);

// A parser holding exactly the given grey pixels (via the project data path,
// which keeps stored grey values unchanged).
std::unique_ptr<ImgParser> rasterParserFromImage(const QImage &image);
std::unique_ptr<ImgParser> rasterParserFromRows(const QStringList &rows);

} // namespace TestSupport

#endif // RASTERFIXTURES_H
