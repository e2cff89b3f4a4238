#include "imgPng.h"

#include "transfer/headerBytes.h"

#include <zlib.h>

#include <algorithm>

namespace {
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
} // namespace

// The signature, IHDR as the first chunk, then every chunk up to IEND: Qt's
// reader allocates and clears what a chunk declares before reading it, so a
// chunk longer than the rest of the file is refused here. A tRNS chunk
// before the picture data turns grey and colour into pictures with alpha.
// The texts, before the picture and after it, are left out: the program
// reads none of them, and Qt's reader would inflate and keep them all.
bool readPngHeader(HeaderBytes &in, ST_IMG_HEADER &header)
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

// A 16-bit colour picture decoded without its transparent colour, given it
// as Qt's reader gives an 8-bit picture its own: each pixel of the key's
// samples, all 16 bits of each, keeps its colour and loses its alpha.
void applyColourKey(QImage &picture, const ST_IMG_HEADER::ST_COLOUR_KEY &key)
{
    // Decoded 16-bit colour has an alpha of 0xFFFF: the same bytes with alpha.
    if (picture.format() != QImage::Format_RGBX64 || !picture.reinterpretAsFormat(QImage::Format_RGBA64))
        picture = std::move(picture).convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < picture.height(); ++y) {
        QRgba64 *line = reinterpret_cast<QRgba64 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x].red() == key.red && line[x].green() == key.green && line[x].blue() == key.blue)
                line[x].setAlpha(0);
        }
    }
}
