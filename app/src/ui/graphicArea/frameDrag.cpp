#include "ui/graphicArea/frameDrag.h"

#include "ui/graphicArea/mainScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QSet>

namespace {
// The frame an item under the mouse belongs to: itself, or its grip's or
// preview's frame.
GraphicsFlexibleFrame *frameOf(QGraphicsItem *item)
{
    for (QGraphicsItem *up = item; up; up = up->parentItem()) {
        if (up->type() == ITEM_TYPE_FLEXIBLE_FRAME)
            return static_cast<GraphicsFlexibleFrame *>(up);
    }
    return nullptr;
}
} // namespace

FrameDrag::FrameDrag(MainScene *scene)
    : QObject(scene)
    , m_scene(scene)
    , m_state(Idle)
    , m_button(Qt::NoButton)
    , m_stepAsked(false)
{
}

QList<GraphicsFlexibleFrame *> FrameDrag::frames() const
{
    QList<GraphicsFlexibleFrame *> list;
    for (const Touched &t : m_touched) {
        if (GraphicsFlexibleFrame::isAlive(t.frame, t.serial) && t.frame->scene() == m_scene)
            list.append(t.frame);
    }
    return list;
}

void FrameDrag::press(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling)
{
    // Another button while the drag's own is held: neither the item dragged
    // nor the view (whose rubber band would clear the selection) gets it.
    if (m_state != Idle && event->button() != m_button && (event->buttons() & m_button)) {
        event->accept();
        return;
    }
    // The drag's button is up without its release having come here.
    end();
    m_state = Idle;
    sceneHandling();
    if (!m_scene->selectedFrames().isEmpty())
        m_stepAsked = false;
    GraphicsFlexibleFrame *held = frameOf(m_scene->mouseGrabberItem());
    if (!held)
        return;
    m_state = Dragging;
    m_button = event->button();
    noteMoved();
}

void FrameDrag::move(const std::function<void()> &sceneHandling)
{
    if (m_state == Spent) {
        sceneHandling();
        return;
    }
    if (m_state == Dragging)
        noteMoved();
    // Every frame the move edits holds, as its previous shape, the one it had
    // before the move; so does one the default handling newly selects (a
    // rubber band does), which the move itself leaves as it is.
    const QList<GraphicsFlexibleFrame *> before = m_scene->editedFrames();
    for (GraphicsFlexibleFrame *f : before) {
        f->savePrevRect();
        f->savePrevAngle();
    }
    sceneHandling();
    const QList<GraphicsFlexibleFrame *> after = m_scene->editedFrames();
    if (after.isEmpty())
        return;
    const QSet<GraphicsFlexibleFrame *> known(before.begin(), before.end());
    for (GraphicsFlexibleFrame *f : after) {
        if (!known.contains(f)) {
            f->savePrevRect();
            f->savePrevAngle();
        }
    }
    const bool head = !m_stepAsked;
    m_stepAsked = true;
    emit stepRequested(head);
}

void FrameDrag::release(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling)
{
    if (m_state != Idle && event->button() != m_button) {
        // Another button than the drag's changes nothing, unless the drag's
        // own release never came.
        event->accept();
        if (!(event->buttons() & m_button)) {
            end();
            m_state = Idle;
        }
        return;
    }
    sceneHandling();
    if (m_state == Spent) {
        m_state = event->buttons() != Qt::NoButton ? Spent : Idle;
        return;
    }
    if (event->button() == Qt::RightButton)
        return;
    if (m_state == Dragging) {
        end();
        m_state = event->buttons() != Qt::NoButton ? Spent : Idle;
        return;
    }
    // A release that ends no drag (a rubber band, a click beside the frames)
    // still asks for the step of the selection, which changes nothing.
    fold();
}

void FrameDrag::end()
{
    if (m_state != Dragging)
        return;
    // The rest of the drag moves nothing: no item keeps the mouse.
    m_scene->releaseMouseGrabs();
    m_state = Spent;
    if (fold())
        emit ended();
}

void FrameDrag::noteMoved()
{
    // Qt moves the item it drags even when it is no longer selected, and with
    // it every selected frame; a grip resizes or turns its frame.
    note(frameOf(m_scene->mouseGrabberItem()));
    for (GraphicsFlexibleFrame *f : m_scene->selectedFrames())
        note(f);
}

void FrameDrag::note(GraphicsFlexibleFrame *frame)
{
    if (!frame)
        return;
    for (const Touched &t : qAsConst(m_touched)) {
        if (t.frame == frame && t.serial == frame->serial())
            return;
    }
    m_touched.append(Touched{frame, frame->serial(), frame->getShape()});
}

bool FrameDrag::fold()
{
    const QList<GraphicsFlexibleFrame *> edited = m_scene->editedFrames();
    if (edited.isEmpty()) {
        m_touched.clear();
        return false;
    }
    // The fold is part of the step: it moves a frame dragged by its pos, and
    // recentres one resized while turned, where it is drawn.
    for (GraphicsFlexibleFrame *f : edited) {
        f->savePrevAngle();
        f->savePrevRect();
        f->updatePosFromScene();
        f->setPos(0, 0);
        f->updateCenter();
        f->applyTransform();
    }
    emit stepRequested(false);
    const bool changed = touchedChanged();
    m_touched.clear();
    for (GraphicsFlexibleFrame *f : edited) {
        f->savePrevAngle();
        f->savePrevRect();
    }
    return changed;
}

bool FrameDrag::touchedChanged() const
{
    for (const Touched &t : m_touched) {
        if (GraphicsFlexibleFrame::isAlive(t.frame, t.serial)
            && !GraphicsFlexibleFrame::sameShape(t.start, t.frame->getShape()))
            return true;
    }
    return false;
}
