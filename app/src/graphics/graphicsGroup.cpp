/*
 * Lets several frames be edited as one through a shared frame around copies of their previews.
 * Member shapes are recorded at construction and stay the reference: placements are worked out
 * from them and the group frame's present transform. Once build has wrapped the copies, every
 * applyTransform of the group frame redraws them through its follower, and applyToMembers hands
 * the result to the members.
 */
#include "graphics/graphicsGroup.h"

#include "common/dataManager.h"

#include <QGraphicsItemGroup>
#include <QGraphicsSvgItem>

GraphicsGroup::GraphicsGroup(const QList<GraphicsFlexibleFrame *> &frames)
    : m_groupFrame(new GraphicsFlexibleFrame(nullptr))
    , m_itemGroup(nullptr)
    , m_pasteCounter(0)
{
    m_groupFrame->setTransformFollower([this] { placeCopies(); });
    for (GraphicsFlexibleFrame *m : frames) {
        if (!m)
            continue;
        m_memberShapes.insert(m, m->getShape());
        m_members.append(m);
    }
}

GraphicsGroup::~GraphicsGroup()
{
    delete m_groupFrame; // with it the item group and the preview copies
}

void GraphicsGroup::build()
{
    const bool isNew = (m_itemGroup == nullptr);
    if (isNew)
        m_itemGroup = new QGraphicsItemGroup();
    for (GraphicsFlexibleFrame *m : m_members) {
        restoreMember(m);
        if (!isNew)
            continue;
        QGraphicsSvgItem *copy = cloneSvgItem(m);
        // Takes the member's transform out of the copy's, leaving how the preview lies on the
        // frame. restoreMember runs first so that the member's transform matches its recorded
        // shape.
        m_copyOnFrame.insert(m, copy->transform() * m->transform().inverted());
        m_copies.insert(m, copy);
        m_itemGroup->addToGroup(copy);
    }
    if (isNew)
        m_groupFrame->setItem(m_itemGroup); // its transform places the copies
}

ST_ITEM_SHAPE GraphicsGroup::placedShape(GraphicsFlexibleFrame *member, QPointF *centre) const
{
    // As placeByGroupFrame and setGeometry place the member, to the last bit.
    ST_ITEM_SHAPE s = m_memberShapes.value(member);
    // The centre needs the recorded width and height, so it is taken before they are scaled below.
    const QPointF p = m_groupFrame->mapOffsetToScene(QPointF(s.x + s.width / 2, s.y + s.height / 2));
    s.angle += m_groupFrame->getAngle();
    s.width *= m_groupFrame->getScaleX();
    s.height *= m_groupFrame->getScaleY();
    s.x = p.x() - s.width / 2;
    s.y = p.y() - s.height / 2;
    *centre = p;
    return s;
}

void GraphicsGroup::placeCopies()
{
    // Not before the group frame wraps the copies (its first build).
    if (!m_itemGroup || m_groupFrame->getItem() != m_itemGroup)
        return;
    // This is what the copies inherit from the group. Multiplying by its inverse cancels it, so
    // each copy lands where the other two factors put it. Without an inverse the copies stay as
    // they were.
    const QTransform toScene = m_itemGroup->itemTransform(m_groupFrame) * m_groupFrame->transform();
    bool invertible = false;
    const QTransform fromScene = toScene.inverted(&invertible);
    if (!invertible)
        return;
    for (GraphicsFlexibleFrame *m : qAsConst(m_members)) {
        QGraphicsItem *copy = m_copies.value(m);
        if (!copy)
            continue;
        QPointF centre;
        const ST_ITEM_SHAPE s = placedShape(m, &centre);
        copy->setPos(0, 0);
        copy->setTransform(m_copyOnFrame.value(m) * GraphicsFlexibleFrame::transformFor(s, m->getBaseRect(), centre)
                           * fromScene);
    }
}

void GraphicsGroup::restoreMember(GraphicsFlexibleFrame *member)
{
    member->setShape(m_memberShapes.value(member));
    member->updateScale();
    member->updateCenter();
    member->applyTransform();
}

void GraphicsGroup::showGroup()
{
    for (GraphicsFlexibleFrame *m : m_members)
        m->hide();
    m_groupFrame->show();
    m_groupFrame->setSelected(true);
}

void GraphicsGroup::showMembers()
{
    for (GraphicsFlexibleFrame *m : m_members) {
        // Qt ignores the selection of a hidden item, so showing comes first.
        m->show();
        m->setSelected(true);
    }
    m_groupFrame->hide();
}

void GraphicsGroup::placeByGroupFrame(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target)
{
    // The member's centre at grouping time, carried along by the group frame.
    const ST_ITEM_SHAPE s = m_memberShapes.value(member);
    const QPointF p =
        m_groupFrame->mapOffsetToScene(QPointF(s.x + s.width / 2, s.y + s.height / 2));
    // setGeometry multiplies the target's present size and adds to its angle, so the target must
    // stand at the recorded shape. At group scale 2, width 20 becomes 40; a second run without
    // restoreMember would make it 80.
    target->setGeometry(p, m_groupFrame->getScaleX(), m_groupFrame->getScaleY(),
                        m_groupFrame->getAngle());
    target->applyTransform();
}

void GraphicsGroup::applyToMembers()
{
    for (GraphicsFlexibleFrame *m : m_members)
        placeByGroupFrame(m, m);
}

void GraphicsGroup::placeAsMember(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *copy)
{
    // For an unknown member the map would return an all-zero shape.
    if (!member || !copy || !m_memberShapes.contains(member))
        return;
    placeByGroupFrame(member, copy);
}

GraphicsGroup::MembersAsShown::MembersAsShown(GraphicsGroup *group)
    : m_group(group)
{
    if (m_group)
        m_group->applyToMembers();
}

GraphicsGroup::MembersAsShown::~MembersAsShown()
{
    // Back to the shapes of the grouping, as the group keeps its hidden members.
    if (!m_group)
        return;
    // Writing the recorded shapes back, instead of undoing the scale, leaves no rounding behind.
    for (GraphicsFlexibleFrame *m : qAsConst(m_group->m_members))
        m_group->restoreMember(m);
}
