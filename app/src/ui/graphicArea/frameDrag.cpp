#include "ui/graphicArea/frameDrag.h"

#include "ui/graphicArea/mainScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QSet>

FrameDrag::FrameDrag(MainScene *scene)
    : QObject(scene)
    , m_scene(scene)
    , m_state(Idle)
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
    // The drag's button is up without its release having come here.
    end();
    m_state = Idle;
    sceneHandling();
    // Only the left button moves, resizes or turns a frame.
    if (event->button() != Qt::LeftButton || !GraphicsFlexibleFrame::frameOf(m_scene->mouseGrabberItem()))
        return;
    m_state = Dragging;
    m_stepAsked = false;
    noteMoved();
}

void FrameDrag::move(const std::function<void()> &sceneHandling)
{
    // Without a drag a move edits nothing (a hover, a rubber band).
    if (m_state != Dragging) {
        sceneHandling();
        return;
    }
    noteMoved();
    // Every frame the move edits holds, as its previous shape, the one it had
    // before the move; so does one the default handling newly selects, which
    // the move itself leaves as it is.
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
    sceneHandling();
    // A release that ends no drag (a rubber band, a click beside the
    // frames) folds nothing.
    if (m_state == Idle)
        return;
    end();
    m_state = event->buttons() != Qt::NoButton ? Spent : Idle;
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
    note(GraphicsFlexibleFrame::frameOf(m_scene->mouseGrabberItem()));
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
    // The fold is part of the step: it moves a frame dragged by its pos, and
    // recentres one resized while turned, where it is drawn. One the drag
    // left at rest (turned, resized unturned, only clicked) stays exactly as
    // it is, however the drag ended, since recomputing its place from its
    // bounding rect would move it by the last bits, and its job with them.
    QList<GraphicsFlexibleFrame *> unfolded;
    for (GraphicsFlexibleFrame *f : edited) {
        if (f->hasDragToFold())
            unfolded.append(f);
    }
    if (!unfolded.isEmpty()) {
        for (GraphicsFlexibleFrame *f : edited) {
            f->savePrevAngle();
            f->savePrevRect();
        }
        for (GraphicsFlexibleFrame *f : qAsConst(unfolded)) {
            f->updatePosFromScene();
            f->setPos(0, 0);
            f->updateCenter();
            f->applyTransform();
        }
        emit stepRequested(false);
    }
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
