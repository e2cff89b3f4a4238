#include "imgHeader.h"

#include <QIODevice>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <map>
#include <vector>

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
    // Offsets and counts beyond any file are held at 2^62, so that adding to
    // them cannot overflow.
    bool u64(qint64 at, bool bigEndian, quint64 &v)
    {
        quint32 a = 0, b = 0;
        if (!u32(at, bigEndian, a) || !u32(at + 4, bigEndian, b))
            return false;
        v = bigEndian ? (quint64(a) << 32 | b) : (quint64(b) << 32 | a);
        v = std::min<quint64>(v, quint64(1) << 62);
        return true;
    }
    // Where the next byte c lies from at on and before end, or -1 when there is none.
    qint64 find(qint64 at, char c, qint64 end = LLONG_MAX)
    {
        for (; at >= 0 && at < end && load(at); at = m_blockAt + m_block.size()) {
            const int found = m_block.indexOf(c, int(at - m_blockAt));
            if (found >= 0)
                return m_blockAt + found < end ? m_blockAt + found : -1;
        }
        return -1;
    }
    // Up to n bytes from at on, as the device holds them.
    QByteArray read(qint64 at, qint64 n)
    {
        if (at < 0 || n <= 0 || !m_device->seek(m_start + at))
            return QByteArray();
        return m_device->read(n);
    }
    // The bytes from where the device stood to its end.
    qint64 length() const { return m_device->size() - m_start; }
    QIODevice *device() const { return m_device; }
    qint64 start() const { return m_start; }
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

// Whether a chunk's CRC fits its type and data: libpng drops an ancillary
// chunk whose CRC does not.
bool chunkCrcFits(HeaderBytes &in, qint64 at, qint64 length)
{
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 from = at + 4, left = length + 4; left > 0;) {
        const QByteArray bytes = in.read(from, std::min<qint64>(left, 1 << 16));
        if (bytes.isEmpty())
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        from += bytes.size();
        left -= bytes.size();
    }
    quint32 stored = 0;
    return in.u32(at + 8 + length, true, stored) && stored == quint32(crc);
}

// Held for each range a decoder is not shown: the range here and the span
// of what it is shown.
constexpr qint64 SHOWN_RANGE_BYTES = 48;

// Leaves the chunk of length bytes of data at at out of what a PNG's decoder
// is shown, whole: the chunks it is shown keep their CRCs and their order.
void leaveOutPngChunk(ST_IMG_HEADER &header, qint64 at, qint64 length)
{
    std::vector<ST_IMG_HEADER::ST_RANGE> &ranges = header.leftOut;
    if (!ranges.empty() && ranges.back().start + ranges.back().length == at)
        ranges.back().length += 12 + length;
    else
        ranges.push_back({at, 12 + length});
}

// The transparent colour of a 16-bit colour PNG from a tRNS chunk before its
// picture data, as libpng takes it: the first of 6 bytes whose CRC is right.
void readColourKey(HeaderBytes &in, qint64 at, qint64 length, ST_IMG_HEADER &header)
{
    quint32 red = 0, green = 0, blue = 0;
    if (header.colourKey.present || length != 6 || !in.u16(at + 8, true, red) || !in.u16(at + 10, true, green)
        || !in.u16(at + 12, true, blue) || !chunkCrcFits(in, at, length))
        return;
    header.colourKey.present = true;
    header.colourKey.red = quint16(red);
    header.colourKey.green = quint16(green);
    header.colourKey.blue = quint16(blue);
}

// The signature, IHDR as the first chunk, then every chunk up to IEND: Qt's
// reader allocates and clears what a chunk declares before reading it, so a
// chunk longer than the rest of the file is refused here. A tRNS chunk
// before the picture data turns grey and colour into pictures with alpha.
// The texts, before the picture and after it, are left out: the program
// reads none of them, and Qt's reader would inflate and keep them all.
bool readPng(HeaderBytes &in, ST_IMG_HEADER &header)
{
    quint32 length = 0, w = 0, h = 0, depth = 0, colourType = 0;
    if (!in.startsWith("\x89PNG\r\n\x1a\n", 8) || !in.u32(8, true, length) || length != 13
        || !in.u32(16, true, w) || !in.u32(20, true, h) || !in.u8(24, depth) || !in.u8(25, colourType))
        return false;
    const auto chunkType = [&in](qint64 at, quint32 &type) {
        quint32 a = 0, b = 0, c = 0, d = 0;
        if (!in.u8(at, a) || !in.u8(at + 1, b) || !in.u8(at + 2, c) || !in.u8(at + 3, d))
            return false;
        type = a << 24 | b << 16 | c << 8 | d;
        return true;
    };
    const auto fourCc = [](const char *t) {
        return quint32(uchar(t[0])) << 24 | quint32(uchar(t[1])) << 16 | quint32(uchar(t[2])) << 8 | uchar(t[3]);
    };
    quint32 type = 0;
    if (!chunkType(12, type) || type != fourCc("IHDR") || !validSize(w, h))
        return false;

    bool transparent = false;
    bool pictureData = false;
    const bool sixteenBitColour = colourType == 2 && depth == 16;
    const qint64 end = in.length();
    for (qint64 at = 8; at < end;) {
        // A chunk: its length, type, data and CRC. Of IEND, the last, Qt's
        // reader takes the file without its CRC.
        if (!in.u32(at, true, length) || !chunkType(at + 4, type))
            return false;
        if (type == fourCc("IEND"))
            break;
        if (qint64(length) > end - at - 12)
            return false;
        if (type == fourCc("IDAT")) {
            pictureData = true;
        } else if (type == fourCc("tRNS") && !pictureData) {
            transparent = true;
        }
        if (type == fourCc("tEXt") || type == fourCc("zTXt") || type == fourCc("iTXt")) {
            leaveOutPngChunk(header, at, length);
        } else if (type == fourCc("tRNS") && sixteenBitColour) {
            if (!pictureData)
                readColourKey(in, at, length, header);
            leaveOutPngChunk(header, at, length);
        }
        at += 12 + qint64(length);
    }
    header.decoderBytes = cappedProduct(qint64(header.leftOut.size()), SHOWN_RANGE_BYTES);

    // As Qt's reader decodes them, measured for every colour type and depth.
    const bool sixteen = depth == 16;
    switch (colourType) {
    case 0: // grey
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && !sixteen)
            return false;
        if (depth == 1)
            header.format = QImage::Format_Mono;
        else if (sixteen)
            header.format = transparent ? QImage::Format_RGBA64 : QImage::Format_Grayscale16;
        else
            header.format = depth == 8 && !transparent ? QImage::Format_Grayscale8 : QImage::Format_Indexed8;
        break;
    case 3: // palette
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
            return false;
        header.format = depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
        break;
    case 2: // colour
        if (depth != 8 && !sixteen)
            return false;
        if (sixteen)
            header.format = transparent ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
        else
            header.format = transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        break;
    case 4: // grey with alpha, colour with alpha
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

// A decoder that keeps every coefficient walks them all once a scan, however
// little the scan holds: past this many scans of a picture of this many
// pixels it is refused, as decoders' own tools refuse more than 500 scans.
constexpr qint64 JPEG_SCAN_LIMIT = 500;
constexpr qint64 JPEG_SCAN_PIXELS = qint64(4096) * 4096;

// After a scan's header at: its coded data, up to the marker that ends it.
qint64 afterScanData(HeaderBytes &in, qint64 at)
{
    for (;;) {
        at = in.find(at, char(0xFF));
        quint32 next = 0;
        if (at < 0 || !in.u8(at + 1, next))
            return -1;
        // A stuffed zero and the restart markers belong to the data.
        if (next != 0x00 && (next < 0xD0 || next > 0xD7))
            return at;
        at += 2;
    }
}

// libjpeg keeps the segments of these markers for Qt's reader (comments,
// EXIF and XMP, colour profiles), wherever they lie, each appended to a list
// it walks to its end first: many of them take a time that grows as the
// square of their number. Of each kind, the first this many are shown to it.
constexpr int JPEG_KEPT_MARKERS = 256;
// Held for each byte of a kept segment: libjpeg's copy and Qt's (measured
// 1.9 for APP1 and APP2 segments).
constexpr qint64 JPEG_KEPT_BYTES = 3;
// Held for each byte of a kept comment: libjpeg's copy, and Qt's text of
// it, the text it keeps and the description it adds it to, each two bytes a
// character (measured: 4.9 for 256 comments of 64 KB, 5 for each byte more).
constexpr qint64 JPEG_COMMENT_BYTES = 5;

bool keptMarker(quint32 marker)
{
    return marker == 0xE1 || marker == 0xE2 || marker == 0xFE;
}

// The next marker from at on, as the decoder finds it: past any bytes but
// 0xFF, then past the run of 0xFF before its code. at ends after the code,
// fillAt is where the run starts. False at the end of the data.
bool nextJpegMarker(HeaderBytes &in, qint64 &at, quint32 &marker, qint64 &fillAt)
{
    quint32 v = 0;
    do {
        if (!in.u8(at++, v))
            return false;
    } while (v != 0xFF);
    fillAt = at - 1;
    marker = 0xFF;
    while (marker == 0xFF) {
        if (!in.u8(at++, marker))
            return false;
    }
    return true;
}

// The data of a JPEG's APP1 segments before its first scan, one after the
// other, as Qt's reader joins the EXIF data it is shown; read by position,
// at its best each read at or after the one before.
class JoinedApp1
{
public:
    explicit JoinedApp1(HeaderBytes &in)
        : m_in(in)
    {
        restart();
        while (next()) {
        }
        m_length = m_joinedAt + m_segmentLength;
        restart();
    }
    qint64 length() const { return m_length; }
    bool u8(qint64 at, quint32 &v)
    {
        if (at < 0 || at >= m_length)
            return false;
        if (at < m_joinedAt)
            restart();
        while (at >= m_joinedAt + m_segmentLength) {
            if (!next())
                return false;
        }
        return m_in.u8(m_segmentAt + (at - m_joinedAt), v);
    }

private:
    void restart()
    {
        m_walk = 2;
        m_segmentAt = m_segmentLength = m_joinedAt = 0;
    }
    // On to the next APP1 segment before the first scan.
    bool next()
    {
        quint32 marker = 0, length = 0;
        qint64 fillAt = 0;
        while (nextJpegMarker(m_in, m_walk, marker, fillAt)) {
            if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
                continue;
            if (marker == 0xD9 || marker == 0xDA || !m_in.u16(m_walk, true, length) || length < 2)
                return false;
            const qint64 data = m_walk + 2;
            m_walk = data + length - 2;
            if (marker == 0xE1) {
                m_joinedAt += m_segmentLength;
                m_segmentAt = data;
                m_segmentLength = length - 2;
                return true;
            }
        }
        return false;
    }

    HeaderBytes &m_in;
    qint64 m_walk = 2;
    qint64 m_segmentAt = 0;
    qint64 m_segmentLength = 0;
    qint64 m_joinedAt = 0;
    qint64 m_length = 0;
};

// The orientation Qt's JPEG reader reads from the EXIF data it joins: the
// first Orientation of up to ten directories, each further on than the one
// before; 1 to 8, 0 where there is none, -1 where it gives up. Read as its
// data stream reads: past the end a value is 0 and the stream fails.
int exifOrientation(JoinedApp1 &data)
{
    const qint64 size = data.length();
    qint64 at = 0;
    bool ok = true;
    bool bigEndian = true;
    const auto read = [&](int bytes) {
        quint64 v = 0;
        int got = 0;
        for (; got < bytes; ++got) {
            quint32 b = 0;
            if (!data.u8(at, b))
                break;
            ++at;
            v = bigEndian ? v << 8 | b : v | quint64(b) << (8 * got);
        }
        if (got < bytes) {
            ok = false;
            return quint64(0);
        }
        return v;
    };
    static const char EXIF[] = {'E', 'x', 'i', 'f', 0, 0};
    for (const char c : EXIF) {
        if (quint32(read(1)) != quint32(uchar(c)) || !ok)
            return -1;
    }
    const qint64 tiffAt = at;
    const quint64 order = read(2);
    if (order == 0x4949)
        bigEndian = false;
    else if (order != 0x4D4D)
        return -1;
    if (read(2) != 0x2A)
        return -1;
    qint64 offset = qint64(read(4));
    for (int n = 0; n < 10; ++n) {
        if (offset < at - tiffAt || tiffAt + offset >= size)
            return -1;
        at = tiffAt + offset;
        for (quint64 entries = read(2); entries > 0 && ok; --entries) {
            const quint64 tag = read(2);
            const quint64 type = read(2);
            const quint64 components = read(4);
            const quint64 value = read(2);
            read(2);
            if (tag == 0x0112) {
                if (components != 1 || type != 3 || value < 1 || value > 8)
                    return -1;
                return int(value);
            }
        }
        offset = qint64(read(4));
        if (!ok)
            return -1;
        if (offset == 0)
            return 0;
    }
    return -1;
}

// Markers up to the first scan: the frame's size and sampling, and whether
// the decoder keeps every coefficient of the picture (a progressive picture,
// or one whose first scan holds only some of its components); of such a
// picture, its scans. Then the rest of the file, for the markers whose
// segments the decoder keeps: those past the first of their kind are left out.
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
    bool sawScan = false;
    qint64 scans = 0; // of a picture whose coefficients are kept
    int kept[3] = {};
    qint64 keptBytes = 0;
    bool app1LeftOut = false; // before the first scan
    const qint64 end = in.length();
    const auto leaveOut = [&header, end](qint64 from, qint64 to) {
        to = std::min(to, end);
        std::vector<ST_IMG_HEADER::ST_RANGE> &ranges = header.leftOut;
        if (!ranges.empty() && ranges.back().start + ranges.back().length == from)
            ranges.back().length = to - ranges.back().start;
        else
            ranges.push_back({from, to - from});
    };
    const auto finish = [&]() {
        header.decoderBytes += keptBytes
            + cappedProduct(qint64(header.leftOut.size()), sizeof(ST_IMG_HEADER::ST_RANGE));
        // Qt's reader turns the picture by the EXIF data of every APP1 it is
        // shown before the scan: of those left out too, read here.
        if (app1LeftOut) {
            JoinedApp1 exif(in);
            header.orientation = std::max(1, exifOrientation(exif));
        }
        return sawScan;
    };
    for (;;) {
        // Like the decoder, skip anything up to the next marker, and the fill
        // bytes before it: a segment left out goes with them, or they would
        // join what follows it into another marker. A file cut after its
        // first scan is decoded as far as it goes.
        quint32 marker = 0;
        qint64 markerAt = 0;
        if (!nextJpegMarker(in, at, marker, markerAt))
            return finish();
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // stuffed byte, or a marker without a segment
        if (marker == 0xD9)
            return finish(); // end of image, before any scan or after the last
        quint32 length = 0;
        if (!in.u16(at, true, length) || length < 2)
            return finish();
        const qint64 segment = at + 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (keptMarker(marker)) {
            int &count = kept[marker == 0xE1 ? 0 : marker == 0xE2 ? 1 : 2];
            if (++count > JPEG_KEPT_MARKERS) {
                leaveOut(markerAt, segment + length - 2);
                app1LeftOut = app1LeftOut || (marker == 0xE1 && !sawScan);
            } else {
                keptBytes += cappedProduct(length, marker == 0xFE ? JPEG_COMMENT_BYTES : JPEG_KEPT_BYTES);
            }
        } else if (frame && !haveFrame) {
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
        } else if (marker == 0xDA && sawScan) {
            if (scans > 0) {
                const qint64 pixels = std::max<qint64>(qint64(w) * h, JPEG_SCAN_PIXELS);
                if (++scans * pixels > JPEG_SCAN_LIMIT * JPEG_SCAN_PIXELS) {
                    // Refused whatever else the file holds.
                    header.costlySize = header.size;
                    return finish();
                }
            }
            at = afterScanData(in, segment + length - 2);
            if (at < 0)
                return finish(); // cut short: the decoder stops there
            continue;
        } else if (marker == 0xDA) {
            quint32 inScan = 0;
            if (!haveFrame || !in.u8(segment, inScan))
                return false;
            if (!validSize(w, h))
                return false;
            header.size = QSize(int(w), int(h));
            header.format = components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
            header.reducible = true;
            sawScan = true;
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
                scans = 1;
            }
            at = afterScanData(in, segment + length - 2);
            if (at < 0)
                return finish();
            continue;
        }
        at = segment + length - 2;
    }
}

// Qt's reader makes every pixel its codes stand for, past the frame's last
// row too, some ns each: beyond this many (more than any picture the memory
// budget holds) they take seconds.
constexpr qint64 GIF_CODE_PIXELS = 400000000;

// The pixels the codes of a frame's picture data from at stand for, as Qt's
// reader decodes them, up to the end code, a code it fails on or the end of
// the data; counted up to cap. Its rules, which take any stream an encoder
// may write and more: a minimum code size of 0 to 12 (a clear code of 1 to
// 4096), codes one bit wider, widened as entries are made up to 12 bits;
// after a clear code (or at the start) any first code but the end stands
// for one pixel, a code of no colour too, and makes no entry; each later
// code makes the entry of the code before it and one pixel more; a code at
// or above the next entry stands for the code before it and that code's
// first pixel once more. It fails on a code whose chain of entries meets a
// code not yet entered, or comes back on itself.
qint64 gifCodePixels(HeaderBytes &in, qint64 at, qint64 cap)
{
    quint32 codeSize = 0;
    if (!in.u8(at++, codeSize) || codeSize > 12)
        return 0;
    const int clear = 1 << codeSize;
    const int firstEntry = clear + 2;
    const int tableSize = 4096;
    int width = int(codeSize) + 1;
    int widthLimit = 2 * clear;
    int next = firstEntry;
    bool first = true;
    int previous = 0;
    // Of each entry the code before it and, once known, the pixels it stands
    // for: an entry may be made of a code not yet entered, which a later
    // entry makes good.
    std::vector<quint16> prefix(tableSize), length(tableSize);
    std::vector<int> chain;
    // The pixels a code below the next entry stands for, or -1.
    const auto pixelsOf = [&](int code) -> qint64 {
        chain.clear();
        qint64 pixels = 1;
        while (code >= firstEntry) {
            if (code >= next || int(chain.size()) >= tableSize)
                return -1; // not entered, or a loop
            if (length[size_t(code)] > 0) {
                pixels = length[size_t(code)];
                break;
            }
            chain.push_back(code);
            code = prefix[size_t(code)];
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            length[size_t(*it)] = quint16(++pixels);
        return pixels;
    };
    quint32 bits = 0;
    int held = 0;
    qint64 pixels = 0;
    for (quint32 block = 0; in.u8(at++, block) && block > 0;) {
        for (const qint64 blockEnd = at + block; at < blockEnd; ++at) {
            quint32 byte = 0;
            if (!in.u8(at, byte))
                return pixels;
            bits |= byte << held;
            held += 8;
            while (held >= width) {
                const int code = int(bits & ((1u << width) - 1));
                bits >>= width;
                held -= width;
                if (code == clear) {
                    // One right after another changes nothing.
                    if (!first) {
                        width = int(codeSize) + 1;
                        widthLimit = 2 * clear;
                        next = firstEntry;
                    }
                    first = true;
                    continue;
                }
                if (code == clear + 1)
                    return pixels;
                if (first) {
                    ++pixels;
                    previous = code;
                    first = false;
                    continue;
                }
                const qint64 made = code < next ? pixelsOf(code) : pixelsOf(previous);
                if (made < 0)
                    return pixels;
                pixels += code < next ? made : made + 1;
                if (next < tableSize) {
                    // Known at once where the code before it is: a colour or an entry.
                    prefix[size_t(next)] = quint16(previous);
                    length[size_t(next)] = previous < firstEntry ? 2
                        : previous < next && length[size_t(previous)] > 0 ? quint16(length[size_t(previous)] + 1)
                                                                          : 0;
                    if (++next >= widthLimit && widthLimit < tableSize) {
                        widthLimit *= 2;
                        ++width;
                    }
                }
                previous = code;
                if (pixels > cap)
                    return pixels;
            }
        }
    }
    return pixels;
}

// The logical screen, which the picture is decoded into whatever its frames
// declare (a side of 0 reaches the first frame's far edge), and the first frame,
// kept once more when it is to be restored after showing; the pixels its
// codes stand for.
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
            quint32 left = 0, top = 0, frameFlags = 0;
            if (!in.u16(at + 1, false, left) || !in.u16(at + 3, false, top) || !in.u8(at + 9, frameFlags))
                return false;
            // A side of 0 is made to reach the frame's far edge.
            const qint64 w = screenW ? screenW : std::max<qint64>(qint64(left) + frameW, 1);
            const qint64 h = screenH ? screenH : std::max<qint64>(qint64(top) + frameH, 1);
            header.size = QSize(int(w), int(h));
            header.format = QImage::Format_ARGB32;
            header.decoderBytes =
                restore ? std::min<qint64>(frameW, w) * std::min<qint64>(frameH, h) * 4 : 0;
            const qint64 data = at + 10 + ((frameFlags & 0x80) ? 3 << ((frameFlags & 7) + 1) : 0);
            header.codePixels = gifCodePixels(in, data, GIF_CODE_PIXELS);
            if (header.codePixels > GIF_CODE_PIXELS)
                header.costlySize = QSize(int(std::max(frameW, 1u)), int(std::max(frameH, 1u)));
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
void readBmpRuns(HeaderBytes &in, const ST_BMP_ROWS &rows, ST_BMP_RUNS &runs)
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
    readBmpRuns(in, rows, runs);
    if (runs.blankIndex < 0 && runs.skips) {
        header.format = QImage::Format_RGB32;
        header.decoderBytes = 2 * cappedProduct((w + 3) / 4 * 4, h);
    }
    return true;
}

// The first directory, of a classic TIFF or a BigTIFF (8-byte offsets and
// counts, 20-byte entries): size, samples and their depth, and the strip or
// tile the reader decodes at a time where it reads through libtiff's RGBA
// road. As libtiff reads a directory, the first of a repeated tag counts.
// With strips, where its rows lie.
bool readTiffHeader(HeaderBytes &in, ST_IMG_HEADER &header, ST_TIFF_STRIPS *strips)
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
    static const quint32 TAGS[] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284, 322, 323};
    quint32 seen = 0;
    quint32 w = 0, h = 0, bits = 1, samples = 1, photometric = 0, planar = 1, compression = 1;
    quint32 rowsPerStrip = UINT_MAX, tileW = 0, tileH = 0;
    bool haveW = false, haveH = false;
    ST_TIFF_STRIPS::ST_VALUES stripOffsets, stripBytes;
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
        // Of the strips only where their values lie: they are read a band at a time.
        if (tag == 273 || tag == 279) {
            (tag == 273 ? stripOffsets : stripBytes) = {valueAt, type, count};
            continue;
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
    // its 32-bit colour at one byte a pixel: a band of its strips can be
    // decoded on its own, where libtiff reads their places and lengths as
    // they are (not signed, nor estimated).
    const auto stripValues = [](const ST_TIFF_STRIPS::ST_VALUES &values) {
        return values.count > 0 && (values.type == 3 || values.type == 4 || values.type == 16);
    };
    if (rgbaRoad && (bits == 2 || bits == 4) && samples == 1 && (grey || photometric == 3) && !tiled
        && rowsPerStrip > 0 && stripValues(stripOffsets) && stripValues(stripBytes)) {
        const bool uncompressed = compression == 1;
        header.bandRows = uncompressed ? 1 : int(std::min(rowsPerStrip, h));
        if (strips) {
            strips->bigEndian = bigEndian;
            strips->bigTiff = bigTiff;
            strips->directoryAt = qint64(dir);
            strips->width = int(w);
            strips->height = int(h);
            strips->rowsPerStrip = int(std::min(rowsPerStrip, h));
            strips->uncompressed = uncompressed;
            strips->rowBytes = ceilDiv(qint64(w) * bits, 8);
            strips->offsets = stripOffsets;
            strips->byteCounts = stripBytes;
        }
    }
    return true;
}

bool readTiff(HeaderBytes &in, ST_IMG_HEADER &header)
{
    return readTiffHeader(in, header, nullptr);
}

// How much of a text format's opening is looked at.
constexpr qint64 TEXT_OPENING = 1 << 16;

// Whether the text opens as an SVG document does: its root element is "svg"
// (of any prefix), after an optional byte-order mark, an XML declaration,
// comments, processing instructions and a document type.
bool opensAsSvg(const QByteArray &text)
{
    int at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto skipSpace = [&text, &at]() {
        while (at < text.size() && std::isspace(uchar(text.at(at))))
            ++at;
    };
    for (;;) {
        skipSpace();
        if (at >= text.size() || text.at(at) != '<')
            return false;
        const QByteArray rest = text.mid(at, 9);
        int close = -1;
        if (rest.startsWith("<?")) {
            close = text.indexOf("?>", at + 2);
            at = close < 0 ? -1 : close + 2;
        } else if (rest.startsWith("<!--")) {
            close = text.indexOf("-->", at + 4);
            at = close < 0 ? -1 : close + 3;
        } else if (rest.startsWith("<!DOCTYPE")) {
            // Up to its end, past an internal subset in brackets.
            int depth = 0;
            for (at += 9; at < text.size(); ++at) {
                const char c = text.at(at);
                if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (c == '>' && depth <= 0)
                    break;
            }
            at = at < text.size() ? at + 1 : -1;
        } else {
            int end = at + 1;
            while (end < text.size() && !std::isspace(uchar(text.at(end))) && text.at(end) != '>'
                   && text.at(end) != '/')
                ++end;
            const QByteArray name = text.mid(at + 1, end - at - 1);
            return name == "svg" || name.endsWith(":svg");
        }
        if (at < 0)
            return false;
    }
}

// The opening of a gzip stream, inflated: up to TEXT_OPENING bytes.
QByteArray gunzippedOpening(HeaderBytes &in)
{
    z_stream z {};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return QByteArray();
    QByteArray out(int(TEXT_OPENING), '\0');
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    int result = Z_OK;
    for (qint64 at = 0; result == Z_OK && z.avail_out > 0;) {
        const QByteArray bytes = in.read(at, 4096);
        if (bytes.isEmpty())
            break;
        at += bytes.size();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        while (result == Z_OK && z.avail_in > 0 && z.avail_out > 0)
            result = inflate(&z, Z_NO_FLUSH);
    }
    out.truncate(int(out.size() - z.avail_out));
    inflateEnd(&z);
    return out;
}

// Whether the text opens as an XBM does: after white space and comments,
// "#define" a name ending in "_width" and a number, then the same of "_height".
bool opensAsXbm(const QByteArray &text)
{
    int at = 0;
    for (;;) {
        while (at < text.size() && std::isspace(uchar(text.at(at))))
            ++at;
        if (text.mid(at, 2) != "/*")
            break;
        const int close = text.indexOf("*/", at + 2);
        if (close < 0)
            return false;
        at = close + 2;
    }
    static const QRegularExpression defines(QStringLiteral(
        "\\A#define[ \\t]+\\S*_width[ \\t]+\\d+[ \\t]*\\r?\\n\\s*#define[ \\t]+\\S*_height[ \\t]+\\d+\\s"));
    return defines.match(QString::fromLatin1(text.mid(at, 1024))).hasMatch();
}

// Whether the file is a WBMP of type 0: its type, a header byte of 0, its
// sides as multi-byte numbers, then its rows of whole bytes, filling the file.
bool isWbmp(HeaderBytes &in)
{
    qint64 at = 0;
    const auto number = [&in, &at](quint64 &v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            quint32 b = 0;
            if (!in.u8(at++, b))
                return false;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    quint64 type = 1, w = 0, h = 0;
    quint32 fixed = 1;
    if (!number(type) || type != 0 || !in.u8(at++, fixed) || fixed != 0 || !number(w) || !number(h) || w == 0
        || h == 0)
        return false;
    return in.length() == at + qint64((w + 7) / 8) * qint64(h);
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
        return [](HeaderBytes &in, ST_IMG_HEADER &header) {
            ST_BMP_ROWS rows;
            ST_BMP_RUNS runs;
            return readBmp(in, header, rows, runs);
        };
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

bool isSurelyImgFormat(QIODevice *device, const QByteArray &format)
{
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    const QByteArray f = format.toLower();
    if (f == "mng")
        return in.startsWith("\x8aMNG\r\n\x1a\n", 8);
    if (f == "icns")
        return in.startsWith("icns", 4);
    if (f == "xpm")
        return in.startsWith("/* XPM */", 9);
    if (f == "svg")
        return opensAsSvg(in.read(0, TEXT_OPENING));
    if (f == "svgz")
        return in.startsWith("\x1f\x8b", 2) && opensAsSvg(gunzippedOpening(in));
    if (f == "xbm")
        return opensAsXbm(in.read(0, TEXT_OPENING));
    if (f == "wbmp")
        return isWbmp(in);
    if (f == "webp") {
        quint32 w = 0, e = 0, b = 0, p = 0;
        return in.startsWith("RIFF", 4) && in.u8(8, w) && in.u8(9, e) && in.u8(10, b) && in.u8(11, p)
            && w == 'W' && e == 'E' && b == 'B' && p == 'P';
    }
    if (f == "tga") {
        // Only a TGA 2.0 file says what it is, in its last 18 bytes.
        const QByteArray footer = in.read(in.length() - 18, 18);
        return footer == QByteArray("TRUEVISION-XFILE.\0", 18);
    }
    if (f == "pbm" || f == "pgm" || f == "ppm") {
        // P1 to P6, then the width after white space and comments.
        quint32 p = 0, kind = 0, space = 0;
        if (!in.u8(0, p) || !in.u8(1, kind) || !in.u8(2, space) || p != 'P' || kind < '1' || kind > '6'
            || !std::isspace(int(space)))
            return false;
        for (qint64 at = 3;; ++at) {
            quint32 c = 0;
            if (!in.u8(at, c))
                return false;
            if (c == '#') {
                at = in.find(at, '\n');
                if (at < 0)
                    return false;
            } else if (!std::isspace(int(c))) {
                return c >= '0' && c <= '9';
            }
        }
    }
    if (f == "ico" || f == "cur") {
        // No signature: a directory of entries, the first pointing into the
        // file at a PNG or at a bitmap's info header.
        quint32 reserved = 1, type = 0, count = 0, bytes = 0, offset = 0, start = 0;
        if (!in.u16(0, false, reserved) || !in.u16(2, false, type) || !in.u16(4, false, count) || reserved != 0
            || (type != 1 && type != 2) || count < 1 || !in.u32(14, false, bytes) || !in.u32(18, false, offset)
            || bytes < 40 || offset < 6 + 16 * count || qint64(offset) + bytes > in.length()
            || !in.u32(offset, false, start))
            return false;
        const quint32 PNG_START = 0x474E5089u; // "\x89PNG" read as a little-endian number
        return start == PNG_START || start == 40 || start == 108 || start == 124;
    }
    return false;
}

QByteArray readableImgFormat(QIODevice *device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return QByteArray();
    HeaderBytes in(device);
    // The signatures Qt's readers take as theirs.
    if (in.startsWith("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (in.startsWith("\xff\xd8", 2))
        return "jpeg";
    if (in.startsWith("GIF87a", 6) || in.startsWith("GIF89a", 6))
        return "gif";
    if (in.startsWith("BM", 2))
        return "bmp";
    if (in.startsWith("II*\0", 4) || in.startsWith("MM\0*", 4) || in.startsWith("II+\0", 4)
        || in.startsWith("MM\0+", 4))
        return "tiff";
    return QByteArray();
}

QByteArray otherImgFormat(QIODevice *device)
{
    // A portable bitmap's kind by its number: P1 and P4 bitmaps, P2 and P5
    // grey maps, P3 and P6 pixel maps.
    if (isSurelyImgFormat(device, "ppm")) {
        const QByteArray kind = device->peek(2);
        return kind == "P1" || kind == "P4" ? "pbm" : kind == "P2" || kind == "P5" ? "pgm" : "ppm";
    }
    for (const char *format : {"mng", "icns", "webp", "xpm", "svg", "svgz", "xbm", "wbmp", "tga", "ico"}) {
        if (isSurelyImgFormat(device, format))
            return format;
    }
    return QByteArray();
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

bool readTiffStrips(QIODevice *device, ST_TIFF_STRIPS &strips)
{
    strips = ST_TIFF_STRIPS();
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    HeaderBytes in(device);
    ST_IMG_HEADER header;
    return readTiffHeader(in, header, &strips) && header.bandRows > 0;
}

namespace {
void putBytes(QByteArray &out, quint64 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        out += char(value >> (8 * (bigEndian ? size - 1 - i : i)));
}

// Value i of a strip's offsets or byte counts; past their number 0, as
// libtiff fills them in.
bool tiffStripValue(HeaderBytes &in, const ST_TIFF_STRIPS &strips, const ST_TIFF_STRIPS::ST_VALUES &values,
                    quint64 i, quint64 &v)
{
    v = 0;
    if (i >= values.count)
        return true;
    if (values.type == 16)
        return in.u64(values.at + qint64(i) * 8, strips.bigEndian, v);
    quint32 v32 = 0;
    const bool read = values.type == 3 ? in.u16(values.at + qint64(i) * 2, strips.bigEndian, v32)
                                       : in.u32(values.at + qint64(i) * 4, strips.bigEndian, v32);
    v = v32;
    return read;
}
} // namespace

bool tiffBand(QIODevice *device, const ST_TIFF_STRIPS &strips, int first, int rows, QByteArray &head,
              QByteArray &tail)
{
    head.clear();
    tail.clear();
    const int perStrip = strips.uncompressed ? 1 : strips.rowsPerStrip;
    if (!device || !device->isOpen() || device->isSequential() || perStrip < 1 || rows < 1 || first < 0
        || qint64(first) + rows > strips.height || first % perStrip != 0
        || (rows % perStrip != 0 && first + rows != strips.height))
        return false;
    HeaderBytes in(device);
    const bool big = strips.bigEndian;
    const bool bigTiff = strips.bigTiff;
    const int countSize = bigTiff ? 8 : 2;
    const int entrySize = bigTiff ? 20 : 12;
    const int fieldSize = bigTiff ? 8 : 4;

    // The file's entries, the first of each tag, in the order of their tags.
    quint64 count = 0;
    if (bigTiff) {
        if (!in.u64(strips.directoryAt, big, count))
            return false;
    } else {
        quint32 count16 = 0;
        if (!in.u16(strips.directoryAt, big, count16))
            return false;
        count = count16;
    }
    if (count > 0xFFFF) // more than libtiff reads
        return false;
    std::map<quint32, QByteArray> entries;
    for (quint64 i = 0; i < count; ++i) {
        const qint64 at = strips.directoryAt + countSize + qint64(i) * entrySize;
        quint32 tag = 0;
        if (!in.u16(at, big, tag))
            return false;
        if (entries.count(tag) == 0) {
            const QByteArray entry = in.read(at, entrySize);
            if (entry.size() != entrySize)
                return false;
            entries[tag] = entry;
        }
    }

    // The rows' strips: whole ones, or of rows stored as they are one a row.
    std::vector<quint64> offsets, byteCounts;
    for (int r = first; r < first + rows; r += perStrip) {
        const quint64 strip = quint64(r) / quint64(strips.rowsPerStrip);
        quint64 offset = 0, length = 0;
        if (!tiffStripValue(in, strips, strips.offsets, strip, offset)
            || !tiffStripValue(in, strips, strips.byteCounts, strip, length))
            return false;
        if (strips.uncompressed) {
            const quint64 into = quint64(r % strips.rowsPerStrip) * quint64(strips.rowBytes);
            offset += into;
            length = std::min<quint64>(length > into ? length - into : 0, quint64(strips.rowBytes));
        }
        offsets.push_back(offset);
        byteCounts.push_back(length);
    }

    const qint64 length = in.length();
    const qint64 directoryAt = length + (length & 1); // at a word, as the format has it
    size_t written = entries.size();
    for (const quint32 tag : {257u, 273u, 278u, 279u})
        written += entries.count(tag) == 0 ? 1 : 0;
    const qint64 arraysAt = directoryAt + countSize + qint64(written) * entrySize + fieldSize;
    const quint32 longType = bigTiff ? 16 : 4;
    QByteArray arrays;
    const auto entry = [&](quint32 tag, quint32 type, const std::vector<quint64> &values) {
        const int size = type == 3 ? 2 : type == 16 ? 8 : 4;
        QByteArray e;
        putBytes(e, tag, 2, big);
        putBytes(e, type, 2, big);
        putBytes(e, values.size(), bigTiff ? 8 : 4, big);
        QByteArray data;
        for (const quint64 v : values)
            putBytes(data, v, size, big);
        if (data.size() <= fieldSize) {
            e += data + QByteArray(fieldSize - data.size(), '\0');
        } else {
            putBytes(e, quint64(arraysAt + arrays.size()), fieldSize, big);
            arrays += data;
        }
        entries[tag] = e;
    };
    entry(257, 4, {quint64(rows)});
    entry(278, 4, {quint64(perStrip)});
    entry(273, longType, offsets);
    entry(279, longType, byteCounts);
    // Turned, if at all, as the whole file says, once the bands are one picture.
    if (entries.count(274))
        entry(274, 3, {1});
    if (!bigTiff && (arraysAt + arrays.size() > qint64(UINT_MAX)
                     || *std::max_element(offsets.begin(), offsets.end()) > UINT_MAX
                     || *std::max_element(byteCounts.begin(), byteCounts.end()) > UINT_MAX))
        return false;

    head = in.read(0, 4);
    if (head.size() != 4)
        return false;
    if (bigTiff) {
        putBytes(head, 8, 2, big);
        putBytes(head, 0, 2, big);
    }
    putBytes(head, quint64(directoryAt), fieldSize, big);

    tail = QByteArray(int(directoryAt - length), '\0');
    putBytes(tail, entries.size(), countSize, big);
    for (const auto &e : entries)
        tail += e.second;
    putBytes(tail, 0, fieldSize, big); // no next directory
    tail += arrays;
    return entries.size() == written;
}
