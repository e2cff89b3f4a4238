#ifndef UNDOCOMMANDS_H
#define UNDOCOMMANDS_H

#include "graphics/graphicsFlexibleFrame.h"
#include "ui/graphicArea/mainScene.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSharedPointer>
#include <QUndoCommand>

class DataManager;
class GraphicsGroup;
class ItemInfo;

// QUndoCommand::id() of each command class.
enum EN_COMMAND_ID {
    COMMAND_ID_IMPORT = 1,
    COMMAND_ID_DELETE = 2,
    COMMAND_ID_PASTE = 3,
    COMMAND_ID_SHAPE_CHANGE = 4,
    COMMAND_ID_GROUP = 5,
    COMMAND_ID_UNGROUP = 6
};

// Puts new items on the scene and into the document. Owns them while undone,
// and from its construction until its first redo.
class ImportCommand : public QUndoCommand
{
public:
    ImportCommand(MainScene *scene, const QList<ItemInfo *> &items, QUndoCommand *parent = nullptr);
    ~ImportCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return COMMAND_ID_IMPORT; }

    QList<ItemInfo *> getItems() const { return m_items; }

protected:
    ImportCommand(MainScene *scene, QUndoCommand *parent);

    DataManager *m_document;
    MainScene *m_scene;
    QList<ItemInfo *> m_items;
    bool m_ownsItems;
    // The stacking order when the undo took the frames off the scene.
    FrameStacking m_stacking;
};

// Copies of the scene's copied frames in the document order of the frames
// copied, made at construction; placed by the copies' own offsets, or with
// their block's top-left corner at a point.
class PasteCommand : public ImportCommand
{
public:
    explicit PasteCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    PasteCommand(MainScene *scene, const QPointF &pos, QUndoCommand *parent = nullptr);
    int id() const override { return COMMAND_ID_PASTE; }

private:
    void makeCopies(const QPointF *pos);
};

// Takes the selected frames' items (a group frame stands for all its members)
// out of the scene and the document. Owns them while done.
class DeleteCommand : public QUndoCommand
{
public:
    explicit DeleteCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~DeleteCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return COMMAND_ID_DELETE; }

    QList<ItemInfo *> getItems() const { return m_items; }

private:
    DataManager *m_document;
    MainScene *m_scene;
    // In document order, with the index each had there when it was deleted.
    QList<ItemInfo *> m_items;
    QList<int> m_places;
    QSharedPointer<GraphicsGroup> m_group;
    bool m_ownsItems;
    // The stacking order when the frames left the scene.
    FrameStacking m_stacking;
};

// The shapes of the frames an edit changed, before and after it. Later
// requests of one drag merge into the first one, so a drag is one step.
class ShapeChangeCommand : public QUndoCommand
{
public:
    ShapeChangeCommand(MainScene *scene, bool isHead, QUndoCommand *parent = nullptr);
    ~ShapeChangeCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return COMMAND_ID_SHAPE_CHANGE; }
    // Takes the later request's after shapes; a step that then changes
    // nothing gives its frames back their shapes from before and is obsolete.
    bool mergeWith(const QUndoCommand *other) override;

    bool isHead() const { return m_isHead; }
    void setHead(bool isHead) { m_isHead = isHead; }
    // Whether any frame's shape after differs from the one before.
    bool changesShape() const;
    // Whether the other command was asked for with the same frames selected.
    bool sameFrames(const ShapeChangeCommand &other) const;
    // Leaves out the frames whose shape the step does not change, so that its
    // undo and redo never touch them.
    void dropUnchanged();
    // Whether the other command starts from this one's after shapes.
    bool continuedBy(const ShapeChangeCommand &other) const;
    // Whether the other command's after shapes equal this one's.
    bool sameAfter(const ShapeChangeCommand &other) const;
    void takeAfter(const ShapeChangeCommand &other) { m_after = other.m_after; }
    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> getBefore() const { return m_before; }
    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> getAfter() const { return m_after; }

private:
    void apply(const QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> &shapes, bool recentre);

    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> m_before;
    QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> m_after;
    QList<GraphicsFlexibleFrame *> m_selected; // the frames edited when asked for (MainScene::editedFrames)
    bool m_isHead;
};

// Groups the selected frames.
class GroupCommand : public QUndoCommand
{
public:
    explicit GroupCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~GroupCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return COMMAND_ID_GROUP; }

    QSharedPointer<GraphicsGroup> getGroup() const { return m_group; }

private:
    MainScene *m_scene;
    QSharedPointer<GraphicsGroup> m_group;
    // The stacking order when the undo took the group's frame off the scene.
    FrameStacking m_stacking;
};

// Dissolves the scene's current group.
class UngroupCommand : public QUndoCommand
{
public:
    explicit UngroupCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~UngroupCommand() override;
    void undo() override;
    void redo() override;
    int id() const override { return COMMAND_ID_UNGROUP; }

private:
    MainScene *m_scene;
    QSharedPointer<GraphicsGroup> m_group;
    // The stacking order when the group's frame left the scene.
    FrameStacking m_stacking;
};

#endif // UNDOCOMMANDS_H
