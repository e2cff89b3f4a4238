#include "imgGif.h"

#include "transfer/headerBytes.h"

#include <algorithm>
#include <vector>

namespace {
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
} // namespace

// The logical screen, which the picture is decoded into whatever its frames
// declare (a side of 0 reaches the first frame's far edge), and the first frame,
// kept once more when it is to be restored after showing; the pixels its
// codes stand for.
bool readGifHeader(HeaderBytes &in, ST_IMG_HEADER &header)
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
