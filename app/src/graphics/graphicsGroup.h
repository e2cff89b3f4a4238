#ifndef GRAPHICSGROUP_H
#define GRAPHICSGROUP_H

#include "graphics/graphicsFlexibleFrame.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QTransform>

class QGraphicsItemGroup;

// Several frames moved, scaled and rotated as one. While the group is shown its
// members are hidden and a group frame around look-alike copies of their
// previews takes the edits; dissolving it carries the group frame's change over
// to every member. Each copy is drawn where and as that member would then
// stand, as it will be cut: a member turned within a stretched group is
// stretched along its own axes, as its frame can hold it, not sheared.
class GraphicsGroup
{
public:
    explicit GraphicsGroup(const QList<GraphicsFlexibleFrame *> &frames);
    ~GraphicsGroup();
    GraphicsGroup(const GraphicsGroup &) = delete;
    GraphicsGroup &operator=(const GraphicsGroup &) = delete;

    void build();
    void showGroup();
    void showMembers();
    void applyToMembers();
    void placeAsMember(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *copy);

    // For its lifetime, the hidden members stand where the group frame shows
    // them, as an ungroup would leave them; the group stays as it is. A null
    // group does nothing.
    class MembersAsShown
    {
    public:
        explicit MembersAsShown(GraphicsGroup *group);
        ~MembersAsShown();
        MembersAsShown(const MembersAsShown &) = delete;
        MembersAsShown &operator=(const MembersAsShown &) = delete;

    private:
        GraphicsGroup *m_group;
    };

    GraphicsFlexibleFrame *getGroupFrame() const { return m_groupFrame; }
    QGraphicsItemGroup *getItemGroup() const { return m_itemGroup; }
    QList<GraphicsFlexibleFrame *> getMembers() const { return m_members; }
    int getPasteCounter() const { return m_pasteCounter; }
    void raisePasteCounter() { ++m_pasteCounter; }

private:
    void restoreMember(GraphicsFlexibleFrame *member);
    void placeByGroupFrame(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target);
    // Where the group frame places a member, as its ungroup does: its shape,
    // and the centre its transform turns about.
    ST_ITEM_SHAPE placedShape(GraphicsFlexibleFrame *member, QPointF *centre) const;
    // Draws every copy as its member placed by the group frame; run after
    // every change of the group frame's transform.
    void placeCopies();

    GraphicsFlexibleFrame *m_groupFrame;
    QGraphicsItemGroup *m_itemGroup;
    QList<GraphicsFlexibleFrame *> m_members;
    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> m_memberShapes;
    // Each member's preview copy, and the part of its transform that places
    // the copy on the member's frame as the preview lies on it.
    QMap<GraphicsFlexibleFrame *, QGraphicsItem *> m_copies;
    QMap<GraphicsFlexibleFrame *, QTransform> m_copyOnFrame;
    int m_pasteCounter;
};

#endif // GRAPHICSGROUP_H
