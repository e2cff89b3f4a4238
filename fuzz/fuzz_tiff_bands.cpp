// A TIFF of 2 or 4 bits a pixel, grey or a palette, read by libtiff in
// bands as the import reads a page too large for Qt's 32-bit copy, against
// Qt's reader's decode of the whole file, unturned: the same colours pixel
// for pixel, or both refuse it. Small pictures only, so that Qt's decode
// stays quick; a difference aborts.
#include "fuzzSupport.h"

#include "transfer/imgHeader.h"
#include "transfer/imgTiff.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

namespace {
const qint64 MAX_PIXELS = qint64(1) << 20;
const qint64 MAX_LIBRARY_BYTES = qint64(256) << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeInput(FuzzSupport::bytes(data, size), QStringLiteral("tif"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    ST_IMG_HEADER header;
    if (!readImgHeader(&file, "tiff", header) || header.libtiffBytes <= 0
        || qint64(header.size.width()) * header.size.height() > MAX_PIXELS || !file.seek(0))
        return 0;
    const QImage banded = readTiffInBands(&file, MAX_LIBRARY_BYTES, header.size);
    file.close();

    QImageReader reader(path, "tiff");
    reader.setAutoTransform(false);
    const QImage whole = reader.read();
    if (banded.isNull() != whole.isNull()) {
        std::fprintf(stderr, "band read %s, Qt's decode %s\n", banded.isNull() ? "refused" : "taken",
                     whole.isNull() ? "refused" : "taken");
        std::abort();
    }
    if (banded.isNull())
        return 0;
    const QImage a = banded.convertToFormat(QImage::Format_ARGB32);
    const QImage b = whole.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        std::fprintf(stderr, "band read %d x %d, Qt's decode %d x %d\n", a.width(), a.height(), b.width(),
                     b.height());
        std::abort();
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                std::fprintf(stderr, "pixel %d, %d: band read %08x, Qt's decode %08x\n", x, y, a.pixel(x, y),
                             b.pixel(x, y));
                std::abort();
            }
        }
    }
    return 0;
}
