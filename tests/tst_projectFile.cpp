/*
 * Saves projects to disk and loads them again through the single DataManager, checking items,
 * names, paths, result codes and the saved flag. The round-trip tests fill the document, keep its
 * G-code, save, clear, load, put the loaded items into a scene and compare the new G-code with the
 * old. Other tests load fixture files or force a save to fail. The document is shared by all the
 * tests, so it is emptied before and after each one, while files written to the temporary folder
 * stay there for the whole run.
 */
#include "common/colorParam.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "testSupport.h"
#include "transfer/imgParser.h"
#include "transfer/processTime.h"

#include <QFile>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::rasterItemObject;
using TestSupport::writePng;

namespace {
QString fixture(const QString &name)
{
    return TestSupport::dataDir() + QStringLiteral("/document/") + name;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as an empty array, the same as an empty file, so
    // comparisons need content that is not empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works only for raster items, because the cast to ImgParser is not checked at run time. It takes
// one byte per pixel, width times height in all, and QByteArray copies them, so the result stays
// usable after the document has been cleared.
QByteArray pixels(const ItemInfo *item)
{
    const ImgParser *p = static_cast<const ImgParser *>(item->getParser());
    return QByteArray(reinterpret_cast<const char *>(p->getImageData()),
                      p->getWidth() * p->getHeight());
}
} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT
private:
    // One instance for the whole process: whatever a test leaves in it is seen by the next one
    // unless init() resets it.
    DataManager *doc = DataManager::instance();
    QTemporaryDir m_dir;
    QGraphicsScene *m_scene = nullptr;

    // Builds the item from the same kind of JSON object that setup() reads, then gives it to the
    // document and the scene. A failed QCOMPARE returns from this helper alone, so the calling
    // test runs on without the item.
    void addItem(const QString &name, const QRectF &geometry, double angle)
    {
        ItemInfo *item = new ItemInfo();
        QCOMPARE(item->setup(rasterItemObject(name, geometry, angle, 40, 20)), 0);
        doc->addItems({item});
        item->addToScene(m_scene);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this before each test function. Every test starts with no items, no project
    // path and the saved flag set, so a later change of the flag comes from the test itself.
    void init()
    {
        m_scene = new QGraphicsScene(0, 0, 300, 230);
        doc->clear();
        doc->setProjectPath(QString());
        doc->setSaved(true);
    }
    // Runs after each test, also after a failed one. The document is emptied while the scene still
    // exists, because a QGraphicsScene deletes the graphics items it still holds when it is
    // destroyed.
    void cleanup()
    {
        doc->clear();
        delete m_scene;
    }

    void saveAndLoadGiveBackEveryItem()
    {
        addItem("logo", QRectF(10, 20, 30, 15), 0);
        addItem("photo", QRectF(100.25, 50.5, 60, 30), 12.5);
        ItemInfo *photo = doc->getItemList().at(1);
        photo->getColorParams().first()->setSpeed(700);
        // Appends in place to the item's own list, so photo now has two parameters. The size of 2
        // checked after the load shows that the second one went through the file.
        photo->getColorParams().append(new ColorParam(QColor("#00ff00"), 250, 33, USE_TYPE_CUT, 0));
        // Copied now, because photo must not be used once the document is cleared below.
        const QByteArray photoPixels = pixels(photo);
        doc->createGCode();
        const QStringList job = doc->getGCodeList();

        const QString path = m_dir.filePath("box.kds");
        QCOMPARE(doc->saveProjectAs(path), 0);
        QCOMPARE(doc->getProjectName(), QStringLiteral("box"));
        QVERIFY(doc->isSaved()); // saving leaves the flag to the main window

        doc->clear();
        // Marks the document as changed, so the isSaved() check after the load can pass only if
        // loading sets the flag itself.
        doc->setChanged();
        QCOMPARE(doc->loadProject(path), 0);
        QVERIFY(doc->isSaved());
        QCOMPARE(doc->getProjectName(), QStringLiteral("box"));
        QCOMPARE(doc->getProjectPath(), path);
        QCOMPARE(doc->getItemNames(), QStringList({"logo.png", "photo.png"}));
        const ItemInfo *back = doc->getItemList().at(1);
        QCOMPARE(back->getPosX(), 100.25);
        QCOMPARE(back->getPosY(), 50.5);
        QCOMPARE(back->getWidth(), 60.0);
        QCOMPARE(back->getHeight(), 30.0);
        QCOMPARE(back->getRotation(), 0.0); // a raster item is never turned
        QCOMPARE(back->getColorParams().size(), 2);
        // QCOMPARE needs both sides to have the same type, hence the casts to qint16 and int here
        // and below.
        QCOMPARE(back->getColorParams().at(0)->getSpeed(), qint16(700));
        QCOMPARE(back->getColorParams().at(1)->getColor(), QColor("#00ff00"));
        QCOMPARE(back->getColorParams().at(1)->getUseType(), int(USE_TYPE_CUT));
        QCOMPARE(pixels(back), photoPixels);

        for (ItemInfo *item : doc->getItemList())
            item->addToScene(m_scene);
        // The job is built afresh from the loaded items alone. Comparing it with the one kept
        // before the save covers any value that matters to the output but has no check of its own
        // above.
        doc->createGCode();
        QCOMPARE(doc->getGCodeList(), job);
    }

    // A project of an SVG, a DXF and a PNG gives the same job after a reload.
    void mixedProjectGivesTheSameJob()
    {
        QMap<QString, int> states;
        const QList<ItemInfo *> items = doc->importFiles(
            {fixture("star.svg"), fixture("box.dxf"), writePng(m_dir.path(), "dot.png", 30, 20)}, states);
        QCOMPARE(items.size(), 3);
        doc->addItems(items);
        for (ItemInfo *item : items)
            item->addToScene(m_scene);
        items[0]->setRotation(30);
        items[0]->setPosY(40); // turned, still inside: a load leaves it where it is
        // After values are set in code, the frame's centre is updated first and its transform
        // applied second. The second item is moved in the same order.
        items[0]->getFrame()->updateCenter();
        items[0]->getFrame()->applyTransform();
        // Guards the condition the test rests on: the turned item must lie inside the scene, or a
        // load might not leave it in place and the jobs would differ.
        QVERIFY(items[0]->isInside(m_scene->sceneRect()));
        items[1]->setPosX(150);
        items[1]->getFrame()->updateCenter();
        items[1]->getFrame()->applyTransform();
        doc->createGCode();
        const QStringList job = doc->getGCodeList();
        // These two checks keep the final comparison from passing on two empty or trivial jobs.
        QVERIFY(job.size() > 10);
        QVERIFY(job.join(QString()).contains(QStringLiteral("G1F")));

        const QString path = m_dir.filePath("mixed.kds");
        QCOMPARE(doc->saveProjectAs(path), 0);
        doc->clear();
        QCOMPARE(doc->loadProject(path), 0);
        QCOMPARE(doc->getItemNames(), QStringList({"star.svg", "box.dxf", "dot.png"}));
        // Unlike a raster item, whose angle comes back as 0, the vector item keeps its 30 degrees.
        QCOMPARE(doc->getItemList().at(0)->getRotation(), 30.0);
        QCOMPARE(doc->getItemList().at(0)->getParser()->getType(), int(IMAGE_TYPE_VECTOR));
        QCOMPARE(doc->getItemList().at(0)->getColorParams().size(), 2);
        for (ItemInfo *item : doc->getItemList())
            item->addToScene(m_scene);
        doc->createGCode();
        QCOMPARE(doc->getGCodeList(), job);
    }

    // Speeds beyond the panel's top, read from a project, are burnt at 8000.
    void speedsHeldToThePanel()
    {
        // Makes a whole round trip at the given speed and returns the job as one string. The
        // loaded project stays in the document afterwards, and the check that follows the first
        // call relies on this.
        auto jobWithSpeed = [&](int speed) {
            doc->clear();
            QMap<QString, int> states;
            const QList<ItemInfo *> items =
                doc->importFiles({fixture("box.dxf"), writePng(m_dir.path(), "dot.png", 30, 20)}, states);
            doc->addItems(items);
            for (ItemInfo *item : items) {
                for (ColorParam *p : item->getColorParams()) {
                    // The speed must fit in a qint16, whose largest value is 32767; both 20000 and
                    // 8000 do.
                    p->setSpeed(qint16(speed));
                    p->setProcessTimes(1);
                }
            }
            const QString path = m_dir.filePath(QStringLiteral("speed%1.kds").arg(speed));
            doc->saveProjectAs(path);
            doc->clear();
            doc->loadProject(path);
            for (ItemInfo *item : doc->getItemList())
                item->addToScene(m_scene);
            doc->createGCode();
            return doc->getGCodeList().join(QString());
        };
        const QString fast = jobWithSpeed(20000);
        // Has to come before the second call of the lambda, which replaces the document. The limit
        // acts when the job is made, not when the file is read, so the item still holds 20000.
        QCOMPARE(doc->getItemList().value(0)->getColorParams().value(0)->getSpeed(), qint16(20000)); // stored as read
        QVERIFY(fast.contains(QStringLiteral("G1F8000\n")));
        QVERIFY(!fast.contains(QStringLiteral("G1F20000")));
        QVERIFY(fast.contains(QStringLiteral("G08X5.00Z0\n")));
        // The job, and so its estimate, is the one of 8000.
        const QString top = jobWithSpeed(8000);
        QCOMPARE(fast, top);
        QCOMPARE(ProcessTimeEstimator(fast).estimateSeconds(), ProcessTimeEstimator(top).estimateSeconds());
    }

    // Pins the text of the file, not just its meaning: four spaces per level and the keys in
    // sorted order, as Qt writes an indented object. Spellings such as DetailPAth and
    // ImageExtention are part of the format and must match letter for letter.
    void savedTextLayout()
    {
        addItem("a", QRectF(10, 20, 30, 15), 0);
        const QString path = m_dir.filePath("layout.kds");
        QCOMPARE(doc->saveProjectAs(path), 0);
        const QList<QByteArray> lines = readAll(path).split('\n');
        QCOMPARE(lines.at(0), QByteArray("{"));
        QCOMPARE(lines.at(1), QByteArray("    \"FormatVersion\": \"0.1\","));
        QCOMPARE(lines.at(2), QByteArray("    \"Image\": ["));
        QCOMPARE(lines.at(3), QByteArray("        {"));
        QCOMPARE(lines.at(4), QByteArray("            \"DetailPAth\": ["));
        const QByteArray text = readAll(path);
        // indexOf gives -1 for text that is not found, so a missing project name fails here. The
        // lines checked above already prove that the Image key is present.
        QVERIFY(text.indexOf("\"Image\"") < text.indexOf("\"ProjectName\": \"layout\""));
        QVERIFY(text.contains("\"ImageExtention\": \"png\""));
        // The support package's compact form is the same object.
        QCOMPARE(QJsonDocument::fromJson(doc->toJsonBytes()).object(),
                 QJsonDocument::fromJson(text).object());
        QVERIFY(!doc->toJsonBytes().contains('\n'));
    }

    // The name is the file name without its last four characters, whatever they are: box.kds has
    // seven and leaves box, abcd has four and leaves nothing. A name shorter than four, such as
    // abc, is kept whole.
    void projectNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("kds") << "box.kds" << "box";
        QTest::newRow("four characters") << "abcd" << "";
        QTest::newRow("shorter") << "abc" << "abc";
    }

    void projectNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QCOMPARE(doc->saveProjectAs(m_dir.filePath(fileName)), 0);
        QCOMPARE(doc->getProjectName(), name);
    }

    // Result 602 stands for a file that is not there, 603 for one whose content cannot be used.
    // Version 2.0, no version and no Image key all load with result 0. A bad second item gives 603
    // yet keeps the first, so one item remains.
    void loadResults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("items");
        QTest::newRow("version 2.0") << "version2.kds" << 0 << "v2" << 1;
        QTest::newRow("no version") << "noVersion.kds" << 0 << "old" << 2;
        QTest::newRow("no Image") << "noImage.kds" << 0 << "empty" << 0;
        QTest::newRow("second item bad") << "secondBad.kds" << 603 << "" << 1;
        QTest::newRow("not JSON") << "notJson.kds" << 603 << "" << 0;
        QTest::newRow("truncated") << "truncated.kds" << 603 << "" << 0;
        QTest::newRow("empty file") << "empty.kds" << 603 << "" << 0;
        QTest::newRow("array") << "arrayOnly.kds" << 603 << "" << 0;
        QTest::newRow("missing") << "missing.kds" << 602 << "" << 0;
    }

    void loadResults()
    {
        QFETCH(QString, file);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(int, items);
        // Sets a name, a path and the changed flag beforehand, so the checks below show that a
        // failed load clears the name and the path instead of leaving the old ones.
        doc->setProjectName("before");
        doc->setProjectPath(m_dir.filePath("before.kds"));
        doc->setChanged();
        QCOMPARE(doc->loadProject(fixture(file)), result);
        QCOMPARE(doc->getItemList().size(), items);
        QCOMPARE(doc->getProjectName(), name);
        if (result == 0) {
            QCOMPARE(doc->getProjectPath(), fixture(file));
            QVERIFY(doc->isSaved());
        } else {
            // Untitled: a plain save must ask for a name.
            QCOMPARE(doc->getProjectPath(), QString());
            QVERIFY(!doc->isSaved());
        }
    }

    void loadedItemKeepsItsData()
    {
        QCOMPARE(doc->loadProject(fixture("version2.kds")), 0);
        const ItemInfo *item = doc->getItemList().first();
        QCOMPARE(item->getName(), QStringLiteral("a"));
        QCOMPARE(item->getPosX(), 10.0);
        QCOMPARE(item->getWidth(), 12.0);
        QCOMPARE(item->getColorParams().first()->getLaserPower(), qint16(80));
        QCOMPARE(item->getColorParams().first()->getProcessTimes(), qint16(2));
        // The image's own size, 4 by 3, is kept apart from the item's placed width, which is 12.
        QCOMPARE(item->getParser()->getSize(), QSizeF(4, 3));
    }

    // Runs through four ways a save can fail: a file in place of the folder, a folder that does
    // not exist, an empty path, and a name too long for the temporary file. All give the same
    // result code.
    void saveFailures()
    {
        // A regular file where a folder should be: nothing can be written there.
        const QString blocker = m_dir.filePath("blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // A changed project with a path and a name of its own, so the checks after the failed save
        // can tell that all three are left alone.
        doc->setChanged();
        doc->setProjectPath(m_dir.filePath("kept.kds"));
        doc->setProjectName("kept");
        QCOMPARE(doc->saveProjectAs(blocker + "/box.kds"), int(RESULT_SAVE_OPEN_FAILED));
        QVERIFY(!doc->isSaved());
        QCOMPARE(readAll(blocker), QByteArray("x"));
        // The project is still the one it was, for the next save and the next start.
        QCOMPARE(doc->getProjectPath(), m_dir.filePath("kept.kds"));
        QCOMPARE(doc->getProjectName(), QStringLiteral("kept"));

        // The missing folder is not created on the way; the save fails instead.
        QCOMPARE(doc->saveProjectAs(m_dir.filePath("nofolder/box.kds")), int(RESULT_SAVE_OPEN_FAILED));
        doc->setProjectPath(QString());
        QCOMPARE(doc->saveProject(), int(RESULT_SAVE_OPEN_FAILED));

        // A save that cannot complete leaves the file that stands there as it was:
        // this name leaves no room for the save's temporary file beside it.
        const QString longName = m_dir.filePath(QString(250, QLatin1Char('p')) + ".kds");
        QFile old(longName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous project");
        old.close();
        addItem("a", QRectF(10, 20, 30, 15), 0);
        QCOMPARE(doc->saveProjectAs(longName), int(RESULT_SAVE_OPEN_FAILED));
        QCOMPARE(readAll(longName), QByteArray("previous project"));
    }
};

QTEST_MAIN(TestProjectFile)
#include "tst_projectFile.moc"
