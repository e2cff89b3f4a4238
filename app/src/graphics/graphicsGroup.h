#ifndef GRAPHICSGROUP_H
#define GRAPHICSGROUP_H

#include "graphics/graphicsFlexibleFrame.h"

#include <QList>
#include <QMap>
#include <QPointF>

class QGraphicsItemGroup;

// Several frames moved, scaled and rotated as one. While the group is shown its
// members are hidden and a group frame around look-alike copies of their
// previews takes the edits; dissolving it carries the group frame's change over
// to every member.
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

    GraphicsFlexibleFrame *m_groupFrame;
    QGraphicsItemGroup *m_itemGroup;
    QList<GraphicsFlexibleFrame *> m_members;
    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> m_memberShapes;
    int m_pasteCounter;
};

#endif // GRAPHICSGROUP_H
