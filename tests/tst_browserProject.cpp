/*
 * Tests the import of browser projects, JSON files with the suffix ksd, into the document and its
 * items. The helpers build the JSON from small parts; tests then load it from a temporary folder
 * through DataManager, or hand it straight to ItemInfo, convertBrowserVector() or SvgPath where no
 * file is needed. Results are read back as millimetres, colour records, pixels, saved JSON and
 * G-code. DataManager is a single shared instance, so init() and cleanup() empty it around each
 * test.
 */
#include "common/browserProject.h"
#include "common/colorParam.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "rasterFixtures.h"
#include "transfer/imgParser.h"
#include "transfer/svgPath.h"

#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString dataUrl(const QImage &image)
{
    return QStringLiteral("data:image/png;base64,") +
           QString::fromLatin1(TestSupport::pngBytes(image).toBase64());
}

// The pixel count plays no part in the placement: the tests expect the size that the canvas object
// gives, not 8 x 4.
QImage blackImage(int w = 8, int h = 4)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

// The worked example's canvas object: 96 dpi, left 96 px, top 48 px,
// 192 x 96 px at scale 0.5 x 1.
QJsonObject canvas(const QString &src, double angle = 0)
{
    // At 96 dpi, 96 px are 25.4 mm. So left is 25.4 and top 12.7; the width is 192 x 0.5 = 96 px,
    // or 25.4 mm, and the height 96 x 1 px, also 25.4 mm.
    return QJsonObject{{"dpi", 96},         {"originLeft", 96},  {"originTop", 48},
                       {"width", 192},      {"height", 96},      {"originScaleX", 0.5},
                       {"originScaleY", 1}, {"angle", angle},
                       {"paths", QJsonArray{QJsonObject{{"src", src}}}}};
}

// Feed, intensity and times are JSON values, so a row can pass a number or a text. An undefined
// feed leaves the key out altogether, which is another case than a feed of 0.
QJsonObject pass(const QJsonValue &feed, const QJsonValue &intensity, const QJsonValue &times,
                 const QList<QPair<QString, bool>> &colors)
{
    QJsonArray list;
    for (const auto &c : colors)
        list.append(QJsonObject{{"hex", c.first}, {"enabled", c.second}});
    QJsonObject p{{"intensity", intensity}, {"processTimes", times}, {"colors", list}};
    if (!feed.isUndefined())
        p.insert("feedrate", feed);
    return p;
}

QJsonObject params(const QString &fileName, const QStringList &colors, const QJsonArray &passes)
{
    return QJsonObject{{"fileName", fileName},
                       {"colors", QJsonArray::fromStringList(colors)},
                       {"passes", passes}};
}

// The two lists belong together by position and must be equally long; badFiles() has two params
// with one object refused.
QJsonObject project(const QJsonArray &params, const QJsonArray &objects)
{
    return QJsonObject{{"params", params}, {"kvxCanvas", QJsonObject{{"objects", objects}}}};
}

// "rrggbb:speed/power/passes" per record.
QString describe(const ItemInfo *item)
{
    // The records stay in list order, so comparing the text checks the burning order as well as
    // the values.
    QStringList parts;
    for (const ColorParam *p : item->getColorParams())
        parts << QStringLiteral("%1:%2/%3/%4")
                     .arg(p->getColor().name().mid(1))
                     .arg(p->getSpeed())
                     .arg(p->getLaserPower())
                     .arg(p->getProcessTimes());
    return parts.join(' ');
}

// Converting pixels to millimetres leaves rounding errors in the last digits, so positions are
// compared with a tolerance, far below what a machine can place.
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }
} // namespace

// The private members are the shared document and a folder that lives as long as the test object.
// Files written by one test stay there for the later ones, so the names must differ where a
// leftover would matter, as "taken.kds" does.
class TestBrowserProject : public QObject
{
    Q_OBJECT
private:
    DataManager *doc = DataManager::instance();
    QTemporaryDir m_dir;
    // One text has spaces after the commas and the other has none; both forms must be read.
    const QStringList redBlue{"rgb(255, 0, 0)", "rgb(0,0,255)"};

    QString write(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when f leaves the scope, so its bytes are on disk before the caller
        // loads the returned path.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QString write(const QString &name, const QJsonObject &obj)
    {
        return write(name, QJsonDocument(obj).toJson());
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        doc->clear();
        // A path and a saved state that no import produces on success, so a load that forgot to
        // replace them would be noticed.
        doc->setProjectPath(QStringLiteral("/before/project.kds"));
        doc->setSaved(true);
    }
    void cleanup() { doc->clear(); }

    void workedExample()
    {
        // Dots inside the name go and the last one splits off the suffix: "my.logo.png" gives
        // "mylogo" and "png". The feed text "500.9" is cut to 500. Blue is disabled in the pass,
        // so it comes last with the template's 3000/100 and 0 times, which keeps it in the list
        // without burning it.
        const QString path = write(
            "sign.ksd",
            project({params("my.logo.png", redBlue,
                            {pass("500.9", 80, 2, {{"#ff0000", true}, {"#0000ff", false}})})},
                    {canvas(dataUrl(blackImage()))}));
        QCOMPARE(doc->loadBrowserProject(path), 0);
        QCOMPARE(doc->getItemList().size(), 1);
        const ItemInfo *item = doc->getItemList().first();
        QCOMPARE(item->getName(), QStringLiteral("mylogo"));
        QCOMPARE(item->getExtension(), QStringLiteral("png"));
        // The picture came out of the project itself, so there is no file on disk to name as its
        // source.
        QCOMPARE(item->getSourcePath(), QString());
        QCOMPARE(item->getParser()->getType(), int(IMAGE_TYPE_RASTER));
        QVERIFY(item->isRotationDisabled());
        QVERIFY(near(item->getPosX(), 25.4));
        QVERIFY(near(item->getPosY(), 12.7));
        QVERIFY(near(item->getWidth(), 25.4));
        QVERIFY(near(item->getHeight(), 25.4));
        QCOMPARE(describe(item), QStringLiteral("ff0000:500/80/2 0000ff:3000/100/0"));
        QCOMPARE(doc->getProjectName(), QStringLiteral("sign"));
        // The import is to be saved under the desktop's own suffix beside the browser file:
        // sign.ksd gives sign.kds. Nothing has been written yet, so the document counts as
        // unsaved.
        QCOMPARE(doc->getProjectPath(), m_dir.filePath("sign.kds"));
        QVERIFY(!doc->isSaved());
    }

    // A pass with one enabled colour makes one record that carries its times. With several
    // colours, the whole sequence is repeated instead and each record burns once, so that the
    // colours alternate. Listed colours that no pass took follow at the end with 3000/100/0.
    void colourAndPassRules_data()
    {
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QJsonArray>("passes");
        QTest::addColumn<QString>("records");
        const QList<QPair<QString, bool>> both{{"#ff0000", true}, {"#0000ff", true}};
        QTest::newRow("two colours, three times")
            << redBlue << QJsonArray{pass(700, 50, 3, both)}
            << "ff0000:700/50/1 0000ff:700/50/1 ff0000:700/50/1 0000ff:700/50/1 ff0000:700/50/1 0000ff:700/50/1";
        // Zero times still make one record per colour, with the pass's own feed and intensity but
        // 0 times.
        QTest::newRow("two colours, no times")
            << redBlue << QJsonArray{pass(700, 50, 0, both)} << "ff0000:700/50/0 0000ff:700/50/0";
        // With two colours a negative count gives no round at all, so both fall to the template
        // values. With one colour, as in the next row, the record is made and its times are raised
        // to 0.
        QTest::newRow("negative times take no colour")
            << redBlue << QJsonArray{pass(700, 50, -2, both)} << "ff0000:3000/100/0 0000ff:3000/100/0";
        QTest::newRow("one colour, negative times")
            << redBlue << QJsonArray{pass(700, 50, -2, {{"#ff0000", true}})}
            << "ff0000:700/50/0 0000ff:3000/100/0";
        // 99 is cut to 30 rounds of two colours, 60 records in all. Blue isn't in the colour list,
        // yet it gets its records from the pass.
        QTest::newRow("two colours, times clamped to 30")
            << QStringList{"rgb(255,0,0)"} << QJsonArray{pass(700, 50, 99, both)}
            << QString("ff0000:700/50/1 0000ff:700/50/1 ").repeated(30).trimmed();
        // Red is switched off and blue isn't named by the pass, so neither gets a record from it.
        QTest::newRow("all disabled")
            << redBlue << QJsonArray{pass(700, 50, 1, {{"#ff0000", false}})}
            << "ff0000:3000/100/0 0000ff:3000/100/0";
        // One colour keeps a single record, so here the limit of 30 shows in its times.
        QTest::newRow("times clamped to 30")
            << QStringList{"rgb(255,0,0)"} << QJsonArray{pass(700, 50, 1000, {{"#ff0000", true}})}
            << "ff0000:700/50/30";
        // Numbers written as texts are read as numbers; a feed that is left out becomes 3000.
        QTest::newRow("missing feed takes the template")
            << QStringList{"rgb(255,0,0)"}
            << QJsonArray{pass(QJsonValue::Undefined, "45", "2", {{"#ff0000", true}})}
            << "ff0000:3000/45/2";
        // A text that isn't a number counts as 0, unlike a feed that is left out.
        QTest::newRow("texts that do not parse")
            << QStringList{"rgb(255,0,0)"} << QJsonArray{pass("fast", "abc", 1, {{"#ff0000", true}})}
            << "ff0000:0/0/1";
        // The feed loses its fraction, 1200.7 to 1200, whereas an intensity of 80.5 given as a
        // number reads as 0. The colour may also be a name.
        QTest::newRow("fractional intensity number")
            << QStringList{"rgb(255,0,0)"} << QJsonArray{pass(1200.7, 80.5, 1, {{"red", true}})}
            << "ff0000:1200/0/1";
        // The records follow the order of the passes, not that of the colour list, where red comes
        // first.
        QTest::newRow("two passes, one colour each")
            << redBlue
            << QJsonArray{pass(100, 10, 1, {{"#0000ff", true}}), pass(200, 20, 2, {{"#ff0000", true}})}
            << "0000ff:100/10/1 ff0000:200/20/2";
        QTest::newRow("nothing") << QStringList() << QJsonArray() << "";
    }

    void colourAndPassRules()
    {
        QFETCH(QStringList, colors);
        QFETCH(QJsonArray, passes);
        QFETCH(QString, records);
        ItemInfo item;
        QCOMPARE(item.setupBrowserData(params("a.png", colors, passes), canvas(dataUrl(blackImage()))), 0);
        QCOMPARE(describe(&item), records);
        // Without a single record the item has nothing to burn, and it must say so.
        if (records.isEmpty())
            QVERIFY(item.hasNoProcess());
    }

    void rotatedPlacement()
    {
        // A vector object: a raster one is never turned.
        const QJsonObject element{
            {"path", QJsonArray{QJsonArray{"M", 0, 0}, QJsonArray{"L", 96, 0}, QJsonArray{"L", 96, 48}}},
            {"visible", true}, {"fill", "none"}, {"stroke", "#ff0000"}, {"strokeWidth", 1},
            {"transformMatrix", QJsonArray{1, 0, 0, 1, 0, 0}}};
        // The source is empty because the line below replaces the paths with the vector element;
        // just the placement of canvas() is used.
        QJsonObject object = canvas(QString(), 90);
        object.insert("paths", QJsonArray{element});
        ItemInfo item;
        QCOMPARE(item.setupBrowserData(params("a.svg", {}, {}), object), 0);
        GraphicsFlexibleFrame *f = item.getFrame();
        QCOMPARE(f->getAngle(), 90.0);
        // Once the frame is turned, its stored position is no longer the corner that the canvas
        // names; that corner comes back through the transform.
        QVERIFY(!near(f->getPosX(), 25.4));
        // The transform is brought up to date in these steps before it is read below.
        f->updateCenter();
        f->updateScale();
        f->applyTransform();
        // The frame's turned top-left corner lies at (left, top).
        const QPointF corner = f->transform().map(QPointF(0, 0));
        QVERIFY(near(corner.x(), 25.4) && near(corner.y(), 12.7));
    }

    // A feed above the panel's 8000 is burnt at 8000, with the run-up of 8000.
    void feedAboveThePanel()
    {
        QGraphicsScene scene(0, 0, 300, 230); // outlives the item, which takes its frame back
        ItemInfo item;
        // The object's feed of 20000 is accepted at the import; the limit shows in the G-code.
        QCOMPARE(item.setupBrowserData(params("a.png", {"rgb(0,0,0)"}, {pass(20000, 100, 1, {{"#000000", true}})}),
                                       canvas(dataUrl(blackImage()))),
                 0);
        item.addToScene(&scene);
        item.createGCode();
        const QStringList job = item.getGCodeList();
        // value() gives an empty text beyond the end, so a job that is too short fails the
        // comparison and doesn't crash.
        QCOMPARE(job.value(1), QStringLiteral("G1F8000\n"));
        QCOMPARE(job.value(4), QStringLiteral("G08X5.00Z0\n"));
    }

    // The rows start from parts that load well and spoil one thing, so a refusal can be traced to
    // that thing.
    void badFiles_data()
    {
        QTest::addColumn<QJsonObject>("file");
        const QString png = dataUrl(blackImage());
        const QJsonObject ok = params("a.png", {}, {});
        QJsonObject noDpi = canvas(png);
        // Lengths are divided by the dpi, so 0 has no usable result.
        noDpi.insert("dpi", 0);
        QJsonObject huge = canvas(png);
        // 1e300 px at 1e-300 dpi would be 1e600 inches, beyond the largest double of about
        // 1.8e308, so the size becomes infinite although both inputs are finite.
        huge.insert("dpi", 1e-300);
        huge.insert("height", 1e300);
        QJsonObject jpeg = canvas(png);
        QByteArray jpegBytes;
        {
            // The buffer writes straight into jpegBytes, which is why it gets a scope of its own
            // that ends before the bytes are used.
            QBuffer b(&jpegBytes);
            b.open(QIODevice::WriteOnly);
            blackImage().save(&b, "JPEG");
        }
        // The bytes are a proper JPEG picture and the address is well formed; it is the type that
        // isn't accepted.
        jpeg.insert("paths", QJsonArray{QJsonObject{{"src", "data:image/jpeg;base64," +
                                                                 QString::fromLatin1(jpegBytes.toBase64())}}});
        QTest::newRow("two params, one object") << project({ok, ok}, {canvas(png)});
        QTest::newRow("dpi 0") << project({ok}, {noDpi});
        // The suffix svg sends the object down the vector way, which has to check the dpi as well.
        QTest::newRow("vector with dpi 0") << project({params("a.svg", {}, {})}, {noDpi});
        QTest::newRow("size not finite") << project({ok}, {huge});
        QTest::newRow("src without comma") << project({ok}, {canvas("no data url")});
        QTest::newRow("jpeg data") << project({ok}, {jpeg});
        // The text has two of the three colour parts. In the list of params this refuses the whole
        // file, while colourTexts() shows the same kind of text in a drawing turned into "none".
        QTest::newRow("short colour text") << project({params("a.png", {"rgb(1, 2)"}, {})}, {canvas(png)});
        QTest::newRow("no paths") << project({ok}, {QJsonObject{{"dpi", 96}}});
        // 8 bytes a pixel: refused before decoding, as a file of it is.
        const QString sixteenBit = QStringLiteral("data:image/png;base64,")
            + QString::fromLatin1(TestSupport::blankPng(10000, 10000, 16, 6).toBase64());
        // Decoded, this picture would take 10,000 x 10,000 x 8 = 800 million bytes.
        QTest::newRow("16-bit PNG declaring 10,000 x 10,000") << project({ok}, {canvas(sixteenBit)});
    }

    void badFiles()
    {
        QFETCH(QJsonObject, file);
        QCOMPARE(doc->loadBrowserProject(write("bad.ksd", file)), int(RESULT_LOAD_INVALID_DATA));
        QVERIFY(doc->getItemList().isEmpty());
        // Untitled: a plain save cannot write an empty project over the one before.
        QCOMPARE(doc->getProjectName(), QString());
        QCOMPARE(doc->getProjectPath(), QString());
        // The document is empty, so there is nothing that a person would have to save.
        QVERIFY(doc->isSaved());
    }

    void missingFile()
    {
        // A file that can't be opened has a result code of its own, but the path of the former
        // project is dropped here as well.
        QCOMPARE(doc->loadBrowserProject(m_dir.filePath("none.ksd")), int(RESULT_LOAD_OPEN_FAILED));
        QCOMPARE(doc->getProjectPath(), QString());
    }

    // None of these holds an object to import, and even a text that isn't JSON counts as an empty
    // project, not as a failed load.
    void emptyProjects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no params") << QByteArray("{\"kvxCanvas\": {\"objects\": []}}");
        QTest::newRow("empty params") << QByteArray("{\"params\": []}");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }

    void emptyProjects()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(doc->loadBrowserProject(write("empty.ksd", bytes)), 0);
        QVERIFY(doc->getItemList().isEmpty());
        // Unlike after a refused file, the empty project gets its name and path and counts as
        // unsaved.
        QCOMPARE(doc->getProjectPath(), m_dir.filePath("empty.kds"));
        QVERIFY(!doc->isSaved());
    }

    void existingTargetStaysUntouched()
    {
        // A desktop project already has the name that the import would take.
        write("taken.kds", QByteArray("my project"));
        const QString path = write("taken.ksd", project({params("a.png", {}, {})}, {canvas(dataUrl(blackImage()))}));
        QCOMPARE(doc->loadBrowserProject(path), 0);
        QCOMPARE(doc->getItemList().size(), 1);
        // The import still succeeds but stays untitled, so a plain save can't write over the
        // project that was there.
        QCOMPARE(doc->getProjectPath(), QString());
        QCOMPARE(doc->getProjectName(), QString());
    }

    void namesAreUnique()
    {
        const QString png = dataUrl(blackImage());
        const QString path = write("two.ksd", project({params("logo.png", {}, {}), params("logo.png", {}, {}),
                                                       params("noext", {}, {})},
                                                      {canvas(png), canvas(png), canvas(png)}));
        QCOMPARE(doc->loadBrowserProject(path), 0);
        // The second "logo.png" gets a number before its suffix. A name without a suffix gets
        // "copied" as one, and the object is then taken as a picture, as the next check shows.
        QCOMPARE(doc->getItemNames(), QStringList({"logo.png", "logo_1.png", "noext.copied"}));
        QCOMPARE(doc->getItemList().at(2)->getParser()->getType(), int(IMAGE_TYPE_RASTER));
    }

    // Grey and transparent pixels are reduced as a loaded file's are.
    void greyImagesAreReduced()
    {
        // 20 x 10 pixels make 200 bytes, one per pixel and without padding. The last row, y = 9,
        // takes the indexes 180 to 199.
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(QColor(100, 100, 100));
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, 9, qRgba(0, 0, 0, 0)); // transparent black row
        ItemInfo item;
        QCOMPARE(item.setupBrowserData(params("a.png", {}, {}), canvas(dataUrl(image))), 0);
        const ImgParser *parser = static_cast<const ImgParser *>(item.getParser());
        QCOMPARE(parser->getWidth(), 20);
        int burn = 0;
        for (int i = 0; i < 200; ++i) {
            const uchar v = parser->getImageData()[i];
            // After the reduction a pixel is either burnt (0) or left blank (255).
            QVERIFY(v == 0 || v == 255);
            burn += (v == 0);
            // The transparent pixels are black underneath; they must come out blank, so the alpha
            // value has to count before the colour does.
            if (i >= 180)
                QCOMPARE(int(v), 255);
        }
        // Of the 180 grey pixels an even dither would burn about 1 - 100/255 = 61 %, or some 109.
        // The bound of 100 leaves room for the pattern.
        QVERIFY(burn > 100); // grey 100 dithers mostly to burn
    }

    // Checks the JSON that a browser object is turned into, field by field. The object and its
    // path carry different strokes and widths, so a value taken from the wrong level shows up.
    void vectorItemObject()
    {
        const QJsonObject element{
            {"path", QJsonArray{QJsonArray{"M", 10, 20}, QJsonArray{"L", 30.5, 40}}},
            {"visible", true},
            {"fill", "none"},
            {"stroke", "#ff0000"},
            {"strokeWidth", 0},
            {"transformMatrix", QJsonArray{1, 0, 0, 1, 5, 0}}};
        const QJsonObject canvasObject{{"dpi", 96}, {"visible", true}, {"fill", "none"},
                                       {"stroke", "#000000"}, {"strokeWidth", 2},
                                       {"paths", QJsonArray{element}}};
        const QJsonObject item = convertBrowserVector(canvasObject);
        QCOMPARE(item.value("ImageType").toInt(), 2);
        const QJsonObject data = item.value("ImageData").toObject();
        QCOMPARE(data.value("MadeBy").toInt(), 8);
        QCOMPARE(data.value("Unit").toInt(), 5);
        QCOMPARE(data.value("Dpi").toDouble(), 96.0);
        QCOMPARE(data.value("KeepAspectRatio").toBool(), true);
        QCOMPARE(data.value("EffectiveAttribute").toArray(),
                 QJsonArray({"g", "path", "circle", "ellipse", "rect", "line", "polyline", "polygon"}));
        // The map holds the stroke of the path; the object's own #000000 doesn't get in.
        QCOMPARE(data.value("ColorMap").toArray(), QJsonArray({QJsonObject{{"Color", "#ff0000"}}}));
        const QJsonObject box = data.value("ViewBox").toObject();
        QCOMPARE(box.value("ViewBox_X").toDouble(), 15.0); // moved by the path's transform
        // The points run from x = 10 to 30.5. Moving them by 5 gives 15 to 35.5, so the left edge
        // changes and the width stays 20.5.
        QCOMPARE(box.value("ViewBox_W").toDouble(), 20.5);
        QCOMPARE(data.value("Width").toDouble(), 20.5);
        QCOMPARE(data.value("Common").toObject().value("Common_StrokeWidth").toDouble(), 2.0);
        const QJsonObject path = data.value("PathList").toArray().first().toObject();
        const QJsonObject common = path.value("Common").toObject();
        // The path gave a width of 0, which becomes 1; the object's 2 stays in the outer block.
        QCOMPARE(common.value("Common_StrokeWidth").toDouble(), 1.0);
        // The matrix entries are numbered from 0, so Transform_4 is the fifth one, the shift in x.
        QCOMPARE(common.value("Common_Transform").toObject().value("Transform_4").toDouble(), 5.0);
        // The source has no dash, and the key is then left out, not written empty.
        QVERIFY(!common.contains("Common_StrokeDash"));
        QCOMPARE(path.value("PathElementList").toArray().size(), 2);
    }

    // A vector object becomes a vector item, whatever the suffix's case.
    void vectorObjects()
    {
        // Three points that span 96 x 48 px, which is 25.4 x 12.7 mm at 96 dpi.
        const QJsonObject element{
            {"path", QJsonArray{QJsonArray{"M", 0, 0}, QJsonArray{"L", 96, 0}, QJsonArray{"L", 96, 48}}},
            {"visible", true},
            {"fill", "none"},
            {"stroke", "rgb(255, 0, 0)"},
            {"strokeWidth", 1},
            {"transformMatrix", QJsonArray{1, 0, 0, 1, 0, 0}}};
        QJsonObject object{{"dpi", 96},         {"originLeft", 0},   {"originTop", 0},
                           {"width", 96},       {"height", 48},      {"originScaleX", 1},
                           {"originScaleY", 1}, {"angle", 0},        {"visible", true},
                           {"paths", QJsonArray{element}}};
        // Both params use the same drawing. The first has an upper-case suffix and a pass, the
        // second neither colours nor passes, so the project also shows that an item without
        // records loads.
        const QString path = write(
            "vector.ksd",
            project({params("Plate.DXF", {"rgb(255, 0, 0)"}, {pass(900, 70, 1, {{"#ff0000", true}})}),
                     params("logo.svg", {}, {})},
                    {object, object}));
        QCOMPARE(doc->loadBrowserProject(path), 0);
        QCOMPARE(doc->getItemList().size(), 2);
        const ItemInfo *item = doc->getItemList().first();
        QCOMPARE(item->getParser()->getType(), int(IMAGE_TYPE_VECTOR));
        // Vector items may be turned, whereas workedExample() finds rotation disabled for a raster
        // one.
        QVERIFY(!item->isRotationDisabled());
        QVERIFY(near(item->getWidth(), 25.4));
        QVERIFY(near(item->getHeight(), 12.7));
        QCOMPARE(item->getParser()->getColors(), QList<QColor>({QColor(255, 0, 0)}));
        QCOMPARE(describe(item), QStringLiteral("ff0000:900/70/1"));
        // Writes the item out again to see that the marks of a browser drawing last beyond the
        // import.
        QJsonObject saved;
        item->writeData(saved);
        QCOMPARE(saved.value("ImageData").toObject().value("MadeBy").toInt(), 8);
        QCOMPARE(saved.value("ImageData").toObject().value("EffectiveAttribute").toArray().size(), 8);
        doc->createGCode();
        // The feed of 900 from the pass has to reach the finished job, so this follows the value
        // from the file to the G-code.
        QVERIFY(doc->getGCodeList().join(QString()).contains(QStringLiteral("G1F900")));
    }

    // The rgb and rgba forms become hex, with the alpha part dropped, and a broken one becomes
    // "none". Other texts pass unchanged, even in their letter case.
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("rgb") << "rgb(255, 0, 0)" << "#ff0000";
        QTest::newRow("rgba") << "rgba(0,0,255,0.5)" << "#0000ff";
        QTest::newRow("broken rgb") << "rgb(1,2)" << "none";
        QTest::newRow("hex stays") << "#00FF00" << "#00FF00";
        QTest::newRow("transparent stays") << "transparent" << "transparent";
        QTest::newRow("empty") << "" << "";
    }

    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(browserColorText(text), stored);
    }

    // Path numbers are rounded to six significant digits, not six decimals: 0.000012345678 becomes
    // 1.23457e-05 and 12.345678 becomes 12.3457. QCOMPARE allows doubles a relative difference of
    // about 1e-12, so unrounded values would fail. The entry that isn't an array is passed over,
    // which leaves two elements.
    void pathNumbersWithSixDigits()
    {
        SvgPath path;
        path.setupBrowserData(QJsonObject(),
                              QJsonArray{QJsonArray{"M", 0.000012345678, 12.345678}, QJsonArray{"L", 1, 2},
                                         QJsonValue("skipped")},
                              96);
        QCOMPARE(path.getElements().size(), 2);
        const QPointF p = path.getElements().first().getEndPoint();
        QCOMPARE(p.x(), 1.23457e-05);
        QCOMPARE(p.y(), 12.3457);
    }
};

QTEST_MAIN(TestBrowserProject)
#include "tst_browserProject.moc"
