#include "imgJpeg.h"

#include "transfer/headerBytes.h"

#include <algorithm>
#include <vector>

namespace {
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
} // namespace

// Markers up to the first scan: the frame's size and sampling, and whether
// the decoder keeps every coefficient of the picture (a progressive picture,
// or one whose first scan holds only some of its components); of such a
// picture, its scans. Then the rest of the file, for the markers whose
// segments the decoder keeps: those past the first of their kind are left out.
bool readJpegHeader(HeaderBytes &in, ST_IMG_HEADER &header)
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
