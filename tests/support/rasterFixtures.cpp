/*
 * Makes picture files in memory for raster tests, mostly byte by byte: PNG, JPEG, GIF, BMP, TIFF,
 * ICO, MNG and TGA, and the grey pictures that go into some of them. Small helpers write numbers,
 * chunks, codes and packed rows, and the functions built on them work out sizes and offsets before
 * they join the parts. Several files declare a larger picture than their data needs or holds.
 * TIFFs come either from hand-made directories, whose tables a test may change, or from libtiff
 * writing into a QBuffer. Grey rows can be supplied by a function one at a time, so that a large
 * page need not exist as a whole image. The last functions hand a picture to ImgParser as base64
 * PNG inside a JSON object.
 */
#include "rasterFixtures.h"

#include "transfer/imgParser.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

QByteArray TestSupport::pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Qt writes the JPEG and the orientation is spliced in afterwards as an Exif segment; the pixels
// stay as they were, so a reader has to turn them itself.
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
    // A JPEG segment's length counts its own two bytes but not the marker: 6 bytes of Exif prefix
    // and 26 of TIFF make 32, so 34 is written, high byte first, as 00 22.
    const int length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    // After the JFIF segment that follows the start of image.
    int at = 2;
    // With a JFIF segment of length 16 this gives 4 + 16 = 20, the first byte behind it: 2 for the
    // start of image, 2 for the marker, 16 for the segment. Without one the new segment goes in at
    // 2, right after the start of image.
    if (jpeg.size() > 6 && uchar(jpeg.at(2)) == 0xFF && uchar(jpeg.at(3)) == 0xE0)
        at = 4 + ((uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5)));
    return jpeg.insert(at, segment);
}

// Length, type, data and checksum, as PNG and MNG both lay out a chunk. The type must hold four
// characters, as that many are read from it.
QByteArray TestSupport::pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    // The length counts the data alone, while the CRC below runs over the type and the data. An
    // empty IEND thus has length 0 but still a CRC of its four type bytes.
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                 crc.data());
    return chunk + crc;
}

QByteArray TestSupport::deflatedZeros(qint64 count)
{
    return deflatedRun(count, '\0');
}

// Feeds the run to zlib in pieces of 64 KiB, so the memory needed follows the deflated size and
// not the count. That lets a test declare a huge picture at little cost.
QByteArray TestSupport::deflatedRun(qint64 count, char byte)
{
    const std::vector<Bytef> zeros(1 << 16, Bytef(byte));
    z_stream z {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    QByteArray deflated;
    std::vector<Bytef> out(1 << 16);
    // The loop has its exit at the bottom, so a count of 0 still makes one pass and gives a
    // complete, empty stream. A count of 100000 goes in as 65536 bytes and then 34464.
    for (qint64 left = count;;) {
        const qint64 n = std::min<qint64>(left, qint64(zeros.size()));
        z.next_in = const_cast<Bytef *>(zeros.data());
        z.avail_in = uInt(n);
        left -= n;
        // Z_FINISH goes with the last piece; without it the stream would lack its end and its
        // checksum.
        const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        // A full output buffer may mean that zlib has more to give, so the call is repeated with
        // the same input until the buffer comes back partly empty.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            deflated.append(reinterpret_cast<const char *>(out.data()), int(out.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (left == 0)
            break;
    }
    deflateEnd(&z);
    return deflated;
}

namespace {
// Samples to a pixel by PNG colour type: 2 is RGB, 4 grey with alpha, 6 RGB with alpha. Grey (0)
// and palette (3) share the last case with one.
int pngChannels(int colourType)
{
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// The signature, the header, the chunks given, one IDAT of the data given, IEND.
QByteArray pngOf(int width, int height, int bitDepth, int colourType, const QByteArray &chunksBeforeData,
                 const QByteArray &deflatedRows)
{
    // The last three of the 13 bytes stay 0: deflate, the standard filters and no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = char(bitDepth);
    ihdr[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestSupport::pngChunk("IHDR", ihdr) + chunksBeforeData
        + TestSupport::pngChunk("IDAT", deflatedRows) + TestSupport::pngChunk("IEND", QByteArray());
}
} // namespace

// The data has the full length the header calls for, though it deflates to very little: zeros
// serve both as the filter byte for no filter and as samples. Ten grey pixels at 1 bit take 1 +
// (10 + 7) / 8 = 3 bytes a row. The product with the height is formed in 64 bits, so large
// declared sizes do not overflow it.
QByteArray TestSupport::blankPng(int width, int height, int bitDepth, int colourType,
                                 const QByteArray &chunksBeforeData)
{
    // A filter byte, then the row.
    const qint64 rowBytes = 1 + (qint64(width) * pngChannels(colourType) * bitDepth + 7) / 8;
    return pngOf(width, height, bitDepth, colourType, chunksBeforeData, deflatedZeros(rowBytes * height));
}

// The samples run row by row with the channels of a pixel side by side. A sample takes one or two
// whole bytes here, so this suits depths 8 and 16; pngOfGrey packs the smaller ones.
QByteArray TestSupport::pngOfSamples(int width, int height, int bitDepth, int colourType,
                                     const QVector<quint16> &samples, const QByteArray &chunksBeforeData)
{
    const int channels = pngChannels(colourType);
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0'; // no filter
        for (int i = 0; i < width * channels; ++i) {
            // A list that is too short is filled up with 0, since value() returns a default past
            // the end.
            const quint16 v = samples.value(y * width * channels + i);
            // PNG stores the high byte first: 0x1234 becomes 12 34.
            if (bitDepth == 16)
                rows += char(v >> 8);
            rows += char(v & 0xFF);
        }
    }
    // The bound is the room for the worst case; compress then sets the length to what it used, and
    // truncate cuts the rest away.
    uLongf deflatedLength = compressBound(uLong(rows.size()));
    QByteArray deflated(int(deflatedLength), '\0');
    compress(reinterpret_cast<Bytef *>(deflated.data()), &deflatedLength,
             reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()));
    deflated.truncate(int(deflatedLength));
    return pngOf(width, height, bitDepth, colourType, chunksBeforeData, deflated);
}

namespace {
// Lowest byte first, so 300 in two bytes becomes 2C 01. Bits above the given size are dropped, and
// the size may be at most 4, because a 32-bit value cannot be shifted by 32 or more.
void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i));
}
} // namespace

// The screen and the frame's place are declared independently of the single pixel, so a file of a
// few dozen bytes can claim a screen up to 65535 wide and high, with its frame anywhere on it or
// beyond.
QByteArray TestSupport::gifWithScreen(int width, int height, int frameLeft, int frameTop)
{
    QByteArray gif("GIF89a", 6);
    gif += char(width & 0xFF);
    gif += char(width >> 8);
    gif += char(height & 0xFF);
    gif += char(height >> 8);
    // A global table of two colours, black and white.
    gif += QByteArray("\x80\0\0" "\0\0\0\xff\xff\xff", 9);
    // One frame of 1 x 1: LZW code size 2, clear, pixel 0, end.
    gif += ',';
    appendLittleEndian(gif, quint32(frameLeft), 2);
    appendLittleEndian(gif, quint32(frameTop), 2);
    gif += QByteArray("\x01\0\x01\0\0" "\x02\x02\x44\x01\0", 11);
    return gif + ';';
}

QByteArray TestSupport::pngWithTexts(const char *type, int chunks, int characters)
{
    const QByteArray kind(type, 4);
    // The explicit length keeps the zero byte that ends the keyword; as a plain C string it would
    // be lost.
    QByteArray data("k\0", 2); // the keyword
    if (kind == "tEXt")
        data += QByteArray(characters, 'a');
    else if (kind == "zTXt")
        data += '\0' + deflatedRun(characters, 'a'); // the method, then the text
    else // compressed iTXt: flag, method, no language, no translated keyword
        data += QByteArray("\1\0\0\0", 4) + deflatedRun(characters, 'a');
    // Built and deflated once, then repeated. The text a reader has to unpack is chunks times
    // characters: 100 chunks of 1000000 characters make 100 million from a small file.
    const QByteArray chunk = pngChunk(type, data);
    QByteArray texts;
    for (int i = 0; i < chunks; ++i)
        texts += chunk;
    return blankPng(1, 1, 8, 0, texts);
}

QByteArray TestSupport::progressiveJpeg(int width, int height, int scans)
{
    // Written small, then declared at its size: the decoder walks the
    // declared picture whatever the scans hold.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // FF C2 marks a progressive frame. Behind the marker come two bytes of length and one of
    // precision, which puts the height at 5 and the width at 7.
    const int frame = jpeg.indexOf("\xff\xc2");
    qToBigEndian(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian(quint16(width), jpeg.data() + frame + 7);
    // Qt's writer makes ten scans; the rest of the AC coefficients of luma, empty.
    QByteArray extra;
    // Each added scan is a header of 10 bytes with no coded data behind it. For 100 scans that is
    // 90 x 10 = 900 bytes; for 10 or fewer nothing is added.
    for (int i = 10; i < scans; ++i)
        extra += QByteArray("\xff\xda\0\x08\x01\x01\0\x01\x3f\0", 10);
    // The scans have to stand before the end-of-image marker, as a decoder stops reading there.
    return jpeg.insert(jpeg.lastIndexOf("\xff\xd9"), extra);
}

namespace {

// Codes of a fixed width, least significant bit first, in sub-blocks.
class GifCodes
{
public:
    // New bits go in above those still held, and whole bytes leave from the bottom. At most 7 bits
    // stay behind, so a 12-bit code needs 19 of the 32. Codes 256 and 5 at 9 bits: the first gives
    // byte 00 and keeps one bit set, the second makes 5 x 2 + 1 = 11, byte 0B. A code must fit its
    // width, or its upper bits would mix with the next one.
    void put(int code, int width)
    {
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes += char(m_bits & 0xFF);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // The last bits are padded with zeros to a byte, then the bytes are cut into blocks, each led
    // by its size: 300 bytes become blocks of 255 and 45 and a closing 0. Call it once, after the
    // last code, because the held bits are added to the bytes without being cleared.
    QByteArray blocks()
    {
        if (m_count > 0)
            m_bytes += char(m_bits & 0xFF);
        QByteArray out;
        for (int at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray block = m_bytes.mid(at, 255);
            out += char(block.size());
            out += block;
        }
        return out + '\0';
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};
} // namespace

// Wants an image with one byte per pixel, as the scan lines are read as indices. A negative
// transparentIndex leaves the transparency block out.
QByteArray TestSupport::gifBytes(const QImage &indexed, bool interlaced, int transparentIndex)
{
    const int w = indexed.width();
    const int h = indexed.height();
    QByteArray gif("GIF89a", 6);
    appendLittleEndian(gif, quint32(w), 2);
    appendLittleEndian(gif, quint32(h), 2);
    gif += QByteArray("\xf7\0\0", 3); // a global table of 256 colours
    // The header promises 256 colours, so the table is filled up with black past the image's own;
    // a shorter one would shift everything behind it.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
        gif += char(qRed(c));
        gif += char(qGreen(c));
        gif += char(qBlue(c));
    }
    if (transparentIndex >= 0) {
        // A graphic control block of 4 bytes: the flag that a transparent index follows, a delay
        // of 0 in two bytes, then the index below. It applies to the frame that comes next, so it
        // must stand before it.
        gif += QByteArray("\x21\xf9\x04\x01\0\0", 6);
        gif += char(transparentIndex);
        gif += '\0';
    }
    gif += ',';
    appendLittleEndian(gif, 0, 4);
    appendLittleEndian(gif, quint32(w), 2);
    appendLittleEndian(gif, quint32(h), 2);
    gif += char(interlaced ? 0x40 : 0);

    // The rows in the order the file holds them: an interlaced one in four passes.
    QVector<int> rows;
    if (interlaced) {
        // The passes start at 0, 4, 2 and 1 and step by 8, 8, 4 and 2. Ten rows are stored as 0 8,
        // 4, 2 6, 1 3 5 7 9.
        for (const int start : {0, 4, 2, 1}) {
            const int step = start == 0 ? 8 : start * 2;
            for (int y = start; y < h; y += step)
                rows << y;
        }
    } else {
        for (int y = 0; y < h; ++y)
            rows << y;
    }
    // Every pixel its own 9-bit code; a clear code every 254 codes keeps the
    // table from growing to 10-bit codes.
    const int clear = 256, end = 257, codesPerClear = 254;
    GifCodes codes;
    // Starts as if the table were used up, so the first pixel brings the clear code that opens the
    // stream.
    int sinceClear = codesPerClear;
    for (const int y : rows) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // A decoder makes no entry for the first code after a clear and one for each later
            // one: 254 codes fill 258 to 510. The next free entry is then 511, still within 9
            // bits.
            if (sinceClear == codesPerClear) {
                codes.put(clear, 9);
                sinceClear = 0;
            }
            codes.put(line[x], 9);
            ++sinceClear;
        }
    }
    codes.put(end, 9);
    gif += char(8); // LZW code size
    gif += codes.blocks();
    return gif + ';';
}


namespace {
// The file and information headers of a BMP with a palette, declaring
// dataBytes of pixel data right after the palette.
QByteArray paletteBmpHeader(int width, int height, int bitsPerPixel, quint32 compression,
                            const QVector<QRgb> &palette, quint32 dataBytes)
{
    // The pixel data begins behind 14 bytes of file header, 40 of information header and 4 for
    // each colour: 14 + 40 + 1024 = 1078 with 256 colours.
    const quint32 rowsAt = 14 + 40 + 4 * quint32(palette.size());
    QByteArray bmp("BM", 2);
    appendLittleEndian(bmp, rowsAt + dataBytes, 4);
    appendLittleEndian(bmp, 0, 4);
    appendLittleEndian(bmp, rowsAt, 4);
    appendLittleEndian(bmp, 40, 4);
    appendLittleEndian(bmp, quint32(width), 4);
    // A positive height means that the bottom row comes first, which is why bmpRunLength walks its
    // rows from the last to the first.
    appendLittleEndian(bmp, quint32(height), 4);
    appendLittleEndian(bmp, 1, 2);
    appendLittleEndian(bmp, quint32(bitsPerPixel), 2);
    appendLittleEndian(bmp, compression, 4);
    appendLittleEndian(bmp, dataBytes, 4);
    appendLittleEndian(bmp, 2835, 4);
    appendLittleEndian(bmp, 2835, 4);
    appendLittleEndian(bmp, quint32(palette.size()), 4);
    appendLittleEndian(bmp, 0, 4);
    // Palette entries are stored blue, green, red and a zero byte.
    for (const QRgb c : palette) {
        bmp += char(qBlue(c));
        bmp += char(qGreen(c));
        bmp += char(qRed(c));
        bmp += '\0';
    }
    return bmp;
}
} // namespace

// Run-length coded in one of two ways: asIs writes the pixels out literally behind a count,
// otherwise equal neighbours become pairs of count and value. The image must have one index per
// byte, and indices below 16 for 4 bits.
QByteArray TestSupport::bmpRunLength(const QImage &indexed, int bitsPerPixel, bool asIs)
{
    const int w = indexed.width();
    const int h = indexed.height();
    QByteArray runs;
    for (int y = h - 1; y >= 0; --y) {
        const uchar *line = indexed.constScanLine(y);
        // Up to 254 pixels a run, at least 3, padded to an even length.
        for (int x = 0; asIs && x < w;) {
            // A zero byte followed by 0, 1 or 2 is a command in this coding, hence the least
            // length of 3: what the width leaves after runs of 254 must be 0 or at least 3. As 254
            // is even, a full run of 4-bit pixels ends on a whole byte.
            const int n = std::min(254, w - x);
            QByteArray pixels;
            for (int i = 0; i < n; ++i) {
                // At 4 bits two pixels share a byte, the first in the upper half: 3 and 10 become
                // 3A. An even position opens a byte and an odd one fills it.
                if (bitsPerPixel == 8)
                    pixels += char(line[x + i]);
                else if (i % 2 == 0)
                    pixels += char(line[x + i] << 4);
                else
                    pixels[pixels.size() - 1] = char(pixels.at(pixels.size() - 1) | line[x + i]);
            }
            runs += '\0';
            runs += char(n);
            runs += pixels;
            // Literal runs take an even number of bytes, so five 8-bit pixels get one byte of
            // padding that the count leaves out.
            if (pixels.size() % 2)
                runs += '\0';
            x += n;
        }
        for (int x = 0; !asIs && x < w;) {
            // The count is a single byte, hence the stop at 255; a longer stretch goes on as a new
            // run. Five pixels of index 7 at 8 bits give 05 07.
            int n = 1;
            while (x + n < w && n < 255 && line[x + n] == line[x])
                ++n;
            runs += char(n);
            // In 4-bit coding the two halves of the value alternate along the run, so an even
            // colour needs the index in both: 5 becomes 55.
            runs += char(bitsPerPixel == 4 ? (line[x] << 4 | line[x]) : line[x]);
            x += n;
        }
        runs += QByteArray("\0\0", 2); // end of the row
    }
    runs += QByteArray("\0\1", 2); // end of the picture

    QVector<QRgb> palette;
    for (int i = 0; i < indexed.colorCount(); ++i)
        palette << indexed.color(i);
    return paletteBmpHeader(w, h, bitsPerPixel, bitsPerPixel == 4 ? 2 : 1, palette, quint32(runs.size())) // RLE4 or RLE8
        + runs;
}

// Lays the directory and its tables before the pixels, so every offset has to be known before
// anything is written.
QByteArray TestSupport::tiffDirectoryFirst(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const int rowsPerStrip = 8;
    const int strips = (h + rowsPerStrip - 1) / rowsPerStrip;
    const int entries = 9;
    // Header 8, entry count 2, nine entries of 12 and the next-directory offset 4 put the three
    // bit depths at 122 and the strip offsets at 128. With 20 rows there are 3 strips, so the byte
    // counts start at 140 and the pixels at 152.
    const quint32 bitsAt = 8 + 2 + 12 * entries + 4;
    const quint32 offsetsAt = bitsAt + 6;
    const quint32 countsAt = offsetsAt + 4 * strips;
    const quint32 pixelsAt = countsAt + 4 * strips;
    const quint32 stripBytes = quint32(rowsPerStrip * w * 3);

    QByteArray tiff("II*\0", 4);
    appendLittleEndian(tiff, 8, 4);
    appendLittleEndian(tiff, entries, 2);
    // Entries in ascending tag order; a single short sits in the value field.
    auto entry = [&tiff](quint32 tag, quint32 type, quint32 count, quint32 value) {
        appendLittleEndian(tiff, tag, 2);
        appendLittleEndian(tiff, type, 2);
        appendLittleEndian(tiff, count, 4);
        appendLittleEndian(tiff, value, 4);
    };
    const quint32 SHORT = 3, LONG = 4;
    entry(256, LONG, 1, quint32(w));
    entry(257, LONG, 1, quint32(h));
    entry(258, SHORT, 3, bitsAt);
    entry(259, SHORT, 1, 1); // no compression
    entry(262, SHORT, 1, 2); // RGB
    entry(273, LONG, quint32(strips), offsetsAt);
    entry(277, SHORT, 1, 3);
    entry(278, LONG, 1, rowsPerStrip);
    entry(279, LONG, quint32(strips), countsAt);
    appendLittleEndian(tiff, 0, 4); // no next directory
    for (int i = 0; i < 3; ++i)
        appendLittleEndian(tiff, 8, 2);
    // Strips lie one after another and only the last can be short, so a multiple of the full strip
    // size finds each start.
    for (int s = 0; s < strips; ++s)
        appendLittleEndian(tiff, pixelsAt + quint32(s) * stripBytes, 4);
    // With 20 rows the strips hold 8, 8 and 4 rows; the minimum cuts the last one down.
    for (int s = 0; s < strips; ++s)
        appendLittleEndian(tiff, quint32(std::min(rowsPerStrip, h - s * rowsPerStrip) * w * 3), 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            tiff += char(qRed(p));
            tiff += char(qGreen(p));
            tiff += char(qBlue(p));
        }
    }
    return tiff;
}

namespace {
// Writes up to 8 bytes in either order: 42 in two bytes is 00 2A big-endian and 2A 00
// little-endian.
void appendNumber(QByteArray &bytes, quint64 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * (bigEndian ? size - 1 - i : i)));
}
} // namespace

namespace {
// BYTE, SBYTE: 1; SHORT, SSHORT: 2; LONG8, SLONG8: 8; the rest as 4.
int tiffValueSize(quint16 type)
{
    return (type == 1 || type == 6) ? 1 : (type == 3 || type == 8) ? 2 : (type == 16 || type == 17) ? 8 : 4;
}
} // namespace

// Writes the entries as given, so a test can declare odd types, counts and values. The layout is
// header, directory, strip, long values. Entries must come in ascending tag order; an empty strip
// adds no strip tags.
QByteArray TestSupport::tiffWithEntries(const QVector<ST_TIFF_ENTRY> &entries, const QByteArray &strip,
                                        bool bigTiff, bool bigEndian)
{
    const int offsetSize = bigTiff ? 8 : 4;
    const int headerSize = bigTiff ? 16 : 8;
    const int count = entries.size() + (strip.isEmpty() ? 0 : 2);
    // A BigTIFF widens the entry count to 8 bytes, an entry to 20 and the next-directory offset to
    // 8. With 9 entries the strip starts at 8 + 114 = 122 in a classic file and at 16 + 196 = 212
    // in a BigTIFF.
    const int directorySize = bigTiff ? 8 + 20 * count + 8 : 2 + 12 * count + 4;
    const quint64 stripAt = quint64(headerSize + directorySize);

    QByteArray tiff(bigEndian ? "MM" : "II", 2);
    appendNumber(tiff, bigTiff ? 43 : 42, 2, bigEndian);
    if (bigTiff) {
        appendNumber(tiff, 8, 2, bigEndian); // the size of an offset
        appendNumber(tiff, 0, 2, bigEndian);
    }
    appendNumber(tiff, quint64(headerSize), offsetSize, bigEndian);
    appendNumber(tiff, quint64(count), bigTiff ? 8 : 2, bigEndian);
    // The strip's entries go where their tags keep the given order ascending.
    QVector<ST_TIFF_ENTRY> all = entries;
    if (!strip.isEmpty()) {
        // The second search goes on from the entry just inserted; its tag 273 is below 279, so it
        // is stepped over.
        int at = 0;
        while (at < all.size() && all.at(at).tag < 273)
            ++at;
        all.insert(at, ST_TIFF_ENTRY{273, 4, 1, stripAt});
        while (at < all.size() && all.at(at).tag < 279)
            ++at;
        all.insert(at, ST_TIFF_ENTRY{279, 4, 1, quint64(strip.size())});
    }
    // Values too long for their field follow the strip.
    QByteArray longValues;
    for (const ST_TIFF_ENTRY &e : all) {
        appendNumber(tiff, e.tag, 2, bigEndian);
        appendNumber(tiff, e.type, 2, bigEndian);
        appendNumber(tiff, e.count, offsetSize, bigEndian);
        // A value that fits sits at the start of the field.
        const int valueSize = tiffValueSize(e.type);
        // A value is padded behind, not widened: a big-endian SHORT of 8 must read 00 08 00 00.
        // Written as a 4-byte number it would be 00 00 00 08, and a reader taking the first two
        // bytes would get 0.
        if (e.count == 1 && valueSize <= offsetSize) {
            appendNumber(tiff, e.value, valueSize, bigEndian);
            tiff += QByteArray(offsetSize - valueSize, '\0');
        } else if (e.count == 1 && valueSize <= 8) {
            // An 8-byte value in a classic TIFF is stored behind the strip, with its position in
            // the field. The position uses the length of longValues before the value is added, so
            // these two lines must keep their order.
            appendNumber(tiff, stripAt + quint64(strip.size() + longValues.size()), offsetSize, bigEndian);
            appendNumber(longValues, e.value, valueSize, bigEndian);
        } else {
            // For a count other than 1 the caller's number goes in unchanged, as the offset or the
            // inline bytes it is meant to be; no data is added for it.
            appendNumber(tiff, e.value, offsetSize, bigEndian);
        }
    }
    appendNumber(tiff, 0, offsetSize, bigEndian); // no next directory
    return tiff + strip + longValues;
}

QByteArray TestSupport::greyTiff(const QImage &grey, bool bigTiff)
{
    QByteArray pixels;
    // QImage pads its lines to a multiple of four bytes, so only the width is copied from each.
    for (int y = 0; y < grey.height(); ++y)
        pixels += QByteArray(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    const quint16 SHORT = 3, LONG = 4;
    const quint16 sizeType = bigTiff ? 16 : LONG; // LONG8 in a BigTIFF
    return tiffWithEntries({{256, sizeType, 1, quint64(grey.width())},
                            {257, sizeType, 1, quint64(grey.height())},
                            {258, SHORT, 1, 8},
                            {259, SHORT, 1, 1}, // no compression
                            {262, SHORT, 1, 1}, // black is zero
                            {277, SHORT, 1, 1},
                            {278, LONG, 1, quint64(grey.height())}},
                           pixels, bigTiff);
}

// The entry's size comes from the caller and not from the picture, so the two may disagree.
QByteArray TestSupport::icoHolding(const QByteArray &picture, int declaredWidth, int declaredHeight)
{
    QByteArray ico;
    appendLittleEndian(ico, 0, 2);
    appendLittleEndian(ico, 1, 2); // an icon
    appendLittleEndian(ico, 1, 2); // one entry
    // One byte for each side: 256 is stored as 0, which is how an icon writes that size.
    ico += char(declaredWidth & 0xFF);
    ico += char(declaredHeight & 0xFF);
    ico += QByteArray(2, '\0'); // no palette
    appendLittleEndian(ico, 1, 2); // planes
    appendLittleEndian(ico, 32, 2); // bits a pixel
    appendLittleEndian(ico, quint32(picture.size()), 4);
    // The picture follows the 6-byte header and the single 16-byte entry, at 22.
    appendLittleEndian(ico, 6 + 16, 4);
    return ico + picture;
}

QByteArray TestSupport::mngDeclaring(int width, int height)
{
    QByteArray mhdr(28, '\0');
    qToBigEndian(quint32(width), mhdr.data());
    qToBigEndian(quint32(height), mhdr.data() + 4);
    qToBigEndian(quint32(1), mhdr.data() + 8); // ticks a second
    qToBigEndian(quint32(1), mhdr.data() + 24); // simplicity
    // One embedded grey picture of that size: its IHDR, one row of picture
    // data and its IEND, without the PNG signature.
    const QByteArray png = blankPng(1, 1, 8, 0);
    // In a PNG the header's data starts at 16, after 8 bytes of signature, 4 of length and 4 of
    // type. Its 13 bytes and a 4-byte CRC end at 33, from where the picture data and IEND are
    // taken over. The changed header goes through pngChunk again to get a matching CRC.
    QByteArray ihdr = png.mid(16, 13);
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + pngChunk("MHDR", mhdr) + pngChunk("IHDR", ihdr) + png.mid(33)
        + pngChunk("MEND", QByteArray());
}

QByteArray TestSupport::cmykJpeg(int width, int height)
{
    // Qt's writer makes the tables; the frame and the scan are made of four
    // components, none subsampled, the scan left without data.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    QByteArray jpeg("\xff\xd8", 2);
    // Steps from segment to segment behind the start of image: 2 bytes of marker plus a length
    // that counts itself. It must stop at the scan, since the coded data after it is not built of
    // segments.
    for (int at = 2; at + 4 <= written.size();) {
        const uchar marker = uchar(written.at(at + 1));
        const int length = (uchar(written.at(at + 2)) << 8) | uchar(written.at(at + 3));
        if (marker == 0xDA)
            break;
        if (marker == 0xDB || marker == 0xC4) // the quantisation and Huffman tables
            jpeg += written.mid(at, 2 + length);
        at += 2 + length;
    }
    // The length 0x14 is 20: 8 fixed bytes and 3 for each of four components. The scan header
    // below has 0x0E, 14: 6 fixed and 2 for each component.
    QByteArray frame("\xff\xc0\0\x14\x08", 5);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += '\4';
    QByteArray scan("\xff\xda\0\x0e\4", 5);
    for (int c = 1; c <= 4; ++c) {
        frame += char(c);
        frame += '\x11';
        // The first component uses the first set of copied tables and the other three the second,
        // in the frame as in the scan.
        frame += char(c == 1 ? 0 : 1);
        scan += char(c);
        scan += char(c == 1 ? 0x00 : 0x11);
    }
    scan += QByteArray("\0\x3f\0", 3);
    return jpeg + frame + scan + QByteArray("\xff\xd9", 2);
}

// The header takes 18 bytes and the pixels 48. The file's start holds no signature; the optional
// footer of 26 bytes, 8 of offsets and 18 of text with its closing zero, is what a reader can
// recognise it by.
QByteArray TestSupport::tgaBytes(bool footer)
{
    // No image id, no colour map, uncompressed true colour; 4 x 4, 24 bits, top row first.
    QByteArray tga("\0\0\2", 3);
    tga += QByteArray(9, '\0');
    appendLittleEndian(tga, 4, 2);
    appendLittleEndian(tga, 4, 2);
    tga += QByteArray("\x18\x20", 2);
    tga += QByteArray(4 * 4 * 3, '\x40');
    if (footer)
        tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    return tga;
}

QByteArray TestSupport::gzipped(const QByteArray &bytes)
{
    z_stream z {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The room covers the worst case, so a single call with Z_FINISH completes the stream.
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// The signature's 8 bytes and the 25 of the IHDR chunk end at 33. The chunks go in there, ahead of
// whatever followed the header.
QByteArray TestSupport::withChunksAfterHeader(const QByteArray &png, const QByteArray &chunks)
{
    return png.left(33) + chunks + png.mid(33);
}

namespace {
// The width of each code of a frame's picture data as Qt's reader reads it:
// one bit more than the minimum code size, widened as entries are made up to
// 12 bits. The first code after a clear code makes no entry; each later one
// makes one.
class GifWidths
{
public:
    explicit GifWidths(int codeSize)
        : m_codeSize(codeSize)
        , m_clear(1 << codeSize)
    {
        reset();
    }
    int width() const { return m_width; }
    int next() const { return m_next; }
    // To be called with each code once it is written, as a code's width depends on the codes
    // before it. With code size 2 the width starts at 3 and the next entry at 6. After a clear the
    // first code changes nothing, the second makes next 7, the third makes it 8 and so widens the
    // following code to 4 bits.
    void after(int code)
    {
        if (code == m_clear) {
            // A clear right after a clear finds the table still empty, so there is nothing to
            // reset.
            if (!m_first)
                reset();
            m_first = true;
        } else if (m_first) {
            // The count stops at 4096 and so does the limit, which holds the width at 12 bits when
            // the table is full.
            m_first = false;
        } else if (m_next < 4096 && ++m_next >= m_limit && m_limit < 4096) {
            m_limit *= 2;
            ++m_width;
        }
    }

private:
    void reset()
    {
        // The clear code and the end code behind it take two numbers, so entries begin at clear +
        // 2.
        m_width = m_codeSize + 1;
        m_limit = 2 * m_clear;
        m_next = m_clear + 2;
    }
    int m_codeSize;
    int m_clear;
    int m_width = 0;
    int m_limit = 0;
    int m_next = 0;
    bool m_first = true;
};
} // namespace

// Takes the codes as numbers and finds each one's width itself, so the list has to include the
// clear and end codes.
QByteArray TestSupport::gifPictureData(int codeSize, const QVector<int> &codes)
{
    GifWidths widths(codeSize);
    GifCodes data;
    for (const int code : codes) {
        // A code too wide for its place would spoil those after it and make a different file than
        // the test asked for, so the program stops.
        if (code >= 1 << widths.width())
            qFatal("GIF code %d written in %d bits", code, widths.width());
        data.put(code, widths.width());
        widths.after(code);
    }
    return char(codeSize) + data.blocks();
}

QByteArray TestSupport::gifOfPictureData(int width, int height, const QByteArray &pictureData)
{
    QByteArray gif("GIF89a", 6);
    appendLittleEndian(gif, quint32(width), 2);
    appendLittleEndian(gif, quint32(height), 2);
    gif += QByteArray("\xf7\0\0", 3);
    // Red runs up as green runs down, so no two colours are the same and a decoded pixel's red
    // value tells its index.
    for (int i = 0; i < 256; ++i) {
        gif += char(i);
        gif += char(255 - i);
        gif += char(128);
    }
    gif += ',';
    appendLittleEndian(gif, 0, 4);
    appendLittleEndian(gif, quint32(width), 2);
    appendLittleEndian(gif, quint32(height), 2);
    gif += '\0';
    return gif + pictureData + ';';
}

// Makes a stream whose codes stand for ever longer strings, so that few bytes ask for a great many
// pixels. The frame's size is set apart from that, and the start value chooses the codes that open
// the stream.
QByteArray TestSupport::gifOfLongCodes(int screenWidth, int screenHeight, int frameWidth, int frameHeight,
                                       int codes, EN_GIF_START start)
{
    QByteArray gif("GIF89a", 6);
    appendLittleEndian(gif, quint32(screenWidth), 2);
    appendLittleEndian(gif, quint32(screenHeight), 2);
    // A global table of four colours: black, white, black, white.
    gif += QByteArray("\x81\0\0", 3) + QByteArray("\0\0\0\xff\xff\xff\0\0\0\xff\xff\xff", 12);
    gif += ',';
    appendLittleEndian(gif, 0, 4);
    appendLittleEndian(gif, quint32(frameWidth), 2);
    appendLittleEndian(gif, quint32(frameHeight), 2);
    gif += '\0';
    // Code size 2: clear 4, end 5, the first entry 6; code size 0: clear 1,
    // end 2, the first entry 3.
    const int codeSize = start == GIF_START_CODE_SIZE_0 ? 0 : 2;
    const int clear = 1 << codeSize;
    QVector<int> stream{clear};
    // Two of the openings break the usual order. One puts an entry not yet made (6 with code size
    // 2) right after the clear, where a colour belongs; the other follows colour 0 with 7 while 6
    // is the next entry. Both then go on with colour 0.
    if (start == GIF_START_NO_COLOUR)
        stream << clear + 2 << 0;
    else if (start == GIF_START_ABOVE_NEXT)
        stream << 0 << clear + 3 << 0;
    else
        stream << 0;
    // Run over the opening first, so that the loop below knows the next entry and the width at
    // that point. gifPictureData later tracks the same codes from the start and arrives at the
    // same widths.
    GifWidths widths(codeSize);
    for (const int code : stream)
        widths.after(code);
    // Then the entry about to be made (the last one and one pixel more), a
    // colour where the code's width cannot hold it yet, or once the table is
    // full its last entry.
    for (int i = 1; i < codes; ++i) {
        // With the plain opening and code size 2 the codes are 6, 7, 8 and on, standing for 2, 3,
        // 4 pixels and so on. Once the table is full, 4095 repeats, each time worth 4091 pixels.
        const int next = widths.next();
        const int code = next >= 4096 ? 4095 : next < 1 << widths.width() ? next : 0;
        stream << code;
        widths.after(code);
    }
    stream << clear + 1;
    return gif + gifPictureData(codeSize, stream) + ';';
}

// Adds count segments with no content: their length of 2 covers just the length field. They go in
// ahead of the first occurrence of before, which must be present in the JPEG.
QByteArray TestSupport::jpegWithMarkers(const QByteArray &jpeg, int marker, int count, const QByteArray &before)
{
    QByteArray segments;
    segments.reserve(4 * count);
    const QByteArray one = QByteArray("\xff", 1) + char(marker) + QByteArray("\0\x02", 2);
    for (int i = 0; i < count; ++i)
        segments += one;
    QByteArray out = jpeg;
    return out.insert(jpeg.indexOf(before), segments);
}

namespace {
// Values are held as 32-bit numbers whatever the type; tiffOfBlocks narrows SHORTs and decides
// whether they fit inside the entry.
struct TiffEntry {
    quint16 tag;
    quint16 type; // 3 SHORT, 4 LONG
    QVector<quint32> values;
};

// A little-endian TIFF of one directory holding the entries and the offsets
// and byte counts of its strips or tiles, each of which is one of the
// blocks: the blocks right after the header, one after another, then the
// directory and the values too long for an entry. change, if given, changes
// the tables before they are written.
QByteArray tiffOfBlocks(QVector<TiffEntry> entries, const QVector<QByteArray> &blocks, const QVector<int> &blockOf,
                        bool tiled, const std::function<void(TestSupport::ST_BLOCK_TABLES &)> &change = nullptr)
{
    // The last four bytes are room for the directory's offset, filled in below once the blocks are
    // laid down and its place is known.
    QByteArray tiff("II*\0\0\0\0\0", 8);
    QVector<quint32> blockAt;
    for (const QByteArray &b : blocks) {
        blockAt << quint32(tiff.size());
        tiff += b;
    }
    if (tiff.size() & 1)
        tiff += '\0'; // the directory at a word
    TestSupport::ST_BLOCK_TABLES tables;
    // Several strips may name the same block, so a large picture can be declared with its data
    // stored once.
    for (const int b : blockOf) {
        tables.offsets << blockAt.at(b);
        tables.byteCounts << quint32(blocks.at(b).size());
    }
    // Has to run before the entries are made from the tables: their lengths become the tags'
    // counts and set where the arrays lie.
    if (change)
        change(tables);
    entries << TiffEntry{quint16(tiled ? 324 : 273), 4, tables.offsets};
    if (tables.withByteCounts)
        entries << TiffEntry{quint16(tiled ? 325 : 279), 4, tables.byteCounts};
    // TIFF wants ascending tags, while the callers add theirs in whatever order suits them.
    std::sort(entries.begin(), entries.end(),
              [](const TiffEntry &a, const TiffEntry &b) { return a.tag < b.tag; });
    const quint32 directoryAt = quint32(tiff.size());
    qToLittleEndian(directoryAt, tiff.data() + 4);
    const quint32 arraysAt = directoryAt + quint32(2 + 12 * entries.size() + 4);
    appendLittleEndian(tiff, quint32(entries.size()), 2);
    QByteArray arrays;
    for (const TiffEntry &e : entries) {
        QByteArray values;
        for (const quint32 v : e.values)
            appendLittleEndian(values, v, e.type == 3 ? 2 : 4);
        appendLittleEndian(tiff, e.tag, 2);
        appendLittleEndian(tiff, e.type, 2);
        appendLittleEndian(tiff, quint32(e.values.size()), 4);
        // Up to 4 bytes stay in the entry, so two SHORTs fit and three do not. Longer lists go to
        // the arrays behind the directory, at an offset taken before the list is added.
        if (values.size() <= 4) {
            tiff += values + QByteArray(4 - values.size(), '\0');
        } else {
            appendLittleEndian(tiff, arraysAt + quint32(arrays.size()), 4);
            arrays += values;
        }
    }
    appendLittleEndian(tiff, 0, 4); // no next directory
    return tiff + arrays;
}

// The tags shared by the TIFFs built from blocks. The caller adds those for the rows per strip or
// the tile size, and tiffOfBlocks those for the block tables.
QVector<TiffEntry> tiffEntries(const TestSupport::ST_TIFF_PICTURE &p, int compression)
{
    QVector<TiffEntry> entries{{256, 4, {quint32(p.width)}},
                               {257, 4, {quint32(p.height)}},
                               {258, 3, QVector<quint32>(p.samples, quint32(p.bitsPerSample))},
                               {259, 3, {quint32(compression)}},
                               {262, 3, {quint32(p.photometric)}},
                               {277, 3, {quint32(p.samples)}},
                               {284, 3, {p.planar ? 2u : 1u}}};
    if (p.orientation != 1)
        entries << TiffEntry{274, 3, {quint32(p.orientation)}};
    // Samples beyond the colour ones, three for RGB and one otherwise, are declared as extra
    // samples of type 2, unassociated alpha.
    const int colourSamples = p.photometric == 2 ? 3 : 1;
    if (p.samples > colourSamples)
        entries << TiffEntry{338, 3, QVector<quint32>(p.samples - colourSamples, 2)};
    if (p.photometric == 3) {
        // Grey levels, black first and white last, for red, green and blue.
        const int colours = 1 << p.bitsPerSample;
        // A TIFF colour map lists the whole of red, then green, then blue, in 16 bits. At 2 bits
        // each of them reads 0, 21845, 43690, 65535.
        TiffEntry map{320, 3, {}};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < colours; ++i)
                map.values << quint32(65535 * i / (colours - 1));
        }
        entries << map;
    }
    return entries;
}

// The samples first to first + count of pixels x0 to x1 of row y, packed.
QByteArray tiffRow(const TestSupport::ST_TIFF_PICTURE &p, const QVector<quint16> &samples, int y, int x0, int x1,
                   int first, int count)
{
    QByteArray row;
    quint32 bits = 0;
    int held = 0;
    for (int x = x0; x < x1; ++x) {
        for (int s = first; s < first + count; ++s) {
            // Tiles reach past the right and bottom edges; the samples there are 0.
            const quint32 v = x < p.width && y < p.height
                ? samples.at((y * p.width + x) * p.samples + s) : 0;
            if (p.bitsPerSample == 16) {
                appendLittleEndian(row, v, 2);
                continue;
            }
            // Samples enter from below and whole bytes leave from the top, so the first pixel
            // lands in the highest bits. Values already written out stay in the upper part and
            // drop away when cast to char.
            bits = bits << p.bitsPerSample | v;
            held += p.bitsPerSample;
            while (held >= 8) {
                row += char(bits >> (held - 8));
                held -= 8;
            }
        }
    }
    // A row ends on a whole byte, padded with low zero bits: 1, 2 and 3 at 2 bits give 01 10 11
    // 00, which is 6C.
    if (held > 0)
        row += char(bits << (8 - held));
    return row;
}
} // namespace

QByteArray TestSupport::tiffPicture(const ST_TIFF_PICTURE &picture, const QVector<quint16> &samples)
{
    const ST_TIFF_PICTURE &p = picture;
    QVector<TiffEntry> entries = tiffEntries(p, 1);
    // A planar RGB picture takes three rounds of one sample, an interleaved one a single round of
    // three. The blocks come out plane by plane, the order in which TIFF numbers them.
    const int planes = p.planar ? p.samples : 1;
    const int perPlane = p.planar ? 1 : p.samples;
    QVector<QByteArray> blocks;
    const int tile = 16;
    if (p.tiled) {
        entries << TiffEntry{322, 4, {quint32(tile)}} << TiffEntry{323, 4, {quint32(tile)}};
        for (int plane = 0; plane < planes; ++plane) {
            for (int ty = 0; ty < p.height; ty += tile) {
                for (int tx = 0; tx < p.width; tx += tile) {
                    QByteArray block;
                    // A tile has its full 16 rows and columns even at the edges, so a picture of
                    // 20 x 20 takes four whole tiles.
                    for (int y = ty; y < ty + tile; ++y)
                        block += tiffRow(p, samples, y, tx, tx + tile, plane * perPlane, perPlane);
                    blocks << block;
                }
            }
        }
    } else {
        entries << TiffEntry{278, 4, {quint32(p.height)}};
        for (int plane = 0; plane < planes; ++plane) {
            QByteArray block;
            for (int y = 0; y < p.height; ++y)
                block += tiffRow(p, samples, y, 0, p.width, plane * perPlane, perPlane);
            blocks << block;
        }
    }
    QVector<int> blockOf;
    for (int i = 0; i < blocks.size(); ++i)
        blockOf << i;
    return tiffOfBlocks(entries, blocks, blockOf, p.tiled);
}

// Declares a picture of full size with just two deflated blocks of zeros behind it, named again
// and again by the strip table. change may alter that table before it is written.
QByteArray TestSupport::blankTiff(const ST_TIFF_PICTURE &picture, int rowsPerStrip,
                                  const std::function<void(ST_BLOCK_TABLES &)> &change)
{
    const ST_TIFF_PICTURE &p = picture;
    QVector<TiffEntry> entries = tiffEntries(p, 8); // deflated
    entries << TiffEntry{278, 4, {quint32(rowsPerStrip)}};
    const int perPlane = p.planar ? 1 : p.samples;
    const qint64 rowBytes = (qint64(p.width) * perPlane * p.bitsPerSample + 7) / 8;
    const int strips = (p.height + rowsPerStrip - 1) / rowsPerStrip;
    // With 100 rows in strips of 30 there are 4 strips and the last has 10 rows. When the height
    // divides evenly, the last strip is a whole one and both blocks unpack to the same size.
    const int lastRows = p.height - (strips - 1) * rowsPerStrip;
    // One block for every whole strip, one for a shorter last one.
    const QVector<QByteArray> blocks{deflatedZeros(rowBytes * rowsPerStrip), deflatedZeros(rowBytes * lastRows)};
    QVector<int> blockOf;
    for (int plane = 0; plane < (p.planar ? p.samples : 1); ++plane) {
        for (int s = 0; s < strips; ++s)
            blockOf << (s == strips - 1 ? 1 : 0);
    }
    return tiffOfBlocks(entries, blocks, blockOf, false, change);
}

namespace {
// The nearest of 2^bits levels; the 127 rounds to nearest. At 2 bits, 100 gives (300 + 127) / 255
// = 1 and 128 gives (384 + 127) / 255 = 2, while 0 and 255 keep the lowest and highest level.
int levelOf(int grey, int bits)
{
    const int top = (1 << bits) - 1;
    return (grey * top + 127) / 255;
}

QByteArray zlibBytes(const QByteArray &bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray out(int(length), '\0');
    // The length goes in as the room available and comes back as the bytes used.
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), Z_BEST_SPEED);
    out.truncate(int(length));
    return out;
}

// Row y of the grey picture as levels of bits bits, packed, the first
// pixel in the highest bits; flipped where white is to be stored first.
QByteArray levelRow(const QImage &grey, int y, int bits, bool whiteFirst)
{
    QByteArray row;
    row.reserve((grey.width() * bits + 7) / 8);
    const uchar *line = grey.constScanLine(y);
    quint32 held = 0;
    int count = 0;
    for (int x = 0; x < grey.width(); ++x) {
        const int level = levelOf(line[x], bits);
        // White first stores the level counted down from the top: at 2 bits, level 1 is written as
        // 2.
        held = held << bits | quint32(whiteFirst ? (1 << bits) - 1 - level : level);
        count += bits;
        // The byte is full at exactly 8, so the bits must divide 8: 1, 2, 4 or 8.
        if (count == 8) {
            row += char(held);
            held = 0;
            count = 0;
        }
    }
    if (count > 0)
        row += char(held << (8 - count));
    return row;
}
} // namespace

// Cuts a grey picture into strips, or into square tiles if tileSize is above 0, and lets change
// alter the block table. Size and sample count come from the image; depth, photometric and
// orientation from the picture given.
QByteArray TestSupport::tiffOfGreyTables(const ST_TIFF_PICTURE &picture, const QImage &grey, int rowsPerStrip,
                                         int tileSize, const std::function<void(ST_BLOCK_TABLES &)> &change)
{
    ST_TIFF_PICTURE p = picture;
    p.width = grey.width();
    p.height = grey.height();
    p.samples = 1;
    QVector<TiffEntry> entries = tiffEntries(p, 1);
    const bool whiteFirst = p.photometric == 0;
    QVector<QByteArray> blocks;
    if (tileSize > 0) {
        entries << TiffEntry{322, 4, {quint32(tileSize)}} << TiffEntry{323, 4, {quint32(tileSize)}};
        for (int ty = 0; ty < p.height; ty += tileSize) {
            for (int tx = 0; tx < p.width; tx += tileSize) {
                // Past the picture's edges, 0.
                const QImage tile = grey.copy(tx, ty, tileSize, tileSize);
                QByteArray block;
                for (int y = 0; y < tileSize; ++y)
                    block += levelRow(tile, y, p.bitsPerSample, whiteFirst);
                blocks << block;
            }
        }
    } else {
        entries << TiffEntry{278, 4, {quint32(rowsPerStrip)}};
        for (int y0 = 0; y0 < p.height; y0 += rowsPerStrip) {
            QByteArray strip;
            // The last strip ends with the picture and may be shorter, unlike a tile, which is
            // filled up.
            for (int y = y0; y < std::min(p.height, y0 + rowsPerStrip); ++y)
                strip += levelRow(grey, y, p.bitsPerSample, whiteFirst);
            blocks << strip;
        }
    }
    QVector<int> blockOf;
    for (int i = 0; i < blocks.size(); ++i)
        blockOf << i;
    return tiffOfBlocks(entries, blocks, blockOf, tileSize > 0, change);
}

// One strip for each row, so the tables grow with the height. If shared, the strips all point at
// one stored row and the file holds little besides its tables.
QByteArray TestSupport::oneRowStripsTiff(int width, int height, bool shared)
{
    const qint64 rowBytes = (qint64(width) * 2 + 7) / 8;
    const auto rowOf = [width, rowBytes](int y, uchar *row) {
        std::fill_n(row, rowBytes, uchar(0));
        // Levels change every three pixels and shift by one pixel a row. Four pixels share a byte,
        // the first in the top bits: row 0 begins 0 0 0 1, which is 01.
        for (int x = 0; x < width; ++x)
            row[x / 4] |= uchar((((x + y) / 3) % 4) << (6 - 2 * (x % 4)));
    };
    const qint64 rows = shared ? 1 : height;
    const quint16 offsetType = shared ? 3 : 4; // SHORT: all at 8
    const int offsetSize = shared ? 2 : 4;
    const int entries = 9;
    // Rounded up to an even offset, as TIFF wants for a directory: pixel data ending at 13 puts it
    // at 14, data ending at 12 leaves it at 12.
    const qint64 directoryAt = (8 + rows * rowBytes + 1) / 2 * 2;
    const qint64 offsetsAt = directoryAt + 2 + 12 * entries + 4;
    const qint64 countsAt = offsetsAt + qint64(height) * offsetSize;
    // Sized once and filled in place, so that a great many rows do not make the array grow step by
    // step. Byte counts are SHORTs, so a row may have at most 65535 bytes, or 262140 pixels.
    QByteArray tiff(int(countsAt + qint64(height) * 2), '\0');
    uchar *out = reinterpret_cast<uchar *>(tiff.data());
    std::memcpy(out, "II*\0", 4);
    qToLittleEndian(quint32(directoryAt), out + 4);
    for (qint64 y = 0; y < rows; ++y)
        rowOf(int(y), out + 8 + y * rowBytes);
    QByteArray directory;
    appendLittleEndian(directory, quint32(entries), 2);
    const auto entry = [&directory](quint16 tag, quint16 type, quint32 count, quint32 value) {
        appendLittleEndian(directory, tag, 2);
        appendLittleEndian(directory, type, 2);
        appendLittleEndian(directory, count, 4);
        appendLittleEndian(directory, value, 4);
    };
    entry(256, 4, 1, quint32(width));
    entry(257, 4, 1, quint32(height));
    entry(258, 3, 1, 2);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, offsetType, quint32(height), quint32(offsetsAt));
    entry(277, 3, 1, 1);
    entry(278, 4, 1, 1);
    entry(279, 3, quint32(height), quint32(countsAt));
    appendLittleEndian(directory, 0, 4); // no next directory
    std::memcpy(out + directoryAt, directory.constData(), size_t(directory.size()));
    for (qint64 y = 0; y < height; ++y) {
        if (shared)
            qToLittleEndian(quint16(8), out + offsetsAt + 2 * y);
        else
            qToLittleEndian(quint32(8 + y * rowBytes), out + offsetsAt + 4 * y);
        qToLittleEndian(quint16(rowBytes), out + countsAt + 2 * y);
    }
    return tiff;
}

namespace {
// libtiff's view of the buffer it writes a TIFF into.
tmsize_t bufferRead(thandle_t buffer, void *data, tmsize_t size)
{
    return tmsize_t(static_cast<QBuffer *>(buffer)->read(static_cast<char *>(data), size));
}
tmsize_t bufferWrite(thandle_t buffer, void *data, tmsize_t size)
{
    return tmsize_t(static_cast<QBuffer *>(buffer)->write(static_cast<const char *>(data), size));
}
// libtiff expects the new position back, counted from the start, whichever base the offset was
// given for.
toff_t bufferSeek(thandle_t handle, toff_t offset, int whence)
{
    QBuffer *buffer = static_cast<QBuffer *>(handle);
    const qint64 base = whence == SEEK_CUR ? buffer->pos() : whence == SEEK_END ? buffer->size() : 0;
    buffer->seek(base + qint64(offset));
    return toff_t(buffer->pos());
}
// The buffer belongs to tiffOfRows, so closing the TIFF leaves it alone.
int bufferClose(thandle_t)
{
    return 0;
}
toff_t bufferSize(thandle_t buffer)
{
    return toff_t(static_cast<QBuffer *>(buffer)->size());
}
// Returning 0 says that the file cannot be mapped into memory, so libtiff goes through the read
// function instead.
int noMap(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}
void noUnmap(thandle_t, tdata_t, toff_t) {}

// Greys as the levels a TIFF of bits bits stores, packed, the first in the
// highest bits.
void packLevels(const uchar *grey, int n, int bits, bool whiteFirst, uchar *out)
{
    const int top = (1 << bits) - 1;
    // The levels are combined with OR below, so what a reused buffer still holds has to go first.
    std::fill_n(out, (qint64(n) * bits + 7) / 8, uchar(0));
    for (int x = 0; x < n; ++x) {
        const int level = levelOf(grey[x], bits);
        const qint64 bit = qint64(x) * bits;
        // At 2 bits, pixel 5 starts at bit 10: byte 1, shifted up by 8 - 2 - 2 = 4. As in
        // levelRow, the bits must divide 8 so that a level stays within its byte.
        out[bit / 8] |= uchar((whiteFirst ? top - level : level) << (8 - bits - bit % 8));
    }
}
} // namespace

// Has libtiff write the picture, asking greyRows for the rows in ascending order, one byte per
// pixel. Strips hold one row in memory at a time and tiles one band of tile height. A file that
// cannot be opened or written gives an empty array.
QByteArray TestSupport::tiffOfRows(int width, int height, const GreyRows &greyRows, const ST_TIFF_LAYOUT &layout)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const QByteArray mode = QByteArray("w") + (layout.bigEndian ? "b" : "l") + (layout.bigTiff ? "8" : "");
    TIFF *tif = TIFFClientOpen("fixture", mode.constData(), &buffer, bufferRead, bufferWrite, bufferSeek, bufferClose,
                               bufferSize, noMap, noUnmap);
    if (!tif)
        return QByteArray();
    const int bits = layout.bitsPerSample;
    const bool whiteFirst = layout.photometric == 0;
    // TIFFSetField takes its values as variable arguments and cannot convert them, so each is cast
    // to the type libtiff reads for that tag.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(layout.photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(layout.compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(layout.orientation));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(layout.fillOrder));
    std::vector<uint16_t> levels;
    if (layout.photometric == 3) {
        const int top = (1 << bits) - 1;
        for (int i = 0; i <= top; ++i)
            levels.push_back(uint16_t(65535 * i / top));
        TIFFSetField(tif, TIFFTAG_COLORMAP, levels.data(), levels.data(), levels.data());
    }
    // Private tags, each of one SHORT.
    std::vector<QByteArray> names;
    // The field records below point into these names, so the names are complete before the first
    // pointer is taken and live until after TIFFClose.
    for (int i = 0; i < layout.unknownTags; ++i)
        names.push_back("FixtureTag" + QByteArray::number(i));
    std::vector<TIFFFieldInfo> fields;
    for (int i = 0; i < layout.unknownTags; ++i)
        fields.push_back({ttag_t(60000 + i), 1, 1, TIFF_SHORT, FIELD_CUSTOM, 1, 0, names[size_t(i)].data()});
    // libtiff must know the tags before values can be set for them.
    if (!fields.empty())
        TIFFMergeFieldInfo(tif, fields.data(), uint32_t(fields.size()));
    for (int i = 0; i < layout.unknownTags; ++i)
        TIFFSetField(tif, ttag_t(60000 + i), i & 0xFFFF);

    bool written = true;
    if (layout.tileWidth > 0) {
        const int tw = layout.tileWidth, th = layout.tileHeight;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tw));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(th));
        const qint64 tileRow = (qint64(tw) * bits + 7) / 8;
        std::vector<uchar> rows(size_t(width) * size_t(th)), tile(size_t(tileRow * th)), part(static_cast<size_t>(tw));
        for (int ty = 0; ty < height && written; ty += th) {
            // Clears the band, since the last one may get fewer rows than it holds and would
            // otherwise repeat greys of the band before.
            std::fill(rows.begin(), rows.end(), uchar(0));
            for (int y = ty; y < std::min(height, ty + th); ++y)
                greyRows(y, rows.data() + size_t(y - ty) * size_t(width));
            for (int tx = 0; tx < width && written; tx += tw) {
                for (int y = 0; y < th; ++y) {
                    std::fill(part.begin(), part.end(), uchar(0));
                    // A tile at the right edge gets what is left of the row: with 100 pixels and
                    // tiles of 64, the second copies 36 and keeps 0 in the other 28.
                    std::copy_n(rows.data() + size_t(y) * size_t(width) + size_t(tx), std::min(tw, width - tx),
                                part.begin());
                    packLevels(part.data(), tw, bits, whiteFirst, tile.data() + y * tileRow);
                }
                written = TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, uint32_t(tx), uint32_t(ty), 0, 0),
                                               tile.data(), tmsize_t(tile.size()))
                    >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(layout.rowsPerStrip > 0 ? layout.rowsPerStrip : height));
        std::vector<uchar> grey(static_cast<size_t>(width)), row(static_cast<size_t>((qint64(width) * bits + 7) / 8));
        for (int y = 0; y < height && written; ++y) {
            greyRows(y, grey.data());
            packLevels(grey.data(), width, bits, whiteFirst, row.data());
            written = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
        }
    }
    // Closing writes out the directory, so the bytes are complete only after this call.
    TIFFClose(tif);
    return written ? bytes : QByteArray();
}

QByteArray TestSupport::tiffOfGrey(const QImage &grey, const ST_TIFF_LAYOUT &layout)
{
    return tiffOfRows(grey.width(), grey.height(),
                      [&grey](int y, uchar *row) { std::memcpy(row, grey.constScanLine(y), size_t(grey.width())); },
                      layout);
}

// Stores the levels directly for a grey PNG, or as palette indices for colour type 3. The palette
// holds the greys those levels stand for, so both show the same picture.
QByteArray TestSupport::pngOfGrey(const QImage &grey, int bits, int colourType)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(grey.width()), ihdr.data());
    qToBigEndian(quint32(grey.height()), ihdr.data() + 4);
    ihdr[8] = char(bits);
    ihdr[9] = char(colourType);
    QByteArray palette;
    if (colourType == 3) {
        const int top = (1 << bits) - 1;
        // At 2 bits the palette's greys are 0, 85, 170 and 255.
        for (int level = 0; level <= top; ++level)
            palette += QByteArray(3, char(level * 255 / top));
    }
    QByteArray rows;
    for (int y = 0; y < grey.height(); ++y)
        rows += '\0' + levelRow(grey, y, bits, false); // no filter
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
        + (palette.isEmpty() ? QByteArray() : pngChunk("PLTE", palette)) + pngChunk("IDAT", zlibBytes(rows))
        + pngChunk("IEND", QByteArray());
}

namespace {
// Each grey the nearest of 2^bits levels, the levels 255 / (2^bits - 1) apart.
void toLevels(const uchar *in, uchar *out, int n, int bits)
{
    // Brings a grey to the value a reader should get back after storing it at this depth: at 2
    // bits 100 becomes level 1 and so 85. Each pixel is read before it is written, so both
    // pointers may name the same row.
    const int top = (1 << bits) - 1;
    for (int x = 0; x < n; ++x)
        out[x] = uchar(levelOf(in[x], bits) * 255 / top);
}

void drawA4Page(QPainter &painter, int width, int height)
{
    // From here coordinates and pen widths are in millimetres: at 2100 x 2970 pixels one of them
    // is 10 pixels. The same page can thus be drawn at other sizes.
    painter.scale(width / 210.0, height / 297.0); // in mm
    QPen pen(Qt::black, 2.0);
    painter.setPen(pen);
    painter.drawRect(QRectF(10, 10, 190, 277));
    pen.setWidthF(0.3);
    painter.setPen(pen);
    for (int x = 20; x <= 190; x += 5)
        painter.drawLine(QPointF(x, 20), QPointF(x, 120));
    for (int y = 20; y <= 120; y += 5)
        painter.drawLine(QPointF(20, y), QPointF(190, y));
    pen.setWidthF(1.5);
    painter.setPen(pen);
    painter.drawEllipse(QPointF(105, 185), 60, 55);
    painter.drawLine(QPointF(30, 135), QPointF(180, 270));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(25, 250, 40, 25));
    QLinearGradient ramp(120, 0, 190, 0);
    ramp.setColorAt(0, Qt::white);
    ramp.setColorAt(1, Qt::black);
    painter.setBrush(ramp);
    painter.drawRect(QRectF(120, 250, 70, 25));
}
} // namespace

QImage TestSupport::atLevels(const QImage &grey, int bits)
{
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        toLevels(grey.constScanLine(y), out.scanLine(y), grey.width(), bits);
    return out;
}

// Wraps a row function so that its rows come out already rounded to the levels. It keeps a copy of
// the function, so the result may outlive the one passed in.
TestSupport::GreyRows TestSupport::atLevels(const GreyRows &rows, int width, int bits)
{
    return [rows, width, bits](int y, uchar *row) {
        rows(y, row);
        toLevels(row, row, width, bits);
    };
}

// Draws the page in bands of 256 rows as they are asked for, which keeps memory low for very large
// pages. Ask for rows in ascending order: jumping between bands draws one anew each time. Copies
// of the function share the band, so they must not run on two threads at once.
TestSupport::GreyRows TestSupport::a4PageRows(int width, int height)
{
    // The band of rows drawn last, shared by the copies of the function.
    struct ST_BAND {
        QImage rows;
        int first = -1;
    };
    const auto band = std::make_shared<ST_BAND>();
    return [band, width, height](int y, uchar *row) {
        const int bandRows = 256;
        if (band->first < 0 || y < band->first || y >= band->first + bandRows) {
            // Row 300 belongs to the band that starts at 256.
            band->first = y - y % bandRows;
            band->rows = QImage(width, bandRows, QImage::Format_Grayscale8);
            band->rows.fill(Qt::white);
            QPainter painter(&band->rows);
            // Moves the page up by whole pixels, so it has to come before drawA4Page scales to
            // millimetres. The painter ends with this block, before the rows are read.
            painter.translate(0, -band->first);
            drawA4Page(painter, width, height);
        }
        std::memcpy(row, band->rows.constScanLine(y - band->first), size_t(width));
    };
}

QImage TestSupport::a4Page(int width, int height)
{
    QImage page(width, height, QImage::Format_Grayscale8);
    // Goes through the same row function, so the image matches what a row-wise writer gets.
    const GreyRows rows = a4PageRows(width, height);
    for (int y = 0; y < height; ++y)
        rows(y, page.scanLine(y));
    return page;
}

// The header declares the data of the whole picture, but just rowsHeld rows follow. A picture 5
// wide and 100 high has rows padded to 8 bytes: it declares 800 bytes and, with 10 rows held,
// carries 80.
QByteArray TestSupport::cutPaletteBmp(int width, int height, int rowsHeld)
{
    const quint32 rowBytes = quint32(width + 3) / 4 * 4;
    QVector<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    return paletteBmpHeader(width, height, 8, 0, greys, rowBytes * quint32(height)) // uncompressed
        + QByteArray(int(rowBytes) * rowsHeld, '\0');
}

// Returns the path on success; an empty string means that the file could not be opened or took
// fewer bytes than given.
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
    // PNG is lossless, so the pixels reach the parser as they were.
    obj.insert(QStringLiteral("ImageData"), QString::fromLatin1(pngBytes(image).toBase64()));
    return obj;
}

// A picture from text: '#' is black, '.' white and a digit 25 times its value, so 4 is 100 and 9
// is 225. The first row sets the width and the others must be at least as long. An empty list
// gives an empty image.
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
    // A result other than 0 counts as failure and gives a null pointer, which the caller should
    // check for.
    if (parser->readData(rasterImageData(image)) != 0)
        return nullptr;
    return parser;
}

std::unique_ptr<ImgParser> TestSupport::rasterParserFromRows(const QStringList &rows)
{
    return rasterParserFromImage(greyImageFromRows(rows));
}
