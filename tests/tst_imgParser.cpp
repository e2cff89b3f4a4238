#include "boundedRun.h"
#include "common/colorParam.h"
#include "common/resultCode.h"
#include "rasterFixtures.h"
#include "testSupport.h"
#include "transfer/imgParser.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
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
    void declaredTooLarge_data();
    void declaredTooLarge();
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
    QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs)));
    QVERIFY2(run.maxRssMb < 1200, qPrintable(QString::number(run.maxRssMb)));
}

void TestImgParser::oversizedFileRefusedBeforeDecoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("PNG declaring 20,000 x 20,000") << QStringLiteral("huge_declared.png");
    // 211 bytes declaring 786,653 x -256 pixels: rows stored top-down.
    QTest::newRow("top-down BMP") << QStringLiteral("topdown_786653x256.bmp");
}

void TestImgParser::oversizedFileRefusedBeforeDecoding()
{
    QFETCH(QString, file);
    // Decoding either would take most of a gigabyte before any check after it.
    const TestSupport::ST_BOUNDED_RUN run = TestSupport::runBounded(
        {QStringLiteral("raster-load"), TestSupport::dataDir() + QStringLiteral("/raster/") + file}, 60, 4096);
    QVERIFY2(run.finished, run.output.constData());
    QCOMPARE(run.output.trimmed(), QByteArray("refused"));
    QVERIFY2(run.wallMs < 10000, qPrintable(QString::number(run.wallMs)));
    QVERIFY2(run.maxRssMb < 300, qPrintable(QString::number(run.maxRssMb)));
}

void TestImgParser::declaredTooLarge_data()
{
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("unknown") << QSize() << false;
    QTest::newRow("at the limit") << QSize(10000, 10000) << false;
    QTest::newRow("one row over") << QSize(10000, 10001) << true;
    QTest::newRow("negative height") << QSize(786653, -256) << true;
    QTest::newRow("negative width") << QSize(-786653, 256) << true;
    QTest::newRow("both sides the most negative int") << QSize(INT_MIN, INT_MIN) << true;
    QTest::newRow("small top-down") << QSize(100, -100) << false;
}

void TestImgParser::declaredTooLarge()
{
    QFETCH(QSize, declared);
    QFETCH(bool, tooLarge);
    QCOMPARE(ImgParser::declaredTooLarge(declared), tooLarge);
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
