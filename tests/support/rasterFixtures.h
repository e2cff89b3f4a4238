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

// A GIF of a palette picture (Format_Indexed8, at most 256 colours), its codes
// left unpacked. transparentIndex: the colour a graphic control extension makes
// transparent, or -1 for none.
QByteArray gifBytes(const QImage &indexed, bool interlaced = false, int transparentIndex = -1);

// A BMP of a palette picture (Format_Indexed8), run-length coded with 8 bits
// (RLE8) or 4 bits (RLE4, at most 16 colours) a pixel, stored bottom row first:
// in runs of one colour, or with asIs in runs of pixels as they are.
QByteArray bmpRunLength(const QImage &indexed, int bitsPerPixel, bool asIs = false);

// An uncompressed 8-bit RGB TIFF whose directory comes first, before the
// picture, as scanners write it; eight rows a strip.
QByteArray tiffDirectoryFirst(const QImage &image);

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
