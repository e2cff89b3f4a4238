/*
 * Checks that PresetLoader fills the library and material list models from JSON preset files and
 * returns the right code. The helpers build the JSON piece by piece, dataFolder() writes it to a
 * new folder, and the tests load that folder and read the result back through the model's roles.
 * The material tests must set the laser type in the shared SysParam before loading, since it
 * selects the table entry. The last tests load the shipped presets instead, and also turn library
 * entries into work-area items.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "testSupport.h"
#include "transfer/svgParser.h"
#include "ui/libraryListModel.h"
#include "ui/listedData.h"
#include "ui/materialListModel.h"
#include "ui/presetLoader.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The "ImageData" object of an SVG text, as the program writes it.
QJsonObject imageData(const QByteArray &svg)
{
    // The parser reads from a path, so the text goes through a file in a folder that is deleted
    // when the function returns.
    QTemporaryDir dir;
    const QString path = dir.path() + "/art.svg";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(svg);
    // Closing writes out the buffered text; without it the parser could find an empty or partial
    // file.
    f.close();
    SvgParser parser;
    // Artwork that does not parse gives an empty object.
    if (!parser.loadFile(path))
        return QJsonObject();
    QJsonObject data;
    parser.writeData(data);
    return data;
}

// Format 'f' without decimals writes 2e6 as 2000000 and not as 2e+06. The stroke is a tenth of the
// width, so it survives shrinking: at an icon width of 40 pixels it is about 4 pixels wide at any
// declared size.
QByteArray rectSvg(double w, double h)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"%1\" "
                          "height=\"%2\" fill=\"none\" stroke=\"#000000\" stroke-width=\"%3\"/></svg>")
        .arg(w, 0, 'f', 0)
        .arg(h, 0, 'f', 0)
        .arg(w / 10, 0, 'f', 0)
        .toUtf8();
}

// A null string leaves its key out altogether, which is how the tests build elements that lack a
// language or the plain text.
QJsonObject texts(const QString &key, const QString &ja, const QString &en, const QString &plain)
{
    QJsonObject o;
    if (!ja.isNull())
        o.insert(key + "_ja", ja);
    if (!en.isNull())
        o.insert(key + "_en", en);
    if (!plain.isNull())
        o.insert(key, plain);
    return o;
}

// Where both objects have a key, the value from b wins. The first argument is taken by value, so
// the caller's object stays as it was.
QJsonObject merged(QJsonObject a, const QJsonObject &b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// The static is set on the first call, so the SVG is written and parsed once and later calls share
// the result.
QJsonObject smallArt()
{
    static const QJsonObject data = imageData(rectSvg(10, 10));
    return data;
}

// A library element whose name and tag carry their language in the text.
QJsonObject libraryElement(const QString &name, const QString &tag, const QJsonObject &data = smallArt())
{
    // For the name "a" this writes ImageName_ja "a-ja", ImageName_en "a-en" and ImageName "a", so
    // the text shown in the list reveals which key the loader chose.
    QJsonObject e = merged(texts("ImageName", name + "-ja", name + "-en", name),
                           texts("AttributionTag", tag + "-ja", tag + "-en", tag));
    e.insert("ImageData", data);
    return e;
}

// The arguments are raw JSON values and not ints, so that a test can also pass a fraction or a
// text. The key spellings belong to the file format: materialValues() gets its pass counts through
// "ProccessTimes".
QJsonObject paramObject(const QJsonValue &speed, const QJsonValue &power, const QJsonValue &passes)
{
    return QJsonObject{{"Speed", speed}, {"LaserPower", power}, {"ProccessTimes", passes}};
}

QJsonObject materialElement(const QString &name, const QString &tag, const QJsonValue &thick,
                            const QJsonObject &engrave, const QJsonObject &cut)
{
    QJsonObject e = merged(texts("MaterialName", name + "-ja", name + "-en", name),
                           texts("AttributionTag", tag + "-ja", tag + "-en", tag));
    e.insert("Thick", thick);
    e.insert("Parameter", QJsonObject{{"Engrave", engrave}, {"Cut", cut}});
    return e;
}

// One entry of the material table: a laser named by its power text, such as "GAS", with the
// materials for it.
QJsonObject machine(const QString &powerName, const QJsonArray &materials)
{
    return QJsonObject{{"LaserType", powerName}, {"ProcessParameter", materials}};
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

// Both are markers for dataFolder(). NO_FILE is recognised by being null, so an array that is
// empty but not null still creates a file; A_FOLDER is recognised by its text.
const QByteArray NO_FILE = QByteArray();
const QByteArray A_FOLDER = "<folder>";

QStringList names(const ListModelCore &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row).data(Qt::DisplayRole).toString();
    return list;
}

// The model hands out its entries as base-class pointers under Qt::UserRole. If the role holds no
// such pointer, for instance past the last row, the result is null.
ListedDataCore *entryAt(const ListModelCore &model, int row)
{
    return model.index(row).data(Qt::UserRole).value<ListedDataCore *>();
}

// An icon can have the right size and still be blank, so this looks for at least one pixel that is
// not fully transparent.
bool hasInk(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}
} // namespace

class TestPresetLoader : public QObject
{
    Q_OBJECT
private:
    // Holds the folders made by dataFolder() and deletes them together with the test object.
    QTemporaryDir m_dir;
    // The one shared settings object. A laser type set by one test stays set for the next, so
    // tests that depend on it set it themselves.
    SysParam *s = SysParam::instance();

    // A fresh data folder holding the preset file (NO_FILE: none; A_FOLDER: a
    // folder of that name, which cannot be read).
    QString dataFolder(const QString &fileName, const QByteArray &content)
    {
        // The counter gives each call a folder of its own, so a row that expects no file cannot
        // find the one from an earlier row.
        static int n = 0;
        const QString dir = m_dir.path() + QStringLiteral("/data%1").arg(++n);
        QDir().mkpath(dir);
        if (content == A_FOLDER) {
            QDir().mkpath(dir + "/" + fileName);
        } else if (!content.isNull()) {
            // The file is closed when f leaves this block, so the content is on disk before the
            // caller starts to load.
            QFile f(dir + "/" + fileName);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        return dir;
    }

    // Must be called before the load. ignoreMessage() keeps the warning out of the output and also
    // fails the test if the warning never comes, so the log line is checked along with the code.
    // Code 0 expects no warning.
    void expectFailureLog(int code)
    {
        if (code != 0)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Preset file load failed: .*\\(code %1\\)").arg(code)));
    }

private slots:
    // Runs before the other tests, and a failure here skips them. Settings saved by an earlier run
    // are deleted; it does not matter if there was no such file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(s->getIniFilePath());
    }

    void library_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tags");

        // Tags X, Y, X must come out as X, Y: each one once, in the order of first appearance.
        const QJsonObject threeImages{
            {"FileType", "Library"},
            {"Image", QJsonArray{libraryElement("a", "X"), libraryElement("b", "Y"), libraryElement("c", "X")}}};
        const QByteArray three = json(threeImages);
        QTest::newRow("Japanese") << three << int(QLocale::Japanese) << 0 << QStringList{"a-ja", "b-ja", "c-ja"}
                                  << QStringList{"X-ja", "Y-ja"};
        QTest::newRow("English") << three << int(QLocale::English) << 0 << QStringList{"a-en", "b-en", "c-en"}
                                 << QStringList{"X-en", "Y-en"};
        // Only Japanese and English have keys of their own; other languages read the key without a
        // suffix.
        QTest::newRow("German reads no suffix") << three << int(QLocale::German) << 0 << QStringList{"a", "b", "c"}
                                                << QStringList{"X", "Y"};
        QTest::newRow("C locale reads no suffix") << three << int(QLocale::C) << 0 << QStringList{"a", "b", "c"}
                                                  << QStringList{"X", "Y"};
        // With French the loader looks for the plain keys, which are missing here. The image is
        // still listed, with an empty name and an empty tag.
        QJsonObject onlySuffixed = merged(texts("ImageName", "ja", "en", QString()),
                                          texts("AttributionTag", "ja", "en", QString()));
        onlySuffixed.insert("ImageData", smallArt());
        QJsonObject suffixedOnly{{"FileType", "Library"}, {"Image", QJsonArray{onlySuffixed}}};
        QTest::newRow("only suffixed keys, other language")
            << json(suffixedOnly) << int(QLocale::French) << 0 << QStringList{""} << QStringList{""};
        // A library without an "Image" array is valid and just empty, so the code is 0.
        QTest::newRow("no images") << json(QJsonObject{{"FileType", "Library"}}) << int(QLocale::English) << 0
                                   << QStringList() << QStringList();

        // Code 602 means that the content could not be read at all, whether the file is absent or
        // a folder stands in its place. Code 700 means it was read but is not an image library.
        QTest::newRow("no file") << NO_FILE << int(QLocale::English) << 602 << QStringList() << QStringList();
        QTest::newRow("unreadable") << A_FOLDER << int(QLocale::English) << 602 << QStringList() << QStringList();
        QTest::newRow("material file") << json(QJsonObject{{"FileType", "Materials"}, {"Image", QJsonArray{}}})
                                       << int(QLocale::English) << 700 << QStringList() << QStringList();
        // The kind is compared with regard to case.
        QTest::newRow("kind in other case") << json(QJsonObject{{"FileType", "library"}}) << int(QLocale::English)
                                            << 700 << QStringList() << QStringList();
        QTest::newRow("not JSON") << QByteArray("\x01garbage{") << int(QLocale::English) << 700 << QStringList()
                                  << QStringList();
        // The right kind inside an array is not enough; the root has to be an object.
        QTest::newRow("root is an array") << QByteArray("[{\"FileType\":\"Library\"}]") << int(QLocale::English) << 700
                                          << QStringList() << QStringList();
        QTest::newRow("empty file") << QByteArray("") << int(QLocale::English) << 700 << QStringList() << QStringList();
    }

    void library()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, language);
        QFETCH(int, code);
        QFETCH(QStringList, names);
        QFETCH(QStringList, tags);

        const QString dir = dataFolder("ImgPreset.kdsi", content);
        LibraryListModel model;
        // Has to stand before the load, because the expected warning is logged during it.
        expectFailureLog(code);
        QCOMPARE(PresetLoader::loadLibrary(&model, dir, QLocale::Language(language)), code);
        // The fetched variable hides the helper of the same name, so the helper is called with a
        // leading "::".
        QCOMPARE(::names(model), names);
        QCOMPARE(model.getTags(), tags);
        // The type comes from the model and not from the file, so it must hold after a failed load
        // too.
        QCOMPARE(model.getType(), int(LIST_DATA_LIBRARY));
        for (int row = 0; row < model.rowCount(); ++row) {
            ListedDataCore *entry = entryAt(model, row);
            QVERIFY(entry);
            QCOMPARE(entry->getType(), int(LIST_DATA_LIBRARY));
            QVERIFY(!entry->getIcon().isNull());
        }
    }

    void libraryIcon_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QSize>("icon");

        // The longer side always becomes 40 and the other follows the proportions: 100 x 50 gives
        // 40 x 20, and 10 x 20 is enlarged to 20 x 40.
        QTest::newRow("2:1") << imageData(rectSvg(100, 50)) << QSize(40, 20);
        QTest::newRow("1:2, smaller than the icon") << imageData(rectSvg(10, 20)) << QSize(20, 40);
        // Rendered at its own size first, this would ask for terabytes.
        QTest::newRow("huge declared size") << imageData(rectSvg(2e6, 1e6)) << QSize(40, 20);
        // "PathList" is a text here, which the artwork reader refuses. The invalid QSize() tells
        // the test to expect no icon.
        QTest::newRow("rejected data") << QJsonObject{{"PathList", "x"}} << QSize();
    }

    void libraryIcon()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QSize, icon);

        QJsonObject root{{"FileType", "Library"}, {"Image", QJsonArray{libraryElement("art", "T", data)}}};
        const QString dir = dataFolder("ImgPreset.kdsi", json(root));
        LibraryListModel model;
        // Refused artwork logs a critical message during the load, so it has to be announced
        // beforehand. The pattern accepts whatever the text is.
        if (!icon.isValid())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));
        QCOMPARE(PresetLoader::loadLibrary(&model, dir, QLocale::English), 0);
        QCOMPARE(model.rowCount(), 1); // listed whatever its artwork
        const QPixmap pixmap = entryAt(model, 0)->getIcon();
        if (!icon.isValid()) {
            QVERIFY(pixmap.isNull());
            return;
        }
        QCOMPARE(pixmap.size(), icon);
        QVERIFY(hasInk(pixmap));
        // The view gets the same picture as a QIcon. value(0) gives an invalid size if the icon is
        // empty, so the comparison fails cleanly and nothing is read past the end of the list.
        const QIcon decoration = model.index(0).data(Qt::DecorationRole).value<QIcon>();
        QCOMPARE(decoration.availableSizes().value(0), icon);
    }

    void material_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("laserType");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tags");

        const QJsonObject p = paramObject(1000, 50, 1);
        const QJsonArray gasMaterials{materialElement("acryl", "X", 3, p, p), materialElement("wood", "Y", 3, p, p),
                                      materialElement("mdf", "X", 3, p, p)};
        // "GAS" stands here twice on purpose: laser type 3 must take the first entry and leave
        // "second" out. The entry for "1.6W" in front of it shows that the choice goes by name and
        // not by position.
        const QJsonObject table{
            {"FileType", "Materials"},
            {"MaterialData", QJsonArray{machine("1.6W", {materialElement("paper", "P", 0.2, p, p)}),
                                        machine("GAS", gasMaterials),
                                        machine("GAS", {materialElement("second", "S", 1, p, p)})}}};
        const QByteArray file = json(table);
        QTest::newRow("gas, Japanese") << file << 3 << int(QLocale::Japanese) << 0
                                       << QStringList{"acryl-ja", "wood-ja", "mdf-ja"} << QStringList{"X-ja", "Y-ja"};
        QTest::newRow("gas, English: the first of two entries")
            << file << 3 << int(QLocale::English) << 0 << QStringList{"acryl-en", "wood-en", "mdf-en"}
            << QStringList{"X-en", "Y-en"};
        QTest::newRow("gas, Spanish reads no suffix") << file << 3 << int(QLocale::Spanish) << 0
                                                      << QStringList{"acryl", "wood", "mdf"} << QStringList{"X", "Y"};
        // Type 0 falls back to the smallest model's entry, so it lists materials and does not
        // fail.
        QTest::newRow("model 0 counts as 1.6W") << file << 0 << int(QLocale::English) << 0 << QStringList{"paper-en"}
                                                << QStringList{"P-en"};
        // The file is readable and of the right kind, but no entry fits type 4. That returns 602,
        // the same code as a missing file.
        QTest::newRow("no entry for the model") << file << 4 << int(QLocale::English) << 602 << QStringList()
                                                << QStringList();
        QTest::newRow("no entries") << json(QJsonObject{{"FileType", "Materials"}, {"MaterialData", QJsonArray{}}})
                                    << 1 << int(QLocale::English) << 602 << QStringList() << QStringList();
        QTest::newRow("no file") << NO_FILE << 1 << int(QLocale::English) << 602 << QStringList() << QStringList();
        QTest::newRow("unreadable") << A_FOLDER << 1 << int(QLocale::English) << 602 << QStringList() << QStringList();
        QJsonObject library = table;
        library.insert("FileType", "Library");
        // The wrong kind gives 701 here, where the library loader gives 700. Callers can tell from
        // the code which preset file was wrong.
        QTest::newRow("image library") << json(library) << 3 << int(QLocale::English) << 701 << QStringList()
                                       << QStringList();
        QTest::newRow("not JSON") << QByteArray("{\"FileType\":") << 3 << int(QLocale::English) << 701 << QStringList()
                                  << QStringList();
    }

    void material()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, laserType);
        QFETCH(int, language);
        QFETCH(int, code);
        QFETCH(QStringList, names);
        QFETCH(QStringList, tags);

        // loadMaterial() has no parameter for the laser, so the type must be in SysParam before
        // the call.
        s->setLaserType(laserType);
        const QString dir = dataFolder("PrmPreset.kdsp", content);
        MaterialListModel model;
        expectFailureLog(code);
        QCOMPARE(PresetLoader::loadMaterial(&model, dir, QLocale::Language(language)), code);
        QCOMPARE(::names(model), names);
        QCOMPARE(model.getTags(), tags);
        QCOMPARE(model.getType(), int(LIST_DATA_MATERIAL));
    }

    void materialValues_data()
    {
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QList<int>>("engrave"); // speed, power, passes
        QTest::addColumn<QList<int>>("cut");
        QTest::addColumn<double>("thick");

        QTest::newRow("whole numbers") << materialElement("m", "t", 5.5, paramObject(4000, 30, 1),
                                                          paramObject(300, 90, 2))
                                       << QList<int>{4000, 30, 1} << QList<int>{300, 90, 2} << 5.5;
        // Numbers are not converted: 1500.5 is not a whole number and "80" is a text, so both read
        // 0, and so does the thickness "3". In the cut part the power and passes are missing and
        // read 0, while the speed of 200 beside them is kept.
        QTest::newRow("a fraction, a text and a missing key read 0")
            << materialElement("m", "t", "3", paramObject(1500.5, "80", 1), QJsonObject{{"Speed", 200}})
            << QList<int>{0, 0, 1} << QList<int>{200, 0, 0} << 0.0;
        // Without "Parameter" the material is still listed, with zeros throughout.
        QTest::newRow("no parameters") << QJsonObject{{"MaterialName_en", "m"}} << QList<int>{0, 0, 0}
                                       << QList<int>{0, 0, 0} << 0.0;
    }

    void materialValues()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QList<int>, engrave);
        QFETCH(QList<int>, cut);
        QFETCH(double, thick);

        // Type 2 selects the entry named "3.5W", so these two have to be changed together.
        s->setLaserType(2);
        QJsonObject table{{"FileType", "Materials"}, {"MaterialData", QJsonArray{machine("3.5W", {element})}}};
        MaterialListModel model;
        QCOMPARE(PresetLoader::loadMaterial(&model, dataFolder("PrmPreset.kdsp", json(table)), QLocale::English), 0);
        QCOMPARE(model.rowCount(), 1);
        // The cast down is valid because loadMaterial() fills this model with material entries;
        // the type check that follows confirms it.
        const auto *entry = static_cast<MaterialListedData *>(entryAt(model, 0));
        QCOMPARE(entry->getType(), int(LIST_DATA_MATERIAL));
        QCOMPARE(entry->getThick(), thick);
        // getParam(false) is the engraving record and getParam(true) the cutting one. The two are
        // compared with different numbers, so a mix-up shows.
        const ColorParam e = entry->getParam(false);
        const ColorParam c = entry->getParam(true);
        QCOMPARE((QList<int>{e.getSpeed(), e.getLaserPower(), e.getProcessTimes()}), engrave);
        QCOMPARE((QList<int>{c.getSpeed(), c.getLaserPower(), c.getProcessTimes()}), cut);
        // The format has no colour or use type: both keep the record's defaults.
        QCOMPARE(e.getColor(), QColor(Qt::black));
        QCOMPARE(c.getUseType(), 0);
        // Materials have no picture, so the view gets a null icon.
        QVERIFY(model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void modelRoles()
    {
        LibraryListModel model;
        QJsonObject root{{"FileType", "Library"}, {"Image", QJsonArray{libraryElement("a", "X")}}};
        QCOMPARE(PresetLoader::loadLibrary(&model, dataFolder("ImgPreset.kdsi", json(root)), QLocale::English), 0);
        QCOMPARE(model.rowCount(QModelIndex()), 1);
        // The model is a flat list: an entry has no children, so asking below row 0 gives 0 and
        // not the total again.
        QCOMPARE(model.rowCount(model.index(0)), 0);
        QVERIFY(!model.index(0).data(Qt::ToolTipRole).isValid());
        // Row 1 is past the end of a list of one, and reading it gives an invalid value.
        QVERIFY(!model.index(1).data(Qt::DisplayRole).isValid());
        // Code that reads this role has to ask for exactly ListedDataCore*, as entryAt() does.
        // value<>() does not find a pointer stored under another class name and would give null.
        QCOMPARE(QByteArray(QMetaType::typeName(model.index(0).data(Qt::UserRole).userType())),
                 QByteArray("ListedDataCore*"));
    }

    void shipped_data()
    {
        QTest::addColumn<int>("laserType");
        QTest::addColumn<int>("language");
        const QList<QPair<const char *, QLocale::Language>> languages{
            {"Japanese", QLocale::Japanese}, {"English", QLocale::English}, {"C", QLocale::C}};
        // Four laser types by three languages make twelve rows. "C" stands for the languages that
        // read the keys without a suffix.
        for (int type = 1; type <= 4; ++type)
            for (const auto &l : languages)
                QTest::addRow("model %d, %s", type, l.first) << type << int(l.second);
    }

    void shipped()
    {
        QFETCH(int, laserType);
        QFETCH(int, language);
        s->setLaserType(laserType);

        LibraryListModel library;
        QCOMPARE(PresetLoader::loadLibrary(&library, TestSupport::presetDir(), QLocale::Language(language)), 0);
        // Lower bounds and not exact counts, so presets can be added without touching the test.
        QVERIFY(library.rowCount() >= 24);
        QVERIFY(library.getTags().size() >= 3);
        for (int row = 0; row < library.rowCount(); ++row) {
            auto *entry = static_cast<LibraryListedData *>(entryAt(library, row));
            QVERIFY2(!entry->getName().isEmpty() && !entry->getTag().isEmpty(), qPrintable(QString::number(row)));
            QVERIFY(!entry->getIcon().isNull());
            QVERIFY(entry->getIcon().width() <= 40 && entry->getIcon().height() <= 40);
            // The longer side must be exactly 40, so small artwork has to be enlarged as well.
            QVERIFY(qMax(entry->getIcon().width(), entry->getIcon().height()) == 40);
            // Every image becomes a work-area item.
            int state = -1;
            // state starts at -1, so the 0 checked next must have been written by this call. The
            // items go into the shared DataManager, which is why it is cleared after the loop.
            QVERIFY(DataManager::instance()->createLibraryItem(entry, &state));
            QCOMPARE(state, 0);
        }
        DataManager::instance()->clear();

        MaterialListModel materials;
        QCOMPARE(PresetLoader::loadMaterial(&materials, TestSupport::presetDir(), QLocale::Language(language)), 0);
        QVERIFY(materials.rowCount() >= 10);
        QVERIFY(materials.getTags().size() >= 4);
        for (int row = 0; row < materials.rowCount(); ++row) {
            const auto *entry = static_cast<MaterialListedData *>(entryAt(materials, row));
            // Row and name go into the failure messages, to find the entry in the preset file.
            const QString what = QString::number(row) + " " + entry->getName();
            QVERIFY2(!entry->getName().isEmpty() && !entry->getTag().isEmpty(), qPrintable(what));
            QVERIFY2(entry->getThick() > 0, qPrintable(what));
            // Speeds must lie between 50 and 8000 and powers between 1 and 100 for both records,
            // even for a material that is not cut.
            const ColorParam engrave = entry->getParam(false);
            const ColorParam cut = entry->getParam(true);
            QVERIFY2(engrave.getSpeed() >= 50 && engrave.getSpeed() <= 8000, qPrintable(what));
            QVERIFY2(cut.getSpeed() >= 50 && cut.getSpeed() <= 8000, qPrintable(what));
            QVERIFY2(engrave.getLaserPower() >= 1 && engrave.getLaserPower() <= 100, qPrintable(what));
            QVERIFY2(cut.getLaserPower() >= 1 && cut.getLaserPower() <= 100, qPrintable(what));
            QVERIFY2(engrave.getProcessTimes() >= 1, qPrintable(what));
            // Zero cutting passes are allowed and mean that this laser does not cut the material;
            // shippedModelsDiffer() relies on that. Engraving needs at least one pass.
            QVERIFY2(cut.getProcessTimes() >= 0 && cut.getProcessTimes() <= 10, qPrintable(what));
        }
        if (language == QLocale::Japanese) {
            // Real Japanese, not the English texts again.
            QVERIFY(materials.index(0).data().toString().contains(QRegularExpression("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]")));
            QVERIFY(library.index(0).data().toString().contains(QRegularExpression("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]")));
        }
    }

    void shippedModelsDiffer()
    {
        // What a small diode cuts, a gas laser cuts faster; acrylic is cut only by the gas lasers.
        auto load = [this](int type) {
            // The laser type is set first, then the table is loaded in English, since the checks
            // below look for English names. The caller takes over the model; the scoped pointers
            // delete both.
            s->setLaserType(type);
            auto *model = new MaterialListModel;
            PresetLoader::loadMaterial(model, TestSupport::presetDir(), QLocale::English);
            return model;
        };
        QScopedPointer<MaterialListModel> small(load(1));
        QScopedPointer<MaterialListModel> gas(load(3));
        // The first entry whose name begins with the prefix decides, with regard to case. Without
        // a match the answer is false, so an empty model after a failed load fails the positive
        // checks below.
        auto cuts = [](const MaterialListModel &m, const QString &prefix) {
            for (int row = 0; row < m.rowCount(); ++row) {
                const auto *e = static_cast<MaterialListedData *>(entryAt(m, row));
                if (e->getName().startsWith(prefix))
                    return e->getParam(true).getProcessTimes() > 0;
            }
            return false;
        };
        QVERIFY(cuts(*small, "Paper") && cuts(*small, "Felt"));
        // "Black acrylic" does not begin with "Acrylic", so the two prefixes stand for different
        // entries.
        QVERIFY(!cuts(*small, "Plywood") && !cuts(*small, "Black acrylic"));
        QVERIFY(cuts(*gas, "Acrylic") && cuts(*gas, "Plywood"));
        QVERIFY(!cuts(*gas, "Anodised aluminium"));
    }
};

// The icons are QPixmaps, which need a GUI application object, so this main creates one before the
// tests run.
QTEST_MAIN(TestPresetLoader)
#include "tst_presetLoader.moc"
