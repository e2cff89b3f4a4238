#ifndef COMMANDMANAGER_H
#define COMMANDMANAGER_H

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class DataManager;
class MainScene;
class QUndoCommand;
class QUndoStack;
class ShapeChangeCommand;

// Turns every edit that can be taken back into an undo step: import, delete,
// paste, shape changes, group and ungroup. Every step marks the document
// changed; undo and redo do too, but for the undo of a shape change that
// nothing has changed since, which gives back the project saved before it.
class CommandManager : public QObject
{
    Q_OBJECT
public:
    static const int UNDO_LIMIT = 20;

    explicit CommandManager(MainScene *scene, QObject *parent = nullptr);
    ~CommandManager() override;

    QUndoStack *getUndoStack() const { return m_stack; }
    // The directory the next file dialog starts in.
    static QString lastImportDir();

public slots:
    void importCommnad();
    void importCommnad(QStringList paths);
    void deleteCommand();
    void deleteAllCommand();
    void pasteCommnad();
    void pasteCommnad(QPointF pos);
    void shapeChangeCommand(bool isHead);
    void groupCommand();
    void ungroupCommand();
    void undo();
    void redo();
    void stackClear();

signals:
    void update();
    void loadErr(QMap<QString, QString> errors);

private:
    void pushCommand(QUndoCommand *command);
    void pushShapeChange(ShapeChangeCommand *command);
    // A later request of the session on top, merged into its head.
    void carryOnShapeSession(ShapeChangeCommand *command);
    void dropPendingShapeChange();
    bool shapeSessionOpen() const;
    // The session's step is on top and nothing but it has changed the
    // document since it began; undone or gone, the project is as it was then.
    bool sessionAlone() const;

    MainScene *m_scene;
    QUndoStack *m_stack;
    DataManager *m_document;
    // The first request of a drag while it has changed nothing yet (the frame
    // itself is dragged by its pos until the release); pushed once it does.
    ShapeChangeCommand *m_pendingShape;
    // The shape change on top of the stack that later requests of the same
    // drag merge into.
    ShapeChangeCommand *m_shapeSession;
    // Whether the project was saved before the session's step, and the
    // document's change count after the session's last change.
    bool m_savedBeforeSession;
    quint64 m_sessionChanges;
};

#endif // COMMANDMANAGER_H
