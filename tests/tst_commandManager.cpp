/*
 * Drives CommandManager against a real MainScene and the shared document, and checks what each
 * command leaves in the items, the undo stack and the saved flag. Changes arrive by two roads:
 * mouse drags reach the manager through the scene's modify signal, while editor-like tests save
 * the previous geometry, write into the frame and then ask for a step themselves. The longer tests
 * take Drawn snapshots of geometry, grouping and job, and compare them after undo and redo. Scene
 * and manager are new for each test, but the document is a singleton and has to be emptied in
 * between.
 */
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
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using TestSupport::SceneMouse;
using TestSupport::writePng;

namespace {
// Searches the frame's direct children and checks the type before the cast, since other kinds of
// children may be there. The result is null when no grip has the code; the tests use it unchecked,
// so they must ask for a grip the frame has.
SizeGrip *grip(GraphicsFlexibleFrame *f, int code)
{
    for (QGraphicsItem *c : f->childItems()) {
        if (c->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(c)->getCode() == code)
            return static_cast<SizeGrip *>(c);
    }
    return nullptr;
}

// The order matters: gripStepsComeBackAsTheyWere_data() pairs this array with its list of names by
// index, and the random run draws an index from 0 to 8.
const int GRIP_CODES[] = {GRIP_TOP_LEFT, GRIP_TOP,         GRIP_TOP_RIGHT,   GRIP_RIGHT, GRIP_BOTTOM_RIGHT,
                          GRIP_BOTTOM,   GRIP_BOTTOM_LEFT, GRIP_LEFT,        GRIP_ROTATE};

// The tolerance is absolute. qFuzzyCompare is relative and would fail for values beside 0, which
// positions and angles often are here.
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }

// Compares the six affine elements: scale, shear and shift. The projective ones are not looked at.
bool samePlace(const QTransform &a, const QTransform &b)
{
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21())
           && near(a.m22(), b.m22()) && near(a.dx(), b.dx()) && near(a.dy(), b.dy());
}

// Angles are compared as plain numbers, so 180 and -180 count as different even though they look
// the same.
bool sameShape(const ST_ITEM_SHAPE &a, const ST_ITEM_SHAPE &b)
{
    return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height)
           && near(a.angle, b.angle);
}

// Only the shift of the transform is printed. When scale or shear differ, both halves of a failure
// message can therefore read alike.
QString describe(const ST_ITEM_SHAPE &s, const QTransform &t)
{
    return QStringLiteral("(%1, %2) %3 x %4 at %5, moved by (%6, %7)")
        .arg(s.x).arg(s.y).arg(s.width).arg(s.height).arg(s.angle).arg(t.dx()).arg(t.dy());
}

// What the document looks like and cuts: every frame's geometry and
// transform, the group's frame, and the job.
struct Drawn {
    // Entry i here and entry i of the transforms belong to the same item, in document order. Both
    // are kept because a frame stores its geometry apart from the transform built from it, and a
    // step could restore one without the other.
    QList<ST_ITEM_SHAPE> shapes;
    QList<QTransform> transforms;
    bool grouped = false;
    QTransform groupTransform;
    QStringList job;

    // Taking a snapshot is not a pure read: it has the document build its job again, so the list
    // reflects the geometry of this moment and not that of an earlier call.
    static Drawn of(MainScene *scene, DataManager *doc)
    {
        Drawn d;
        for (ItemInfo *item : doc->getItemList()) {
            d.shapes << item->getFrame()->getShape();
            d.transforms << item->getFrame()->transform();
        }
        // The group's frame is asked for only when a group exists; otherwise the transform stays
        // the identity.
        d.grouped = scene->hasGroup();
        if (d.grouped)
            d.groupTransform = scene->getGroup()->getGroupFrame()->transform();
        doc->createGCode();
        d.job = doc->getGCodeList();
        return d;
    }
    // Returns an empty string when both snapshots match, otherwise a text for the failure message.
    QString differenceTo(const Drawn &o) const
    {
        // Equal sizes must be settled first, because the loop below indexes both lists with the
        // same i.
        if (shapes.size() != o.shapes.size() || grouped != o.grouped)
            return QStringLiteral("other items or grouping");
        for (int i = 0; i < shapes.size(); ++i) {
            if (!sameShape(shapes[i], o.shapes[i]) || !samePlace(transforms[i], o.transforms[i]))
                return QStringLiteral("item %1: %2, was %3")
                    .arg(i)
                    .arg(describe(shapes[i], transforms[i]), describe(o.shapes[i], o.transforms[i]));
        }
        if (grouped && !samePlace(groupTransform, o.groupTransform))
            return QStringLiteral("the group's frame");
        // The job comes last, so that a moved item is reported with its numbers and not merely as
        // a different job.
        if (job != o.job)
            return QStringLiteral("the job");
        return QString();
    }
};
} // namespace

class TestCommandManager : public QObject
{
    Q_OBJECT
private:
    // One document for the whole run, which is why cleanup() has to clear it.
    DataManager *doc = DataManager::instance();
    QTemporaryDir m_dir;
    MainScene *m_scene = nullptr;
    CommandManager *m_cm = nullptr;
    // Stands in for the file dialogs: it takes the answers scripted by a test and records each
    // chooser that was opened.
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
        // New items are appended to the document, so those from this index on belong to this
        // import. Files that fail add none, and the list may then be shorter than the names.
        const int before = doc->getItemList().size();
        m_cm->importCommnad(paths);
        const QList<ItemInfo *> items = doc->getItemList().mid(before);
        // Stops at the shorter list; with no positions given, the items stay where the import put
        // them.
        for (int i = 0; i < items.size() && i < positions.size(); ++i) {
            GraphicsFlexibleFrame *f = items[i]->getFrame();
            // The setters change only the stored geometry, so centre and transform are brought up
            // to date by hand. Saving the rectangle last makes this place the starting point of
            // the next step, and the placing itself is no step: after importAt() the stack has
            // grown by one.
            f->setPosX(positions[i].x());
            f->setPosY(positions[i].y());
            f->updateCenter();
            f->applyTransform();
            f->savePrevRect();
        }
        return items;
    }

    // A drawing, placed and turned by a step of the shape editor.
    ItemInfo *drawing(const QRectF &geometry, double angle)
    {
        m_cm->importCommnad(QStringList({TestSupport::dataDir() + "/document/star.svg"}));
        ItemInfo *item = doc->getItemList().last();
        GraphicsFlexibleFrame *f = item->getFrame();
        // The old state has to be saved before the writes. Saved after them, previous and current
        // geometry would be equal, and a request without a change records no step.
        f->savePrevRect();
        f->savePrevAngle();
        f->setPosX(geometry.x());
        f->setPosY(geometry.y());
        f->setWidth(geometry.width());
        f->setHeight(geometry.height());
        f->setAngle(angle);
        // Together with the import this leaves two steps on the stack, so tests count from the
        // index they find.
        m_cm->shapeChangeCommand(true);
        return item;
    }

    // Clears first, so frames that an import or a paste left selected do not take part in the next
    // command.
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
        // The signal spies copy the argument of loadErr, which needs the type registered under the
        // name that the signal's signature uses.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    }
    void init()
    {
        m_scene = new MainScene();
        m_scene->setMovableRange(QSize(300, 230));
        m_scene->createGrid();
        m_cm = new CommandManager(m_scene);
        // Without this connection a finished mouse drag would move the frame but push no step.
        connect(m_scene, SIGNAL(modify(bool)), m_cm, SLOT(shapeChangeCommand(bool)));
        m_seam.clear();
        // Tests start from a saved document, so a flag that turns false comes from the command
        // under test.
        doc->setSaved(true);
    }
    // The order counts: the group goes while scene and items still exist, the manager before the
    // scene it was built on, and the document is emptied so that no item reaches the next test.
    void cleanup()
    {
        m_scene->removeGroup();
        delete m_cm; // releases what the undo steps hold
        doc->clear();
        delete m_scene;
    }

    // One import with two good files and a bad one: the good ones come in as a single step, and
    // the bad one is reported in a single signal.
    void importThroughTheFileChooser()
    {
        QSignalSpy errors(m_cm, SIGNAL(loadErr(QMap<QString, QString>)));
        QSignalSpy updates(m_cm, SIGNAL(update()));
        // The file is never created, yet the expected message is "unsupported file" and not "load
        // failed", so the type is judged before the file is opened.
        const QString txt = m_dir.filePath("notes.txt");
        m_seam.chooseMany(QStringList({png("a.png"), txt, png("b.png")}));
        m_cm->importCommnad();
        QCOMPARE(m_seam.choosers.size(), 1);
        QCOMPARE(m_seam.choosers[0].kind, QStringLiteral("openMany"));
        QCOMPARE(m_seam.choosers[0].caption, QStringLiteral("Open Image Files"));
        QCOMPARE(m_seam.choosers[0].filter,
                 QStringLiteral("images (*.png *.jpeg *.jpg *.bmp *.gif *.tiff *.tif *.svg *.dxf)"));
        // This is the first test to run, so no import has set a directory yet and the dialog
        // starts at the root.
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
        // No answer was scripted for the second dialog, and an import without files adds no step.
        QCOMPARE(m_cm->getUndoStack()->count(), 1);
    }

    void importOfFailingFilesOnly()
    {
        QSignalSpy errors(m_cm, SIGNAL(loadErr(QMap<QString, QString>)));
        QSignalSpy updates(m_cm, SIGNAL(update()));
        const QString huge = TestSupport::dataDir() + "/raster/huge_declared.png";
        // Three different ways to fail, gathered in one map. As nothing was loaded, there must be
        // no step, no update() and no unsaved mark.
        m_cm->importCommnad(QStringList({m_dir.filePath("x.txt"), m_dir.filePath("missing.png"), huge}));
        QCOMPARE(errors.size(), 1);
        typedef QMap<QString, QString> ErrorMap;
        const ErrorMap map = errors.first().at(0).value<ErrorMap>();
        QCOMPARE(map.value(m_dir.filePath("x.txt")), QStringLiteral("unsupported file"));
        QCOMPARE(map.value(m_dir.filePath("missing.png")), QStringLiteral("load failed"));
        // At four bytes a pixel this image would need 1.6 GB, so it has to be refused by its
        // declared size.
        QCOMPARE(map.value(huge), QStringLiteral("too large to load: 20000 x 20000 pixels"));
        QCOMPARE(m_cm->getUndoStack()->count(), 0);
        QVERIFY(doc->isSaved());
        QCOMPARE(updates.size(), 0);
        m_cm->importCommnad(QStringList());
        // An empty list is not an error: the count is still the one from the call before.
        QCOMPARE(errors.size(), 1);
    }

    void undoAndRedoOfAnImport()
    {
        QSignalSpy updates(m_cm, SIGNAL(update()));
        const QList<ItemInfo *> items = importAt({"a.png"}, {});
        QCOMPARE(items.size(), 1);
        // Set back to saved before undo and again before redo, so that each has to clear the flag
        // by itself.
        doc->setSaved(true);
        m_cm->undo();
        QVERIFY(doc->getItemList().isEmpty());
        // Undo takes the frame out of the scene but keeps the item alive in its step. The same
        // pointers are expected back after redo, so later steps that refer to them stay valid.
        QVERIFY(!items.first()->getFrame()->scene());
        QVERIFY(!doc->isSaved()); // undo is a change too
        doc->setSaved(true);
        m_cm->redo();
        QCOMPARE(doc->getItemList(), items);
        QCOMPARE(items.first()->getFrame()->scene(), m_scene);
        QVERIFY(!doc->isSaved());
        // One update() each for the import, the undo and the redo.
        QCOMPARE(updates.size(), 3);
    }

    void dragIsOneStep()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(0, 0)}).first();
        selectOnly({a});
        SceneMouse mouse(m_scene);
        // Ten moves, but one step: the count of 2 is the import plus the drag. The frame travels
        // (65 - 15, 50 - 10) = (50, 40), and the transform must follow the geometry both ways.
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
        // The point lies 15 mm right of and 10 mm below the corner of b, away from its grips, so
        // the press selects the frame and does not start a resize. The release brings no movement
        // and must not count as a drag.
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
        // The key goes straight to the scene and is handled before sendEvent() returns, so the
        // frame has already moved when the click follows.
        QApplication::sendEvent(m_scene, &key);
        mouse.press(QPointF(40, 20));
        mouse.release(QPointF(40, 20));
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        m_cm->undo();
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(0, 0));
        m_cm->redo();
        // Redo returns to the end of the drag at (20, 10), not to the place after the arrow key.
        // Had the click been merged into the step, the extra arrow distance would show here.
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(20, 10));
    }

    void gripDragIsOneStep()
    {
        ItemInfo *a = importAt({"a.png"}, {QPointF(20, 20)}).first();
        selectOnly({a});
        GraphicsFlexibleFrame *f = a->getFrame();
        // Large enough that the grips' 10 mm squares (no view) lie apart.
        f->setWidth(80);
        // Size first, then the scale taken from it, then centre and transform, and the save at the
        // end so that undo returns to 80 x 40 and not to the imported size.
        f->setHeight(40);
        f->updateScale();
        f->updateCenter();
        f->applyTransform();
        f->savePrevRect();
        const double w0 = f->getBaseRect().width();
        const double w = f->getWidth();
        // Read before the drag, because the grip travels with the edge it moves.
        const QPointF start = grip(f, GRIP_RIGHT)->scenePos();
        SceneMouse mouse(m_scene);
        mouse.drag(start, start + QPointF(10, 0), 5);
        QCOMPARE(m_cm->getUndoStack()->count(), 2);
        // Ten millimetres to the right on the right grip make 80 into 90. The horizontal scale is
        // width over base width, so it goes from 80 / w0 to 90 / w0.
        QVERIFY(qAbs(f->getWidth() - (w + 10)) < 1e-9);
        QVERIFY(qAbs(f->transformM11() - (w + 10) / w0) < 1e-9); // the command rebuilt the transform
        m_cm->undo();
        QVERIFY(qAbs(f->getWidth() - w) < 1e-9);
        QVERIFY(qAbs(f->transformM11() - w / w0) < 1e-9);
        m_cm->redo();
        QVERIFY(qAbs(f->getWidth() - (w + 10)) < 1e-9);
    }

    // A grip drag is one step whose undo and redo give back exactly what the
    // drag left, also on a turned drawing, whose fold on release recentres it.
    void gripStepsComeBackAsTheyWere_data()
    {
        // Four angles with nine grips each give 36 rows, named for example "top-left at 30".
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("angle");
        const char *names[] = {"top-left", "top", "top-right", "right", "bottom-right",
                               "bottom", "bottom-left", "left", "rotation"};
        for (double angle : {0.0, 30.0, 90.0, -135.0}) {
            for (int i = 0; i < 9; ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(names[i]).arg(angle)))
                    << GRIP_CODES[i] << angle;
        }
    }
    // Compares whole snapshots, so a centre that shifted slightly during undo shows up as well as
    // a wrong size.
    void gripStepsComeBackAsTheyWere()
    {
        QFETCH(int, code);
        QFETCH(double, angle);
        ItemInfo *a = drawing(QRectF(100, 80, 80, 64), angle);
        GraphicsFlexibleFrame *f = a->getFrame();
        const Drawn before = Drawn::of(m_scene, doc);
        const int steps = m_cm->getUndoStack()->index();
        SceneMouse mouse(m_scene);
        const QPointF from = grip(f, code)->scenePos();
        // The two parts of the pull differ on purpose of the geometry: (6, 9) has a component
        // along both edges of the drawing at each listed angle, whereas (6, 6) would lie wholly
        // along one edge at -135 degrees.
        mouse.drag(from, from + QPointF(6, 9), 4);
        QCOMPARE(m_cm->getUndoStack()->index(), steps + 1);
        const Drawn dragged = Drawn::of(m_scene, doc);
        // Guards the test itself: if the drag had changed nothing, the undo comparison would pass
        // without proving a thing.
        QVERIFY(!dragged.differenceTo(before).isEmpty());

        m_cm->undo();
        const QString undone = Drawn::of(m_scene, doc).differenceTo(before);
        QVERIFY2(undone.isEmpty(), qPrintable(undone));
        m_cm->redo();
        const QString redone = Drawn::of(m_scene, doc).differenceTo(dragged);
        QVERIFY2(redone.isEmpty(), qPrintable(redone));
    }

    // A seeded run of what a person does with the mouse and the shape editor
    // (moves, grips, turns, groupings, ungroupings, undos and redos): at every
    // place in the history the drawings and the job are what they were when
    // that place was first reached, through undo-all and redo-all as well.
    void randomRunComesBackStepByStep_data()
    {
        // Fixed seeds make a failing run repeatable, and the row name tells which one to run.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void randomRunComesBackStepByStep()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QUndoStack *stack = m_cm->getUndoStack();
        // Entry 0 is the empty document, and entry n is the state after n steps. Entries above the
        // current index stay, since redo has to lead back to them.
        QList<Drawn> history{Drawn::of(m_scene, doc)}; // by stack index
        const auto check = [&](const QString &what) {
            const QString difference = Drawn::of(m_scene, doc).differenceTo(history.at(stack->index()));
            return difference.isEmpty() ? QString() : what + QStringLiteral(": ") + difference;
        };
        // After an edit: a new place in the history, or none and nothing changed.
        const auto record = [&](int indexBefore, const QString &what) {
            // An edit that pushed nothing must also have changed nothing. This catches an edit
            // wrongly merged into the step before it, because the index stays while the drawing
            // differs.
            if (stack->index() == indexBefore)
                return check(what + QStringLiteral(" without a step"));
            if (stack->index() != indexBefore + 1)
                return what + QStringLiteral(": more than one step");
            // A new step cuts off what could be redone, and the history has to follow. After
            // undoing from 6 to 4, an edit gives index 5: entries 0 to 4 stay, the old 5 and 6 go,
            // and the new state becomes entry 5.
            history = history.mid(0, stack->index());
            history << Drawn::of(m_scene, doc);
            return QString();
        };
        // Frames in a group are hidden, so the group's frame is added in their place. The list is
        // empty once the import has been undone.
        const auto shown = [&] {
            QList<GraphicsFlexibleFrame *> frames;
            for (ItemInfo *item : doc->getItemList())
                if (item->getFrame()->isVisible())
                    frames << item->getFrame();
            if (m_scene->hasGroup())
                frames << m_scene->getGroup()->getGroupFrame();
            return frames;
        };
        // Needs a list with at least one frame, which the loop ensures by redoing when nothing is
        // shown.
        const auto pick = [&](const QList<GraphicsFlexibleFrame *> &frames) {
            return frames.at(random.bounded(frames.size()));
        };
        // Each coordinate falls between -reach and reach, so 30 gives shifts of up to 30 mm either
        // way.
        const auto anywhere = [&](double reach) {
            return QPointF(random.bounded(2 * reach) - reach, random.bounded(2 * reach) - reach);
        };
        const auto selectOne = [&](GraphicsFlexibleFrame *f) {
            m_scene->clearFrameSelection();
            f->setSelected(true);
        };

        const QString star = TestSupport::dataDir() + "/document/star.svg";
        m_cm->importCommnad(QStringList({star, star, star}));
        QString problem = record(0, QStringLiteral("import"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QList<QRectF> places{QRectF(20, 20, 80, 64), QRectF(150, 30, 60, 48), QRectF(60, 130, 100, 80)};
        for (int i = 0; i < places.size(); ++i) {
            GraphicsFlexibleFrame *f = doc->getItemList().at(i)->getFrame();
            // The import leaves all three drawings selected; with only this one selected, the
            // placing concerns a single frame.
            selectOne(f);
            f->savePrevRect();
            f->savePrevAngle();
            f->setPosX(places[i].x());
            f->setPosY(places[i].y());
            f->setWidth(places[i].width());
            f->setHeight(places[i].height());
            const int index = stack->index();
            m_cm->shapeChangeCommand(true);
            problem = record(index, QStringLiteral("placing"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // One step for the import and one for each of the three placings.
        QCOMPARE(stack->index(), 4);

        SceneMouse mouse(m_scene);
        for (int op = 0; op < 120; ++op) {
            // Remembered so that record() can tell whether the edit pushed a step. The limit below
            // matters because a full stack drops its oldest step, after which index and history
            // would no longer match. With a limit of 20, only undo and redo are drawn from index
            // 19 on.
            const int index = stack->index();
            // Room for each new step below the undo limit.
            int kind = stack->index() < CommandManager::UNDO_LIMIT - 1 ? random.bounded(9) : 7 + random.bounded(2);
            // With the index at 0 there is no frame to pick, but the import can still be redone.
            if (shown().isEmpty())
                kind = 8; // the import undone: nothing to edit
            QString what;
            if (kind <= 1) {
                GraphicsFlexibleFrame *f = pick(shown());
                const QPointF from = f->sceneBoundingRect().center();
                what = QStringLiteral("%1 drag").arg(op);
                mouse.drag(from, from + anywhere(30), 3);
            } else if (kind <= 3) {
                GraphicsFlexibleFrame *f = pick(shown());
                selectOne(f);
                // The group's frame may be the one picked, so it has to carry the nine grips too.
                SizeGrip *g = grip(f, GRIP_CODES[random.bounded(9)]);
                what = QStringLiteral("%1 grip %2").arg(op).arg(g->getCode());
                mouse.drag(g->scenePos(), g->scenePos() + anywhere(10), 3);
            } else if (kind == 4) {
                GraphicsFlexibleFrame *f = pick(shown());
                selectOne(f);
                f->savePrevRect();
                f->savePrevAngle();
                // Whole degrees from -180 to 179. Drawing the angle the frame already has is fine,
                // as record() accepts an edit without a step if nothing changed.
                f->setAngle(random.bounded(360) - 180);
                what = QStringLiteral("%1 angle").arg(op);
                m_cm->shapeChangeCommand(true);
            } else if (kind == 5) {
                // Each frame is selected by the toss of a coin, so the choice may be too small for
                // a group. Such a request has to leave everything as it was.
                m_scene->clearFrameSelection();
                for (GraphicsFlexibleFrame *f : shown())
                    f->setSelected(random.bounded(2) == 0);
                what = QStringLiteral("%1 group").arg(op);
                m_cm->groupCommand();
            } else if (kind == 6) {
                what = QStringLiteral("%1 ungroup").arg(op);
                m_cm->ungroupCommand();
            }
            // Edits may open a new place in the history, while undo and redo can only revisit a
            // known one. At either end of the stack they do nothing, and the check then compares
            // the same place again.
            if (kind <= 6) {
                problem = record(index, what);
            } else if (kind == 7) {
                m_cm->undo();
                problem = check(QStringLiteral("%1 undo").arg(op));
            } else {
                m_cm->redo();
                problem = check(QStringLiteral("%1 redo").arg(op));
            }
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        // Walks from wherever the run ended down to the empty document, then up to the last step,
        // including steps that were undone when the loop stopped.
        while (stack->canUndo()) {
            m_cm->undo();
            problem = check(QStringLiteral("undo to %1").arg(stack->index()));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        while (stack->canRedo()) {
            m_cm->redo();
            problem = check(QStringLiteral("redo to %1").arg(stack->index()));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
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

        // Stores the old state first, then writes raw geometry without touching centre, scale or
        // transform, so the checks below show that pushing the step rebuilds them.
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
        // The left edge is at 40 and the width is 2 * w0, so the centre lies w0 further right. The
        // height is unchanged, which leaves it at 20 + h0 / 2.
        QCOMPARE(f->getCenter(), QPointF(40 + w0, 20 + h0 / 2));
        QVERIFY(qAbs(f->transformM11() - 2.0) < 1e-9);
        QVERIFY(qAbs(f->transformDx() - 40.0) < 1e-9);

        edit(50, 2 * w0, 0);
        // A second edit of the same frame, straight after the first, still gets a step of its own.
        QCOMPARE(m_cm->getUndoStack()->count(), 3);

        // The size reset goes the same way.
        f->savePrevAngle();
        f->savePrevRect();
        f->resetToOriginalSize();
        m_cm->shapeChangeCommand(true);
        QCOMPARE(m_cm->getUndoStack()->count(), 4);
        // The reset gives back the base size but keeps the corner at (50, 20).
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
        // The import and 25 edits make 26 requests for a stack that keeps 20, so the import and
        // the first five edits are dropped.
        for (int i = 1; i <= 25; ++i) {
            f->savePrevRect();
            f->savePrevAngle();
            f->setPosX(i);
            m_cm->shapeChangeCommand(true);
        }
        QCOMPARE(m_cm->getUndoStack()->count(), CommandManager::UNDO_LIMIT);
        for (int i = 0; i < 30; ++i)
            m_cm->undo();
        // The oldest step left is the move from 5 to 6, so undoing stops at 5. The ten calls
        // beyond the bottom of the stack do nothing.
        QCOMPARE(f->getPosX(), 5.0); // the oldest steps fell off
        // A request that changes nothing records nothing.
        m_cm->redo();
        f->savePrevRect();
        m_cm->shapeChangeCommand(true);
        QCOMPARE(m_cm->getUndoStack()->count(), CommandManager::UNDO_LIMIT);
        // Index 1 with 19 steps still to redo: a pushed step would have cut those off and left a
        // count of 2.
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
        // The name a.png is in use again after the undo, so the copy gets a number. It also lands
        // 10 mm off the original, at 20.
        QCOMPARE(doc->getItemNames(), QStringList({"a.png", "a_1.png"}));
        QCOMPARE(doc->getItemList().at(1)->getPosX(), 20.0);

        // A copied item that is deleted still pastes while its step holds it...
        selectOnly({a});
        m_scene->copySelection();
        m_cm->deleteCommand();
        m_cm->pasteCommnad();
        // Here a.png is deleted at the moment of pasting, so its name is free and the copy takes
        // it. It comes second because pasted items are appended.
        QCOMPARE(doc->getItemNames(), QStringList({"a_1.png", "a.png"}));
        // ...and is simply gone from the copy once nothing holds it any more.
        m_cm->stackClear();
        // The deleted item was owned only by its delete step. Clearing the stack destroys it, and
        // the copied list may not keep a pointer to it.
        QVERIFY(m_scene->getCopiedItems().isEmpty());
        const int steps = m_cm->getUndoStack()->count();
        m_cm->pasteCommnad();
        m_cm->pasteCommnad(QPointF(50, 50));
        // With nothing left to copy, neither form of paste adds a step.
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
        // The point becomes the top left corner of the copied set, and the distances inside it are
        // kept: b was 20 right of and 10 below a, so it lands at (120, 60).
        QCOMPARE(doc->findItem("b_1.png")->getFrame()->getGeometryRect().topLeft(), QPointF(120, 60));
        QCOMPARE(m_scene->selectedFrames().size(), 2); // the copies are selected
        m_cm->undo();
        // Both copies came in with one step, so one undo removes them.
        QCOMPARE(doc->getItemList().size(), 2);
    }

    void preconditions()
    {
        // On an empty document these commands must return quietly, without an empty step and
        // without marking the document as changed.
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
        // The single step is the import; the refused grouping left none.
        QCOMPARE(m_cm->getUndoStack()->count(), 1);

        m_cm->deleteAllCommand();
        QVERIFY(doc->getItemList().isEmpty());
        // Deleting everything is one step, so one undo brings back both items.
        m_cm->undo();
        QCOMPARE(doc->getItemList().size(), 2);
    }

    // Raster items cannot join a group, and a group is of two drawings or
    // more: one drawing and a picture stay as they were, selection included.
    void groupingLeavesRasterItemsOut()
    {
        const QList<ItemInfo *> items = importAt({"a.png"}, {QPointF(10, 10)});
        const QString starFile = TestSupport::dataDir() + "/document/star.svg";
        m_cm->importCommnad(QStringList({starFile, starFile}));
        ItemInfo *star = doc->findItem("star.svg");
        // The same file imported twice gives two items with different names, so the second is
        // taken by its position at the end of the list.
        ItemInfo *other = doc->getItemList().last();
        QVERIFY(star && other != star);
        selectOnly({items.first(), star});
        doc->setSaved(true);
        const int steps = m_cm->getUndoStack()->count();
        m_cm->groupCommand();
        QVERIFY(!m_scene->hasGroup());
        QCOMPARE(m_cm->getUndoStack()->count(), steps);
        QVERIFY(doc->isSaved());
        QVERIFY(items.first()->getFrame()->isSelected() && star->getFrame()->isSelected());

        selectOnly({items.first(), star, other});
        m_cm->groupCommand();
        QVERIFY(m_scene->hasGroup());
        QList<GraphicsFlexibleFrame *> members = m_scene->getGroup()->getMembers();
        // Only which frames are members matters, not their order, so both lists are sorted before
        // comparing.
        std::sort(members.begin(), members.end());
        QList<GraphicsFlexibleFrame *> stars{star->getFrame(), other->getFrame()};
        std::sort(stars.begin(), stars.end());
        QCOMPARE(members, stars);
        // The picture was selected too but stays outside the group, and so it remains visible
        // while the members are hidden behind the group's frame.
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
        // Ungrouping hands the frame's turn on to the members: 0 + 90 = 90.
        QCOMPARE(star->getFrame()->getAngle(), 90.0);
        m_cm->undo(); // the group is back
        m_cm->undo(); // the group frame unturned
        m_cm->ungroupCommand();
        // With the turn undone first, the same ungrouping has nothing to hand on.
        QCOMPARE(star->getFrame()->getAngle(), 0.0);
    }

    // The group steps themselves, on frames grouped without the raster check.
    void groupDeleteAndPaste()
    {
        const QList<ItemInfo *> items =
            importAt({"a.png", "b.png"}, {QPointF(10, 10), QPointF(60, 40)});
        selectOnly(items);
        // Pushing runs the command at once and gives it to the stack. This goes past
        // groupCommand(), which would refuse pictures.
        m_cm->getUndoStack()->push(new GroupCommand(m_scene));
        QVERIFY(m_scene->hasGroup());
        // The two actions swap: while a group exists, only ungrouping is offered.
        QVERIFY(!m_scene->getGroupAction()->isEnabled());
        QVERIFY(m_scene->getUngroupAction()->isEnabled());
        GraphicsFlexibleFrame *groupFrame = m_scene->getGroup()->getGroupFrame();
        QCOMPARE(m_scene->selectedFrames(), QList<GraphicsFlexibleFrame *>({groupFrame}));

        // Plain pastes of the group: 10 and then 20 mm off the members.
        m_scene->copySelection();
        m_cm->pasteCommnad();
        m_cm->pasteCommnad();
        // Two originals and two pastes of two members each. The second paste lies 20 mm off the
        // originals, so a goes from 10 to 30 and b from 40 to 60 in height.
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
        // The group has to be formed again around the same frame object, as groupFrame is used
        // further down without being fetched anew.
        QVERIFY(m_scene->hasGroup());
        QCOMPARE(doc->getItemList().size(), 2);
        QVERIFY(!items[0]->getFrame()->isVisible());

        m_cm->ungroupCommand();
        QVERIFY(!m_scene->hasGroup());
        QVERIFY(items[0]->getFrame()->isVisible() && items[0]->getFrame()->isSelected());
        // An untouched group changes nothing in its members, so b is back exactly where it was
        // imported.
        QCOMPARE(items[1]->getFrame()->getGeometryRect().topLeft(), QPointF(60, 40));
        m_cm->undo();
        QVERIFY(m_scene->hasGroup());
        // A paste after the undone ones still counts them.
        m_scene->clearFrameSelection();
        groupFrame->setSelected(true);
        m_scene->copySelection();
        m_cm->pasteCommnad();
        // This is the third paste, so the offset is 3 * 10 and a lands at 10 + 30 = 40. The undone
        // pastes gave back their names, hence a_1 again, but not their place in the count.
        QCOMPARE(doc->findItem("a_1.png")->getPosX(), 40.0);
    }
};

// Unlike the colour tests, these need an application object, since they use a graphics scene and
// send it events.
QTEST_MAIN(TestCommandManager)
#include "tst_commandManager.moc"
