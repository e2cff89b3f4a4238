/*
 * Exercises the document singleton through its public calls: naming, order, the work area check,
 * materials, library items and job text. A test builds items from image files in a temporary
 * folder or from JSON objects, hands them to the document and reads the result back from it. The
 * document outlives each test, so init() marks it saved and cleanup() empties it before the scene
 * goes. An item that was created but not yet added belongs to the test, which must delete it or
 * add it.
 */
#include "common/colorParam.h"
#include "common/dataManager.h"
#include "documentTestSupport.h"
#include "testSupport.h"
#include "transfer/parserCore.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/listedData.h"

#include <QDir>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::rasterItemObject;
using TestSupport::writePng;

class TestDataManager : public QObject
{
    Q_OBJECT
private:
    DataManager *doc = DataManager::instance();
    // Shared by all tests, so a file written by one is still there for the next. Writing "a.png"
    // again gives the same path but a new item.
    QTemporaryDir m_dir;
    QGraphicsScene *m_scene = nullptr;

    // Returns null, with the document untouched, when the file could not be loaded. The name is
    // chosen by createItem() against the items already in the list, so calling this twice with
    // "a.png" gives "a" and then "a_1".
    ItemInfo *add(const QString &fileName)
    {
        int state = -1;
        ItemInfo *item = doc->createItem(writePng(m_dir.path(), fileName, 30, 20), &state);
        if (item)
            doc->addItems({item});
        return item;
    }

    // Builds the item from JSON instead of a file, which lets a test choose its exact rectangle. A
    // failed setup() leaves the item with this helper, so it is deleted here and the caller gets
    // null. The display name gains ".png": "it" is found as "it.png".
    ItemInfo *addPlaced(const QString &name, const QRectF &geometry, QGraphicsScene *scene)
    {
        ItemInfo *item = new ItemInfo();
        if (item->setup(rasterItemObject(name, geometry, 0, 90, 45)) != 0) {
            delete item;
            return nullptr;
        }
        doc->addItems({item});
        item->addToScene(scene);
        return item;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        m_scene = new QGraphicsScene(0, 0, 300, 230);
        // clear() leaves the saved flag alone, so without this line a test that expects isSaved()
        // would depend on the one that ran before it.
        doc->setSaved(true);
    }
    // The items own their frames: they go before the scene would take them.
    void cleanup()
    {
        doc->clear();
        delete m_scene;
    }

    // The number in a name is the lowest free one, counted per base name and extension. A copy
    // also moves by 10 mm in x and y for each step of its copy index, while an item made from a
    // file does not move.
    void uniqueNamesAndCopyOffsets()
    {
        ItemInfo *a = add("a.png");
        ItemInfo *a1 = add("a.png");
        QCOMPARE(a->getName(), QStringLiteral("a"));
        QCOMPARE(a1->getName(), QStringLiteral("a_1"));
        a->setPosX(30);
        a->setPosY(40);

        int state = -1;
        ItemInfo *copy = doc->createItemCopy(a, &state);
        QCOMPARE(state, 0);
        QCOMPARE(copy->getName(), QStringLiteral("a_2"));
        QCOMPARE(copy->getCopyIndex(), 2);
        // Copy index 2 gives 2 * 10 = 20 mm, so 30 becomes 50 and 40 becomes 60.
        QCOMPARE(copy->getPosX(), 50.0);
        QCOMPARE(copy->getPosY(), 60.0);
        QVERIFY(!doc->getItemList().contains(copy)); // belongs to the caller
        delete copy;

        // A new file item takes the same free name but stays where it was put.
        ItemInfo *file = doc->createItem(m_dir.filePath("a.png"), &state);
        QCOMPARE(file->getName(), QStringLiteral("a_2"));
        QCOMPARE(file->getPosX(), 0.0);
        delete file;

        // Another extension does not clash.
        ItemInfo *bmp = doc->createItem(writePng(m_dir.path(), "a.bmp", 8, 8), &state);
        QCOMPARE(state, 0);
        QCOMPARE(bmp->getDisplayName(), QStringLiteral("a.bmp"));
        delete bmp;

        // With a_1 gone the next copy is a_1 again, 10 mm off.
        doc->removeItems({a1});
        delete a1;
        copy = doc->createItemCopy(a, &state);
        QCOMPARE(copy->getName(), QStringLiteral("a_1"));
        // The free name a_1 means copy index 1, so x is 30 + 1 * 10 = 40.
        QCOMPARE(copy->getPosX(), 40.0);
        QCOMPARE(doc->findItem("a.png"), a);
        // The copy bears this name but was never added, and findItem() searches the list only.
        QVERIFY(!doc->findItem("a_1.png"));
        delete copy;
    }

    // An item that enters the list under a name taken since it was named (an
    // undone delete, a redone import or paste) is renamed by the rule; it keeps
    // its place and its parameters.
    void itemEnteringUnderATakenName_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("an item of a file") << false;
        QTest::newRow("a copy") << true;
    }
    // The incoming item is named while a_1 is free but stays outside the list, so the next added
    // file gets a_1 as well. The clash is settled when the incoming item enters: a_1 is taken, so
    // it becomes a_1_1.
    void itemEnteringUnderATakenName()
    {
        QFETCH(bool, copy);
        ItemInfo *a = add("a.png");
        int state = -1;
        ItemInfo *incoming = copy ? doc->createItemCopy(a, &state) : doc->createItem(m_dir.filePath("a.png"), &state);
        QCOMPARE(incoming->getName(), QStringLiteral("a_1"));
        // Differs from the default speed, so parameters rebuilt during the renaming would show.
        incoming->getColorParams().first()->setSpeed(1234);
        // In the copy row x is already 10 mm off. Applying the copy offset a second time on entry
        // would change it.
        const double x = incoming->getPosX();
        const int copyIndex = incoming->getCopyIndex();
        ItemInfo *taker = add("a.png");
        QCOMPARE(taker->getName(), QStringLiteral("a_1"));

        doc->addItems({incoming});
        // The rule starts from the name the item has.
        QCOMPARE(doc->getItemNames(), QStringList({"a.png", "a_1.png", "a_1_1.png"}));
        QCOMPARE(doc->findItem("a_1_1.png"), incoming);
        QCOMPARE(incoming->getPosX(), x);
        QCOMPARE(incoming->getCopyIndex(), copyIndex);
        QCOMPARE(incoming->getColorParams().first()->getSpeed(), qint16(1234));

        // Two of one name in one call, and an item that is in the list already.
        ItemInfo *b1 = doc->createItem(writePng(m_dir.path(), "b.png", 8, 8), &state);
        ItemInfo *b2 = doc->createItem(m_dir.filePath("b.png"), &state);
        // Both b items were named while the list held no b, so both arrive as "b". The second gets
        // b_1 only because the names given earlier in the same call count too. The item already in
        // the list is neither added twice nor renamed.
        doc->addItems({b1, b2, a});
        QCOMPARE(doc->getItemNames(), QStringList({"a.png", "a_1.png", "a_1_1.png", "b.png", "b_1.png"}));
    }

    // Two good files, one of an unsupported type and one that does not exist go in together. A bad
    // file does not stop the batch: it gets its own state under its path and yields no item.
    void importBatch()
    {
        QDir(m_dir.path()).mkpath("one");
        QDir(m_dir.path()).mkpath("two");
        const QString p1 = writePng(m_dir.filePath("one"), "logo.png", 10, 10);
        const QString p2 = writePng(m_dir.filePath("two"), "logo.png", 10, 10);
        const QString txt = m_dir.filePath("notes.txt");
        const QString missing = m_dir.filePath("missing.png");
        QMap<QString, int> states;
        const QList<ItemInfo *> items = doc->importFiles({p1, txt, p2, missing}, states);
        QCOMPARE(items.size(), 2);
        // Same-named files of one batch still get names of their own.
        QCOMPARE(items.at(0)->getName(), QStringLiteral("logo"));
        QCOMPARE(items.at(1)->getName(), QStringLiteral("logo_1"));
        // The number in logo_1 settles a name clash only. The item is not a copy, so it gets no
        // offset.
        QCOMPARE(items.at(1)->getPosX(), 0.0);
        QCOMPARE(states.value(p1), 0);
        QCOMPARE(states.value(p2), 0);
        QCOMPARE(states.value(txt), int(LOAD_STATE_UNSUPPORTED));
        QCOMPARE(states.value(missing), int(LOAD_STATE_LOAD_FAILED));
        // importFiles() leaves adding to the caller, who owns the returned items until then.
        QVERIFY(doc->getItemList().isEmpty());
        qDeleteAll(items);
    }

    void changeOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        // The target is the index after the item was taken out: removing A leaves B C, and
        // inserting it at 2 gives B C A.
        QTest::newRow("0 to 2") << 0 << 2 << "B C A";
        QTest::newRow("2 to 0") << 2 << 0 << "C A B";
        // With three items the last valid index is 2. An index outside the list, at either end,
        // leaves the order as it was.
        QTest::newRow("0 to 3") << 0 << 3 << "A B C";
        QTest::newRow("-1 to 0") << -1 << 0 << "A B C";
    }

    void changeOrder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        add("A.png");
        add("B.png");
        add("C.png");
        doc->changeOrder(from, to);
        QStringList names;
        for (ItemInfo *item : doc->getItemList())
            names << item->getName();
        QCOMPARE(names.join(' '), order);
        // The list of names must follow the new order too, not just the list of items.
        QCOMPARE(doc->getItemNames().first(), names.first() + ".png");
    }

    void workAreaCheck_data()
    {
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<bool>("reported");
        // The main window widens the 300 x 230 area by 5 mm on the left and top.
        QTest::newRow("inside") << QRectF(10, 10, 40, 20) << false;
        // The edges belong to the area: 260 + 40 = 300 is exactly the right edge, and 210 + 20 =
        // 230 in the next row is the bottom one.
        QTest::newRow("on the right edge") << QRectF(260, 10, 40, 20) << false;
        QTest::newRow("on the bottom edge") << QRectF(10, 210, 40, 20) << false;
        QTest::newRow("on the widened left edge") << QRectF(-5, -5, 40, 20) << false;
        QTest::newRow("whole area") << QRectF(-5, -5, 305, 235) << false;
        // Half a millimetre is enough to be reported: 260.5 + 40 = 300.5 lies beyond 300.
        QTest::newRow("past the right edge") << QRectF(260.5, 10, 40, 20) << true;
        QTest::newRow("past the widened left edge") << QRectF(-5.25, 10, 40, 20) << true;
        QTest::newRow("past the bottom") << QRectF(10, 210.25, 40, 20) << true;
    }

    void workAreaCheck()
    {
        QFETCH(QRectF, geometry);
        QFETCH(bool, reported);
        m_scene->setSceneRect(-50, -50, 500, 500); // large enough that nothing is fitted
        // A second item that always fits shows that the report names just the offending one.
        ItemInfo *inside = addPlaced("ok", QRectF(100, 100, 20, 10), m_scene);
        ItemInfo *item = addPlaced("it", geometry, m_scene);
        QVERIFY(inside && item);
        // Makes sure the scene kept the rectangle as given. A moved or shrunken item would pass or
        // fail the check for the wrong reason.
        QCOMPARE(item->getFrame()->getGeometryRect(), geometry);
        const ErrStringMap errors = doc->dataCheck(QRectF(-5, -5, 305, 235));
        if (reported) {
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.value("it.png"), QStringLiteral("out of work area"));
        } else {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.keys().join(',')));
        }
    }

    // The rectangle covers just the items that will be burned. Process times of 0 take an item
    // out, and with no item left the result is the zero rectangle, as for an empty document.
    void itemsRect()
    {
        QCOMPARE(doc->getItemsRect(), QRectF(0, 0, 0, 0));
        ItemInfo *a = addPlaced("a", QRectF(10, 20, 40, 20), m_scene);
        ItemInfo *b = addPlaced("b", QRectF(100, 100, 40, 20), m_scene);
        b->getColorParams().first()->setProcessTimes(0);
        const QRectF r = doc->getItemsRect();
        QVERIFY(r.contains(QRectF(10, 20, 40, 20)));
        // Item a ends at x 50 and y 40, so the limits leave room for a small margin. Item b would
        // push them to 140 and 120.
        QVERIFY(r.right() < 60 && r.bottom() < 50); // b does not burn
        a->getColorParams().first()->setProcessTimes(0);
        QCOMPARE(doc->getItemsRect(), QRectF(0, 0, 0, 0));
    }

    // Setting a material rewrites the parameters of items already in the document, choosing the
    // engrave or the cut values by use type. Colour and use type stay as they are.
    void material()
    {
        ItemInfo *item = addPlaced("a", QRectF(10, 20, 40, 20), m_scene);
        ColorParam *engrave = item->getColorParams().first();
        ColorParam *cut = new ColorParam(QColor(Qt::red), 100, 10, USE_TYPE_CUT, 3);
        // The item's own list is changed here, so setMaterial() reaches the cut parameter through
        // the item.
        item->getColorParams().append(cut);

        MaterialListedData material("Plywood", "Wood", 3.0);
        material.loadData(QJsonDocument::fromJson(
                              R"({"Parameter": {"Engrave": {"Speed": 2500, "LaserPower": 60, "ProccessTimes": 1},
                                                "Cut": {"Speed": 300, "LaserPower": 100, "ProccessTimes": 4}}})")
                              .object());
        doc->setMaterial(&material);
        QCOMPARE(engrave->getSpeed(), qint16(2500));
        QCOMPARE(engrave->getLaserPower(), qint16(60));
        QCOMPARE(engrave->getProcessTimes(), qint16(1));
        QCOMPARE(engrave->getColor(), QColor(Qt::black));
        QCOMPARE(cut->getSpeed(), qint16(300));
        QCOMPARE(cut->getLaserPower(), qint16(100));
        QCOMPARE(cut->getProcessTimes(), qint16(4));
        QCOMPARE(cut->getColor(), QColor(Qt::red));
        QCOMPARE(cut->getUseType(), int(USE_TYPE_CUT));
        QVERIFY(!doc->isSaved()); // the new parameters are work to keep

        // New items start from the material's engrave values.
        ItemInfo *later = add("later.png");
        QCOMPARE(later->getColorParams().first()->getSpeed(), qint16(2500));

        // Anything but a material is ignored.
        ListedDataCore other("x", "y");
        doc->setMaterial(&other);
        QCOMPARE(engrave->getSpeed(), qint16(2500));
        MaterialListedData reset;
        doc->setMaterial(&reset); // back to the defaults for the other tests
        // The template feeds new items, so leaving the plywood values in it would reach every
        // later test.
        QCOMPARE(doc->getEngraveTemplate().getSpeed(), qint16(3000));
    }

    // Numbers are taken only when whole. A fraction or a quoted number counts as 0, just like a
    // missing key, and 70000 is held at 32767, the largest value of a qint16.
    void materialValuesAreWholeNumbers_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole") << "2500" << 2500;
        QTest::newRow("fraction") << "2500.5" << 0;
        // The text goes into the JSON unchanged, so these inner quotes turn the value into a JSON
        // string.
        QTest::newRow("text") << "\"2500\"" << 0;
        QTest::newRow("beyond 16 bits") << "70000" << 32767;
    }

    void materialValuesAreWholeNumbers()
    {
        QFETCH(QString, speed);
        QFETCH(int, expected);
        MaterialListedData material("m", "t", 1);
        material.loadData(QJsonDocument::fromJson(
                              QStringLiteral(R"({"Parameter": {"Cut": {"Speed": %1}}})")
                                  .arg(speed).toUtf8())
                              .object());
        // getParam(true) gives the cut values and getParam(false) the engrave values.
        QCOMPARE(int(material.getParam(true).getSpeed()), expected);
        QCOMPARE(material.getParam(true).getProcessTimes(), qint16(0)); // missing key
        QCOMPARE(material.getParam(false).getSpeed(), qint16(0)); // no "Engrave" object
    }

    // Names clash by base name and extension together, so star.svg keeps its name beside star.png.
    void vectorAndRasterNamesDoNotClash()
    {
        add("star.png");
        int state = -1;
        ItemInfo *svg = doc->createItem(TestSupport::dataDir() + "/document/star.svg", &state);
        QCOMPARE(state, 0);
        QCOMPARE(svg->getDisplayName(), QStringLiteral("star.svg"));
        delete svg;
    }

    // The vector data of a loaded file is written to JSON and served back as a library entry.
    // Unlike createItem(), createLibraryItem() adds the item to the document itself, so the test
    // must not delete the results.
    void libraryItem()
    {
        int state = -1;
        ItemInfo *source = doc->createItem(TestSupport::dataDir() + "/document/star.svg", &state);
        QJsonObject data;
        source->getParser()->writeData(data);
        delete source;
        LibraryListedData entry("Star", "Shapes");
        entry.loadData(QJsonObject{{"ImageData", data}});
        ItemInfo *first = doc->createLibraryItem(&entry, &state);
        QCOMPARE(state, 0);
        ItemInfo *second = doc->createLibraryItem(&entry, &state);
        QCOMPARE(doc->getItemList(), QList<ItemInfo *>({first, second}));
        QCOMPARE(second->getDisplayName(), QStringLiteral("Star_1.Library"));
        QCOMPARE(second->getPosX(), first->getPosX()); // not a copy: not moved
        QVERIFY(!doc->isSaved()); // the picked image is work to keep
    }

    // A refused entry gives null and a state, and leaves both the list and the saved flag
    // untouched.
    void libraryEntryOfTheWrongKind()
    {
        MaterialListedData material("m", "t", 1);
        int state = -1;
        QVERIFY(!doc->createLibraryItem(&material, &state));
        QCOMPARE(state, int(LOAD_STATE_UNSUPPORTED));
        QVERIFY(doc->getItemList().isEmpty());
        QVERIFY(doc->isSaved());
    }

    void jobOfAnEmptyDocument()
    {
        doc->createGCode();
        QCOMPARE(doc->getGCodeList(),
                 QStringList({"~\nG30\n", "G90\nM80\n", "M81\nS0\nG0X0Y0\n"}));
        // Any change drops the finished job, so an outdated one cannot be sent.
        doc->setChanged();
        QVERIFY(doc->getGCodeList().isEmpty());
        QVERIFY(!doc->isSaved());
    }

    // A raster file imported into the document yields the whole job text.
    void jobOfOneRasterItem()
    {
        QMap<QString, int> states;
        const QList<ItemInfo *> items =
            doc->importFiles({writePng(m_dir.path(), "dot.png", 3, 2)}, states);
        QCOMPARE(items.size(), 1);
        doc->addItems(items);
        // The job is made after the item is in both the document and the scene. Its lines stand
        // between the same opening and closing blocks that an empty document yields.
        items.first()->addToScene(m_scene);
        doc->createGCode();
        QCOMPARE(doc->getGCodeList(),
                 QStringList({"~\nG30\n", "G90\nM80\n", "S0\n", "G1F3000\n", "G00X0.00Y0.00\n",
                              "G08P0.2822\n", "G08X5.00Z0\n", "G08N0\n", "S255\n", "G8 R0\n",
                              "G8 D111\n", "G8 N0\n", "G8 R1\n", "G8 D111\n", "G8 N0\n",
                              "\n~\n", "M81\nS0\nG0X0Y0\n"}));
    }

    // Clearing removes the items and the project name. The path and the saved flag survive, so a
    // caller that starts a new project has to set them itself.
    void clearKeepsPathAndFlag()
    {
        add("a.png");
        doc->setProjectName("box");
        doc->setProjectPath("/tmp/box.kds");
        doc->setChanged();
        doc->clear();
        QVERIFY(doc->getItemList().isEmpty());
        QCOMPARE(doc->getProjectName(), QString());
        QCOMPARE(doc->getProjectPath(), QStringLiteral("/tmp/box.kds"));
        QVERIFY(!doc->isSaved());
    }
};

// Supplies main() and the application object that the graphics scene needs.
QTEST_MAIN(TestDataManager)
#include "tst_dataManager.moc"
