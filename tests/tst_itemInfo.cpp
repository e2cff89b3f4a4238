/*
 * Loads artwork into ItemInfo by its different routes (file, project object, browser data, library
 * entry, copy of another item) and checks what the item then holds: name, parser, colour records,
 * frame and G-code. Data-driven cases pair a _data function, which lists rows, with a function of
 * the same name that fetches one row and runs it. Refusals are checked by state, by text and by
 * the absence of a frame. Placement cases add the item to a 300 x 230 scene, where it is fitted,
 * and compare the frame, the drawn preview and the cut path. Test files share one temporary folder
 * and remain there between rows.
 */
#include "common/colorParam.h"
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/vectorImageItem.h"
#include "rasterFixtures.h"
#include "svgLogCapture.h"
#include "testSupport.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"
#include "transfer/svgPath.h"
#include "ui/listedData.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <memory>

using TestSupport::rasterItemObject;
using TestSupport::writePng;

// QtTest runs the private slots in the order they are declared, and each row of a _data function
// makes a fresh call of its test. Items and scenes are locals, so what passes from one test to the
// next is what was written into m_dir.
class TestItemInfo : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests and not cleared between them. A file name used in two rows is
    // overwritten, and a row that needs a missing file must use a name no other row writes, as
    // missing.png does.
    QTemporaryDir m_dir;
    // Speed 1234, power 55 and 2 process times are all different, so a record that mixed up two of
    // these fields would fail the comparisons in namesFromFiles.
    const ColorParam m_template{QColor(Qt::black), 1234, 55, USE_TYPE_CUT, 2};

private slots:
    // A failure here makes QtTest skip the test functions, which would otherwise fail one by one
    // for want of a folder to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The last dot splits off the extension and the dots before it are dropped from the name:
    // my.logo.png gives "mylogo" and "png". The case of the extension is kept, so Star.PNG gives
    // "PNG" and not "png".
    void namesFromFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "logo.png" << "logo" << "png";
        QTest::newRow("dots joined") << "my.logo.png" << "mylogo" << "png";
        QTest::newRow("suffix case kept") << "Star.PNG" << "Star" << "PNG";
        QTest::newRow("jpg") << "photo.jpg" << "photo" << "jpg";
    }

    // Loads a real picture under the given name and checks what setupFile fills in. A copy index
    // of -1 marks an item that is not a copy; copyOfAnItem shows that such an item does not move
    // when it is renamed.
    void namesFromFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QString path = writePng(m_dir.path(), fileName, 30, 20);
        ItemInfo item;
        QCOMPARE(item.setupFile(path, m_template), int(LOAD_STATE_OK));
        QCOMPARE(item.getName(), name);
        QCOMPARE(item.getExtension(), extension);
        QCOMPARE(item.getSourcePath(), path);
        QCOMPARE(item.getCopyIndex(), -1);
        QCOMPARE(item.getParser()->getType(), int(IMAGE_TYPE_RASTER));
        QVERIFY(item.isRotationDisabled());
        QCOMPARE(item.getFrame()->getOwner(), &item);
        // One record per parser colour, from the template.
        QCOMPARE(item.getColorParams().size(), 1);
        // The template's colour and the picture's single parser colour are both black here, so
        // this shows the values carried over but not which of the two the colour came from.
        const ColorParam *p = item.getColorParams().first();
        QCOMPARE(p->getColor(), QColor(Qt::black));
        QCOMPARE(p->getSpeed(), qint16(1234));
        QCOMPARE(p->getLaserPower(), qint16(55));
        QCOMPARE(p->getUseType(), int(USE_TYPE_CUT));
        QCOMPARE(p->getProcessTimes(), qint16(2));
    }

    // Each row gives a file and the refusal it must meet. The same garbage is
    // LOAD_STATE_UNSUPPORTED as notes.txt or README but LOAD_STATE_UNSUPPORTED_FORMAT as
    // garbage.png: the extension is judged first, the content after it. Rows with an empty
    // Japanese text skip the translation check.
    void filesThatFail_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("japanese"); // empty: not looked at
        const QByteArray garbage("not an image");
        QTest::newRow("txt") << "notes.txt" << garbage << int(LOAD_STATE_UNSUPPORTED) << "unsupported file"
                             << QString();
        QTest::newRow("no dot") << "README" << garbage << int(LOAD_STATE_UNSUPPORTED) << "unsupported file"
                                << QString();
        QTest::newRow("missing png") << "missing.png" << QByteArray() << int(LOAD_STATE_LOAD_FAILED)
                                     << "load failed" << QString();
        // Content no reader of the program's takes, whatever its name says.
        QTest::newRow("garbage png") << "garbage.png" << garbage << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                                     << "not an image this program reads"
                                     << QStringLiteral("このプログラムで読める画像ではありません");
        // The first six bytes, the signature, are swapped and the rest still declares 16383 x
        // 16383. The expected state shows that the unknown signature is reported, not the large
        // size.
        QTest::newRow("a GIF of a wrong signature") << "screen.gif"
                                                    << "XIF89a" + TestSupport::gifWithScreen(16383, 16383).mid(6)
                                                    << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                                                    << "not an image this program reads" << QString();
        // A file that may be sound says why it is refused.
        QFile huge(TestSupport::dataDir() + QStringLiteral("/raster/huge_declared.png"));
        // The file is opened in the data function because two rows are built from its bytes: the
        // whole file, and its first half. If it cannot be opened, the function returns here and
        // the rows below are not added.
        QVERIFY(huge.open(QIODevice::ReadOnly));
        const QByteArray hugePng = huge.readAll();
        QTest::newRow("too large") << "huge.png" << hugePng << int(LOAD_STATE_TOO_LARGE)
                                   << "too large to load: 20000 x 20000 pixels"
                                   << QStringLiteral("大きすぎて読み込めません：20000 x 20000 ピクセル");
        // The first half of the same file: its header still declares the huge size, but the data
        // ends early. The state must be load failed, so a damaged file is not reported to the user
        // as merely too large.
        QTest::newRow("cut short: broken, not too large")
            << "cut.png" << hugePng.left(hugePng.size() / 2) << int(LOAD_STATE_LOAD_FAILED) << "load failed"
            << QStringLiteral("読み込みに失敗しました");
        // Content of another format named .png, refused by that format's name.
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        // Returns an empty array if the running Qt has no writer for the format, since the result
        // of save is not looked at here. The loop over the named formats checks for that before it
        // adds a row.
        const auto encoded = [&picture](const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, format);
            return bytes;
        };
        QTest::newRow("an icon named png") << "icon.png" << encoded("ICO") << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                                           << "unsupported image format: ICO"
                                           << QStringLiteral("対応していない画像形式です：ICO");
        const QByteArray svg("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                             "height=\"10\"><rect width=\"5\" height=\"5\"/></svg>\n");
        // The name serves twice: as part of the row's title and as the end of the expected text.
        // The row "XBM" thus expects "unsupported image format: XBM".
        const struct {
            const char *name;
            QByteArray content;
        } named[] = {{"SVG", svg},
                     {"SVGZ", TestSupport::gzipped(svg)},
                     {"XBM", encoded("XBM")},
                     {"WBMP", encoded("WBMP")},
                     {"ICNS", encoded("ICNS")},
                     {"MNG", TestSupport::mngDeclaring(16, 16)},
                     {"XPM", encoded("XPM")},
                     {"PPM", encoded("PPM")},
                     {"PGM", encoded("PGM")},
                     {"PBM", encoded("PBM")},
                     {"WEBP", encoded("WEBP")}};
        for (const auto &row : named) {
            // An empty content means "no file" to filesThatFail. Such a row would write nothing
            // and then read the other.png left by the row before it, so a missing image writer has
            // to stop the test here.
            QVERIFY2(!row.content.isEmpty(), row.name);
            QTest::newRow((QByteArray(row.name) + " named png").constData())
                << QStringLiteral("other.png") << row.content << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                << QStringLiteral("unsupported image format: ") + row.name << QString();
        }
        // Qt's readers take any XML for an SVG, any gzip stream for an SVGZ.
        QTest::newRow("XML named png") << "page.png" << QByteArray("<?xml version=\"1.0\"?><html/>")
                                       << int(LOAD_STATE_UNSUPPORTED_FORMAT) << "not an image this program reads"
                                       << QString();
        // A gzip stream is not enough to be called SVGZ. The text "hello" inside it is no SVG, so
        // the refusal names no format, unlike the SVGZ row above, which packs a real drawing.
        QTest::newRow("gzip of text named png") << "notes.png" << TestSupport::gzipped("hello")
                                                << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                                                << "not an image this program reads" << QString();
        // Picture kinds Qt's reader decodes wrong: named by their kind.
        TestSupport::ST_TIFF_PICTURE planar;
        // The picture needs one 16-bit value per sample: 4 x 3 pixels of 3 samples take the 36
        // values passed below. The struct is changed and used again for the next TIFF row.
        planar.width = 4;
        planar.height = 3;
        planar.photometric = 2;
        planar.bitsPerSample = 16;
        planar.samples = 3;
        planar.planar = true;
        // In words of the user's language, where format names stay as they are.
        QTest::newRow("a 16-bit planar TIFF") << "planar.tif"
                                              << TestSupport::tiffPicture(planar, QVector<quint16>(4 * 3 * 3, 500))
                                              << int(LOAD_STATE_UNSUPPORTED_FORMAT)
                                              << "unsupported image format: 16-bit planar TIFF"
                                              << QStringLiteral("対応していない画像形式です：16ビットのプレーナーTIFF");
        // Turned back to interleaved samples so that the refusal comes from the sample count and
        // not from the planar layout. With 5 samples the data grows to 4 * 3 * 5 = 60 values.
        planar.planar = false;
        planar.samples = 5;
        QTest::newRow("a 16-bit TIFF of 5 samples")
            << "five.tif" << TestSupport::tiffPicture(planar, QVector<quint16>(4 * 3 * 5, 500))
            << int(LOAD_STATE_UNSUPPORTED_FORMAT) << "unsupported image format: 16-bit TIFF of 5 samples"
            << QStringLiteral("対応していない画像形式です：5サンプルの16ビットTIFF");
        // Too large, whichever check sees it first: its scans or its size.
        QTest::newRow("a progressive JPEG of 64,250 x 64,250")
            << "huge.jpg" << TestSupport::progressiveJpeg(64250, 64250, 10) << int(LOAD_STATE_TOO_LARGE)
            << "too large to load: 64250 x 64250 pixels" << QString();
        // At 64 x 48 the picture is tiny, so what gets it refused is the 501 scans. The text still
        // names the pixel size, as it has one wording for this state.
        QTest::newRow("a progressive JPEG of 501 scans")
            << "scans.jpg" << TestSupport::progressiveJpeg(64, 48, 501) << int(LOAD_STATE_TOO_LARGE)
            << "too large to load: 64 x 48 pixels" << QString();
        // Qt's icon reader takes its first bytes for a cursor's: not surely an icon.
        QTest::newRow("a TGA named bmp") << "picture.bmp" << TestSupport::tgaBytes(false)
                                         << int(LOAD_STATE_UNSUPPORTED_FORMAT) << "not an image this program reads"
                                         << QStringLiteral("このプログラムで読める画像ではありません");
    }

    // Beyond the state, this checks that a failed setupFile leaves the item empty: no frame, no
    // parser, no colour records. Callers can therefore tell a refused item by its null frame.
    void filesThatFail()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, japanese);
        const QString path = m_dir.filePath(fileName);
        // For the row without content no file is written, and setupFile meets a path that does not
        // exist.
        if (!content.isEmpty())
            QVERIFY(!TestSupport::writeFile(path, content).isEmpty());
        ItemInfo item;
        QCOMPARE(item.setupFile(path, m_template), state);
        QVERIFY(!item.getFrame());
        QVERIFY(!item.getParser());
        QVERIFY(item.getColorParams().isEmpty());
        // The text may hold a pixel size or a format name that the state number cannot carry, so
        // it is asked of the item that has just failed. loadStateText, by contrast, is static and
        // takes the state alone.
        QCOMPARE(item.loadFailureText(state), text);
        if (japanese.isEmpty())
            return;
        // The item was loaded before the translator was installed, so a Japanese result shows that
        // the sentence is put together when it is asked for and not when the load fails.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEX_QM_DIR) + "/korvex_desktop_ja"));
        QCoreApplication::installTranslator(&translator);
        const QString translated = item.loadFailureText(state);
        // The translator is removed before the comparison because a failing QCOMPARE returns from
        // the function at once. Otherwise the rest of this function's clean-up would be skipped
        // and later rows expect English.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(translated, japanese);
    }

    // States that are no failure (OK, NOT_LOADED) and a number outside the known ones (42) give an
    // empty text, so a caller can show the result without checking the state first.
    void loadStateTexts()
    {
        QCOMPARE(ItemInfo::loadStateText(LOAD_STATE_OK), QString());
        QCOMPARE(ItemInfo::loadStateText(LOAD_STATE_READ_FAILED), QStringLiteral("load failed"));
        QCOMPARE(ItemInfo::loadStateText(LOAD_STATE_NOT_LOADED), QString());
        QCOMPARE(ItemInfo::loadStateText(LOAD_STATE_TOO_SMALL), QStringLiteral("too small"));
        QCOMPARE(ItemInfo::loadStateText(42), QString());
    }

    // Writes an item to a project object and reads it into a second item. The start object asks
    // for an angle of 15 on a raster item, so the trip also shows the angle being dropped.
    void projectObjectRoundTrip()
    {
        ItemInfo item;
        QCOMPARE(item.setup(rasterItemObject("box", QRectF(12.5, 7, 40, 30), 15)), 0);
        // A second record beside the one the object brought. Its 0 process times mean it is not
        // worked, yet it must survive the trip: position 1 is checked for colour, speed, use type
        // and that 0.
        item.getColorParams().append(new ColorParam(QColor("#ff0000"), 500, 20, USE_TYPE_CUT, 0));
        QJsonObject obj;
        item.writeData(obj);
        QCOMPARE(obj.value("ImageType").toInt(), 1);
        // The key is compared in the exact spelling that is written. Reading and writing must
        // agree on it, or the extension would be lost from project files.
        QCOMPARE(obj.value("ImageExtention").toString(), QStringLiteral("png"));
        QVERIFY(obj.value("ImageData").toObject().contains("ImageData"));

        ItemInfo back;
        QCOMPARE(back.setup(obj), 0);
        QCOMPARE(back.getName(), QStringLiteral("box"));
        QCOMPARE(back.getExtension(), QStringLiteral("png"));
        // A project object holds the image data itself, so the item read from it refers to no
        // source file.
        QCOMPARE(back.getSourcePath(), QString());
        QCOMPARE(back.getCopyIndex(), -1);
        QCOMPARE(back.getPosX(), 12.5);
        QCOMPARE(back.getPosY(), 7.0);
        QCOMPARE(back.getWidth(), 40.0);
        QCOMPARE(back.getHeight(), 30.0);
        // A raster item cannot be burnt turned: a stored angle is dropped.
        QCOMPARE(obj.value("Rotation").toDouble(), 0.0);
        QCOMPARE(back.getRotation(), 0.0);
        QVERIFY(back.isRotationDisabled());
        QCOMPARE(back.getColorParams().size(), 2);
        const ColorParam *red = back.getColorParams().at(1);
        QCOMPARE(red->getColor(), QColor("#ff0000"));
        QCOMPARE(red->getSpeed(), qint16(500));
        QCOMPARE(red->getUseType(), int(USE_TYPE_CUT));
        QCOMPARE(red->getProcessTimes(), qint16(0));
        // The casts are unchecked; they hold because ImageType was found to be 1, the raster kind,
        // and both items come from that kind of object.
        const ImgParser *a = static_cast<const ImgParser *>(item.getParser());
        const ImgParser *b = static_cast<const ImgParser *>(back.getParser());
        QCOMPARE(b->getWidth(), a->getWidth());
        // The image data is one byte per pixel, width times height bytes long. As the widths are
        // already known to be equal, differing heights would show as arrays of different length.
        QCOMPARE(QByteArray((const char *)b->getImageData(), b->getWidth() * b->getHeight()),
                 QByteArray((const char *)a->getImageData(), a->getWidth() * a->getHeight()));
    }

    // Each row changes one key of an otherwise good object. A null value stands for "remove the
    // key", so "no kind" and "no height" test absent keys and not keys that hold null.
    void projectObjectsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("state");
        QTest::newRow("kind 7") << "ImageType" << QJsonValue(7) << int(LOAD_STATE_UNSUPPORTED);
        QTest::newRow("no kind") << "ImageType" << QJsonValue() << int(LOAD_STATE_UNSUPPORTED);
        QTest::newRow("bad data") << "ImageData" << QJsonValue(QJsonObject{{"ImageData", "xx"}})
                                  << int(LOAD_STATE_READ_FAILED);
        QTest::newRow("width 0") << "Width" << QJsonValue(0) << int(LOAD_STATE_READ_FAILED);
        QTest::newRow("no height") << "Height" << QJsonValue() << int(LOAD_STATE_READ_FAILED);
        QTest::newRow("negative width") << "Width" << QJsonValue(-3) << int(LOAD_STATE_READ_FAILED);
        // JSON text has no way to write infinity or NaN, so these two rows reach the check through
        // an object built in memory. A size that is not finite and above 0, or a position that is
        // not finite, must not get as far as a frame.
        QTest::newRow("infinite width") << "Width" << QJsonValue(qInf()) << int(LOAD_STATE_READ_FAILED);
        QTest::newRow("NaN x") << "PosX" << QJsonValue(qQNaN()) << int(LOAD_STATE_READ_FAILED);
    }

    void projectObjectsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, state);
        QJsonObject obj = rasterItemObject("x", QRectF(0, 0, 10, 10));
        // Without this branch a null would be inserted under the key and the rows about absent
        // keys would test something else.
        if (value.isUndefined() || value.isNull())
            obj.remove(key);
        else
            obj.insert(key, value);
        ItemInfo item;
        QCOMPARE(item.setup(obj), state);
        QVERIFY(!item.getFrame());
    }

    void copyOfAnItem()
    {
        ItemInfo source;
        QVERIFY(source.setup(rasterItemObject("logo", QRectF(20, 30, 40, 25), 0)) == 0);
        // The centre is brought up to date before copying, because the copy's centre is compared
        // below: 20 + 40 / 2 = 40 and 30 + 25 / 2 = 42.5.
        source.getFrame()->updateCenter();
        ItemInfo copy;
        QCOMPARE(copy.copyFrom(source), 0);
        QCOMPARE(copy.getName(), QStringLiteral("logo"));
        // The first copy gets index 1 while its source stays at -1. Copying itself does not move
        // the item: the geometry below is still that of the source.
        QCOMPARE(copy.getCopyIndex(), 1);
        QVERIFY(copy.getParser() != source.getParser());
        QVERIFY(copy.isRotationDisabled());
        QCOMPARE(copy.getFrame()->getGeometryRect(), QRectF(20, 30, 40, 25));
        QCOMPARE(copy.getFrame()->getCenter(), QPointF(40, 42.5));
        QCOMPARE(copy.getColorParams().size(), 1);
        // The copy has colour records of its own, so a change of speed or power on one item does
        // not reach the other.
        QVERIFY(copy.getColorParams().first() != source.getColorParams().first());

        // A copy's name step moves it 10 mm per renaming; others stay put.
        copy.setName("logo_2", 2);
        QCOMPARE(copy.getCopyIndex(), 2);
        // The copy stood at (20, 30) and was renamed with index 2. It moves by 2 * 10 = 20 mm on
        // both axes, to (40, 50).
        QCOMPARE(copy.getPosX(), 40.0);
        QCOMPARE(copy.getPosY(), 50.0);
        source.setName("logo_1", 1);
        QCOMPARE(source.getPosX(), 20.0);
        // The source has no copy index, so renaming it changes the name but neither takes the
        // index 1 passed in nor moves the item.
        QCOMPARE(source.getCopyIndex(), -1);
    }

    // The area is 300 x 230. Expected rectangles are the unturned frame, as getGeometryRect gives
    // it, even where the fit was decided by the turned outline. Position and size are corrected
    // apart: an item that merely sticks out is moved, and one too large is shrunk with its
    // proportions kept.
    void fittingIntoTheWorkArea_data()
    {
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QRectF>("expected");
        // The width of 600 is twice the area's, so both sides are halved to 300 x 50. The left
        // edge then goes to 0, while the top edge at 10 already fits and stays.
        QTest::newRow("too wide") << QRectF(50, 10, 600, 100) << 0.0 << QRectF(0, 10, 300, 50);
        QTest::newRow("left of the area") << QRectF(-20, 10, 40, 20) << 0.0 << QRectF(0, 10, 40, 20);
        // New artwork lands on the bed itself, not in the margin where a
        // drawing put there is kept.
        QTest::newRow("3 mm left of and above the area")
            << QRectF(-3.3335, -3.3335, 46.667, 46.667) << 0.0 << QRectF(0, 0, 46.667, 46.667);
        QTest::newRow("a hair above the area")
            << QRectF(1.72379, -0.130978, 38.2762, 40.005) << 0.0 << QRectF(1.72379, 0, 38.2762, 40.005);
        // The lower edge is at 220 + 20 = 240, which is 10 past the area, so y drops to 210 and x
        // is left alone.
        QTest::newRow("below the area") << QRectF(10, 220, 40, 20) << 0.0 << QRectF(10, 210, 40, 20);
        QTest::newRow("inside stays") << QRectF(100, 100, 40, 20) << 0.0 << QRectF(100, 100, 40, 20);
        // Exactly as large as the area. The edges count as inside, so nothing is shrunk or moved.
        QTest::newRow("touching the edges") << QRectF(0, 0, 300, 230) << 0.0 << QRectF(0, 0, 300, 230);
        // Fitted as turned, as it is drawn and cut: a tall frame turned a
        // quarter is wide; the unturned frame would fit where this one does not.
        QTest::newRow("turned a quarter past the right edge")
            << QRectF(280, 100, 20, 40) << 90.0 << QRectF(270, 100, 20, 40);
        // Turned about its centre (60, 150), the frame covers 280 x 100 from x = -80 to 200. It is
        // moved right by 80, so x goes from 10 to 90. Judged unturned, its height of 280 would
        // have been shrunk to 230.
        QTest::newRow("turned a quarter, fits wide") << QRectF(10, 10, 100, 280) << 90.0 << QRectF(90, 10, 100, 280);
        // Turned, the frame is 400 wide, so it is scaled by 300 / 400 = 0.75 to 22.5 x 300. The
        // turned outline must fill x = 0 to 300, which puts the centre at 150 and the unturned
        // left edge at 150 - 11.25 = 138.75.
        QTest::newRow("turned, too wide as turned")
            << QRectF(0, 50, 30, 400) << -90.0 << QRectF(138.75, 50, 22.5, 300);
        // A 40 mm square turned by 45 degrees is 40 * sqrt(2), about 56.57, across, so it reaches
        // about 8.28 further out on each side. For the turned outline to start at 0, the unturned
        // corner must lie at 8.28.
        const double corner = 20 * std::sqrt(2.0) - 20; // half the turned square's growth
        QTest::newRow("turned an eighth over the corner")
            << QRectF(-5, -5, 40, 40) << 45.0 << QRectF(corner, corner, 40, 40);
    }

    // A vector drawing is used because a raster item would drop the angle. The drawing's own 60 x
    // 20 size does not matter, as the row's geometry replaces it before addToScene does the
    // fitting.
    void fittingIntoTheWorkArea()
    {
        QFETCH(QRectF, geometry);
        QFETCH(double, angle);
        QFETCH(QRectF, expected);
        // Declared before the item, so the scene outlives it at the end of the function.
        QGraphicsScene scene(0, 0, 300, 230);
        ItemInfo item;
        QCOMPARE(item.setupFile(TestSupport::writeDrawing(m_dir.path(), "fit.svg", 60, 20), m_template), 0);
        item.setPosX(geometry.x());
        item.setPosY(geometry.y());
        item.setWidth(geometry.width());
        item.setHeight(geometry.height());
        item.setRotation(angle);
        item.addToScene(&scene);
        QCOMPARE(item.getFrame()->scene(), &scene);
        // Adding an item also selects it.
        QVERIFY(item.getFrame()->isSelected());
        const QRectF got = item.getFrame()->getGeometryRect();
        QVERIFY2(TestSupport::sameBox(got, expected, 1e-9),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        QVERIFY(item.isInside(scene.sceneRect()));
        item.removeFromScene(&scene);
        QVERIFY(!item.getFrame()->scene());
    }

    // The preview covers exactly the frame, and the frame is what the job
    // cuts, whatever the size in px (not whole pixels here) and the angle.
    void previewCoversWhatIsCut_data()
    {
        QTest::addColumn<QSizeF>("size"); // mm
        QTest::addColumn<double>("angle");
        QTest::newRow("10 mm square") << QSizeF(10, 10) << 0.0;
        QTest::newRow("36 x 26") << QSizeF(36, 26) << 0.0;
        QTest::newRow("200 mm wide") << QSizeF(200, 7.3) << 0.0;
        QTest::newRow("turned 30") << QSizeF(10, 7) << 30.0;
        QTest::newRow("turned a quarter") << QSizeF(123.4, 56.7) << 90.0;
        QTest::newRow("turned back an eighth") << QSizeF(36, 26) << -45.0;
    }

    // Compares three measures of the same artwork: the bounds of the preview, the frame's
    // rectangle carried into the scene, and the bounds of the G-code. The frame is placed directly
    // after addToScene, so the place tested is the one set here and not the one the fit chose.
    void previewCoversWhatIsCut()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, angle);
        QGraphicsScene scene(0, 0, 300, 230);
        ItemInfo item;
        QCOMPARE(item.setupFile(TestSupport::writeDrawing(m_dir.path(), "box.svg", size.width(), size.height()),
                                m_template),
                 0);
        item.addToScene(&scene);
        GraphicsFlexibleFrame *frame = item.getFrame();
        frame->setPosX(60);
        frame->setPosY(80);
        frame->setAngle(angle);
        // The centre is worked out from the new position before the transform is applied; with a
        // centre from the old place the turned rows would be turned about the wrong point.
        frame->updateCenter();
        frame->applyTransform();
        // The base rectangle starts at (0, 0) and has the drawing's size in mm. Place and angle
        // come in through the frame's scene transform below.
        QVERIFY(TestSupport::sameBox(frame->getBaseRect(), QRectF(QPointF(), size), 1e-9));

        const QRectF drawn = frame->getItem()->sceneBoundingRect();
        const QRectF turned = frame->sceneTransform().mapRect(frame->getBaseRect());
        QVERIFY2(TestSupport::sameBox(drawn, turned, 1e-9),
                 qPrintable(QStringLiteral("drawn %1 x %2, frame %3 x %4")
                                .arg(drawn.width()).arg(drawn.height()).arg(turned.width()).arg(turned.height())));
        item.createGCode();
        const QRectF cut = TestSupport::cutBounds(item.getGCodeList());
        // Rounding to hundredths moves a coordinate by up to 0.005, so the tolerance is a little
        // above that. The comparison of preview and frame above has no rounding in it and uses
        // 1e-9.
        QVERIFY2(TestSupport::sameBox(drawn, cut, 0.006), // the job writes hundredths
                 qPrintable(QStringLiteral("drawn %1 x %2, cut %3 x %4")
                                .arg(drawn.width()).arg(drawn.height()).arg(cut.width()).arg(cut.height())));
    }

    // Flush with the edge after a fit, it counts as inside: the work-area check
    // of a save refuses nothing that is shown inside.
    void fittedFlushIsInside()
    {
        QGraphicsScene scene(0, 0, 300, 230);
        ItemInfo item;
        QCOMPARE(item.setupFile(TestSupport::writeDrawing(m_dir.path(), "flush.svg", 35.7, 12.3), m_template), 0);
        // At this place the drawing, turned by 30 degrees, measures about 37.1 x 28.5 and sticks
        // out on the right and at the bottom, so the fit has to bring both edges flush with 300
        // and 230.
        item.setPosX(290);
        item.setPosY(225);
        item.setRotation(30);
        item.addToScene(&scene);
        const QRectF drawn = item.getFrame()->getItem()->sceneBoundingRect();
        QVERIFY2(std::fabs(drawn.right() - 300) < 1e-9 && std::fabs(drawn.bottom() - 230) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2").arg(drawn.right()).arg(drawn.bottom())));
        QVERIFY(item.isInside(scene.sceneRect()));
        // An area just 0.001 mm narrower refuses the item, so whatever isInside allows for
        // rounding errors is smaller than that.
        QVERIFY(!item.isInside(QRectF(0, 0, 299.999, 230)));
    }

    // An item has no process when no record of it has a process count above 0, which includes an
    // item without records. One record with a count is enough to make the answer false.
    void noProcess()
    {
        ItemInfo item;
        QVERIFY(item.hasNoProcess()); // no records at all
        QCOMPARE(item.setup(rasterItemObject("x", QRectF(0, 0, 10, 10))), 0);
        QVERIFY(!item.hasNoProcess());
        item.getColorParams().first()->setProcessTimes(0);
        // Speed 3000 and power 100 are set here to show that they do not count: with 0 process
        // times the record is still no process.
        item.getColorParams().append(new ColorParam(QColor(Qt::red), 3000, 100, 0, 0));
        QVERIFY(item.hasNoProcess());
    }

    // The item hands its frame's six numbers and its own records to the parser.
    void gCodeThroughTheParser()
    {
        QGraphicsScene scene(0, 0, 300, 230);
        ItemInfo item;
        // 3 x 2 px is below the 5 mm minimum, so the unscaled frame is 5 x 5 mm.
        QCOMPARE(item.setup(rasterItemObject("x", QRectF(10, 20, 5, 5), 0, 3, 2)), 0);
        item.addToScene(&scene);
        item.createGCode();
        const QStringList lines = item.getGCodeList();
        // The position in the third line is the item's own (10, 20). The first 13 lines are
        // compared word for word; the fourteenth is covered just by the count below.
        QCOMPARE(lines.mid(0, 13),
                 QStringList({"S0\n", "G1F3000\n", "G00X10.00Y20.00\n", "G08P0.2822\n",
                              "G08X5.00Z0\n", "G08N0\n", "S255\n", "G8 R0\n", "G8 D111\n",
                              "G8 N0\n", "G8 R1\n", "G8 D111\n", "G8 N0\n"}));
        QCOMPARE(lines.size(), 14);
    }

    // Whatever a raster item is read from, the preview, the frame and the job
    // agree on an upright, unmirrored image.
    void rasterNeverTurned_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QString>("pitch");
        // Browser objects: 192 x 96 px at 96 dpi, at (96, 48) px.
        const QRectF browserFrame(25.4, 12.7, 50.8, 25.4);
        // The pitch is the frame's width divided by the picture's pixels: 50.8 mm over 80 pixels
        // is 0.6350. The four browser rows expect the same frame, because angle and mirroring are
        // dropped and not worked into the position.
        QTest::newRow("browser angle 90") << true << 90.0 << 1.0 << browserFrame << "0.6350";
        QTest::newRow("browser mirrored") << true << 0.0 << -1.0 << browserFrame << "0.6350";
        QTest::newRow("browser angle 30") << true << 30.0 << 1.0 << browserFrame << "0.6350";
        QTest::newRow("browser upright") << true << 0.0 << 1.0 << browserFrame << "0.6350";
        // The same rule for a project object: 40 mm over 80 pixels gives a pitch of 0.5000.
        QTest::newRow("project Rotation 180") << false << 180.0 << 1.0 << QRectF(10, 20, 40, 20) << "0.5000";
    }

    void rasterNeverTurned()
    {
        QFETCH(bool, browser);
        QFETCH(double, angle);
        QFETCH(double, scaleX);
        QFETCH(QRectF, frame);
        QFETCH(QString, pitch);
        // Created before the item is set up, so that the message about a dropped angle, logged
        // during the load, is caught.
        SvgLogCapture log;
        QGraphicsScene scene(0, 0, 300, 230);
        ItemInfo item;
        if (browser) {
            // The picture has 80 x 40 pixels while the canvas shows it at 192 x 96, so size and
            // pitch must come from the canvas size and its dpi: 192 / 96 * 25.4 = 50.8 mm.
            QImage image(80, 40, QImage::Format_ARGB32);
            image.fill(Qt::black);
            const QString src = QStringLiteral("data:image/png;base64,")
                                + QString::fromLatin1(TestSupport::pngBytes(image).toBase64());
            const QJsonObject canvas{{"dpi", 96},          {"originLeft", 96},   {"originTop", 48},
                                     {"width", 192},       {"height", 96},       {"originScaleX", scaleX},
                                     {"originScaleY", 1},  {"angle", angle},
                                     {"paths", QJsonArray{QJsonObject{{"src", src}}}}};
            const QJsonObject params{{"fileName", "a.png"}, {"colors", QJsonArray{"rgb(0,0,0)"}},
                                     {"passes", QJsonArray{QJsonObject{
                                                    {"feedrate", 3000}, {"intensity", 100}, {"processTimes", 1},
                                                    {"colors", QJsonArray{QJsonObject{{"hex", "#000000"},
                                                                                      {"enabled", true}}}}}}}};
            QCOMPARE(item.setupBrowserData(params, canvas), 0);
        } else {
            QCOMPARE(item.setup(rasterItemObject("a", frame, angle, 80, 40)), 0);
        }
        // The message must appear once when an angle or a mirroring was dropped, and not at all
        // for the upright row, so an ordinary picture causes no notice.
        const bool dropped = angle != 0.0 || scaleX < 0;
        QCOMPARE(log.messages()
                     .filter(QStringLiteral("Raster item a.png cannot be rotated or mirrored; it is placed upright."))
                     .size(),
                 dropped ? 1 : 0);

        item.addToScene(&scene);
        QCOMPARE(item.getRotation(), 0.0);
        QVERIFY(std::fabs(item.getPosX() - frame.x()) < 1e-9 && std::fabs(item.getPosY() - frame.y()) < 1e-9);
        QVERIFY(std::fabs(item.getWidth() - frame.width()) < 1e-9);
        QVERIFY(std::fabs(item.getHeight() - frame.height()) < 1e-9);
        // The preview lies in the frame, upright.
        QGraphicsItem *preview = nullptr;
        // dynamic_cast gives null for children of another type. If no preview is among them the
        // pointer stays null, which the check after the loop reports before it is used.
        for (QGraphicsItem *child : item.getFrame()->childItems()) {
            if (dynamic_cast<VectorImageItem *>(child))
                preview = child;
        }
        QVERIFY(preview);
        const QRectF drawn = preview->sceneBoundingRect();
        QVERIFY2(std::fabs(drawn.left() - frame.left()) < 1e-6 && std::fabs(drawn.top() - frame.top()) < 1e-6
                     && std::fabs(drawn.width() - frame.width()) < 1e-6
                     && std::fabs(drawn.height() - frame.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width())
                                .arg(drawn.height())));
        QVERIFY(item.isInside(QRectF(0, 0, 300, 230)));
        // The head starts at the preview's top-left corner, dots a positive pitch apart.
        item.createGCode();
        // value() returns an empty string for an index past the end, so a job that is too short
        // fails the comparisons below and does not read outside the list.
        const QStringList job = item.getGCodeList();
        QCOMPARE(job.value(2), QStringLiteral("G00X%1Y%2\n").arg(frame.x(), 0, 'f', 2).arg(frame.y(), 0, 'f', 2));
        QCOMPARE(job.value(3), "G08P" + pitch + "\n");
    }

    void vectorItems_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("colours");
        QTest::newRow("svg in capitals") << "Star.SVG" << "SVG" << 2;
        QTest::newRow("dxf") << "box.dxf" << "dxf" << 1;
    }

    // Takes a vector file through three steps: loading, copying, and a trip through a project
    // object. In contrast to raster items, rotation stays enabled, also on the copy.
    void vectorItems()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QFETCH(int, colours);
        const QString path = m_dir.filePath(fileName);
        // QFile::copy does not overwrite an existing file, so a leftover of the same name has to
        // go first.
        QFile::remove(path);
        // The stored sample has a lower-case name and is copied under the row's spelling, so
        // Star.SVG tests that the extension is recognised in capitals and kept as written.
        QVERIFY(QFile::copy(TestSupport::dataDir() + "/document/" + fileName.toLower(), path));
        ItemInfo item;
        QCOMPARE(item.setupFile(path, m_template), 0);
        QCOMPARE(item.getExtension(), extension);
        QCOMPARE(item.getParser()->getType(), int(IMAGE_TYPE_VECTOR));
        QVERIFY(!item.isRotationDisabled());
        QCOMPARE(item.getColorParams().size(), colours);
        QCOMPARE(item.getColorParams().first()->getSpeed(), qint16(1234));
        // Placed at the parser's origin, sized to the artwork.
        QCOMPARE(item.getPosX(), item.getParser()->getOrigin().x());
        QCOMPARE(item.getPosY(), item.getParser()->getOrigin().y());

        ItemInfo copy;
        QCOMPARE(copy.copyFrom(item), 0);
        const ParserCore *a = item.getParser();
        const ParserCore *b = copy.getParser();
        // The copy owns a parser of its own, so the comparisons that follow look at copied values
        // and not at one object twice.
        QVERIFY(a != b);
        QCOMPARE(b->getType(), int(IMAGE_TYPE_VECTOR));
        QCOMPARE(b->getOrigin(), a->getOrigin());
        QCOMPARE(b->getSize(), a->getSize());
        QCOMPARE(b->getDpi(), a->getDpi());
        QCOMPARE(b->getColors(), a->getColors());
        QVERIFY(!copy.isRotationDisabled());

        // Through a project object and back.
        QJsonObject obj;
        item.writeData(obj);
        ItemInfo back;
        QCOMPARE(back.setup(obj), 0);
        QCOMPARE(back.getParser()->getColors(), a->getColors());
        QCOMPARE(back.getWidth(), item.getWidth());
    }

    // The frame takes the curves' exact box: here the extremes lie between
    // the end points, where the derivative has no t^2 term.
    void curveBoxGivesTheFrame_data()
    {
        QTest::addColumn<QByteArray>("d");
        QTest::addColumn<QRectF>("frame");
        // x runs 10, 50, 10, so at t = 0.5 it peaks at 10 / 4 + 50 / 2 + 10 / 4 = 30, a width of
        // 20. Taking the control point as part of the box would give 40.
        QTest::newRow("symmetric quadratic") << QByteArray("M10,10 Q50,25 10,40") << QRectF(10, 10, 20, 30);
        // x runs 10, 40, 40, 10, so at t = 0.5 it is (10 + 3 * 40 + 3 * 40 + 10) / 8 = 32.5, a
        // width of 22.5.
        QTest::newRow("symmetric cubic") << QByteArray("M10,10 C40,10 40,40 10,40") << QRectF(10, 10, 22.5, 30);
    }

    // The view box of 100 units covers 100 mm, so one path unit is one millimetre and the item's
    // position and size can be compared with the path's numbers directly.
    void curveBoxGivesTheFrame()
    {
        QFETCH(QByteArray, d);
        QFETCH(QRectF, frame);
        const QString path = m_dir.filePath(QStringLiteral("curve.svg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\""
                " viewBox=\"0 0 100 100\"><path d=\"" + d + "\" fill=\"none\" stroke=\"#000\"/></svg>");
        // Closed before loading, so the buffered text is on disk when setupFile opens the same
        // path.
        f.close();
        ItemInfo item;
        QCOMPARE(item.setupFile(path, m_template), 0);
        const QRectF got(item.getPosX(), item.getPosY(), item.getWidth(), item.getHeight());
        QVERIFY2(std::fabs(got.x() - frame.x()) < 1e-9 && std::fabs(got.y() - frame.y()) < 1e-9
                     && std::fabs(got.width() - frame.width()) < 1e-9
                     && std::fabs(got.height() - frame.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    // Turns a raster object into one of the vector kind with an empty path list. A vector item
    // without paths has nothing to place or cut and is refused as unreadable.
    void vectorProjectObjectWithoutPaths()
    {
        QJsonObject obj = rasterItemObject("x", QRectF(0, 0, 10, 10));
        obj.insert("ImageType", 2);
        obj.insert("ImageData", QJsonObject{{"PathList", QJsonArray()}});
        ItemInfo item;
        QCOMPARE(item.setup(obj), int(LOAD_STATE_READ_FAILED));
    }

    // Builds a library entry from a parser's written data, then an item from that entry. The entry
    // supplies the name and the artwork, the template the settings.
    void libraryEntry()
    {
        ItemInfo source;
        QCOMPARE(source.setupFile(TestSupport::dataDir() + "/document/star.svg", m_template), 0);
        QJsonObject data;
        source.getParser()->writeData(data);
        LibraryListedData entry("Star", "Shapes");
        entry.loadData(QJsonObject{{"ImageData", data}});
        QVERIFY(!entry.getIcon().isNull());
        QVERIFY(entry.getIcon().width() <= 40 && entry.getIcon().height() <= 40);

        // An artwork far larger than the icon still gives a 40 px icon, drawn
        // at that size rather than through a pixmap of its own size.
        SvgPath huge;
        // The artwork is twice as wide as high, so the longer side is brought to 40 px and the
        // other follows: 100000 * 40 / 200000 = 20.
        huge.loadPath(QStringLiteral("M 0 0 L 200000 100000"), SVG_UNIT_NONE, 90);
        QJsonObject hugePath;
        huge.writeJson(hugePath);
        // A copy of the star's data in which the path list alone is replaced, so the entry differs
        // from the first one just in its artwork.
        QJsonObject hugeData = data;
        hugeData.insert("PathList", QJsonArray{hugePath});
        LibraryListedData large("Huge", "Shapes");
        large.loadData(QJsonObject{{"ImageData", hugeData}});
        QCOMPARE(large.getIcon().size(), QSize(40, 20));

        ItemInfo item;
        QCOMPARE(item.setupLibrary(&entry, m_template), 0);
        QCOMPARE(item.getName(), QStringLiteral("Star"));
        // There is no file whose suffix could be used, so the item carries the fixed word
        // "Library" as its extension and an empty source path.
        QCOMPARE(item.getExtension(), QStringLiteral("Library"));
        QCOMPARE(item.getSourcePath(), QString());
        // The item gets its own parser and does not borrow the entry's, so working on the item
        // leaves the library entry as it was.
        QVERIFY(item.getParser() != entry.getParser());
        QCOMPARE(item.getColorParams().size(), 2);
        QCOMPARE(item.getColorParams().at(1)->getColor(), QColor("#0000ff"));
    }

    void moveDetail()
    {
        ItemInfo item;
        QCOMPARE(item.setup(rasterItemObject("x", QRectF(0, 0, 10, 10))), 0);
        ColorParam *first = item.getColorParams().first();
        item.getColorParams().append(new ColorParam(QColor(Qt::red)));
        // Moves the record at index 0 to index 1. The pointer itself is found at the new place, so
        // records are reordered and not copied, and pointers held elsewhere stay good.
        item.moveDetail(0, 1);
        QCOMPARE(item.getColorParams().at(1), first);
        item.moveDetail(0, 5); // out of range: nothing
        QCOMPARE(item.getColorParams().at(1), first);
    }
};

// Graphics items, pixmaps and translators need an application object, which this macro creates
// before it runs the class. The moc output is included after it because a Q_OBJECT class declared
// in a .cpp file must be visible to that code.
QTEST_MAIN(TestItemInfo)
#include "tst_itemInfo.moc"
