#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/undoCommands.h"
#include "documentTestSupport.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "ui/graphicArea/mainScene.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using TestSupport::SceneMouse;
using TestSupport::writePng;

namespace {
SizeGrip *grip(GraphicsFlexibleFrame *f, int code)
{
    for (QGraphicsItem *c : f->childItems()) {
        if (c->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(c)->getCode() == code)
            return static_cast<SizeGrip *>(c);
    }
    return nullptr;
}
} // namespace

class TestCommandManager : public QObject
{
    Q_OBJECT
private:
    DataManager *doc = DataManager::instance();
    QTemporaryDir m_dir;
    MainScene *m_scene = nullptr;
    CommandManager *m_cm = nullptr;
    ScriptedSeam m_seam;

    // 56 x 28 mm: room to press a frame away from its grips, whose squares are
    // 10 mm wide without a view.
    QString png(const QString &name, int w = 200, int h = 100)
    {
        return writePng(m_dir.path(), name, w, h);
    }

    // Imports files and returns the new items, placed at the given positions.
    QList<ItemInfo *> importAt(const QStringList &names, const QList<QPointF> &positions)
    {
        QStringList paths;
        for (const QString &n : names)
            paths << png(n);
        const int before = doc->getItemList().size();
        m_cm->importCommnad(paths);
        const QList<ItemInfo *> items = doc->getItemList().mid(before);
        for (int i = 0; i < items.size() && i < positions.size(); ++i) {
            GraphicsFlexibleFrame *f = items[i]->getFrame();
            f->setPosX(positions[i].x());
            f->setPosY(positions[i].y());
            f->updateCenter();
            f->applyTransform();
            f->savePrevRect();
        }
        return items;
    }

    void selectOnly(const QList<ItemInfo *> &items)
    {
        m_scene->clearFrameSelection();
        for (ItemInfo *item : items)
            item->getFrame()->setSelected(true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    }
    void init()
    {
        m_scene = new MainScene();
        m_scene->setMovableRange(QSize(300, 230));
        m_scene->createGrid();
        m_cm = new CommandManager(m_scene);
        connect(m_scene, SIGNAL(modify(bool)), m_cm, SLOT(shapeChangeCommand(bool)));
        m_seam.clear();
        doc->setSaved(true);
    }
    void cleanup()
    {
        m_scene->removeGroup();
        delete m_cm; // releases what the undo steps hold
        doc->clear();
        delete m_scene;
    }

    void importThroughTheFileChooser()
    {
        QSignalSpy errors(m_cm, SIGNAL(loadErr(QMap<QString, QString>)));
        QSignalSpy updates(m_cm, SIGNAL(update()));
        const QString txt = m_dir.filePath("notes.txt");
        m_seam.chooseMany(QStringList({png("a.png"), txt, png("b.png")}));
        m_cm->importCommnad();
        QCOMPARE(m_seam.choosers.size(), 1);
        QCOMPARE(m_seam.choosers[0].kind, QStringLiteral("openMany"));
        QCOMPARE(m_seam.choosers[0].caption, QStringLiteral("Open Image Files"));
        QCOMPARE(m_seam.choosers[0].filter,
                 QStringLiteral("images (*.png *.jpeg *.jpg *.bmp *.gif *.tiff *.tif *.svg *.dxf)"));
        QCOMPARE(m_seam.choosers[0].dir, QStringLiteral("/"));
        QCOMPARE(errors.size(), 1);
        typedef QMap<QString, QString> ErrorMap;
        const ErrorMap map = errors.first().at(0).value<ErrorMap>();
        QCOMPARE(map.size(), 1);
        QCOMPARE(map.value(txt), QStringLiteral("unsupported file"));
        QCOMPARE(m_cm->getUndoStack()->count(), 1);
        QCOMPARE(doc->getItemNames(), QStringList({"a.png", "b.png"}));
        QCOMPARE(m_scene->selectedFrames().size(), 2);
        QVERIFY(!doc->isSaved());
        QCOMPARE(updates.size(), 1);

        // The next dialog starts where the last files came from.
        m_cm->importCommnad();
        QCOMPARE(m_seam.choosers.last().dir, m_dir.path());
        QCOMPARE(CommandManager::lastImportDir(), m_dir.path());
        QCOMPARE(m_cm->getUndoStack()->count(), 1);
    }

    void importOfFailingFilesOnly()
    {
        QSignalSpy errors(m_cm, SIGNAL(loadErr(QMap<QString, QString>)));
        QSignalSpy updates(m_cm, SIGNAL(update()));
        m_cm->importCommnad(QStringList({m_dir.filePath("x.txt"), m_dir.filePath("missing.png")}));
        QCOMPARE(errors.size(), 1);
        typedef QMap<QString, QString> ErrorMap;
        const ErrorMap map = errors.first().at(0).value<ErrorMap>();
        QCOMPARE(map.value(m_dir.filePath("missing.png")), QStringLiteral("load failed"));
        QCOMPARE(m_cm->getUndoStack()->count(), 0);
        QVERIFY(doc->isSaved());
        QCOMPARE(updates.size(), 0);
        m_cm->importCommnad(QStringList());
        QCOMPARE(errors.size(), 1);
    }

    void undoAndRedoOfAnImport()
    {
        QSignalSpy updates(m_cm, SIGNAL(update()));
        const QList<ItemInfo *> items = importAt({"a.png"}, {});
        QCOMPARE(items.size(), 1);
        doc->setSaved(true);
        m_cm->undo();
        QVERIFY(doc->getItemList().isEmpty());
        QVERIFY(!items.first()->getFrame()->scene());
        QVERIFY(!doc->isSaved()); // undo is a change too
        doc->setSaved(true);
        m_cm->redo();
        QCOMPARE(doc->getItemList(), items);
        QCOMPARE(items.first()->getFrame()->scene(), m_scene);
        QVERIFY(!doc->isSaved());
        QCOMPARE(updates.size(), 3);
    }

    void dragIsOneStep()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(0, 0)}).first();
        selectOnly({a});
        SceneMouse mouse(m_scene);
        mouse.drag(QPointF(15, 10), QPointF(65, 50), 10);
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(50, 40));
        m_cm->undo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(0, 0));
        QCOMPARE(a->getFrame()->transformDx(), 0.0);
        m_cm->redo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(50, 40));
        QCOMPARE(a->getFrame()->transformDx(), 50.0);
    }

    // A click that only selects another frame records nothing and leaves the
    // drag's step as it was.
    void clickAfterADrag()
    {
        const QList<ItemInfo *> items = importAt({"a.png", "b.png"}, {QPointF(0, 0), QPointF(100, 100)});
        ItemInfo *a = items[0];
        ItemInfo *b = items[1];
        selectOnly({a});
        SceneMouse mouse(m_scene);
        mouse.drag(QPointF(15, 10), QPointF(35, 20), 4);
        mouse.press(QPointF(115, 110));
        mouse.release(QPointF(115, 110));
        QCOMPARE(m_scene->selectedFrames(), QList<GraphicsFlexibleFrame *>({b->getFrame()}));
        mouse.press(QPointF(115, 110)); // and once more on the same frame
        mouse.release(QPointF(115, 110));
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        m_cm->undo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(0, 0));
        QCOMPARE(b->getFrame()->getGeometryRect().topLeft(), QPointF(100, 100));
        m_cm->redo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(20, 10));
        QCOMPARE(b->getFrame()->getGeometryRect().topLeft(), QPointF(100, 100));
    }

    // Arrow moves are no step; a click on the dragged frame after them must
    // not fold them into the drag's step either.
    void clickAfterArrowMovesLeavesTheDragStep()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(0, 0)}).first();
        selectOnly({a});
        SceneMouse mouse(m_scene);
        mouse.drag(QPointF(15, 10), QPointF(35, 20), 4);
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(20, 10));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(m_scene, &key);
        mouse.press(QPointF(40, 20));
        mouse.release(QPointF(40, 20));
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        m_cm->undo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(0, 0));
        m_cm->redo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(20, 10));
    }

    void gripDragIsOneStep()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(20, 20)}).first();
        selectOnly({a});
        GraphicsFlexibleFrame *f = a->getFrame();
        // Large enough that the grips' 10 mm squares (no view) lie apart.
        f->setWidth(80);
        f->setHeight(40);
        f->updateScale();
        f->updateCenter();
        f->applyTransform();
        f->savePrevRect();
        const double w0 = f->getBaseRect().width();
        const double w = f->getWidth();
        const QPointF start = grip(f, GRIP_RIGHT)->scenePos();
        SceneMouse mouse(m_scene);
        mouse.drag(start, start + QPointF(10, 0), 5);
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        QVERIFY(qAbs(f->getWidth() - (w + 10)) < 1e-9);
        QVERIFY(qAbs(f->transformM11() - (w + 10) / w0) < 1e-9); // the command rebuilt the transform
        m_cm->undo();
        QVERIFY(qAbs(f->getWidth() - w) < 1e-9);
        QVERIFY(qAbs(f->transformM11() - w / w0) < 1e-9);
        m_cm->redo();
        QVERIFY(qAbs(f->getWidth() - (w + 10)) < 1e-9);
    }

    // The shape editor's road: store the previous geometry, write the new one
    // straight into the frame, ask for a head step. Head steps never merge, the
    // push rebuilds centre, scale and transform, and no update() is emitted.
    void editorWritesAreHeadSteps()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(20, 20)}).first();
        selectOnly({a});
        GraphicsFlexibleFrame *f = a->getFrame();
        const double w0 = f->getBaseRect().width();
        const double h0 = f->getBaseRect().height();
        QSignalSpy updates(m_cm, SIGNAL(update()));
        doc->setSaved(true);

        auto edit = [&](double x, double width, double angle) {
            f->savePrevAngle();
            f->savePrevRect();
            f->setPosX(x);
            f->setWidth(width);
            f->setAngle(angle);
            m_cm->shapeChangeCommand(true);
        };
        edit(40, 2 * w0, 0);
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        QVERIFY(!doc->isSaved());
        QCOMPARE(f->getScaleX(), 2.0);
        QCOMPARE(f->getCenter(), QPointF(40 + w0, 20 + h0 / 2));
        QVERIFY(qAbs(f->transformM11() - 2.0) < 1e-9);
        QVERIFY(qAbs(f->transformDx() - 40.0) < 1e-9);

        edit(50, 2 * w0, 0);
        QCOMPARE(m_cm->getUndoStack()->count(), 3);

        // The size reset goes the same way.
        f->savePrevAngle();
        f->savePrevRect();
        f->resetToOriginalSize();
        m_cm->shapeChangeCommand(true);
        QCOMPARE(m_cm->getUndoStack()->count(), 4);
        QCOMPARE(f->getGeometryRect(), QRectF(50, 20, w0, h0));
        QVERIFY(qAbs(f->transformM11() - 1.0) < 1e-9);
        QCOMPARE(updates.size(), 0);

        m_cm->undo();
        QCOMPARE(f->getGeometryRect(), QRectF(50, 20, 2 * w0, h0));
        m_cm->undo();
        QCOMPARE(f->getGeometryRect(), QRectF(40, 20, 2 * w0, h0));
        QVERIFY(qAbs(f->transformDx() - 40.0) < 1e-9);
    }

    void undoLimit()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(0, 0)}).first();
        selectOnly({a});
        GraphicsFlexibleFrame *f = a->getFrame();
        for (int i = 1; i <= 25; ++i) {
            f->savePrevRect();
            f->savePrevAngle();
            f->setPosX(i);
            m_cm->shapeChangeCommand(true);
        }
        QCOMPARE(m_cm->getUndoStack()->count(), CommandManager::UNDO_LIMIT);
        for (int i = 0; i < 30; ++i)
            m_cm->undo();
        QCOMPARE(f->getPosX(), 5.0); // the oldest steps fell off
        // A request that changes nothing records nothing.
        m_cm->redo();
        f->savePrevRect();
        m_cm->shapeChangeCommand(true);
        QCOMPARE(m_cm->getUndoStack()->count(), CommandManager::UNDO_LIMIT);
        QCOMPARE(m_cm->getUndoStack()->index(), 1);
    }

    void copyDeleteUndoPaste()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(10, 10)}).first();
        selectOnly({a});
        m_scene->copySelection();
        m_cm->deleteCommand();
        QVERIFY(doc->getItemList().isEmpty());
        m_cm->undo();
        QCOMPARE(doc->getItemList(), QList<ItemInfo *>({a}));
        m_cm->pasteCommnad();
        QCOMPARE(doc->getItemNames(), QStringList({"a.png", "a_1.png"}));
        QCOMPARE(doc->getItemList().at(1)->getPosX(), 20.0);

        // A copied item that is deleted still pastes while its step holds it...
        selectOnly({a});
        m_scene->copySelection();
        m_cm->deleteCommand();
        m_cm->pasteCommnad();
        QCOMPARE(doc->getItemNames(), QStringList({"a_1.png", "a.png"}));
        // ...and is simply gone from the copy once nothing holds it any more.
        m_cm->stackClear();
        QVERIFY(m_scene->getCopiedItems().isEmpty());
        const int steps = m_cm->getUndoStack()->count();
        m_cm->pasteCommnad();
        m_cm->pasteCommnad(QPointF(50, 50));
        QCOMPARE(m_cm->getUndoStack()->count(), steps);
        QCOMPARE(doc->getItemList().size(), 2);
    }

    void pasteAtAPoint()
    {
        const QList<ItemInfo *> items = importAt({"a.png", "b.png"}, {QPointF(10, 10), QPointF(30, 20)});
        selectOnly(items);
        m_scene->copySelection();
        m_cm->pasteCommnad(QPointF(100, 50));
        const QList<ItemInfo *> all = doc->getItemList();
        QCOMPARE(all.size(), 4);
        QCOMPARE(doc->findItem("a_1.png")->getFrame()->getGeometryRect().topLeft(), QPointF(100, 50));
        QCOMPARE(doc->findItem("b_1.png")->getFrame()->getGeometryRect().topLeft(), QPointF(120, 60));
        QCOMPARE(m_scene->selectedFrames().size(), 2); // the copies are selected
        m_cm->undo();
        QCOMPARE(doc->getItemList().size(), 2);
    }

    void preconditions()
    {
        m_cm->deleteCommand();
        m_cm->deleteAllCommand();
        m_cm->pasteCommnad();
        m_cm->shapeChangeCommand(true);
        m_cm->groupCommand();
        m_cm->ungroupCommand();
        QCOMPARE(m_cm->getUndoStack()->count(), 0);
        QVERIFY(doc->isSaved());

        // Raster items cannot join a group.
        const QList<ItemInfo *> items = importAt({"a.png", "b.png"}, {});
        selectOnly(items);
        m_cm->groupCommand();
        QVERIFY(!m_scene->hasGroup());
        QCOMPARE(m_cm->getUndoStack()->count(), 1);

        m_cm->deleteAllCommand();
        QVERIFY(doc->getItemList().isEmpty());
        m_cm->undo();
        QCOMPARE(doc->getItemList().size(), 2);
    }

    void groupingLeavesRasterItemsOut()
    {
        const QList<ItemInfo *> items = importAt({"a.png"}, {QPointF(10, 10)});
        m_cm->importCommnad(QStringList({TestSupport::dataDir() + "/document/star.svg"}));
        ItemInfo *star = doc->findItem("star.svg");
        QVERIFY(star);
        selectOnly({items.first(), star});
        m_cm->groupCommand();
        QVERIFY(m_scene->hasGroup());
        QCOMPARE(m_scene->getGroup()->getMembers(),
                 QList<GraphicsFlexibleFrame *>({star->getFrame()}));
        QVERIFY(items.first()->getFrame()->isVisible());
        QVERIFY(!star->getFrame()->isVisible());
        QVERIFY(!doc->isSaved());

        // Rotating the group frame and ungrouping turns the member.
        GraphicsFlexibleFrame *g = m_scene->getGroup()->getGroupFrame();
        g->savePrevRect();
        g->savePrevAngle();
        g->setAngle(90);
        m_cm->shapeChangeCommand(true);
        m_cm->ungroupCommand();
        QCOMPARE(star->getFrame()->getAngle(), 90.0);
        m_cm->undo(); // the group is back
        m_cm->undo(); // the group frame unturned
        m_cm->ungroupCommand();
        QCOMPARE(star->getFrame()->getAngle(), 0.0);
    }

    // The group steps themselves, on frames grouped without the raster check.
    void groupDeleteAndPaste()
    {
        const QList<ItemInfo *> items =
            importAt({"a.png", "b.png"}, {QPointF(10, 10), QPointF(60, 40)});
        selectOnly(items);
        m_cm->getUndoStack()->push(new GroupCommand(m_scene));
        QVERIFY(m_scene->hasGroup());
        QVERIFY(!m_scene->getGroupAction()->isEnabled());
        QVERIFY(m_scene->getUngroupAction()->isEnabled());
        GraphicsFlexibleFrame *groupFrame = m_scene->getGroup()->getGroupFrame();
        QCOMPARE(m_scene->selectedFrames(), QList<GraphicsFlexibleFrame *>({groupFrame}));

        // Plain pastes of the group: 10 and then 20 mm off the members.
        m_scene->copySelection();
        m_cm->pasteCommnad();
        m_cm->pasteCommnad();
        QCOMPARE(doc->getItemList().size(), 6);
        QCOMPARE(doc->findItem("a_1.png")->getPosX(), 20.0);
        QCOMPARE(doc->findItem("a_2.png")->getPosX(), 30.0);
        QCOMPARE(doc->findItem("b_2.png")->getPosY(), 60.0);
        m_cm->undo();
        m_cm->undo();
        QCOMPARE(doc->getItemList().size(), 2);

        // Deleting the group frame deletes all members; undo forms the group again.
        m_scene->clearFrameSelection();
        groupFrame->setSelected(true);
        m_cm->deleteCommand();
        QVERIFY(!m_scene->hasGroup());
        QVERIFY(doc->getItemList().isEmpty());
        m_cm->undo();
        QVERIFY(m_scene->hasGroup());
        QCOMPARE(doc->getItemList().size(), 2);
        QVERIFY(!items[0]->getFrame()->isVisible());

        m_cm->ungroupCommand();
        QVERIFY(!m_scene->hasGroup());
        QVERIFY(items[0]->getFrame()->isVisible() && items[0]->getFrame()->isSelected());
        QCOMPARE(items[1]->getFrame()->getGeometryRect().topLeft(), QPointF(60, 40));
        m_cm->undo();
        QVERIFY(m_scene->hasGroup());
        // A paste after the undone ones still counts them.
        m_scene->clearFrameSelection();
        groupFrame->setSelected(true);
        m_scene->copySelection();
        m_cm->pasteCommnad();
        QCOMPARE(doc->findItem("a_1.png")->getPosX(), 40.0);
    }
};

QTEST_MAIN(TestCommandManager)
#include "tst_commandManager.moc"
