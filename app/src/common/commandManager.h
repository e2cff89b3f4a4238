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
// changed; undo and redo do too.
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
    void dropPendingShapeChange();
    bool shapeSessionOpen() const;

    MainScene *m_scene;
    QUndoStack *m_stack;
    DataManager *m_document;
    // The first request of a drag while it has changed nothing yet (the frame
    // itself is dragged by its pos until the release); pushed once it does.
    ShapeChangeCommand *m_pendingShape;
    // The shape change on top of the stack that later requests of the same
    // drag merge into.
    ShapeChangeCommand *m_shapeSession;
};

#endif // COMMANDMANAGER_H
