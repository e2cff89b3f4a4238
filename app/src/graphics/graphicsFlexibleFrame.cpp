/*
 * Places one preview, or a group of them, on the scene and lets handles resize and turn it.
 * Resizes and rotations change only the position, size and angle fields; the picture follows when
 * applyTransform builds the item transform. Since that uses the stored centre and factors,
 * updateCenter and updateScale come first after a finished change. A move by Qt lands in pos()
 * instead, on top of the transform, until updatePosFromScene reads it into the fields. A registry
 * of live frames with serial numbers lets holders of old pointers test them.
 */
#include "graphics/graphicsFlexibleFrame.h"

#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QHash>
#include <QLineF>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
// Frames alive now, with their serial numbers (GUI thread only).
QHash<const GraphicsFlexibleFrame *, quint64> &liveFrames()
{
    static QHash<const GraphicsFlexibleFrame *, quint64> frames;
    return frames;
}
quint64 s_nextSerial = 1;

const int GRIP_ORDER[] = {GRIP_TOP_LEFT,    GRIP_TOP,         GRIP_TOP_RIGHT,
                          GRIP_RIGHT,       GRIP_BOTTOM_RIGHT, GRIP_BOTTOM,
                          GRIP_BOTTOM_LEFT, GRIP_LEFT,        GRIP_ROTATE};
const int GROUP_ITEM_TYPE = QGraphicsItemGroup::Type;
} // namespace

GraphicsFlexibleFrame::GraphicsFlexibleFrame(QGraphicsItem *item)
    : QGraphicsRectItem()
    , m_item(nullptr)
    , m_x(0)
    , m_y(0)
    , m_width(0)
    , m_height(0)
    , m_prevX(0)
    , m_prevY(0)
    , m_prevWidth(0)
    , m_prevHeight(0)
    , m_scaleX(1)
    , m_scaleY(1)
    , m_angle(0)
    , m_prevAngle(0)
    , m_owner(nullptr)
    , m_rotationDisabled(false)
    , m_serial(s_nextSerial++)
{
    liveFrames().insert(this, m_serial);
    setFlags(ItemIsMovable | ItemIsSelectable);
    // One device pixel wide at every scale and zoom: a plain pen would grow
    // with the frame's transform into a band over the artwork.
    QPen outline;
    outline.setCosmetic(true);
    setPen(outline);
    for (int code : GRIP_ORDER)
        new SizeGrip(code, this);
    if (item)
        attachItem(item);
    for (QGraphicsItem *child : childItems())
        child->hide();
    if (m_item)
        m_item->show();
}

GraphicsFlexibleFrame::~GraphicsFlexibleFrame()
{
    liveFrames().remove(this);
}

GraphicsFlexibleFrame *GraphicsFlexibleFrame::frameOf(QGraphicsItem *item)
{
    // Starts at the item itself, so the nearest enclosing frame wins and a null item gives null.
    for (QGraphicsItem *up = item; up; up = up->parentItem()) {
        if (up->type() == ITEM_TYPE_FLEXIBLE_FRAME)
            return static_cast<GraphicsFlexibleFrame *>(up);
    }
    return nullptr;
}

bool GraphicsFlexibleFrame::isAlive(const GraphicsFlexibleFrame *frame, quint64 serial)
{
    // The pointer serves only as a hash key and is never dereferenced, so it may belong to a
    // deleted frame. The serial catches a new frame allocated at the same address.
    const auto it = liveFrames().constFind(frame);
    return it != liveFrames().constEnd() && it.value() == serial;
}

void GraphicsFlexibleFrame::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                                  QWidget *widget)
{
    if (isSelected())
        QGraphicsRectItem::paint(painter, option, widget);
}

void GraphicsFlexibleFrame::setItem(QGraphicsItem *item)
{
    if (item)
        attachItem(item);
    else
        m_item = nullptr;
}

void GraphicsFlexibleFrame::attachItem(QGraphicsItem *item)
{
    if (!item)
        return;
    m_item = item;
    item->setParentItem(this);
    item->setFlag(ItemStacksBehindParent, true);

    if (item->type() == GROUP_ITEM_TYPE) {
        const QRectF br = item->boundingRect();
        // Local coordinates start at (0, 0), so the group's own origin moves into the frame's
        // position. Bounds at (10, 20) give offset and position (10, 20); the group is shifted by
        // (-10, -20), which the frame's transform makes up for, so the artwork does not jump.
        m_groupOffset = br.topLeft();
        m_x = m_prevX = br.x();
        m_y = m_prevY = br.y();
        m_width = m_prevWidth = br.width();
        m_height = m_prevHeight = br.height();
        m_baseRect = QRectF(0, 0, m_width, m_height);
        item->setPos(item->pos() - QPointF(m_x, m_y));
        m_angle = 0;
    } else if (item->type() == ITEM_TYPE_VECTOR_IMAGE) {
        const QRectF sbr = item->sceneBoundingRect();
        const QSizeF real = static_cast<VectorImageItem *>(item)->getRealSize();
        m_x = m_prevX = sbr.x();
        m_y = m_prevY = sbr.y();
        // Each side is raised to the minimum separately: a real size of 2 x 40 gives a frame of 5
        // x 40.
        m_width = m_prevWidth = std::max(real.width(), MIN_PREVIEW_SIZE);
        m_height = m_prevHeight = std::max(real.height(), MIN_PREVIEW_SIZE);
        m_baseRect = QRectF(0, 0, m_width, m_height);
        m_angle = 0;
    }

    setRect(m_baseRect);
    updateGripPositions();
    applyTransform();
}

void GraphicsFlexibleFrame::updateGripPositions()
{
    // Handles are placed in base-rect coordinates and the frame's transform carries them to the
    // current size, so a resize needs no call here. The rotate handle lies above the top edge: at
    // -5 for a base height of 50.
    const double w0 = m_baseRect.width();
    const double h0 = m_baseRect.height();
    for (QGraphicsItem *child : childItems()) {
        if (child->type() != ITEM_TYPE_SIZE_GRIP)
            continue;
        QPointF p;
        switch (static_cast<SizeGrip *>(child)->getCode()) {
        case GRIP_ROTATE: p = QPointF(w0 / 2 - 1, -0.1 * h0); break;
        case GRIP_TOP: p = QPointF(w0 / 2 - 1, 0); break;
        case GRIP_RIGHT: p = QPointF(w0, h0 / 2 - 1); break;
        case GRIP_TOP_RIGHT: p = QPointF(w0, 0); break;
        case GRIP_BOTTOM: p = QPointF(w0 / 2 - 1, h0); break;
        case GRIP_BOTTOM_RIGHT: p = QPointF(w0, h0); break;
        case GRIP_LEFT: p = QPointF(0, h0 / 2 - 1); break;
        case GRIP_TOP_LEFT: p = QPointF(0, 0); break;
        case GRIP_BOTTOM_LEFT: p = QPointF(0, h0); break;
        default: break;
        }
        child->setPos(p);
    }
}

void GraphicsFlexibleFrame::addToScene(QGraphicsScene *scene)
{
    if (!scene)
        return;
    if (this->scene() != scene)
        scene->addItem(this);
    updateCenter();
    updateScale();
    applyTransform();
    setSelected(true);
}

void GraphicsFlexibleFrame::removeFromScene(QGraphicsScene *scene)
{
    if (scene && this->scene() == scene) {
        scene->removeItem(this);
        // A drag the scene never folded must not come back with the frame:
        // it stands where its geometry, and so its G-code, puts it.
        setPos(0, 0);
    }
}

QTransform GraphicsFlexibleFrame::turnAbout(const QPointF &centre, double angle)
{
    QTransform t;
    // QTransform applies the last call first: the centre moves to the origin, the turn happens
    // there, and the centre moves back.
    t.translate(centre.x(), centre.y());
    t.rotate(angle, Qt::ZAxis);
    t.translate(-centre.x(), -centre.y());
    return t;
}

QTransform GraphicsFlexibleFrame::scaleAndMove(double scaleX, double scaleY, double x, double y)
{
    QTransform t;
    t.setMatrix(scaleX, 0, 0, 0, scaleY, 0, x, y, 1);
    return t;
}

QTransform GraphicsFlexibleFrame::transformFor(const ST_ITEM_SHAPE &shape, const QRectF &baseRect,
                                               const QPointF &centre)
{
    // The factors as updateScale makes them.
    const double sx = baseRect.width() != 0 ? shape.width / baseRect.width() : 1.0;
    const double sy = baseRect.height() != 0 ? shape.height / baseRect.height() : 1.0;
    return scaleAndMove(sx, sy, shape.x, shape.y) * turnAbout(centre, shape.angle);
}

void GraphicsFlexibleFrame::applyTransform()
{
    // The pivot is the stored m_center, not the centre of the current fields. While a turned frame
    // is resized, the old pivot keeps the undragged edge still on the scene, as long as
    // updateCenter is not run.
    m_rotateTransform = turnAbout(m_center, m_angle);
    m_scaleTransform = scaleAndMove(m_scaleX, m_scaleY, m_x, m_y);

    resetTransform();
    // Points go through the left factor first: scale and move, then turn. The follower comes last
    // so that it reads the finished transform.
    setTransform(m_scaleTransform * m_rotateTransform);
    if (m_follower)
        m_follower();
}

void GraphicsFlexibleFrame::updateCenter()
{
    m_center = QPointF(m_x + m_width / 2, m_y + m_height / 2);
}

void GraphicsFlexibleFrame::updateScale()
{
    // A frame without a base size keeps its factors instead of dividing by zero.
    if (m_baseRect.width() != 0)
        m_scaleX = m_width / m_baseRect.width();
    if (m_baseRect.height() != 0)
        m_scaleY = m_height / m_baseRect.height();
}

void GraphicsFlexibleFrame::savePrevRect()
{
    m_prevX = m_x;
    m_prevY = m_y;
    m_prevWidth = m_width;
    m_prevHeight = m_height;
}

void GraphicsFlexibleFrame::savePrevAngle()
{
    m_prevAngle = m_angle;
}

void GraphicsFlexibleFrame::updatePosFromScene()
{
    // Only the centre can be used: turning and the pen's margin grow the bounding rect evenly on
    // both sides. Take a 100 x 50 frame at (0, 0), turned 90 degrees about (50, 25), with its
    // right edge dragged to 120: the scene centre is (50, 35), so the position becomes (-10, 10).
    // m_center and pos() are left to the caller.
    const QRectF r = sceneBoundingRect();
    m_x = r.center().x() - m_width / 2;
    m_y = r.center().y() - m_height / 2;
}

bool GraphicsFlexibleFrame::hasDragToFold() const
{
    // The centre as updateCenter makes it, to the last bit (QPointF compares
    // loosely).
    return !pos().isNull() || m_center.x() != m_x + m_width / 2 || m_center.y() != m_y + m_height / 2;
}

void GraphicsFlexibleFrame::resizeTop(double y)
{
    // The old rect is saved before any change because applyMinimumSize works out the undragged
    // edge from it.
    savePrevRect();
    // The height must change before m_y is overwritten. From y 10 and height 50, a drag to 20
    // gives height 40, and the bottom stays at 60.
    m_height -= y - m_y;
    m_y = y;
    applyMinimumSize(false, true);
}

// The right and bottom edges move by the step from where they are, so that a
// step that leaves an edge where it is leaves the size exactly as it is:
// "x - m_x" would take the last bits of the size with the edge's rounding.
void GraphicsFlexibleFrame::resizeRight(double x)
{
    savePrevRect();
    m_width += x - (m_x + m_width);
    applyMinimumSize(false, false);
}

void GraphicsFlexibleFrame::resizeBottom(double y)
{
    savePrevRect();
    m_height += y - (m_y + m_height);
    applyMinimumSize(false, false);
}

void GraphicsFlexibleFrame::resizeLeft(double x)
{
    savePrevRect();
    m_width -= x - m_x;
    m_x = x;
    applyMinimumSize(true, false);
}

void GraphicsFlexibleFrame::resizeTopLeft(const QPointF &p)
{
    savePrevRect();
    m_width -= p.x() - m_x;
    m_x = p.x();
    m_height -= p.y() - m_y;
    m_y = p.y();
    applyMinimumSize(true, true);
}

void GraphicsFlexibleFrame::resizeTopRight(const QPointF &p)
{
    savePrevRect();
    m_width += p.x() - (m_x + m_width);
    m_height -= p.y() - m_y;
    m_y = p.y();
    applyMinimumSize(false, true);
}

void GraphicsFlexibleFrame::resizeBottomRight(const QPointF &p)
{
    savePrevRect();
    m_width += p.x() - (m_x + m_width);
    m_height += p.y() - (m_y + m_height);
    applyMinimumSize(false, false);
}

void GraphicsFlexibleFrame::resizeBottomLeft(const QPointF &p)
{
    savePrevRect();
    m_width -= p.x() - m_x;
    m_x = p.x();
    m_height += p.y() - (m_y + m_height);
    applyMinimumSize(true, false);
}

void GraphicsFlexibleFrame::applyMinimumSize(bool movedLeft, bool movedTop)
{
    // A side dragged onto or past the opposite one would turn negative and
    // mirror the job; it stops at the minimum with the opposite edge in place.
    const bool widthGone = !(m_width > 0);
    const bool heightGone = !(m_height > 0);
    if (widthGone || heightGone) {
        // With both sides gone, the shorter previous side takes the minimum and the other follows
        // the old proportions: a previous 20 x 40 gives 0.01 x 0.02.
        if (widthGone && heightGone) {
            if (m_prevWidth > 0 && m_prevHeight > 0 && m_prevWidth < m_prevHeight) {
                m_width = MIN_SIZE;
                m_height = MIN_SIZE * m_prevHeight / m_prevWidth;
            } else if (m_prevWidth > 0 && m_prevHeight > 0) {
                m_height = MIN_SIZE;
                m_width = MIN_SIZE * m_prevWidth / m_prevHeight;
            } else {
                m_width = m_height = MIN_SIZE;
            }
        } else if (widthGone) {
            m_width = MIN_SIZE;
        } else {
            m_height = MIN_SIZE;
        }
        // The sum is the right edge before the step: with 10 + 50 = 60, a width of 0.01 puts the
        // left edge at 59.99.
        if (movedLeft)
            m_x = m_prevX + m_prevWidth - m_width;
        if (movedTop)
            m_y = m_prevY + m_prevHeight - m_height;
    }

    if (m_width < MIN_SIZE || m_height < MIN_SIZE) {
        // Both sides are above zero by now, so the division is defined. One factor for both keeps
        // the proportions: 0.005 x 0.02 becomes 0.01 x 0.04.
        const double m = m_width < m_height ? m_width : m_height;
        const double f = MIN_SIZE / m;
        m_width *= f;
        m_height *= f;
    }
}

void GraphicsFlexibleFrame::rotateByDrag(const QPointF &prev, const QPointF &next)
{
    m_prevAngle = m_angle;
    const QPointF c(m_x + m_width / 2, m_y + m_height / 2);
    const QLineF toNext = QLineF(c, next).unitVector();
    const QLineF toPrev = QLineF(c, prev).unitVector();
    // angleTo measures counter-clockwise from 0 up to 360, so asking from next to prev yields the
    // clockwise turn that QTransform expects. A drag 10 degrees back gives 350.
    const double a = toNext.angleTo(toPrev);
    m_angle += a;
    // From a start within [-180, 180) the sum stays below 540, so one subtraction brings it back
    // into that range: 170 + 20 becomes -170, and 0 + 350 becomes -10.
    if (m_angle >= 180)
        m_angle -= 360;
}

QPointF GraphicsFlexibleFrame::unrotateVector(const QPointF &v) const
{
    // A direction has no position, so no centre is needed. For a frame turned 90 degrees, the
    // scene step (0, 10) becomes (10, 0), along the frame's width.
    QTransform t;
    t.rotate(-m_angle);
    return t.map(v);
}

QPointF GraphicsFlexibleFrame::gripPosition(int code) const
{
    // These are points of the unrotated frame in the fields' coordinates, as the resize methods
    // take them, unlike the local ones in updateGripPositions. An unknown code gives the top-left
    // corner.
    switch (code) {
    case GRIP_ROTATE: return QPointF(m_x + m_width / 2, m_y - 20);
    case GRIP_TOP: return QPointF(m_x + m_width / 2, m_y);
    case GRIP_RIGHT: return QPointF(m_x + m_width, m_y + m_height / 2);
    case GRIP_TOP_RIGHT: return QPointF(m_x + m_width, m_y);
    case GRIP_BOTTOM: return QPointF(m_x + m_width / 2, m_y + m_height);
    case GRIP_BOTTOM_RIGHT: return QPointF(m_x + m_width, m_y + m_height);
    case GRIP_LEFT: return QPointF(m_x, m_y + m_height / 2);
    case GRIP_TOP_LEFT: return QPointF(m_x, m_y);
    case GRIP_BOTTOM_LEFT: return QPointF(m_x, m_y + m_height);
    default: return QPointF(m_x, m_y);
    }
}

void GraphicsFlexibleFrame::resetToOriginalSize()
{
    m_width = m_baseRect.width();
    m_height = m_baseRect.height();
    updateCenter();
    m_scaleX = 1;
    m_scaleY = 1;
}

void GraphicsFlexibleFrame::setGeometry(const QPointF &center, double scaleX, double scaleY,
                                        double angleChange)
{
    // Factors and angle are relative, the centre is absolute: width 100 with scaleX 2 about x 60
    // gives width 200 and m_x -40. A repeated call compounds, and applyTransform is left to the
    // caller.
    m_angle += angleChange;
    m_width *= scaleX;
    m_height *= scaleY;
    m_x = center.x() - m_width / 2;
    m_y = center.y() - m_height / 2;
    m_center = center;
    updateScale();
}

QPointF GraphicsFlexibleFrame::mapOffsetToScene(const QPointF &p) const
{
    // p is in the coordinates the group had when attached; taking off the offset makes it local.
    // pos() is not included, so an unfolded drag does not count. With offset and position (10, 20)
    // and scaleX 2, (15, 20) lands on (20, 20) if unturned.
    return (m_scaleTransform * m_rotateTransform).map(p - m_groupOffset);
}

void GraphicsFlexibleFrame::disableRotation()
{
    m_rotationDisabled = true;
    for (QGraphicsItem *child : childItems()) {
        if (child->type() == ITEM_TYPE_SIZE_GRIP
            && static_cast<SizeGrip *>(child)->getCode() == GRIP_ROTATE) {
            delete child;
            break;
        }
    }
}

void GraphicsFlexibleFrame::reloadImage(ParserCore *parser)
{
    // The type test guards the cast, since m_item may also be null or an item group.
    if (m_item && m_item->type() == ITEM_TYPE_VECTOR_IMAGE)
        static_cast<VectorImageItem *>(m_item)->reload(parser);
}

ST_ITEM_SHAPE GraphicsFlexibleFrame::getShape() const
{
    ST_ITEM_SHAPE s;
    s.x = m_x;
    s.y = m_y;
    s.width = m_width;
    s.height = m_height;
    s.angle = m_angle;
    return s;
}

ST_ITEM_SHAPE GraphicsFlexibleFrame::getPrevShape() const
{
    ST_ITEM_SHAPE s;
    s.x = m_prevX;
    s.y = m_prevY;
    s.width = m_prevWidth;
    s.height = m_prevHeight;
    s.angle = m_prevAngle;
    return s;
}

bool GraphicsFlexibleFrame::sameShape(const ST_ITEM_SHAPE &a, const ST_ITEM_SHAPE &b)
{
    // The tolerance is absolute, in mm and degrees. Angles are not wrapped, so 180 and -180 count
    // as different.
    const double epsilon = 1e-9;
    return qAbs(a.x - b.x) <= epsilon && qAbs(a.y - b.y) <= epsilon && qAbs(a.width - b.width) <= epsilon
           && qAbs(a.height - b.height) <= epsilon && qAbs(a.angle - b.angle) <= epsilon;
}

void GraphicsFlexibleFrame::setShape(const ST_ITEM_SHAPE &shape)
{
    // Only the current fields change; updateScale, updateCenter and applyTransform must follow
    // before the frame is drawn in the new shape.
    m_x = shape.x;
    m_y = shape.y;
    m_width = shape.width;
    m_height = shape.height;
    m_angle = shape.angle;
}

QVariant GraphicsFlexibleFrame::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Qt sends this before the selection changes, with the coming state in value. All children
    // follow it, but the preview is shown again because it must stay visible in an unselected
    // frame.
    if (change == ItemSelectedChange) {
        const bool selecting = value.toBool();
        for (QGraphicsItem *child : childItems())
            child->setVisible(selecting);
        if (!selecting && m_item)
            m_item->show();
    }
    return QGraphicsRectItem::itemChange(change, value);
}
