#include "graphics/sizeGrip.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>

SizeGrip::SizeGrip(int code, GraphicsFlexibleFrame *frame)
    : QGraphicsRectItem(-5, -5, 10, 10, frame)
    , m_code(code)
    , m_frame(frame)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations);
    if (code == GRIP_ROTATE)
        setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
}

SizeGrip::~SizeGrip() = default;

void SizeGrip::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Keep the press so that the drag comes here, without the default
    // handling that would select the grip and deselect the frame. Other
    // buttons are kept too, or the view would start a rubber band that
    // clears the selection; only the left one resizes or turns.
    event->accept();
    if (event->button() == Qt::LeftButton && m_code == GRIP_ROTATE && m_frame)
        m_frame->updateCenter();
}

void SizeGrip::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_frame || !(event->buttons() & Qt::LeftButton))
        return;
    GraphicsFlexibleFrame *f = m_frame;
    const QPointF d = f->unrotateVector(event->scenePos() - event->lastScenePos());
    const QPointF g = f->gripPosition(m_code);
    const QPointF n = g + d;
    // Corners follow the vertical part of the drag and keep the ratio.
    const double k = f->getHeight() != 0 ? d.y() * f->getWidth() / f->getHeight() : 0.0;

    switch (m_code) {
    case GRIP_ROTATE:
        f->rotateByDrag(g, n);
        return;
    case GRIP_TOP:
        f->resizeTop(n.y());
        break;
    case GRIP_RIGHT:
        f->resizeRight(n.x());
        break;
    case GRIP_BOTTOM:
        f->resizeBottom(n.y());
        break;
    case GRIP_LEFT:
        f->resizeLeft(n.x());
        break;
    case GRIP_TOP_LEFT:
        f->resizeTopLeft(QPointF(g.x() + k, n.y()));
        break;
    case GRIP_TOP_RIGHT:
        f->resizeTopRight(QPointF(g.x() - k, n.y()));
        break;
    case GRIP_BOTTOM_RIGHT:
        f->resizeBottomRight(QPointF(g.x() + k, n.y()));
        break;
    case GRIP_BOTTOM_LEFT:
        f->resizeBottomLeft(QPointF(g.x() - k, n.y()));
        break;
    default:
        return;
    }
    f->updateScale();
}

void SizeGrip::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The default release would select the grip on a click without a move.
    event->accept();
}
