#include "imgHeader.h"

#include <QIODevice>

#include <algorithm>
#include <climits>

namespace {
// The device's bytes by position from where it stood, read a block at a time;
// every read is checked against the end of the data. Puts the device back
// where it was.
class HeaderBytes
{
public:
    explicit HeaderBytes(QIODevice *device)
        : m_device(device)
        , m_start(device->pos())
    {
    }
    ~HeaderBytes() { m_device->seek(m_start); }
    HeaderBytes(const HeaderBytes &) = delete;
    HeaderBytes &operator=(const HeaderBytes &) = delete;

    bool u8(qint64 at, quint32 &v)
    {
        if (at < 0 || !load(at))
            return false;
        v = uchar(m_block.at(int(at - m_blockAt)));
        return true;
    }
    bool u16(qint64 at, bool bigEndian, quint32 &v)
    {
        quint32 a = 0, b = 0;
        if (!u8(at, a) || !u8(at + 1, b))
            return false;
        v = bigEndian ? (a << 8 | b) : (b << 8 | a);
        return true;
    }
    bool u32(qint64 at, bool bigEndian, quint32 &v)
    {
        quint32 a = 0, b = 0;
        if (!u16(at, bigEndian, a) || !u16(at + 2, bigEndian, b))
            return false;
        v = bigEndian ? (a << 16 | b) : (b << 16 | a);
        return true;
    }
    // The bytes from where the device stood to its end.
    qint64 length() const { return m_device->size() - m_start; }
    bool startsWith(const char *magic, int length)
    {
        for (int i = 0; i < length; ++i) {
            quint32 v = 0;
            if (!u8(i, v) || char(v) != magic[i])
                return false;
        }
        return true;
    }

private:
    static constexpr qint64 BLOCK = 4096;

    bool load(qint64 at)
    {
        if (m_blockAt >= 0 && at >= m_blockAt && at < m_blockAt + m_block.size())
            return true;
        const qint64 from = at - at % BLOCK;
        if (m_start + from >= m_device->size() || !m_device->seek(m_start + from))
            return false;
        m_block = m_device->read(BLOCK);
        m_blockAt = from;
        return at < m_blockAt + m_block.size();
    }

    QIODevice *m_device;
    qint64 m_start;
    QByteArray m_block;
    qint64 m_blockAt = -1;
};

// Sides as QImage holds them: 1 to INT_MAX.
bool validSize(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

bool readPng(HeaderBytes &in, ST_IMG_HEADER &header)
{
    quint32 length = 0, w = 0, h = 0, depth = 0, colourType = 0;
    // The signature, then IHDR as the first chunk.
    if (!in.startsWith("\x89PNG\r\n\x1a\n", 8) || !in.u32(8, true, length) || length != 13
        || !in.u32(16, true, w) || !in.u32(20, true, h) || !in.u8(24, depth) || !in.u8(25, colourType))
        return false;
    quint32 type0 = 0, type1 = 0, type2 = 0, type3 = 0;
    if (!in.u8(12, type0) || !in.u8(13, type1) || !in.u8(14, type2) || !in.u8(15, type3)
        || type0 != 'I' || type1 != 'H' || type2 != 'D' || type3 != 'R')
        return false;
    if (!validSize(w, h))
        return false;
    const bool sixteen = depth == 16;
    switch (colourType) {
    case 0: // grey: 1, 2, 4 or 8 bits a palette or grey byte, 16 bits grey or, with a
            // transparent colour, 64-bit colour
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && !sixteen)
            return false;
        header.format = sixteen ? QImage::Format_RGBA64 : QImage::Format_Indexed8;
        break;
    case 3: // palette
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
            return false;
        header.format = QImage::Format_Indexed8;
        break;
    case 2: // colour, grey with alpha, colour with alpha
    case 4:
    case 6:
        if (depth != 8 && !sixteen)
            return false;
        header.format = sixteen ? QImage::Format_RGBA64 : QImage::Format_ARGB32;
        break;
    default:
        return false;
    }
    header.size = QSize(int(w), int(h));
    return true;
}

// Markers up to the first scan: the frame's size and sampling, and whether
// the decoder keeps every coefficient of the picture (a progressive picture,
// or one whose first scan holds only some of its components).
bool readJpeg(HeaderBytes &in, ST_IMG_HEADER &header)
{
    quint32 b0 = 0, b1 = 0;
    if (!in.u8(0, b0) || !in.u8(1, b1) || b0 != 0xFF || b1 != 0xD8)
        return false;
    qint64 at = 2;
    bool haveFrame = false;
    bool progressive = false;
    int components = 0;
    quint32 w = 0, h = 0;
    int hSampling[4] = {}, vSampling[4] = {};
    for (;;) {
        // Like the decoder, skip anything up to the next marker.
        quint32 v = 0;
        do {
            if (!in.u8(at++, v))
                return false;
        } while (v != 0xFF);
        quint32 marker = 0xFF;
        while (marker == 0xFF) {
            if (!in.u8(at++, marker))
                return false;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // stuffed byte, or a marker without a segment
        if (marker == 0xD9)
            return false; // end of image before any scan
        quint32 length = 0;
        if (!in.u16(at, true, length) || length < 2)
            return false;
        const qint64 segment = at + 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (frame && !haveFrame) {
            quint32 count = 0;
            if (!in.u16(segment + 1, true, h) || !in.u16(segment + 3, true, w)
                || !in.u8(segment + 5, count) || count < 1 || count > 4
                || length < 8 + 3 * count)
                return false;
            components = int(count);
            for (int c = 0; c < components; ++c) {
                quint32 sampling = 0;
                if (!in.u8(segment + 7 + 3 * c, sampling))
                    return false;
                hSampling[c] = int(sampling >> 4);
                vSampling[c] = int(sampling & 15);
                if (hSampling[c] < 1 || hSampling[c] > 4 || vSampling[c] < 1 || vSampling[c] > 4)
                    return false;
            }
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            haveFrame = true;
        } else if (marker == 0xDA) {
            quint32 inScan = 0;
            if (!haveFrame || !in.u8(segment, inScan))
                return false;
            if (!validSize(w, h))
                return false;
            header.size = QSize(int(w), int(h));
            header.format = components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
            header.reducible = true;
            header.decoderBytes = 0;
            if (progressive || int(inScan) < components) {
                const int hMax = *std::max_element(hSampling, hSampling + components);
                const int vMax = *std::max_element(vSampling, vSampling + components);
                for (int c = 0; c < components; ++c) {
                    // Blocks of 8 x 8 coefficients of 2 bytes, in whole units of the sampling.
                    const qint64 across = ceilDiv(ceilDiv(qint64(w) * hSampling[c], hMax), 8);
                    const qint64 down = ceilDiv(ceilDiv(qint64(h) * vSampling[c], vMax), 8);
                    header.decoderBytes += ceilDiv(across, hSampling[c]) * hSampling[c]
                        * ceilDiv(down, vSampling[c]) * vSampling[c] * 128;
                }
            }
            return true;
        }
        at = segment + length - 2;
    }
}

// The logical screen, which the picture is decoded into whatever its frames
// declare (a screen of 0 takes the first frame's size), and the first frame,
// kept once more when it is to be restored after showing.
bool readGif(HeaderBytes &in, ST_IMG_HEADER &header)
{
    quint32 screenW = 0, screenH = 0, flags = 0;
    if (!(in.startsWith("GIF87a", 6) || in.startsWith("GIF89a", 6)) || !in.u16(6, false, screenW)
        || !in.u16(8, false, screenH) || !in.u8(10, flags))
        return false;
    qint64 at = 13 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0);
    bool restore = false;
    for (;;) {
        quint32 block = 0;
        if (!in.u8(at, block))
            return false;
        if (block == 0x2C) {
            quint32 frameW = 0, frameH = 0;
            if (!in.u16(at + 5, false, frameW) || !in.u16(at + 7, false, frameH))
                return false;
            const qint64 w = screenW ? screenW : std::max<quint32>(frameW, 1);
            const qint64 h = screenH ? screenH : std::max<quint32>(frameH, 1);
            header.size = QSize(int(w), int(h));
            header.format = QImage::Format_ARGB32;
            header.decoderBytes =
                restore ? std::min<qint64>(frameW, w) * std::min<qint64>(frameH, h) * 4 : 0;
            return true;
        }
        if (block != 0x21)
            return false; // the trailer or garbage before any frame
        quint32 label = 0;
        if (!in.u8(at + 1, label))
            return false;
        qint64 sub = at + 2;
        if (label == 0xF9) {
            quint32 size = 0, packed = 0;
            if (in.u8(sub, size) && size >= 1 && in.u8(sub + 1, packed))
                restore = ((packed >> 2) & 7) == 3;
        }
        for (;;) {
            quint32 size = 0;
            if (!in.u8(sub, size))
                return false;
            sub += 1 + size;
            if (size == 0)
                break;
        }
        at = sub;
    }
}

bool readBmpRows(HeaderBytes &in, ST_BMP_ROWS &rows);

bool readBmp(HeaderBytes &in, ST_IMG_HEADER &header)
{
    quint32 infoSize = 0, bits = 0;
    qint64 w = 0, h = 0;
    if (!in.startsWith("BM", 2) || !in.u32(14, false, infoSize))
        return false;
    if (infoSize == 12) {
        quint32 w16 = 0, h16 = 0;
        if (!in.u16(18, false, w16) || !in.u16(20, false, h16) || !in.u16(24, false, bits))
            return false;
        w = w16;
        h = h16;
    } else if (infoSize >= 16) {
        quint32 w32 = 0, h32 = 0;
        if (!in.u32(18, false, w32) || !in.u32(22, false, h32) || !in.u16(28, false, bits))
            return false;
        // Signed: a picture stored top-down declares a negative height.
        w = qAbs(qint64(qint32(w32)));
        h = qAbs(qint64(qint32(h32)));
    } else {
        return false;
    }
    if (!validSize(w, h))
        return false;
    switch (bits) {
    case 1:
    case 4:
    case 8:
        header.format = QImage::Format_Indexed8;
        break;
    case 16:
    case 24:
    case 32:
        header.format = QImage::Format_ARGB32;
        break;
    default:
        return false;
    }
    header.size = QSize(int(w), int(h));
    // A run-length picture is read from a copy of its file, and decoded a
    // second time to tell the pixels its runs leave unset.
    ST_BMP_ROWS rows;
    if (readBmpRows(in, rows) && rows.runLength)
        header.decoderBytes = in.length() + cappedProduct((w + 3) / 4 * 4, h);
    return true;
}

// As Qt's reader takes it: the headers of these sizes hold 32-bit sides,
// the compression and the palette's length; any other size is read as the
// oldest header, of 16-bit sides.
bool readBmpRows(HeaderBytes &in, ST_BMP_ROWS &rows)
{
    quint32 rowsAt = 0, infoSize = 0, bits = 0, compression = 0, colours = 0;
    qint64 w = 0, h = 0;
    if (!in.startsWith("BM", 2) || !in.u32(10, false, rowsAt) || !in.u32(14, false, infoSize))
        return false;
    if (infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124) {
        quint32 w32 = 0, h32 = 0;
        if (!in.u32(18, false, w32) || !in.u32(22, false, h32) || !in.u16(28, false, bits)
            || !in.u32(30, false, compression) || !in.u32(46, false, colours))
            return false;
        w = qint32(w32);
        h = qint32(h32);
    } else {
        quint32 w16 = 0, h16 = 0;
        if (!in.u16(18, false, w16) || !in.u16(20, false, h16) || !in.u16(24, false, bits))
            return false;
        w = qint16(w16);
        h = qint16(h16);
    }
    if (w <= 0 || h == 0 || h == INT_MIN || bits < 1 || bits > 32)
        return false;
    // The rows follow the palette, or the colour masks, or lie where the file
    // header says when that is further on.
    qint64 tables = 0;
    if (bits <= 8)
        tables = qint64(colours ? colours : 1u << bits) * (infoSize == 12 ? 3 : 4);
    else if (compression == 3 && infoSize < 108)
        tables = 12;
    rows.rowsAt = std::max<qint64>(14 + qint64(infoSize) + tables, qint32(rowsAt));
    rows.bitsPerPixel = int(bits);
    rows.rowBytes = (w * bits + 31) / 32 * 4;
    rows.rows = int(qAbs(h));
    rows.topDown = h < 0;
    rows.runLength = compression == 1 || compression == 2;
    return true;
}

// The first directory: size, samples and their depth, and the strip or tile
// the reader decodes at a time where it reads through libtiff's RGBA road.
bool readTiff(HeaderBytes &in, ST_IMG_HEADER &header)
{
    bool big = false;
    if (in.startsWith("MM\0*", 4))
        big = true;
    else if (!in.startsWith("II*\0", 4))
        return false;
    quint32 dir = 0, entries = 0;
    if (!in.u32(4, big, dir) || !in.u16(dir, big, entries))
        return false;
    quint32 w = 0, h = 0, bits = 1, samples = 1, photometric = 0;
    quint32 rowsPerStrip = UINT_MAX, tileW = 0, tileH = 0;
    bool haveW = false, haveH = false;
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 entry = qint64(dir) + 2 + 12 * qint64(i);
        quint32 tag = 0, type = 0, count = 0;
        if (!in.u16(entry, big, tag) || !in.u16(entry + 2, big, type) || !in.u32(entry + 4, big, count))
            return false;
        if (count == 0 || (type != 3 && type != 4))
            continue;
        // The first value: in the entry when the values fit in four bytes.
        qint64 valueAt = entry + 8;
        if (qint64(count) * (type == 3 ? 2 : 4) > 4) {
            quint32 offset = 0;
            if (!in.u32(entry + 8, big, offset))
                return false;
            valueAt = offset;
        }
        quint32 value = 0;
        if (!(type == 3 ? in.u16(valueAt, big, value) : in.u32(valueAt, big, value)))
            return false;
        switch (tag) {
        case 256: w = value; haveW = true; break;
        case 257: h = value; haveH = true; break;
        case 258: bits = value; break;
        case 262: photometric = value; break;
        case 277: samples = value; break;
        case 278: rowsPerStrip = value; break;
        case 322: tileW = value; break;
        case 323: tileH = value; break;
        default: break;
        }
    }
    if (!haveW || !haveH || !validSize(w, h) || bits < 1 || bits > 64 || samples < 1 || samples > 32)
        return false;
    header.size = QSize(int(w), int(h));
    const bool grey = photometric == 0 || photometric == 1;
    bool rgbaRoad = false;
    if (grey && samples == 1 && (bits == 1 || bits == 8))
        header.format = QImage::Format_Indexed8;
    else if (grey && samples == 1 && bits == 16)
        header.format = QImage::Format_Grayscale16;
    else if (photometric == 3 && samples == 1 && bits <= 8)
        header.format = QImage::Format_Indexed8;
    else if (photometric == 2 && bits == 16 && (samples == 3 || samples == 4))
        header.format = QImage::Format_RGBA64;
    else {
        header.format = QImage::Format_ARGB32_Premultiplied;
        rgbaRoad = true;
    }
    const qint64 bitsPerPixel = qint64(bits) * samples;
    const bool tiled = tileW > 0 && tileH > 0;
    if (tiled)
        header.decoderBytes = cappedProduct(ceilDiv(qint64(tileW) * bitsPerPixel, 8), tileH);
    else if (rgbaRoad)
        header.decoderBytes = cappedProduct(ceilDiv(qint64(w) * bitsPerPixel, 8), std::min(rowsPerStrip, h));
    return true;
}

typedef bool (*HeaderReader)(HeaderBytes &, ST_IMG_HEADER &);

HeaderReader headerReaderFor(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    if (f == "png")
        return readPng;
    if (f == "jpeg" || f == "jpg")
        return readJpeg;
    if (f == "gif")
        return readGif;
    if (f == "bmp")
        return readBmp;
    if (f == "tiff" || f == "tif")
        return readTiff;
    return nullptr;
}
} // namespace

qint64 cappedProduct(qint64 a, qint64 b)
{
    const qint64 cap = qint64(1) << 60;
    return (a > 0 && b > cap / a) ? cap : std::min(a * b, cap);
}

bool knowsImgHeader(const QByteArray &format)
{
    return headerReaderFor(format) != nullptr;
}

bool readBmpRows(QIODevice *device, ST_BMP_ROWS &rows)
{
    rows = ST_BMP_ROWS();
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    return readBmpRows(in, rows);
}

qint64 bmpWholeRunsLength(QIODevice *device, const ST_BMP_ROWS &rows)
{
    if (!device || !device->isOpen() || device->isSequential())
        return 0;
    HeaderBytes in(device);
    const qint64 end = in.length();
    qint64 at = rows.rowsAt;
    for (;;) {
        // Each run: a count and a colour; or 0 and a code: the end of a row,
        // the end of the picture, a jump of two bytes, or pixels as they are,
        // padded to an even length.
        quint32 count = 0, code = 0;
        if (!in.u8(at, count) || !in.u8(at + 1, code))
            return std::min(at, end);
        qint64 run = 2;
        if (count == 0 && code == 1)
            return end; // what follows is not read
        if (count == 0 && code == 2)
            run = 4;
        else if (count == 0 && code > 2) {
            const qint64 pixelBytes = rows.bitsPerPixel == 4 ? (code + 1) / 2 : code;
            run += pixelBytes + (pixelBytes & 1);
        }
        if (at + run > end)
            return at;
        at += run;
    }
}

bool readImgHeader(QIODevice *device, const QByteArray &format, ST_IMG_HEADER &header)
{
    header = ST_IMG_HEADER();
    const HeaderReader read = headerReaderFor(format);
    if (!read || !device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    return read(in, header);
}
