#include "ui/graphicArea/mainScene.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "ui/graphicArea/frameDrag.h"

#include <QAction>
#include <QDebug>
#include <QFocusEvent>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------- MainScene

MainScene::MainScene(QObject *parent)
    : QGraphicsScene(parent)
    , m_workArea(new QGraphicsRectItem(0, 0, 0, 0))
    , m_copyAction(nullptr)
    , m_pasteAction(nullptr)
    , m_deleteAction(nullptr)
    , m_groupAction(nullptr)
    , m_ungroupAction(nullptr)
    , m_drag(new FrameDrag(this))
{
    m_copyAction = m_menu.addAction(tr("copy"));
    m_pasteAction = m_menu.addAction(tr("paste"));
    m_deleteAction = m_menu.addAction(tr("delete"));
    m_menu.addSeparator();
    m_groupAction = m_menu.addAction(tr("group"));
    m_ungroupAction = m_menu.addAction(tr("ungroup"));
    m_pasteAction->setEnabled(false);
    m_ungroupAction->setEnabled(false);

    connect(m_copyAction, SIGNAL(triggered()), this, SIGNAL(copied()));
    connect(m_pasteAction, SIGNAL(triggered()), this, SLOT(emitPasteOnMenu()));
    connect(m_deleteAction, SIGNAL(triggered()), this, SIGNAL(deleted()));
    connect(m_groupAction, SIGNAL(triggered()), this, SIGNAL(grouped()));
    connect(m_ungroupAction, SIGNAL(triggered()), this, SIGNAL(ungrouped()));
    connect(this, SIGNAL(changed(QList<QRectF>)), this, SLOT(repaintAroundWorkArea(QList<QRectF>)));
    connect(m_drag, SIGNAL(stepRequested(bool)), this, SIGNAL(modify(bool)));
    connect(m_drag, SIGNAL(ended()), this, SIGNAL(dragEnded()));

    qDebug() << QStringLiteral("Scene Init Done.");
}

MainScene::~MainScene()
{
    delete m_workArea;
    m_workArea = nullptr;
    qDeleteAll(m_gridLines);
    m_gridLines.clear();
    // Frames belong to their items and groups, not to the scene: take them off
    // before clearing, so that their owners do not free them a second time.
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME && !item->parentItem())
            removeItem(item);
    }
    m_group.reset();
    clear();
    qDebug() << QStringLiteral("Scene Destruct Done.");
}

void MainScene::setMovableRange(const QSize &size)
{
    const QRectF r(0, 0, size.width(), size.height());
    m_workArea->setRect(r);
    setSceneRect(r);
    qDebug() << QStringLiteral("Set Scene Rect (W:%1 H:%2).").arg(size.width()).arg(size.height());
}

QRectF MainScene::getWorkAreaRect() const
{
    return m_workArea->rect();
}

void MainScene::createGrid()
{
    m_workArea->setPen(QPen(QBrush(Qt::red, Qt::SolidPattern), 0.1, Qt::DotLine, Qt::SquareCap,
                            Qt::BevelJoin));
    m_workArea->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    if (m_workArea->scene() != this)
        addItem(m_workArea);

    const qint16 w = qint16(m_workArea->rect().width());
    const qint16 h = qint16(m_workArea->rect().height());
    const QPen pen(QBrush(Qt::darkGray, Qt::SolidPattern), 0.1, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    for (int x = 0; x <= w; x += 50) {
        QGraphicsLineItem *line = new QGraphicsLineItem(x, 0, x, h);
        line->setPen(pen);
        m_gridLines.append(line);
    }
    for (int y = 0; y <= h; y += 50) {
        QGraphicsLineItem *line = new QGraphicsLineItem(0, y, w, y);
        line->setPen(pen);
        m_gridLines.append(line);
    }
    for (QGraphicsLineItem *line : qAsConst(m_gridLines)) {
        if (line->scene() != this)
            addItem(line);
    }
}

void MainScene::deleteGrid()
{
    qDeleteAll(m_gridLines);
    m_gridLines.clear();
}

void MainScene::showGrid()
{
    for (QGraphicsLineItem *line : qAsConst(m_gridLines))
        line->show();
}

void MainScene::hideGrid()
{
    for (QGraphicsLineItem *line : qAsConst(m_gridLines))
        line->hide();
}

void MainScene::addGroup(const QSharedPointer<GraphicsGroup> &group)
{
    if (!group)
        return;
    m_group = group;
    group->build();
    if (group->getGroupFrame()->scene() != this)
        addItem(group->getGroupFrame());
    group->showGroup();
}

void MainScene::removeGroup()
{
    if (!m_group)
        return;
    const QSharedPointer<GraphicsGroup> group = m_group;
    group->applyToMembers();
    if (group->getGroupFrame()->scene() == this)
        removeItem(group->getGroupFrame());
    group->getGroupFrame()->setPos(0, 0); // no unfolded drag comes back with it
    group->showMembers();
    m_group.reset();
}

void MainScene::updateGroupActions()
{
    m_groupAction->setEnabled(!hasGroup());
    m_ungroupAction->setEnabled(hasGroup());
}

void MainScene::enableGroupActionsFor(GraphicsFlexibleFrame *clicked)
{
    // Ungroup only on the group's own frame (its members are hidden while it
    // shows); group only where it makes a group of two or more.
    m_groupAction->setEnabled(!m_group && groupableFrames().size() >= 2);
    m_ungroupAction->setEnabled(m_group && clicked && clicked == m_group->getGroupFrame());
}

QList<GraphicsFlexibleFrame *> MainScene::selectedFrames() const
{
    QList<GraphicsFlexibleFrame *> frames;
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME)
            frames.append(static_cast<GraphicsFlexibleFrame *>(item));
    }
    return frames;
}

QList<GraphicsFlexibleFrame *> MainScene::groupableFrames() const
{
    QList<GraphicsFlexibleFrame *> frames = selectedFrames();
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const GraphicsFlexibleFrame *f) { return f->isRotationDisabled(); }),
                 frames.end());
    return frames;
}

QList<GraphicsFlexibleFrame *> MainScene::editedFrames() const
{
    QList<GraphicsFlexibleFrame *> frames = selectedFrames();
    for (GraphicsFlexibleFrame *f : m_drag->frames()) {
        if (!frames.contains(f))
            frames.append(f);
    }
    return frames;
}

FrameStacking MainScene::frameStacking() const
{
    FrameStacking stacking;
    const QList<QGraphicsItem *> all = items(Qt::AscendingOrder);
    for (QGraphicsItem *item : all) {
        if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME && !item->parentItem()) {
            GraphicsFlexibleFrame *f = static_cast<GraphicsFlexibleFrame *>(item);
            stacking.append(qMakePair(f, f->serial()));
        }
    }
    return stacking;
}

void MainScene::restoreStacking(const FrameStacking &stacking)
{
    // From the top down, each frame goes under the one that stood above it;
    // frames added anew are on top, and all frames share one z value.
    GraphicsFlexibleFrame *above = nullptr;
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        GraphicsFlexibleFrame *f = it->first;
        if (!GraphicsFlexibleFrame::isAlive(f, it->second) || f->scene() != this || f->parentItem())
            continue;
        if (above)
            f->stackBefore(above);
        above = f;
    }
}

void MainScene::selectAllFrames()
{
    endDrag(); // a new selection ends a drag
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME)
            item->setSelected(true);
    }
}

void MainScene::clearFrameSelection()
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() == ITEM_TYPE_FLEXIBLE_FRAME)
            item->setSelected(false);
    }
}

void MainScene::copySelection()
{
    endDrag(); // the copy takes the frames where they are drawn
    const QList<GraphicsFlexibleFrame *> frames = selectedFrames();
    if (frames.isEmpty())
        return;
    m_copied.clear();
    QRectF united;
    for (GraphicsFlexibleFrame *f : frames) {
        m_copied.append(qMakePair(f, f->serial()));
        const QRectF r = f->getGeometryRect();
        united = united.isNull() ? r : united.united(r);
    }
    m_copiedTopLeft = united.topLeft();
    enablePaste();
}

QList<GraphicsFlexibleFrame *> MainScene::getCopiedItems() const
{
    QList<GraphicsFlexibleFrame *> frames;
    for (const auto &entry : m_copied) {
        if (GraphicsFlexibleFrame::isAlive(entry.first, entry.second))
            frames.append(entry.first);
    }
    return frames;
}

void MainScene::enablePaste()
{
    m_pasteAction->setEnabled(true);
}

void MainScene::emitPasteOnMenu()
{
    emit pastedOnMenu(m_menuPoint);
}

void MainScene::sendChanged()
{
    const QList<GraphicsFlexibleFrame *> frames = selectedFrames();
    emit selectionChanged(frames.isEmpty() ? nullptr : frames.first());
}

void MainScene::repaintAroundWorkArea(const QList<QRectF> &rects)
{
    // Once changed() is connected, Qt repaints the whole scene (after an
    // item has left it, say) as its scene rect, the work area alone: the
    // views' margin would keep what was drawn there, such as grips reaching
    // past the area's edge.
    if (!rects.contains(sceneRect()))
        return;
    for (QGraphicsView *view : views())
        view->viewport()->update();
}

void MainScene::runContextMenu(const QPoint &screenPos)
{
    m_menu.exec(screenPos);
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    press(event, [this, event] { QGraphicsScene::mousePressEvent(event); });
}

void MainScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The second press of a double click grabs as a press does.
    press(event, [this, event] { QGraphicsScene::mouseDoubleClickEvent(event); });
}

void MainScene::press(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling)
{
    // The right button is the menu's, and only the menu's; its press ends a
    // drag still held before it changes the selection. Every other button
    // is the drag's to take or to leave.
    if (event->button() != Qt::RightButton) {
        m_drag->press(event, sceneHandling);
        return;
    }
    endDrag();
    sceneHandling();
    openContextMenu(event);
}

void MainScene::openContextMenu(QGraphicsSceneMouseEvent *event)
{
    // The menu acts on what it was opened on, what a left click there would
    // take (the item the default press gave the mouse): a frame that is not
    // selected becomes the selection alone; a selected one keeps the rest.
    GraphicsFlexibleFrame *clicked = GraphicsFlexibleFrame::frameOf(mouseGrabberItem());
    if (clicked && !clicked->isSelected()) {
        clearSelection();
        clicked->setSelected(true);
    }
    const bool framesSelected = !selectedFrames().isEmpty();
    if (!framesSelected)
        m_menuPoint = event->scenePos();
    m_copyAction->setVisible(framesSelected);
    m_deleteAction->setVisible(framesSelected);
    m_groupAction->setVisible(framesSelected);
    m_ungroupAction->setVisible(framesSelected);
    m_pasteAction->setVisible(true);
    enableGroupActionsFor(clicked);
    runContextMenu(event->screenPos());
    // The menu took the release: the item the default press made the mouse
    // grabber would keep the mouse and take the next press.
    releaseMouseGrabs();
    // Handled here: a press no item took would start the view's rubber band,
    // which clears the selection the menu's entry has just made.
    event->accept();
}

void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    m_drag->move([this, event] { QGraphicsScene::mouseMoveEvent(event); });
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_drag->release(event, [this, event] { QGraphicsScene::mouseReleaseEvent(event); });
}

void MainScene::endDrag()
{
    m_drag->end();
}

void MainScene::releaseMouseGrabs()
{
    for (QGraphicsItem *grabber = mouseGrabberItem(); grabber; grabber = mouseGrabberItem())
        grabber->ungrabMouse();
}

bool MainScene::event(QEvent *event)
{
    // A dialog or another window that takes the focus in the middle of a
    // drag also takes its release.
    if (event->type() == QEvent::WindowDeactivate
        || (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason))
        endDrag();
    return QGraphicsScene::event(event);
}

void MainScene::keyPressEvent(QKeyEvent *event)
{
    const QList<GraphicsFlexibleFrame *> frames = selectedFrames();
    if (frames.isEmpty()) {
        event->ignore();
        return;
    }
    const double step = (event->modifiers() == Qt::ControlModifier) ? 1.0 : 5.0;
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left: d = QPointF(-step, 0); break;
    case Qt::Key_Right: d = QPointF(step, 0); break;
    case Qt::Key_Up: d = QPointF(0, -step); break;
    case Qt::Key_Down: d = QPointF(0, step); break;
    default: return;
    }
    endDrag(); // the key's move starts where the drag left the frames
    for (GraphicsFlexibleFrame *f : frames) {
        f->setPosX(f->getPosX() + d.x());
        f->setPosY(f->getPosY() + d.y());
        f->updateCenter();
        f->applyTransform();
    }
    // Not an undo step, but a change to keep all the same.
    DataManager::instance()->setChanged();
}

void MainScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainScene::dragMoveEvent(QGraphicsSceneDragDropEvent *)
{
    // Nothing: the default would refuse a drag that no item accepts.
}

void MainScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    QStringList files;
    if (event->mimeData()) {
        const QList<QUrl> urls = event->mimeData()->urls();
        for (const QUrl &url : urls)
            files.append(url.toLocalFile());
    }
    emit dropFiles(files);
}

// ----------------------------------------------------------------- MainView

MainView::MainView(QWidget *parent)
    : QGraphicsView(parent)
    , m_leftOut(Qt::NoButton)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragMode(QGraphicsView::RubberBandDrag);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
}

void MainView::setMainScene(MainScene *scene)
{
    if (!scene)
        return;
    setScene(scene);
    m_viewRect = scene->getWorkAreaRect();
    m_sceneRect = m_viewRect;
    QGraphicsView::setSceneRect(m_sceneRect);
}

void MainView::zoomIn()
{
    const double w = m_viewRect.width() * 0.8;
    const double h = m_viewRect.height() * 0.8;
    if (w >= MIN_VIEW_SIDE)
        m_viewRect.setWidth(w);
    if (h >= MIN_VIEW_SIDE)
        m_viewRect.setHeight(h);
    fitInViewRect();
}

void MainView::zoomOut()
{
    const double w = m_viewRect.width() * 1.2;
    const double h = m_viewRect.height() * 1.2;
    if (w <= m_sceneRect.width())
        m_viewRect.setWidth(w);
    if (h <= m_sceneRect.height())
        m_viewRect.setHeight(h);
    fitInViewRect();
}

void MainView::actualSize()
{
    fitInView(m_sceneRect, Qt::KeepAspectRatio);
    m_viewRect = QRectF(0, 0, m_sceneRect.width(), m_sceneRect.height());
}

void MainView::fitInViewRect()
{
    m_viewRect.moveTo(0, 0);
    fitInView(m_viewRect, Qt::KeepAspectRatio);
}

void MainView::wheelEvent(QWheelEvent *event)
{
    const int n = event->angleDelta().y() / 8;
    const double f = 1.0 - n / 225.0;
    const double w = m_viewRect.width() * f;
    const double h = m_viewRect.height() * f;
    if (w >= MIN_VIEW_SIDE && w <= m_sceneRect.width() && h >= MIN_VIEW_SIDE
        && h <= m_sceneRect.height()) {
        m_viewRect.setWidth(w);
        m_viewRect.setHeight(h);
    }
    fitInViewRect();
    event->accept();
}

bool MainView::leftOut(QMouseEvent *event)
{
    // A button is left out until its release; one whose release went
    // elsewhere (to a dialog, say) is held no more.
    m_leftOut &= event->buttons() & ~event->button();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton || !(event->buttons() & Qt::LeftButton))
        return false;
    m_leftOut |= button;
    event->accept();
    return true;
}

void MainView::handle(QMouseEvent *event, const std::function<void(QMouseEvent *)> &viewHandling)
{
    const Qt::MouseButtons held = event->buttons() & ~m_leftOut;
    if (held == event->buttons()) {
        viewHandling(event);
        return;
    }
    QMouseEvent plain(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                      held, event->modifiers(), event->source());
    plain.setTimestamp(event->timestamp());
    viewHandling(&plain);
    event->setAccepted(plain.isAccepted());
}

void MainView::mousePressEvent(QMouseEvent *event)
{
    if (leftOut(event))
        return;
    if (event->button() == Qt::LeftButton) {
        // Buttons held from before the left press are let go of first, so
        // that what they took (the mouse, a rubber band) is not the drag's.
        Qt::MouseButtons held = event->buttons() & ~(Qt::LeftButton | m_leftOut);
        for (uint bit = Qt::RightButton; held; bit <<= 1) {
            const Qt::MouseButton button = Qt::MouseButton(bit);
            if (!(held & button))
                continue;
            held &= ~button;
            QMouseEvent release(QEvent::MouseButtonRelease, event->localPos(), event->windowPos(),
                                event->screenPos(), button, held, event->modifiers(), event->source());
            QGraphicsView::mouseReleaseEvent(&release);
            m_leftOut |= button;
        }
    }
    handle(event, [this](QMouseEvent *e) { QGraphicsView::mousePressEvent(e); });
}

void MainView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!leftOut(event))
        handle(event, [this](QMouseEvent *e) { QGraphicsView::mouseDoubleClickEvent(e); });
}

void MainView::mouseMoveEvent(QMouseEvent *event)
{
    m_leftOut &= event->buttons();
    handle(event, [this](QMouseEvent *e) { QGraphicsView::mouseMoveEvent(e); });
}

void MainView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_leftOut & event->button()) {
        m_leftOut &= ~event->button();
        event->accept();
        return;
    }
    m_leftOut &= event->buttons();
    handle(event, [this](QMouseEvent *e) { QGraphicsView::mouseReleaseEvent(e); });
}

// ---------------------------------------------------------- MaintenanceView

MaintenanceView::MaintenanceView(MainScene *scene, QWidget *parent)
    : QGraphicsView(parent)
    , m_marker(nullptr)
{
    setMainScene(scene);
}

void MaintenanceView::setMainScene(MainScene *scene)
{
    setScene(scene);
    if (!scene)
        return;
    m_keptRect = scene->sceneRect();
    QGraphicsView::setSceneRect(m_keptRect);
    setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));

    // One marker for the life of the view; it follows the view to a new scene.
    if (m_marker && m_markerScene.isNull())
        m_marker = nullptr; // its scene is gone, and the marker with it
    if (!m_marker) {
        m_marker = new QGraphicsEllipseItem(0, 0, 4, 4);
        m_marker->setPen(QPen(Qt::blue));
        m_marker->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
        m_marker->setZValue(10);
        m_marker->hide();
    } else if (m_markerScene != scene) {
        m_markerScene->removeItem(m_marker);
    }
    if (m_marker->scene() != scene)
        scene->addItem(m_marker);
    m_markerScene = scene;
}

QGraphicsEllipseItem *MaintenanceView::getMarker() const
{
    return m_markerScene.isNull() ? nullptr : m_marker;
}

void MaintenanceView::fitInViewRect()
{
    fitInView(m_keptRect, Qt::KeepAspectRatio);
}

QPointF MaintenanceView::getLaserPos() const
{
    QGraphicsEllipseItem *marker = getMarker();
    return marker ? marker->pos() + QPointF(2, 2) : QPointF();
}

QPointF MaintenanceView::clampToKeptRect(const QPointF &p) const
{
    return QPointF(std::clamp(p.x(), 0.0, m_keptRect.width()),
                   std::clamp(p.y(), 0.0, m_keptRect.height()));
}

bool MaintenanceView::movelaser(QPointF diff)
{
    QGraphicsEllipseItem *marker = getMarker();
    if (!marker || !marker->isVisible())
        return false;
    const QPointF c = getLaserPos();
    const QPointF t = clampToKeptRect(c + diff);
    marker->moveBy(t.x() - c.x(), t.y() - c.y());
    return true;
}

void MaintenanceView::moveToOrigin()
{
    if (QGraphicsEllipseItem *marker = getMarker())
        marker->setPos(-2, -2);
}

void MaintenanceView::mousePressEvent(QMouseEvent *event)
{
    QPointF p = mapToScene(event->pos());
    if (!m_keptRect.contains(p))
        p = clampToKeptRect(p);
    if (QGraphicsEllipseItem *marker = getMarker()) {
        if (!marker->isVisible())
            marker->show();
        marker->setPos(p - QPointF(2, 2));
    }
    emit sendPos(p);
}

void MaintenanceView::mouseReleaseEvent(QMouseEvent *)
{
}

void MaintenanceView::mouseMoveEvent(QMouseEvent *)
{
}
