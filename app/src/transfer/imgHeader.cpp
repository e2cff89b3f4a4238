#include "imgHeader.h"

#include "transfer/headerBytes.h"
#include "transfer/imgBmp.h"
#include "transfer/imgGif.h"
#include "transfer/imgJpeg.h"
#include "transfer/imgPng.h"
#include "transfer/imgTiff.h"

#include <QImageReader>
#include <QRegularExpression>

#include <zlib.h>

#include <cctype>

namespace {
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
        return readPngHeader;
    if (f == "jpeg" || f == "jpg")
        return readJpegHeader;
    if (f == "gif")
        return readGifHeader;
    if (f == "bmp")
        return readBmpHeader;
    if (f == "tiff" || f == "tif")
        return readTiffHeader;
    return nullptr;
}
} // namespace

qint64 cappedProduct(qint64 a, qint64 b)
{
    const qint64 cap = qint64(1) << 60;
    return (a > 0 && b > cap / a) ? cap : std::min(a * b, cap);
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

std::unique_ptr<QImageReader> imgReader(QIODevice *device, const QByteArray &format)
{
    std::unique_ptr<QImageReader> reader(new QImageReader(device, format));
    reader->setAutoDetectImageFormat(false);
    return reader;
}
