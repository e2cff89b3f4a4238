#include "imgTiff.h"

#include "transfer/headerBytes.h"

#include <QIODevice>
#include <QVector>

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {
// Bytes of one value of a field's type; 0 for a type libtiff does not know,
// whose values it does not read.
quint64 tiffTypeSize(quint32 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2; // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8; // RATIONAL, SRATIONAL, DOUBLE, LONG8, SLONG8, IFD8
    default: return 0;
    }
}

// What libtiff holds while it reads a picture in bands: of each strip or
// tile its offset and byte count, 8 bytes each, and a table's values as read
// before they are widened to those; of each field of the directory what it
// knows of it (a field of no known meaning it describes anew); a block as
// stored, at least what a small one takes; its state and codec, and the
// program's read buffers.
constexpr qint64 TIFF_BLOCK_ENTRY_BYTES = 24;
constexpr qint64 TIFF_FIELD_BYTES = 256;
constexpr qint64 TIFF_STORED_FLOOR = qint64(1) << 20;
constexpr qint64 TIFF_OWN_BYTES = qint64(1) << 20;
constexpr qint64 TIFF_CUT_BYTES = 8192;
} // namespace

// The first directory, of a classic TIFF or a BigTIFF (8-byte offsets and
// counts, 20-byte entries): size, samples and their depth, and the strip or
// tile the reader decodes at a time where it reads through libtiff's RGBA
// road. As libtiff reads a directory, the first of a repeated tag counts.
bool readTiffHeader(HeaderBytes &in, ST_IMG_HEADER &header)
{
    bool bigEndian = false, bigTiff = false;
    if (in.startsWith("MM\0*", 4)) {
        bigEndian = true;
    } else if (in.startsWith("II+\0", 4)) {
        bigTiff = true;
    } else if (in.startsWith("MM\0+", 4)) {
        bigEndian = bigTiff = true;
    } else if (!in.startsWith("II*\0", 4)) {
        return false;
    }
    quint64 dir = 0, entries = 0;
    if (bigTiff) {
        quint32 offsetSize = 0, zero = 1;
        if (!in.u16(4, bigEndian, offsetSize) || offsetSize != 8 || !in.u16(6, bigEndian, zero) || zero != 0
            || !in.u64(8, bigEndian, dir) || !in.u64(qint64(dir), bigEndian, entries))
            return false;
    } else {
        quint32 dir32 = 0, entries16 = 0;
        if (!in.u32(4, bigEndian, dir32) || !in.u16(dir32, bigEndian, entries16))
            return false;
        dir = dir32;
        entries = entries16;
    }
    const qint64 entrySize = bigTiff ? 20 : 12;
    const quint64 fieldSize = bigTiff ? 8 : 4;
    const qint64 firstEntry = qint64(dir) + (bigTiff ? 8 : 2);
    static const quint32 TAGS[] = {256, 257, 258, 259, 262, 274, 277, 278, 284, 322, 323};
    quint32 seen = 0;
    quint32 w = 0, h = 0, bits = 1, samples = 1, photometric = 0, planar = 1, compression = 1;
    quint32 rowsPerStrip = UINT_MAX, tileW = 0, tileH = 0, orientation = 1;
    bool haveW = false, haveH = false;
    qint64 values = 0; // of the tags but the tables, where they lie outside their entries
    for (quint64 i = 0; i < entries; ++i) {
        const qint64 entry = firstEntry + entrySize * qint64(i);
        quint32 tag = 0, type = 0;
        quint64 count = 0;
        if (!in.u16(entry, bigEndian, tag) || !in.u16(entry + 2, bigEndian, type))
            return false;
        if (bigTiff) {
            if (!in.u64(entry + 4, bigEndian, count))
                return false;
        } else {
            quint32 count32 = 0;
            if (!in.u32(entry + 4, bigEndian, count32))
                return false;
            count = count32;
        }
        const quint64 anySize = tiffTypeSize(type);
        if (anySize > 0 && count > fieldSize / anySize && tag != 273 && tag != 279 && tag != 324 && tag != 325)
            values += std::min(cappedProduct(qint64(count), qint64(anySize)), in.length());
        const quint32 *known = std::find(std::begin(TAGS), std::end(TAGS), tag);
        if (known == std::end(TAGS))
            continue;
        const quint32 bit = 1u << (known - std::begin(TAGS));
        if (seen & bit)
            continue; // a repeat: libtiff ignores it
        seen |= bit;
        // libtiff takes these of every integer type: BYTE, SBYTE, SHORT,
        // SSHORT, LONG, SLONG, LONG8 and SLONG8, in either kind of file; a
        // field of any other type it refuses, and so no value is taken from it.
        const bool signedType = type == 6 || type == 8 || type == 9 || type == 17;
        const quint64 valueSize = (type == 1 || type == 6) ? 1 : (type == 3 || type == 8) ? 2
            : (type == 4 || type == 9) ? 4 : (type == 16 || type == 17) ? 8 : 0;
        if (count == 0 || valueSize == 0)
            continue;
        // The first value: in the entry when the values fit in its field.
        qint64 valueAt = entry + (bigTiff ? 12 : 8);
        if (count > fieldSize / valueSize) {
            quint64 offset = 0;
            quint32 offset32 = 0;
            if (bigTiff ? !in.u64(valueAt, bigEndian, offset) : !in.u32(valueAt, bigEndian, offset32))
                return false;
            valueAt = qint64(bigTiff ? offset : offset32);
        }
        quint32 v32 = 0;
        quint64 v64 = 0;
        bool read = false;
        switch (valueSize) {
        case 1: read = in.u8(valueAt, v32); break;
        case 2: read = in.u16(valueAt, bigEndian, v32); break;
        case 4: read = in.u32(valueAt, bigEndian, v32); break;
        default: read = in.u64(valueAt, bigEndian, v64); break;
        }
        // A negative value makes libtiff refuse the directory; u64 holds an
        // SLONG8 that is negative, or beyond 32 bits (refused too), at 2^62.
        const bool negative = signedType
            && (valueSize == 1 ? v32 >= 0x80 : valueSize == 2 ? v32 >= 0x8000
                : valueSize == 4 ? v32 >= 0x80000000u : v64 >= (quint64(1) << 62));
        // One value of 1 to 8, or libtiff leaves the picture as stored.
        if (tag == 274) {
            const quint64 value = valueSize < 8 ? v32 : v64;
            if (read && !negative && count == 1 && value >= 1 && value <= 8)
                orientation = quint32(value);
            continue;
        }
        if (!read || negative) {
            // The compression tells only whether rows are stored as they are.
            if (tag == 259) {
                compression = 0;
                continue;
            }
            return false;
        }
        const quint32 v = valueSize < 8 ? v32 : quint32(std::min<quint64>(v64, UINT_MAX));
        switch (tag) {
        case 256: w = v; haveW = true; break;
        case 257: h = v; haveH = true; break;
        case 258: bits = v; break;
        case 259: compression = v; break;
        case 262: photometric = v; break;
        case 277: samples = v; break;
        case 278: rowsPerStrip = v; break;
        case 284: planar = v; break;
        case 322: tileW = v; break;
        case 323: tileH = v; break;
        default: break;
        }
    }
    if (!haveW || !haveH || !validSize(w, h) || bits < 1 || bits > 64 || samples < 1 || samples > 32)
        return false;
    header.size = QSize(int(w), int(h));
    // As Qt's reader decodes them, measured for every photometric, depth,
    // number of samples and layout: it reads these itself, a row at a time,
    // and everything else through libtiff's road of 32-bit colour.
    const bool grey = photometric == 0 || photometric == 1;
    bool rgbaRoad = false;
    if (grey && samples == 1 && bits == 1)
        header.format = QImage::Format_Mono;
    else if ((grey || photometric == 3) && samples == 1 && bits == 8)
        header.format = QImage::Format_Indexed8; // or grey, as many bytes
    else if (photometric == 1 && samples == 1 && bits == 16)
        header.format = QImage::Format_Grayscale16;
    else if (photometric == 2 && bits == 16 && samples >= 3) {
        // It takes 16-bit colour as 3 or 4 samples side by side only: of
        // planes of their own it reads what the memory held, of more
        // samples it fails or reads them wrong.
        header.format = QImage::Format_RGBA64;
        if (planar != 1) {
            header.unreadKind = QT_TRANSLATE_NOOP("QObject", "16-bit planar TIFF");
        } else if (samples > 4) {
            header.unreadKind = QT_TRANSLATE_NOOP("QObject", "16-bit TIFF of %1 samples");
            header.unreadNumber = int(samples);
        }
    } else {
        header.format = QImage::Format_ARGB32_Premultiplied;
        rgbaRoad = true;
    }
    const qint64 bitsPerPixel = qint64(bits) * samples;
    const bool tiled = tileW > 0 && tileH > 0;
    if (tiled)
        header.decoderBytes = cappedProduct(ceilDiv(qint64(tileW) * bitsPerPixel, 8), tileH);
    else if (rgbaRoad)
        header.decoderBytes = cappedProduct(ceilDiv(qint64(w) * bitsPerPixel, 8), std::min(rowsPerStrip, h));

    // A grey or palette picture of 2 or 4 bits a pixel takes a quarter of
    // its 32-bit colour at one byte a pixel, read so by libtiff: counted here
    // is what libtiff holds then, before it reads any of it, and the one
    // strip or tile decoded at a time (a picture of one strip is decoded
    // into its own bytes).
    if (rgbaRoad && (bits == 2 || bits == 4) && samples == 1 && (grey || photometric == 3)) {
        qint64 rows = rowsPerStrip == 0 ? h : std::min(rowsPerStrip, h);
        // One strip stored as it is libtiff cuts into strips of some 8 KB,
        // unless they are more than a million.
        const qint64 rowBytes = ceilDiv(qint64(w) * bits, 8);
        const qint64 cutRows = rowBytes > TIFF_CUT_BYTES ? 1 : TIFF_CUT_BYTES / rowBytes;
        if (!tiled && compression == 1 && rows == h && cutRows < rowsPerStrip && ceilDiv(h, cutRows) <= 1000000)
            rows = cutRows;
        // Of a strip as it is stored, libtiff may make one a row.
        const qint64 blocks = tiled ? cappedProduct(ceilDiv(w, tileW), ceilDiv(h, tileH))
                                    : compression == 1 ? qint64(h) : ceilDiv(h, rows);
        const qint64 decoded = tiled ? cappedProduct(ceilDiv(qint64(tileW) * bits, 8), tileH)
                                     : cappedProduct(rowBytes, rows);
        // A block as stored: libtiff takes at most ten times its decoded
        // size, and reads a block past the file's end ten times as far as
        // the file went before it stops.
        const qint64 stored = std::min(std::max(TIFF_STORED_FLOOR, cappedProduct(decoded, 10) + 4096),
                                       cappedProduct(in.length(), 10) + TIFF_STORED_FLOOR);
        header.orientation = int(orientation);
        header.libtiffBytes = cappedProduct(blocks, TIFF_BLOCK_ENTRY_BYTES) + (tiled || rows < h ? decoded : 0)
            + stored + cappedProduct(values, 2)
            + cappedProduct(qint64(std::min<quint64>(entries, 1u << 20)), TIFF_FIELD_BYTES) + TIFF_OWN_BYTES;
    }
    return true;
}

namespace {
// The device from where it stood as libtiff reads a file: small reads are
// served from a block held, so that the many of a table or of one-row strips
// cost a copy each, not a call on the device. Seeks past the end are taken,
// as a file takes them; reads there give nothing.
class TiffSource
{
public:
    explicit TiffSource(QIODevice *device)
        : m_device(device)
        , m_start(device->pos())
        , m_size(device->size() - device->pos())
    {
    }
    ~TiffSource() { m_device->seek(m_start); }
    TiffSource(const TiffSource &) = delete;
    TiffSource &operator=(const TiffSource &) = delete;

    static tmsize_t read(thandle_t handle, void *data, tmsize_t size)
    {
        return static_cast<TiffSource *>(handle)->readAt(static_cast<char *>(data), size);
    }
    static tmsize_t write(thandle_t, void *, tmsize_t) { return 0; }
    static toff_t seek(thandle_t handle, toff_t offset, int whence)
    {
        TiffSource *source = static_cast<TiffSource *>(handle);
        const qint64 base = whence == SEEK_CUR ? source->m_at : whence == SEEK_END ? source->m_size : 0;
        // An offset beyond any file leaves the position, as a failed seek does.
        if (offset <= toff_t(LLONG_MAX / 2) && base + qint64(offset) >= 0)
            source->m_at = base + qint64(offset);
        return toff_t(source->m_at);
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t handle) { return toff_t(static_cast<TiffSource *>(handle)->m_size); }
    static int map(thandle_t, tdata_t *, toff_t *) { return 0; }
    static void unmap(thandle_t, tdata_t, toff_t) {}

private:
    static constexpr qint64 BLOCK = 1 << 16;

    tmsize_t readAt(char *data, tmsize_t size)
    {
        const qint64 n = std::min<qint64>(size, std::max<qint64>(0, m_size - m_at));
        if (n <= 0)
            return 0;
        if (n >= BLOCK) {
            if (!m_device->seek(m_start + m_at))
                return 0;
            const qint64 got = std::max<qint64>(0, m_device->read(data, n));
            m_at += got;
            return tmsize_t(got);
        }
        if (m_blockAt < 0 || m_at < m_blockAt || m_at + n > m_blockAt + m_block.size()) {
            m_block.clear();
            m_blockAt = m_at;
            if (m_device->seek(m_start + m_at))
                m_block = m_device->read(BLOCK);
        }
        const qint64 got = std::min<qint64>(n, m_blockAt + m_block.size() - m_at);
        std::memcpy(data, m_block.constData() + (m_at - m_blockAt), size_t(got));
        m_at += got;
        return tmsize_t(got);
    }

    QIODevice *m_device;
    qint64 m_start;
    qint64 m_size;
    qint64 m_at = 0;
    QByteArray m_block;
    qint64 m_blockAt = -1;
};

// What libtiff says of a file is not shown: a broken file is refused or read
// as the library reads it, whatever it says on the way.
int unsaid(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Unpacks pixels of 2 or 4 bits, the first in the highest bits of a byte,
// into a byte each, their values.
class FewBitsRow
{
public:
    explicit FewBitsRow(int bits)
        : m_perByte(8 / bits)
    {
        for (int b = 0; b < 256; ++b) {
            for (int i = 0; i < m_perByte; ++i)
                m_table[b][i] = uchar((b >> (8 - bits * (i + 1))) & ((1 << bits) - 1));
        }
    }
    int perByte() const { return m_perByte; }
    // The bytes of n pixels, packed.
    qint64 packedBytes(qint64 n) const { return (n + m_perByte - 1) / m_perByte; }
    void unpack(const uchar *in, uchar *out, int n) const
    {
        const int whole = n / m_perByte;
        if (m_perByte == 2)
            unpackWhole<2>(in, out, whole);
        else
            unpackWhole<4>(in, out, whole);
        if (n % m_perByte)
            std::memcpy(out + qsizetype(whole) * m_perByte, m_table[in[whole]], size_t(n % m_perByte));
    }

private:
    template <int PER_BYTE>
    void unpackWhole(const uchar *in, uchar *out, int whole) const
    {
        for (int i = 0; i < whole; ++i, out += PER_BYTE)
            std::memcpy(out, m_table[in[i]], PER_BYTE);
    }

    int m_perByte;
    uchar m_table[256][4];
};

// The colours libtiff's road of 32-bit colour gives each value of a pixel of
// the picture, or none where that road refuses it, as Qt's reader then does.
QVector<QRgb> rgbaColours(TIFF *tif, uint16_t photometric, int bits)
{
    char message[1024] = "";
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&rgba, tif, 1, message))
        return QVector<QRgb>();
    // Each byte's pixels mapped, the first in the highest bits.
    uint32_t **map = photometric == PHOTOMETRIC_PALETTE ? rgba.PALmap : rgba.BWmap;
    QVector<QRgb> colours;
    if (map && rgba.get && rgba.put.any && rgba.isContig) {
        for (int v = 0; v < (1 << bits); ++v) {
            const uint32_t abgr = map[v << (8 - bits)][0];
            colours << qRgb(int(TIFFGetR(abgr)), int(TIFFGetG(abgr)), int(TIFFGetB(abgr)));
        }
    }
    TIFFRGBAImageEnd(&rgba);
    return colours;
}

// The strips in order, each read as libtiff's road of 32-bit colour reads it
// for Qt's reader, which maps the file: every strip goes through libtiff's
// checks of its byte count and is loaded whole, stored as it is or not (no
// size is given, so libtiff takes no short way past those checks). Each is
// decoded as that road decodes it, into one strip's bytes zeroed once and
// kept from strip to strip, so that what a broken strip leaves unwritten is
// what that road finds there. A picture of one strip is decoded into the
// zeroed end of its own bytes instead and unpacked from there, row by row: a
// row unpacked never reaches the packed rows after it.
bool readStrips(TIFF *tif, QImage &picture, const FewBitsRow &unpack)
{
    const uint32_t w = uint32_t(picture.width()), h = uint32_t(picture.height());
    uint32_t rowsPerStrip = 0;
    uint16_t subsamplingHor = 0, subsamplingVer = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &subsamplingHor, &subsamplingVer);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    const bool oneStrip = rowsPerStrip >= h;
    const tmsize_t stripBytes = TIFFStripSize(tif);
    if (rowsPerStrip == 0 || subsamplingVer == 0 || scanline != tmsize_t(unpack.packedBytes(w))
        || scanline > picture.bytesPerLine() || stripBytes != tmsize_t(std::min(rowsPerStrip, h)) * scanline)
        return false;
    std::unique_ptr<uchar[]> held(new (std::nothrow) uchar[size_t(oneStrip ? scanline : stripBytes)]());
    if (!held)
        return false;
    uchar *bits = picture.bits();
    const qsizetype line = picture.bytesPerLine();
    if (oneStrip) {
        const tmsize_t size = tmsize_t(h) * scanline;
        uchar *start = bits + qsizetype(h) * line - size;
        std::memset(start, 0, size_t(size));
        if (TIFFReadEncodedStrip(tif, 0, start, -1) != size)
            return false;
        for (uint32_t r = 0; r < h; ++r) {
            std::memcpy(held.get(), start + qsizetype(r) * scanline, size_t(scanline));
            unpack.unpack(held.get(), bits + qsizetype(r) * line, int(w));
        }
        return true;
    }
    for (uint32_t row = 0, rows = 0; row < h; row += rows) {
        rows = std::min(rowsPerStrip - row % rowsPerStrip, h - row);
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), held.get(), -1) != tmsize_t(rows) * scanline)
            return false;
        for (uint32_t r = 0; r < rows; ++r)
            unpack.unpack(held.get() + qsizetype(r) * scanline, bits + qsizetype(row + r) * line, int(w));
    }
    return true;
}

// What libtiff's road of 32-bit colour asks of the first tile alone, once
// it has loaded it for Qt's reader, which maps the file: stored as it is,
// that it loaded as many bytes as the tile decodes into; compressed, and of
// more than 100 MB decoded, that it loaded no fewer than the codec's largest
// ratio allows. What it loads is the tile's byte count (held to ten times a
// tile), rounded up to 1 KB where its bits must be reversed.
bool firstTileHeld(TIFF *tif, tmsize_t tileBytes)
{
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    uint64_t held = TIFFGetStrileByteCount(tif, 0);
    if (held > (1u << 20) && (held - 4096) / 10 > uint64_t(tileBytes))
        held = uint64_t(tileBytes) * 10 + 4096;
    if (fillOrder != FILLORDER_MSB2LSB)
        held = (held + 1023) / 1024 * 1024;
    if (compression == COMPRESSION_NONE)
        return held == uint64_t(tileBytes);
    const uint64_t ratio = compression == COMPRESSION_ZSTD ? 33000
        : compression == COMPRESSION_JXL                  ? 25000
        : compression == COMPRESSION_LZMA                 ? 7000
                                                          : 1000;
    return tileBytes <= 100 * 1000 * 1000 || held >= uint64_t(tileBytes) / ratio;
}

// The tiles in order, a row of them at a time, as libtiff's road of 32-bit
// colour reads them for Qt's reader; of a tile cut at the right, the rows
// are walked as that road walks them.
bool readTiles(TIFF *tif, QImage &picture, const FewBitsRow &unpack)
{
    const uint32_t w = uint32_t(picture.width()), h = uint32_t(picture.height());
    uint32_t tileW = 0, tileH = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH);
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const tmsize_t tileRow = TIFFTileRowSize(tif);
    if (tileW == 0 || tileH == 0 || tileBytes <= 0 || tileRow != tmsize_t(unpack.packedBytes(tileW)))
        return false;
    // Zeroed once and kept from tile to tile, as that road keeps its own.
    std::unique_ptr<uchar[]> tile(new (std::nothrow) uchar[size_t(tileBytes)]());
    if (!tile)
        return false;
    for (uint32_t row = 0, rows = 0; row < h; row += rows) {
        rows = std::min(tileH - row % tileH, h - row);
        for (uint32_t col = 0; col < w; col += tileW) {
            if (TIFFReadTile(tif, tile.get(), col, row, 0, 0) < 0
                || (row == 0 && col == 0 && !firstTileHeld(tif, tileBytes)))
                return false;
            const uint32_t n = std::min(tileW, w - col);
            const qint64 stride = n == tileW ? tileRow : unpack.packedBytes(n) + (tileW - n) / unpack.perByte();
            if (stride * rows > tileBytes)
                return false;
            for (uint32_t r = 0; r < rows; ++r)
                unpack.unpack(tile.get() + r * stride, picture.scanLine(int(row + r)) + col, int(n));
        }
    }
    return true;
}
} // namespace

QImage readTiffInBands(QIODevice *device, qint64 maxBlockBytes, const QSize &size)
{
    if (!device || !device->isOpen() || device->isSequential() || maxBlockBytes <= 0)
        return QImage();
    TiffSource source(device);
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(),
                                                                                 TIFFOpenOptionsFree);
    if (!options)
        return QImage();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(maxBlockBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), unsaid, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), unsaid, nullptr);
    // Opened as Qt's reader opens it, so that libtiff makes of the file what
    // it makes of it for Qt's reader.
    const std::unique_ptr<TIFF, void (*)(TIFF *)> tif(
        TIFFClientOpenExt("tiff", "r", &source, TiffSource::read, TiffSource::write, TiffSource::seek,
                          TiffSource::close, TiffSource::size, TiffSource::map, TiffSource::unmap, options.get()),
        TIFFClose);
    if (!tif)
        return QImage();
    // What Qt's reader asks of the directory before it decodes.
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, bits = 1, samples = 1;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        return QImage();
    TIFFGetField(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (!(grey || photometric == PHOTOMETRIC_PALETTE) || (bits != 2 && bits != 4) || samples != 1 || width == 0
        || height == 0 || width > INT_MAX || height > INT_MAX
        || (size.isValid() && size != QSize(int(width), int(height))))
        return QImage();
    const QVector<QRgb> colours = rgbaColours(tif.get(), photometric, bits);
    if (colours.isEmpty())
        return QImage();
    QImage picture(int(width), int(height), QImage::Format_Indexed8);
    if (picture.isNull())
        return QImage();
    picture.setColorTable(colours);
    const FewBitsRow unpack(bits);
    if (!(TIFFIsTiled(tif.get()) ? readTiles(tif.get(), picture, unpack)
                                 : readStrips(tif.get(), picture, unpack)))
        return QImage();
    return picture;
}
