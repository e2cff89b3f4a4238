// Times the raster road on a photo-sized image made here from a seeded generator:
// file load, shrink to the size limits, grey conversion, dithering, threshold,
// G-code. Then the import guard on small files whose decoding once took
// seconds to minutes, against a plain read of each file.
// Run: build/bench/bench_raster [width height]
//      build/bench/bench_raster pages DIR   writes the pages read in bands into DIR
#include "common/colorParam.h"
#include "rasterFixtures.h"
#include "transfer/imgParser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonObject>
#include <QPair>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {
const int REPEATS = 3;

// Best of a few runs, in ms.
double timeMs(const std::function<void()> &work)
{
    // Starts above any real time so that the first run replaces it. The minimum is kept because
    // other processes can only make a run slower.
    double best = 1e300;
    for (int i = 0; i < REPEATS; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Smooth shading, a few discs and sensor-like noise: something between a photo
// and a drawing, so that dithering and compression have real work.
QImage makePhoto(int width, int height, unsigned seed)
{
    // A fixed seed gives the same picture on each run. The generator's numbers are set by the C++
    // standard but those of the distributions are not, so pictures can differ between standard
    // libraries.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 12.0);

    struct Disc { double x, y, r; int r8, g8, b8; };
    std::vector<Disc> discs(40);
    // The radius lies between 2 and 17 percent of the width. Values in braces are evaluated from
    // left to right, which keeps the order of the random draws fixed.
    for (Disc &d : discs)
        d = {unit(rng) * width, unit(rng) * height, (0.02 + unit(rng) * 0.15) * width,
             int(unit(rng) * 255), int(unit(rng) * 255), int(unit(rng) * 255)};

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double r = 255.0 * x / width;
            double g = 255.0 * y / height;
            double b = 128 + 127 * std::sin((x + y) * 0.002);
            // The loop doesn't stop at the first hit, so where discs overlap the last one in the
            // list gives the colour.
            for (const Disc &d : discs) {
                const double dx = x - d.x, dy = y - d.y;
                if (dx * dx + dy * dy < d.r * d.r) {
                    r = d.r8;
                    g = d.g8;
                    b = d.b8;
                }
            }
            // One noise value is shared by the three channels, so it changes the brightness rather
            // than the hue. The sum can leave the byte range and is clamped: 250 + 12 becomes 255.
            const double n = noise(rng);
            line[x] = qRgb(std::clamp(int(r + n), 0, 255), std::clamp(int(g + n), 0, 255),
                           std::clamp(int(b + n), 0, 255));
        }
    }
    return image;
}

// A plain read of the file, the guard's reading of its header, and the
// whole import (guard, decode and shrink, or the refusal), each in ms.
void timeGuard(const char *name, const QString &path)
{
    const qint64 bytes = QFileInfo(path).size();
    // The baseline for the two times below: what exceeds it is work on the content, not reading
    // from disk.
    const double readMs = timeMs([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        f.readAll();
    });
    const double headerMs = timeMs([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        ST_IMG_HEADER header;
        // Its result isn't looked at, since the time counts whether or not the header is accepted.
        readImgHeader(&f, readableImgFormat(&f), header);
    });
    QString outcome;
    const double importMs = timeMs([&] {
        // A new parser for each run, so no run finds a picture loaded by the one before. The
        // outcome printed is that of the last run.
        ImgParser parser(0);
        outcome = parser.loadFile(path) ? QStringLiteral("loaded %1 x %2").arg(parser.getWidth()).arg(parser.getHeight())
                                        : QStringLiteral("refused");
    });
    std::printf("%-44s %9.2f MB  read %8.1f ms  guard %8.1f ms  import %8.1f ms  %s\n", name, bytes / 1e6, readMs,
                headerMs, importMs, qPrintable(outcome));
}

// Pages of 2 and 4 bits a pixel, grey or a palette of greys, which the
// import reads in bands, each written into dirPath: a scanned A4 page at
// 1200 dpi in strips, in tiles and in one strip, with its twin at 8 bits;
// a page of 21000 x 21000 with thousands of tags; millions of one-row strips.
QVector<QPair<QByteArray, QString>> writeBandPages(const QString &dirPath)
{
    QVector<QPair<QByteArray, QString>> pages;
    // Writes the page at once and keeps only its label and path. The encoded bytes live until the
    // end of the calling statement, so the large pages are not all held in memory together.
    const auto add = [&](const char *name, const char *file, const QByteArray &bytes) {
        pages << qMakePair(QByteArray(name), TestSupport::writeFile(QDir(dirPath).filePath(QString::fromLatin1(file)), bytes));
    };
    const int LZW = 5, DEFLATE = 8, PACKBITS = 32773;
    // Photometric 1 is grey with 0 as black, 3 is a palette. A tile side of 0 means strips, and 0
    // rows per strip without tiles puts the whole picture into one strip.
    const auto layout = [](int bits, int photometric, int compression, int rowsPerStrip, int tileSide) {
        TestSupport::ST_TIFF_LAYOUT l;
        l.bitsPerSample = bits;
        l.photometric = photometric;
        l.compression = compression;
        l.rowsPerStrip = rowsPerStrip;
        l.tileWidth = l.tileHeight = tileSide;
        return l;
    };
    // A4 is 210 x 297 mm: 210 / 25.4 * 1200 gives 9921 pixels and 297 / 25.4 * 1200 gives 14031.
    const int w = 9921, h = 14031;
    const TestSupport::GreyRows a4 = TestSupport::a4PageRows(w, h);
    add("2-bit grey A4 at 1200 dpi, strips of 64", "a4_strips2.tif",
        TestSupport::tiffOfRows(w, h, a4, layout(2, 1, DEFLATE, 64, 0)));
    add("4-bit palette A4 at 1200 dpi, strips of 64", "a4_strips4.tif",
        TestSupport::tiffOfRows(w, h, a4, layout(4, 3, DEFLATE, 64, 0)));
    add("8-bit grey twin of the 4-bit A4, strips of 64", "a4_twin8.tif",
        TestSupport::tiffOfRows(w, h, TestSupport::atLevels(a4, w, 4), layout(8, 1, DEFLATE, 64, 0)));
    add("2-bit grey A4 at 1200 dpi, tiles of 256", "a4_tiles2.tif",
        TestSupport::tiffOfRows(w, h, a4, layout(2, 1, DEFLATE, 0, 256)));
    add("4-bit palette A4 at 1200 dpi, one LZW strip", "a4_strip4.tif",
        TestSupport::tiffOfRows(w, h, a4, layout(4, 3, LZW, 0, 0)));
    const int side = 21000;
    // This layout is changed step by step: the second file adds the tags and the third keeps them
    // and becomes a BigTIFF. At 4 bits a pixel each of the three unpacks to 220.5 MB.
    TestSupport::ST_TIFF_LAYOUT packBits = layout(4, 1, PACKBITS, 64, 0);
    const TestSupport::GreyRows large = TestSupport::a4PageRows(side, side);
    add("4-bit 21000 x 21000 PackBits", "large.tif", TestSupport::tiffOfRows(side, side, large, packBits));
    packBits.unknownTags = 4000;
    add("4-bit 21000 x 21000 PackBits, 4,000 tags", "large_tags.tif",
        TestSupport::tiffOfRows(side, side, large, packBits));
    packBits.bigTiff = true;
    add("4-bit 21000 x 21000 PackBits BigTIFF, 4,000 tags", "large_tags_big.tif",
        TestSupport::tiffOfRows(side, side, large, packBits));
    // A row of 36 pixels at 2 bits takes 9 bytes, so 13,000,000 rows come to 117 MB of pixels,
    // with one strip to look up for each row.
    add("2-bit 36 x 13,000,000, one-row strips shared", "rows13m.tif",
        TestSupport::oneRowStripsTiff(36, 13000000, true));
    add("2-bit 36 x 5,000,000, one-row strips shared", "rows5m_shared.tif",
        TestSupport::oneRowStripsTiff(36, 5000000, true));
    add("2-bit 36 x 5,000,000, one-row strips", "rows5m.tif", TestSupport::oneRowStripsTiff(36, 5000000, false));
    return pages;
}

// Writes each fixture into dir and times it at once. Many heavy files are followed or preceded by
// a lighter one of the same kind, so that the cost of the extra content shows in the difference.
void benchGuard(const QTemporaryDir &dir)
{
    std::printf("\nimport guard, best of %d runs:\n", REPEATS);
    // Returns the path, so a call can stand as an argument of timeGuard. Some cases below reuse a
    // file name, which works because each file is timed before the next one is written.
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        return TestSupport::writeFile(dir.filePath(QString::fromLatin1(name)), bytes);
    };
    timeGuard("PNG of 1,000,000 empty texts", write("texts.png", TestSupport::pngWithTexts("zTXt", 1000000, 0)));
    QImage grey(640, 480, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    // This plain JPEG is also the base of the later JPEG cases, which insert segments into a copy
    // of it.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "JPEG");
    timeGuard("JPEG of 640 x 480", write("plain.jpg", jpeg));
    // 0xFE is the marker of a comment segment, and FF C0 begins the baseline frame header.
    timeGuard("JPEG of 80,000 comments",
              write("comments.jpg", TestSupport::jpegWithMarkers(jpeg, 0xFE, 80000, "\xff\xc0")));
    timeGuard("JPEG of 3,500,000 comments",
              write("many_comments.jpg", TestSupport::jpegWithMarkers(jpeg, 0xFE, 3500000, "\xff\xc0")));
    TestSupport::ST_TIFF_PICTURE lineArt;
    // At one bit a pixel a row takes 5,500 bytes, so the picture unpacks to 242 MB.
    lineArt.width = lineArt.height = 44000;
    lineArt.bitsPerSample = 1;
    timeGuard("1-bit TIFF of 44,000 x 44,000", write("line_art.tif", TestSupport::blankTiff(lineArt, 2000)));
    // Orientation 6 is a quarter turn, which swaps width and height. It stays set for the 15,000 x
    // 15,000 case below.
    lineArt.orientation = 6;
    timeGuard("1-bit TIFF of 44,000 x 44,000, turned",
              write("turned.tif", TestSupport::blankTiff(lineArt, 2000)));
    lineArt.width = lineArt.height = 15000;
    timeGuard("1-bit TIFF of 15,000 x 15,000, turned",
              write("turned_small.tif", TestSupport::blankTiff(lineArt, 2000)));
    timeGuard("GIF of 1 x 1 of 1,500,000 long codes",
              write("codes.gif", TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 1500000)));
    timeGuard("GIF of 1 x 1 of 50,000 long codes",
              write("fewer_codes.gif", TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 50000)));
    // The four streams have the same number of codes and differ only in how they start.
    const struct {
        const char *name;
        TestSupport::EN_GIF_START start;
    } starts[] = {{"GIF of 4.5 MB of long codes, a colour first", TestSupport::GIF_START_COLOUR},
                  {"GIF of 4.5 MB of long codes, no colour first", TestSupport::GIF_START_NO_COLOUR},
                  {"GIF of 4.5 MB of long codes, one above next", TestSupport::GIF_START_ABOVE_NEXT},
                  {"GIF of 4.5 MB of long codes, code size 0", TestSupport::GIF_START_CODE_SIZE_0}};
    for (const auto &row : starts)
        timeGuard(row.name, write("start.gif", TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 3000000, row.start)));
    // The last signature is split into two literals because a hex escape takes all hex digits
    // after it, and F, 8, 9 and a are such digits.
    for (const char *signature : {"GIF89a", "XIF89a", "GIF89`", "G\xff" "F89a"}) {
        const QByteArray name = "GIF of 35 bytes signed " + QByteArray(signature).toPercentEncoding();
        // Cuts the six signature bytes off the generated GIF and puts the tried ones in their
        // place. The label shows them percent-encoded, so that unprintable bytes can be read.
        timeGuard(name.constData(), write("signed.gif", signature + TestSupport::gifWithScreen(16383, 16383).mid(6)));
    }

    // Texts Qt's reader would inflate and keep, against the picture without them.
    QImage small(8, 8, QImage::Format_Grayscale8);
    small.fill(100);
    QByteArray smallPng;
    QBuffer smallBuffer(&smallPng);
    smallBuffer.open(QIODevice::WriteOnly);
    small.save(&smallBuffer, "PNG");
    const QByteArray plainPixel = TestSupport::blankPng(1, 1, 8, 0);
    for (const char *type : {"zTXt", "iTXt"}) {
        const QByteArray texts = TestSupport::pngWithTexts(type, 7, 7900000);
        // A PNG begins with 8 signature bytes and a header chunk of 25, so the texts start at byte
        // 33. Their length is what the file has beyond the blank picture, which holds only while
        // pngWithTexts builds on that same 1 x 1 picture.
        const QByteArray chunks = texts.mid(33, texts.size() - plainPixel.size());
        const QByteArray name = QByteArray("8 x 8 PNG of 7 ") + type + " of 7.9 MB";
        timeGuard(name.constData(), write("small_texts.png", TestSupport::withChunksAfterHeader(smallPng, chunks)));
    }
    timeGuard("8 x 8 PNG", write("small.png", smallPng));
    QByteArray photoPng;
    QBuffer photoBuffer(&photoPng);
    photoBuffer.open(QIODevice::WriteOnly);
    makePhoto(1200, 675, 7u).save(&photoBuffer, "PNG");
    // The length 2 is given because the text chunk needs the zero byte after its keyword, and a
    // plain C string would end before it.
    timeGuard("1200 x 675 PNG of a tEXt of 64 MB",
              write("long_text.png", TestSupport::withChunksAfterHeader(
                                         photoPng, TestSupport::pngChunk("tEXt", QByteArray("k\0", 2)
                                                                                     + QByteArray(64 << 20, 'a')))));
    timeGuard("1200 x 675 PNG", write("photo.png", photoPng));

    // A 16-bit colour photo with a transparent colour, and without it.
    const QImage colour = makePhoto(2000, 1500, 11u);
    QVector<quint16> samples;
    samples.reserve(2000 * 1500 * 3);
    for (int y = 0; y < colour.height(); ++y) {
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb c = colour.pixel(x, y);
            // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255
            // becomes 65535.
            samples << quint16(qRed(c) * 257) << quint16(qGreen(c) * 257) << quint16(qBlue(c) * 257);
        }
    }
    // For a colour PNG this chunk holds one 16-bit value per channel, hence six bytes.
    const QByteArray key = TestSupport::pngChunk("tRNS", QByteArray(6, '\0'));
    timeGuard("2000 x 1500 16-bit colour PNG, a colour key",
              write("key16.png", TestSupport::pngOfSamples(2000, 1500, 16, 2, samples, key)));
    timeGuard("2000 x 1500 16-bit colour PNG",
              write("plain16.png", TestSupport::pngOfSamples(2000, 1500, 16, 2, samples)));

    // A row turned into a column.
    TestSupport::ST_TIFF_PICTURE row;
    // One row of 75 MB at one bit a pixel; after the quarter turn each pixel becomes a row of its
    // own.
    row.width = 600000000;
    row.bitsPerSample = 1;
    row.orientation = 6;
    timeGuard("1-bit TIFF of 600,000,000 x 1, turned", write("row1.tif", TestSupport::blankTiff(row, 1)));
    row.width = 200000000;
    row.bitsPerSample = 8;
    timeGuard("8-bit TIFF of 200,000,000 x 1, turned", write("row8.tif", TestSupport::blankTiff(row, 1)));

    // Pages of 2 and 4 bits a pixel read in bands, and an 8-bit twin.
    for (const auto &page : writeBandPages(dir.path()))
        timeGuard(page.first.constData(), page.second);

    // Segments the decoder keeps, and those it is not shown.
    QByteArray comment("\xff\xfe\xff\xff", 4);
    // The length field FF FF says 65535 and counts its own two bytes, so 65533 bytes of text
    // follow.
    comment += QByteArray(65533, 'a');
    QByteArray comments = jpeg;
    // Placed before the frame header, where a decoder meets them before it knows the picture's
    // size. The 256 segments add about 16.8 MB.
    comments.insert(comments.indexOf("\xff\xc0"), comment.repeated(256));
    timeGuard("JPEG of 256 comments of 64 KB", write("big_comments.jpg", comments));
    QByteArray stray = TestSupport::jpegWithMarkers(jpeg, 0xFE, 300, "\xff\xc0");
    // Two fill bytes, then a comment whose length of 2 makes it empty, then two bytes that belong
    // to no segment.
    stray.insert(stray.indexOf("\xff\xc0"), QByteArray("\xff\xff\xff\xfe\0\x02\x12\x34", 8));
    timeGuard("JPEG: fill before its 301st comment, stray after", write("stray.jpg", stray));
    // The first segment's length stands in bytes 4 and 5 and counts itself, so the segment ends at
    // 4 plus that length: a length of 16 gives 20. This relies on that segment following the start
    // marker directly.
    const int jfifEnd = 4 + (uchar(jpeg.at(4)) << 8 | uchar(jpeg.at(5)));
    const QByteArray exifStart("\xff\xe1\0\x10" "Exif\0\0" "MM\0*\0\0\0\x08", 18);
    const QByteArray exifDirectory("\xff\xe1\0\x14" "\0\x01" "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" "\0\0\0\0", 22);
    for (const int empty : {300, 60000}) {
        QByteArray exif = jpeg;
        // The start of the EXIF data and its directory go into separate APP1 segments with empty
        // ones between them, each just a marker and the length 2, so a reader must pass 300 or
        // 60,000 segments to reach the directory.
        exif.insert(jfifEnd, exifStart + QByteArray("\xff\xe1\0\x02", 4).repeated(empty) + exifDirectory);
        const QByteArray name = "JPEG: EXIF directory past " + QByteArray::number(empty) + " APP1 segments";
        timeGuard(name.constData(), write(empty == 300 ? "exif.jpg" : "exif_far.jpg", exif));
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A width and a height also make three arguments, so the word itself decides.
    if (argc == 3 && QByteArray(argv[1]) == "pages") {
        // The pages read in bands, written to be loaded by other builds.
        for (const auto &page : writeBandPages(QString::fromLocal8Bit(argv[2])))
            std::printf("%-50s %s\n", page.first.constData(), qPrintable(page.second));
        return 0;
    }
    // Both sizes are taken or neither: a single argument is ignored and the picture is 4000 x
    // 3000.
    const int width = argc > 2 ? std::atoi(argv[1]) : 4000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 3000;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QElapsedTimer prep;
    prep.start();
    const QImage photo = makePhoto(width, height, 20240601u);
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    if (!photo.save(path, "PNG"))
        return 1;
    std::printf("image %d x %d, fixture made and written in %.0f ms\n", width, height,
                prep.nsecsElapsed() / 1e6);

    QImage loaded;
    const double loadMs = timeMs([&] { loaded = QImage(path); });
    if (loaded.isNull())
        return 1;
    QImage shrunk;
    const double shrinkMs = timeMs([&] { shrunk = ImgParser::limitSize(loaded); });
    QImage read;
    // Reading and shrinking in one call, to be compared with the sum of the two times above.
    const double readMs = timeMs([&] { ImgParser::readImageFile(path, read); });
    const int w = shrunk.width(), h = shrunk.height();
    // One byte per pixel. The cast makes the product a size_t before it can overflow an int.
    std::vector<uchar> grey(size_t(w) * h), work(grey.size());
    const double greyMs = timeMs([&] { ImgParser::convertToGrey(shrunk, grey.data(), true); });
    // Dithering works in place, so each run begins with a fresh copy of the grey values; otherwise
    // the second run would get the black and white result of the first. The copy is part of the
    // time, as it is for the threshold.
    const double ditherMs = timeMs([&] {
        work = grey;
        ImgParser::ditherFloydSteinberg(work.data(), w, h);
    });
    const double thresholdMs = timeMs([&] {
        work = grey;
        ImgParser::binarizeSimpleAverage(work.data(), w, h);
    });

    // Loaded once after the timing and then used for the G-code and the project data, while the
    // timed runs each load a parser of their own.
    ImgParser parser(0);
    const double loadFileMs = timeMs([&] {
        ImgParser p(0);
        p.loadFile(path);
    });
    parser.loadFile(path);

    // The parser gets a pointer to this local object, which therefore has to live through all the
    // G-code runs.
    ColorParam param(QColor(Qt::black), 3000, 80, USE_TYPE_ENGRAVE, 1);
    QStringList gcode;
    const double gcodeMs = timeMs([&] {
        gcode = parser.createGCode(0.5, 0, 0, 0.5, 10, 10, QList<ColorParam *>() << &param);
    });
    qint64 chars = 0;
    for (const QString &s : gcode)
        chars += s.size();
    const double writeMs = timeMs([&] {
        QJsonObject obj;
        parser.writeData(obj);
    });

    std::printf("shrunk to %d x %d\n", w, h);
    std::printf("load (decode file)     %8.1f ms\n", loadMs);
    std::printf("shrink                 %8.1f ms\n", shrinkMs);
    std::printf("read and shrink        %8.1f ms\n", readMs);
    std::printf("grey                   %8.1f ms\n", greyMs);
    std::printf("dither                 %8.1f ms\n", ditherMs);
    std::printf("threshold              %8.1f ms\n", thresholdMs);
    std::printf("loadFile (all stages)  %8.1f ms\n", loadFileMs);
    std::printf("G-code                 %8.1f ms  (%d lines, %lld chars)\n", gcodeMs,
                int(gcode.size()), chars);
    std::printf("project data (PNG)     %8.1f ms\n", writeMs);
    // Comes last because it writes a photo.png of its own into the same folder, under the name of
    // the picture that the stages above read.
    benchGuard(dir);
    return 0;
}
