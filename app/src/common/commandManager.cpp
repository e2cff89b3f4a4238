#include "common/commandManager.h"

#include "common/dataManager.h"
#include "common/undoCommands.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"

#include "ui/uiSeam.h"

#include <QUndoStack>

namespace {
QString s_lastImportDir = QStringLiteral("/");
} // namespace

CommandManager::CommandManager(MainScene *scene, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_stack(new QUndoStack())
    , m_document(DataManager::instance())
    , m_pendingShape(nullptr)
    , m_shapeSession(nullptr)
    , m_savedBeforeSession(false)
    , m_sessionChanges(0)
{
    m_stack->setUndoLimit(UNDO_LIMIT);
}

CommandManager::~CommandManager()
{
    dropPendingShapeChange();
    m_stack->clear();
    delete m_stack;
}

QString CommandManager::lastImportDir()
{
    return s_lastImportDir;
}

void CommandManager::pushCommand(QUndoCommand *command)
{
    dropPendingShapeChange();
    m_shapeSession = nullptr;
    m_stack->push(command);
}

void CommandManager::pushShapeChange(ShapeChangeCommand *command)
{
    if (!command->isHead()) {
        command->dropUnchanged();
        carryOnShapeSession(command);
        return;
    }
    const bool saved = m_document->isSaved();
    command->dropUnchanged();
    m_stack->push(command);
    m_shapeSession = command;
    m_savedBeforeSession = saved;
    m_document->setChanged();
    m_sessionChanges = m_document->changeCount();
}

void CommandManager::carryOnShapeSession(ShapeChangeCommand *command)
{
    const bool alone = sessionAlone();
    const int count = m_stack->count();
    m_stack->push(command); // merges into the session's head, and is deleted
    if (m_stack->count() < count) {
        // The head now changes nothing and has gone from the stack.
        m_shapeSession = nullptr;
        if (alone && m_savedBeforeSession)
            m_document->setSaved(true);
        return;
    }
    m_document->setChanged();
    m_sessionChanges = m_document->changeCount();
}

void CommandManager::dropPendingShapeChange()
{
    delete m_pendingShape;
    m_pendingShape = nullptr;
}

bool CommandManager::shapeSessionOpen() const
{
    const int index = m_stack->index();
    return m_shapeSession && index > 0 && index == m_stack->count()
           && m_stack->command(index - 1) == m_shapeSession;
}

bool CommandManager::sessionAlone() const
{
    return shapeSessionOpen() && m_document->changeCount() == m_sessionChanges;
}

void CommandManager::importCommnad()
{
    const QStringList files =
        UiSeam::instance()->getOpenFileNames(nullptr, tr("Open Image Files"), s_lastImportDir,
                                             QStringLiteral("images (*.png *.jpeg *.jpg *.bmp *.gif *.tiff *.tif *.svg *.dxf)"));
    if (files.isEmpty())
        return;
    const QString first = files.first();
    s_lastImportDir = first.left(first.lastIndexOf(QLatin1Char('/')));
    importCommnad(files);
}

void CommandManager::importCommnad(QStringList paths)
{
    m_scene->endDrag(); // what the drag did is its own step, before this one
    if (paths.isEmpty())
        return;
    QMap<QString, int> states;
    QMap<QString, QString> errors;
    const QList<ItemInfo *> items = m_document->importFiles(paths, states, &errors);
    if (!errors.isEmpty())
        emit loadErr(errors);
    if (items.isEmpty())
        return;
    pushCommand(new ImportCommand(m_scene, items));
    m_document->setChanged();
    emit update();
}

void CommandManager::deleteCommand()
{
    m_scene->endDrag();
    if (m_scene->selectedFrames().isEmpty())
        return;
    pushCommand(new DeleteCommand(m_scene));
    m_document->setChanged();
    emit update();
}

void CommandManager::deleteAllCommand()
{
    m_scene->endDrag();
    if (m_document->getItemList().isEmpty())
        return;
    m_scene->selectAllFrames();
    pushCommand(new DeleteCommand(m_scene));
    m_document->setChanged();
    emit update();
}

void CommandManager::pasteCommnad()
{
    m_scene->endDrag();
    if (m_scene->getCopiedItems().isEmpty())
        return;
    pushCommand(new PasteCommand(m_scene));
    m_document->setChanged();
    emit update();
}

void CommandManager::pasteCommnad(QPointF pos)
{
    m_scene->endDrag();
    if (m_scene->getCopiedItems().isEmpty())
        return;
    pushCommand(new PasteCommand(m_scene, pos));
    m_document->setChanged();
    emit update();
}

void CommandManager::shapeChangeCommand(bool isHead)
{
    if (m_scene->editedFrames().isEmpty())
        return;
    ShapeChangeCommand *command = new ShapeChangeCommand(m_scene, isHead);

    if (isHead) {
        dropPendingShapeChange();
        if (command->changesShape()) {
            pushShapeChange(command);
        } else {
            // Nothing changed yet (a frame dragged by its pos): wait for a change.
            command->redo();
            m_pendingShape = command;
        }
        return;
    }

    if (m_pendingShape && m_pendingShape->sameFrames(*command)) {
        command->redo();
        m_pendingShape->takeAfter(*command);
        delete command;
        if (m_pendingShape->changesShape()) {
            ShapeChangeCommand *head = m_pendingShape;
            m_pendingShape = nullptr;
            pushShapeChange(head);
        }
        return;
    }

    if (shapeSessionOpen() && m_shapeSession->sameFrames(*command)) {
        // A request that starts where the step left off carries it on, to
        // the last bit: the moves of a drag and the fold on its release,
        // which recentres a frame resized while turned.
        if (m_shapeSession->continuedBy(*command)) {
            // One that changes nothing leaves the step, and a project saved
            // since, as they are.
            if (!command->changesShape()) {
                delete command;
                return;
            }
            carryOnShapeSession(command);
            return;
        }
        // One that starts elsewhere and itself changes nothing (a click after
        // arrow-key moves) must not take those moves into the step.
        if (!command->changesShape() || m_shapeSession->sameAfter(*command)) {
            command->redo(); // same shapes: only the transforms are rebuilt
            delete command;
            return;
        }
        pushShapeChange(command);
        return;
    }

    // A stray request (a click that only selects, a rubber band): it must not
    // alter the step before it, and records a step only when it changes a shape.
    if (!command->changesShape()) {
        command->redo();
        delete command;
        return;
    }
    dropPendingShapeChange();
    command->setHead(true);
    pushShapeChange(command);
}

void CommandManager::groupCommand()
{
    m_scene->endDrag();
    // A group is of two drawings or more; raster items cannot be rotated and
    // so cannot join one. What cannot be grouped keeps its selection.
    if (m_scene->hasGroup() || m_scene->groupableFrames().size() < 2)
        return;
    const QList<GraphicsFlexibleFrame *> frames = m_scene->selectedFrames();
    for (GraphicsFlexibleFrame *f : frames) {
        if (f->isRotationDisabled())
            f->setSelected(false);
    }
    pushCommand(new GroupCommand(m_scene));
    m_document->setChanged();
    emit update();
}

void CommandManager::ungroupCommand()
{
    m_scene->endDrag();
    if (!m_scene->hasGroup())
        return;
    pushCommand(new UngroupCommand(m_scene));
    m_document->setChanged();
    emit update();
}

void CommandManager::undo()
{
    m_scene->endDrag();
    dropPendingShapeChange();
    // A drag undone half way (or a shape step undone at once): the project
    // is as it was before it.
    const bool backToSaved = sessionAlone() && m_savedBeforeSession && !m_document->isSaved();
    m_shapeSession = nullptr;
    if (m_stack->canUndo()) {
        m_stack->undo();
        if (backToSaved)
            m_document->setSaved(true);
        else
            m_document->setChanged(); // the document now differs from what was saved
    }
    emit update();
}

void CommandManager::redo()
{
    m_scene->endDrag();
    dropPendingShapeChange();
    m_shapeSession = nullptr;
    if (m_stack->canRedo()) {
        m_stack->redo();
        m_document->setChanged();
    }
    emit update();
}

void CommandManager::stackClear()
{
    dropPendingShapeChange();
    m_shapeSession = nullptr;
    m_stack->clear();
}
