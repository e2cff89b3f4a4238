#include "imgBmp.h"

#include "transfer/deviceSpans.h"
#include "transfer/headerBytes.h"

#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {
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
    if (bits <= 8) {
        rows.paletteAt = 14 + qint64(infoSize);
        rows.colourBytes = infoSize == 12 ? 3 : 4;
        rows.colours = int(std::min<quint32>(colours ? colours : 1u << bits, 256));
        tables = qint64(colours ? colours : 1u << bits) * rows.colourBytes;
    } else if (compression == 3 && infoSize < 108) {
        tables = 12;
    }
    rows.rowsAt = std::max<qint64>(14 + qint64(infoSize) + tables, qint32(rowsAt));
    rows.bitsPerPixel = int(bits);
    rows.width = int(w);
    rows.rowBytes = (w * bits + 31) / 32 * 4;
    rows.rows = int(qAbs(h));
    rows.topDown = h < 0;
    rows.runLength = compression == 1 || compression == 2;
    return true;
}

// The device's bytes from a position on, a large block at a time: the runs
// of a picture are read byte by byte.
class RunBytes
{
public:
    RunBytes(QIODevice *device, qint64 from)
        : m_device(device)
        , m_ok(device->seek(from))
    {
    }
    bool next(quint32 &v)
    {
        if (m_at == m_block.size()) {
            if (!m_ok)
                return false;
            m_block = m_device->read(BLOCK);
            m_at = 0;
            if (m_block.isEmpty()) {
                m_ok = false;
                return false;
            }
        }
        v = uchar(m_block.at(m_at++));
        return true;
    }

private:
    static constexpr qint64 BLOCK = 1 << 20;
    QIODevice *m_device;
    bool m_ok;
    QByteArray m_block;
    int m_at = 0;
};

// Walks the runs as Qt's reader decodes them. Each run: a count and a
// colour; or 0 and a code: the end of a row, the end of the picture, a jump
// of two bytes, or pixels as they are, padded to an even length.
void walkBmpRuns(HeaderBytes &in, const ST_BMP_ROWS &rows, ST_BMP_RUNS &runs)
{
    const qint64 end = in.length();
    const bool fourBits = rows.bitsPerPixel == 4;
    bool used[256] = {};
    const auto use = [&used, fourBits](quint32 v) {
        if (fourBits) {
            used[v >> 4] = true;
            used[v & 15] = true;
        } else {
            used[v] = true;
        }
    };
    RunBytes bytes(in.device(), in.start() + rows.rowsAt);
    qint64 at = rows.rowsAt;
    qint64 x = 0, y = 0;
    runs.wholeLength = end;
    for (;;) {
        const bool inPicture = y < rows.rows;
        quint32 count = 0, code = 0;
        if (!bytes.next(count) || !bytes.next(code)) {
            runs.wholeLength = std::min(at, end);
            runs.skips = runs.skips || inPicture;
            break;
        }
        qint64 run = 2;
        if (count > 0) {
            x += count;
            if (inPicture)
                use(code);
        } else if (code == 0) {
            runs.skips = runs.skips || (inPicture && x < rows.width);
            x = 0;
            ++y;
        } else if (code == 1) {
            runs.skips = runs.skips || (inPicture && (x < rows.width || y + 1 < rows.rows));
            break; // what follows is not read
        } else if (code == 2) {
            quint32 dx = 0, dy = 0;
            run = 4;
            if (!bytes.next(dx) || !bytes.next(dy)) {
                runs.wholeLength = at;
                runs.skips = true;
                break;
            }
            runs.skips = runs.skips || inPicture;
            x += dx;
            y += dy;
        } else {
            const qint64 pixelBytes = fourBits ? (code + 1) / 2 : code;
            run += pixelBytes + (pixelBytes & 1);
            if (at + run > end) {
                runs.wholeLength = at;
                runs.skips = true;
                break;
            }
            for (qint64 i = 0; i < pixelBytes + (pixelBytes & 1); ++i) {
                quint32 v = 0;
                bytes.next(v);
                if (inPicture && i < pixelBytes)
                    use(v);
            }
            x += code;
        }
        // A run past the row's end: how the reader cuts it is its own.
        runs.skips = runs.skips || (inPicture && x > rows.width);
        at += run;
    }

    // Blank: an index no run sets, made white; else a white one of the palette.
    runs.blankIndex = -1;
    for (int i = 255; i >= 0 && runs.blankIndex < 0; --i) {
        if (!used[i])
            runs.blankIndex = i;
    }
    for (int i = 0; i < rows.colours && runs.blankIndex < 0; ++i) {
        quint32 b = 0, g = 0, r = 0;
        const qint64 entry = rows.paletteAt + qint64(i) * rows.colourBytes;
        if (in.u8(entry, b) && in.u8(entry + 1, g) && in.u8(entry + 2, r) && r == 255 && g == 255 && b == 255)
            runs.blankIndex = i;
    }
}

bool readBmp(HeaderBytes &in, ST_IMG_HEADER &header, ST_BMP_ROWS &rows, ST_BMP_RUNS &runs)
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
    if (!readBmpRows(in, rows))
        return true;
    if (!rows.runLength) {
        // Cut short, a palette picture is made 32-bit to show its missing
        // rows blank, from the picture as decoded.
        if (rows.bitsPerPixel <= 8 && bmpRowsHeld(rows, in.length()) < rows.rows) {
            header.format = QImage::Format_RGB32;
            header.decoderBytes = cappedProduct((w + 3) / 4 * 4, h);
        }
        return true;
    }
    // A run-length picture is decoded from the file into the one picture,
    // its skipped pixels blank by their index. Without such an index they
    // are told by a second decode, and the picture is made 32-bit to show them.
    walkBmpRuns(in, rows, runs);
    if (runs.blankIndex < 0 && runs.skips) {
        header.format = QImage::Format_RGB32;
        header.decoderBytes = 2 * cappedProduct((w + 3) / 4 * 4, h);
    }
    return true;
}

// A picture as Qt's BMP reader decodes, every byte fill. Given one of its
// size and format, the reader decodes into it and leaves as they were the
// pixels the file does not set: the rows of a file cut short, the pixels
// run-length codes skip.
QImage bmpPicture(QImageReader &reader, uchar fill)
{
    const QSize declared = reader.size(); // of negative height when stored top-down
    if (declared.height() == INT_MIN)
        return QImage();
    QImage picture(declared.width(), std::abs(declared.height()), reader.imageFormat());
    if (!picture.isNull())
        std::memset(picture.bits(), fill, size_t(picture.sizeInBytes()));
    return picture;
}


// A run-length BMP, its pixels that no run sets blank, decoded from the file
// into the one picture. Read up to its last whole run: of a run cut short
// Qt's reader paints pixels in whatever colour it last read, or in none.
bool decodeBmpRuns(QImageReader &reader, const ST_BMP_RUNS &runs, QImage &picture)
{
    QIODevice *device = reader.device();
    const qint64 start = device->pos();
    const qint64 whole = runs.wholeLength;
    std::unique_ptr<DeviceSpans> part;
    std::unique_ptr<QImageReader> partReader;
    QImageReader *decoder = &reader;
    if (whole < device->size() - start) {
        part.reset(new DeviceSpans(device, {{start, whole}}));
        partReader = imgReader(part.get(), "bmp");
        decoder = partReader.get();
    }
    const int blank = runs.blankIndex;
    picture = bmpPicture(*decoder, uchar(blank >= 0 ? blank : 0xFF));
    if (!decoder->read(&picture) || picture.isNull())
        return false;
    if (blank >= 0) {
        // An index no run sets becomes white; a white one is already.
        QVector<QRgb> table = picture.colorTable();
        while (table.size() <= blank)
            table << qRgb(0, 0, 0);
        table[blank] = qRgb(255, 255, 255);
        picture.setColorTable(table);
        return true;
    }
    if (!runs.skips)
        return true;

    // Every index is set by some run and none is white: a second decode, into
    // index 0, tells the pixels the runs set from those they skip.
    QImage other;
    if (!device->seek(start))
        return false;
    {
        std::unique_ptr<DeviceSpans> again(part ? new DeviceSpans(device, {{start, whole}}) : nullptr);
        const std::unique_ptr<QImageReader> second =
            imgReader(again ? static_cast<QIODevice *>(again.get()) : device, "bmp");
        other = bmpPicture(*second, 0x00);
        if (!second->read(&other) || other.size() != picture.size() || other.format() != picture.format())
            return true;
    }
    QImage colour = picture.convertToFormat(QImage::Format_RGB32);
    if (colour.isNull())
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *a = picture.constScanLine(y);
        const uchar *b = other.constScanLine(y);
        QRgb *out = reinterpret_cast<QRgb *>(colour.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (a[x] != b[x])
                out[x] = 0xFFFFFFFF;
        }
    }
    picture = std::move(colour);
    return true;
}
} // namespace

qint64 bmpRowsHeld(const ST_BMP_ROWS &rows, qint64 fileLength)
{
    if (rows.rowBytes <= 0)
        return 0;
    return std::clamp<qint64>((fileLength - rows.rowsAt) / rows.rowBytes, 0, rows.rows);
}

bool readBmpRows(QIODevice *device, ST_BMP_ROWS &rows)
{
    rows = ST_BMP_ROWS();
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    return readBmpRows(in, rows);
}

bool readBmpHeader(QIODevice *device, ST_IMG_HEADER &header, ST_BMP_ROWS &rows, ST_BMP_RUNS &runs)
{
    header = ST_IMG_HEADER();
    rows = ST_BMP_ROWS();
    runs = ST_BMP_RUNS();
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    return readBmp(in, header, rows, runs);
}

bool readBmpHeader(HeaderBytes &in, ST_IMG_HEADER &header)
{
    ST_BMP_ROWS rows;
    ST_BMP_RUNS runs;
    return readBmp(in, header, rows, runs);
}

bool readBmpPicture(QImageReader &reader, const ST_BMP_ROWS &rows, const ST_BMP_RUNS &runs, QImage &picture)
{
    QIODevice *device = reader.device();
    const qint64 start = device->pos();
    const bool rowsKnown = rows.rows > 0;
    if (rowsKnown && rows.runLength)
        return decodeBmpRuns(reader, runs, picture);

    // White in 32-bit colour; in a palette picture the last index, or set bits.
    picture = bmpPicture(reader, 0xFF);
    if (!reader.read(&picture) || picture.isNull())
        return false;
    // A 32-bit picture is blank where the file holds no rows already.
    if (!rowsKnown || picture.height() != rows.rows || picture.depth() == 32)
        return true;
    const qint64 held = bmpRowsHeld(rows, device->size() - start);
    if (held == rows.rows)
        return true;
    // Rows are stored bottom first unless the picture is stored top-down; a
    // row cut in two is left out whole, as Qt's reader leaves it in 32-bit
    // colour. The header counts this copy.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const int from = rows.topDown ? int(held) : 0;
    const int to = rows.topDown ? rows.rows : rows.rows - int(held);
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int y = from; y < to; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(bits + y * bytesPerLine), picture.width(), QRgb(0xFFFFFFFF));
    return true;
}
