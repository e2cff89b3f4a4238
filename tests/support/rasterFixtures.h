#ifndef RASTERFIXTURES_H
#define RASTERFIXTURES_H

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ImgParser;

namespace TestSupport {

// PNG bytes of an image.
QByteArray pngBytes(const QImage &image);

// JPEG bytes of an image whose EXIF data give the orientation (1 to 8) in
// which viewers show it, as a phone's camera writes it: the pixels as stored.
QByteArray jpegWithOrientation(const QImage &image, int orientation, int quality = 100);

// One PNG chunk: its length, type, data and CRC.
QByteArray pngChunk(const char *type, const QByteArray &data);

// count zero bytes, deflated (zlib): about a thousandth of their size.
QByteArray deflatedZeros(qint64 count);
// count times the byte, deflated.
QByteArray deflatedRun(qint64 count, char byte);

// A PNG of the given bit depth and colour type whose rows are all zero bytes,
// deflated: a file some thousand times smaller than the picture it decodes to.
// chunksBeforeData go between IHDR and IDAT (a palette, a transparent colour).
QByteArray blankPng(int width, int height, int bitDepth, int colourType,
                    const QByteArray &chunksBeforeData = QByteArray());

// A PNG of the samples given row by row, each pixel's together (width x
// height x its colour type's channels of them), of 8 or 16 bits each.
// chunksBeforeData go between IHDR and IDAT (a transparent colour).
QByteArray pngOfSamples(int width, int height, int bitDepth, int colourType, const QVector<quint16> &samples,
                        const QByteArray &chunksBeforeData = QByteArray());

// A GIF whose logical screen is width x height, holding one frame of 1 x 1
// pixel at frameLeft, frameTop: 35 bytes.
QByteArray gifWithScreen(int width, int height, int frameLeft = 0, int frameTop = 0);

// A 1 x 1 grey PNG holding before its picture chunks text chunks of the type
// ("tEXt", "zTXt", or "iTXt", compressed), each of characters letters.
QByteArray pngWithTexts(const char *type, int chunks, int characters);

// A progressive colour JPEG declaring width x height, of scans scans (at
// least the ten Qt's writer makes; the others empty), some hundred bytes.
QByteArray progressiveJpeg(int width, int height, int scans);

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

// One directory entry of a TIFF. A value of one integer, of BYTE (1), SBYTE
// (6), SHORT (3), SSHORT (8), LONG (4), SLONG (9), LONG8 (16) or SLONG8 (17),
// sits in the entry, or follows the strip where it is too long for the entry;
// any other value is the offset of the values.
struct ST_TIFF_ENTRY {
    quint16 tag;
    quint16 type;
    quint64 count;
    quint64 value;
};

// A TIFF (a BigTIFF with bigTiff: 8-byte offsets and counts) of one directory
// holding the entries in the order given and, when strip is not empty, the
// StripOffsets and StripByteCounts of one strip, stored after the directory.
QByteArray tiffWithEntries(const QVector<ST_TIFF_ENTRY> &entries, const QByteArray &strip = QByteArray(),
                           bool bigTiff = false, bool bigEndian = false);

// An uncompressed 8-bit grey TIFF of a Format_Grayscale8 picture, one strip;
// with bigTiff a BigTIFF, its sides stored as LONG8.
QByteArray greyTiff(const QImage &grey, bool bigTiff = false);

// An ICO of one entry that says it is declaredWidth x declaredHeight and
// holds the picture bytes (a PNG or a BMP without its file header).
QByteArray icoHolding(const QByteArray &picture, int declaredWidth, int declaredHeight);

// An MNG of about 120 bytes whose header and one embedded picture declare
// width x height pixels.
QByteArray mngDeclaring(int width, int height);

// A baseline JPEG of four components (CMYK) declaring width x height and
// holding no picture data, which its decoder takes as blank: some 300 bytes.
QByteArray cmykJpeg(int width, int height);

// A TGA of 4 x 4 pixels; with footer of TGA 2.0, which says what it is.
// Without it, Qt's icon reader takes it for a cursor.
QByteArray tgaBytes(bool footer);

// The bytes in a gzip stream, as an SVGZ holds its text.
QByteArray gzipped(const QByteArray &bytes);

// A PNG with the chunks put right after its IHDR, before everything else.
QByteArray withChunksAfterHeader(const QByteArray &png, const QByteArray &chunks);

// How the long codes of gifOfLongCodes start after their clear code: with a
// colour, as encoders write them, or as files made to pass a count of their
// pixels that stops where Qt's reader goes on: with a first code of no
// colour (the clear code + 2), with a code above the next entry, or at a
// minimum code size of 0 (clear code 1, end code 2, one colour).
enum EN_GIF_START { GIF_START_COLOUR, GIF_START_NO_COLOUR, GIF_START_ABOVE_NEXT, GIF_START_CODE_SIZE_0 };

// A GIF whose logical screen is screenWidth x screenHeight and whose one
// frame declares frameWidth x frameHeight, its picture data codes ever
// longer runs of one colour, each code one pixel longer than the one before
// (up to 4093) and then the longest again: codes of about 12 bits standing
// for some 4000 pixels each.
QByteArray gifOfLongCodes(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int codes,
                          EN_GIF_START start = GIF_START_COLOUR);

// A frame's picture data: the minimum code size, then the codes, each as
// wide as Qt's reader then reads it (one bit more than the size, widened as
// entries are made up to 12 bits), in sub-blocks. A code too wide for its
// place is a fault of the test.
QByteArray gifPictureData(int codeSize, const QVector<int> &codes);

// A GIF of one frame of width x height at the screen's corner holding the
// picture data, with a global table of 256 colours of which none is black:
// every pixel its codes make shows against the black Qt's reader fills the
// rest of the picture with.
QByteArray gifOfPictureData(int width, int height, const QByteArray &pictureData);

// A JPEG with count empty segments of the marker (0xFE a comment, 0xE1 to
// 0xEF application data) put right before the first place of the bytes
// before (a frame "\xff\xc0", the end "\xff\xd9").
QByteArray jpegWithMarkers(const QByteArray &jpeg, int marker, int count, const QByteArray &before);

// A TIFF picture as its tags describe it.
struct ST_TIFF_PICTURE {
    int width = 1;
    int height = 1;
    int photometric = 1; // 0 white is zero, 1 black is zero, 2 RGB, 3 palette
    int bitsPerSample = 8;
    int samples = 1; // a pixel's; those past its colour's are alpha, unassociated
    bool planar = false; // each sample in a plane of its own
    bool tiled = false; // in tiles of 16 x 16, else in one strip a plane
    int orientation = 1;
};

// Where the strips or tiles of a TIFF lie and how many bytes each holds, as
// the writers below lay them out, for a test to change: a table cut short,
// counts of 0, places past the file or in its header.
struct ST_BLOCK_TABLES {
    QVector<quint32> offsets;
    QVector<quint32> byteCounts;
    bool withByteCounts = true;
};

// An uncompressed TIFF of the samples given row by row, each pixel's
// samples together (width x height x samples of them, of bitsPerSample
// bits), stored as the picture says; of a palette picture with a colour map
// of grey levels, the first black, the last white.
QByteArray tiffPicture(const ST_TIFF_PICTURE &picture, const QVector<quint16> &samples);

// A TIFF of the picture (not tiled) whose every sample is 0, deflated, its
// strips of rowsPerStrip rows all pointing at one deflated strip: a file of
// some KB declaring gigabytes. Its tables as changed by change, if given.
QByteArray blankTiff(const ST_TIFF_PICTURE &picture, int rowsPerStrip,
                     const std::function<void(ST_BLOCK_TABLES &)> &change = nullptr);

// How a TIFF of a grey picture is laid out, as libtiff writes it: each grey
// stored as its nearest level of one sample of bitsPerSample bits (white
// first with photometric 0, as an index into a colour map of the levels with
// 3), in strips or tiles, compressed or as it is, turned as it says.
struct ST_TIFF_LAYOUT {
    int bitsPerSample = 4; // 1 to 8
    int photometric = 1; // 0 white is zero, 1 black is zero, 3 palette
    int compression = 1; // 1 as it is, 5 LZW, 8 deflated, 32773 PackBits
    int rowsPerStrip = 0; // 0: one strip
    int tileWidth = 0; // in tiles of tileWidth x tileHeight (multiples of 16) where not 0
    int tileHeight = 0;
    int orientation = 1;
    int fillOrder = 1; // 2: the first pixel in the lowest bits
    bool bigTiff = false;
    bool bigEndian = false;
    int unknownTags = 0; // one-value tags of no known meaning
};

// Row y of a grey picture, into width bytes.
typedef std::function<void(int y, uchar *row)> GreyRows;

// A TIFF written by libtiff of a grey picture of width x height whose rows
// greyRows gives, a strip or a row of tiles at a time: pages larger than any
// picture the test holds.
QByteArray tiffOfRows(int width, int height, const GreyRows &greyRows, const ST_TIFF_LAYOUT &layout);
// Of a grey picture (Format_Grayscale8).
QByteArray tiffOfGrey(const QImage &grey, const ST_TIFF_LAYOUT &layout);

// A little-endian TIFF of a grey picture (Format_Grayscale8) at the
// picture's bitsPerSample, photometric and orientation, stored as it is in
// strips of rowsPerStrip rows, or in tiles of tileSize x tileSize where that
// is not 0 (of any size, as no writer would), the strips or tiles right
// after the header, one after another; their tables as changed by change.
QByteArray tiffOfGreyTables(const ST_TIFF_PICTURE &picture, const QImage &grey, int rowsPerStrip, int tileSize,
                            const std::function<void(ST_BLOCK_TABLES &)> &change);

// A TIFF of 2 bits a pixel, grey, of height rows of width pixels, each row
// stored as it is as a strip of its own: with shared, every strip the same
// bytes, stored once, its tables of SHORT values (the strips of 13,000,000
// rows of 36 pixels take 52 MB); else each row at its own place, one after
// another, as a writer stores it.
QByteArray oneRowStripsTiff(int width, int height, bool shared);

// A PNG of a grey picture (Format_Grayscale8) at 1, 2, 4 or 8 bits a pixel,
// each grey stored as its nearest level: grey (colour type 0), or an index
// into a palette of the levels (colour type 3).
QByteArray pngOfGrey(const QImage &grey, int bits, int colourType);

// The grey picture (Format_Grayscale8) at 2^bits levels: each grey that of
// its nearest level, the levels 255 / (2^bits - 1) apart, as the files above
// store it and their readers give it back; of rows of width pixels, as rows.
QImage atLevels(const QImage &grey, int bits);
GreyRows atLevels(const GreyRows &rows, int width, int bits);

// Line art on an A4 page drawn into width x height pixels of 8-bit grey,
// with a grey ramp: the same drawing at any size, drawn a band of rows at a
// time as they are asked for, or whole.
GreyRows a4PageRows(int width, int height);
QImage a4Page(int width, int height);

// An uncompressed BMP of 8 bits a pixel (a palette of 256 greys) declaring
// width x height, cut short after the first rowsHeld rows stored, which
// hold index 0.
QByteArray cutPaletteBmp(int width, int height, int rowsHeld);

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
