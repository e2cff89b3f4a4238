/*
 * Checks a group of frames against the items it was made from: where the group frame lies, how
 * turning or stretching it moves the members, how the copies drawn in its place look, and how a
 * paste shifts. A test creates items with item(), builds a GraphicsGroup over frames(), calls
 * showGroup(), changes the group frame through reshape(), and then reads the members after
 * ungroup(). Positions and sizes are in millimetres, with y growing downwards. The scene, the item
 * list and the group are members of the test class, set up and torn down around every test.
 */
#include "common/colorParam.h"
#include "common/dataManager.h"
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "transfer/svgParser.h"

#include <QGraphicsItemGroup>
#include <QFile>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QLineF>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using TestSupport::rasterItemObject;

namespace {
// An absolute tolerance: it absorbs double rounding for values up to a few hundred millimetres,
// but not a shift that could be seen.
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }

// The angle plays no part: x, y, width and height describe the box before it is turned, and the
// rotation test relies on turning about this point leaving it in place.
QPointF centreOf(const GraphicsFlexibleFrame *f)
{
    return QPointF(f->getPosX() + f->getWidth() / 2, f->getPosY() + f->getHeight() / 2);
}

// What a shape-change command does with a new geometry.
void reshape(GraphicsFlexibleFrame *f, const ST_ITEM_SHAPE &s)
{
    // The shape goes in first, because the three calls after it take no arguments and work from
    // what the frame then holds.
    f->setShape(s);
    f->updateScale();
    f->updateCenter();
    f->applyTransform();
}
} // namespace

class TestGraphicsGroup : public QObject
{
    Q_OBJECT
private:
    // Made anew by init() and deleted by cleanup().
    QGraphicsScene *m_scene = nullptr;
    // Owned here. The order matters: it gives the items their names m0, m1 and so on, and tests
    // address frames() by the same index.
    QList<ItemInfo *> m_items;
    std::unique_ptr<GraphicsGroup> m_group;

    // Makes an item, puts it in the scene and keeps it for cleanup(). The geometry is in
    // millimetres, w and h are the picture's pixels. At 90 dpi the default 90 x 45 px would
    // measure 25.4 x 12.7 mm, so a geometry of 40 x 20 also has the item scaled. Returns nullptr
    // if setup fails, and the item is then in neither the scene nor the list.
    ItemInfo *item(const QRectF &geometry, double angle = 0, int w = 90, int h = 45)
    {
        ItemInfo *it = new ItemInfo();
        // The name uses the count before the append, so the first item is m0.
        QJsonObject obj = rasterItemObject(QStringLiteral("m%1").arg(m_items.size()), geometry, angle, w, h);
        // A raster item is never turned, so a turned member is a drawing.
        if (angle != 0) {
            obj.insert(QStringLiteral("ImageType"), int(IMAGE_TYPE_VECTOR));
            obj.insert(QStringLiteral("ImageExtention"), QStringLiteral("dxf"));
            obj.insert(QStringLiteral("ImageData"), drawingData());
        }
        if (it->setup(obj) != 0) {
            delete it;
            return nullptr;
        }
        it->addToScene(m_scene);
        m_items.append(it);
        return it;
    }

    // The parser loads by path, so the drawing takes a detour through a temporary file. An empty
    // object comes back if the file can't be opened or parsed.
    static QJsonObject drawingData()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("triangle.dxf")));
        if (!file.open(QIODevice::WriteOnly))
            return QJsonObject();
        file.write(TestSupport::triangleDxf());
        // Closing flushes QFile's buffer; without it the parser could find an empty or partial
        // file.
        file.close();
        SvgParser parser;
        QJsonObject data;
        if (parser.loadFile(file.fileName()))
            parser.writeData(data);
        return data;
    }

    // Built afresh on each call, in the order of m_items, so index i is the same member before and
    // after grouping.
    QList<GraphicsFlexibleFrame *> frames() const
    {
        QList<GraphicsFlexibleFrame *> list;
        for (ItemInfo *it : m_items)
            list << it->getFrame();
        return list;
    }

    // MainScene::addGroup and removeGroup without the scene class.
    void showGroup()
    {
        // The frame is added to the scene after build() and before the group is shown.
        m_group->build();
        m_scene->addItem(m_group->getGroupFrame());
        m_group->showGroup();
    }
    void ungroup()
    {
        // The members take over the group's changes first, while its frame is still in the scene.
        // removeItem() then hands the frame back to the caller without deleting it, so a test can
        // still query getGroupFrame() afterwards.
        m_group->applyToMembers();
        m_scene->removeItem(m_group->getGroupFrame());
        m_group->showMembers();
    }

private slots:
    void init() { m_scene = new QGraphicsScene(0, 0, 600, 600); }
    void cleanup()
    {
        // Runs after a failed check too, since QVERIFY just returns from the test. The group goes
        // before the items whose frames it was given, and the scene last, because a QGraphicsScene
        // deletes whatever items it still holds.
        m_group.reset();
        qDeleteAll(m_items);
        m_items.clear();
        delete m_scene;
    }

    // The round trip must be exact for a turned member as well as a straight one; the group hides
    // both and selects its own frame, and ungrouping reverses that.
    void groupThenUngroupChangesNothing()
    {
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30), 30);
        QList<ST_ITEM_SHAPE> before;
        for (GraphicsFlexibleFrame *f : frames())
            before << f->getShape();
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        for (GraphicsFlexibleFrame *f : frames())
            QVERIFY(!f->isVisible());
        QVERIFY(m_group->getGroupFrame()->isSelected());
        ungroup();
        for (int i = 0; i < m_items.size(); ++i) {
            const ST_ITEM_SHAPE s = frames().at(i)->getShape();
            QVERIFY(near(s.x, before[i].x) && near(s.y, before[i].y));
            QVERIFY(near(s.width, before[i].width) && near(s.height, before[i].height));
            QVERIFY(near(s.angle, before[i].angle));
            QVERIFY(frames().at(i)->isVisible() && frames().at(i)->isSelected());
        }
        QVERIFY(!m_group->getGroupFrame()->isVisible());
    }

    void groupFrameCoversTheMembers()
    {
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30));
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        const GraphicsFlexibleFrame *g = m_group->getGroupFrame();
        // The members span x from 10 to max(50, 130) and y from 10 to max(30, 80), hence 120 x 70
        // at (10, 10).
        QVERIFY(near(g->getPosX(), 10) && near(g->getPosY(), 10));
        QVERIFY(near(g->getWidth(), 120) && near(g->getHeight(), 70));
        QCOMPARE(g->getGroupOffset(), QPointF(10, 10));
        // The copies stay where the members were drawn.
        const QRectF copies = m_group->getItemGroup()->sceneBoundingRect();
        QVERIFY(near(copies.left(), 10) && near(copies.right(), 130));
    }

    void rotatingTheGroup()
    {
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30), 30);
        const QList<QPointF> centres = {centreOf(frames()[0]), centreOf(frames()[1])};
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        GraphicsFlexibleFrame *g = m_group->getGroupFrame();
        ST_ITEM_SHAPE s = g->getShape();
        // Read from the frame instead of computed, since the box around a turned drawing depends
        // on its outline.
        const QPointF gc(s.x + s.width / 2, s.y + s.height / 2);
        s.angle = 90;
        reshape(g, s);
        ungroup();
        QCOMPARE(frames()[0]->getAngle(), 90.0);
        // The group's angle is added to the member's own: 30 + 90.
        QCOMPARE(frames()[1]->getAngle(), 120.0);
        for (int i = 0; i < 2; ++i) {
            // A quarter turn clockwise on the screen about the group's centre.
            const QPointF d = centres[i] - gc;
            // With y pointing down, (dx, dy) turns into (-dy, dx): a point 10 to the right of the
            // centre, (10, 0), ends up 10 below it, (0, 10).
            const QPointF expected = gc + QPointF(-d.y(), d.x());
            const QPointF got = centreOf(frames()[i]);
            QVERIFY2(near(got.x(), expected.x()) && near(got.y(), expected.y()),
                     qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
            // The frame's stored centre has to follow as well, or the next turn would pivot about
            // the old place.
            QVERIFY(near(frames()[i]->getCenter().x(), expected.x()));
        }
    }

    void stretchingTheGroup()
    {
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30), 30);
        const QList<QPointF> centres = {centreOf(frames()[0]), centreOf(frames()[1])};
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        GraphicsFlexibleFrame *g = m_group->getGroupFrame();
        ST_ITEM_SHAPE s = g->getShape();
        // x is left unchanged while the width doubles, so the left edge is the fixed line from
        // which distances grow.
        const double gx = s.x;
        s.width *= 2;
        reshape(g, s);
        ungroup();
        // Each member twice as wide along its own axis, centres spread apart.
        QVERIFY(near(frames()[0]->getWidth(), 80) && near(frames()[0]->getHeight(), 20));
        QVERIFY(near(frames()[1]->getWidth(), 60) && near(frames()[1]->getHeight(), 30));
        QCOMPARE(frames()[1]->getAngle(), 30.0);
        for (int i = 0; i < 2; ++i) {
            const QPointF got = centreOf(frames()[i]);
            // For the first member, with the left edge at 10, the centre goes from 30 to 10 + 2 *
            // 20 = 50, which fits its new box from 10 to 90.
            QVERIFY(near(got.x(), gx + 2 * (centres[i].x() - gx)));
            QVERIFY(near(got.y(), centres[i].y()));
        }
    }

    void singleMemberAndNarrowPreview()
    {
        // 10 x 100 px at 90 dpi: a 2.8 mm wide preview in a 5 mm frame.
        ItemInfo *narrow = item(QRectF(20, 20, 5, 100 * 25.4 / 90), 0, 10, 100);
        QVERIFY(narrow);
        // Makes sure the preview really is narrower than the frame; otherwise the comparison below
        // could not tell which of the two the copy follows.
        QVERIFY(narrow->getFrame()->getItem()->sceneBoundingRect().width() < 3);
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        // The copy is drawn as the member is cut: as wide as its preview,
        // not its 5 mm frame.
        const QRectF preview = narrow->getFrame()->getItem()->sceneBoundingRect();
        const QRectF copy = m_group->getItemGroup()->sceneBoundingRect();
        QVERIFY2(qAbs(copy.left() - preview.left()) < 1e-9 && qAbs(copy.right() - preview.right()) < 1e-9
                     && qAbs(copy.top() - preview.top()) < 1e-9 && qAbs(copy.bottom() - preview.bottom()) < 1e-9,
                 qPrintable(QStringLiteral("copy %1 wide, preview %2").arg(copy.width()).arg(preview.width())));
        ungroup();
        // Though the copy is as wide as the preview, the member gets its 5 mm frame back.
        QVERIFY(near(narrow->getPosX(), 20) && near(narrow->getWidth(), 5));
    }

    // The group shows its members as they are cut, not at the renderer's
    // whole-pixel size: its frame is the box of their previews.
    void copiesAsCut()
    {
        QTemporaryDir dir;
        const ColorParam engrave;
        for (const QSizeF &size : {QSizeF(36, 26), QSizeF(10, 7)}) {
            auto *it = new ItemInfo();
            QCOMPARE(it->setupFile(TestSupport::writeDrawing(dir.path(), "d.svg", size.width(), size.height()),
                                   engrave),
                     0);
            it->addToScene(m_scene);
            m_items.append(it);
        }
        // Moves the second drawing away from the first and turns it by 30 degrees at its own size
        // of 10 x 7, so that the expected box depends on a turned outline.
        reshape(frames()[1], ST_ITEM_SHAPE{80, 60, 10, 7, 30});
        QRectF members;
        // Uniting with the initial null rectangle yields the other one, so the first preview
        // starts the box without pulling in the origin.
        for (GraphicsFlexibleFrame *f : frames())
            members |= f->getItem()->sceneBoundingRect();
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        const GraphicsFlexibleFrame *g = m_group->getGroupFrame();
        QVERIFY2(TestSupport::sameBox(g->getGeometryRect(), members, 1e-9),
                 qPrintable(QStringLiteral("%1 x %2").arg(g->getWidth()).arg(g->getHeight())));

        // One 36 x 26 drawing alone: the group is 36 x 26 mm too.
        ungroup();
        // The old group was dissolved just before, so the new one starts from a visible member
        // that no group is hiding.
        m_group.reset(new GraphicsGroup({frames()[0]}));
        showGroup();
        QVERIFY(near(m_group->getGroupFrame()->getWidth(), 36) && near(m_group->getGroupFrame()->getHeight(), 26));
    }

    void pastingTheGroup()
    {
        // The document is a singleton that outlives this test, so what is added here must be taken
        // out again at the end.
        DataManager *doc = DataManager::instance();
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30));
        doc->addItems(m_items);
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();

        QList<ItemInfo *> pasted;
        for (int n = 1; n <= 2; ++n) {
            // The caller raises the counter, not pasteItems(): each step shifts the paste by
            // another 10 mm in x and y, so the first member lands at 20 and then at 30.
            m_group->raisePasteCounter();
            const QList<ItemInfo *> copies = doc->pasteItems(m_group.get(), QPointF(-1, -1));
            QCOMPARE(copies.size(), 2);
            QVERIFY(near(copies[0]->getPosX(), 10 + 10 * n));
            QVERIFY(near(copies[0]->getPosY(), 10 + 10 * n));
            QVERIFY(near(copies[1]->getPosX(), 100 + 10 * n));
            // The suffix is _1 in both rounds: copies that were not added to the document with
            // addItems() don't push it on to _2.
            QCOMPARE(copies[0]->getName(), QStringLiteral("m0_1"));
            QCOMPARE(copies[1]->getName(), QStringLiteral("m1_1"));
            pasted << copies;
        }
        // A paste at a point moves by the distance; (-1, -1) means no point.
        QList<ItemInfo *> copies = doc->pasteItems(m_group.get(), QPointF(5, 7));
        // The distance alone counts, 10 + 5 and 10 + 7; the 20 mm that the counter stands for is
        // not added.
        QVERIFY(near(copies[0]->getPosX(), 15) && near(copies[0]->getPosY(), 17));
        pasted << copies;
        copies = doc->pasteItems(m_group.get(), QPointF(-1.0, -1.0));
        // 10 + 10 * 2: the paste at a point has left the counter at 2.
        QVERIFY(near(copies[0]->getPosX(), 30));
        QCOMPARE(m_group->getPasteCounter(), 2);
        pasted << copies;

        QVERIFY(doc->pasteItems(nullptr, QPointF(-1, -1)).isEmpty());
        m_group->placeAsMember(nullptr, frames()[0]); // nothing happens
        qDeleteAll(pasted);
        // Takes the members out of the shared document before cleanup() deletes them, so that it
        // keeps no dangling pointers.
        doc->removeItems(m_items);
    }

    // The copies show each member where and as the ungroup places it: a
    // turned member of a stretched or turned group is turned and stretched
    // along its own axes, never sheared.
    void copiesShowTheMembersAsPlaced_data()
    {
        QTest::addColumn<double>("memberAngle");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::addColumn<double>("groupAngle");
        QTest::newRow("wider, member at 30") << 30.0 << 2.0 << 1.0 << 0.0;
        QTest::newRow("taller, member at 90") << 90.0 << 1.0 << 1.5 << 0.0;
        QTest::newRow("wider and turned, member at -60") << -60.0 << 1.7 << 0.6 << 45.0;
        QTest::newRow("turned only, member at 30") << 30.0 << 1.0 << 1.0 << 10.0;
    }
    void copiesShowTheMembersAsPlaced()
    {
        QFETCH(double, memberAngle);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        QFETCH(double, groupAngle);
        item(QRectF(10, 10, 40, 20));
        item(QRectF(100, 50, 30, 30), memberAngle);
        m_group.reset(new GraphicsGroup(frames()));
        showGroup();
        const QList<QGraphicsItem *> copies = m_group->getItemGroup()->childItems();
        QCOMPARE(copies.size(), 2);
        // The largest distance between matching corners of a copy and its member's preview. The
        // scoped object lives through the loop, so the previews can be compared as the group shows
        // them before any ungroup.
        const auto offBy = [&] {
            double d = 0;
            GraphicsGroup::MembersAsShown shown(m_group.get());
            for (int i = 0; i < copies.size(); ++i) {
                const QGraphicsItem *preview = frames().at(i)->getItem();
                // Mapping a rectangle gives its four corners in a fixed order, so shear, mirroring
                // or a wrong turn shows up; a bounding box could hide them.
                const QPolygonF a = copies[i]->mapToScene(copies[i]->boundingRect());
                const QPolygonF b = preview->mapToScene(preview->boundingRect());
                for (int k = 0; k < 4; ++k)
                    d = std::max(d, QLineF(a[k], b[k]).length());
            }
            return d;
        };
        QVERIFY(offBy() < 1e-9);
        GraphicsFlexibleFrame *g = m_group->getGroupFrame();
        ST_ITEM_SHAPE s = g->getShape();
        // Sizes are scaled with x and y kept, so before the turn the group grows from its top left
        // corner.
        s.width *= scaleX;
        s.height *= scaleY;
        s.angle = groupAngle;
        reshape(g, s);
        QVERIFY2(offBy() < 1e-9, qPrintable(QString::number(offBy())));

        // The copies stay with the group frame when it is dragged by its pos.
        const QPolygonF before = copies[1]->mapToScene(copies[1]->boundingRect());
        g->setPos(7, -3);
        const QPointF moved = copies[1]->mapToScene(copies[1]->boundingRect())[0];
        QVERIFY(QLineF(moved, before[0] + QPointF(7, -3)).length() < 1e-9);
        // Back to zero, so that the outlines recorded next are those of the reshaped group without
        // the drag.
        g->setPos(0, 0);

        // Recorded before the ungroup, as the reference for where the members' own previews must
        // then appear.
        const QList<QPolygonF> shown{copies[0]->mapToScene(copies[0]->boundingRect()),
                                     copies[1]->mapToScene(copies[1]->boundingRect())};
        ungroup();
        for (int i = 0; i < 2; ++i) {
            const QGraphicsItem *preview = frames().at(i)->getItem();
            const QPolygonF now = preview->mapToScene(preview->boundingRect());
            for (int k = 0; k < 4; ++k)
                QVERIFY(QLineF(now[k], shown[i][k]).length() < 1e-9);
        }
        // Grouped again, unchanged, the copies are where the members are.
        showGroup();
        // The same group has been built a second time, over members that now have new shapes. A
        // scale or angle left from the first round would be applied twice and show up here as a
        // distance.
        QVERIFY(offBy() < 1e-9);
    }
};

// Supplies main() with the application object that the graphics classes need. The moc include
// belongs to it, because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestGraphicsGroup)
#include "tst_graphicsGroup.moc"
