#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "documentTestSupport.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "mainWindowRig.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "transfer/processTime.h"
#include "ui/customTableWidget.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/paramWidget.h"
#include "ui/verticalOrderedWidget.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDrag>
#include <QGraphicsEllipseItem>
#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using TestSupport::rasterItemObject;
using TestSupport::SceneMouse;

namespace {
// Records what the context menu would show instead of running it.
class MenuScene : public MainScene
{
public:
    int menuRuns = 0;
    QStringList shown;

protected:
    void runContextMenu(const QPoint &) override
    {
        ++menuRuns;
        shown.clear();
        for (QAction *a : getContextMenu()->actions()) {
            if (a->isVisible() && !a->isSeparator())
                shown << a->text() + (a->isEnabled() ? "" : "(off)");
        }
    }
};

// The main window shown on a 300 x 230 mm work area, driven as a person
// drives it: mouse and keys on its work-area view, the context menu answered
// on the screen.
struct ShownWindow {
    QTemporaryDir dir;
    ScriptedSeam seam;
    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<QSignalSpy> estimates;

    ShownWindow()
    {
        SysParam::instance()->setLaserType(1);
        SysParam::instance()->setCurrentProject(QString());
        rig.reset(new MainWindowRig(false));
        estimates.reset(new QSignalSpy(rig->window->getTimeCalculator(), SIGNAL(calcurateFinished(QTime))));
        rig->window->resize(1366, 768);
        rig->window->show();
        QResizeEvent resize(QSize(640, 480), rig->window->size()); // as the start-up does
        QCoreApplication::sendEvent(rig->window, &resize);
        QApplication::setActiveWindow(rig->window);
    }
    bool ready() { return QTest::qWaitForWindowActive(rig->window); }
    MainScene *scene() const { return rig->window->getScene(); }
    MainView *view() const { return rig->window->getMainView(); }
    QUndoStack *stack() const { return rig->window->getCommandManager()->getUndoStack(); }
    QPoint at(const QPointF &scenePos) const { return view()->mapFromScene(scenePos); }
    // The view pixel the scene point lies in (at() takes the nearest corner).
    QPoint pixelOn(const QPointF &scenePos) const
    {
        const QPointF p = view()->viewportTransform().map(scenePos);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }
    // One view pixel, in mm.
    double pixel() const { return 1.0 / view()->transform().m11(); }

    // A drawing (or a picture, its pixels at 90 dpi) placed by a step of the
    // shape editor, left unselected.
    ItemInfo *place(const QString &name, const QRectF &geometry, bool picture = false)
    {
        const auto pixels = [](double mm) { return qRound(mm * 90 / 25.4); };
        rig->window->importFiles({picture ? TestSupport::writePng(dir.path(), name + QStringLiteral(".png"),
                                                                  pixels(geometry.width()), pixels(geometry.height()))
                                          : MainWindowRig::writeSvg(dir.path(), name + QStringLiteral(".svg"),
                                                                    int(geometry.width()), int(geometry.height()))});
        ItemInfo *item = DataManager::instance()->getItemList().last();
        GraphicsFlexibleFrame *f = item->getFrame();
        f->savePrevRect();
        f->savePrevAngle();
        f->setPosX(geometry.x());
        f->setPosY(geometry.y());
        rig->window->getCommandManager()->shapeChangeCommand(true);
        scene()->clearFrameSelection();
        return item;
    }

    // A drawing of curves, whose job follows the last bits of its transform,
    // placed with its top-left corner at a point by a step of the shape
    // editor, left unselected.
    ItemInfo *placeCurves(const QString &name, const QPointF &at)
    {
        QFile svg(dir.filePath(name + QStringLiteral(".svg")));
        if (!svg.open(QIODevice::WriteOnly))
            return nullptr;
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"30mm\" viewBox=\"0 0 40 30\">"
                  "<ellipse cx=\"20\" cy=\"15\" rx=\"19\" ry=\"14\" stroke=\"#000000\" fill=\"none\"/>"
                  "<path d=\"M5 25 C 10 5, 30 5, 35 25 S 20 29, 5 25\" stroke=\"#000000\" fill=\"none\"/></svg>");
        svg.close();
        rig->window->importFiles({svg.fileName()});
        ItemInfo *item = DataManager::instance()->getItemList().last();
        GraphicsFlexibleFrame *f = item->getFrame();
        reshape(f, [f, at] {
            f->setPosX(at.x());
            f->setPosY(at.y());
        });
        scene()->clearFrameSelection();
        return item;
    }

    // A step of the shape editor on a frame, which it leaves selected.
    void reshape(GraphicsFlexibleFrame *f, const std::function<void()> &change)
    {
        f->setSelected(true);
        f->savePrevRect();
        f->savePrevAngle();
        change();
        rig->window->getCommandManager()->shapeChangeCommand(true);
    }
    void turn(GraphicsFlexibleFrame *f, double angle)
    {
        reshape(f, [f, angle] {
            f->setAngle(angle);
            f->updateCenter();
        });
    }

    // A right press; the menu it opens is answered on the screen: Escape for
    // an empty entry, else a click on the entry with that text.
    // shown, when given, gets the entries the menu showed ("(off)" after a
    // greyed one).
    void rightClick(const QPointF &where, const QString &entry, QStringList *shown = nullptr)
    {
        rightClickAt(at(where), entry, shown);
    }
    void rightClickAt(const QPoint &pixel, const QString &entry, QStringList *shown = nullptr)
    {
        QTimer::singleShot(0, [entry, shown] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                return;
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *wanted = nullptr;
            for (QAction *a : menu->actions()) {
                if (shown && !a->isSeparator() && a->isVisible())
                    *shown << a->text() + (a->isEnabled() ? "" : "(off)");
                if (!a->isSeparator() && a->isVisible() && a->text() == entry)
                    wanted = a;
            }
            if (wanted && wanted->isEnabled())
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(wanted).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        // The release goes to the menu, as on the screen.
        QTest::mousePress(view()->viewport(), Qt::RightButton, Qt::NoModifier, pixel);
        // The offscreen platform leaves the closed menu the active window.
        QApplication::setActiveWindow(rig->window);
    }
    void drag(const QPointF &from, const QPointF &to, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *area = view()->viewport();
        const QPoint a = at(from), b = at(to);
        QTest::mousePress(area, button, Qt::NoModifier, a);
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = a + (b - a) * i / 8;
            QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QTest::mouseRelease(area, button, Qt::NoModifier, b);
    }
    void click(const QPointF &where)
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at(where));
    }
    void undoKey()
    {
        QTest::keySequence(view()->viewport(), rig->child<QPushButton>("UndoButton")->shortcut());
    }
    // A key as the person presses it on the work area; a tool button clicks
    // a moment after its key.
    void key(const QString &name)
    {
        const QKeySequence sequence(name);
        QPushButton *button = nullptr;
        for (QPushButton *b : rig->window->findChildren<QPushButton *>())
            if (b->shortcut() == sequence)
                button = b;
        std::unique_ptr<QSignalSpy> clicked(button ? new QSignalSpy(button, SIGNAL(clicked())) : nullptr);
        QTest::keySequence(view()->viewport(), sequence);
        if (clicked)
            QTRY_COMPARE(clicked->count(), 1);
    }
    // A press on from and half a drag towards to; the rest and the release
    // come with finishDrag.
    void startDrag(const QPointF &from, const QPointF &to)
    {
        m_dragFrom = at(from);
        m_dragTo = at(to);
        QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, m_dragFrom);
        dragMoves(1, 4);
    }
    void finishDrag()
    {
        dragMoves(5, 8);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, m_dragTo);
    }
    void dragMoves(int first, int last)
    {
        QWidget *area = view()->viewport();
        for (int i = first; i <= last; ++i) {
            const QPoint p = m_dragFrom + (m_dragTo - m_dragFrom) * i / 8;
            QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
    }
    QPoint m_dragFrom, m_dragTo;
    // Half way through a drag (after startDrag), another button pressed and
    // released, as the system tells them: the drag's button held throughout.
    void secondButton(Qt::MouseButton button)
    {
        QWidget *area = view()->viewport();
        const QPoint p = m_dragFrom + (m_dragTo - m_dragFrom) * 4 / 8;
        QMouseEvent press(QEvent::MouseButtonPress, p, area->mapToGlobal(p), button, Qt::LeftButton | button,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, area->mapToGlobal(p), button, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(area, &release);
    }
    // The processing time the window shows once its estimates have run,
    // with the seconds of the estimate it shows.
    QString shownEstimate() const
    {
        // An estimate the window has queued (a drag's, after its end) is asked first.
        QCoreApplication::sendPostedEvents(rig->window, QEvent::MetaCall);
        if (!MainWindowRig::waitFor([this] { return !rig->window->getTimeCalculator()->isCalculating(); }))
            return QStringLiteral("(still estimating)");
        const QString last = estimates->isEmpty()
                ? QStringLiteral("none")
                : estimates->last().at(0).toTime().toString(QStringLiteral("hh:mm:ss"));
        return rig->child<QLabel>("NeedTime")->text() + QStringLiteral(" (") + last + QLatin1Char(')');
    }

    // The items of the parameter panels, top to bottom.
    QStringList panelNames() const
    {
        QStringList names;
        QLayout *list = rig->child<VerticalOrderedWidget>("scrollAreaWidgetContents")->layout();
        for (int i = 0; i < list->count(); ++i) {
            if (auto *panel = qobject_cast<ParamWidget *>(list->itemAt(i)->widget()))
                names << panel->getItem()->getDisplayName();
        }
        return names;
    }

    // Every drawing shown where its job cuts it: "name: drawn | cut" for each
    // that is not, or is moved by a drag not folded.
    QStringList drawnElsewhere() const
    {
        QStringList wrong;
        for (ItemInfo *item : DataManager::instance()->getItemList()) {
            GraphicsFlexibleFrame *f = item->getFrame();
            if (!f->pos().isNull())
                wrong << item->getName() + ": dragged, not folded";
            if (f->scene() != scene() || !f->isVisible())
                continue; // a member of the group shown
            const QRectF drawn = f->getItem()->sceneBoundingRect();
            item->createGCode();
            const QRectF cut = TestSupport::cutBounds(item->getGCodeList());
            if (!TestSupport::sameBox(drawn, cut, 0.02))
                wrong << QStringLiteral("%1: drawn centred at %2, %3 | cut at %4, %5")
                             .arg(item->getName())
                             .arg(drawn.center().x())
                             .arg(drawn.center().y())
                             .arg(cut.center().x())
                             .arg(cut.center().y());
        }
        return wrong;
    }

    // The part of the view that lies on the screen, as the screen shows it
    // and as a fresh drawing of the view shows it.
    QRect shownPart() const
    {
        const QWidget *area = view()->viewport();
        const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
        return (onScreen & rig->window->screen()->geometry()).translated(-onScreen.topLeft());
    }
    QImage onScreen() const
    {
        const QRect part = shownPart();
        const QPoint origin = view()->viewport()->mapTo(rig->window, part.topLeft());
        return rig->window->screen()
            ->grabWindow(rig->window->winId(), origin.x(), origin.y(), part.width(), part.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage drawnAfresh() const
    {
        return view()->viewport()->grab(shownPart()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The pixels of the margin around the work area in which the screen differs
// from a fresh drawing of the view, outside the outline and the preview of
// every frame shown: a grip drawn where it is not, or not drawn where it is.
// (The dots and dashes of outlines fall differently in a partial repaint.)
int marksInTheMargin(const ShownWindow &w)
{
    const QImage screen = w.onScreen();
    const QImage fresh = w.drawnAfresh();
    if (screen.isNull() || screen.size() != fresh.size())
        return -1;
    const QTransform toViewport = w.view()->viewportTransform();
    QRegion skipped = toViewport.mapRect(w.scene()->getWorkAreaRect()).toAlignedRect().adjusted(-3, -3, 3, 3);
    for (QGraphicsItem *item : w.scene()->items()) {
        if (item->isVisible()
            && (item->type() == ITEM_TYPE_FLEXIBLE_FRAME || item->type() == ITEM_TYPE_VECTOR_IMAGE))
            skipped += item->deviceTransform(toViewport).mapRect(item->boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    const QPoint offset = w.shownPart().topLeft();
    int n = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            n += screen.pixel(x, y) != fresh.pixel(x, y) && !skipped.contains(QPoint(x, y) + offset);
    return n;
}

QString nameOf(const GraphicsFlexibleFrame *f)
{
    return f->getOwner() ? f->getOwner()->getName() : QStringLiteral("group");
}

int ellipses(QGraphicsScene *scene)
{
    int n = 0;
    for (QGraphicsItem *item : scene->items())
        n += item->type() == QGraphicsEllipseItem::Type;
    return n;
}
} // namespace

// -------------------------------------- drags ended early, stretched groups
namespace {
// A drawing as the work area draws it, the project keeps it and its job cuts it.
struct Kept {
    QRectF drawn; // the preview's box on the scene
    ST_ITEM_SHAPE fields;
    QList<QPointF> cut; // the points the job's moves go to
};

QList<QPointF> cutPoints(const QStringList &gcode)
{
    static const QRegularExpression move(QStringLiteral("G0?[01]X(-?[0-9.]+)Y(-?[0-9.]+)"));
    QList<QPointF> points;
    for (const QString &text : gcode) {
        QRegularExpressionMatchIterator it = move.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            points << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
    }
    return points;
}

QMap<QString, Kept> keptDrawings()
{
    QMap<QString, Kept> all;
    for (ItemInfo *item : DataManager::instance()->getItemList()) {
        item->createGCode();
        all.insert(item->getName(), Kept{item->getFrame()->getItem()->sceneBoundingRect(),
                                         item->getFrame()->getShape(), cutPoints(item->getGCodeList())});
    }
    return all;
}

// "" when both hold the same drawings, the same fields and the same job,
// else what differs.
QString differences(const QMap<QString, Kept> &was, const QMap<QString, Kept> &is)
{
    if (was.keys() != is.keys())
        return QStringLiteral("drawings %1 | %2").arg(was.keys().join(','), is.keys().join(','));
    QStringList found;
    const auto far = [](double a, double b, double tolerance) { return !(qAbs(a - b) <= tolerance); };
    for (auto it = was.constBegin(); it != was.constEnd(); ++it) {
        const Kept &a = it.value();
        const Kept &b = is.value(it.key());
        if (!TestSupport::sameBox(a.drawn, b.drawn, 1e-6))
            found << QStringLiteral("%1 drawn centred at %2, %3 | %4, %5")
                         .arg(it.key())
                         .arg(a.drawn.center().x())
                         .arg(a.drawn.center().y())
                         .arg(b.drawn.center().x())
                         .arg(b.drawn.center().y());
        if (far(a.fields.x, b.fields.x, 1e-9) || far(a.fields.y, b.fields.y, 1e-9)
            || far(a.fields.width, b.fields.width, 1e-9) || far(a.fields.height, b.fields.height, 1e-9)
            || far(a.fields.angle, b.fields.angle, 1e-9))
            found << QStringLiteral("%1 fields %2, %3, %4 x %5, %6 | %7, %8, %9 x %10, %11")
                         .arg(it.key())
                         .arg(a.fields.x)
                         .arg(a.fields.y)
                         .arg(a.fields.width)
                         .arg(a.fields.height)
                         .arg(a.fields.angle)
                         .arg(b.fields.x)
                         .arg(b.fields.y)
                         .arg(b.fields.width)
                         .arg(b.fields.height)
                         .arg(b.fields.angle);
        bool sameCut = a.cut.size() == b.cut.size();
        for (int i = 0; sameCut && i < a.cut.size(); ++i)
            sameCut = !far(a.cut[i].x(), b.cut[i].x(), 0.011) && !far(a.cut[i].y(), b.cut[i].y(), 0.011);
        if (!sameCut)
            found << QStringLiteral("%1 cut from %2, %3 | %4, %5")
                         .arg(it.key())
                         .arg(a.cut.value(0).x())
                         .arg(a.cut.value(0).y())
                         .arg(b.cut.value(0).x())
                         .arg(b.cut.value(0).y());
    }
    return found.join(QStringLiteral("; "));
}

// The frames whose transform is not the one their fields make (the frame's rule:
// scale and move, then the turn about the fields' centre), or that are
// still moved by a drag.
QStringList fieldsNotFollowed(const QList<GraphicsFlexibleFrame *> &frames)
{
    QStringList wrong;
    for (GraphicsFlexibleFrame *f : frames) {
        const QRectF base = f->getBaseRect();
        const QPointF c(f->getPosX() + f->getWidth() / 2, f->getPosY() + f->getHeight() / 2);
        QTransform turn;
        turn.translate(c.x(), c.y());
        turn.rotate(f->getAngle());
        turn.translate(-c.x(), -c.y());
        const QTransform made = QTransform(f->getWidth() / base.width(), 0, 0, f->getHeight() / base.height(),
                                           f->getPosX(), f->getPosY())
                                * turn;
        const QTransform t = f->transform();
        const double d = std::max({qAbs(t.m11() - made.m11()), qAbs(t.m12() - made.m12()),
                                   qAbs(t.m21() - made.m21()), qAbs(t.m22() - made.m22()),
                                   qAbs(t.dx() - made.dx()), qAbs(t.dy() - made.dy())});
        if (d > 1e-9 || !f->pos().isNull())
            wrong << QStringLiteral("%1 drawn %2 mm from its fields%3")
                         .arg(nameOf(f))
                         .arg(d)
                         .arg(f->pos().isNull() ? QString() : QStringLiteral(", moved by a drag"));
    }
    return wrong;
}

QStringList fieldsNotFollowed()
{
    QList<GraphicsFlexibleFrame *> frames;
    for (ItemInfo *item : DataManager::instance()->getItemList())
        frames << item->getFrame();
    return fieldsNotFollowed(frames);
}

// Where a frame stands, to the last bit: its fields, its centre and the six
// numbers of its transform, which its job is made of.
QString exactPlace(const GraphicsFlexibleFrame *f)
{
    const QTransform t = f->transform();
    QStringList numbers;
    for (double v : {f->getPosX(), f->getPosY(), f->getWidth(), f->getHeight(), f->getAngle(), f->getCenter().x(),
                     f->getCenter().y(), t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        numbers << QString::number(v, 'g', 17);
    return numbers.join(QLatin1Char(' ')) + (f->pos().isNull() ? QString() : QStringLiteral(" dragged"));
}

// The four corners of an item's box, as the scene shows them.
QPolygonF cornersOnScene(const QGraphicsItem *item)
{
    return item->mapToScene(item->boundingRect());
}

double farthestCorner(const QPolygonF &a, const QPolygonF &b)
{
    double d = a.size() == b.size() ? 0 : 1e9;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, QLineF(a[i], b[i]).length());
    return d;
}
} // namespace

class TestMainScene : public QObject
{
    Q_OBJECT
private:
    DataManager *doc = DataManager::instance();
    MenuScene *m_scene = nullptr;

    ItemInfo *addItem(const QRectF &geometry)
    {
        ItemInfo *item = new ItemInfo();
        if (item->setup(rasterItemObject(QStringLiteral("i%1").arg(doc->getItemList().size()),
                                         geometry, 0, 40, 20))
            != 0) {
            delete item;
            return nullptr;
        }
        doc->addItems({item});
        item->addToScene(m_scene);
        return item;
    }

private slots:
    void initTestCase() { TestSupport::initResources(); } // the window's icons

    void init()
    {
        m_scene = new MenuScene();
        m_scene->setMovableRange(QSize(300, 230));
        m_scene->createGrid();
        doc->setSaved(true);
    }
    void cleanup()
    {
        doc->clear();
        delete m_scene;
    }

    void grid_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::newRow("300 x 230") << QSize(300, 230) << 7 << 5;
        QTest::newRow("600 x 440") << QSize(600, 440) << 13 << 9;
        QTest::newRow("1050 x 630") << QSize(1050, 630) << 22 << 13;
        QTest::newRow("49 x 49") << QSize(49, 49) << 1 << 1;
    }

    void grid()
    {
        QFETCH(QSize, area);
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        m_scene->setMovableRange(area);
        m_scene->deleteGrid();
        m_scene->createGrid();
        QCOMPARE(m_scene->sceneRect(), QRectF(QPointF(0, 0), area));
        QCOMPARE(m_scene->getWorkAreaRect(), QRectF(QPointF(0, 0), area));
        int v = 0, h = 0;
        for (QGraphicsLineItem *line : m_scene->getGridLines()) {
            QCOMPARE(line->scene(), m_scene);
            (line->line().x1() == line->line().x2() ? v : h)++;
        }
        QCOMPARE(v, vertical);
        QCOMPARE(h, horizontal);
        m_scene->hideGrid();
        QVERIFY(!m_scene->getGridLines().first()->isVisible());
        m_scene->showGrid();
        QVERIFY(m_scene->getGridLines().first()->isVisible());
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("move");
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPointF(-5, 0);
        QTest::newRow("right ctrl") << int(Qt::Key_Right) << int(Qt::ControlModifier) << QPointF(1, 0);
        QTest::newRow("up ctrl+shift") << int(Qt::Key_Up) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                       << QPointF(0, -5);
        QTest::newRow("down shift") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QPointF(0, 5);
        QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::NoModifier) << QPointF(0, 0);
    }

    void arrowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, move);
        ItemInfo *a = addItem(QRectF(50, 50, 20, 10));
        ItemInfo *b = addItem(QRectF(100, 100, 20, 10));
        b->getFrame()->setSelected(false);
        QVERIFY(a->getFrame()->isSelected());
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(m_scene, &e);
        QCOMPARE(a->getFrame()->getGeometryRect().topLeft(), QPointF(50, 50) + move);
        QCOMPARE(a->getFrame()->getCenter(), QPointF(60, 55) + move);
        QCOMPARE(a->getFrame()->transformDx(), 50 + move.x());
        QCOMPARE(b->getFrame()->getGeometryRect().topLeft(), QPointF(100, 100));
        // Not an undo step, but the document has changed.
        QCOMPARE(doc->isSaved(), move.isNull());
    }

    void arrowKeysWithoutSelection()
    {
        ItemInfo *a = addItem(QRectF(50, 50, 20, 10));
        a->getFrame()->setSelected(false);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(m_scene, &e);
        QVERIFY(!e.isAccepted());
        QCOMPARE(a->getPosX(), 50.0);
        QVERIFY(doc->isSaved());
    }

    void selectionHelpers()
    {
        ItemInfo *a = addItem(QRectF(10, 10, 20, 20));
        ItemInfo *b = addItem(QRectF(50, 5, 10, 10));
        m_scene->clearFrameSelection();
        QVERIFY(m_scene->selectedFrames().isEmpty());
        QSignalSpy changed(m_scene, SIGNAL(selectionChanged(QGraphicsItem *)));
        m_scene->sendChanged();
        QCOMPARE(changed.last().at(0).value<QGraphicsItem *>(), nullptr);
        m_scene->selectAllFrames();
        QCOMPARE(m_scene->selectedFrames().size(), 2);
        m_scene->sendChanged();
        QVERIFY(changed.last().at(0).value<QGraphicsItem *>() != nullptr);

        // Copy keeps the top-left corner of the united geometry.
        QVERIFY(!m_scene->getPasteAction()->isEnabled());
        m_scene->copySelection();
        QCOMPARE(m_scene->getCopiedTopLeft(), QPointF(10, 5));
        QCOMPARE(m_scene->getCopiedItems().size(), 2);
        QVERIFY(m_scene->getPasteAction()->isEnabled());

        // A copied frame that is deleted drops out of the copy.
        doc->removeItems({b});
        delete b;
        QCOMPARE(m_scene->getCopiedItems(), QList<GraphicsFlexibleFrame *>({a->getFrame()}));
        m_scene->clearFrameSelection();
        m_scene->copySelection(); // nothing selected: the copy stays
        QCOMPARE(m_scene->getCopiedItems().size(), 1);
    }

    void contextMenu()
    {
        ItemInfo *a = addItem(QRectF(10, 10, 20, 20));
        a->getFrame()->setSelected(false);
        SceneMouse mouse(m_scene);
        mouse.press(QPointF(200, 150), Qt::RightButton);
        mouse.release(QPointF(200, 150));
        QCOMPARE(m_scene->menuRuns, 1);
        QCOMPARE(m_scene->shown, QStringList({"paste(off)"}));
        QCOMPARE(m_scene->getMenuPoint(), QPointF(200, 150));

        a->getFrame()->setSelected(true);
        m_scene->copySelection();
        mouse.press(QPointF(20, 20), Qt::RightButton);
        mouse.release(QPointF(20, 20));
        // One drawing: nothing to group with, and no group to undo.
        QCOMPARE(m_scene->shown, QStringList({"copy", "paste", "delete", "group(off)", "ungroup(off)"}));
        QCOMPARE(m_scene->getMenuPoint(), QPointF(200, 150)); // kept from the empty spot

        QSignalSpy pasted(m_scene, SIGNAL(pastedOnMenu(QPointF)));
        m_scene->getPasteAction()->trigger();
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(pasted.first().at(0).toPointF(), QPointF(200, 150));
        QSignalSpy copied(m_scene, SIGNAL(copied()));
        m_scene->getCopyAction()->trigger();
        QCOMPARE(copied.size(), 1);
    }

    void mouseRequests()
    {
        ItemInfo *a = addItem(QRectF(10, 10, 40, 20));
        QSignalSpy modify(m_scene, SIGNAL(modify(bool)));
        SceneMouse mouse(m_scene);
        // A click without a move changes nothing, and asks for nothing; nor
        // does the mouse moved over the selection without a button.
        mouse.press(QPointF(30, 20));
        mouse.release(QPointF(30, 20));
        mouse.move(QPointF(35, 25));
        QCOMPARE(modify.size(), 0);

        // A drag: the first move is the head; the release folds the drag.
        mouse.drag(QPointF(30, 20), QPointF(60, 40), 3);
        QCOMPARE(modify.size(), 4);
        QCOMPARE(modify.at(0).at(0).toBool(), true);
        QCOMPARE(modify.at(3).at(0).toBool(), false);
        QCOMPARE(a->getFrame()->pos(), QPointF(0, 0));
        QCOMPARE(a->getFrame()->getGeometryRect(), QRectF(40, 30, 40, 20));
        QCOMPARE(a->getFrame()->getPrevShape().x, 40.0); // saved after the fold
        QCOMPARE(a->getFrame()->getCenter(), QPointF(60, 40));
    }

    void drops()
    {
        QSignalSpy dropped(m_scene, SIGNAL(dropFiles(QStringList)));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b c.kds")});
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        enter.setMimeData(&mime);
        enter.setProposedAction(Qt::CopyAction);
        enter.setAccepted(false);
        QApplication::sendEvent(m_scene, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        QMimeData text;
        text.setText("hello");
        QGraphicsSceneDragDropEvent refused(QEvent::GraphicsSceneDragEnter);
        refused.setMimeData(&text);
        refused.setAccepted(false);
        QApplication::sendEvent(m_scene, &refused);
        QVERIFY(!refused.isAccepted());

        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&mime);
        QApplication::sendEvent(m_scene, &drop);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().at(0).toStringList(), QStringList({"/tmp/a.png", "/tmp/b c.kds"}));
    }

    void zoom_data()
    {
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<int>("action"); // 0 in, 1 out, 2 wheel +120, 3 wheel -120, 4 actual size
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("in") << QRectF(0, 0, 100, 80) << 0 << QSizeF(80, 64);
        QTest::newRow("in at the limit") << QRectF(0, 0, 12, 11) << 0 << QSizeF(12, 11);
        QTest::newRow("in, one side at the limit") << QRectF(0, 0, 100, 11) << 0 << QSizeF(80, 11);
        QTest::newRow("out") << QRectF(0, 0, 100, 80) << 1 << QSizeF(120, 96);
        QTest::newRow("out at the limit") << QRectF(0, 0, 280, 220) << 1 << QSizeF(280, 220);
        QTest::newRow("wheel in") << QRectF(0, 0, 225, 90) << 2 << QSizeF(210, 84);
        QTest::newRow("wheel out") << QRectF(0, 0, 225, 90) << 3 << QSizeF(240, 96);
        QTest::newRow("wheel, height below 10") << QRectF(0, 0, 100, 10.5) << 2 << QSizeF(100, 10.5);
        QTest::newRow("wheel, width beyond") << QRectF(0, 0, 290, 100) << 3 << QSizeF(290, 100);
        QTest::newRow("actual size") << QRectF(30, 30, 50, 50) << 4 << QSizeF(300, 230);
    }

    void zoom()
    {
        QFETCH(QRectF, start);
        QFETCH(int, action);
        QFETCH(QSizeF, expected);
        MainView view;
        view.resize(400, 300);
        view.setMainScene(m_scene);
        QCOMPARE(view.getViewRect(), QRectF(0, 0, 300, 230));
        view.setViewRect(start);
        if (action == 0) {
            view.zoomIn();
        } else if (action == 1) {
            view.zoomOut();
        } else if (action == 4) {
            view.actualSize();
        } else {
            const QPoint p(10, 10);
            QWheelEvent e(p, view.mapToGlobal(p), QPoint(), QPoint(0, action == 2 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &e);
        }
        const QRectF r = view.getViewRect();
        QVERIFY2(qAbs(r.width() - expected.width()) < 1e-9 && qAbs(r.height() - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
        QCOMPARE(r.topLeft(), QPointF(0, 0));
        view.setScene(nullptr);
    }

    void maintenanceView()
    {
        MaintenanceView view(m_scene);
        view.resize(500, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.getKeptRect(), QRectF(0, 0, 300, 230));
        QVERIFY(view.getMarker());
        QVERIFY(!view.getMarker()->isVisible());
        QCOMPARE(view.getMarker()->zValue(), 10.0);
        QVERIFY(!view.movelaser(QPointF(3, 0))); // hidden: nothing moves

        QSignalSpy sent(&view, SIGNAL(sendPos(QPointF)));
        // 5 mm left of the work area at height 120.
        const QPoint click = view.mapFromScene(QPointF(-5, 120));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, click);
        QCOMPARE(sent.size(), 1);
        const QPointF p = sent.first().at(0).toPointF();
        QCOMPARE(p.x(), 0.0);
        QVERIFY(qAbs(p.y() - 120) < 1.0);
        QVERIFY(view.getMarker()->isVisible());
        QCOMPARE(view.getLaserPos(), p);

        view.moveToOrigin();
        QCOMPARE(view.getLaserPos(), QPointF(0, 0));
        view.getMarker()->setPos(QPointF(299, 100) - QPointF(2, 2));
        QVERIFY(view.movelaser(QPointF(3, 0)));
        QCOMPARE(view.getLaserPos(), QPointF(300, 100));
        QVERIFY(view.movelaser(QPointF(1, -200)));
        QCOMPARE(view.getLaserPos(), QPointF(300, 0));

        // A new work area keeps the one marker.
        m_scene->setMovableRange(QSize(600, 440));
        view.setMainScene(m_scene);
        view.setMainScene(m_scene);
        QCOMPARE(ellipses(m_scene), 1);
        QCOMPARE(view.getKeptRect(), QRectF(0, 0, 600, 440));

        // It follows the view to another scene, and is made anew when its scene goes.
        MainScene *other = new MainScene();
        other->setMovableRange(QSize(100, 100));
        view.setMainScene(other);
        QCOMPARE(ellipses(m_scene), 0);
        QCOMPARE(ellipses(other), 1);
        delete other;
        QVERIFY(!view.getMarker());
        view.setMainScene(m_scene);
        QCOMPARE(ellipses(m_scene), 1);
    }

    // Whatever closes the context menu, no item keeps the mouse after it: the
    // entry's own selection stands, a drag moves only what it drags, as one
    // step that the undo key takes back, and a click selects what it lands on.
    void contextMenuThenDrag_data()
    {
        QTest::addColumn<QString>("spot"); // where the right press lands
        QTest::addColumn<QString>("entry"); // empty: closed with Escape
        QTest::addColumn<QStringList>("selected"); // what the entry leaves selected
        QTest::newRow("Escape on a drawing") << "drawing" << "" << QStringList{"a"};
        QTest::newRow("copy on a drawing") << "drawing" << "copy" << QStringList{"a"};
        QTest::newRow("group on two drawings") << "two" << "group" << QStringList{"group"};
        QTest::newRow("delete on a drawing") << "drawing" << "delete" << QStringList{};
        QTest::newRow("Escape on an empty spot") << "empty" << "" << QStringList{};
        QTest::newRow("paste on an empty spot") << "empty" << "paste" << QStringList{"a_1"};
        QTest::newRow("ungroup on an empty spot inside the group") << "group" << "ungroup" << QStringList{"a", "c"};
    }
    void contextMenuThenDrag()
    {
        QFETCH(QString, spot);
        QFETCH(QString, entry);
        QFETCH(QStringList, selected);
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *a = w.place("a", QRectF(20, 20, 40, 30));
        ItemInfo *c = w.place("c", QRectF(120, 20, 40, 30));
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        w.click(QPointF(40, 35));
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{a->getFrame()});
        w.scene()->copySelection();
        QPointF press(40, 35);
        if (spot == "empty") {
            press = QPointF(200, 200);
        } else if (spot == "two") {
            c->getFrame()->setSelected(true);
        } else if (spot == "group") {
            c->getFrame()->setSelected(true);
            w.rig->window->getCommandManager()->groupCommand();
            QVERIFY(w.scene()->hasGroup());
            press = QPointF(90, 35); // between a and c
        }

        w.rightClick(press, entry);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!w.scene()->mouseGrabberItem());
        QStringList names;
        for (GraphicsFlexibleFrame *f : w.scene()->selectedFrames())
            names << nameOf(f);
        names.sort();
        QCOMPARE(names, selected);

        QMap<GraphicsFlexibleFrame *, QRectF> placed;
        for (QGraphicsItem *item : w.scene()->items())
            if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME)
                placed.insert(static_cast<GraphicsFlexibleFrame *>(item),
                              static_cast<GraphicsFlexibleFrame *>(item)->getGeometryRect());
        const int steps = w.stack()->index();
        w.drag(QPointF(80, 135), QPointF(110, 155));
        QCOMPARE(w.stack()->index(), steps + 1);
        for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
            const QRectF now = it.key()->getGeometryRect();
            if (it.key() != b->getFrame()) {
                QCOMPARE(now, it.value());
                continue;
            }
            const QPointF moved = now.topLeft() - it.value().topLeft();
            QVERIFY2(qAbs(moved.x() - 30) <= 2 * w.pixel() && qAbs(moved.y() - 20) <= 2 * w.pixel(),
                     qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
        }

        w.undoKey();
        QTRY_COMPARE(w.stack()->index(), steps); // the button clicks a moment after its key
        for (auto it = placed.constBegin(); it != placed.constEnd(); ++it)
            QCOMPARE(it.key()->getGeometryRect(), it.value());

        w.click(QPointF(140, 35));
        GraphicsFlexibleFrame *under = spot == "two" ? w.scene()->getGroup()->getGroupFrame() : c->getFrame();
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{under});
    }

    // A key that changes the document while the mouse drags a drawing ends
    // the drag first, as its own step: whatever undo and redo do next, every
    // drawing is drawn where its job cuts it.
    void keyDuringDrag_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before"); // what was done before the drag
        QTest::newRow("Delete") << "Delete" << "";
        QTest::newRow("Ctrl+Z") << "Ctrl+Z" << "";
        QTest::newRow("Ctrl+Y with a step to redo") << "Ctrl+Y" << "undone move";
        QTest::newRow("Ctrl+Z after an ungroup") << "Ctrl+Z" << "ungroup";
        QTest::newRow("Shift+Delete") << "Shift+Delete" << "";
    }
    void keyDuringDrag()
    {
        QFETCH(QString, key);
        QFETCH(QString, before);
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *a = w.place("a", QRectF(20, 20, 40, 30));
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        if (before == "undone move") {
            w.drag(QPointF(40, 35), QPointF(60, 45));
            w.key("Ctrl+Z");
            QVERIFY(w.stack()->canRedo());
        } else if (before == "ungroup") {
            w.scene()->selectAllFrames();
            w.rig->window->getCommandManager()->groupCommand();
            w.rig->window->getCommandManager()->ungroupCommand();
            w.scene()->clearFrameSelection();
        }
        QVERIFY(w.drawnElsewhere().isEmpty());
        const QRectF stored = b->getFrame()->getGeometryRect();

        w.startDrag(QPointF(80, 135), QPointF(100, 135));
        QVERIFY(b->getFrame()->isSelected());
        w.key(key);
        w.finishDrag();
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        if (key == "Ctrl+Z") // what the key undid is the drag itself
            QCOMPARE(b->getFrame()->getGeometryRect(), stored);

        for (const QString &step : {"Ctrl+Z", "Ctrl+Z", "Ctrl+Y", "Ctrl+Y", "Ctrl+Y", "Ctrl+Z"}) {
            w.key(step);
            QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(step + ": " + w.drawnElsewhere().join("; ")));
        }
        Q_UNUSED(a);
    }

    // ------------------------------------ drags ended early, stretched groups

    // Whatever ends a body drag, a turned drawing's grip resize or a turn by
    // the rotation handle (its release, or anything half way), it ends once:
    // what the drag did is folded first, as one undo step, and the rest of
    // the drag moves nothing; a second button pressed and released in it
    // changes nothing. Every drawing is drawn where its fields and its job
    // put it, undo and redo give it back exactly as drawn, the saved project
    // reopens as it was drawn, and the time shown is the reopened project's.
    void dragEndedEarly_data()
    {
        QTest::addColumn<QString>("drag"); // "body", "turned grip" or "turn"
        QTest::addColumn<QString>("end"); // a key, "menu" with the spot and the entry, or another end
        QTest::addColumn<int>("steps"); // the undo steps the drag and its end leave
        for (const QString drag : {"body", "turned grip", "turn"}) {
            const QByteArray d = drag.toLatin1() + ", ";
            QTest::newRow(d + "its release") << drag << "release" << 1;
            QTest::newRow(d + "its release, the middle button half way") << drag << "middle button" << 1;
            if (drag == "body")
                QTest::newRow(d + "its release, a side button half way") << drag << "side button" << 1;
            QTest::newRow(d + "another window taking the focus") << drag << "focus" << 1;
            QTest::newRow(d + "right-click on another drawing, Escape") << drag << "menu c" << 1;
            QTest::newRow(d + "right-click on another drawing, copy") << drag << "menu c copy" << 1;
            QTest::newRow(d + "right-click on another drawing, delete") << drag << "menu c delete" << 2;
            QTest::newRow(d + "right-click on an empty spot, paste") << drag << "menu empty paste" << 2;
            QTest::newRow(d + "right-click on the drawing dragged, paste") << drag << "menu b paste" << 2;
            QTest::newRow(d + "Ctrl+V") << drag << "Ctrl+V" << 2;
            QTest::newRow(d + "Ctrl+C") << drag << "Ctrl+C" << 1;
            QTest::newRow(d + "Ctrl+A") << drag << "Ctrl+A" << 1;
            QTest::newRow(d + "Ctrl+S") << drag << "Ctrl+S" << 1;
            QTest::newRow(d + "an arrow key") << drag << "Right" << 1;
            QTest::newRow(d + "Ctrl+Z, then Ctrl+Y") << drag << "Ctrl+Z" << 1;
            QTest::newRow(d + "Delete, then Ctrl+Z") << drag << "Delete" << 1;
        }
    }
    void dragEndedEarly()
    {
        QFETCH(QString, drag);
        QFETCH(QString, end);
        QFETCH(int, steps);
        // A slow head's travel and cut make the time follow where the
        // drawings lie and how large b is.
        const quint16 seek = SysParam::instance()->getOffMachiningSpeed();
        SysParam::instance()->setOffMachiningSpeed(75);
        const auto restore = qScopeGuard([seek] { SysParam::instance()->setOffMachiningSpeed(seek); });
        ShownWindow w;
        QVERIFY(w.ready());
        w.place("a", QRectF(20, 20, 40, 30));
        w.place("c", QRectF(120, 20, 40, 30));
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        b->getColorParams().first()->setSpeed(300);
        GraphicsFlexibleFrame *f = b->getFrame();
        if (drag != "body") {
            w.turn(f, 30);
            w.scene()->clearFrameSelection();
        }
        w.click(QPointF(80, 135));
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{f});
        w.key("Ctrl+C");
        const QString project = w.dir.filePath("drag.kds");
        if (end == "Ctrl+S")
            w.seam.choose(project);
        const QPointF from = drag == "body"          ? QPointF(80, 135)
                             : drag == "turned grip" ? f->mapToScene(f->getBaseRect().bottomRight())
                                                     : f->mapToScene(QPointF(f->getBaseRect().width() / 2 - 1,
                                                                             -0.1 * f->getBaseRect().height()));
        // A corner follows the frame's own height: a turned grip is dragged
        // mostly along it.
        const QPointF by = drag == "turned grip" ? QTransform().rotate(30).map(QPointF(10, 28)) : QPointF(24, 16);
        const bool secondButton = end == "middle button" || end == "side button";
        QRectF plain; // where the drag without the second button leaves b
        if (secondButton) {
            w.startDrag(from, from + by);
            w.finishDrag();
            plain = f->getItem()->sceneBoundingRect();
            w.key("Ctrl+Z");
        }
        const QMap<QString, Kept> before = keptDrawings();
        const QString timeBefore = w.shownEstimate();
        const int index = w.stack()->index();

        QSignalSpy ended(w.scene(), SIGNAL(dragEnded()));
        w.startDrag(from, from + by);
        QRectF atTheEnd = f->getItem()->sceneBoundingRect();
        QVERIFY(!TestSupport::sameBox(atTheEnd, before["b"].drawn, 1));
        QWidget other;
        QString timeAtTheEnd;
        if (end == "release" || secondButton) {
            if (secondButton) {
                w.secondButton(end == "side button" ? Qt::XButton1 : Qt::MiddleButton);
                // Neither dropped, nor a rubber band that clears the selection.
                QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{f});
                QVERIFY(w.view()->rubberBandRect().isNull());
            }
            w.dragMoves(5, 8);
            atTheEnd = f->getItem()->sceneBoundingRect();
            if (secondButton)
                QVERIFY2(TestSupport::sameBox(atTheEnd, plain, 1e-6),
                         qPrintable(QStringLiteral("b drawn centred at %1, %2, without the second button at %3, %4")
                                        .arg(atTheEnd.center().x())
                                        .arg(atTheEnd.center().y())
                                        .arg(plain.center().x())
                                        .arg(plain.center().y())));
            QTest::mouseRelease(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, w.m_dragTo);
        } else {
            if (end == "focus") {
                // A window that takes the focus (a dialog, say) takes the
                // rest of the drag and its release too.
                other.show();
                QApplication::setActiveWindow(&other);
                QVERIFY(QTest::qWaitForWindowActive(&other));
            } else if (end.startsWith("menu")) {
                const QStringList words = end.split(' ');
                const QMap<QString, QPointF> spots{{"c", {140, 35}}, {"empty", {200, 200}}, {"b", from}};
                w.rightClick(spots.value(words.at(1)), words.value(2));
            } else {
                w.key(end);
            }
            // Timed as it is now, before any release.
            timeAtTheEnd = w.shownEstimate();
            if (end == "focus") {
                QApplication::setActiveWindow(w.rig->window);
                QVERIFY(QTest::qWaitForWindowActive(w.rig->window));
            } else {
                w.finishDrag();
            }
        }
        QVERIFY(!w.scene()->mouseGrabberItem());
        QCOMPARE(ended.count(), 1); // once, whatever ended it
        if (end == "Ctrl+Z") {
            QCOMPARE(differences(before, keptDrawings()), QString()); // what it undid is the drag
            w.key("Ctrl+Y");
        } else if (end == "Delete") {
            QVERIFY(!DataManager::instance()->getItemList().contains(b));
            w.key("Ctrl+Z");
        }
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));
        QVERIFY(DataManager::instance()->getItemList().contains(b));
        if (end == "Right")
            QVERIFY(TestSupport::sameBox(f->getItem()->sceneBoundingRect(), atTheEnd.translated(5, 0), 1e-6));
        else
            QVERIFY2(TestSupport::sameBox(f->getItem()->sceneBoundingRect(), atTheEnd, 1e-6),
                     qPrintable(QStringLiteral("b drawn centred at %1, %2, at the end of the drag at %3, %4")
                                    .arg(f->getItem()->sceneBoundingRect().center().x())
                                    .arg(f->getItem()->sceneBoundingRect().center().y())
                                    .arg(atTheEnd.center().x())
                                    .arg(atTheEnd.center().y())));
        QCOMPARE(w.stack()->index(), index + steps);
        if (end == "Ctrl+V") // the copy is made of the drawing as it was drawn
            QVERIFY(TestSupport::sameBox(
                DataManager::instance()->getItemList().last()->getFrame()->getItem()->sceneBoundingRect(),
                atTheEnd.translated(10, 10), 1e-6));
        if (end == "Ctrl+C") // copied where it was drawn
            QVERIFY(QLineF(w.scene()->getCopiedTopLeft(), f->getGeometryRect().topLeft()).length() < 1e-9);
        if (end == "Ctrl+S") {
            QVERIFY(DataManager::instance()->isSaved());
            QVERIFY(QFileInfo::exists(project));
        }
        const QMap<QString, Kept> after = keptDrawings();
        const QString timeAfter = w.shownEstimate();
        QVERIFY2(timeAfter != timeBefore, qPrintable(timeAfter)); // the drag changes the time
        if (!timeAtTheEnd.isEmpty() && end != "Ctrl+Z" && end != "Delete")
            QCOMPARE(timeAtTheEnd, timeAfter);

        // One step for the drag: undone and redone exactly (the arrow's
        // move is no step).
        if (end != "Right") {
            for (int i = 0; i < steps; ++i)
                w.key("Ctrl+Z");
            QCOMPARE(w.stack()->index(), index);
            QCOMPARE(differences(before, keptDrawings()), QString());
            for (int i = 0; i < steps; ++i)
                w.key("Ctrl+Y");
            QCOMPARE(differences(after, keptDrawings()), QString());
            QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));
        }

        // Saved and reopened, as drawn and cut, and of the time shown.
        w.seam.choose(project);
        QCOMPARE(w.rig->window->onClickSaveAs(), 0);
        w.seam.choose(project);
        w.rig->window->onClickLoad();
        QCOMPARE(DataManager::instance()->getProjectPath(), project);
        QCOMPARE(differences(after, keptDrawings()), QString());
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        QCOMPARE(w.shownEstimate(), timeAfter);
    }

    // A turn ended before its release, by whatever ends it, leaves the
    // drawing exactly as its release there does, to the last bit of its
    // fields, centre and transform; a click (or a Ctrl+click) on it
    // afterwards changes nothing: the same job, no step, the project still
    // saved, no estimate.
    void clickAfterATurnEndedEarly_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers"); // of the click
        const QList<QPair<QString, QString>> roads{{"its release", "release"},
                                                   {"the menu dismissed", "menu"},
                                                   {"the menu's copy", "menu copy"},
                                                   {"Ctrl+C", "Ctrl+C"},
                                                   {"another window taking the focus", "focus"}};
        for (const auto &road : roads) {
            QTest::addRow("%s, then a click", qPrintable(road.first)) << road.second << Qt::KeyboardModifiers();
            QTest::addRow("%s, then a Ctrl+click", qPrintable(road.first))
                << road.second << Qt::KeyboardModifiers(Qt::ControlModifier);
        }
    }
    void clickAfterATurnEndedEarly()
    {
        QFETCH(QString, end);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ShownWindow w;
        QVERIFY(w.ready());
        // Where a place recomputed from the drawing's bounding rect comes
        // out a last bit off, and the job of its curves with it.
        ItemInfo *b = w.placeCurves("b", QPointF(45.678, 120));
        GraphicsFlexibleFrame *f = b->getFrame();
        const QPointF middle = f->getCenter();
        w.click(middle);
        const QPointF handle = f->mapToScene(QPointF(f->getBaseRect().width() / 2 - 1, -0.1 * f->getBaseRect().height()));
        const auto job = [b] {
            b->createGCode();
            return b->getGCodeList();
        };

        // Half the turn, released there: what every road must leave.
        w.startDrag(handle, handle + QPointF(24, 16));
        const QPoint halfWay = w.m_dragFrom + (w.m_dragTo - w.m_dragFrom) * 4 / 8;
        QTest::mouseRelease(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, halfWay);
        const QString released = exactPlace(f);
        const QStringList releasedJob = job();
        QVERIFY(qAbs(f->getAngle()) > 10);
        w.key("Ctrl+Z");

        w.startDrag(handle, handle + QPointF(24, 16));
        QWidget other;
        if (end == "release") {
            QTest::mouseRelease(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, halfWay);
        } else {
            if (end == "focus") {
                other.show();
                QApplication::setActiveWindow(&other);
                QVERIFY(QTest::qWaitForWindowActive(&other));
                QApplication::setActiveWindow(w.rig->window);
                QVERIFY(QTest::qWaitForWindowActive(w.rig->window));
            } else if (end.startsWith("menu")) {
                w.rightClick(middle, end.section(' ', 1));
            } else {
                w.key(end);
            }
            w.finishDrag(); // the rest of it turns nothing
        }
        QCOMPARE(exactPlace(f), released);
        QCOMPARE(job(), releasedJob);
        QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));

        w.shownEstimate();
        DataManager::instance()->setSaved(true);
        const int index = w.stack()->index();
        const int estimates = w.estimates->count();
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, modifiers, w.at(middle));
        QCOMPARE(job(), releasedJob);
        QCOMPARE(exactPlace(f), released);
        QCOMPARE(w.stack()->index(), index);
        QVERIFY(DataManager::instance()->isSaved());
        w.shownEstimate();
        QCOMPARE(w.estimates->count(), estimates);
    }

    // One estimate for each drag, asked once the drag has been folded, of
    // the document it leaves, whatever ends it: the time shown is the
    // estimate button's. A click that moves nothing and a drag undone half
    // way (Ctrl+Z), which leave the document as it was, ask for none and
    // leave a saved project saved.
    void oneEstimatePerDrag_data()
    {
        QTest::addColumn<QString>("drag"); // "body", "grip", "turn" or "click"
        QTest::addColumn<QString>("end"); // "release", a key, "menu" or "focus"
        for (const QString drag : {"body", "grip", "turn"}) {
            const QByteArray d = drag.toLatin1() + ", ";
            QTest::newRow(d + "its release") << drag << "release";
            QTest::newRow(d + "Ctrl+Z half way") << drag << "Ctrl+Z";
            QTest::newRow(d + "Ctrl+C half way") << drag << "Ctrl+C";
            QTest::newRow(d + "the menu dismissed half way") << drag << "menu";
            QTest::newRow(d + "another window taking the focus") << drag << "focus";
        }
        QTest::newRow("body, Ctrl+A half way") << "body" << "Ctrl+A";
        QTest::newRow("a click") << "click" << "release";
    }
    void oneEstimatePerDrag()
    {
        QFETCH(QString, drag);
        QFETCH(QString, end);
        // A slow head's travel makes the time follow where the drawing lies.
        const quint16 seek = SysParam::instance()->getOffMachiningSpeed();
        SysParam::instance()->setOffMachiningSpeed(75);
        const auto restore = qScopeGuard([seek] { SysParam::instance()->setOffMachiningSpeed(seek); });
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        GraphicsFlexibleFrame *f = b->getFrame();
        w.click(QPointF(80, 135));
        w.rig->child<QPushButton>("CalcNeedTime")->click(); // the placing step asks for none
        const QString before = w.shownEstimate();
        w.seam.choose(w.dir.filePath("b.kds"));
        QCOMPARE(w.rig->window->onClickSave(), 0);
        const int estimates = w.estimates->count();
        const int index = w.stack()->index();

        const QPointF from = drag == "grip"   ? f->mapToScene(f->getBaseRect().bottomRight())
                             : drag == "turn" ? f->mapToScene(QPointF(f->getBaseRect().width() / 2 - 1,
                                                                      -0.1 * f->getBaseRect().height()))
                                              : QPointF(80, 135);
        w.startDrag(from, drag == "click" ? from : from + QPointF(24, 16));
        QWidget other;
        if (end == "focus") {
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QApplication::setActiveWindow(w.rig->window);
            QVERIFY(QTest::qWaitForWindowActive(w.rig->window));
        } else if (end == "menu") {
            w.rightClick(QPointF(200, 200), QString());
        } else if (end != "release") {
            w.key(end);
        }
        w.finishDrag();
        const QString shown = w.shownEstimate();
        const bool asBefore = drag == "click" || end == "Ctrl+Z";
        QCOMPARE(w.estimates->count() - estimates, asBefore ? 0 : 1);
        QCOMPARE(DataManager::instance()->isSaved(), asBefore);
        if (asBefore) {
            QCOMPARE(w.stack()->index(), index);
            QCOMPARE(shown, before);
        } else {
            QCOMPARE(w.stack()->index(), index + 1);
            QVERIFY2(shown != before, qPrintable(shown));
        }
        w.rig->child<QPushButton>("CalcNeedTime")->click();
        QCOMPARE(w.shownEstimate(), shown);
    }

    // A change made in the panels is timed once: the cut order (a colour row
    // dragged onto another, a panel onto another), a value typed into a box
    // (when its typing ends: digit by digit it is one change) or stepped by
    // a key. The time shown is then the estimate button's. One that leaves
    // the job as it was (a panel dropped onto its own place, a value typed
    // over with what it held) asks for none and keeps a saved project saved.
    void panelChangesAreTimedOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changes"); // the job
        QTest::newRow("a colour row") << "row" << true;
        QTest::newRow("a panel") << "panel" << true;
        QTest::newRow("a panel onto its own place") << "panel onto itself" << false;
        QTest::newRow("a speed typed, Enter") << "typed 1200 Enter" << true;
        QTest::newRow("a speed typed, Tab") << "typed 150 Tab" << true;
        QTest::newRow("a speed typed over with what it held") << "typed 3000 Enter" << false;
        QTest::newRow("the passes stepped by the Up key") << "Up" << true;
    }
    void panelChangesAreTimedOnce()
    {
        QFETCH(QString, change);
        QFETCH(bool, changes);
        // A slow head's travel makes the time follow the order of the cut.
        const quint16 seek = SysParam::instance()->getOffMachiningSpeed();
        SysParam::instance()->setOffMachiningSpeed(75);
        const auto restore = qScopeGuard([seek] { SysParam::instance()->setOffMachiningSpeed(seek); });
        ShownWindow w;
        QVERIFY(w.ready());
        // Two colours, each an open line: the head goes from where one ends to
        // where the next begins.
        QStringList files;
        for (const QString &name : {"b", "c"}) {
            QFile svg(w.dir.filePath(name + ".svg"));
            QVERIFY(svg.open(QIODevice::WriteOnly));
            svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                      "<path d=\"M0 0 L100 0\" stroke=\"#ff0000\" fill=\"none\"/>"
                      "<path d=\"M100 100 L0 100\" stroke=\"#0000ff\" fill=\"none\"/></svg>");
            files << svg.fileName();
        }
        w.rig->window->importFiles({files.first()});
        if (change.startsWith("panel")) {
            w.rig->window->importFiles({files.last()});
            GraphicsFlexibleFrame *c = DataManager::instance()->getItemList().last()->getFrame();
            w.reshape(c, [c] { c->setPosX(180); });
        }
        w.rig->child<QPushButton>("CalcNeedTime")->click();
        const QString before = w.shownEstimate();
        QVERIFY(before.startsWith("Required Times"));
        w.seam.choose(w.dir.filePath("panels.kds"));
        QCOMPARE(w.rig->window->onClickSave(), 0);
        const int estimates = w.estimates->count();

        auto *list = w.rig->child<VerticalOrderedWidget>("scrollAreaWidgetContents");
        auto panels = [list] {
            QList<ParamWidget *> result;
            for (int i = 0; i < list->layout()->count(); ++i)
                result << qobject_cast<ParamWidget *>(list->layout()->itemAt(i)->widget());
            return result;
        };
        // The drag finds the widgets under the pointer on the screen.
        w.rig->window->move(QPoint(100, 100) - list->mapTo(w.rig->window, QPoint()));
        QApplication::processEvents();
        auto *table = panels().first()->findChild<CustomTableWidget *>("PathParamTable");
        if (change == "row") {
            QWidget *swatch = table->cellWidget(0, 0);
            const QPoint at = table->cellWidget(1, 0)->geometry().center();
            w.seam.onDrag([&](QDrag *drag) {
                table->handleDrop(drag->source(), at);
                return Qt::MoveAction;
            });
            QTest::mousePress(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
            QCOMPARE(DataManager::instance()->getItemList().first()->getColorParams().first()->getColor(),
                     QColor("#0000ff"));
        } else if (change.startsWith("panel")) {
            const QList<ParamWidget *> shown = panels();
            QWidget *target = shown[change == "panel" ? 0 : 1]->findChild<QWidget *>("ImageNameTitle");
            const QPoint at = target->mapTo(list, QPoint(4, target->height() / 2));
            w.seam.onDrag([&](QDrag *drag) {
                list->handleDrop(drag->source(), at);
                return Qt::MoveAction;
            });
            QWidget *title = shown[1]->findChild<QWidget *>("ImageNameTitle");
            QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(4, title->height() / 2));
            QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(4, title->height() / 2));
            QCOMPARE(panels(), change == "panel" ? (QList<ParamWidget *>{shown[1], shown[0]}) : shown);
        } else {
            // The speed, or the passes for a step (50 mm/min more is no
            // time the estimate shows).
            auto *box = qobject_cast<QSpinBox *>(table->cellWidget(0, change == "Up" ? 4 : 2));
            QVERIFY(box);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
            QVERIFY(box->hasFocus());
            if (change == "Up") {
                QTest::keyClick(box, Qt::Key_Up);
            } else {
                const QStringList words = change.split(' ');
                box->selectAll();
                QTest::keyClicks(box, words.at(1));
                // Digit by digit, the job changes, but its time is asked once.
                QCOMPARE(w.shownEstimate(), before);
                QTest::keyClick(box, words.at(2) == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
                QCOMPARE(box->value(), words.at(1).toInt());
            }
        }
        const QString shown = w.shownEstimate();
        QCOMPARE(w.estimates->count() - estimates, changes ? 1 : 0);
        QCOMPARE(DataManager::instance()->isSaved(), !changes);
        if (changes)
            QVERIFY2(shown != before, qPrintable(shown));
        else
            QCOMPARE(shown, before);
        w.rig->child<QPushButton>("CalcNeedTime")->click();
        QCOMPARE(w.shownEstimate(), shown);
    }

    // Only the left button resizes, turns or moves: another on a grip, the
    // rotation grip or the drawing changes nothing, keeps the selection and
    // makes no undo step; the left one there does.
    void otherButtonsChangeNothing_data()
    {
        QTest::addColumn<int>("grip"); // -1: the drawing itself
        QTest::addColumn<int>("button"); // a Qt::MouseButton
        const QList<QPair<int, QString>> grips{{GRIP_TOP_LEFT, "top-left"},     {GRIP_TOP, "top"},
                                               {GRIP_TOP_RIGHT, "top-right"},   {GRIP_RIGHT, "right"},
                                               {GRIP_BOTTOM_RIGHT, "bottom-right"}, {GRIP_BOTTOM, "bottom"},
                                               {GRIP_BOTTOM_LEFT, "bottom-left"}, {GRIP_LEFT, "left"},
                                               {GRIP_ROTATE, "rotation"}};
        for (const auto &grip : grips)
            QTest::addRow("middle button, %s grip", qPrintable(grip.second)) << grip.first << int(Qt::MiddleButton);
        QTest::newRow("middle button, the drawing") << -1 << int(Qt::MiddleButton);
        QTest::newRow("side button, rotation grip") << int(GRIP_ROTATE) << int(Qt::XButton1);
        QTest::newRow("side button, bottom-right grip") << int(GRIP_BOTTOM_RIGHT) << int(Qt::XButton1);
    }
    void otherButtonsChangeNothing()
    {
        QFETCH(int, grip);
        QFETCH(int, button);
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        GraphicsFlexibleFrame *f = b->getFrame();
        w.click(QPointF(80, 135));
        QPointF from(80, 135);
        for (QGraphicsItem *child : f->childItems()) {
            if (child->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(child)->getCode() == grip)
                from = child->scenePos();
        }
        w.shownEstimate();
        DataManager::instance()->setSaved(true);
        const QString placed = exactPlace(f);
        const int index = w.stack()->index();
        const int estimates = w.estimates->count();

        w.drag(from, from + QPointF(24, 16), Qt::MouseButton(button));
        QCOMPARE(exactPlace(f), placed);
        QCOMPARE(w.stack()->index(), index);
        QVERIFY(DataManager::instance()->isSaved());
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{f});
        w.shownEstimate();
        QCOMPARE(w.estimates->count(), estimates);

        w.drag(from, from + QPointF(24, 16));
        QVERIFY(exactPlace(f) != placed);
        QCOMPARE(w.stack()->index(), index + 1);
    }

    // A button pressed while the left one drags (the middle one, back or
    // forward; clicked, double-clicked or held past the left release, alone
    // or with another) is no part of the drag: a body drag, a turned
    // drawing's grip, the rotation grip, a rubber band started beside a
    // turned drawing (the press takes nothing, the other button lands on a
    // grip) or on a spot that a typed turn has just left: the drawing, its
    // job, the selection, the saved mark, the estimates and the undo history
    // are those of the drag without the other button.
    void secondButtonDuringADrag_data()
    {
        QTest::addColumn<QString>("drag"); // "body", "grip", "turn", "band" or "typed turn"
        QTest::addColumn<QString>("other"); // the other buttons' events, see secondButtonDuringADrag
        for (const QString drag : {"body", "grip", "turn", "band", "typed turn"}) {
            const QByteArray d = drag.toLatin1() + ", ";
            QTest::newRow(d + "middle button clicked") << drag << "M+4 M-6";
            QTest::newRow(d + "middle button held past the release") << drag << "M+4 M-after";
            QTest::newRow(d + "middle button double-clicked") << drag << "M+4 M-4 M*4 M-4";
            QTest::newRow(d + "back button clicked") << drag << "B+4 B-6";
            QTest::newRow(d + "right button clicked") << drag << "R+4 R-6";
            QTest::newRow(d + "right button held past the release") << drag << "R+4 R-after";
            QTest::newRow(d + "forward button held past the release") << drag << "F+4 F-after";
            QTest::newRow(d + "middle and back overlapping") << drag << "M+3 B+4 M-5 B-after";
            QTest::newRow(d + "middle button held from before the press") << drag << "M+0 M-6";
            QTest::newRow(d + "back button held from before, past the release") << drag << "B+0 B-after";
        }
    }
    void secondButtonDuringADrag()
    {
        QFETCH(QString, drag);
        QFETCH(QString, other);
        // A slow head's travel makes the time follow where the drawing lies.
        const quint16 seek = SysParam::instance()->getOffMachiningSpeed();
        SysParam::instance()->setOffMachiningSpeed(75);
        const auto restore = qScopeGuard([seek] { SysParam::instance()->setOffMachiningSpeed(seek); });

        struct Outcome {
            QString place, undone, redone;
            QStringList job, selected;
            int steps = 0, count = 0, estimates = 0;
            bool saved = false;
        };
        // The drag in a window of its own, with the other buttons' events:
        // "M+4" the middle button (B back, F forward) pressed at the fourth of
        // eight moves ("M+0" before the left press), "M-6" released at the
        // sixth, "M*4" its double click, "M-after" released after the left
        // button; R the right one, whose menu, were it to open, is closed
        // so that the difference shows rather than a hang.
        const auto run = [&drag](const QString &events, Outcome *out) {
            ShownWindow w;
            QVERIFY(w.ready());
            ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
            GraphicsFlexibleFrame *f = b->getFrame();
            if (drag != "body" && drag != "typed turn")
                w.turn(f, 30);
            w.click(f->getCenter());
            const QRectF base = f->getBaseRect();
            const QPointF rightGrip = f->mapToScene(QPointF(base.width(), base.height() / 2 - 1));
            QPointF from = f->getCenter(), to = from + QPointF(24, 16);
            if (drag == "grip") {
                from = f->mapToScene(base.bottomRight());
                to = from + QTransform().rotate(30).map(QPointF(10, 28));
            } else if (drag == "turn") {
                from = f->mapToScene(QPointF(base.width() / 2 - 1, -0.1 * base.height()));
            } else if (drag == "band") {
                // Inside the turned drawing's box, beside it; half way on its grip.
                from = f->sceneBoundingRect().topLeft() + QPointF(2, 2);
                to = rightGrip * 2 - from;
                QVERIFY(!f->contains(f->mapFromScene(from)));
            }
            w.seam.choose(w.dir.filePath("b.kds"));
            QCOMPARE(w.rig->window->onClickSave(), 0);
            w.shownEstimate();
            const int index = w.stack()->index();
            const int estimates = w.estimates->count();
            if (drag == "typed turn") {
                // Typed, not yet entered: the press on the grip applies the
                // turn, which takes the grip away from under it.
                from = f->mapToScene(base.bottomRight());
                to = f->getCenter() * 2 - from;
                auto *field = w.rig->child<QAbstractSpinBox>("rotateEdit");
                field->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents(); // the scene redrawn without the focus
                field->selectAll();
                QTest::keyClicks(field, "-116");
            }

            QWidget *area = w.view()->viewport();
            Qt::MouseButtons held;
            const auto send = [&](QEvent::Type type, Qt::MouseButton button, const QPoint &p) {
                QMouseEvent e(type, p, area->mapToGlobal(p), button, held, Qt::NoModifier);
                QApplication::sendEvent(area, &e);
            };
            const QPoint a = w.at(from), z = w.at(to);
            const auto point = [a, z](int i) { return a + (z - a) * i / 8; };
            const QMap<QChar, Qt::MouseButton> names{
                {'M', Qt::MiddleButton}, {'B', Qt::BackButton}, {'F', Qt::ForwardButton}, {'R', Qt::RightButton}};
            const QStringList steps = events.split(' ', Qt::SkipEmptyParts);
            const auto otherAt = [&](const QString &when) {
                for (const QString &step : steps) {
                    if (step.mid(2) != when)
                        continue;
                    const Qt::MouseButton button = names.value(step.at(0));
                    const QPoint p = when == "after" ? z : point(when.toInt());
                    if (step.at(1) == '+' || step.at(1) == '*') {
                        held |= button;
                        send(step.at(1) == '+' ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, button, p);
                    } else {
                        held &= ~button;
                        send(QEvent::MouseButtonRelease, button, p);
                    }
                }
            };
            QTimer menuCloser;
            QObject::connect(&menuCloser, &QTimer::timeout, [] {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
            });
            menuCloser.start(50);
            // The first press takes the focus from the field, which enters what it holds.
            w.view()->setFocus(Qt::MouseFocusReason);
            otherAt("0");
            held |= Qt::LeftButton;
            send(QEvent::MouseButtonPress, Qt::LeftButton, a);
            for (int i = 1; i <= 8; ++i) {
                send(QEvent::MouseMove, Qt::NoButton, point(i));
                otherAt(QString::number(i));
            }
            held &= ~Qt::LeftButton;
            send(QEvent::MouseButtonRelease, Qt::LeftButton, z);
            send(QEvent::MouseMove, Qt::NoButton, z + QPoint(6, 4));
            otherAt("after");
            send(QEvent::MouseMove, Qt::NoButton, z + QPoint(12, 8));
            QCOMPARE(held, Qt::MouseButtons());

            QVERIFY(!w.scene()->mouseGrabberItem());
            QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
            QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));
            w.shownEstimate();
            out->place = exactPlace(f);
            b->createGCode();
            out->job = b->getGCodeList();
            for (GraphicsFlexibleFrame *s : w.scene()->selectedFrames())
                out->selected << nameOf(s);
            out->steps = w.stack()->index() - index;
            out->count = w.stack()->count();
            out->saved = DataManager::instance()->isSaved();
            out->estimates = w.estimates->count() - estimates;
            w.key("Ctrl+Z");
            out->undone = exactPlace(f);
            w.key("Ctrl+Y");
            out->redone = exactPlace(f);
        };

        Outcome plain, withOther;
        run(QString(), &plain);
        if (QTest::currentTestFailed())
            return;
        run(other, &withOther);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(withOther.place, plain.place);
        QCOMPARE(withOther.job, plain.job);
        QCOMPARE(withOther.selected, plain.selected);
        QCOMPARE(withOther.steps, plain.steps);
        QCOMPARE(withOther.count, plain.count);
        QCOMPARE(withOther.saved, plain.saved);
        QCOMPARE(withOther.estimates, plain.estimates);
        QCOMPARE(withOther.undone, plain.undone);
        QCOMPARE(withOther.redone, plain.redone);
        // What the drag without the other button does.
        QCOMPARE(plain.steps, drag == "band" ? 0 : 1);
        QCOMPARE(plain.saved, drag == "band");
    }

    // A click on a saved project after a step of the shape editor leaves it
    // saved, with no step and no estimate, as a rubber band over the drawing
    // and Ctrl+Y with nothing to redo do.
    void savedAfterAnEditorStep_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("a click on the drawing") << "click";
        QTest::newRow("a Ctrl+click on the drawing") << "Ctrl+click";
        QTest::newRow("a click beside it") << "beside";
        QTest::newRow("a rubber band over it") << "band";
        QTest::newRow("a middle click on a grip") << "middle";
        QTest::newRow("Ctrl+Y with nothing to redo") << "Ctrl+Y";
    }
    void savedAfterAnEditorStep()
    {
        QFETCH(QString, then);
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        GraphicsFlexibleFrame *f = b->getFrame();
        w.click(QPointF(80, 135));
        auto *field = w.rig->child<QAbstractSpinBox>("posXEdit");
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, "150");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f->getPosX(), 150.0);
        w.seam.choose(w.dir.filePath("editor.kds"));
        QCOMPARE(w.rig->window->onClickSave(), 0);
        QVERIFY(DataManager::instance()->isSaved());
        w.shownEstimate();
        const int estimates = w.estimates->count();
        const int index = w.stack()->index();
        const QString placed = exactPlace(f);

        const QPointF middle = f->getCenter();
        QWidget *area = w.view()->viewport();
        if (then == "click") {
            w.click(middle);
        } else if (then == "Ctrl+click") {
            QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, w.at(middle));
        } else if (then == "beside") {
            w.click(QPointF(20, 20));
        } else if (then == "band") {
            w.drag(QPointF(140, 110), QPointF(200, 160));
            QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{f});
        } else if (then == "Ctrl+Y") {
            w.key("Ctrl+Y");
        } else {
            w.drag(f->mapToScene(f->getBaseRect().bottomRight()), middle, Qt::MiddleButton);
        }
        w.shownEstimate();
        QCOMPARE(w.estimates->count(), estimates);
        QVERIFY(DataManager::instance()->isSaved());
        QCOMPARE(w.stack()->index(), index);
        QCOMPARE(exactPlace(f), placed);
        // Closing asks nothing.
        QCloseEvent close;
        QApplication::sendEvent(w.rig->window, &close);
        QVERIFY(close.isAccepted());
        QVERIFY(w.seam.messages.isEmpty());
    }

    // A frame that leaves the selection at the end of its drag, before the
    // release, is folded all the same, in the drag's one step.
    void frameDeselectedDuringItsDrag_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::newRow("body") << "body";
        QTest::newRow("turned grip") << "turned grip";
    }
    void frameDeselectedDuringItsDrag()
    {
        QFETCH(QString, drag);
        ShownWindow w;
        QVERIFY(w.ready());
        w.place("a", QRectF(20, 20, 40, 30));
        ItemInfo *b = w.place("b", QRectF(60, 120, 40, 30));
        GraphicsFlexibleFrame *f = b->getFrame();
        if (drag == "turned grip")
            w.turn(f, 30);
        w.click(QPointF(80, 135));
        const QMap<QString, Kept> before = keptDrawings();
        const int index = w.stack()->index();
        const QPointF from = drag == "body" ? QPointF(80, 135) : f->mapToScene(f->getBaseRect().bottomRight());
        w.startDrag(from, from + QPointF(24, 16));
        w.dragMoves(5, 8);
        // (Qt selects the frame it drags again at every move.)
        f->setSelected(false);
        QTest::mouseRelease(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, w.m_dragTo);
        QVERIFY(!f->isSelected());
        QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        QCOMPARE(w.stack()->index(), index + 1);
        const QMap<QString, Kept> after = keptDrawings();
        QVERIFY(!differences(before, after).isEmpty());
        w.key("Ctrl+Z");
        QCOMPARE(differences(before, keptDrawings()), QString());
        w.key("Ctrl+Y");
        QCOMPARE(differences(after, keptDrawings()), QString());
    }

    // A group holding a turned drawing, stretched by a grip or turned and
    // stretched in the shape editor: each member is drawn as it will be cut,
    // turned and stretched along its own axes, never sheared; undo, redo and
    // the ungroup keep it there.
    void stretchedGroupDrawsWhatIsCut_data()
    {
        QTest::addColumn<QString>("grip"); // "right", "bottom", "top left" or "" (the shape editor)
        QTest::addColumn<double>("memberAngle");
        QTest::addColumn<double>("groupAngle");
        QTest::newRow("right grip, member at 30") << "right" << 30.0 << 0.0;
        QTest::newRow("bottom grip, member at 30") << "bottom" << 30.0 << 0.0;
        QTest::newRow("right grip, member at 90") << "right" << 90.0 << 0.0;
        QTest::newRow("corner grip, member at 30") << "top left" << 30.0 << 0.0;
        QTest::newRow("right grip of a turned group") << "right" << 30.0 << 20.0;
        QTest::newRow("shape editor, member at -45") << "" << -45.0 << 0.0;
    }
    void stretchedGroupDrawsWhatIsCut()
    {
        QFETCH(QString, grip);
        QFETCH(double, memberAngle);
        QFETCH(double, groupAngle);
        ShownWindow w;
        QVERIFY(w.ready());
        CommandManager *commands = w.rig->window->getCommandManager();
        ItemInfo *a = w.place("a", QRectF(40, 40, 40, 30));
        ItemInfo *b = w.place("b", QRectF(110, 70, 40, 20));
        w.turn(b->getFrame(), memberAngle);
        w.scene()->selectAllFrames();
        commands->groupCommand();
        QVERIFY(w.scene()->hasGroup());
        const QSharedPointer<GraphicsGroup> group = w.scene()->getGroup();
        GraphicsFlexibleFrame *g = group->getGroupFrame();
        if (groupAngle != 0)
            w.turn(g, groupAngle);

        // Each copy against its member, placed as the ungroup places it.
        const QList<GraphicsFlexibleFrame *> members = group->getMembers();
        const QList<QGraphicsItem *> copies = group->getItemGroup()->childItems();
        QCOMPARE(copies.size(), members.size());
        const auto unlike = [&] {
            QStringList wrong;
            GraphicsGroup::MembersAsShown shown(group.data());
            for (int i = 0; i < members.size(); ++i) {
                const QGraphicsItem *preview = members[i]->getItem();
                const double d = farthestCorner(cornersOnScene(copies[i]), cornersOnScene(preview));
                members[i]->getOwner()->createGCode();
                const QRectF cut = TestSupport::cutBounds(members[i]->getOwner()->getGCodeList());
                if (d > 1e-6 || !TestSupport::sameBox(copies[i]->sceneBoundingRect(), cut, 0.02))
                    wrong << QStringLiteral("%1 drawn centred at %2, %3 (corners %4 mm off), cut at %5, %6")
                                 .arg(nameOf(members[i]))
                                 .arg(copies[i]->sceneBoundingRect().center().x())
                                 .arg(copies[i]->sceneBoundingRect().center().y())
                                 .arg(d)
                                 .arg(cut.center().x())
                                 .arg(cut.center().y());
            }
            return wrong.join("; ");
        };
        QCOMPARE(unlike(), QString());

        const int index = w.stack()->index();
        if (grip.isEmpty()) {
            w.reshape(g, [&] {
                g->setWidth(g->getWidth() * 1.5);
                g->updateScale();
            });
        } else {
            const QRectF base = g->getBaseRect();
            const QMap<QString, QPointF> grips{{"right", {base.right(), base.center().y() - 1}},
                                               {"bottom", {base.center().x() - 1, base.bottom()}},
                                               {"top left", base.topLeft()}};
            const QPointF from = g->mapToScene(grips.value(grip));
            QTransform turn;
            turn.rotate(g->getAngle());
            const QPointF by = turn.map(grip == "bottom"  ? QPointF(0, 20)
                                        : grip == "right" ? QPointF(20, 0)
                                                          : QPointF(-5, -12));
            w.drag(from, from + by);
        }
        QCOMPARE(w.stack()->index(), index + 1);
        if (grip != "top left") // a corner keeps the proportions
            QVERIFY(qAbs(g->getScaleX() - g->getScaleY()) > 0.1);
        QCOMPARE(unlike(), QString());

        // What the group showed is what the ungroup leaves, and what is cut.
        QList<QPolygonF> shown;
        for (QGraphicsItem *copy : copies)
            shown << cornersOnScene(copy);
        w.key("Ctrl+Z");
        QCOMPARE(unlike(), QString());
        w.key("Ctrl+Y");
        QCOMPARE(unlike(), QString());
        for (int i = 0; i < copies.size(); ++i)
            QVERIFY(farthestCorner(cornersOnScene(copies[i]), shown[i]) < 1e-6);
        commands->ungroupCommand();
        QVERIFY(!w.scene()->hasGroup());
        for (int i = 0; i < members.size(); ++i)
            QVERIFY2(farthestCorner(cornersOnScene(members[i]->getItem()), shown[i]) < 1e-6,
                     qPrintable(nameOf(members[i])));
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        Q_UNUSED(a);
    }

    // Copies of a turned group pasted at the bed's edge, also in the middle
    // of a resize of the group by a grip, are fitted onto it as drawn, and
    // stay so when a grip resize of one is ended by the next paste: their
    // transforms follow their fields, so that the project saved and reopened
    // gives the same job.
    void pastedTurnedGroupAtTheEdge_data()
    {
        QTest::addColumn<QString>("paste"); // "Ctrl+V" or "menu" (at a point)
        QTest::addColumn<double>("groupAngle");
        QTest::addColumn<QPointF>("groupAt"); // where the group frame's top left goes
        QTest::addColumn<QString>("resize"); // "group": pasted in a grip drag of the group;
                                             // "copy": a copy's grip drag ended by Ctrl+V
        for (const QString resize : {"", "group", "copy"}) {
            const QByteArray during = resize.isEmpty() ? "" : ", " + resize.toLatin1() + " resized";
            QTest::newRow("Ctrl+V at the right edge" + during)
                << "Ctrl+V" << 30.0 << QPointF(200, 100) << resize;
            QTest::newRow("Ctrl+V at the bottom right corner" + during)
                << "Ctrl+V" << 25.0 << QPointF(200, 140) << resize;
            QTest::newRow("twice Ctrl+V at the right edge" + during)
                << "Ctrl+V Ctrl+V" << -40.0 << QPointF(195, 60) << resize;
            QTest::newRow("menu paste past the bottom edge" + during)
                << "menu" << 30.0 << QPointF(150, 100) << resize;
            QTest::newRow("menu paste past the left edge" + during)
                << "menu left" << 60.0 << QPointF(100, 60) << resize;
        }
    }
    void pastedTurnedGroupAtTheEdge()
    {
        QFETCH(QString, paste);
        QFETCH(double, groupAngle);
        QFETCH(QPointF, groupAt);
        QFETCH(QString, resize);
        ShownWindow w;
        QVERIFY(w.ready());
        CommandManager *commands = w.rig->window->getCommandManager();
        w.place("a", QRectF(40, 40, 40, 30));
        ItemInfo *b = w.place("b", QRectF(90, 70, 30, 20));
        w.turn(b->getFrame(), 30);
        w.scene()->selectAllFrames();
        commands->groupCommand();
        GraphicsFlexibleFrame *g = w.scene()->getGroup()->getGroupFrame();
        w.reshape(g, [&] {
            g->setAngle(groupAngle);
            g->setPosX(groupAt.x());
            g->setPosY(groupAt.y());
        });
        w.key("Ctrl+C");
        if (resize == "group") {
            const QPointF grip = g->mapToScene(g->getBaseRect().bottomRight());
            w.startDrag(grip, grip + QPointF(12, 20));
        }
        if (paste.startsWith("menu")) {
            w.rightClick(paste == "menu" ? QPointF(150, 225) : QPointF(2, 150), "paste");
        } else {
            for (const QString &key : paste.split(' '))
                w.key(key);
        }
        if (resize == "group")
            w.finishDrag();
        QVERIFY(DataManager::instance()->getItemList().size() >= 4);
        if (resize == "copy") {
            GraphicsFlexibleFrame *copy = DataManager::instance()->findItem("b_1.svg")->getFrame();
            w.scene()->clearFrameSelection();
            copy->setSelected(true);
            const QPointF grip = copy->mapToScene(copy->getBaseRect().topLeft());
            w.startDrag(grip, grip + QPointF(-6, -10));
            w.key("Ctrl+V");
            w.finishDrag();
        }
        QVERIFY2(fieldsNotFollowed().isEmpty(), qPrintable(fieldsNotFollowed().join("; ")));
        QVERIFY2(w.drawnElsewhere().isEmpty(), qPrintable(w.drawnElsewhere().join("; ")));
        commands->ungroupCommand();
        const QMap<QString, Kept> pasted = keptDrawings();

        const QString project = w.dir.filePath("pasted.kds");
        w.seam.choose(project);
        QCOMPARE(w.rig->window->onClickSaveAs(), 0);
        w.seam.choose(project);
        w.rig->window->onClickLoad();
        QCOMPARE(DataManager::instance()->getProjectPath(), project);
        QCOMPARE(differences(pasted, keptDrawings()), QString());
        QVERIFY(DataManager::instance()->isSaved());
    }

    // The right-click menu acts on the drawing clicked: one not selected
    // becomes the selection alone; one selected keeps the whole selection.
    void menuActsOnTheDrawingClicked_data()
    {
        QTest::addColumn<QStringList>("selected"); // before the right press
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("left"); // the drawings after the entry
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("delete on another drawing") << QStringList{"a"} << "b" << "delete" << QStringList{"a", "c"}
                                                   << QStringList{};
        QTest::newRow("copy on another drawing") << QStringList{"a"} << "b" << "copy" << QStringList{"a", "b", "c"}
                                                 << QStringList{"b"};
        QTest::newRow("delete on one of the selection") << QStringList{"a", "b"} << "b" << "delete"
                                                        << QStringList{"c"} << QStringList{};
        QTest::newRow("copy on one of the selection") << QStringList{"a", "b"} << "a" << "copy"
                                                      << QStringList{"a", "b", "c"} << QStringList{"a", "b"};
        QTest::newRow("delete on nothing selected") << QStringList{} << "c" << "delete" << QStringList{"a", "b"}
                                                    << QStringList{};
        QTest::newRow("empty spot offers only paste") << QStringList{"a"} << "empty" << "delete"
                                                      << QStringList{"a", "b", "c"} << QStringList{};
        // b at its least width and turned: no area under a point, but a pixel's worth.
        QTest::newRow("delete on a drawing of the least width") << QStringList{"c"} << "thin b" << "delete"
                                                                << QStringList{"a", "c"} << QStringList{};
    }
    void menuActsOnTheDrawingClicked()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, spot);
        QFETCH(QString, entry);
        QFETCH(QStringList, left);
        QFETCH(QStringList, copied);
        ShownWindow w;
        QVERIFY(w.ready());
        const QMap<QString, QPointF> spots{{"a", {40, 35}}, {"b", {80, 135}}, {"c", {140, 35}}, {"empty", {200, 200}}};
        QMap<QString, ItemInfo *> items;
        items["a"] = w.place("a", QRectF(20, 20, 40, 30));
        items["c"] = w.place("c", QRectF(120, 20, 40, 30));
        items["b"] = w.place("b", QRectF(60, 120, 40, 30));
        QPoint pixel = w.at(spots.value(spot));
        if (spot == "thin b") {
            GraphicsFlexibleFrame *f = items["b"]->getFrame();
            w.reshape(f, [f] {
                f->setWidth(GraphicsFlexibleFrame::MIN_SIZE);
                f->updateScale();
            });
            w.turn(f, 30);
            pixel = w.pixelOn(f->mapToScene(f->getBaseRect().center()));
            w.scene()->clearFrameSelection();
            QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, Qt::NoModifier, pixel);
            QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{f}); // a click takes it
            w.scene()->clearFrameSelection();
        }
        for (const QString &name : selected)
            items[name]->getFrame()->setSelected(true);

        w.rightClickAt(pixel, entry);
        QStringList names;
        for (ItemInfo *item : DataManager::instance()->getItemList())
            names << item->getName();
        names.sort();
        QCOMPARE(names, left);
        names.clear();
        for (GraphicsFlexibleFrame *f : w.scene()->getCopiedItems())
            names << nameOf(f);
        names.sort();
        QCOMPARE(names, copied);
    }

    // Undo of a delete of several drawings gives them back in the order they
    // had among themselves, whatever the order of the scene's selection: each
    // order of three, by Delete and by Shift+Delete.
    void undoOfADeleteKeepsTheOrder()
    {
        ShownWindow w;
        QVERIFY(w.ready());
        w.place("a", QRectF(20, 20, 40, 30));
        w.place("b", QRectF(120, 20, 40, 30));
        w.place("c", QRectF(60, 120, 40, 30));
        DataManager *doc = DataManager::instance();
        const QList<QPair<int, int>> moves{{0, 1}, {1, 2}, {0, 1}, {1, 2}, {0, 1}, {1, 2}};
        QSet<QString> seen;
        for (int run = 0; run < 12; ++run) {
            doc->changeOrder(moves[run % 6].first, moves[run % 6].second);
            w.rig->window->onUpdateParam();
            const QStringList order = doc->getItemNames();
            seen.insert(order.join(','));
            w.click(QPointF(200, 200));
            w.key("Ctrl+A");
            QCOMPARE(w.scene()->selectedFrames().size(), 3);
            w.key(run % 2 ? "Shift+Delete" : "Delete");
            QVERIFY(doc->getItemList().isEmpty());
            w.key("Ctrl+Z");
            QCOMPARE(doc->getItemNames(), order);
            QCOMPARE(w.panelNames(), order);
        }
        QCOMPARE(seen.size(), 6);
    }

    // A paste of a turned drawing near the edge, and the undo of its delete,
    // are fitted by the drawing as turned: inside the bed, as drawn and cut.
    void turnedDrawingFitted()
    {
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *a = w.place("a", QRectF(265, 100, 20, 40));
        w.turn(a->getFrame(), 90); // 40 mm wide as turned, 255 to 295; its copy goes 10 mm right
        const QRectF area = w.scene()->getWorkAreaRect();
        QVERIFY(a->isInside(area));
        w.key("Ctrl+C");
        w.key("Ctrl+V");
        const QList<ItemInfo *> items = DataManager::instance()->getItemList();
        QCOMPARE(items.size(), 2);
        for (ItemInfo *item : items) {
            const QRectF drawn = item->getFrame()->getItem()->sceneBoundingRect();
            QVERIFY2(item->isInside(area), qPrintable(QStringLiteral("%1 reaches %2").arg(item->getName()).arg(drawn.right())));
        }
        QVERIFY(DataManager::instance()->dataCheck(area).isEmpty());
        QVERIFY(w.drawnElsewhere().isEmpty());
    }

    // A drawing that Save takes, in the 5 mm margin left and top of the bed,
    // comes back exactly where it was: reopened, and after a delete (or a
    // delete of all) and its undo. Only one that Save refuses is fitted into
    // the bed.
    void comesBackWhereItWas_data()
    {
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("kept"); // false: refused, and fitted
        const QList<QPair<QString, QString>> roads{
            {"reopened", "reopen"}, {"delete and undo", "undelete"}, {"delete all and undo", "undelete all"}};
        for (const auto &road : roads) {
            QTest::addRow("turned, corner above the bed, %s", qPrintable(road.first))
                << QRectF(50, 4, 36, 26) << 30.0 << road.second << true;
            QTest::addRow("20 x 10 turned at y 0, %s", qPrintable(road.first))
                << QRectF(60, 0, 20, 10) << 30.0 << road.second << true;
            QTest::addRow("1 mm above the bed, %s", qPrintable(road.first))
                << QRectF(50, -1, 40, 20) << 0.0 << road.second << true;
            QTest::addRow("4 mm left of the bed, %s", qPrintable(road.first))
                << QRectF(-4, 100, 40, 20) << 0.0 << road.second << true;
        }
        QTest::newRow("8 mm above the bed, reopened")
            << QRectF(50, -8, 40, 20) << 0.0 << "reopen" << false;
        QTest::newRow("8 mm above the bed, delete and undo")
            << QRectF(50, -8, 40, 20) << 0.0 << "undelete" << false;
        QTest::newRow("past the right edge, delete and undo")
            << QRectF(270, 100, 40, 20) << 0.0 << "undelete" << false;
    }
    void comesBackWhereItWas()
    {
        QFETCH(QRectF, geometry);
        QFETCH(double, angle);
        QFETCH(QString, road);
        QFETCH(bool, kept);
        ShownWindow w;
        QVERIFY(w.ready());
        DataManager *doc = DataManager::instance();
        w.place("other", QRectF(150, 150, 30, 20));
        ItemInfo *item = w.place("b", QRectF(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
        GraphicsFlexibleFrame *f = item->getFrame();
        if (angle != 0) {
            w.turn(f, angle);
            w.scene()->clearFrameSelection();
        }
        item->createGCode();
        const QStringList job = item->getGCodeList();
        const QList<double> fields{item->getPosX(), item->getPosY(), item->getWidth(), item->getHeight(),
                                   item->getRotation()};
        const QRectF saveTakes(-5, -5, 305, 235);
        QCOMPARE(item->isInside(saveTakes), kept);

        if (road == "reopen") {
            const QString project = w.dir.filePath("margin.kds");
            if (kept) {
                w.seam.choose(project);
                QCOMPARE(w.rig->window->onClickSaveAs(), 0);
            } else { // Save refuses it: a file written elsewhere
                QCOMPARE(doc->saveProjectAs(project), 0);
                w.seam.answer(QMessageBox::No);
            }
            w.seam.choose(project);
            w.rig->window->onClickLoad();
            // A drawing moved in on the way is a change to the project.
            QCOMPARE(doc->isSaved(), kept);
        } else if (road == "undelete") {
            w.click(QPointF(250, 200));
            item->getFrame()->setSelected(true);
            w.key("Delete");
            QCOMPARE(doc->getItemList().size(), 1);
            w.key("Ctrl+Z");
        } else {
            w.key("Shift+Delete");
            QVERIFY(doc->getItemList().isEmpty());
            w.key("Ctrl+Z");
        }
        QCOMPARE(doc->getItemList().size(), 2);
        item = doc->getItemList().last();
        QCOMPARE(item->getName(), QStringLiteral("b"));
        const QList<double> back{item->getPosX(), item->getPosY(), item->getWidth(), item->getHeight(),
                                 item->getRotation()};
        item->createGCode();
        if (kept) {
            for (int i = 0; i < fields.size(); ++i)
                QVERIFY2(qAbs(back[i] - fields[i]) < 1e-9,
                         qPrintable(QStringLiteral("field %1: %2, was %3").arg(i).arg(back[i]).arg(fields[i])));
            QCOMPARE(item->getGCodeList(), job);
        } else {
            QVERIFY(item->isInside(w.scene()->sceneRect()));
        }
        QVERIFY(w.drawnElsewhere().isEmpty());
    }

    // Undo of a delete puts each drawing back at its own place in the
    // document, so the panels and the job read as before; redo takes the
    // same drawings again.
    void undoOfADeleteGivesBackEachPlace_data()
    {
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("the first") << QStringList{"a"};
        QTest::newRow("a middle one") << QStringList{"b"};
        QTest::newRow("the last") << QStringList{"d"};
        QTest::newRow("first and third") << QStringList{"a", "c"};
        QTest::newRow("two in the middle") << QStringList{"b", "c"};
        QTest::newRow("second and last") << QStringList{"b", "d"};
    }
    void undoOfADeleteGivesBackEachPlace()
    {
        QFETCH(QStringList, deleted);
        ShownWindow w;
        QVERIFY(w.ready());
        DataManager *doc = DataManager::instance();
        const QMap<QString, QRectF> at{{"a", {20, 20, 40, 30}},
                                       {"b", {120, 20, 40, 30}},
                                       {"c", {60, 120, 40, 30}},
                                       {"d", {200, 120, 40, 30}}};
        for (auto i = at.begin(); i != at.end(); ++i)
            w.place(i.key(), i.value());
        const QStringList order = doc->getItemNames();
        doc->createGCode();
        const QStringList job = doc->getGCodeList();
        QStringList rest = order;
        w.click(QPointF(280, 220));
        for (ItemInfo *item : doc->getItemList()) {
            if (deleted.contains(item->getName())) {
                item->getFrame()->setSelected(true);
                rest.removeOne(item->getDisplayName());
            }
        }
        w.key("Delete");
        QCOMPARE(doc->getItemNames(), rest);
        w.key("Ctrl+Z");
        QCOMPARE(doc->getItemNames(), order);
        QCOMPARE(w.panelNames(), order);
        doc->createGCode();
        QCOMPARE(doc->getGCodeList(), job);
        w.key("Ctrl+Y");
        QCOMPARE(doc->getItemNames(), rest);
        QCOMPARE(w.panelNames(), rest);
        w.key("Ctrl+Z");
        QCOMPARE(doc->getItemNames(), order);
    }

    // Whatever takes drawings off the work area and gives them back (the
    // undo of a delete, of a group's delete, of an ungroup), they come back to
    // their place in the stacking: a click where two overlap takes the one
    // that was on top.
    void undoKeepsTheStacking_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("delete of the lower one, undone") << "delete";
        QTest::newRow("delete of the lower one, undone, redone and undone") << "delete redo";
        QTest::newRow("delete of both, panels the other way round, undone") << "delete both";
        QTest::newRow("ungroup under a later drawing, undone") << "ungroup";
        QTest::newRow("delete of a group under a later drawing, undone") << "delete group";
    }
    void undoKeepsTheStacking()
    {
        QFETCH(QString, road);
        ShownWindow w;
        QVERIFY(w.ready());
        DataManager *doc = DataManager::instance();
        CommandManager *commands = w.rig->window->getCommandManager();
        ItemInfo *a = w.place("a", QRectF(40, 40, 60, 40));
        ItemInfo *b = w.place("b", QRectF(70, 60, 60, 40));
        QPointF overlap(85, 70);
        GraphicsFlexibleFrame *upper = b->getFrame();
        if (road.contains("group")) {
            // a and d grouped, then e placed over the group's frame.
            ItemInfo *d = w.place("d", QRectF(200, 150, 30, 20));
            a->getFrame()->setSelected(true);
            d->getFrame()->setSelected(true);
            commands->groupCommand();
            QVERIFY(w.scene()->hasGroup());
            upper = w.place("e", QRectF(150, 100, 40, 30))->getFrame();
            overlap = QPointF(170, 115);
        }
        w.click(overlap);
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{upper});

        if (road.startsWith("delete")) {
            if (road == "delete both") {
                doc->changeOrder(0, 1);
                w.rig->window->onUpdateParam();
                w.key("Ctrl+A");
            } else if (road == "delete group") {
                w.click(QPointF(210, 145)); // the group's frame alone
                const QList<GraphicsFlexibleFrame *> groupFrame{w.scene()->getGroup()->getGroupFrame()};
                QCOMPARE(w.scene()->selectedFrames(), groupFrame);
            } else {
                w.click(QPointF(50, 50)); // a alone
            }
            w.key("Delete");
            w.key("Ctrl+Z");
            if (road == "delete redo") {
                w.key("Ctrl+Y");
                w.key("Ctrl+Z");
            }
        } else {
            commands->ungroupCommand();
            QVERIFY(!w.scene()->hasGroup());
            w.key("Ctrl+Z");
            QVERIFY(w.scene()->hasGroup());
        }
        w.click(overlap);
        QCOMPARE(w.scene()->selectedFrames(), QList<GraphicsFlexibleFrame *>{upper});
    }

    // A group draws its members' copies stacked as the members are, whatever
    // order the selection holds them in; so after its undo and redo too.
    void groupStacksCopiesAsMembers()
    {
        ShownWindow w;
        QVERIFY(w.ready());
        QList<GraphicsFlexibleFrame *> frames; // bottom first, each over the last
        for (int i = 0; i < 5; ++i)
            frames.append(w.place(QStringLiteral("s%1").arg(i), QRectF(40 + 15 * i, 40 + 10 * i, 40, 30))->getFrame());
        for (int i = frames.size() - 1; i >= 0; --i)
            frames[i]->setSelected(true);
        w.rig->window->getCommandManager()->groupCommand();
        QVERIFY(w.scene()->hasGroup());
        const auto topCopyAt = [&w](const QPointF &p) {
            const QGraphicsItemGroup *copies = w.scene()->getGroup()->getItemGroup();
            for (QGraphicsItem *item : w.scene()->items(p)) {
                if (item->parentItem() == copies)
                    return item->sceneBoundingRect();
            }
            return QRectF();
        };
        const auto check = [&]() {
            for (int i = 1; i < frames.size(); ++i) {
                const QRectF upper = frames[i]->getGeometryRect();
                const QRectF shown = topCopyAt(upper.topLeft() + QPointF(2, 2));
                QVERIFY2(qAbs(shown.x() - upper.x()) < 0.5 && qAbs(shown.y() - upper.y()) < 0.5,
                         qPrintable(QStringLiteral("s%1 under another copy").arg(i)));
            }
        };
        check();
        if (QTest::currentTestFailed())
            return;
        w.key("Ctrl+Z");
        w.key("Ctrl+Y");
        QVERIFY(w.scene()->hasGroup());
        check();
    }

    // Pasted copies come in the document order of the drawings copied (not
    // in the order of the selection): they list, stack and cut so.
    void pasteInDocumentOrder_data()
    {
        QTest::addColumn<QString>("paste"); // "Ctrl+V" or "menu"
        QTest::addColumn<bool>("group"); // b and f grouped and copied with the rest
        QTest::newRow("Ctrl+V") << "Ctrl+V" << false;
        QTest::newRow("menu paste") << "menu" << false;
        QTest::newRow("Ctrl+V, two of them grouped") << "Ctrl+V" << true;
    }
    void pasteInDocumentOrder()
    {
        QFETCH(QString, paste);
        QFETCH(bool, group);
        ShownWindow w;
        QVERIFY(w.ready());
        DataManager *doc = DataManager::instance();
        const QStringList names{"a", "b", "d", "e", "f", "g"};
        QMap<QString, ItemInfo *> items;
        for (int i = 0; i < names.size(); ++i)
            items[names[i]] = w.place(names[i], QRectF(10 + 48 * i, 20, 40, 30));
        const QStringList picked{"g", "b", "e", "a", "f", "d"}; // the order of the clicks
        if (group) {
            items["b"]->getFrame()->setSelected(true);
            items["f"]->getFrame()->setSelected(true);
            w.rig->window->getCommandManager()->groupCommand();
            QVERIFY(w.scene()->hasGroup());
            for (const QString &name : picked) {
                if (name != "b" && name != "f")
                    items[name]->getFrame()->setSelected(true);
            }
        } else {
            for (const QString &name : picked)
                QTest::mouseClick(w.view()->viewport(), Qt::LeftButton,
                                  name == picked.first() ? Qt::NoModifier : Qt::ControlModifier,
                                  w.at(items[name]->getFrame()->getGeometryRect().center()));
            QCOMPARE(w.scene()->selectedFrames().size(), names.size());
        }
        w.key("Ctrl+C");
        if (paste == "menu")
            w.rightClick(QPointF(150, 150), "paste");
        else
            w.key(paste);

        QStringList expected = names;
        for (const QString &name : names)
            expected << name + "_1";
        QStringList order;
        for (ItemInfo *item : doc->getItemList())
            order << item->getName();
        QCOMPARE(order, expected);
        for (QString &name : expected)
            name += ".svg";
        QCOMPARE(w.panelNames(), expected);
        QStringList stacked; // the copies, bottom to top
        for (QGraphicsItem *item : w.scene()->items(Qt::AscendingOrder)) {
            if (item->type() != ITEM_TYPE_FLEXIBLE_FRAME)
                continue;
            const ItemInfo *owner = static_cast<GraphicsFlexibleFrame *>(item)->getOwner();
            if (owner && owner->getName().endsWith("_1"))
                stacked << owner->getName();
        }
        QCOMPARE(stacked, order.mid(names.size()));
    }

    // The menu's group and ungroup follow what it opened on.
    void menuGroupEntries_data()
    {
        QTest::addColumn<QStringList>("selected"); // before the right press
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("grouped"); // a and b stay (or become) a group
        const QStringList none;
        // a and b are grouped first unless the row groups them.
        QTest::newRow("ungroup on a drawing in no group")
            << none << "c" << "ungroup" << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup(off)"}
            << true;
        QTest::newRow("ungroup on the group")
            << none << "a" << "ungroup" << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup"} << false;
        QTest::newRow("ungroup on the group, a drawing in no group selected too")
            << QStringList{"group", "c"} << "a" << "ungroup"
            << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup"} << false;
        QTest::newRow("ungroup on a drawing in no group, the group selected too")
            << QStringList{"group", "c"} << "c" << "ungroup"
            << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup(off)"} << true;
        QTest::newRow("group of one")
            << none << "a" << "group" << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup(off)"}
            << false;
        QTest::newRow("group of two")
            << QStringList{"a", "b"} << "a" << "group"
            << QStringList{"copy", "paste(off)", "delete", "group", "ungroup(off)"} << true;
        // Pictures cannot join a group: it would be of one drawing, or of none.
        QTest::newRow("group of a drawing and a picture")
            << QStringList{"a", "p"} << "a" << "group"
            << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup(off)"} << false;
        QTest::newRow("group of two pictures")
            << QStringList{"p", "q"} << "p" << "group"
            << QStringList{"copy", "paste(off)", "delete", "group(off)", "ungroup(off)"} << false;
        QTest::newRow("group of two drawings and a picture")
            << QStringList{"a", "b", "p"} << "p" << "group"
            << QStringList{"copy", "paste(off)", "delete", "group", "ungroup(off)"} << true;
    }
    void menuGroupEntries()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, spot);
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        QFETCH(bool, grouped);
        ShownWindow w;
        QVERIFY(w.ready());
        QMap<QString, ItemInfo *> items;
        items["a"] = w.place("a", QRectF(20, 20, 40, 30));
        items["b"] = w.place("b", QRectF(80, 20, 40, 30));
        items["c"] = w.place("c", QRectF(60, 120, 40, 30));
        items["p"] = w.place("p", QRectF(140, 120, 40, 30), true);
        items["q"] = w.place("q", QRectF(200, 120, 40, 30), true);
        const bool groupFirst = QString(QTest::currentDataTag()).startsWith("ungroup");
        if (groupFirst) {
            items["a"]->getFrame()->setSelected(true);
            items["b"]->getFrame()->setSelected(true);
            w.rig->window->getCommandManager()->groupCommand();
            QVERIFY(w.scene()->hasGroup());
        }
        w.scene()->clearFrameSelection();
        for (const QString &name : selected) {
            if (name == "group")
                w.scene()->getGroup()->getGroupFrame()->setSelected(true);
            else
                items[name]->getFrame()->setSelected(true);
        }
        const QMap<QString, QPointF> spots{{"a", {40, 35}}, {"c", {80, 135}}, {"p", {160, 135}}, {"empty", {200, 200}}};
        QStringList menu;
        w.rightClick(spots.value(spot), entry, &menu);
        QCOMPARE(menu, shown);
        QCOMPARE(w.scene()->hasGroup(), grouped);
        if (groupFirst && grouped) // nothing else changed
            QCOMPARE(w.scene()->selectedFrames().size(), qMax(1, selected.size()));
        if (grouped && !groupFirst) { // of the drawings alone
            QStringList members;
            for (GraphicsFlexibleFrame *f : w.scene()->getGroup()->getMembers())
                members << nameOf(f);
            members.sort();
            QCOMPARE(members, QStringList({"a", "b"}));
        }
        if (!grouped && !groupFirst) { // nothing dropped from what the menu was opened on
            QStringList names;
            for (GraphicsFlexibleFrame *f : w.scene()->selectedFrames())
                names << nameOf(f);
            names.sort();
            QCOMPARE(names, selected.contains(spot) ? selected : QStringList{spot});
        }
    }

    // Where no item is, the screen shows what a fresh drawing of the view
    // shows: nothing stays behind of grips that reached into the margin
    // around the work area, after an ungroup or after a load.
    void noMarksLeft_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("ungroup") << false;
        QTest::newRow("load") << true;
    }
    void noMarksLeft()
    {
        QFETCH(bool, load);
        ShownWindow w;
        QVERIFY(w.ready());
        // On the area's left edge, which the screen shows whatever its size.
        ItemInfo *a = w.place("a", QRectF(0, 0, 40, 30));
        ItemInfo *b = w.place("b", QRectF(60, 100, 40, 30));
        const QString project = w.dir.filePath("two.kds");
        QCOMPARE(DataManager::instance()->saveProjectAs(project), 0);
        if (load) {
            // Picked elsewhere on the area's edge, so that their grips
            // reach into the margin where the project has none.
            w.place("c", QRectF(0, 60, 40, 30))->getFrame()->setSelected(true);
            b->getFrame()->setSelected(true);
        } else {
            a->getFrame()->setSelected(true);
            b->getFrame()->setSelected(true);
            w.rig->window->getCommandManager()->groupCommand();
            QVERIFY(w.scene()->hasGroup());
        }
        // The whole view drawn, as when the window was last uncovered.
        w.view()->viewport()->repaint();
        QCOMPARE(marksInTheMargin(w), 0);

        if (load) {
            w.seam.answer(QMessageBox::No);
            w.seam.choose(project);
            w.rig->window->onClickLoad();
            QCOMPARE(DataManager::instance()->getItemList().size(), 2);
        } else {
            w.rig->window->getCommandManager()->ungroupCommand();
            QVERIFY(!w.scene()->hasGroup());
        }
        // Let the repaints the change asked for run; a grab of the view made
        // before them would take their place.
        QTest::qWait(200);
        QCOMPARE(marksInTheMargin(w), 0);
    }

    // Frames belong to their items: the scene going first must not free them.
    void sceneDestructionLeavesFramesToTheirItems()
    {
        ItemInfo *a = addItem(QRectF(10, 10, 20, 20));
        MainScene *scene = new MainScene();
        scene->setMovableRange(QSize(300, 230));
        a->addToScene(scene);
        delete scene;
        QVERIFY(!a->getFrame()->scene());
        QCOMPARE(a->getFrame()->getPosX(), 10.0);
    }


    // A grip dragged about and let go where it was pressed leaves the
    // drawing as it was, to the last bit, however thin it is: no step, no
    // estimate, a saved project saved.
    void gripLetGoWhereItWasPressed_data()
    {
        QTest::addColumn<QSizeF>("size"); // of the picture, mm
        QTest::addColumn<int>("grip");
        QTest::addColumn<QPoint>("by"); // pixels, there and back
        QTest::newRow("a thin picture, its top left grip sideways")
                << QSizeF(0.01, 30) << int(GRIP_TOP_LEFT) << QPoint(2, 0);
        QTest::newRow("a thin picture, its right grip over its left edge")
                << QSizeF(0.01, 30) << int(GRIP_RIGHT) << QPoint(-2, 0);
        QTest::newRow("a flat picture, its bottom left grip up and down")
                << QSizeF(40, 0.01) << int(GRIP_BOTTOM_LEFT) << QPoint(0, -2);
        QTest::newRow("a flat picture, its top right grip askew")
                << QSizeF(40, 0.01) << int(GRIP_TOP_RIGHT) << QPoint(3, 2);
        QTest::newRow("a picture, its bottom right grip far and back")
                << QSizeF(40, 30) << int(GRIP_BOTTOM_RIGHT) << QPoint(-150, 90);
    }
    void gripLetGoWhereItWasPressed()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, grip);
        QFETCH(QPoint, by);
        ShownWindow w;
        QVERIFY(w.ready());
        ItemInfo *b = w.place("b", QRectF(QPointF(60.3, 120.7), size.expandedTo(QSizeF(1, 1))), true);
        GraphicsFlexibleFrame *f = b->getFrame();
        w.reshape(f, [f, size] {
            f->setWidth(size.width());
            f->setHeight(size.height());
            f->updateScale();
        });
        w.click(f->getCenter());
        QPointF from;
        for (QGraphicsItem *child : f->childItems())
            if (child->type() == ITEM_TYPE_SIZE_GRIP && static_cast<SizeGrip *>(child)->getCode() == grip)
                from = child->scenePos();
        w.seam.choose(w.dir.filePath("thin.kds"));
        QCOMPARE(w.rig->window->onClickSave(), 0);
        w.shownEstimate();
        const int estimates = w.estimates->count();
        const int index = w.stack()->index();
        const QString placed = exactPlace(f);

        QWidget *area = w.view()->viewport();
        const QPoint at = w.at(from);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 1; i <= 400; ++i) {
            const QPoint p = at + by * (i % 2);
            QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at);
        w.shownEstimate();
        QCOMPARE(exactPlace(f), placed);
        QCOMPARE(w.stack()->index(), index);
        QVERIFY(DataManager::instance()->isSaved());
        QCOMPARE(w.estimates->count(), estimates);
    }
};

QTEST_MAIN(TestMainScene)
#include "tst_mainScene.moc"
