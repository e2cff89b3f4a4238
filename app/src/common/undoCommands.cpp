/*
 * Turns edits of the scene into steps that can be done, undone and redone: adding, pasting and
 * deleting items, changing shapes, grouping and ungrouping. The constructors settle what a step
 * works on, and redo, which QUndoStack also runs when a command is pushed, makes the change. The
 * item commands change the scene and the document together and switch an ownership flag, so that a
 * destructor deletes the items only while the step holds them. Steps that take frames off the
 * scene note the stacking order first, and the opposite call restores it. Shape changes keep a
 * shape before and after for each frame.
 */
#include "common/undoCommands.h"

#include "common/dataManager.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsItemGroup>
#include <QHash>

#include <algorithm>

namespace {
// A frame without an item counts as no group.
bool wrapsGroup(const GraphicsFlexibleFrame *frame)
{
    return frame->getItem() && frame->getItem()->type() == QGraphicsItemGroup::Type;
}

// The scene's current group when this frame is its group frame.
QSharedPointer<GraphicsGroup> groupOf(MainScene *scene, const GraphicsFlexibleFrame *frame)
{
    const QSharedPointer<GraphicsGroup> group = scene->getGroup();
    // The frame of a group since dissolved or replaced does not match, so the callers get null and
    // skip it.
    if (group && group->getGroupFrame() == frame)
        return group;
    return QSharedPointer<GraphicsGroup>();
}
} // namespace

// ------------------------------------------------------------ ImportCommand

ImportCommand::ImportCommand(MainScene *scene, const QList<ItemInfo *> &items, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(DataManager::instance())
    , m_scene(scene)
    , m_items(items)
    , m_ownsItems(true)
{
}

// Leaves m_items empty for PasteCommand to fill. Ownership starts here, so the copies are freed
// even if the command is never done.
ImportCommand::ImportCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(DataManager::instance())
    , m_scene(scene)
    , m_ownsItems(true)
{
}

ImportCommand::~ImportCommand()
{
    // After a redo the document lists these items, and deleting them here would leave it with
    // dangling pointers.
    if (m_ownsItems)
        qDeleteAll(m_items);
}

void ImportCommand::redo()
{
    m_scene->clearFrameSelection();
    for (ItemInfo *item : qAsConst(m_items))
        item->addToScene(m_scene);
    m_document->addItems(m_items);
    m_ownsItems = false;
    // Before the first undo nothing has been recorded, so m_stacking is still as
    // default-constructed here.
    m_scene->restoreStacking(m_stacking); // a redo: where they were
}

void ImportCommand::undo()
{
    // Read before the loop below, while the frames are still on the scene and part of the order.
    m_stacking = m_scene->frameStacking();
    m_scene->clearFrameSelection();
    for (ItemInfo *item : qAsConst(m_items))
        item->removeFromScene(m_scene);
    m_document->removeItems(m_items);
    m_ownsItems = true;
}

// ------------------------------------------------------------- PasteCommand

PasteCommand::PasteCommand(MainScene *scene, QUndoCommand *parent)
    : ImportCommand(scene, parent)
{
    makeCopies(nullptr);
}

PasteCommand::PasteCommand(MainScene *scene, const QPointF &pos, QUndoCommand *parent)
    : ImportCommand(scene, parent)
{
    makeCopies(&pos);
}

// Fills m_items in two passes: the copies are first made in the order of the copied frames, then
// sorted by their sources' places in the document. An index must mean the same pair in copies and
// sources, so both lists grow together. Frames that cannot be copied are skipped, which may leave
// the step without items.
void PasteCommand::makeCopies(const QPointF *pos)
{
    const QPointF a = m_scene->getCopiedTopLeft();
    const QList<GraphicsFlexibleFrame *> copied = m_scene->getCopiedItems();
    QList<ItemInfo *> copies;
    QList<ItemInfo *> sources; // the item each copy is made of
    for (GraphicsFlexibleFrame *frame : copied) {
        if (wrapsGroup(frame)) {
            // Only the group that is shown now can place copies of its members.
            const QSharedPointer<GraphicsGroup> group = groupOf(m_scene, frame);
            if (!group)
                continue;
            if (pos) {
                // The whole group moves by one shift: with the copied block's corner at (10, 20)
                // and the target at (110, 70), that is (100, 50).
                copies += m_document->pasteItems(group.data(), *pos - a, copies, &sources);
            } else {
                // Only a paste without a point raises the counter, and it does so before the
                // copies are made.
                group->raisePasteCounter();
                copies += m_document->pasteItems(group.data(), QPointF(-1, -1), copies, &sources);
            }
            continue;
        }
        ItemInfo *source = frame->getOwner();
        if (!source)
            continue;
        int state = LOAD_STATE_NOT_LOADED;
        // The copies made so far are passed in as well, since they are not in the document until
        // redo adds them.
        ItemInfo *copy = m_document->createItemCopy(source, &state, copies);
        if (!copy || state != LOAD_STATE_OK)
            continue;
        if (pos) {
            // Keeps the frame's distance from the block's corner: with the corner at x 10, the
            // frame at 30 and the target at 110, the copy lands at 110 - (10 - 30) = 130.
            copy->setPosX(pos->x() - (a.x() - frame->getPosX()));
            copy->setPosY(pos->y() - (a.y() - frame->getPosY()));
        }
        copies.append(copy);
        sources.append(source);
    }
    // The copies stack, list and cut as their sources do in the document,
    // whatever order the selection gave the copied frames.
    QHash<const ItemInfo *, int> place;
    const QList<ItemInfo *> order = m_document->getItemList();
    for (int i = 0; i < order.size(); ++i)
        place.insert(order.at(i), i);
    QList<int> byPlace;
    for (int i = 0; i < copies.size(); ++i)
        byPlace.append(i);
    // Sorts indexes instead of the copies, so that copies and sources stay paired. Sources at
    // places 4, 0 and 2 give the order 1, 2, 0. A source that is no longer in the document gets -1
    // and comes first, and equal places keep their order.
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](int x, int y) {
        return place.value(sources.value(x), -1) < place.value(sources.value(y), -1);
    });
    for (int i : qAsConst(byPlace))
        m_items.append(copies.at(i));
}

// ------------------------------------------------------------ DeleteCommand

DeleteCommand::DeleteCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(DataManager::instance())
    , m_scene(scene)
    , m_ownsItems(false)
{
    const QList<GraphicsFlexibleFrame *> frames = scene->selectedFrames();
    for (GraphicsFlexibleFrame *frame : frames) {
        if (wrapsGroup(frame)) {
            const QSharedPointer<GraphicsGroup> group = groupOf(scene, frame);
            if (!group)
                continue;
            // The shared pointer keeps the group alive after redo has taken it off the scene, so
            // that undo can put the same object back.
            m_group = group;
            for (GraphicsFlexibleFrame *member : group->getMembers()) {
                // An item may be reached through its group and on its own. A second entry would
                // make the destructor delete it twice.
                if (member->getOwner() && !m_items.contains(member->getOwner()))
                    m_items.append(member->getOwner());
            }
        } else if (frame->getOwner() && !m_items.contains(frame->getOwner())) {
            m_items.append(frame->getOwner());
        }
    }
}

DeleteCommand::~DeleteCommand()
{
    m_group.reset(); // the group's preview copies go before the previews they share
    if (m_ownsItems)
        qDeleteAll(m_items);
}

void DeleteCommand::redo()
{
    m_stacking = m_scene->frameStacking();
    if (m_group) {
        // The group goes first, while its members' frames are still on the scene. The undo runs
        // the other way round, items first and group last.
        m_scene->removeGroup();
        m_scene->updateGroupActions();
    }
    // The cut order is the document's: an undo puts each item back at its
    // own index, whatever order Qt's selection gave them in.
    QHash<const ItemInfo *, int> place;
    const QList<ItemInfo *> order = m_document->getItemList();
    for (int i = 0; i < order.size(); ++i)
        place.insert(order.at(i), i);
    // Items found at places 5 and 2 are reordered so that m_places reads 2, 5. Going back in that
    // order, the lower index is filled before the higher one counts on it.
    std::stable_sort(m_items.begin(), m_items.end(), [&place](const ItemInfo *a, const ItemInfo *b) {
        return place.value(a, -1) < place.value(b, -1);
    });
    // Rebuilt on every redo, and before the removal below shifts the document's indexes.
    m_places.clear();
    for (const ItemInfo *item : qAsConst(m_items))
        m_places.append(place.value(item, -1));
    for (ItemInfo *item : qAsConst(m_items))
        item->removeFromScene(m_scene);
    m_document->removeItems(m_items);
    m_ownsItems = true;
}

void DeleteCommand::undo()
{
    for (ItemInfo *item : qAsConst(m_items))
        item->addToScene(m_scene);
    m_document->insertItems(m_items, m_places);
    m_ownsItems = false;
    if (m_group) {
        m_scene->addGroup(m_group);
        m_scene->updateGroupActions();
    }
    // Comes last, so that the items' frames and the group's frame are all back when the order is
    // applied.
    m_scene->restoreStacking(m_stacking);
}

// ------------------------------------------------------- ShapeChangeCommand

ShapeChangeCommand::ShapeChangeCommand(MainScene *scene, bool isHead, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_isHead(isHead)
{
    // The frames already have their new shapes when the command is built, so the shapes before
    // come from the previous geometry that each frame keeps.
    m_selected = scene->editedFrames();
    for (GraphicsFlexibleFrame *frame : qAsConst(m_selected)) {
        m_before.insert(frame, frame->getPrevShape());
        m_after.insert(frame, frame->getShape());
    }
}

ShapeChangeCommand::~ShapeChangeCommand() = default;

// Serves redo, undo and the return to the start in mergeWith. Frames that are not in the map stay
// untouched, which is what dropUnchanged relies on.
void ShapeChangeCommand::apply(const QMap<GraphicsFlexibleFrame *, ST_ITEM_SHAPE> &shapes,
                               bool recentre)
{
    for (auto it = shapes.constBegin(); it != shapes.constEnd(); ++it) {
        GraphicsFlexibleFrame *f = it.key();
        f->setShape(it.value());
        f->updateScale();
        if (recentre)
            f->updateCenter();
        f->applyTransform();
        // What the step left is the frame's previous geometry for the next request.
        f->savePrevAngle();
        f->savePrevRect();
    }
}

void ShapeChangeCommand::redo()
{
    // A step that is not a head leaves the centre alone when redone, while undo recentres for both
    // kinds.
    apply(m_after, m_isHead);
}

void ShapeChangeCommand::undo()
{
    apply(m_before, true);
}

bool ShapeChangeCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != COMMAND_ID_SHAPE_CHANGE)
        return false;
    const ShapeChangeCommand *next = static_cast<const ShapeChangeCommand *>(other);
    // A head request begins a step of its own. Requests arriving as head, tail, tail, head
    // therefore end up as two steps.
    if (next->m_isHead)
        return false;
    // Frame by frame: a frame that this step has not changed joins it only
    // when the later request changes it, with its shape from before that.
    for (auto it = next->m_after.constBegin(); it != next->m_after.constEnd(); ++it) {
        GraphicsFlexibleFrame *f = it.key();
        // A frame already in the step keeps its oldest shape from before and takes the newest one
        // after: moves from 0 to 5 and from 5 to 9 become one from 0 to 9.
        if (m_before.contains(f)) {
            m_after.insert(f, it.value());
        } else if (!GraphicsFlexibleFrame::sameShape(next->m_before.value(f), it.value())) {
            m_before.insert(f, next->m_before.value(f));
            m_after.insert(f, it.value());
        }
    }
    // Back where it began (a drag there and back, a grip at the minimum
    // size): the frames take their shapes from before to the last bit, and
    // the step goes from the stack.
    if (!changesShape()) {
        apply(m_before, true);
        setObsolete(true);
    }
    // True makes the stack delete the other command, whose shapes are now held here.
    return true;
}

void ShapeChangeCommand::dropUnchanged()
{
    for (auto it = m_after.begin(); it != m_after.end();) {
        const auto before = m_before.constFind(it.key());
        if (before != m_before.constEnd() && GraphicsFlexibleFrame::sameShape(before.value(), it.value())) {
            // The frame must leave both maps, because changesShape counts a frame missing from
            // m_before as changed. m_selected keeps it, so sameFrames still compares the full
            // selection.
            m_before.remove(it.key());
            it = m_after.erase(it);
        } else {
            ++it;
        }
    }
}

bool ShapeChangeCommand::changesShape() const
{
    for (auto it = m_after.constBegin(); it != m_after.constEnd(); ++it) {
        const auto before = m_before.constFind(it.key());
        if (before == m_before.constEnd() || !GraphicsFlexibleFrame::sameShape(before.value(), it.value()))
            return true;
    }
    // Also the answer when no frames are left, as after dropUnchanged has removed them all.
    return false;
}

bool ShapeChangeCommand::sameFrames(const ShapeChangeCommand &other) const
{
    // Sorted copies make the comparison independent of the order in which the frames were
    // selected.
    QList<GraphicsFlexibleFrame *> mine = m_selected;
    QList<GraphicsFlexibleFrame *> theirs = other.m_selected;
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs;
}

bool ShapeChangeCommand::continuedBy(const ShapeChangeCommand &other) const
{
    for (auto it = other.m_before.constBegin(); it != other.m_before.constEnd(); ++it) {
        const auto mine = m_after.constFind(it.key());
        // A frame that this step does not hold cannot contradict it, so steps without a common
        // frame count as continued.
        if (mine != m_after.constEnd() && !GraphicsFlexibleFrame::sameShape(mine.value(), it.value()))
            return false;
    }
    return true;
}

bool ShapeChangeCommand::sameAfter(const ShapeChangeCommand &other) const
{
    if (!sameFrames(other))
        return false;
    for (auto it = m_after.constBegin(); it != m_after.constEnd(); ++it) {
        const auto theirs = other.m_after.constFind(it.key());
        // Equal selections do not mean equal maps, since dropUnchanged may have removed a frame
        // from one of them. A frame missing from the other's map is a difference.
        if (theirs == other.m_after.constEnd() || !GraphicsFlexibleFrame::sameShape(it.value(), theirs.value()))
            return false;
    }
    return true;
}

// ------------------------------------------------------------- GroupCommand

namespace {
// The selected frames bottom first: the group's copies then stack as their
// members do, whatever order the selection holds them in.
QList<GraphicsFlexibleFrame *> selectedBottomFirst(MainScene *scene)
{
    const QList<GraphicsFlexibleFrame *> selected = scene->selectedFrames();
    QList<GraphicsFlexibleFrame *> frames;
    // The stacking gives the order and the selection only filters it, so a selected frame that the
    // stacking does not list is left out.
    for (const auto &entry : scene->frameStacking()) {
        if (selected.contains(entry.first))
            frames.append(entry.first);
    }
    return frames;
}
} // namespace

// The group is built once, from the selection at this moment. Each redo adds the same object
// again, so later shape steps that refer to its frame meet that frame again.
GroupCommand::GroupCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_scene(scene)
    , m_group(new GraphicsGroup(selectedBottomFirst(scene)))
{
}

GroupCommand::~GroupCommand() = default;

void GroupCommand::redo()
{
    m_scene->addGroup(m_group);
    m_scene->updateGroupActions();
    m_scene->restoreStacking(m_stacking); // a redo: where it was
}

void GroupCommand::undo()
{
    // Must precede removeGroup, or the group's frame would be missing from the recorded order.
    m_stacking = m_scene->frameStacking();
    m_scene->removeGroup();
    m_scene->updateGroupActions();
}

// ----------------------------------------------------------- UngroupCommand

UngroupCommand::UngroupCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_scene(scene)
    , m_group(scene->getGroup())
{
}

UngroupCommand::~UngroupCommand() = default;

void UngroupCommand::redo()
{
    m_stacking = m_scene->frameStacking();
    // The pointer taken in the constructor keeps the group alive once the scene lets go of it.
    m_scene->removeGroup();
    m_scene->updateGroupActions();
}

void UngroupCommand::undo()
{
    m_scene->addGroup(m_group);
    m_scene->updateGroupActions();
    m_scene->restoreStacking(m_stacking);
}
