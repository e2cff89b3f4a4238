#include "boundedRun.h"
#include "common/colorParam.h"
#include "common/resultCode.h"
#include "rasterFixtures.h"
#include "testSupport.h"
#include "transfer/imgParser.h"
#include "transfer/imgTiff.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

typedef std::vector<int> Bytes;
Q_DECLARE_METATYPE(Bytes)

namespace {
const int DITHER = 0;
const int THRESHOLD = 1;

Bytes bytesOf(const ImgParser &p)
{
    const uchar *d = p.getImageData();
    return d ? Bytes(d, d + size_t(p.getWidth()) * p.getHeight()) : Bytes();
}

QImage filled(int w, int h, const QColor &c, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(c);
    return image;
}

QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}
} // namespace

class TestImgParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void basics();
    void loadsEveryFormat_data();
    void loadsEveryFormat();
    void orientationFromFile_data();
    void orientationFromFile();
    void sizeLimit_data();
    void sizeLimit();
    void tallFileIsShrunkInBoundedTime();
    void oversizedFileRefusedBeforeDecoding_data();
    void oversizedFileRefusedBeforeDecoding();
    void largeFileStillLoads_data();
    void largeFileStillLoads();
    void largePhotoIsReadReduced_data();
    void largePhotoIsReadReduced();
    void scannedPageLoadsInBands_data();
    void scannedPageLoadsInBands();
    void fewBitsPageEngravesAsItsTwin_data();
    void fewBitsPageEngravesAsItsTwin();
    void tiffInBandsIsQtsDecode_data();
    void tiffInBandsIsQtsDecode();
    void hostileTiffTablesWithinBounds_data();
    void hostileTiffTablesWithinBounds();
    void decodePlan_data();
    void decodePlan();
    void header_data();
    void header();
    void truncatedFile_data();
    void truncatedFile();
    void runLengthBmpSkipsPixels_data();
    void runLengthBmpSkipsPixels();
    void pngHeaderIsWhatQtDecodes_data();
    void pngHeaderIsWhatQtDecodes();
    void headerSizeIsWhatQtReads_data();
    void headerSizeIsWhatQtReads();
    void openedAsViewersOpen_data();
    void openedAsViewersOpen();
    void otherFormatNamedWhereSure_data();
    void otherFormatNamedWhereSure();
    void formatToldByContent_data();
    void formatToldByContent();
    void readByWhatItHolds_data();
    void readByWhatItHolds();
    void bigTiffEngravesAsItsClassicTwin();
    void pngTextsEngraveAsTheirTwin_data();
    void pngTextsEngraveAsTheirTwin();
    void pngChunksLeftOut_data();
    void pngChunksLeftOut();
    void colourKeyAsAn8BitPicture_data();
    void colourKeyAsAn8BitPicture();
    void loadsAsItsTwinWithinBounds_data();
    void loadsAsItsTwinWithinBounds();
    void gifCodesCountedAsQtDecodes_data();
    void gifCodesCountedAsQtDecodes();
    void jpegMarkersLeftOut_data();
    void jpegMarkersLeftOut();
    void exifOrientationOfTheWholeFile_data();
    void exifOrientationOfTheWholeFile();
    void keptSegmentsCountWhatQtHolds_data();
    void keptSegmentsCountWhatQtHolds();
    void oneBitTurnIsQtsTurn_data();
    void oneBitTurnIsQtsTurn();
    void decoderWork_data();
    void decoderWork();
    void tiffHeaderIsWhatQtDecodes_data();
    void tiffHeaderIsWhatQtDecodes();
    void grey_data();
    void grey();
    void transparentImageBurnsNothing();
    void dither_data();
    void dither();
    void ditherThroughLoadFile();
    void threshold_data();
    void threshold();
    void thresholdThroughLoadFile();
    void preview();
    void projectDataRoundTrip();
    void readDataKeepsGreyValues();
    void readDataFails_data();
    void readDataFails();
    void loadFileFails_data();
    void loadFileFails();
    void copy();

private:
    QString save(const QImage &image, const QString &name, const char *format = nullptr);
    QTemporaryDir m_dir;
    // What a bounded child made of a twin shared by rows, by its path.
    QHash<QString, TestSupport::ST_BOUNDED_RUN> m_twinRuns;
};

void TestImgParser::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestImgParser::save(const QImage &image, const QString &name, const char *format)
{
    const QString path = m_dir.filePath(name);
    if (!image.save(path, format))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

void TestImgParser::basics()
{
    ImgParser p(DITHER);
    QCOMPARE(p.getDpi(), 90.0);
    QCOMPARE(p.getOrigin(), QPointF(0, 0));
    QCOMPARE(p.getColors(), QList<QColor>() << QColor(Qt::black));
    QCOMPARE(p.getType(), int(IMAGE_TYPE_RASTER));
    QCOMPARE(p.getSize(), QSizeF(0, 0));
    QVERIFY(!p.getImageData());
}

void TestImgParser::loadsEveryFormat_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("format");
    for (const char *s : {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff"})
        QTest::newRow(s) << QString::fromLatin1(s) << QByteArray(s);
}

void TestImgParser::loadsEveryFormat()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, format);
    QVERIFY2(QImageReader::supportedImageFormats().contains(format),
             "image format plugin missing (TIFF needs qt5-image-formats-plugins)");

    // Left half black, right half white, on 8 px blocks so that JPEG stays clean.
    // Qt writes no GIF, so that one is a checked-in file of the same picture.
    QString path = TestSupport::dataDir() + "/raster/halves.gif";
    if (suffix != QLatin1String("gif")) {
        QImage image = filled(16, 8, Qt::white, QImage::Format_RGB32);
        QPainter(&image).fillRect(0, 0, 8, 8, Qt::black);
        path = save(image, QStringLiteral("halves.") + suffix);
    }

    ImgParser p(THRESHOLD);
    QVERIFY(p.loadFile(path));
    QCOMPARE(p.getSize(), QSizeF(16, 8));
    const Bytes b = bytesOf(p);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(b[size_t(y * 16 + x)], x < 8 ? 0 : 255);
}

// A photo stored 60 x 30 with its left half black, shown as its EXIF
// orientation says: preview, frame and job follow the turned picture.
void TestImgParser::orientationFromFile_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("black");
    QTest::addColumn<QPoint>("white");
    QTest::newRow("1: as stored") << 1 << QSize(60, 30) << QPoint(10, 15) << QPoint(50, 15);
    QTest::newRow("3: half a turn") << 3 << QSize(60, 30) << QPoint(50, 15) << QPoint(10, 15);
    QTest::newRow("6: a quarter turn clockwise") << 6 << QSize(30, 60) << QPoint(15, 10) << QPoint(15, 50);
    QTest::newRow("8: a quarter turn counter-clockwise") << 8 << QSize(30, 60) << QPoint(15, 50) << QPoint(15, 10);
}

void TestImgParser::orientationFromFile()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, black);
    QFETCH(QPoint, white);
    QImage stored = filled(60, 30, Qt::white, QImage::Format_RGB32);
    QPainter(&stored).fillRect(0, 0, 30, 30, Qt::black);
    const QString path = m_dir.filePath(QStringLiteral("turned%1.jpg").arg(orientation));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(TestSupport::jpegWithOrientation(stored, orientation));
    f.close();

    ImgParser p(THRESHOLD);
    QVERIFY(p.loadFile(path));
    QCOMPARE(p.getSize(), QSizeF(size));
    const Bytes b = bytesOf(p);
    QCOMPARE(b[size_t(black.y() * size.width() + black.x())], 0);
    QCOMPARE(b[size_t(white.y() * size.width() + white.x())], 255);

    QDomDocument preview;
    QVERIFY(preview.setContent(p.getSvgData()));
    QCOMPARE(preview.documentElement().attribute(QStringLiteral("viewBox")),
             QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // Each burnt row is one line of dots as wide as the turned picture.
    ColorParam param;
    const QStringList job = p.createGCode(1, 0, 0, 1, 0, 0, {&param});
    const QStringList dots = job.filter(QRegularExpression(QStringLiteral("^G8 D[01]+\\n$")));
    QVERIFY(!dots.isEmpty());
    QCOMPARE(dots.first().size(), 4 + qMin(size.width(), int(ImgParser::DOTS_PER_LINE)) + 1);
}

void TestImgParser::sizeLimit_data()
{
    QTest::addColumn<QSize>("loaded");
    QTest::addColumn<QSize>("kept");
    QTest::newRow("1023 wide is kept") << QSize(1023, 10) << QSize(1023, 10);
    QTest::newRow("1024 x 768 shrinks to 1022 x 767") << QSize(1024, 768) << QSize(1022, 767);
    QTest::newRow("small is not enlarged") << QSize(10, 10) << QSize(10, 10);
    QTest::newRow("very flat keeps its row") << QSize(2000, 1) << QSize(1022, 1);
    QTest::newRow("10629 tall is kept") << QSize(3, 10629) << QSize(3, 10629);
    QTest::newRow("twice as tall shrinks to half") << QSize(10, 21258) << QSize(5, 10629);
    QTest::newRow("very tall keeps its column") << QSize(1, 21258) << QSize(1, 10629);
    QTest::newRow("wide and tall: the width decides") << QSize(2046, 10630) << QSize(1023, 5315);
}

void TestImgParser::sizeLimit()
{
    QFETCH(QSize, loaded);
    QFETCH(QSize, kept);
    const QString path = save(filled(loaded.width(), loaded.height(), Qt::gray), "wide.png");
    ImgParser p(DITHER);
    QVERIFY(p.loadFile(path));
    QCOMPARE(p.getSize(), QSizeF(kept));
}

void TestImgParser::tallFileIsShrunkInBoundedTime()
{
    // 118 bytes of BMP declaring 1 x 100,000,000 pixels: within the pixel
    // limit, so it loads, and only the height limit keeps its job small.
    const QString path = TestSupport::dataDir() + QStringLiteral("/raster/tall_1x100000000.bmp");
    const TestSupport::ST_BOUNDED_RUN run =
        TestSupport::runBounded({QStringLiteral("raster-load"), path}, 60, 4096);
    QVERIFY2(run.finished, run.output.constData());
    const QList<QByteArray> out = run.output.split(' ');
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(0).toInt(), 1);
    QCOMPARE(out.at(1).toInt(), ImgParser::MAX_HEIGHT);
    QVERIFY(out.at(2).toInt() <= 2 + 5 + 3 * ImgParser::MAX_HEIGHT + 1);
    QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs))); // hang guard
    QVERIFY2(run.maxRssMb < 1200, qPrintable(QString::number(run.maxRssMb)));
}

void TestImgParser::oversizedFileRefusedBeforeDecoding_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reason"); // as boundedWork gives it: of the file road only
    const QString data = TestSupport::dataDir() + QStringLiteral("/raster/");
    const QString file = QStringLiteral("raster-load");
    const QString stored = QStringLiteral("raster-data");
    const QByteArray refused("refused");
    const QByteArray rgba16 = TestSupport::blankPng(10000, 10000, 16, 6);
    const QString sixteenBit = TestSupport::writeFile(m_dir.filePath(QStringLiteral("rgba16.png")), rgba16);
    QTest::newRow("PNG declaring 20,000 x 20,000") << file << data + QStringLiteral("huge_declared.png")
                                                   << QByteArray("refused too large 20000 x 20000");
    // 211 bytes declaring 786,653 x -256 pixels: rows stored top-down.
    QTest::newRow("top-down BMP") << file << data + QStringLiteral("topdown_786653x256.bmp")
                                  << QByteArray("refused too large 786653 x 256");
    // Qt's reader declares the frame and decodes into the screen, 1 GB.
    QTest::newRow("GIF of 35 bytes with a 16,000 x 16,000 screen")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("screen.gif")),
                                  TestSupport::gifWithScreen(16000, 16000))
        << QByteArray("refused too large 16000 x 16000");
    // 8 bytes a pixel: 800 MB decoded, as many again premultiplied.
    QTest::newRow("16-bit RGBA PNG declaring 10,000 x 10,000") << file << sixteenBit
                                                              << QByteArray("refused too large 10000 x 10000");
    QTest::newRow("stored: 16-bit RGBA PNG declaring 10,000 x 10,000") << stored << sixteenBit << refused;
    QTest::newRow("stored: PNG declaring 20,000 x 20,000") << stored << data + QStringLiteral("huge_declared.png")
                                                           << refused;

    // A 1 x 1 picture and a text chunk header declaring 2 GB with none of it
    // there: Qt's reader allocates and clears what the chunk declares. A
    // broken file: no reason.
    const QByteArray pixel = TestSupport::blankPng(1, 1, 8, 0);
    const QByteArray twoGigabytes("\x7f\xff\xff\xff", 4);
    const QString chunkFirst = TestSupport::writeFile(m_dir.filePath(QStringLiteral("chunk_first.png")),
                                                      pixel.left(33) + twoGigabytes + "tEXt");
    const QString chunkLast = TestSupport::writeFile(m_dir.filePath(QStringLiteral("chunk_last.png")),
                                                     pixel.left(pixel.size() - 12) + twoGigabytes + "zTXt");
    QTest::newRow("PNG with a chunk of 2 GB before its picture") << file << chunkFirst << refused;
    QTest::newRow("PNG with a chunk of 2 GB after its picture") << file << chunkLast << refused;
    QTest::newRow("stored: PNG with a chunk of 2 GB before its picture") << stored << chunkFirst << refused;
    QTest::newRow("stored: PNG with a chunk of 2 GB after its picture") << stored << chunkLast << refused;

    // libtiff decodes by the first of a repeated tag: 11,000 x 11,000 RGB
    // here, in one deflated strip of some 350 KB.
    const int side = 11000;
    const quint16 SHORT = 3, LONG = 4;
    const QByteArray twice = TestSupport::tiffWithEntries(
        {{256, LONG, 1, side}, {257, LONG, 1, side}, {258, SHORT, 1, 8}, {259, SHORT, 1, 8},
         {262, SHORT, 1, 2}, {277, SHORT, 1, 3}, {278, LONG, 1, side}, {256, LONG, 1, 1}, {257, LONG, 1, 1}},
        TestSupport::deflatedZeros(qint64(side) * side * 3));
    QTest::newRow("TIFF declaring 11,000 x 11,000, then 1 x 1")
        << file << TestSupport::writeFile(m_dir.filePath(QStringLiteral("twice.tif")), twice)
        << QByteArray("refused too large 11000 x 11000");

    // Formats Qt's plugins decode by their content, whatever the name says.
    QTest::newRow("ICO whose 16 x 16 entry holds a 10,000 x 10,000 16-bit PNG")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("icon.png")),
                                  TestSupport::icoHolding(rgba16, 16, 16))
        << QByteArray("refused format ICO");
    QTest::newRow("MNG of 118 bytes declaring 20,000 x 20,000")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("animation.png")),
                                  TestSupport::mngDeclaring(20000, 20000))
        << QByteArray("refused format MNG");

    // Fields read as the decoder reads them. A screen of 0 reaches the
    // frame's far edge: 16,001 x 16,001, as the screen of 16,000 above.
    QTest::newRow("GIF of 35 bytes: a screen of 0, a frame at 16,000, 16,000")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("frame_far.gif")),
                                  TestSupport::gifWithScreen(0, 0, 16000, 16000))
        << QByteArray("refused too large 16001 x 16001");
    // libtiff reads depth and samples typed SSHORT as it reads them typed
    // SHORT: 9800 x 9800 CMYK, with its strip 768 MB.
    const quint16 SSHORT = 8;
    for (const quint16 type : {SSHORT, SHORT}) {
        const QByteArray cmyk = TestSupport::tiffWithEntries(
            {{256, LONG, 1, 9800}, {257, LONG, 1, 9800}, {258, type, 1, 8}, {259, SHORT, 1, 7},
             {262, SHORT, 1, 5}, {277, type, 1, 4}, {278, LONG, 1, 9800}},
            TestSupport::cmykJpeg(9800, 9800));
        const QString name = type == SSHORT ? QStringLiteral("cmyk_sshort.tif") : QStringLiteral("cmyk_short.tif");
        QTest::newRow(type == SSHORT ? "TIFF of a JPEG CMYK strip, depth and samples typed SSHORT"
                                     : "TIFF of a JPEG CMYK strip, depth and samples typed SHORT")
            << file << TestSupport::writeFile(m_dir.filePath(name), cmyk)
            << QByteArray("refused too large 9800 x 9800");
    }
    // Bytes a pixel as Qt's reader decodes them: 4 for a palette of 1 bit
    // and for 16-bit grey stored white-is-zero, with their strip; 1 for a
    // palette of 4 bits, read in bands: 576 MB at 24,000 x 24,000.
    TestSupport::ST_TIFF_PICTURE palette;
    palette.photometric = 3;
    for (const int bits : {1, 4}) {
        palette.bitsPerSample = bits;
        palette.width = palette.height = bits == 1 ? 22000 : 24000;
        const QByteArray side = QByteArray::number(palette.width);
        const QByteArray name = QByteArray::number(bits) + "-bit palette TIFF of " + side + " x " + side;
        QTest::newRow(name.constData())
            << file
            << TestSupport::writeFile(m_dir.filePath(QStringLiteral("palette%1.tif").arg(bits)),
                                      TestSupport::blankTiff(palette, 2000))
            << QByteArray("refused too large " + side + " x " + side);
    }
    TestSupport::ST_TIFF_PICTURE whiteIsZero;
    whiteIsZero.width = whiteIsZero.height = 15000;
    whiteIsZero.photometric = 0;
    whiteIsZero.bitsPerSample = 16;
    QTest::newRow("16-bit grey TIFF of 15,000 x 15,000, white is zero")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("white_is_zero.tif")),
                                  TestSupport::blankTiff(whiteIsZero, 500))
        << QByteArray("refused too large 15000 x 15000");
    // Its palette picture made 32-bit to blank the rows it lacks: 1.3 GB.
    QTest::newRow("8-bit BMP of 16,384 x 16,384 cut after its first row")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("cut_palette.bmp")),
                                  TestSupport::cutPaletteBmp(16384, 16384, 1))
        << QByteArray("refused too large 16384 x 16384");
    // Qt's reader makes every pixel its codes stand for, past the picture:
    // 1.5 million codes of some 4000 pixels each, for a screen of one pixel.
    QTest::newRow("GIF of 2.3 MB: a screen of 1 x 1, a frame of 65,535 x 65,535")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("codes.gif")),
                                  TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 1500000))
        << QByteArray("refused too large 65535 x 65535");

    // However the codes start, as Qt's reader decodes them: a first code of
    // no colour, a code above the next entry, a minimum code size of 0.
    const struct {
        const char *name;
        TestSupport::EN_GIF_START start;
    } starts[] = {{"a first code of no colour", TestSupport::GIF_START_NO_COLOUR},
                  {"a code above the next entry", TestSupport::GIF_START_ABOVE_NEXT},
                  {"codes of size 0", TestSupport::GIF_START_CODE_SIZE_0}};
    for (const auto &row : starts) {
        const QByteArray name = QByteArray("GIF of 2.3 MB: a screen of 1 x 1, a frame of 65,535 x 65,535, ") + row.name;
        QTest::newRow(name.constData())
            << file
            << TestSupport::writeFile(m_dir.filePath(QStringLiteral("codes%1.gif").arg(int(row.start))),
                                      TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 1500000, row.start))
            << QByteArray("refused too large 65535 x 65535");
    }
    // One byte of its signature wrong: Qt's GIF reader would decode it to
    // tell whether it is a GIF, 1 GB. No reader of the program's takes it.
    for (const char *signature : {"XIF89a", "GIF89`", "G\xff" "F89a"}) {
        const QString path = TestSupport::writeFile(
            m_dir.filePath(QStringLiteral("signed_%1.gif").arg(QString::fromLatin1(QByteArray(signature).toHex()))),
            signature + TestSupport::gifWithScreen(16383, 16383).mid(6));
        const QByteArray name = "GIF of 35 bytes signed " + QByteArray(signature).toPercentEncoding()
            + ", a screen of 16,383 x 16,383";
        QTest::newRow(name.constData()) << file << path << QByteArray("refused format");
        QTest::newRow(("stored: " + name).constData()) << stored << path << refused;
        QTest::newRow(("browser: " + name).constData()) << QStringLiteral("raster-browser") << path << refused;
    }
    // The work the decoder does besides the picture: scans each walking it.
    QTest::newRow("progressive 8000 x 8000 JPEG of 1000 scans")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("scans.jpg")),
                                  TestSupport::progressiveJpeg(8000, 8000, 1000))
        << QByteArray("refused too large 8000 x 8000");
    QTest::newRow("progressive 64 x 48 JPEG of 501 scans")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("small_scans.jpg")),
                                  TestSupport::progressiveJpeg(64, 48, 501))
        << QByteArray("refused too large 64 x 48");
    // Of an image library's tests: 1.4 KB; the scans and the size refuse it alike.
    QTest::newRow("progressive 64,250 x 64,250 JPEG of 10 scans")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("huge_scans.jpg")),
                                  TestSupport::progressiveJpeg(64250, 64250, 10))
        << QByteArray("refused too large 64250 x 64250");
    // Qt's reader takes 16-bit colour as samples side by side only.
    TestSupport::ST_TIFF_PICTURE planar;
    planar.width = 40;
    planar.height = 30;
    planar.photometric = 2;
    planar.bitsPerSample = 16;
    planar.samples = 3;
    planar.planar = true;
    QVector<quint16> samples;
    for (int i = 0; i < 40 * 30 * 5; ++i)
        samples << quint16(i * 977);
    for (const bool tiled : {false, true}) {
        planar.tiled = tiled;
        QTest::newRow(tiled ? "16-bit planar RGB TIFF in tiles" : "16-bit planar RGB TIFF in strips")
            << file
            << TestSupport::writeFile(m_dir.filePath(QStringLiteral("planar%1.tif").arg(tiled)),
                                      TestSupport::tiffPicture(planar, samples))
            << QByteArray("refused format 16-bit planar TIFF");
    }
    // A row turned into a column: 4 bytes a pixel, rows padded to 32 bits;
    // counted so before decoding, as unturned.
    TestSupport::ST_TIFF_PICTURE row;
    row.width = 600000000;
    row.bitsPerSample = 1;
    for (int orientation = 1; orientation <= 8; orientation += orientation == 1 ? 4 : 1) {
        row.orientation = orientation;
        const QByteArray name = "1-bit TIFF of 600,000,000 x 1, orientation " + QByteArray::number(orientation);
        QTest::newRow(name.constData())
            << file
            << TestSupport::writeFile(m_dir.filePath(QStringLiteral("row%1.tif").arg(orientation)),
                                      TestSupport::blankTiff(row, 1))
            << (orientation >= 5 ? QByteArray("refused too large 1 x 600000000")
                                 : QByteArray("refused too large 600000000 x 1"));
    }
    row.width = 200000000;
    row.bitsPerSample = 8;
    row.orientation = 6;
    QTest::newRow("8-bit TIFF of 200,000,000 x 1 turned a quarter")
        << file << TestSupport::writeFile(m_dir.filePath(QStringLiteral("grey_row.tif")), TestSupport::blankTiff(row, 1))
        << QByteArray("refused too large 1 x 200000000");

    planar.planar = false;
    planar.samples = 5;
    QTest::newRow("16-bit RGB TIFF of 5 samples in tiles")
        << file
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("five.tif")), TestSupport::tiffPicture(planar, samples))
        << QByteArray("refused format 16-bit TIFF of 5 samples");
}

void TestImgParser::oversizedFileRefusedBeforeDecoding()
{
    QFETCH(QString, road);
    QFETCH(QString, path);
    QFETCH(QByteArray, reason);
    QVERIFY(!path.isEmpty());
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded({road, path}, 60, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QCOMPARE(run.output.trimmed(), reason);
    QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs))); // hang guard
    QVERIFY2(run.maxRssMb < 300, qPrintable(QString::number(run.maxRssMb)));
}

namespace {
// A smooth picture, something like a photo: red grows to the right, green
// downwards, blue waves across. Sampled at any point, for the reference.
int photoGrey(double x, double y, double w, double h)
{
    const int r = int(255 * x / w);
    const int g = int(255 * y / h);
    const int b = int(128 + 100 * std::sin(8 * M_PI * x / w));
    return (11 * r + 16 * g + 5 * b) >> 5;
}

QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    std::vector<uchar> r(static_cast<size_t>(w)), b(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        r[size_t(x)] = uchar(255.0 * x / w);
        b[size_t(x)] = uchar(128 + 100 * std::sin(8 * M_PI * x / w));
    }
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        const uchar g = uchar(255.0 * y / h);
        for (int x = 0; x < w; ++x) {
            line[3 * x] = r[size_t(x)];
            line[3 * x + 1] = g;
            line[3 * x + 2] = b[size_t(x)];
        }
    }
    return image;
}

QString writePhotoJpeg(const QString &path, int w, int h, int orientation = 1)
{
    // Moderate quality: a smaller file, written sooner.
    return TestSupport::writeFile(path, TestSupport::jpegWithOrientation(photo(w, h), orientation, 50));
}
} // namespace

// Decoded whole as before: within the budget.
void TestImgParser::largeFileStillLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const QSize square(1023, 1023);
    QTest::newRow("10,000 x 10,000 JPEG")
        << writePhotoJpeg(m_dir.filePath(QStringLiteral("square.jpg")), 10000, 10000) << square;
    // A large scan: 400 MB decoded.
    QTest::newRow("10,000 x 10,000 8-bit PNG")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("scan.png")),
                                  TestSupport::blankPng(10000, 10000, 8, 2))
        << square;
    // A scanner's A3 page at 600 dpi: 2 bytes a pixel, 140 MB, and its 32-bit copy to shrink.
    QTest::newRow("7016 x 9921 16-bit grey PNG")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("grey16.png")),
                                  TestSupport::blankPng(7016, 9921, 16, 0))
        << QSize(1022, 1446);
    // Taken as its uncompressed copy is: 100 MB of palette picture, 400 MB to shrink.
    QImage runs(10000, 10000, QImage::Format_Indexed8);
    runs.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    runs.fill(1);
    QTest::newRow("10,000 x 10,000 run-length BMP")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("runs.bmp")), TestSupport::bmpRunLength(runs, 8))
        << square;
    // The twins of the files refused for their decoder's work: texts and
    // scans of a number and size decoders take.
    QTest::newRow("PNG of 1 x 1 with a text of 4 MB")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("text.png")),
                                  TestSupport::pngWithTexts("zTXt", 1, 4000000))
        << QSize(1, 1);
    QTest::newRow("progressive 2048 x 2048 JPEG of 500 scans")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("scans.jpg")),
                                  TestSupport::progressiveJpeg(2048, 2048, 500))
        << QSize(1023, 1023);
    // Texts as libpng keeps them: the first 998, none beyond its cap; the
    // kept ones as much as they take.
    const struct {
        const char *name;
        const char *type;
        int chunks;
        int characters;
    } texts[] = {{"PNG of 2000 texts of 5 KB", "tEXt", 2000, 5000},
                 {"PNG of 2 texts of 9 MB", "zTXt", 2, 9000000},
                 {"PNG of 2 texts of 5 MB", "zTXt", 2, 5000000},
                 {"PNG of 1,000,000 empty texts", "zTXt", 1000000, 0}};
    for (const auto &row : texts)
        QTest::newRow(row.name) << TestSupport::writeFile(m_dir.filePath(QString::fromLatin1(row.name) + ".png"),
                                                          TestSupport::pngWithTexts(row.type, row.chunks,
                                                                                    row.characters))
                                << QSize(1, 1);
    // The twins of the files refused for what their decoder holds and does.
    QTest::newRow("8-bit BMP of 8000 x 8000 cut after its first row")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("cut_palette.bmp")),
                                  TestSupport::cutPaletteBmp(8000, 8000, 1))
        << QSize(1022, 1022);
    TestSupport::ST_TIFF_PICTURE blackIsZero;
    blackIsZero.width = blackIsZero.height = 15000;
    blackIsZero.bitsPerSample = 16;
    QTest::newRow("16-bit grey TIFF of 15,000 x 15,000, black is zero")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("black_is_zero.tif")),
                                  TestSupport::blankTiff(blackIsZero, 500))
        << QSize(1023, 1023);
    // Once refused: libtiff decodes its one strip straight into the 8-bit picture.
    TestSupport::ST_TIFF_PICTURE page;
    page.width = 9921;
    page.height = 14031;
    page.bitsPerSample = 4;
    QTest::newRow("4-bit grey TIFF page at 1200 dpi in one deflated strip")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("one_strip.tif")),
                                  TestSupport::blankTiff(page, page.height))
        << QSize(1022, 1446);
    // Turned here, at the speed of a copy: Qt's reader takes seconds.
    TestSupport::ST_TIFF_PICTURE lineArt;
    lineArt.width = lineArt.height = 15000;
    lineArt.bitsPerSample = 1;
    lineArt.orientation = 6;
    QTest::newRow("1-bit TIFF of 15,000 x 15,000 turned a quarter")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("turned.tif")), TestSupport::blankTiff(lineArt, 2000))
        << QSize(1023, 1023);
    QTest::newRow("GIF of 1 x 1 whose codes stand for 200 million pixels")
        << TestSupport::writeFile(m_dir.filePath(QStringLiteral("codes.gif")),
                                  TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 50000))
        << QSize(1, 1);
    const struct {
        const char *name;
        TestSupport::EN_GIF_START start;
    } starts[] = {{"GIF of 1 x 1 whose codes stand for 100 million pixels, a first code of no colour",
                   TestSupport::GIF_START_NO_COLOUR},
                  {"GIF of 1 x 1 whose codes stand for 100 million pixels, a code above the next entry",
                   TestSupport::GIF_START_ABOVE_NEXT},
                  {"GIF of 1 x 1 whose codes stand for 100 million pixels, codes of size 0",
                   TestSupport::GIF_START_CODE_SIZE_0}};
    for (const auto &row : starts) {
        const QString path = m_dir.filePath(QStringLiteral("codes%1.gif").arg(int(row.start)));
        QTest::newRow(row.name) << TestSupport::writeFile(
            path, TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 25000, row.start)) << QSize(1, 1);
    }
    // Its decoder shown the first 256 of each kind only.
    const QImage grey = filled(64, 48, Qt::gray, QImage::Format_RGB32);
    const QByteArray baseline = encoded(grey, "jpeg");
    const QByteArray progressive = encoded(grey, "jpeg", true);
    const int secondScan = progressive.indexOf("\xff\xda", progressive.indexOf("\xff\xda") + 2);
    const struct {
        const char *name;
        QByteArray jpeg;
        int marker;
        QByteArray before;
    } markers[] = {{"JPEG of 300,000 comments before its frame", baseline, 0xFE, "\xff\xc0"},
                   {"JPEG of 300,000 APP1 segments after its scan", baseline, 0xE1, "\xff\xd9"},
                   {"JPEG of 300,000 APP2 segments between its scans", progressive, 0xE2,
                    progressive.mid(secondScan, 12)}};
    for (const auto &row : markers)
        QTest::newRow(row.name) << TestSupport::writeFile(m_dir.filePath(QString::fromLatin1(row.name) + ".jpg"),
                                                          TestSupport::jpegWithMarkers(row.jpeg, row.marker, 300000,
                                                                                       row.before))
                                << QSize(64, 48);
}

void TestImgParser::largeFileStillLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QVERIFY(!path.isEmpty());
    const TestSupport::ST_BOUNDED_RUN run =
        TestSupport::runBounded({QStringLiteral("raster-load"), path}, 120, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QCOMPARE(run.output.split(' ').mid(0, 2),
             (QList<QByteArray>{QByteArray::number(size.width()), QByteArray::number(size.height())}));
    QVERIFY2(run.maxRssMb < 700, qPrintable(QString::number(run.maxRssMb)));
    QFile::remove(path);
}

// 108 megapixels, as phones and cameras write them: decoded at a reduced
// size, then shrunk as a whole decode would have been.
void TestImgParser::largePhotoIsReadReduced_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::newRow("as stored") << 1 << QSize(1022, 767);
    QTest::newRow("a quarter turn clockwise") << 6 << QSize(1023, 1364);
}

void TestImgParser::largePhotoIsReadReduced()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    const int storedW = 12000, storedH = 9000;
    const QString path = writePhotoJpeg(m_dir.filePath(QStringLiteral("photo.jpg")), storedW, storedH, orientation);
    QVERIFY(!path.isEmpty());

    // Decoded whole it would take 432 MB.
    const TestSupport::ST_BOUNDED_RUN run =
        TestSupport::runBounded({QStringLiteral("raster-load"), path}, 120, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QCOMPARE(run.output.split(' ').mid(0, 2),
             (QList<QByteArray>{QByteArray::number(size.width()), QByteArray::number(size.height())}));
    QVERIFY2(run.maxRssMb < 200, qPrintable(QString::number(run.maxRssMb)));

    // The reference shrink: the picture sampled at the middle of each pixel.
    QImage image;
    QVERIFY(ImgParser::readImageFile(path, image));
    QCOMPARE(image.size(), size);
    std::vector<uchar> grey(size_t(size.width()) * size.height());
    ImgParser::convertToGrey(image, grey.data(), true);
    const bool turned = orientation == 6;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double shownX = (x + 0.5) * (turned ? storedH : storedW) / size.width();
            const double shownY = (y + 0.5) * (turned ? storedW : storedH) / size.height();
            // Turned clockwise for showing: shown (x, y) is stored (y, H - x).
            const int expected = turned ? photoGrey(shownY, storedH - shownX, storedW, storedH)
                                        : photoGrey(shownX, shownY, storedW, storedH);
            worst = std::max(worst, std::abs(int(grey[size_t(y) * size.width() + x]) - expected));
        }
    }
    QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    QFile::remove(path);
}

namespace {
QString writeImage(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    writer.setCompression(1); // a TIFF in LZW, as small as a scan's file
    return writer.write(image) ? path : QString();
}
} // namespace

// An A4 page scanned at 1200 dpi, 9921 x 14031: its 32-bit copy alone would
// take 557 MB. It is shrunk in bands and engraves as its twin at 300 dpi,
// which is shrunk whole as before.
void TestImgParser::scannedPageLoadsInBands_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("twin");
    const QImage page = TestSupport::a4Page(9921, 14031);
    // 1022 x 1446 when shrunk, as the page is.
    const QImage twin = TestSupport::a4Page(2481, 3509);
    const struct {
        const char *name;
        const char *format;
        bool oneBit;
    } rows[] = {{"1-bit PNG", "png", true}, {"1-bit TIFF", "tiff", true}, {"8-bit grey PNG", "png", false}};
    for (const auto &row : rows) {
        const auto written = [&](const QImage &image, const QString &name) {
            const QImage stored = row.oneBit ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                             : image;
            return writeImage(stored, m_dir.filePath(name + QLatin1Char('.') + row.format), row.format);
        };
        const QString name = QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        QTest::newRow(row.name) << written(page, name + QStringLiteral("_page"))
                                << written(twin, name + QStringLiteral("_twin"));
    }
}

void TestImgParser::scannedPageLoadsInBands()
{
    QFETCH(QString, page);
    QFETCH(QString, twin);
    QVERIFY(!page.isEmpty() && !twin.isEmpty());
    const TestSupport::ST_BOUNDED_RUN run =
        TestSupport::runBounded({QStringLiteral("raster-load"), page}, 120, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QCOMPARE(run.output.split(' ').mid(0, 2), (QList<QByteArray>{"1022", "1446"}));
    QVERIFY2(run.maxRssMb < ImgParser::MAX_DECODE_BYTES / (1024 * 1024),
             qPrintable(QString::number(run.maxRssMb)));

    QImage fromPage, fromTwin;
    QVERIFY(ImgParser::readImageFile(page, fromPage));
    QVERIFY(ImgParser::readImageFile(twin, fromTwin));
    // The twin as it always was: the whole picture smoothly scaled, to the byte.
    const QImage twinWhole(twin);
    QCOMPARE(fromTwin, twinWhole.scaled(fromTwin.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QCOMPARE(fromPage.size(), fromTwin.size());

    // Grey for grey, allowing for the finer smoothing: on the whole, and in
    // every block of 16 x 16 pixels, so that no band is out of place.
    const int w = fromPage.width(), h = fromPage.height();
    std::vector<uchar> a(size_t(w) * h), b(size_t(w) * h);
    ImgParser::convertToGrey(fromPage, a.data(), true);
    ImgParser::convertToGrey(fromTwin, b.data(), true);
    qint64 total = 0;
    int worstBlock = 0;
    for (int by = 0; by < h; by += 16) {
        for (int bx = 0; bx < w; bx += 16) {
            int sum = 0;
            for (int y = by; y < std::min(h, by + 16); ++y) {
                for (int x = bx; x < std::min(w, bx + 16); ++x) {
                    const int d = int(a[size_t(y) * w + x]) - int(b[size_t(y) * w + x]);
                    sum += d;
                    total += std::abs(d);
                }
            }
            worstBlock = std::max(worstBlock, std::abs(sum) / 256);
        }
    }
    const double meanDifference = double(total) / (double(w) * h);
    QVERIFY2(meanDifference < 2.5, qPrintable(QString::number(meanDifference)));
    QVERIFY2(worstBlock <= 16, qPrintable(QString::number(worstBlock)));

    // Engraved at the mean threshold: the same dots but at the odd edge.
    ImgParser engraved(THRESHOLD), twinEngraved(THRESHOLD);
    QVERIFY(engraved.loadFile(page));
    QVERIFY(twinEngraved.loadFile(twin));
    const Bytes dots = bytesOf(engraved), twinDots = bytesOf(twinEngraved);
    QCOMPARE(dots.size(), twinDots.size());
    size_t differing = 0;
    for (size_t i = 0; i < dots.size(); ++i)
        differing += dots[i] != twinDots[i];
    QVERIFY2(differing < dots.size() / 100, qPrintable(QString::number(differing)));
    QFile::remove(page);
    QFile::remove(twin);
}

// A page scanned at 2 or 4 bits a pixel, grey or of a palette of greys, is
// taken where its 8-bit twin of the same greys is, within the budget, and
// engraves exactly as it: at 1200 dpi Qt's reader would decode a TIFF of it
// into 32-bit colour, 557 MB for A4, so libtiff reads it in bands into 8
// bits, whatever its strips or tiles.
void TestImgParser::fewBitsPageEngravesAsItsTwin_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("twin");
    const QSize a4(9921, 14031), a3(14031, 19843), half(4961, 7016);
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        return TestSupport::writeFile(m_dir.filePath(QStringLiteral("few_bits_") + name), bytes);
    };
    const int NONE = 1, LZW = 5, DEFLATE = 8, PACKBITS = 32773;
    const auto tiff = [](const QSize &size, int bits, int photometric, int orientation, int compression,
                         int rowsPerStrip, int tileSide = 0) {
        TestSupport::ST_TIFF_LAYOUT l;
        l.bitsPerSample = bits;
        l.photometric = photometric;
        l.orientation = orientation;
        l.compression = compression;
        l.rowsPerStrip = rowsPerStrip;
        l.tileWidth = l.tileHeight = tileSide;
        return TestSupport::tiffOfRows(size.width(), size.height(),
                                       TestSupport::a4PageRows(size.width(), size.height()), l);
    };
    // The twins: 8-bit grey of the same greys, in strips, as Qt's reader
    // has always decoded them whole.
    const auto twin = [&](const QSize &size, int bits, int orientation) {
        const QString name = QStringLiteral("twin_%1_%2_%3.tif").arg(size.width()).arg(bits).arg(orientation);
        const QString path = m_dir.filePath(QStringLiteral("few_bits_") + name);
        if (QFile::exists(path))
            return path;
        TestSupport::ST_TIFF_LAYOUT l;
        l.bitsPerSample = 8;
        l.orientation = orientation;
        l.compression = DEFLATE;
        l.rowsPerStrip = 64;
        const int w = size.width();
        return write(name, TestSupport::tiffOfRows(w, size.height(),
                                                   TestSupport::atLevels(TestSupport::a4PageRows(w, size.height()), w, bits), l));
    };
    QTest::newRow("2-bit grey TIFF at 1200 dpi, deflated in strips of 64 rows")
        << write("grey2.tif", tiff(a4, 2, 1, 1, DEFLATE, 64)) << twin(a4, 2, 1);
    QTest::newRow("4-bit TIFF of a palette of 16 greys at 1200 dpi")
        << write("palette4.tif", tiff(a4, 4, 3, 1, DEFLATE, 64)) << twin(a4, 4, 1);
    QTest::newRow("2-bit grey TIFF at 1200 dpi, white is zero, as it is in one strip")
        << write("white2.tif", tiff(a4, 2, 0, 1, NONE, 0)) << twin(a4, 2, 1);
    QTest::newRow("4-bit grey TIFF at 1200 dpi, turned a quarter")
        << write("turned4.tif", tiff(a4, 4, 1, 6, DEFLATE, 64)) << twin(a4, 4, 6);
    QTest::newRow("4-bit grey TIFF at 600 dpi, whole as before")
        << write("grey4_600.tif", tiff(half, 4, 1, 1, DEFLATE, 64)) << twin(half, 4, 1);
    // Once refused "too large to load": in tiles, in one compressed strip.
    QTest::newRow("2-bit grey TIFF at 1200 dpi in deflated tiles of 256 x 256")
        << write("tiles2.tif", tiff(a4, 2, 1, 1, DEFLATE, 0, 256)) << twin(a4, 2, 1);
    QTest::newRow("4-bit TIFF of a palette of 16 greys at 1200 dpi in one LZW strip")
        << write("strip4.tif", tiff(a4, 4, 3, 1, LZW, 0)) << twin(a4, 4, 1);
    QTest::newRow("4-bit grey TIFF at 1200 dpi in LZW tiles of 256 x 256, turned a quarter")
        << write("tiles4_turned.tif", tiff(a4, 4, 1, 6, LZW, 0, 256)) << twin(a4, 4, 6);
    QTest::newRow("4-bit grey A3 page at 1200 dpi in LZW tiles of 256 x 256")
        << write("a3_tiles4.tif", tiff(a3, 4, 1, 1, LZW, 0, 256)) << twin(a3, 4, 1);
    QTest::newRow("2-bit grey A3 page at 1200 dpi in one PackBits strip")
        << write("a3_strip2.tif", tiff(a3, 2, 1, 1, PACKBITS, 0)) << twin(a3, 2, 1);
    // Qt's reader decodes these into 8 bits itself.
    const QImage page = TestSupport::a4Page(a4.width(), a4.height());
    QTest::newRow("4-bit grey PNG at 1200 dpi") << write("grey4.png", TestSupport::pngOfGrey(page, 4, 0))
                                                << twin(a4, 4, 1);
    QTest::newRow("2-bit PNG of a palette of 4 greys at 1200 dpi")
        << write("palette2.png", TestSupport::pngOfGrey(page, 2, 3)) << twin(a4, 2, 1);
    const QImage levels = TestSupport::atLevels(page, 4);
    QImage indexed(levels.size(), QImage::Format_Indexed8);
    QVector<QRgb> greys;
    for (int level = 0; level < 16; ++level)
        greys << qRgb(17 * level, 17 * level, 17 * level);
    indexed.setColorTable(greys);
    for (int y = 0; y < levels.height(); ++y)
        for (int x = 0; x < levels.width(); ++x)
            indexed.scanLine(y)[x] = uchar(levels.constScanLine(y)[x] / 17);
    QTest::newRow("4-bit run-length BMP at 1200 dpi")
        << write("grey4.bmp", TestSupport::bmpRunLength(indexed, 4)) << twin(a4, 4, 1);
}

void TestImgParser::fewBitsPageEngravesAsItsTwin()
{
    QFETCH(QString, page);
    QFETCH(QString, twin);
    QVERIFY(!page.isEmpty() && !twin.isEmpty());
    if (!m_twinRuns.contains(twin))
        m_twinRuns.insert(twin, TestSupport::runBounded({QStringLiteral("raster-job"), twin}, 120, 4096));
    const TestSupport::ST_BOUNDED_RUN twinRun = m_twinRuns.value(twin);
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded({QStringLiteral("raster-job"), page}, 120, 4096);
    QVERIFY2(twinRun.finished && !twinRun.output.startsWith("refused"), twinRun.output.constData());
    QVERIFY2(run.finished, run.output.constData());
    // The same size and the same G-code.
    QCOMPARE(run.output, twinRun.output);
    QVERIFY2(run.maxRssMb < ImgParser::MAX_DECODE_BYTES / (1024 * 1024), qPrintable(QString::number(run.maxRssMb)));
    QFile::remove(page);
}

// A TIFF of 2 or 4 bits read by libtiff in bands is Qt's decode of the whole
// file, pixel for pixel, unturned, whatever its layout; one whose tables are
// broken is refused where Qt's decode fails and read as Qt reads it where
// that does not.
void TestImgParser::tiffInBandsIsQtsDecode_data()
{
    QTest::addColumn<QByteArray>("tiff");
    QImage grey(70, 45, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar((x * 7 + y * 13) % 5 == 0 || (x < 3 && y < 2) ? 0 : (x * 29 + y * 53) % 256);
    const int NONE = 1, LZW = 5, DEFLATE = 8, PACKBITS = 32773;
    const auto layout = [](int bits, int photometric, int compression, int rowsPerStrip) {
        TestSupport::ST_TIFF_LAYOUT l;
        l.bitsPerSample = bits;
        l.photometric = photometric;
        l.compression = compression;
        l.rowsPerStrip = rowsPerStrip;
        return l;
    };
    const auto tiled = [&layout](int bits, int photometric, int compression, int tileWidth, int tileHeight) {
        TestSupport::ST_TIFF_LAYOUT l = layout(bits, photometric, compression, 0);
        l.tileWidth = tileWidth;
        l.tileHeight = tileHeight;
        return l;
    };
    const auto row = [&grey](const char *name, const TestSupport::ST_TIFF_LAYOUT &l) {
        QTest::newRow(name) << TestSupport::tiffOfGrey(grey, l);
    };
    row("2-bit grey in strips of a row, as they are", layout(2, 1, NONE, 1));
    row("2-bit grey in deflated strips of 5 rows", layout(2, 1, DEFLATE, 5));
    row("2-bit grey in one LZW strip", layout(2, 1, LZW, 0));
    row("4-bit grey in PackBits strips of 7 rows", layout(4, 1, PACKBITS, 7));
    row("4-bit palette in LZW strips of 8 rows", layout(4, 3, LZW, 8));
    row("2-bit palette in one PackBits strip", layout(2, 3, PACKBITS, 0));
    row("4-bit white is zero in one strip as it is", layout(4, 0, NONE, 0));
    row("2-bit palette in tiles of 16 x 16 as they are", tiled(2, 3, NONE, 16, 16));
    row("4-bit grey in deflated tiles of 32 x 16", tiled(4, 1, DEFLATE, 32, 16));
    row("4-bit white is zero in PackBits tiles of 16 x 32", tiled(4, 0, PACKBITS, 16, 32));
    row("2-bit grey in LZW tiles of 64 x 48, one across", tiled(2, 1, LZW, 64, 48));
    TestSupport::ST_TIFF_LAYOUT l = layout(2, 1, LZW, 4);
    l.bigEndian = true;
    row("2-bit grey of big-endian values in LZW strips", l);
    l = tiled(4, 1, DEFLATE, 16, 16);
    l.bigTiff = true;
    row("4-bit BigTIFF in deflated tiles", l);
    l = layout(4, 3, NONE, 0);
    l.bigTiff = l.bigEndian = true;
    row("4-bit big-endian BigTIFF of a palette in one strip", l);
    l = layout(2, 1, DEFLATE, 5);
    l.fillOrder = 2;
    row("2-bit grey, the first pixel in the lowest bits", l);
    l = layout(4, 1, LZW, 6);
    l.orientation = 6;
    row("4-bit grey turned a quarter", l);
    l = tiled(4, 1, NONE, 16, 16);
    l.orientation = 5;
    row("4-bit grey in tiles, mirrored and turned", l);
    l = layout(4, 1, PACKBITS, 3);
    l.unknownTags = 40;
    row("4-bit grey of 40 tags of no known meaning", l);

    // Tables as no writer makes them: of strips of 8 rows as they are, of
    // tiles of 16 x 16.
    TestSupport::ST_TIFF_PICTURE p;
    p.bitsPerSample = 4;
    typedef TestSupport::ST_BLOCK_TABLES Tables;
    const auto broken = [&grey, &p](const char *name, int rowsPerStrip, int tileSize,
                                    const std::function<void(Tables &)> &change) {
        QTest::newRow(name) << TestSupport::tiffOfGreyTables(p, grey, rowsPerStrip, tileSize, change);
    };
    const quint32 PAST = 1u << 30;
    broken("no table broken", 8, 0, [](Tables &) {});
    broken("offsets one short", 8, 0, [](Tables &t) { t.offsets.removeLast(); });
    broken("byte counts one short", 8, 0, [](Tables &t) { t.byteCounts.removeLast(); });
    broken("an offset more", 8, 0, [](Tables &t) { t.offsets << t.offsets.first(); });
    broken("no byte counts", 8, 0, [](Tables &t) { t.withByteCounts = false; });
    broken("no byte counts, one strip", 45, 0, [](Tables &t) { t.withByteCounts = false; });
    broken("a byte count of 0, of one strip", 45, 0, [](Tables &t) { t.byteCounts[0] = 0; });
    broken("the first byte count 0", 8, 0, [](Tables &t) { t.byteCounts[0] = 0; });
    broken("a later byte count 0", 8, 0, [](Tables &t) { t.byteCounts[3] = 0; });
    broken("every byte count 0", 8, 0, [](Tables &t) { t.byteCounts.fill(0); });
    broken("the first byte count a byte short", 8, 0, [](Tables &t) { t.byteCounts[0] -= 1; });
    broken("a later byte count a byte short", 8, 0, [](Tables &t) { t.byteCounts[2] -= 1; });
    broken("the first byte count past the end", 8, 0, [](Tables &t) { t.byteCounts[0] = PAST; });
    broken("the last byte count past the end", 8, 0, [](Tables &t) { t.byteCounts.last() = PAST; });
    broken("the byte counts the offsets", 8, 0, [](Tables &t) { t.byteCounts = t.offsets; });
    broken("an offset past the file", 8, 0, [](Tables &t) { t.offsets[2] = PAST; });
    broken("the first offset past the file", 8, 0, [](Tables &t) { t.offsets[0] = PAST; });
    broken("a strip in the file's first 16 bytes", 8, 0, [](Tables &t) { t.offsets[1] = 4; });
    broken("two strips of the same bytes", 8, 0, [](Tables &t) { t.offsets[4] = t.offsets[1]; });
    broken("the last strip ending past the file", 8, 0, [](Tables &t) { t.offsets.last() += 60; });
    broken("tiles: none broken", 0, 16, [](Tables &) {});
    broken("tiles: one short", 0, 16, [](Tables &t) { t.offsets.removeLast(); });
    broken("tiles: a byte count of 0", 0, 16, [](Tables &t) { t.byteCounts[5] = 0; });
    broken("tiles: the first byte count a byte short", 0, 16, [](Tables &t) { t.byteCounts[0] -= 1; });
    broken("tiles: an offset past the file", 0, 16, [](Tables &t) { t.offsets[7] = PAST; });
    broken("tiles: two of the same bytes", 0, 16, [](Tables &t) { t.offsets[3] = t.offsets[0]; });
    // Counts all alike, which libtiff does not make anew from the picture.
    const auto longer = [](Tables &t) {
        for (quint32 &count : t.byteCounts)
            count += 1;
    };
    broken("every byte count a byte long", 8, 0, longer);
    broken("tiles: every byte count a byte long", 0, 16, longer);
    // Of widths no writer takes: the tiles cut at the right walked as
    // libtiff walks them.
    broken("tiles of 10 x 10", 0, 10, [](Tables &) {});
    broken("tiles of 9 x 9", 0, 9, [](Tables &) {});
    p.bitsPerSample = 2;
    broken("2-bit tiles of 11 x 11", 0, 11, [](Tables &) {});
    // A tile larger than Qt's picture of the whole file.
    broken("one tile of 256 x 256", 0, 256, [](Tables &) {});
    p.photometric = 3;
    broken("2-bit palette, a later byte count 0", 8, 0, [](Tables &t) { t.byteCounts[1] = 0; });
}

void TestImgParser::tiffInBandsIsQtsDecode()
{
    QFETCH(QByteArray, tiff);
    QVERIFY(!tiff.isEmpty());
    QBuffer buffer(&tiff);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "tiff", header));
    QVERIFY(header.libtiffBytes > 0);
    QImageReader qts(&buffer, "tiff");
    qts.setAutoTransform(false);
    const QImage expected = qts.read();
    QVERIFY(buffer.seek(0));

    const QImage banded = readTiffInBands(&buffer, ImgParser::MAX_DECODE_BYTES);
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(banded.isNull(), expected.isNull());
    if (expected.isNull())
        return;
    QCOMPARE(banded.format(), QImage::Format_Indexed8);
    QCOMPARE(banded.size(), expected.size());
    QCOMPARE(banded.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

// Tables a TIFF's reader holds while it reads, made to cost time or memory:
// each page refused before its tables are read, or read within the budget
// and in bounded time, in a process of its own.
void TestImgParser::hostileTiffTablesWithinBounds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("outcome"); // as boundedWork gives it, its first words
    QTest::addColumn<int>("maxMb");
    const auto write = [this](const char *name, const QByteArray &bytes) {
        return TestSupport::writeFile(m_dir.filePath(QString::fromLatin1(name)), bytes);
    };
    const int budgetMb = int(ImgParser::MAX_DECODE_BYTES >> 20);
    // A picture of 441 MB held whole: the plan's budget, and room for the
    // program's code and libraries and the allocator's own.
    const int wholeBudgetMb = budgetMb + 64;
    // Its tables alone would take 312 MB, its picture 468 MB.
    QTest::newRow("36 x 13,000,000 of one-row strips sharing their bytes, 52 MB")
        << write("rows13m.tif", TestSupport::oneRowStripsTiff(36, 13000000, true))
        << QByteArray("refused too large 36 x 13000000") << 300;
    QTest::newRow("36 x 5,000,000 of one-row strips sharing their bytes")
        << write("rows5m_shared.tif", TestSupport::oneRowStripsTiff(36, 5000000, true)) << QByteArray("1 10629")
        << budgetMb;
    QTest::newRow("36 x 5,000,000 of one-row strips, each at its own place")
        << write("rows5m.tif", TestSupport::oneRowStripsTiff(36, 5000000, false)) << QByteArray("1 10629")
        << budgetMb;
    // Every directory read once, the whole of it: its unknown tags too.
    const auto stripes = [](int y, uchar *row) {
        for (int x = 0; x < 21000; ++x)
            row[x] = ((x + y / 64 * 64) / 64) % 3 == 0 ? 0 : 255;
    };
    TestSupport::ST_TIFF_LAYOUT packBits;
    packBits.bitsPerSample = 4;
    packBits.compression = 32773;
    packBits.rowsPerStrip = 64;
    packBits.unknownTags = 4000;
    QTest::newRow("21000 x 21000 4-bit PackBits page of 4,000 unknown tags")
        << write("tags.tif", TestSupport::tiffOfRows(21000, 21000, stripes, packBits)) << QByteArray("1023 1023")
        << wholeBudgetMb;
    packBits.bigTiff = true;
    QTest::newRow("21000 x 21000 4-bit PackBits BigTIFF of 4,000 unknown tags")
        << write("tags_big.tif", TestSupport::tiffOfRows(21000, 21000, stripes, packBits))
        << QByteArray("1023 1023") << wholeBudgetMb;
    // A blank page too large for Qt's decode, its deflated strips of 64 rows
    // all the same bytes, its tables broken: libtiff refuses what it fails
    // to read, at once.
    TestSupport::ST_TIFF_PICTURE page;
    page.width = page.height = 12000;
    page.bitsPerSample = 2;
    typedef TestSupport::ST_BLOCK_TABLES Tables;
    const struct {
        const char *name;
        const char *file;
        std::function<void(Tables &)> change;
        QByteArray outcome;
    } broken[] = {
        {"12000 x 12000 2-bit page, its strips sharing their bytes", "shared.tif", [](Tables &) {},
         "1023 1023"},
        {"12000 x 12000 2-bit page, its offsets one short", "short.tif",
         [](Tables &t) { t.offsets.removeLast(); }, "refused"},
        {"12000 x 12000 2-bit page, its byte counts 0", "zero.tif", [](Tables &t) { t.byteCounts.fill(0); },
         "refused"},
        {"12000 x 12000 2-bit page, an offset past the file", "past.tif",
         [](Tables &t) { t.offsets[100] = 1u << 30; }, "refused"},
    };
    for (const auto &row : broken)
        QTest::newRow(row.name) << write(row.file, TestSupport::blankTiff(page, 64, row.change)) << row.outcome
                                << 300;
}

void TestImgParser::hostileTiffTablesWithinBounds()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, outcome);
    QFETCH(int, maxMb);
    QVERIFY(!path.isEmpty());
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded({QStringLiteral("raster-load"), path}, 120, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QVERIFY2(run.output == outcome || run.output.startsWith(outcome + ' '), run.output.constData());
    QVERIFY2(run.wallMs < 60000, qPrintable(QString::number(run.wallMs))); // hang guard
    QVERIFY2(run.maxRssMb < maxMb, qPrintable(QString::number(run.maxRssMb)));
    QFile::remove(path);
}

void TestImgParser::decodePlan_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("decoderBytes");
    QTest::addColumn<bool>("reducible");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QSize>("reducedSize");
    QTest::addColumn<bool>("banded");

    const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32;
    const int grey = QImage::Format_Grayscale8, indexed = QImage::Format_Indexed8;
    const int rgba64 = QImage::Format_RGBA64;
    // Twice the box (1023, 767).
    QTest::newRow("108 MP photo: reduced") << QSize(12000, 9000) << rgb << qint64(0) << true << false
                                           << false << QSize(2046, 1534) << false;
    // The box of the turned picture, (1023, 1364), asked for as stored.
    QTest::newRow("108 MP photo, turned") << QSize(12000, 9000) << rgb << qint64(0) << true << true
                                          << false << QSize(2728, 2046) << false;
    QTest::newRow("200 MP photo: reduced") << QSize(16330, 12247) << rgb << qint64(0) << true << false
                                           << false << QSize(2046, 1534) << false;
    QTest::newRow("100 MP photo: whole, as before") << QSize(10000, 10000) << rgb << qint64(0) << true
                                                    << false << false << QSize() << false;
    // Decoded whole, its quarter turn would be a second picture.
    QTest::newRow("100 MP photo, turned: reduced") << QSize(10000, 10000) << rgb << qint64(0) << true
                                                   << true << false << QSize(2046, 2046) << false;
    // Its coefficients alone: 16330 x 12247 x 1.5 x 2 bytes.
    QTest::newRow("progressive 200 MP photo") << QSize(16330, 12247) << rgb << qint64(600000000) << true
                                              << false << true << QSize() << false;
    // Too narrow to read at half its width and still fill twice the box.
    QTest::newRow("narrow and tall photo: whole") << QSize(4000, 30000) << rgb << qint64(0) << true
                                                  << false << false << QSize() << false;
    QTest::newRow("grey photo: reduced, its scaling copy counted")
        << QSize(10000, 10000) << grey << qint64(0) << true << false << false << QSize(2046, 2046) << false;
    QTest::newRow("GIF screen of 16,000 x 16,000") << QSize(16000, 16000) << argb << qint64(0) << false
                                                    << false << true << QSize() << false;
    QTest::newRow("GIF screen of 10,000 x 10,000") << QSize(10000, 10000) << argb << qint64(0) << false
                                                    << false << false << QSize() << false;
    QTest::newRow("GIF screen of 16,001 x 16,001") << QSize(16001, 16001) << argb << qint64(0) << false
                                                    << false << true << QSize() << false;
    QTest::newRow("TIFF of a CMYK strip of 9800 x 9800") << QSize(9800, 9800)
                                                         << int(QImage::Format_ARGB32_Premultiplied)
                                                         << qint64(9800) * 9800 * 4 << false << false << true
                                                         << QSize() << false;
    // Texts: libpng's copy and Qt's two, of 8 MB.
    QTest::newRow("PNG of 1 x 1 and 8 MB of texts") << QSize(1, 1) << grey << qint64(40000000) << false << false
                                                    << false << QSize() << false;
    QTest::newRow("16-bit PNG of 10,000 x 10,000") << QSize(10000, 10000) << rgba64 << qint64(0) << false
                                                    << false << true << QSize() << false;
    QTest::newRow("8-bit PNG of 10,000 x 10,000") << QSize(10000, 10000) << argb << qint64(0) << false
                                                   << false << false << QSize() << false;
    // 100 MB decoded and a 400 MB copy to scale.
    QTest::newRow("palette PNG of 10,000 x 10,000") << QSize(10000, 10000) << indexed << qint64(0)
                                                     << false << false << false << QSize() << false;
    // 144 MB decoded; its 576 MB copy would not fit.
    QTest::newRow("palette PNG of 12,000 x 12,000: in bands") << QSize(12000, 12000) << indexed << qint64(0)
                                                               << false << false << false << QSize() << true;
    // An A4 page at 600 dpi, and at 1200 dpi: 17 MB decoded, 557 MB as one 32-bit copy.
    const int mono = QImage::Format_Mono;
    const QSize a4(9921, 14031);
    QTest::newRow("1-bit page at 600 dpi: whole, as before") << QSize(4961, 7016) << mono << qint64(0) << false
                                                             << false << false << QSize() << false;
    QTest::newRow("1-bit page at 1200 dpi: in bands") << a4 << mono << qint64(0) << false << false << false
                                                      << QSize() << true;
    QTest::newRow("1-bit page at 1200 dpi, turned: in bands") << a4 << mono << qint64(0) << false << true
                                                              << false << QSize() << true;
    QTest::newRow("grey page at 1200 dpi: in bands") << a4 << grey << qint64(0) << false << false << false
                                                     << QSize() << true;
    QTest::newRow("grey page at 1200 dpi, turned: in bands") << a4 << grey << qint64(0) << false << true
                                                             << false << QSize() << true;
    QTest::newRow("1-bit page whose decoder holds 500 MB") << a4 << mono << qint64(500000000) << false
                                                           << false << true << QSize() << false;
    QTest::newRow("grey picture of 23,000 x 23,000") << QSize(23000, 23000) << grey << qint64(0) << false
                                                     << false << true << QSize() << false;
    QTest::newRow("TIFF whose one strip is the picture") << QSize(10000, 10000) << argb
                                                         << qint64(300000000) << false << false << true
                                                         << QSize() << false;
    QTest::newRow("1 x 100,000,000 BMP") << QSize(1, 100000000) << argb << qint64(0) << false << false
                                         << false << QSize() << false;
    // A row turned into a column: its rows padded to 32 bits, 32 times the
    // row of 1 bit a pixel, 4 times of 8 bits.
    QTest::newRow("1-bit row of 600,000,000, turned") << QSize(600000000, 1) << mono << qint64(0) << false << true
                                                      << true << QSize() << false;
    QTest::newRow("8-bit row of 200,000,000, turned") << QSize(200000000, 1) << indexed << qint64(0) << false
                                                      << true << true << QSize() << false;
    QTest::newRow("1-bit row of 20,000,000, turned: whole") << QSize(20000000, 1) << mono << qint64(0) << false
                                                            << true << false << QSize() << false;
    QTest::newRow("widest sides") << QSize(INT_MAX, INT_MAX) << rgba64 << qint64(0) << true << false
                                  << true << QSize() << false;
    QTest::newRow("no header") << QSize() << int(QImage::Format_Invalid) << qint64(0) << false << false
                               << true << QSize() << false;
}

void TestImgParser::decodePlan()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(qint64, decoderBytes);
    QFETCH(bool, reducible);
    QFETCH(bool, turned);
    QFETCH(bool, refused);
    QFETCH(QSize, reducedSize);
    QFETCH(bool, banded);
    ST_IMG_HEADER header;
    header.size = size;
    header.format = QImage::Format(format);
    header.decoderBytes = decoderBytes;
    header.reducible = reducible;
    const ImgParser::ST_DECODE_PLAN plan = ImgParser::planDecode(header, turned);
    QCOMPARE(plan.refused, refused);
    if (refused)
        return;
    QCOMPARE(plan.reducedSize, reducedSize);
    QCOMPARE(plan.banded, banded);
    QVERIFY2(plan.bytes <= ImgParser::MAX_DECODE_BYTES, qPrintable(QString::number(plan.bytes)));
}

namespace {
void putLittleEndian(QByteArray &bytes, int at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// 250 x 4 pixels of a 256-colour palette, every index used; the palette
// holds white at its last index, or no white at all.
QImage everyIndexPalette(bool withWhite)
{
    QImage image(250, 4, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << (withWhite ? qRgb(i, i, i) : qRgb(i, i, i / 2));
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar(y * image.width() + x);
    return image;
}

// The signature and IHDR of a PNG declaring these; no picture data.
QByteArray pngHeader(quint32 w, quint32 h, int depth, int colourType)
{
    QByteArray png = TestSupport::blankPng(1, 1, depth, colourType).left(33);
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    return png;
}
} // namespace

void TestImgParser::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("decodedAs");
    QTest::addColumn<qint64>("decoderBytes");

    const int argb = QImage::Format_ARGB32, indexed = QImage::Format_Indexed8;
    const QByteArray gif = TestSupport::gifWithScreen(16000, 16000);
    QTest::newRow("GIF: its screen, not its frame") << gif << QByteArray("gif") << true << QSize(16000, 16000)
                                                    << argb << qint64(0);
    QTest::newRow("GIF: a screen of 0 takes the frame") << TestSupport::gifWithScreen(0, 0) << QByteArray("gif")
                                                       << true << QSize(1, 1) << argb << qint64(0);
    // A graphic control extension asking for the frame to be restored: kept once more.
    QByteArray restored = gif;
    restored.insert(19, QByteArray("\x21\xf9\x04\x0c\0\0\0\0", 8));
    QTest::newRow("GIF: a frame to restore") << restored << QByteArray("gif") << true << QSize(16000, 16000)
                                             << argb << qint64(4);
    // A side of 0 reaches the frame's far edge, as Qt's reader makes it.
    QTest::newRow("GIF: a screen of 0, a frame at 16000, 16000")
        << TestSupport::gifWithScreen(0, 0, 16000, 16000) << QByteArray("gif") << true << QSize(16001, 16001)
        << argb << qint64(0);
    QTest::newRow("GIF: a screen 5 wide and 0 high, a frame at 1000, 2000")
        << TestSupport::gifWithScreen(5, 0, 1000, 2000) << QByteArray("gif") << true << QSize(5, 2001) << argb
        << qint64(0);
    QTest::newRow("GIF cut before its frame") << gif.left(19) << QByteArray("gif") << false << QSize() << 0
                                              << qint64(0);
    QTest::newRow("GIF cut in its screen") << gif.left(8) << QByteArray("gif") << false << QSize() << 0
                                           << qint64(0);

    QTest::newRow("PNG: 16-bit RGBA, 8 bytes a pixel") << pngHeader(10000, 10000, 16, 6) << QByteArray("png")
                                                       << true << QSize(10000, 10000)
                                                       << int(QImage::Format_RGBA64) << qint64(0);
    QTest::newRow("PNG: 8-bit RGB") << pngHeader(10000, 10000, 8, 2) << QByteArray("png") << true
                                    << QSize(10000, 10000) << int(QImage::Format_RGB32) << qint64(0);
    QTest::newRow("PNG: 8-bit grey") << pngHeader(300, 200, 8, 0) << QByteArray("png") << true << QSize(300, 200)
                                     << int(QImage::Format_Grayscale8) << qint64(0);
    // A scanner's page: 2 bytes a pixel; with a transparent grey, 8.
    const QByteArray transparentGrey = TestSupport::pngChunk("tRNS", QByteArray(2, '\0'));
    QTest::newRow("PNG: 16-bit grey") << pngHeader(7016, 9921, 16, 0) << QByteArray("png") << true
                                      << QSize(7016, 9921) << int(QImage::Format_Grayscale16) << qint64(0);
    QTest::newRow("PNG: 16-bit grey with a transparent grey")
        << pngHeader(7016, 9921, 16, 0) + transparentGrey << QByteArray("png") << true << QSize(7016, 9921)
        << int(QImage::Format_RGBA64) << qint64(0);
    // Qt's reader takes it before the picture data only.
    QTest::newRow("PNG: 16-bit grey, a transparent grey after its picture")
        << TestSupport::blankPng(70, 90, 16, 0).chopped(12) + transparentGrey
               + TestSupport::pngChunk("IEND", QByteArray())
        << QByteArray("png") << true << QSize(70, 90) << int(QImage::Format_Grayscale16) << qint64(0);
    // Every chunk is walked: Qt's reader allocates what one declares before reading it.
    QTest::newRow("PNG: a chunk longer than the rest of the file")
        << pngHeader(10, 10, 8, 2) + QByteArray("\0\0\0\x64tEXt", 8) + QByteArray(99, 'x') << QByteArray("png")
        << false << QSize() << 0 << qint64(0);
    QTest::newRow("PNG: a chunk cut in its header") << pngHeader(10, 10, 8, 2) + QByteArray("\0\0\0", 3)
                                                    << QByteArray("png") << false << QSize() << 0 << qint64(0);
    QTest::newRow("PNG: what follows IEND is not read")
        << TestSupport::blankPng(10, 10, 8, 2) + QByteArray("\x7f\xff\xff\xffzTXt", 8) << QByteArray("png") << true
        << QSize(10, 10) << int(QImage::Format_RGB32) << qint64(0);
    const QByteArray small = TestSupport::blankPng(10, 10, 8, 2);
    QTest::newRow("PNG: IEND without its CRC, as Qt's reader takes it")
        << small.chopped(4) << QByteArray("png") << true << QSize(10, 10) << int(QImage::Format_RGB32) << qint64(0);
    QTest::newRow("PNG: IEND cut in its type") << small.chopped(6) << QByteArray("png") << false << QSize() << 0
                                               << qint64(0);
    // Texts are left out of what the decoder is shown, nothing of them
    // inflated: each run of them one range, held at 48 bytes.
    const int grey8 = QImage::Format_Grayscale8;
    QTest::newRow("PNG: a tEXt left out") << TestSupport::pngWithTexts("tEXt", 1, 1000) << QByteArray("png") << true
                                          << QSize(1, 1) << grey8 << qint64(48);
    QTest::newRow("PNG: ten zTXt of 8 MB, one range") << TestSupport::pngWithTexts("zTXt", 10, 7999000)
                                                      << QByteArray("png") << true << QSize(1, 1) << grey8
                                                      << qint64(48);
    QTest::newRow("PNG: texts before the picture and after it, two ranges")
        << TestSupport::pngWithTexts("iTXt", 3, 100).chopped(12)
               + TestSupport::pngChunk("tEXt", QByteArray("k\0abc", 5)) + TestSupport::pngChunk("IEND", QByteArray())
        << QByteArray("png") << true << QSize(1, 1) << grey8 << qint64(96);
    QTest::newRow("PNG: a side of 0") << pngHeader(0, 10, 8, 2) << QByteArray("png") << false << QSize() << 0
                                      << qint64(0);
    QTest::newRow("PNG: a side beyond any picture") << pngHeader(0x80000000u, 10, 8, 2) << QByteArray("png")
                                                    << false << QSize() << 0 << qint64(0);
    QTest::newRow("PNG: depth 3") << pngHeader(10, 10, 3, 0) << QByteArray("png") << false << QSize() << 0
                                  << qint64(0);
    QTest::newRow("PNG cut in IHDR") << pngHeader(10, 10, 8, 2).left(22) << QByteArray("png") << false
                                     << QSize() << 0 << qint64(0);

    const QImage colour = filled(64, 48, Qt::red, QImage::Format_RGB32);
    const QByteArray jpeg = encoded(colour, "jpeg");
    QTest::newRow("JPEG") << jpeg << QByteArray("jpeg") << true << QSize(64, 48) << int(QImage::Format_RGB32)
                          << qint64(0);
    QTest::newRow("JPEG: grey") << encoded(colour.convertToFormat(QImage::Format_Grayscale8), "jpeg")
                                << QByteArray("jpeg") << true << QSize(64, 48)
                                << int(QImage::Format_Grayscale8) << qint64(0);
    // Every coefficient kept: 8 x 6 blocks of luma and 4 x 3 of each chroma, 128 bytes each.
    QTest::newRow("JPEG: progressive") << encoded(colour, "jpeg", true) << QByteArray("jpeg") << true
                                       << QSize(64, 48) << int(QImage::Format_RGB32) << qint64(72 * 128);
    QTest::newRow("JPEG cut before its first scan") << jpeg.left(jpeg.indexOf("\xff\xda")) << QByteArray("jpeg")
                                                    << false << QSize() << 0 << qint64(0);
    // Each scan walks every coefficient: 500 scans, fewer of a picture above
    // 4096 x 4096 (500 x 4096^2 / 8000^2 = 131).
    QTest::newRow("JPEG: progressive, 500 scans") << TestSupport::progressiveJpeg(64, 48, 500) << QByteArray("jpeg")
                                                  << true << QSize(64, 48) << int(QImage::Format_RGB32)
                                                  << qint64(72 * 128);
    // Read, and too costly to decode (decoderWork).
    QTest::newRow("JPEG: progressive, 501 scans") << TestSupport::progressiveJpeg(64, 48, 501) << QByteArray("jpeg")
                                                  << true << QSize(64, 48) << int(QImage::Format_RGB32)
                                                  << qint64(72 * 128);
    QTest::newRow("JPEG: progressive 8000 x 8000, 131 scans")
        << TestSupport::progressiveJpeg(8000, 8000, 131) << QByteArray("jpeg") << true << QSize(8000, 8000)
        << int(QImage::Format_RGB32) << qint64(1500000) * 128;
    QTest::newRow("JPEG: progressive 8000 x 8000, 132 scans")
        << TestSupport::progressiveJpeg(8000, 8000, 132) << QByteArray("jpeg") << true << QSize(8000, 8000)
        << int(QImage::Format_RGB32) << qint64(1500000) * 128;
    // Its kept segments, 3 bytes each: libjpeg's copy and Qt's; of a comment
    // 5, Qt's texts of it two bytes a character.
    QTest::newRow("JPEG: its comments kept") << TestSupport::jpegWithMarkers(jpeg, 0xFE, 10, "\xff\xc0")
                                             << QByteArray("jpeg") << true << QSize(64, 48)
                                             << int(QImage::Format_RGB32) << qint64(5 * 10 * 2);
    QTest::newRow("JPEG: its APP1 segments kept") << TestSupport::jpegWithMarkers(jpeg, 0xE1, 10, "\xff\xc0")
                                                  << QByteArray("jpeg") << true << QSize(64, 48)
                                                  << int(QImage::Format_RGB32) << qint64(3 * 10 * 2);
    QTest::newRow("JPEG: progressive, cut after its first scan")
        << TestSupport::progressiveJpeg(64, 48, 10).chopped(2) << QByteArray("jpeg") << true << QSize(64, 48)
        << int(QImage::Format_RGB32) << qint64(72 * 128);

    QByteArray bmp = encoded(colour, "bmp");
    QTest::newRow("BMP") << bmp << QByteArray("bmp") << true << QSize(64, 48) << argb << qint64(0);
    putLittleEndian(bmp, 22, quint32(-48), 4);
    QTest::newRow("BMP stored top-down") << bmp << QByteArray("bmp") << true << QSize(64, 48) << argb
                                         << qint64(0);
    QByteArray bmpBits = bmp;
    putLittleEndian(bmpBits, 28, 2, 2);
    QTest::newRow("BMP of 2 bits a pixel") << bmpBits << QByteArray("bmp") << false << QSize() << 0
                                           << qint64(0);
    // Decoded from the file into the one picture.
    const QByteArray rle = TestSupport::bmpRunLength(colour.convertToFormat(QImage::Format_Indexed8), 8);
    QTest::newRow("BMP run-length coded") << rle << QByteArray("bmp") << true << QSize(64, 48) << indexed
                                          << qint64(0);
    // Every index set by some run and none of them white: what the runs skip
    // is told by a second decode, and the picture is made 32-bit to show it blank.
    QByteArray everyIndex = TestSupport::bmpRunLength(everyIndexPalette(false), 8, true);
    everyIndex.insert(14 + 40 + 4 * 256, QByteArray("\0\2\x10\0", 4)); // a jump across 16 pixels first
    QTest::newRow("BMP run-length coded, every index used, pixels skipped")
        << everyIndex << QByteArray("bmp") << true << QSize(250, 4) << int(QImage::Format_RGB32)
        << qint64(2 * 252 * 4);
    QTest::newRow("BMP cut in its header") << bmp.left(20) << QByteArray("bmp") << false << QSize() << 0
                                           << qint64(0);
    // Made 32-bit to blank the rows it lacks, from the palette picture decoded.
    QTest::newRow("BMP of a palette cut short") << TestSupport::cutPaletteBmp(1000, 500, 10) << QByteArray("bmp")
                                                << true << QSize(1000, 500) << int(QImage::Format_RGB32)
                                                << qint64(1000 * 500);
    QTest::newRow("BMP of a palette whole") << TestSupport::cutPaletteBmp(1000, 500, 500) << QByteArray("bmp")
                                            << true << QSize(1000, 500) << indexed << qint64(0);

    const QByteArray tiff = encoded(colour, "tiff");
    // Decoded through libtiff's RGBA road, one strip at a time: 64 x 48 x 3 bytes.
    QTest::newRow("TIFF") << tiff << QByteArray("tiff") << true << QSize(64, 48)
                          << int(QImage::Format_ARGB32_Premultiplied) << qint64(64 * 48 * 3);
    QTest::newRow("TIFF: grey") << encoded(colour.convertToFormat(QImage::Format_Grayscale8), "tiff")
                                << QByteArray("tiff") << true << QSize(64, 48) << indexed << qint64(0);
    // A scanner's line art: Qt's reader decodes it as 1 bit a pixel.
    QTest::newRow("TIFF: 1-bit grey") << encoded(colour.convertToFormat(QImage::Format_Mono), "tiff")
                                      << QByteArray("tiff") << true << QSize(64, 48)
                                      << int(QImage::Format_Mono) << qint64(0);
    QByteArray lost = tiff;
    putLittleEndian(lost, 4, 1u << 30, 4);
    QTest::newRow("TIFF directory beyond the end") << lost << QByteArray("tiff") << false << QSize() << 0
                                                   << qint64(0);
    const quint16 BYTE = 1, SHORT = 3, LONG = 4, LONG8 = 16;
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    // Of one sample of 1 bit, as libtiff takes a directory that does not say.
    const int mono = QImage::Format_Mono;
    QTest::newRow("BigTIFF") << TestSupport::greyTiff(grey, true) << QByteArray("tiff") << true << QSize(64, 48)
                             << indexed << qint64(0);
    QTest::newRow("BigTIFF, big-endian")
        << TestSupport::tiffWithEntries({{256, LONG8, 1, 70000}, {257, SHORT, 1, 30}}, QByteArray(), true, true)
        << QByteArray("tiff") << true << QSize(70000, 30) << mono << qint64(0);
    QByteArray bigLost = TestSupport::greyTiff(grey, true);
    bigLost[8] = char(0xF0);
    QTest::newRow("BigTIFF directory beyond the end") << bigLost << QByteArray("tiff") << false << QSize() << 0
                                                      << qint64(0);
    // As libtiff reads it: the first of a repeated tag, a side of one byte.
    QTest::newRow("TIFF declaring its size twice")
        << TestSupport::tiffWithEntries({{256, LONG, 1, 11000}, {257, LONG, 1, 11000}, {256, LONG, 1, 1},
                                         {257, LONG, 1, 1}})
        << QByteArray("tiff") << true << QSize(11000, 11000) << mono << qint64(0);
    QTest::newRow("TIFF: a width of one byte")
        << TestSupport::tiffWithEntries({{256, BYTE, 1, 200}, {257, SHORT, 1, 100}}) << QByteArray("tiff")
        << true << QSize(200, 100) << mono << qint64(0);
    // libtiff reads every integer type, signed or not, in either kind of
    // file; a negative value it refuses.
    const quint16 SBYTE = 6, SSHORT = 8, SLONG = 9, SLONG8 = 17;
    for (const quint16 type : {SBYTE, SSHORT, SLONG, LONG8, SLONG8}) {
        const QByteArray name = "TIFF: sides typed " + QByteArray::number(type);
        QTest::newRow(name.constData()) << TestSupport::tiffWithEntries({{256, type, 1, 100}, {257, type, 1, 50}})
                                        << QByteArray("tiff") << true << QSize(100, 50) << mono << qint64(0);
    }
    QTest::newRow("TIFF: a negative width") << TestSupport::tiffWithEntries({{256, SLONG, 1, 0xFFFFFF38}, {257, SHORT, 1, 50}})
                                            << QByteArray("tiff") << false << QSize() << 0 << qint64(0);
    QTest::newRow("TIFF: a negative depth")
        << TestSupport::tiffWithEntries({{256, SHORT, 1, 100}, {257, SHORT, 1, 50}, {258, SSHORT, 1, 0xFFF8}})
        << QByteArray("tiff") << false << QSize() << 0 << qint64(0);
    // A JPEG-compressed CMYK strip: 4 samples of 8 bits, typed SSHORT,
    // decoded through libtiff's RGBA road with the whole strip.
    QTest::newRow("TIFF: depth and samples typed SSHORT")
        << TestSupport::tiffWithEntries({{256, LONG, 1, 9800}, {257, LONG, 1, 9800}, {258, SSHORT, 1, 8},
                                         {259, SHORT, 1, 7}, {262, SHORT, 1, 5}, {277, SSHORT, 1, 4},
                                         {278, LONG, 1, 9800}})
        << QByteArray("tiff") << true << QSize(9800, 9800) << int(QImage::Format_ARGB32_Premultiplied)
        << qint64(9800) * 9800 * 4;
    // Through libtiff's road of 32-bit colour, with its strip: palettes of
    // fewer than 8 bits, 16-bit grey stored white-is-zero.
    const auto blankTiff = [](int photometric, int bits) {
        TestSupport::ST_TIFF_PICTURE p;
        p.width = 2000;
        p.height = 1000;
        p.photometric = photometric;
        p.bitsPerSample = bits;
        return TestSupport::blankTiff(p, 100);
    };
    const int rgbaRoad = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("TIFF: a palette of 1 bit") << blankTiff(3, 1) << QByteArray("tiff") << true << QSize(2000, 1000)
                                              << rgbaRoad << qint64(250 * 100);
    QTest::newRow("TIFF: a palette of 4 bits") << blankTiff(3, 4) << QByteArray("tiff") << true << QSize(2000, 1000)
                                               << rgbaRoad << qint64(1000 * 100);
    QTest::newRow("TIFF: a palette of 8 bits") << blankTiff(3, 8) << QByteArray("tiff") << true << QSize(2000, 1000)
                                               << indexed << qint64(0);
    QTest::newRow("TIFF: 16-bit grey, white is zero") << blankTiff(0, 16) << QByteArray("tiff") << true
                                                      << QSize(2000, 1000) << rgbaRoad << qint64(4000 * 100);
    QTest::newRow("TIFF: 16-bit grey, black is zero") << blankTiff(1, 16) << QByteArray("tiff") << true
                                                      << QSize(2000, 1000) << int(QImage::Format_Grayscale16)
                                                      << qint64(0);
    QTest::newRow("another format") << encoded(colour, "ppm") << QByteArray("ppm") << false << QSize() << 0
                                    << qint64(0);
}

void TestImgParser::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, ok);
    QFETCH(QSize, size);
    QFETCH(int, decodedAs);
    QFETCH(qint64, decoderBytes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    buffer.seek(0);
    ST_IMG_HEADER header;
    QCOMPARE(readImgHeader(&buffer, format, header), ok);
    QCOMPARE(buffer.pos(), qint64(0)); // left for Qt's reader where it was
    if (!ok)
        return;
    QCOMPARE(header.size, size);
    QCOMPARE(int(header.format), decodedAs);
    QCOMPARE(header.decoderBytes, decoderBytes);
    QCOMPARE(header.reducible, format == "jpeg");
}

// The format the header gives is the one Qt's reader decodes into, for
// every colour type and depth, with a transparent colour and without.
void TestImgParser::pngHeaderIsWhatQtDecodes_data()
{
    QTest::addColumn<QByteArray>("png");
    const struct {
        int colourType;
        QVector<int> depths;
    } types[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto &type : types) {
        for (const int depth : type.depths) {
            const QByteArray palette = type.colourType == 3
                ? TestSupport::pngChunk("PLTE", QByteArray(3 << depth, '\x40')) : QByteArray();
            const QByteArray transparent = TestSupport::pngChunk(
                "tRNS", QByteArray(type.colourType == 2 ? 6 : type.colourType == 3 ? 1 : 2, '\0'));
            const QByteArray name = "type " + QByteArray::number(type.colourType) + ", "
                + QByteArray::number(depth) + " bits";
            QTest::newRow(name.constData()) << TestSupport::blankPng(5, 3, depth, type.colourType, palette);
            // With an alpha channel of its own a picture takes no transparent colour.
            if (type.colourType < 4)
                QTest::newRow((name + ", transparent colour").constData())
                    << TestSupport::blankPng(5, 3, depth, type.colourType, palette + transparent);
        }
    }
}

void TestImgParser::pngHeaderIsWhatQtDecodes()
{
    QFETCH(QByteArray, png);
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "png", header));
    QImageReader reader(&buffer, "png");
    const QImage decoded = reader.read();
    QVERIFY(!decoded.isNull());
    QCOMPARE(header.size, decoded.size());
    QCOMPARE(int(header.format), int(decoded.format()));
}

// The size the header gives is the one Qt's reader declares and, where the
// picture is small, decodes, for fields it reads otherwise than it might.
void TestImgParser::headerSizeIsWhatQtReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("GIF: a screen of 0, a frame at 16000, 16000") << TestSupport::gifWithScreen(0, 0, 16000, 16000)
                                                                << QByteArray("gif");
    QTest::newRow("GIF: a screen of 0, a frame at 300, 200") << TestSupport::gifWithScreen(0, 0, 300, 200)
                                                            << QByteArray("gif");
    QTest::newRow("GIF: a screen 5 wide and 0 high") << TestSupport::gifWithScreen(5, 0, 100, 200) << QByteArray("gif");
    const quint16 SHORT = 3, LONG = 4, SBYTE = 6, SSHORT = 8, SLONG = 9, LONG8 = 16, SLONG8 = 17;
    for (const quint16 type : {SBYTE, SSHORT, SLONG, LONG8, SLONG8}) {
        const QByteArray name = "TIFF: sides, depth and samples typed " + QByteArray::number(type);
        QTest::newRow(name.constData()) << TestSupport::tiffWithEntries(
            {{256, type, 1, 100}, {257, type, 1, 50}, {258, type, 1, 8}, {259, SHORT, 1, 1}, {262, SHORT, 1, 1},
             {277, type, 1, 1}, {278, LONG, 1, 50}}, QByteArray(100 * 50, '\x40'))
                                        << QByteArray("tiff");
    }
}

void TestImgParser::headerSizeIsWhatQtReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, format, header));
    QImageReader reader(&buffer, format);
    QCOMPARE(header.size, reader.size());
    if (qint64(header.size.width()) * header.size.height() > 1000000)
        return;
    const QImage decoded = reader.read();
    QCOMPARE(decoded.size(), header.size);
}

// Files that viewers open, and Qt's reader: taken on every road they can come by.
void TestImgParser::openedAsViewersOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    const quint16 SHORT = 3, LONG = 4, SLONG = 9;
    QTest::newRow("TIFF whose sides are typed SLONG")
        << TestSupport::tiffWithEntries({{256, SLONG, 1, 200}, {257, SLONG, 1, 100}, {258, SHORT, 1, 8},
                                         {259, SHORT, 1, 1}, {262, SHORT, 1, 1}, {277, SHORT, 1, 1},
                                         {278, LONG, 1, 100}},
                                        QByteArray(200 * 100, '\x20'))
        << QStringLiteral("tif");
    QTest::newRow("PNG without the CRC of its IEND")
        << TestSupport::pngBytes(filled(200, 100, QColor(32, 32, 32), QImage::Format_RGB32)).chopped(4)
        << QStringLiteral("png");
}

void TestImgParser::openedAsViewersOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QImage decoded = QImageReader(&buffer).read();
    QCOMPARE(decoded.size(), QSize(200, 100));

    const QString path = TestSupport::writeFile(m_dir.filePath(QStringLiteral("viewer.") + suffix), bytes);
    ImgParser fromFile(THRESHOLD);
    QVERIFY(fromFile.loadFile(path));
    QCOMPARE(fromFile.getSize(), QSizeF(200, 100));
    if (suffix != QLatin1String("png"))
        return;
    // A project's stored picture and a browser project's share the reader.
    ImgParser stored(THRESHOLD);
    QCOMPARE(stored.readData({{QStringLiteral("ImageData"), QString::fromLatin1(bytes.toBase64())}}), 0);
    QCOMPARE(stored.getSize(), QSizeF(200, 100));
    QImage browser;
    buffer.seek(0);
    QVERIFY(ImgParser::readImage(&buffer, "PNG", browser));
    QCOMPARE(browser.size(), QSize(200, 100));
}

// A format is named only where the content surely is of it: Qt's plugins
// take some by a guess.
void TestImgParser::otherFormatNamedWhereSure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("sure");
    const QImage colour = filled(16, 16, Qt::red);
    QTest::newRow("ICO written by Qt") << encoded(colour, "ico") << QByteArray("ico") << true;
    QTest::newRow("ICO holding a PNG") << TestSupport::icoHolding(TestSupport::pngBytes(colour), 16, 16)
                                       << QByteArray("ico") << true;
    QTest::newRow("TGA taken for a cursor") << TestSupport::tgaBytes(false) << QByteArray("ico") << false;
    QTest::newRow("TGA 2.0") << TestSupport::tgaBytes(true) << QByteArray("tga") << true;
    QTest::newRow("TGA without its footer") << TestSupport::tgaBytes(false) << QByteArray("tga") << false;
    QTest::newRow("MNG") << TestSupport::mngDeclaring(16, 16) << QByteArray("mng") << true;
    QTest::newRow("PPM") << encoded(colour, "ppm") << QByteArray("ppm") << true;
    QTest::newRow("P6 without a size") << QByteArray("P6\nxx") << QByteArray("ppm") << false;
    QTest::newRow("XPM") << encoded(colour, "xpm") << QByteArray("xpm") << true;
    QTest::newRow("WebP") << encoded(colour, "webp") << QByteArray("webp") << true;
    // Of no signature: its rows fill the file.
    const QByteArray wbmp = encoded(colour, "wbmp");
    QTest::newRow("WBMP") << wbmp << QByteArray("wbmp") << true;
    QTest::newRow("WBMP cut short") << wbmp.chopped(1) << QByteArray("wbmp") << false;
    QTest::newRow("WBMP with more after its rows") << wbmp + '\0' << QByteArray("wbmp") << false;
    // Of text: by how it opens. Qt's reader takes any XML for an SVG, any gzip stream for an SVGZ.
    const QByteArray svg("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                         "height=\"10\"><rect width=\"5\" height=\"5\"/></svg>\n");
    QTest::newRow("SVG") << svg << QByteArray("svg") << true;
    QTest::newRow("SVG of a comment, a doctype and a prefix")
        << QByteArray("\xef\xbb\xbf<!-- <foo> -->\n<!DOCTYPE svg:svg [ <!ENTITY a \"<b>\"> ]>\n"
                      "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>")
        << QByteArray("svg") << true;
    QTest::newRow("XML of another root") << QByteArray("<?xml version=\"1.0\"?><html><svg/></html>")
                                         << QByteArray("svg") << false;
    QTest::newRow("SVGZ") << TestSupport::gzipped(svg) << QByteArray("svgz") << true;
    QTest::newRow("gzip of other text") << TestSupport::gzipped("hello") << QByteArray("svgz") << false;
    const QByteArray xbm = encoded(colour.convertToFormat(QImage::Format_Mono), "xbm");
    QTest::newRow("XBM") << xbm << QByteArray("xbm") << true;
    QTest::newRow("XBM after a comment") << "/* drawn by hand */\n" + xbm << QByteArray("xbm") << true;
    QTest::newRow("C of one define") << QByteArray("#define answer_width 42\nint main() {}\n") << QByteArray("xbm")
                                     << false;
}

void TestImgParser::otherFormatNamedWhereSure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, sure);
    QVERIFY(!bytes.isEmpty());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(isSurelyImgFormat(&buffer, format), sure);
    QCOMPARE(buffer.pos(), qint64(0));
}

// The format is told from the content by the program's own check, before
// anything of Qt's reader sees it: a file of a signature none of its readers
// takes is of no format read here, whatever Qt's plugins would make of it.
void TestImgParser::formatToldByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("readable"); // of the formats read here
    QTest::addColumn<QByteArray>("other"); // the other format it surely is of
    const QByteArray none;
    const QImage colour = filled(16, 16, Qt::red);
    QTest::newRow("PNG") << encoded(colour, "png") << QByteArray("png") << none;
    QTest::newRow("JPEG") << encoded(colour, "jpeg") << QByteArray("jpeg") << none;
    QTest::newRow("GIF87a") << "GIF87a" + TestSupport::gifWithScreen(1, 1).mid(6) << QByteArray("gif") << none;
    QTest::newRow("GIF89a") << TestSupport::gifWithScreen(1, 1) << QByteArray("gif") << none;
    QTest::newRow("BMP") << encoded(colour, "bmp") << QByteArray("bmp") << none;
    QTest::newRow("TIFF") << encoded(colour, "tiff") << QByteArray("tiff") << none;
    QTest::newRow("TIFF, big-endian") << TestSupport::tiffWithEntries({}, QByteArray(), false, true)
                                      << QByteArray("tiff") << none;
    QTest::newRow("BigTIFF") << TestSupport::greyTiff(colour.convertToFormat(QImage::Format_Grayscale8), true)
                             << QByteArray("tiff") << none;
    QTest::newRow("BigTIFF, big-endian") << TestSupport::tiffWithEntries({}, QByteArray(), true, true)
                                         << QByteArray("tiff") << none;
    // One byte of the signature wrong, a screen Qt's GIF reader would decode.
    for (const char *signature : {"XIF89a", "GIF89`", "G\xff" "F89a"}) {
        const QByteArray name = "a GIF signed " + QByteArray(signature).toPercentEncoding();
        QTest::newRow(name.constData()) << signature + TestSupport::gifWithScreen(16383, 16383).mid(6) << none << none;
    }
    QTest::newRow("ICO") << encoded(colour, "ico") << none << QByteArray("ico");
    QByteArray cursor = encoded(colour, "ico");
    cursor[2] = 2;
    QTest::newRow("a cursor, as Qt's reader names it") << cursor << none << QByteArray("ico");
    QTest::newRow("PBM") << encoded(colour, "pbm") << none << QByteArray("pbm");
    QTest::newRow("PGM") << encoded(colour, "pgm") << none << QByteArray("pgm");
    QTest::newRow("PPM") << encoded(colour, "ppm") << none << QByteArray("ppm");
    QTest::newRow("PBM as text") << QByteArray("P1\n2 1\n0 1\n") << none << QByteArray("pbm");
    QTest::newRow("MNG") << TestSupport::mngDeclaring(16, 16) << none << QByteArray("mng");
    QTest::newRow("WebP") << encoded(colour, "webp") << none << QByteArray("webp");
    QTest::newRow("ICNS") << encoded(colour, "icns") << none << QByteArray("icns");
    QTest::newRow("XPM") << encoded(colour, "xpm") << none << QByteArray("xpm");
    QTest::newRow("XBM") << encoded(colour.convertToFormat(QImage::Format_Mono), "xbm") << none << QByteArray("xbm");
    QTest::newRow("WBMP") << encoded(colour, "wbmp") << none << QByteArray("wbmp");
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    QTest::newRow("SVG") << svg << none << QByteArray("svg");
    QTest::newRow("SVGZ") << TestSupport::gzipped(svg) << none << QByteArray("svgz");
    QTest::newRow("TGA 2.0") << TestSupport::tgaBytes(true) << none << QByteArray("tga");
    QTest::newRow("TGA") << TestSupport::tgaBytes(false) << none << none;
    QTest::newRow("text") << QByteArray("not an image") << none << none;
    QTest::newRow("XML") << QByteArray("<?xml version=\"1.0\"?><html/>") << none << none;
}

void TestImgParser::formatToldByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, readable);
    QFETCH(QByteArray, other);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(readableImgFormat(&buffer), readable);
    QCOMPARE(otherImgFormat(&buffer), other);
    QCOMPARE(buffer.pos(), qint64(0));
}

// A picture of a format read here is read by what it holds, whatever its
// name says.
void TestImgParser::readByWhatItHolds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    // Left half black, right half white, as loadsEveryFormat draws it.
    QImage halves = filled(16, 8, Qt::white, QImage::Format_RGB32);
    QPainter(&halves).fillRect(0, 0, 8, 8, Qt::black);
    QFile gif(TestSupport::dataDir() + "/raster/halves.gif");
    QVERIFY(gif.open(QIODevice::ReadOnly));
    const struct {
        const char *name;
        QByteArray bytes;
    } formats[] = {{"PNG", encoded(halves, "png")}, {"JPEG", encoded(halves, "jpeg")}, {"GIF", gif.readAll()},
                   {"BMP", encoded(halves, "bmp")}, {"TIFF", encoded(halves, "tiff")}};
    for (const auto &format : formats) {
        for (const char *suffix : {"png", "jpg", "gif", "bmp", "tif"}) {
            const QByteArray name = QByteArray(format.name) + " named ." + suffix;
            QTest::newRow(name.constData()) << format.bytes << QString::fromLatin1(suffix);
        }
    }
}

void TestImgParser::readByWhatItHolds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    ImgParser p(THRESHOLD);
    QVERIFY(p.loadFile(TestSupport::writeFile(m_dir.filePath(QStringLiteral("picture.") + suffix), bytes)));
    QCOMPARE(p.getSize(), QSizeF(16, 8));
    const Bytes b = bytesOf(p);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(b[size_t(y * 16 + x)], x < 8 ? 0 : 255);
}

namespace {
// A grey picture of some detail, its twin of the same pixels being what
// each file below differs from only in what the decoder does not draw.
QImage detailedGrey(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(photoGrey(x, y, w, h));
    }
    return image;
}

// The chunks of count texts of the type ("tEXt", "zTXt", "iTXt") of
// characters letters each, as pngWithTexts makes them.
QByteArray textChunks(const char *type, int count, int characters)
{
    // Of a 1 x 1 picture's chunks, those after its IHDR and before its picture.
    const QByteArray png = TestSupport::pngWithTexts(type, count, characters);
    const QByteArray plain = TestSupport::blankPng(1, 1, 8, 0);
    return png.mid(33, png.size() - plain.size());
}

// The "ImageData" object of a raster item storing the bytes.
QJsonObject storedData(const QByteArray &bytes)
{
    return {{QStringLiteral("ImageData"), QString::fromLatin1(bytes.toBase64())}};
}

// The bytes read as a browser project's picture is read, or a null picture.
QImage browserPicture(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImage picture;
    if (!buffer.open(QIODevice::ReadOnly) || !ImgParser::readImage(&buffer, "PNG", picture))
        return QImage();
    return picture;
}

QStringList jobOf(const QString &path)
{
    ImgParser parser(DITHER);
    if (!parser.loadFile(path))
        return QStringList();
    ColorParam param;
    return parser.createGCode(1, 0, 0, 1, 0, 0, {&param});
}
} // namespace

// Texts, which the decoder is not shown: the picture engraves as its twin
// without them, on every road a PNG comes by, whatever they hold and however
// much of it.
void TestImgParser::pngTextsEngraveAsTheirTwin_data()
{
    QTest::addColumn<QByteArray>("texts"); // right after the header
    QTest::addColumn<QByteArray>("trailing"); // right before the end
    const auto chunks = textChunks;
    const QByteArray none;
    QTest::newRow("2000 tEXt of 5 KB") << chunks("tEXt", 2000, 5000) << none;
    QTest::newRow("2 zTXt of 9 MB, beyond libpng's cap") << chunks("zTXt", 2, 9000000) << none;
    QTest::newRow("2 zTXt of 5 MB") << chunks("zTXt", 2, 5000000) << none;
    // Inflated and kept by Qt's reader, each just under libpng's cap: seconds.
    QTest::newRow("7 zTXt of 7.9 MB") << chunks("zTXt", 7, 7900000) << none;
    QTest::newRow("7 iTXt of 7.9 MB") << chunks("iTXt", 7, 7900000) << none;
    QTest::newRow("texts after the picture") << none << chunks("zTXt", 3, 1000000);
    QTest::newRow("texts before the picture and after it") << chunks("tEXt", 5, 100) << chunks("iTXt", 5, 100);
    QByteArray palettes;
    for (int i = 0; i < 10; ++i)
        palettes += TestSupport::pngChunk("sPLT", QByteArray("p\0\x08", 3) + QByteArray(6, '\1'));
    QTest::newRow("suggested palettes among the texts") << chunks("tEXt", 20, 10) + palettes + chunks("zTXt", 20, 10)
                                                        << none;
    // Texts libpng would drop, which Qt's reader would never see either.
    QTest::newRow("a tEXt without its keyword's end") << TestSupport::pngChunk("tEXt", QByteArray(5000, 'a')) << none;
    QByteArray badCrc = TestSupport::pngChunk("tEXt", QByteArray("k\0abc", 5));
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 1);
    const QByteArray deflated = TestSupport::deflatedRun(100, 'a');
    QTest::newRow("a text of a wrong CRC") << badCrc << none;
    QTest::newRow("a zTXt of an 80-letter keyword")
        << TestSupport::pngChunk("zTXt", QByteArray(80, 'k') + QByteArray("\0\0", 2) + deflated) << none;
    QTest::newRow("a zTXt of another method") << TestSupport::pngChunk("zTXt", QByteArray("k\0\1", 3) + deflated)
                                              << none;
    QTest::newRow("a zTXt cut within its stream")
        << TestSupport::pngChunk("zTXt", QByteArray("k\0\0", 3) + deflated.left(deflated.size() / 2)) << none;
    QTest::newRow("an iTXt flagged 2") << TestSupport::pngChunk("iTXt", QByteArray("k\0\2\0\0\0", 6) + deflated)
                                       << none;
    QTest::newRow("an iTXt without its translated keyword's end")
        << TestSupport::pngChunk("iTXt", QByteArray("k\0\0\0\0", 5) + "keyword") << none;
}

void TestImgParser::pngTextsEngraveAsTheirTwin()
{
    QFETCH(QByteArray, texts);
    QFETCH(QByteArray, trailing);
    const QByteArray twin = encoded(detailedGrey(300, 200), "png");
    QByteArray withTexts = TestSupport::withChunksAfterHeader(twin, texts);
    withTexts.insert(withTexts.size() - 12, trailing);
    const QString twinPath = TestSupport::writeFile(m_dir.filePath("twin.png"), twin);
    const QString path = TestSupport::writeFile(m_dir.filePath("with_texts.png"), withTexts);
    const QStringList job = jobOf(path);
    QVERIFY(!job.isEmpty());
    QCOMPARE(job, jobOf(twinPath));
    // A project's stored picture, a browser project's picture.
    ColorParam param;
    ImgParser stored(DITHER), storedTwin(DITHER);
    QCOMPARE(stored.readData(storedData(withTexts)), 0);
    QCOMPARE(storedTwin.readData(storedData(twin)), 0);
    QCOMPARE(stored.createGCode(1, 0, 0, 1, 0, 0, {&param}), storedTwin.createGCode(1, 0, 0, 1, 0, 0, {&param}));
    QCOMPARE(browserPicture(withTexts), browserPicture(twin));
}

namespace {
// The file as its decoder is shown it: without the ranges its header leaves out.
QByteArray shownOf(const QByteArray &bytes, const ST_IMG_HEADER &header)
{
    QByteArray shown;
    qint64 at = 0;
    for (const ST_IMG_HEADER::ST_RANGE &range : header.leftOut) {
        shown += bytes.mid(int(at), int(range.start - at));
        at = range.start + range.length;
    }
    return shown + bytes.mid(int(at));
}

QByteArray transparentColour(quint16 red, quint16 green, quint16 blue)
{
    QByteArray rgb(6, '\0');
    qToBigEndian(red, rgb.data());
    qToBigEndian(green, rgb.data() + 2);
    qToBigEndian(blue, rgb.data() + 4);
    return TestSupport::pngChunk("tRNS", rgb);
}
} // namespace

// What a PNG's decoder is not shown: its texts, and a 16-bit colour
// picture's transparent colour, which the program applies itself as libpng
// would take it. The rest is shown as the file holds it: its chunks in their
// order, their CRCs right.
void TestImgParser::pngChunksLeftOut_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QVector<int>>("key"); // red, green, blue; empty for none
    const QVector<int> none;
    const QByteArray plain = TestSupport::blankPng(3, 2, 8, 0);
    const QByteArray text = TestSupport::pngChunk("tEXt", QByteArray("Comment\0hello", 13));
    const QByteArray zText =
        TestSupport::pngChunk("zTXt", QByteArray("k\0\0", 3) + TestSupport::deflatedRun(1000, 'a'));
    const QByteArray iText = TestSupport::pngChunk("iTXt", QByteArray("k\0\0\0\0\0", 6) + "text");
    const QByteArray palette = TestSupport::pngChunk("sPLT", QByteArray("p\0\x08", 3) + QByteArray(6, '\1'));
    const QByteArray gamma = TestSupport::pngChunk("gAMA", QByteArray("\0\0\xb1\x8f", 4));
    const auto beforeEnd = [](QByteArray png, const QByteArray &chunks) { return png.insert(png.size() - 12, chunks); };
    QTest::newRow("a text") << TestSupport::withChunksAfterHeader(plain, text) << plain << none;
    QTest::newRow("texts among other chunks, before the picture and after it")
        << beforeEnd(TestSupport::withChunksAfterHeader(plain, text + palette + zText + gamma + iText), text)
        << TestSupport::withChunksAfterHeader(plain, palette + gamma) << none;

    const QVector<quint16> samples{0, 0, 0, 0x1234, 0x5678, 0x9abc, 0xffff, 0xffff, 0xffff,
                                   0x1234, 0x5678, 0x9abc, 0, 0, 1, 7, 7, 7};
    const auto colour16 = [&samples](const QByteArray &chunks) {
        return TestSupport::pngOfSamples(3, 2, 16, 2, samples, chunks);
    };
    const QByteArray key = transparentColour(0x1234, 0x5678, 0x9abc);
    const QByteArray other = transparentColour(7, 7, 7);
    QByteArray badCrc = key;
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 1);
    const QByteArray fourBytes = TestSupport::pngChunk("tRNS", QByteArray("\0\1\0\2", 4));
    const QVector<int> keyed{0x1234, 0x5678, 0x9abc};
    QTest::newRow("16-bit colour: its transparent colour") << colour16(key) << colour16({}) << keyed;
    QTest::newRow("16-bit colour: the first of two") << colour16(key + other) << colour16({}) << keyed;
    // libpng takes none of these; a later one it takes.
    QTest::newRow("16-bit colour: a transparent colour of a wrong CRC, then one right")
        << colour16(badCrc + key) << colour16({}) << keyed;
    QTest::newRow("16-bit colour: a transparent colour of 4 bytes, then one of 6")
        << colour16(fourBytes + key) << colour16({}) << keyed;
    QTest::newRow("16-bit colour: a transparent colour of 4 bytes") << colour16(fourBytes) << colour16({}) << none;
    QTest::newRow("16-bit colour: a transparent colour after the picture")
        << beforeEnd(colour16({}), key) << colour16({}) << none;
    QTest::newRow("16-bit colour: a transparent colour and texts")
        << TestSupport::withChunksAfterHeader(colour16(gamma + key), text) << colour16(gamma) << keyed;
    // Read right by Qt's reader: shown.
    const QVector<quint16> grey{0, 1, 2, 3, 4, 5};
    const QByteArray greyKey = TestSupport::pngChunk("tRNS", QByteArray("\0\2", 2));
    QTest::newRow("16-bit grey: its transparent grey") << TestSupport::pngOfSamples(3, 2, 16, 0, grey, greyKey)
                                                       << TestSupport::pngOfSamples(3, 2, 16, 0, grey, greyKey)
                                                       << none;
    const QByteArray colour8 = TestSupport::pngOfSamples(3, 2, 8, 2, QVector<quint16>(18, 7), other);
    QTest::newRow("8-bit colour: its transparent colour") << colour8 << colour8 << none;
}

void TestImgParser::pngChunksLeftOut()
{
    QFETCH(QByteArray, png);
    QFETCH(QByteArray, shown);
    QFETCH(QVector<int>, key);
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "png", header));
    QCOMPARE(shownOf(png, header), shown);
    QCOMPARE(header.colourKey.present, !key.isEmpty());
    if (!key.isEmpty())
        QCOMPARE((QVector<int>{header.colourKey.red, header.colourKey.green, header.colourKey.blue}), key);
}

namespace {
// A picture's 8-bit colour samples, row by row, times 257 for 16 bits: the
// same colours, exactly, at either depth.
QVector<quint16> samplesOf(const QImage &picture, int factor)
{
    QVector<quint16> samples;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            samples << quint16(qRed(c) * factor) << quint16(qGreen(c) * factor) << quint16(qBlue(c) * factor);
        }
    }
    return samples;
}
} // namespace

// A 16-bit colour PNG with a transparent colour comes in as its 8-bit twin:
// the same pixels (the key's transparent), the same job, every time, on every
// road. Qt's reader alone reads it as three channels into four, the rest of
// each row what its memory held.
void TestImgParser::colourKeyAsAn8BitPicture_data()
{
    QTest::addColumn<QByteArray>("sixteen");
    QTest::addColumn<QByteArray>("eight");
    // A dark bar on a black key: only the bar burns.
    QImage bar = filled(64, 32, Qt::black, QImage::Format_RGB32);
    QPainter(&bar).fillRect(8, 12, 48, 8, QColor(40, 40, 40));
    const auto pair = [](const QImage &picture, QRgb key, int offBy) {
        const QByteArray sixteen = TestSupport::pngOfSamples(
            picture.width(), picture.height(), 16, 2, samplesOf(picture, 257),
            transparentColour(quint16(qRed(key) * 257 + offBy), quint16(qGreen(key) * 257),
                              quint16(qBlue(key) * 257)));
        const QByteArray keyed8 = TestSupport::pngOfSamples(
            picture.width(), picture.height(), 8, 2, samplesOf(picture, 1),
            offBy ? QByteArray() : transparentColour(quint16(qRed(key)), quint16(qGreen(key)), quint16(qBlue(key))));
        return QPair<QByteArray, QByteArray>(sixteen, keyed8);
    };
    QPair<QByteArray, QByteArray> files = pair(bar, qRgb(0, 0, 0), 0);
    QTest::newRow("a dark bar on a black key") << files.first << files.second;
    // A photo with a disc of the key's colour.
    QImage photo = detailedGrey(120, 80).convertToFormat(QImage::Format_RGB32);
    QPainter(&photo).fillRect(30, 20, 40, 30, QColor(200, 100, 50));
    files = pair(photo, qRgb(200, 100, 50), 0);
    QTest::newRow("a photo with a patch of the key's colour") << files.first << files.second;
    // Compared at all 16 bits: a key one step off the patch leaves it opaque.
    files = pair(photo, qRgb(200, 100, 50), 1);
    QTest::newRow("a key one step off at 16 bits") << files.first << files.second;
}

void TestImgParser::colourKeyAsAn8BitPicture()
{
    QFETCH(QByteArray, sixteen);
    QFETCH(QByteArray, eight);
    const QString sixteenPath = TestSupport::writeFile(m_dir.filePath("key16.png"), sixteen);
    const QString eightPath = TestSupport::writeFile(m_dir.filePath("key8.png"), eight);
    QImage fromSixteen, fromEight;
    QVERIFY(ImgParser::readImageFile(sixteenPath, fromSixteen));
    QVERIFY(ImgParser::readImageFile(eightPath, fromEight));
    QCOMPARE(fromSixteen.convertToFormat(QImage::Format_ARGB32), fromEight.convertToFormat(QImage::Format_ARGB32));
    const QStringList job = jobOf(sixteenPath);
    QCOMPARE(job, jobOf(eightPath));
    QCOMPARE(jobOf(sixteenPath), job);
    ColorParam param;
    ImgParser stored(DITHER), storedTwin(DITHER);
    QCOMPARE(stored.readData(storedData(sixteen)), 0);
    QCOMPARE(storedTwin.readData(storedData(eight)), 0);
    QCOMPARE(stored.createGCode(1, 0, 0, 1, 0, 0, {&param}), storedTwin.createGCode(1, 0, 0, 1, 0, 0, {&param}));
    QCOMPARE(browserPicture(sixteen).convertToFormat(QImage::Format_ARGB32),
             browserPicture(eight).convertToFormat(QImage::Format_ARGB32));
}

// Files whose decoding once took seconds or hundreds of megabytes, loaded
// within a bound as their twins without what made it so: the same size and
// job on the file road, the same pixels on a browser project's.
void TestImgParser::loadsAsItsTwinWithinBounds_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("twin");
    const QString file = QStringLiteral("raster-job");
    const QString stored = QStringLiteral("raster-data");
    const QString browser = QStringLiteral("raster-browser");
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        return TestSupport::writeFile(m_dir.filePath(name), bytes);
    };
    const QString pixel = write(QStringLiteral("pixel.png"), TestSupport::blankPng(1, 1, 8, 0));
    // Texts Qt's reader would inflate and keep, each just under libpng's cap.
    const QString texts = write(QStringLiteral("texts.png"), TestSupport::pngWithTexts("zTXt", 10, 7999000));
    QTest::newRow("1 x 1 PNG of 10 zTXt of 8 MB") << file << texts << pixel;
    QTest::newRow("stored: 1 x 1 PNG of 10 zTXt of 8 MB") << stored << texts << pixel;
    QTest::newRow("browser: 1 x 1 PNG of 10 zTXt of 8 MB") << browser << texts << pixel;
    QByteArray keywords;
    const QByteArray keyword = TestSupport::pngChunk("tEXt", QByteArray(7900000, 'k'));
    for (int i = 0; i < 8; ++i)
        keywords += keyword;
    QTest::newRow("1 x 1 PNG of 8 texts of 7.9 MB without their keywords' end")
        << file
        << write(QStringLiteral("keywords.png"),
                 TestSupport::withChunksAfterHeader(TestSupport::blankPng(1, 1, 8, 0), keywords))
        << pixel;
    QTest::newRow("1 x 1 PNG of 40 zTXt beyond libpng's cap")
        << file << write(QStringLiteral("dropped.png"), TestSupport::pngWithTexts("zTXt", 40, 9000000)) << pixel;
    const QByteArray small = encoded(detailedGrey(8, 8), "png");
    const QString smallTwin = write(QStringLiteral("small.png"), small);
    for (const char *type : {"zTXt", "iTXt"}) {
        const QString path = write(QStringLiteral("small_%1.png").arg(QLatin1String(type)),
                                   TestSupport::withChunksAfterHeader(small, textChunks(type, 7, 7900000)));
        const QByteArray name = QByteArray("8 x 8 PNG of 7 ") + type + " of 7.9 MB";
        QTest::newRow(name.constData()) << file << path << smallTwin;
        QTest::newRow(("stored: " + name).constData()) << stored << path << smallTwin;
        QTest::newRow(("browser: " + name).constData()) << browser << path << smallTwin;
    }
    const QByteArray photo = encoded(detailedGrey(1200, 675), "png");
    const QByteArray longText = TestSupport::pngChunk("tEXt", QByteArray("k\0", 2) + QByteArray(64 << 20, 'a'));
    QTest::newRow("1200 x 675 PNG of a tEXt of 64 MB")
        << file << write(QStringLiteral("long_text.png"), TestSupport::withChunksAfterHeader(photo, longText))
        << write(QStringLiteral("photo.png"), photo);
    // Of a transparent colour at 16 bits: its 8-bit twin.
    QImage bar = filled(64, 32, Qt::black, QImage::Format_RGB32);
    QPainter(&bar).fillRect(8, 12, 48, 8, QColor(40, 40, 40));
    const QString sixteen = write(QStringLiteral("key16.png"),
                                  TestSupport::pngOfSamples(64, 32, 16, 2, samplesOf(bar, 257),
                                                            transparentColour(0, 0, 0)));
    const QString eight = write(QStringLiteral("key8.png"), TestSupport::pngOfSamples(64, 32, 8, 2, samplesOf(bar, 1),
                                                                                       transparentColour(0, 0, 0)));
    QTest::newRow("64 x 32 16-bit colour PNG of a black key") << file << sixteen << eight;
    QTest::newRow("stored: 64 x 32 16-bit colour PNG of a black key") << stored << sixteen << eight;
    QTest::newRow("browser: 64 x 32 16-bit colour PNG of a black key") << browser << sixteen << eight;
}

void TestImgParser::loadsAsItsTwinWithinBounds()
{
    QFETCH(QString, road);
    QFETCH(QString, path);
    QFETCH(QString, twin);
    QVERIFY(!path.isEmpty() && !twin.isEmpty());
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded({road, path}, 60, 4096);
    const TestSupport::ST_BOUNDED_RUN twinRun = TestSupport::runBounded({road, twin}, 60, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QVERIFY2(twinRun.finished, twinRun.output.constData());
    QVERIFY(!run.output.startsWith("refused"));
    QCOMPARE(run.output, twinRun.output);
    QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs))); // hang guard
    QVERIFY2(run.maxRssMb < 150, qPrintable(QString::number(run.maxRssMb)));
}

// The pixels the header counts of a GIF's codes are those Qt's reader makes,
// for every kind of stream it decodes: each frame holds them all, so that
// they are the pixels it paints.
void TestImgParser::gifCodesCountedAsQtDecodes_data()
{
    QTest::addColumn<int>("codeSize");
    QTest::addColumn<QVector<int>>("codes");
    // Past the first sub-block: there Qt's reader takes a code it fails on
    // for no picture at all, beyond it for the end of the picture.
    QVector<int> padding;
    for (int i = 0; i < 400; ++i)
        padding << 4 << 1;
    QTest::newRow("colours, then ever longer entries") << 2 << QVector<int>{4, 0, 6, 7, 8, 9, 1, 2, 5};
    // Code size 2: clear 4, end 5, the first entry 6.
    QTest::newRow("a first code of no colour: one pixel, and an entry of it")
        << 2 << QVector<int>{4, 6, 0, 7, 8, 9, 5};
    QTest::newRow("a first code of no colour, entered later")
        << 2 << QVector<int>{4, 7, 0, 1, 6, 6, 2, 5};
    QTest::newRow("an entry of a first code of no colour, used") << 2 << padding + QVector<int>{4, 6, 0, 6, 1, 5};
    // Codes of 4 bits from the entry 8 on: 12 above the next entry, entered
    // as the fifth code after it.
    QTest::newRow("a code above the next entry, entered later")
        << 2 << QVector<int>{4, 0, 1, 2, 12, 3, 0, 1, 2, 9, 5};
    QTest::newRow("a code above the next entry, used again at once")
        << 2 << padding + QVector<int>{4, 0, 1, 2, 12, 12, 5};
    QTest::newRow("an entry of itself, used") << 2 << padding + QVector<int>{4, 0, 7, 1, 7, 5};
    // Code size 0: clear 1, end 2, the first entry 3, codes of 1 bit at first.
    QTest::newRow("code size 0") << 0 << QVector<int>{1, 0, 0, 3, 4, 5, 6, 0, 2};
    QTest::newRow("code size 0, the last byte's bits read as codes") << 0 << QVector<int>{1, 0, 1, 0};
    QTest::newRow("code size 1") << 1 << QVector<int>{2, 0, 1, 4, 5, 6, 3};
    // Code size 12: codes of 13 bits, no entry ever made.
    QTest::newRow("code size 12") << 12 << QVector<int>{4096, 5, 4100, 7, 8191, 4097};
    QTest::newRow("no clear code at the start, two in a row later")
        << 2 << QVector<int>{0, 1, 6, 4, 4, 2, 3, 6, 5};
    QTest::newRow("the end code within a sub-block") << 2 << QVector<int>{4, 0, 1, 5, 6, 7, 8, 9};
    QTest::newRow("no end code") << 2 << QVector<int>{4, 0, 1, 6, 7, 8};
    QVector<int> full{4, 0};
    for (int i = 0; i < 4090; ++i)
        full << i % 4;
    for (int i = 0; i < 20; ++i)
        full << 4095;
    full << 4 << 3 << 1 << 6 << 5;
    QTest::newRow("a full table, its last entry, a clear code") << 2 << full;
}

void TestImgParser::gifCodesCountedAsQtDecodes()
{
    QFETCH(int, codeSize);
    QFETCH(QVector<int>, codes);
    QByteArray gif = TestSupport::gifOfPictureData(256, 256, TestSupport::gifPictureData(codeSize, codes));
    QBuffer buffer(&gif);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "gif", header));
    QImageReader reader(&buffer, "gif");
    const QImage decoded = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!decoded.isNull());
    qint64 painted = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
        painted += std::count_if(line, line + decoded.width(), [](QRgb p) { return (p & 0xFFFFFF) != 0; });
    }
    QVERIFY(painted > 0);
    QVERIFY(painted < 256 * 256);
    QCOMPARE(header.codePixels, painted);
}

namespace {
QByteArray jpegSegment(int marker, const QByteArray &data)
{
    QByteArray segment("\xff", 1);
    segment += char(marker);
    segment += char((data.size() + 2) >> 8);
    segment += char((data.size() + 2) & 0xFF);
    return segment + data;
}

// A JPEG with the pieces of data in APP1 segments after its JFIF segment,
// one after the other, count empty APP1 segments between each two: Qt's
// reader joins them all into its EXIF data, past the 256th too.
QByteArray jpegWithApp1Pieces(const QByteArray &jpeg, const QList<QByteArray> &pieces, int emptyBetween)
{
    QByteArray segments;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            segments += jpegSegment(0xE1, QByteArray()).repeated(emptyBetween);
        segments += jpegSegment(0xE1, pieces.at(i));
    }
    QByteArray out = jpeg;
    return out.insert(4 + (uchar(jpeg.at(4)) << 8 | uchar(jpeg.at(5))), segments);
}

void putExif(QByteArray &bytes, quint32 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * (bigEndian ? size - 1 - i : i)));
}

// An EXIF header and a TIFF header whose first directory lies firstDirectory
// bytes from the TIFF header.
QByteArray exifHeader(bool bigEndian, quint32 firstDirectory)
{
    QByteArray data("Exif\0\0", 6);
    data += bigEndian ? "MM" : "II";
    putExif(data, 42, 2, bigEndian);
    putExif(data, firstDirectory, 4, bigEndian);
    return data;
}

struct ST_EXIF_ENTRY {
    quint32 tag;
    quint32 type;
    quint32 count;
    quint32 value; // of 16 bits, first in its field
};

// A directory of count entries (those given first, as many as given) and
// the offset of the next one.
QByteArray exifDirectory(bool bigEndian, const QVector<ST_EXIF_ENTRY> &entries, quint32 next, int count = -1)
{
    QByteArray data;
    putExif(data, quint32(count < 0 ? entries.size() : count), 2, bigEndian);
    for (const ST_EXIF_ENTRY &e : entries) {
        putExif(data, e.tag, 2, bigEndian);
        putExif(data, e.type, 2, bigEndian);
        putExif(data, e.count, 4, bigEndian);
        putExif(data, e.value, 2, bigEndian);
        putExif(data, 0, 2, bigEndian);
    }
    putExif(data, next, 4, bigEndian);
    return data;
}

const quint32 EXIF_ORIENTATION = 0x0112;
const quint32 EXIF_SHORT = 3;
} // namespace

// Comments and metadata past the first 256 of their kind are left out
// before the decoder sees them: the picture comes in as its twin without
// them (or as given), turned as its EXIF data say, and engraves as it.
void TestImgParser::jpegMarkersLeftOut_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("twin"); // empty: the file without its empty segments of those kinds
    const QImage stored = detailedGrey(60, 30).convertToFormat(QImage::Format_RGB32);
    const QByteArray turned = TestSupport::jpegWithOrientation(stored, 6);
    const QByteArray progressive = encoded(stored, "jpeg", true);
    const int secondScan = progressive.indexOf("\xff\xda", progressive.indexOf("\xff\xda") + 2);
    QByteArray many = TestSupport::jpegWithMarkers(turned, 0xFE, 1000, "\xff\xe1");
    many = TestSupport::jpegWithMarkers(many, 0xE2, 1000, "\xff\xc0");
    QTest::newRow("1000 comments before its EXIF data, 1000 APP2 after") << many << QSize(30, 60) << QByteArray();
    QTest::newRow("1000 APP1 after its scan") << TestSupport::jpegWithMarkers(turned, 0xE1, 1000, "\xff\xd9")
                                             << QSize(30, 60) << QByteArray();
    QTest::newRow("1000 comments between its scans")
        << TestSupport::jpegWithMarkers(progressive, 0xFE, 1000, progressive.mid(secondScan, 12)) << QSize(60, 30)
        << QByteArray();
    // Left out from the first of the fill bytes before the marker: the stray
    // bytes after it stay bytes the decoder skips.
    const QByteArray comments = TestSupport::jpegWithMarkers(turned, 0xFE, 1000, "\xff\xc0");
    const int frame = comments.indexOf("\xff\xc0");
    QByteArray stray = comments;
    stray.insert(frame, QByteArray("\xff\xff\xff\xfe\0\x04" "ab" "\x12\x34", 10));
    QByteArray withoutStray = comments;
    withoutStray.insert(frame, QByteArray("\xff\xff\xff\xfe\0\x04" "ab", 8));
    QTest::newRow("fill bytes before its 1001st comment, stray bytes after it") << stray << QSize(30, 60)
                                                                              << withoutStray;
    // Its EXIF directory in an APP1 segment of its own, the 302nd: read from
    // the whole file, as Qt's reader reads it where shown all of it.
    const QByteArray plain = encoded(stored, "jpeg");
    const QList<QByteArray> exif{exifHeader(true, 8),
                                 exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)};
    QTest::newRow("its EXIF directory in its 302nd APP1 segment")
        << jpegWithApp1Pieces(plain, exif, 300) << QSize(30, 60) << jpegWithApp1Pieces(plain, exif, 0);
}

void TestImgParser::jpegMarkersLeftOut()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, size);
    QFETCH(QByteArray, twin);
    if (twin.isEmpty()) {
        twin = jpeg;
        for (const char marker : {'\xfe', '\xe1', '\xe2'})
            twin.replace(QByteArray("\xff", 1) + marker + QByteArray("\0\x02", 2), QByteArray());
    }
    QVERIFY(twin.size() < jpeg.size());
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "jpeg", header));
    QVERIFY(!header.leftOut.empty());

    const QString path = TestSupport::writeFile(m_dir.filePath("markers.jpg"), jpeg);
    const QString twinPath = TestSupport::writeFile(m_dir.filePath("twin.jpg"), twin);
    QImage fromFile, fromTwin;
    QVERIFY(ImgParser::readImageFile(path, fromFile));
    QVERIFY(ImgParser::readImageFile(twinPath, fromTwin));
    QCOMPARE(fromFile.size(), size);
    QCOMPARE(fromFile, fromTwin);
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded({QStringLiteral("raster-job"), path}, 60, 4096);
    const TestSupport::ST_BOUNDED_RUN twinRun =
        TestSupport::runBounded({QStringLiteral("raster-job"), twinPath}, 60, 4096);
    QVERIFY2(run.finished && twinRun.finished, run.output.constData());
    QCOMPARE(run.output, twinRun.output);
    QVERIFY2(run.maxRssMb < 100, qPrintable(QString::number(run.maxRssMb)));
}

// Of a JPEG whose EXIF data reach into APP1 segments past the 256th, the
// orientation is what Qt's reader reads from the whole file: the picture
// comes in as its twin whose segments lie together, and which Qt's reader
// is shown whole.
void TestImgParser::exifOrientationOfTheWholeFile_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QSize>("size");
    const QSize asStored(60, 30), turned(30, 60);
    const QVector<ST_EXIF_ENTRY> others{{0x010F, 2, 4, 0}, {0x0110, 2, 4, 0}, {0x011A, 5, 1, 0}};
    for (quint32 orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray name = "orientation " + QByteArray::number(orientation) + ", its directory beyond";
        QTest::newRow(name.constData())
            << QList<QByteArray>{exifHeader(true, 8),
                                 exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, orientation}}, 0)}
            << (orientation >= 5 ? turned : asStored);
    }
    const QByteArray little = exifHeader(false, 8)
        + exifDirectory(false, others + QVector<ST_EXIF_ENTRY>{{EXIF_ORIENTATION, EXIF_SHORT, 1, 8}}, 0);
    QTest::newRow("little-endian, cut within an entry") << QList<QByteArray>{little.left(35), little.mid(35)}
                                                        << turned;
    const QByteArray first = exifDirectory(true, others, 8 + 2 + 12 * 3 + 4);
    QTest::newRow("in its second directory, a segment further")
        << QList<QByteArray>{exifHeader(true, 8), first,
                             exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)}
        << turned;
    QTest::newRow("its directory 100 bytes on")
        << QList<QByteArray>{exifHeader(true, 108) + QByteArray(60, 'x'),
                             QByteArray(40, 'y') + exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 7}}, 0)}
        << turned;
    // Qt's reader joins every APP1, XMP data too.
    const QByteArray xmp("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
    QTest::newRow("an XMP segment between")
        << QList<QByteArray>{exifHeader(true, 8 + xmp.size()), xmp,
                             exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)}
        << turned;
    // Where Qt's reader finds none, or gives up, as stored.
    const auto one = [](const ST_EXIF_ENTRY &entry) {
        return QList<QByteArray>{exifHeader(true, 8), exifDirectory(true, {entry}, 0)};
    };
    QTest::newRow("orientation of type LONG") << one({EXIF_ORIENTATION, 4, 1, 6}) << asStored;
    QTest::newRow("orientation of two values") << one({EXIF_ORIENTATION, EXIF_SHORT, 2, 6}) << asStored;
    QTest::newRow("orientation 9") << one({EXIF_ORIENTATION, EXIF_SHORT, 1, 9}) << asStored;
    QTest::newRow("its directory past the data's end")
        << QList<QByteArray>{exifHeader(true, 5000), exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)}
        << asStored;
    QTest::newRow("its second directory before the first")
        << QList<QByteArray>{exifHeader(true, 8), exifDirectory(true, others, 8),
                             exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)}
        << asStored;
    // An offset near 2^32 lies past the data's end, not, wrapped, at its
    // start, whence 12-byte entries would reach the orientation after the
    // first directory.
    const QByteArray wrapping = exifDirectory(true, others, 0xFFFFFFFA);
    QTest::newRow("its next directory's offset wrapping")
        << QList<QByteArray>{exifHeader(true, 8),
                             wrapping + QByteArray(6, 'p')
                                 + exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0).mid(2, 12)}
        << asStored;
    QTest::newRow("more entries than its data hold")
        << QList<QByteArray>{exifHeader(true, 8), exifDirectory(true, others, 0, 1000)} << asStored;
    QTest::newRow("XMP first") << QList<QByteArray>{xmp, exifHeader(true, 8),
                                                    exifDirectory(true, {{EXIF_ORIENTATION, EXIF_SHORT, 1, 6}}, 0)}
                               << asStored;
}

void TestImgParser::exifOrientationOfTheWholeFile()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QSize, size);
    const QByteArray plain = encoded(detailedGrey(60, 30).convertToFormat(QImage::Format_RGB32), "jpeg");
    QByteArray spread = jpegWithApp1Pieces(plain, pieces, 300);
    const QByteArray twin = jpegWithApp1Pieces(plain, pieces, 0);
    QBuffer buffer(&spread);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "jpeg", header));
    QVERIFY(header.orientation > 0);

    QImage fromSpread, fromTwin;
    QVERIFY(ImgParser::readImageFile(TestSupport::writeFile(m_dir.filePath("spread.jpg"), spread), fromSpread));
    QVERIFY(ImgParser::readImageFile(TestSupport::writeFile(m_dir.filePath("twin.jpg"), twin), fromTwin));
    QCOMPARE(fromTwin.size(), size);
    QCOMPARE(fromSpread, fromTwin);
}

// What the decoder holds of the segments it is shown is counted: its peak
// memory beyond its twin's without them, measured, is within the count.
void TestImgParser::keptSegmentsCountWhatQtHolds_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<QByteArray>("data");
    const int most = 65533;
    QTest::newRow("256 comments of 64 KB") << 0xFE << QByteArray(most, 'a');
    QTest::newRow("256 EXIF segments of 64 KB") << 0xE1 << QByteArray("Exif\0\0", 6) + QByteArray(most - 6, 'a');
    QTest::newRow("256 colour profiles of 64 KB")
        << 0xE2 << QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(most - 14, 'a');
}

void TestImgParser::keptSegmentsCountWhatQtHolds()
{
    QFETCH(int, marker);
    QFETCH(QByteArray, data);
    QByteArray twin = encoded(filled(64, 48, Qt::gray, QImage::Format_RGB32), "jpeg");
    QByteArray jpeg = twin;
    jpeg.insert(jpeg.indexOf("\xff\xc0"), jpegSegment(marker, data).repeated(256));
    const auto counted = [](QByteArray &bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ST_IMG_HEADER header;
        return readImgHeader(&buffer, "jpeg", header) ? header.decoderBytes : qint64(-1);
    };
    const qint64 count = counted(jpeg) - counted(twin);
    QVERIFY(count > 256 * qint64(data.size()));
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded(
        {QStringLiteral("raster-load"), TestSupport::writeFile(m_dir.filePath("segments.jpg"), jpeg)}, 60, 4096);
    const TestSupport::ST_BOUNDED_RUN twinRun = TestSupport::runBounded(
        {QStringLiteral("raster-load"), TestSupport::writeFile(m_dir.filePath("plain.jpg"), twin)}, 60, 4096);
    QVERIFY2(run.finished && twinRun.finished, run.output.constData());
    QCOMPARE(run.output, twinRun.output);
    // Measured in resident pages, with the allocator's own headers and
    // arenas around what the decoder holds: a hundredth of room for them.
    const qint64 held = (run.maxRssKb - twinRun.maxRssKb) * 1024;
    QVERIFY2(held <= count + count / 100, qPrintable(QStringLiteral("%1 MB held, %2 MB counted").arg(held >> 20).arg(count >> 20)));
}

// A picture of 1 bit a pixel is turned and mirrored here as Qt's reader
// would, pixel for pixel, for every orientation a TIFF can give.
void TestImgParser::oneBitTurnIsQtsTurn_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const QSize size : {QSize(37, 23), QSize(130, 7), QSize(1, 1)}) {
            const QByteArray name = "orientation " + QByteArray::number(orientation) + ", "
                + QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
            QTest::newRow(name.constData()) << orientation << size;
        }
    }
}

void TestImgParser::oneBitTurnIsQtsTurn()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    TestSupport::ST_TIFF_PICTURE p;
    p.width = size.width();
    p.height = size.height();
    p.bitsPerSample = 1;
    p.orientation = orientation;
    // Dots without symmetry, and a mark at the first corner.
    QVector<quint16> samples;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            samples << quint16((x * 7 + y * 13) % 5 == 0 || (x < 3 && y < 2));
    QByteArray tiff = TestSupport::tiffPicture(p, samples);
    QBuffer buffer(&tiff);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader qts(&buffer, "tiff");
    qts.setAutoTransform(true);
    const QImage expected = qts.read();
    QVERIFY(!expected.isNull());

    QImage image;
    QVERIFY(ImgParser::readImageFile(TestSupport::writeFile(m_dir.filePath("one_bit.tif"), tiff), image));
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    QCOMPARE(image.colorTable(), expected.colorTable());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelIndex(x, y), expected.pixelIndex(x, y));
}

// What the header reader finds the decoder would do besides holding the
// picture: work that takes seconds, segments it is better not shown, kinds
// its reader decodes wrong.
void TestImgParser::decoderWork_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("costly");
    QTest::addColumn<int>("leftOut"); // segments
    QTest::addColumn<QByteArray>("unread");
    const QByteArray none;
    // Each scan walks every coefficient: 500 scans, fewer of a picture above
    // 4096 x 4096 (500 x 4096^2 / 8000^2 = 131).
    QTest::newRow("JPEG: progressive, 500 scans") << TestSupport::progressiveJpeg(64, 48, 500) << QByteArray("jpeg")
                                                  << QSize() << 0 << none;
    QTest::newRow("JPEG: progressive, 501 scans") << TestSupport::progressiveJpeg(64, 48, 501) << QByteArray("jpeg")
                                                  << QSize(64, 48) << 0 << none;
    QTest::newRow("JPEG: progressive 8000 x 8000, 131 scans") << TestSupport::progressiveJpeg(8000, 8000, 131)
                                                              << QByteArray("jpeg") << QSize() << 0 << none;
    QTest::newRow("JPEG: progressive 8000 x 8000, 132 scans") << TestSupport::progressiveJpeg(8000, 8000, 132)
                                                              << QByteArray("jpeg") << QSize(8000, 8000) << 0
                                                              << none;
    // The first 4091 codes stand for 1 + 2 + ... + 4091 pixels, then 4091
    // each: more than 400 million from the 97,722nd on. The frame's size names it.
    QTest::newRow("GIF: codes of 388 million pixels") << TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 97000)
                                                      << QByteArray("gif") << QSize() << 0 << none;
    QTest::newRow("GIF: codes of 401 million pixels") << TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 100000)
                                                      << QByteArray("gif") << QSize(65535, 65535) << 0 << none;
    QTest::newRow("GIF: one pixel") << TestSupport::gifWithScreen(10, 10) << QByteArray("gif") << QSize() << 0
                                    << none;
    // However the codes start: a few pixels more or fewer than the rows above.
    const struct {
        const char *name;
        TestSupport::EN_GIF_START start;
    } starts[] = {{"a first code of no colour", TestSupport::GIF_START_NO_COLOUR},
                  {"a code above the next entry", TestSupport::GIF_START_ABOVE_NEXT},
                  {"codes of size 0", TestSupport::GIF_START_CODE_SIZE_0}};
    for (const auto &row : starts) {
        QTest::newRow((QByteArray("GIF: codes of 388 million pixels, ") + row.name).constData())
            << TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 97000, row.start) << QByteArray("gif") << QSize() << 0
            << none;
        QTest::newRow((QByteArray("GIF: codes of 401 million pixels, ") + row.name).constData())
            << TestSupport::gifOfLongCodes(1, 1, 65535, 65535, 100000, row.start) << QByteArray("gif")
            << QSize(65535, 65535) << 0 << none;
    }
    const QImage grey = filled(64, 48, Qt::gray, QImage::Format_RGB32);
    const QByteArray jpeg = encoded(grey, "jpeg");
    QTest::newRow("JPEG: 256 comments, all shown") << TestSupport::jpegWithMarkers(jpeg, 0xFE, 256, "\xff\xc0")
                                                   << QByteArray("jpeg") << QSize() << 0 << none;
    QTest::newRow("JPEG: 257 comments, one left out") << TestSupport::jpegWithMarkers(jpeg, 0xFE, 257, "\xff\xc0")
                                                      << QByteArray("jpeg") << QSize() << 1 << none;
    // Of each kind its first 256: the rest of a run is one range.
    QByteArray kinds = TestSupport::jpegWithMarkers(jpeg, 0xFE, 300, "\xff\xc0");
    kinds = TestSupport::jpegWithMarkers(kinds, 0xE1, 300, "\xff\xc0");
    kinds = TestSupport::jpegWithMarkers(kinds, 0xE2, 300, "\xff\xd9");
    QTest::newRow("JPEG: 300 of three kinds") << kinds << QByteArray("jpeg") << QSize() << 3 << none;
    QTest::newRow("JPEG: other application segments, all shown")
        << TestSupport::jpegWithMarkers(jpeg, 0xE3, 1000, "\xff\xc0") << QByteArray("jpeg") << QSize() << 0 << none;
    // Qt's reader takes 16-bit colour as 3 or 4 samples side by side.
    TestSupport::ST_TIFF_PICTURE p;
    p.width = 4;
    p.height = 3;
    p.photometric = 2;
    p.bitsPerSample = 16;
    const QVector<quint16> samples(4 * 3 * 5, 1000);
    const auto tiff = [&p, &samples](int count, bool planar) {
        p.samples = count;
        p.planar = planar;
        return TestSupport::tiffPicture(p, samples);
    };
    QTest::newRow("TIFF: 16-bit RGB side by side") << tiff(3, false) << QByteArray("tiff") << QSize() << 0 << none;
    QTest::newRow("TIFF: 16-bit RGBA side by side") << tiff(4, false) << QByteArray("tiff") << QSize() << 0 << none;
    QTest::newRow("TIFF: 16-bit RGB in planes") << tiff(3, true) << QByteArray("tiff") << QSize() << 0
                                                << QByteArray("16-bit planar TIFF");
    QTest::newRow("TIFF: 16-bit RGB of 5 samples") << tiff(5, false) << QByteArray("tiff") << QSize() << 0
                                                   << QByteArray("16-bit TIFF of 5 samples");
    p.bitsPerSample = 8;
    QTest::newRow("TIFF: 8-bit RGB in planes, read by libtiff") << tiff(3, true) << QByteArray("tiff") << QSize()
                                                                << 0 << none;
}

void TestImgParser::decoderWork()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, costly);
    QFETCH(int, leftOut);
    QFETCH(QByteArray, unread);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, format, header));
    QCOMPARE(header.costlySize, costly);
    QCOMPARE(int(header.leftOut.size()), leftOut);
    // The kind's English text, its number in place.
    QString kind = QString::fromLatin1(header.unreadKind);
    if (kind.contains(QLatin1String("%1")))
        kind = kind.arg(header.unreadNumber);
    QCOMPARE(kind.toLatin1(), unread);
    // What is left out are whole segments of the kinds kept: the file
    // without them still holds its picture, and every segment of those kinds
    // past the 256th.
    if (leftOut == 0)
        return;
    QByteArray shown;
    qint64 at = 0;
    for (const ST_IMG_HEADER::ST_RANGE &range : header.leftOut) {
        QVERIFY(range.start >= at && range.length > 0);
        shown += bytes.mid(int(at), int(range.start - at));
        at = range.start + range.length;
    }
    shown += bytes.mid(int(at));
    int segmentsLeftOut = 0;
    for (const char kind : {'\xfe', '\xe1', '\xe2'}) {
        const QByteArray segment = QByteArray("\xff", 1) + kind + QByteArray("\0\x02", 2);
        QCOMPARE(shown.count(segment), std::min(bytes.count(segment), 256));
        segmentsLeftOut += bytes.count(segment) - shown.count(segment);
    }
    QCOMPARE(bytes.size() - shown.size(), 4 * segmentsLeftOut);
    QCOMPARE(QImage::fromData(shown, "jpeg").size(), QSize(64, 48));
}

// The format the header gives takes at least what Qt's reader decodes a
// TIFF into, and is the same where Qt's reader reads it itself; what libtiff
// decodes for it besides is its strip.
void TestImgParser::tiffHeaderIsWhatQtDecodes_data()
{
    QTest::addColumn<int>("photometric");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("planar");
    const struct {
        int photometric;
        QVector<int> depths;
        int samples;
    } kinds[] = {{0, {1, 2, 4, 8, 16}, 1}, {1, {1, 2, 4, 8, 16}, 1}, {3, {1, 2, 4, 8}, 1},
                 {1, {8, 16}, 2}, {2, {8, 16}, 3}, {2, {8, 16}, 4}};
    for (const auto &kind : kinds) {
        for (const int bits : kind.depths) {
            for (const bool planar : {false, true}) {
                if (planar && (kind.samples == 1 || (kind.photometric == 2 && bits == 16)))
                    continue;
                const QByteArray name = "photometric " + QByteArray::number(kind.photometric) + ", "
                    + QByteArray::number(kind.samples) + " x " + QByteArray::number(bits) + " bits"
                    + (planar ? ", planes" : "");
                QTest::newRow(name.constData()) << kind.photometric << bits << kind.samples << planar;
            }
        }
    }
}

void TestImgParser::tiffHeaderIsWhatQtDecodes()
{
    QFETCH(int, photometric);
    QFETCH(int, bits);
    QFETCH(int, samples);
    QFETCH(bool, planar);
    TestSupport::ST_TIFF_PICTURE p;
    p.width = 37;
    p.height = 23;
    p.photometric = photometric;
    p.bitsPerSample = bits;
    p.samples = samples;
    p.planar = planar;
    QVector<quint16> values;
    for (int i = 0; i < p.width * p.height * samples; ++i)
        values << quint16((i * 2654435761u >> 7) & ((1u << bits) - 1));
    QByteArray tiff = TestSupport::tiffPicture(p, values);
    QBuffer buffer(&tiff);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ST_IMG_HEADER header;
    QVERIFY(readImgHeader(&buffer, "tiff", header));
    const QImage decoded = QImageReader(&buffer, "tiff").read();
    QVERIFY(!decoded.isNull());
    QCOMPARE(header.size, decoded.size());
    const int headerBits = QImage::toPixelFormat(header.format).bitsPerPixel();
    QVERIFY2(headerBits >= decoded.depth(), qPrintable(QString::number(decoded.format())));
    if (header.format != QImage::Format_ARGB32_Premultiplied) {
        QCOMPARE(headerBits, decoded.depth());
        return;
    }
    // Through libtiff: the strip, its rows of all samples.
    QCOMPARE(decoded.depth(), 32);
    QCOMPARE(header.decoderBytes, qint64((p.width * samples * bits + 7) / 8) * p.height);
}

// A BigTIFF, as scanners and GIS software write large pictures, engraves as
// the classic TIFF of the same picture.
void TestImgParser::bigTiffEngravesAsItsClassicTwin()
{
    QImage halves(16, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            halves.scanLine(y)[x] = x < 8 ? 0 : 255;
    const QString classic = TestSupport::writeFile(m_dir.filePath("classic.tif"), TestSupport::greyTiff(halves));
    const QString big = TestSupport::writeFile(m_dir.filePath("big.tif"), TestSupport::greyTiff(halves, true));
    ImgParser fromClassic(THRESHOLD), fromBig(THRESHOLD);
    QVERIFY(fromClassic.loadFile(classic));
    QVERIFY(fromBig.loadFile(big));
    QCOMPARE(fromBig.getSize(), QSizeF(16, 8));
    QCOMPARE(bytesOf(fromBig), bytesOf(fromClassic));
    QCOMPARE(bytesOf(fromBig)[3], 0);
    QCOMPARE(bytesOf(fromBig)[12], 255);
}

namespace {
// What the cut leaves out comes in as this grey; or the whole picture comes
// in, coarser; or the file is refused.
const int WHOLE = -1;
const int REFUSED = -2;
// Where the files are cut, as a share of their bytes.
const double CUT_AT = 0.5;

// The photo with grain, so that a JPEG of it has most of its bytes in its
// scans as a photo's has, in a palette of levels greys (2 to 256), none of
// them pure black, mid grey or white.
QImage greyPhoto(int w, int h, int levels)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < levels; ++i) {
        const int v = 1 + 252 * i / (levels - 1);
        table << (v == 128 ? qRgb(129, 129, 129) : qRgb(v, v, v));
    }
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int grain = int(((quint32(x) * 2654435761u) ^ (quint32(y) * 40503u)) >> 27) - 16;
            line[x] = uchar(qBound(0, photoGrey(x, y, w, h) + grain, 255) * levels / 256);
        }
    }
    return image;
}

Bytes greyBytes(const QImage &image)
{
    std::vector<uchar> grey(size_t(image.width()) * image.height());
    ImgParser::convertToGrey(image, grey.data(), true);
    return Bytes(grey.begin(), grey.end());
}

Bytes rowOf(const Bytes &pixels, int width, int y)
{
    return Bytes(pixels.begin() + ptrdiff_t(y) * width, pixels.begin() + ptrdiff_t(y + 1) * width);
}

// Leaves memory just freed dark, so that a picture that takes rows from it
// without writing them burns there, and differently each time.
void darkenFreedMemory(int bytes, char shade)
{
    QList<QByteArray> blocks;
    for (int i = 0; i < 8; ++i)
        blocks << QByteArray(bytes, shade);
}

QByteArray bmpTopDown(const QImage &image)
{
    QByteArray bmp = encoded(image.mirrored(), "bmp");
    putLittleEndian(bmp, 22, quint32(-image.height()), 4);
    return bmp;
}
} // namespace

// A file cut short (a download or a copy that stopped) comes in as far as it
// can be read.
void TestImgParser::truncatedFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("cutAt"); // bytes kept
    QTest::addColumn<bool>("bottomUp"); // the bottom row is stored first
    QTest::addColumn<int>("rest"); // the grey of what the cut leaves out, WHOLE or REFUSED

    const int w = 160, h = 120;
    const QImage palette = greyPhoto(w, h, 64);
    const QImage picture = palette.convertToFormat(QImage::Format_RGB32);
    const QImage sixteen = greyPhoto(w, h, 16);

    const auto half = [](const QByteArray &file) { return int(file.size() * CUT_AT); };
    const QByteArray png = encoded(picture, "png");
    const QByteArray tiff = encoded(picture, "tiff");
    const QByteArray tiffFirst = TestSupport::tiffDirectoryFirst(picture);
    const QByteArray jpeg = encoded(picture, "jpeg");
    const QByteArray progressive = encoded(picture, "jpeg", true);
    // Within the Huffman table the second scan starts with.
    const int betweenScans = progressive.indexOf("\xff\xc4", progressive.indexOf("\xff\xda") + 2) + 4;
    const QByteArray gif = TestSupport::gifBytes(palette);
    const QByteArray transparentGif = TestSupport::gifBytes(palette, false, 255);
    const QByteArray interlacedGif = TestSupport::gifBytes(palette, true);
    const QByteArray bmp = encoded(picture, "bmp");
    const QByteArray topDown = bmpTopDown(picture);
    const QByteArray bmp64 = encoded(palette, "bmp");
    const QByteArray bmp16 = encoded(sixteen, "bmp");
    const QByteArray bmp2 = encoded(picture.convertToFormat(QImage::Format_Mono), "bmp");
    const QByteArray rle8 = TestSupport::bmpRunLength(palette, 8);
    const QByteArray rle4 = TestSupport::bmpRunLength(sixteen, 4);
    const QByteArray rle8AsIs = TestSupport::bmpRunLength(palette, 8, true);
    const QByteArray rle4AsIs = TestSupport::bmpRunLength(sixteen, 4, true);

    QTest::newRow("PNG") << png << "png" << half(png) << false << REFUSED;
    QTest::newRow("TIFF, its directory last") << tiff << "tif" << half(tiff) << false << REFUSED;
    QTest::newRow("TIFF, its directory first") << tiffFirst << "tif" << half(tiffFirst) << false << REFUSED;
    QTest::newRow("JPEG: the rest grey") << jpeg << "jpg" << half(jpeg) << false << 128;
    QTest::newRow("progressive JPEG: whole") << progressive << "jpg" << half(progressive) << false << WHOLE;
    QTest::newRow("progressive JPEG cut between two scans") << progressive << "jpg" << betweenScans << false
                                                            << REFUSED;
    QTest::newRow("GIF: the rest black") << gif << "gif" << half(gif) << false << 0;
    QTest::newRow("GIF with a transparent colour: the rest blank")
        << transparentGif << "gif" << half(transparentGif) << false << 255;
    QTest::newRow("interlaced GIF: whole") << interlacedGif << "gif" << half(interlacedGif) << false << WHOLE;
    QTest::newRow("BMP: the rest blank") << bmp << "bmp" << half(bmp) << true << 255;
    QTest::newRow("BMP stored top-down") << topDown << "bmp" << half(topDown) << false << 255;
    QTest::newRow("BMP of 64 greys") << bmp64 << "bmp" << half(bmp64) << true << 255;
    QTest::newRow("BMP of 16 greys") << bmp16 << "bmp" << half(bmp16) << true << 255;
    QTest::newRow("BMP of 2 colours") << bmp2 << "bmp" << half(bmp2) << true << 255;
    // Runs of two bytes, from an even offset: cut between a run's count and its colour.
    const auto withinRun = [](const QByteArray &file) {
        const int rowsAt = qFromLittleEndian<quint32>(file.constData() + 10);
        return rowsAt + (int(file.size() * CUT_AT - rowsAt) | 1);
    };
    QTest::newRow("BMP of 64 greys, run-length coded") << rle8 << "bmp" << withinRun(rle8) << true << 255;
    QTest::newRow("BMP of 16 greys, run-length coded") << rle4 << "bmp" << withinRun(rle4) << true << 255;
    QTest::newRow("BMP of 64 greys, run-length coded as they are") << rle8AsIs << "bmp" << half(rle8AsIs)
                                                                   << true << 255;
    QTest::newRow("BMP of 16 greys, run-length coded as they are") << rle4AsIs << "bmp" << half(rle4AsIs)
                                                                   << true << 255;
    QTest::newRow("BMP cut in its palette") << bmp64 << "bmp" << 14 + 40 + 100 << true << REFUSED;
}

void TestImgParser::truncatedFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, suffix);
    QFETCH(int, cutAt);
    QFETCH(bool, bottomUp);
    QFETCH(int, rest);
    const QString completePath = TestSupport::writeFile(m_dir.filePath("complete." + suffix), file);
    const QString cut = TestSupport::writeFile(m_dir.filePath("cut." + suffix), file.left(cutAt));
    QVERIFY(!completePath.isEmpty() && !cut.isEmpty());
    QImage whole;
    QVERIFY(ImgParser::readImageFile(completePath, whole));
    const int w = whole.width(), h = whole.height();

    // Rows that burn where memory left them would burn differently in each load.
    const bool loads = rest != REFUSED;
    darkenFreedMemory(w * h * 4, 0);
    ImgParser first(DITHER);
    QCOMPARE(first.loadFile(cut), loads);
    darkenFreedMemory(w * h * 4, 0x40);
    ImgParser second(DITHER);
    QCOMPARE(second.loadFile(cut), loads);
    QImage image;
    QCOMPARE(ImgParser::readImageFile(cut, image), loads);
    if (!loads)
        return;
    QCOMPARE(image.size(), whole.size());
    QCOMPARE(bytesOf(second), bytesOf(first));

    const Bytes complete = greyBytes(whole);
    const Bytes read = greyBytes(image);
    const int firstStored = bottomUp ? h - 1 : 0;
    const int lastStored = bottomUp ? 0 : h - 1;
    if (rest == WHOLE) {
        // Its last row too, near enough for grain to be all it lacks.
        int difference = 0;
        for (int x = 0; x < w; ++x)
            difference += std::abs(read[size_t(lastStored * w + x)] - complete[size_t(lastStored * w + x)]);
        QVERIFY2(difference <= 12 * w, qPrintable(QString::number(double(difference) / w)));
        return;
    }
    // As far as it was read, the picture; after that, the rest.
    QCOMPARE(rowOf(read, w, firstStored), rowOf(complete, w, firstStored));
    QVERIFY(rowOf(complete, w, lastStored) != Bytes(size_t(w), rest));
    QCOMPARE(rowOf(read, w, lastStored), Bytes(size_t(w), rest));
    if (suffix != QLatin1String("bmp"))
        return;

    // A BMP holds nothing but its pixels and blank, and the blank is not burnt.
    const Bytes engraved = bytesOf(first);
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i] == complete[i])
            continue;
        QCOMPARE(read[i], 255);
        QCOMPARE(engraved[i], 255);
    }
}

// What the runs of a BMP skip (the rest of a row ended early, a jump) is
// left blank, not what the memory held before: whether an index is left that
// no run sets, or the palette has white, or neither.
void TestImgParser::runLengthBmpSkipsPixels_data()
{
    QTest::addColumn<QVector<QRgb>>("palette");
    QTest::addColumn<bool>("everyIndex"); // a first row that sets every index
    QVector<QRgb> noWhite, withWhite;
    for (int i = 0; i < 256; ++i) {
        noWhite << qRgb(i, i, i / 2);
        withWhite << qRgb(255 - i, 255 - i, 255 - i);
    }
    QTest::newRow("two colours") << QVector<QRgb>{qRgb(0, 0, 0), qRgb(100, 100, 100)} << false;
    QTest::newRow("every index used, none white") << noWhite << true;
    QTest::newRow("every index used, one white") << withWhite << true;
}

void TestImgParser::runLengthBmpSkipsPixels()
{
    QFETCH(QVector<QRgb>, palette);
    QFETCH(bool, everyIndex);
    const int w = 256, h = everyIndex ? 3 : 2;
    QImage picture(w, h, QImage::Format_Indexed8);
    picture.setColorTable(palette);
    picture.fill(0);
    const QByteArray headers = TestSupport::bmpRunLength(picture, 8).left(14 + 40 + 4 * palette.size());
    // Bottom row, with everyIndex: indices 0 to 255, as they are, the end of
    // the row. Then 16 of index 0, the end of the row. Top row: a jump 32
    // across, 16 of index 1, the end of the picture.
    QByteArray runs;
    if (everyIndex) {
        for (int half = 0; half < 2; ++half) {
            runs += QByteArray("\x00\x80", 2);
            for (int i = 0; i < 128; ++i)
                runs += char(half * 128 + i);
        }
        runs += QByteArray("\x00\x00", 2);
    }
    runs += QByteArray("\x10\x00" "\x00\x00" "\x00\x02\x20\x00" "\x10\x01" "\x00\x01", 12);
    const QString path = TestSupport::writeFile(m_dir.filePath("skips.bmp"), headers + runs);
    QVERIFY(!path.isEmpty());

    const auto grey = [](QRgb c) { return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5; };
    Bytes expected(size_t(w * h), 255);
    std::fill(expected.begin() + 32, expected.begin() + 48, grey(palette.at(1)));
    std::fill(expected.begin() + w, expected.begin() + w + 16, grey(palette.at(0)));
    for (int x = 0; everyIndex && x < w; ++x)
        expected[size_t(2 * w + x)] = grey(palette.at(x));
    for (const char shade : {0, 0x40}) {
        darkenFreedMemory(w * h * 4, shade);
        QImage image;
        QVERIFY(ImgParser::readImageFile(path, image));
        QCOMPARE(greyBytes(image), expected);
    }
}

void TestImgParser::grey_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("honourAlpha");
    QTest::addColumn<int>("grey");

    QTest::newRow("white") << filled(1, 1, Qt::white) << true << 255;
    QTest::newRow("black") << filled(1, 1, Qt::black) << true << 0;
    QTest::newRow("red") << filled(1, 1, Qt::red) << true << 87;
    QTest::newRow("green") << filled(1, 1, QColor(0, 255, 0)) << true << 127;
    QTest::newRow("blue") << filled(1, 1, Qt::blue) << true << 39;
    QTest::newRow("mixed") << filled(1, 1, QColor(10, 20, 30)) << true << (110 + 320 + 150) / 32;
    QTest::newRow("rgb32") << filled(1, 1, Qt::red, QImage::Format_RGB32) << true << 87;
    QTest::newRow("alpha 254 is white") << filled(1, 1, QColor(0, 0, 0, 254)) << true << 255;
    QTest::newRow("transparent is white") << filled(1, 1, QColor(0, 0, 0, 0)) << true << 255;
    QTest::newRow("premultiplied translucent is white")
        << filled(1, 1, QColor(0, 0, 0, 100), QImage::Format_ARGB32_Premultiplied) << true << 255;
    QTest::newRow("premultiplied opaque")
        << filled(1, 1, Qt::red, QImage::Format_ARGB32_Premultiplied) << true << 87;
    QTest::newRow("indexed") << filled(1, 1, Qt::red).convertToFormat(QImage::Format_Indexed8)
                             << true << 87;
    QTest::newRow("stored data ignores alpha") << filled(1, 1, QColor(255, 0, 0, 254)) << false << 87;
    QTest::newRow("stored premultiplied data ignores alpha")
        << filled(1, 1, QColor(255, 0, 0, 128), QImage::Format_ARGB32_Premultiplied) << false << 87;
}

void TestImgParser::grey()
{
    QFETCH(QImage, image);
    QFETCH(bool, honourAlpha);
    QFETCH(int, grey);
    uchar out = 1;
    ImgParser::convertToGrey(image, &out, honourAlpha);
    QCOMPARE(int(out), grey);
}

void TestImgParser::transparentImageBurnsNothing()
{
    const QString path = save(filled(20, 10, QColor(0, 0, 0, 0)), "clear.png");
    for (int type : {DITHER, THRESHOLD}) {
        ImgParser p(type);
        QVERIFY(p.loadFile(path));
        QCOMPARE(bytesOf(p), Bytes(200, 255));
    }
}

void TestImgParser::dither_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Bytes>("in");
    QTest::addColumn<Bytes>("out");

    // (1,0) gets error 100: right +43, lower-left +18, below +31, lower-right +6;
    // (1,1) then spreads -124 with shares truncated toward zero.
    QTest::newRow("uniform 100") << 3 << Bytes(9, 100) << Bytes{0, 0, 255, 0, 255, 0, 0, 0, 0};
    // Negative errors truncate toward zero: flooring would give another picture.
    QTest::newRow("truncated shares")
        << 5
        << Bytes{200, 160, 120, 160, 90, 140, 160, 200, 140, 200,
                 127, 120, 120, 128, 120, 100, 140, 128, 40, 100}
        << Bytes{255, 255, 0, 255, 0, 0, 255, 255, 0, 255,
                 0, 0, 255, 0, 255, 0, 255, 0, 0, 0};
    QTest::newRow("last row only quantises") << 4 << Bytes(4, 128) << Bytes(4, 255);
    QTest::newRow("one column only quantises") << 1 << Bytes{127, 127, 128} << Bytes{0, 0, 255};
    QTest::newRow("clamped at 255") << 3 << Bytes{0, 127, 255, 255, 255, 255}
                                    << Bytes{0, 0, 255, 255, 255, 255};
}

void TestImgParser::dither()
{
    QFETCH(int, width);
    QFETCH(Bytes, in);
    QFETCH(Bytes, out);
    std::vector<uchar> buf(in.begin(), in.end());
    ImgParser::ditherFloydSteinberg(buf.data(), width, int(buf.size()) / width);
    QCOMPARE(Bytes(buf.begin(), buf.end()), out);
}

void TestImgParser::ditherThroughLoadFile()
{
    const QString path = save(filled(3, 3, QColor(100, 100, 100)), "grey100.png");
    ImgParser p(DITHER);
    QVERIFY(p.loadFile(path));
    QCOMPARE(bytesOf(p), (Bytes{0, 0, 255, 0, 255, 0, 0, 0, 0}));
}

void TestImgParser::threshold_data()
{
    QTest::addColumn<Bytes>("in");
    QTest::addColumn<Bytes>("out");
    QTest::newRow("all black stays black") << Bytes(6, 0) << Bytes(6, 0);
    QTest::newRow("mean 100: 100 leaves, 99 burns") << Bytes{100, 99, 101} << Bytes{255, 0, 255};
    QTest::newRow("mean truncates") << Bytes{1, 2} << Bytes{255, 255};
    QTest::newRow("uniform leaves all") << Bytes(4, 37) << Bytes(4, 255);
}

void TestImgParser::threshold()
{
    QFETCH(Bytes, in);
    QFETCH(Bytes, out);
    std::vector<uchar> buf(in.begin(), in.end());
    ImgParser::binarizeSimpleAverage(buf.data(), int(buf.size()), 1);
    QCOMPARE(Bytes(buf.begin(), buf.end()), out);
    ImgParser::binarizeSimpleAverage(buf.data(), 0, 0); // no pixels: nothing happens
}

void TestImgParser::thresholdThroughLoadFile()
{
    // Mean grey is (0 + 127 + 255 + 255) / 4 = 159: only the black and mid pixels burn.
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(127, 127, 127));
    image.setPixel(2, 0, qRgb(255, 255, 255));
    image.setPixel(3, 0, qRgb(255, 255, 255));
    ImgParser p(THRESHOLD);
    QVERIFY(p.loadFile(save(image, "mean.png")));
    QCOMPARE(bytesOf(p), (Bytes{0, 0, 255, 255}));
}

void TestImgParser::preview()
{
    auto p = TestSupport::rasterParserFromRows({"#..#", "....", "##.."});
    QVERIFY(p);
    QDomDocument doc;
    QVERIFY(doc.setContent(p->getSvgData()));
    const QDomElement svg = doc.documentElement();
    QCOMPARE(svg.tagName(), QStringLiteral("svg"));
    QCOMPARE(svg.attributes().count(), 1);
    QCOMPARE(svg.attribute("viewBox"), QStringLiteral("0 0 4 3"));
    QCOMPARE(svg.childNodes().count(), 1);
    const QDomElement image = svg.firstChildElement();
    QCOMPARE(image.tagName(), QStringLiteral("image"));
    QCOMPARE(image.attribute("x"), QStringLiteral("0"));
    QCOMPARE(image.attribute("y"), QStringLiteral("0"));
    QCOMPARE(image.attribute("width"), QStringLiteral("4"));
    QCOMPARE(image.attribute("height"), QStringLiteral("3"));
    const QString href = image.attribute("xlink:href");
    const QString prefix = QStringLiteral("data:image/png;base64,");
    QVERIFY(href.startsWith(prefix));

    QImage png;
    QVERIFY(png.loadFromData(QByteArray::fromBase64(href.mid(prefix.size()).toLatin1()), "PNG"));
    QCOMPARE(png.size(), QSize(4, 3));
    QCOMPARE(qGray(png.pixel(0, 0)), 0);
    QCOMPARE(qGray(png.pixel(1, 0)), 255);
    QCOMPARE(qGray(png.pixel(1, 2)), 0);

    // The preview renders at its natural size in px.
    QSvgRenderer renderer(p->getSvgData());
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(4, 3));
    QImage shown(4, 3, QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    renderer.render(&painter);
    painter.end();
    QCOMPARE(qGray(shown.pixel(0, 0)), 0);
    QCOMPARE(qGray(shown.pixel(1, 1)), 255);
}

void TestImgParser::projectDataRoundTrip()
{
    QImage image(37, 11, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 20, (x * y) % 256));
    ImgParser loaded(DITHER);
    QVERIFY(loaded.loadFile(save(image, "pattern.bmp")));

    QJsonObject obj;
    loaded.writeData(obj);
    QCOMPARE(obj.keys(), QStringList() << "ImageData");
    QVERIFY(obj.value("ImageData").isString());

    ImgParser back(THRESHOLD); // the type plays no part on this path
    QCOMPARE(back.readData(obj), int(RESULT_OK));
    QCOMPARE(back.getSize(), QSizeF(37, 11));
    QCOMPARE(bytesOf(back), bytesOf(loaded));
}

void TestImgParser::readDataKeepsGreyValues()
{
    QImage image(256, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 256; ++x)
        image.scanLine(0)[x] = uchar(x);
    ImgParser p(DITHER);
    QCOMPARE(p.readData(TestSupport::rasterImageData(image)), 0);
    Bytes expected(256);
    for (int x = 0; x < 256; ++x)
        expected[size_t(x)] = x;
    QCOMPARE(bytesOf(p), expected); // no dithering, no threshold

    // Colour data from other software: the grey formula, no alpha rule.
    QImage colour = filled(2, 1, QColor(255, 0, 0, 0));
    colour.setPixel(1, 0, qRgba(0, 255, 0, 255));
    QCOMPARE(p.readData(TestSupport::rasterImageData(colour)), 0);
    QCOMPARE(bytesOf(p), (Bytes{87, 127}));
}

void TestImgParser::readDataFails_data()
{
    QTest::addColumn<QJsonObject>("obj");

    auto withData = [](const QJsonValue &v) {
        QJsonObject o;
        o.insert(QStringLiteral("ImageData"), v);
        return o;
    };
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        filled(8, 8, Qt::black, QImage::Format_RGB32).save(&b, "JPEG");
    }
    QFile huge(TestSupport::dataDir() + "/raster/huge_declared.png");
    huge.open(QIODevice::ReadOnly);
    const QByteArray hugeBytes = huge.readAll();
    const QByteArray png = TestSupport::pngBytes(filled(8, 8, Qt::black));

    QTest::newRow("missing") << QJsonObject();
    QTest::newRow("not a string") << withData(42);
    QTest::newRow("empty") << withData(QString());
    QTest::newRow("not base64") << withData(QStringLiteral("!!!! this is not an image ????"));
    QTest::newRow("jpeg") << withData(QString::fromLatin1(jpeg.toBase64()));
    QTest::newRow("truncated png") << withData(QString::fromLatin1(png.left(png.size() / 2).toBase64()));
    QTest::newRow("huge declared size") << withData(QString::fromLatin1(hugeBytes.toBase64()));
}

void TestImgParser::readDataFails()
{
    QFETCH(QJsonObject, obj);
    QTest::ignoreMessage(QtCriticalMsg, "\"Failed to load Img\"");
    ImgParser p(DITHER);
    QCOMPARE(p.readData(obj), int(RESULT_LOAD_INVALID_DATA));
    QCOMPARE(p.getSize(), QSizeF(0, 0));
    QVERIFY(p.createGCode(1, 0, 0, 1, 0, 0, {}).isEmpty());
}

void TestImgParser::loadFileFails_data()
{
    QTest::addColumn<QString>("path");

    const QByteArray png = TestSupport::pngBytes(filled(64, 64, Qt::black));
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QTest::newRow("missing file") << m_dir.filePath("nothing-here.png");
    QTest::newRow("text named png") << write("text.png", "just some text, not an image\n");
    QTest::newRow("truncated png") << write("truncated.png", png.left(png.size() / 2));
    QTest::newRow("header only") << write("header.png", png.left(33));
    QTest::newRow("huge declared size") << TestSupport::dataDir() + "/raster/huge_declared.png";
    QTest::newRow("empty file") << write("empty.jpg", QByteArray());
    QTest::newRow("GIF cut before its frame")
        << write("cut.gif", TestSupport::gifWithScreen(100, 100).left(19));
    QTest::newRow("JPEG cut before its first scan") << write("cut.jpg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10));
}

void TestImgParser::loadFileFails()
{
    QFETCH(QString, path);
    ImgParser p(DITHER);
    QVERIFY(!p.loadFile(path));
    QCOMPARE(p.getSize(), QSizeF(0, 0));
    QVERIFY(!p.getImageData());
}

void TestImgParser::copy()
{
    auto source = TestSupport::rasterParserFromRows({"#.#", ".#."});
    QVERIFY(source);
    const ImgParser copy(*source);
    QCOMPARE(copy.getSize(), QSizeF(3, 2));
    QCOMPARE(copy.getDpi(), 90.0);
    QCOMPARE(copy.getType(), int(IMAGE_TYPE_RASTER));
    QCOMPARE(bytesOf(copy), bytesOf(*source));
    QVERIFY(copy.getImageData() != source->getImageData());
    source.reset(); // the copy owns its own pixels
    QCOMPARE(bytesOf(copy), (Bytes{0, 255, 0, 255, 0, 255}));

    const ImgParser empty(DITHER);
    const ImgParser emptyCopy(empty);
    QVERIFY(!emptyCopy.getImageData());
    QCOMPARE(emptyCopy.getSize(), QSizeF(0, 0));
}

QTEST_MAIN(TestImgParser)
#include "tst_imgParser.moc"
