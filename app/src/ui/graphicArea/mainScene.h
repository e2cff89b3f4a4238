#ifndef MAINSCENE_H
#define MAINSCENE_H

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

class FrameDrag;
class GraphicsFlexibleFrame;
class GraphicsGroup;
class QAction;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;

// Frames from the bottom of the scene's stacking order to its top, each with
// its serial number, so that frames deleted since are skipped.
typedef QList<QPair<GraphicsFlexibleFrame *, quint64>> FrameStacking;

// The work area in millimetres (origin top left, y down) with its grid, the
// frames of all items and of the current group, the copy list, the context
// menu, mouse and arrow-key handling on frames and file drops.
class MainScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit MainScene(QObject *parent = nullptr);
    ~MainScene() override;

    void setMovableRange(const QSize &size);
    QRectF getWorkAreaRect() const;
    void createGrid();
    void deleteGrid();
    void showGrid();
    void hideGrid();
    QList<QGraphicsLineItem *> getGridLines() const { return m_gridLines; }

    void addGroup(const QSharedPointer<GraphicsGroup> &group);
    void removeGroup();
    bool hasGroup() const { return !m_group.isNull(); }
    QSharedPointer<GraphicsGroup> getGroup() const { return m_group; }
    void updateGroupActions();

    QList<GraphicsFlexibleFrame *> selectedFrames() const;
    // The selected frames that can join a group: pictures cannot turn, and
    // so cannot.
    QList<GraphicsFlexibleFrame *> groupableFrames() const;
    // The frames an edit acts on: the selected ones, and those the mouse
    // drag in progress has moved, resized or turned that are selected no more.
    QList<GraphicsFlexibleFrame *> editedFrames() const;
    // Frames that leave the scene and come back (undo and redo) come back to
    // their place in the stacking order, which decides what a click takes.
    FrameStacking frameStacking() const;
    // Stacks the frames of stacking that are on the scene as they stood.
    void restoreStacking(const FrameStacking &stacking);
    void selectAllFrames();
    void clearFrameSelection();

    void copySelection();
    // The copied frames that still exist.
    QList<GraphicsFlexibleFrame *> getCopiedItems() const;
    QPointF getCopiedTopLeft() const { return m_copiedTopLeft; }
    void enablePaste();
    QPointF getMenuPoint() const { return m_menuPoint; }

    // Ends the mouse drag of frames in progress, folding it as its own step:
    // the one way to it for whatever acts on the frames as drawn (the
    // scene's copy, select-all, menu, keys and focus loss, the commands, the
    // window's save and settings). Nothing happens without a drag.
    void endDrag();
    // No item keeps the mouse: the next press goes to what is under it.
    void releaseMouseGrabs();

    QMenu *getContextMenu() { return &m_menu; }
    QAction *getCopyAction() const { return m_copyAction; }
    QAction *getPasteAction() const { return m_pasteAction; }
    QAction *getDeleteAction() const { return m_deleteAction; }
    QAction *getGroupAction() const { return m_groupAction; }
    QAction *getUngroupAction() const { return m_ungroupAction; }

public slots:
    void emitPasteOnMenu();
    void sendChanged();

signals:
    void modify(bool isHead);
    // A mouse drag has ended and changed frames: the document has changed.
    void dragEnded();
    void grouped();
    void ungrouped();
    void deleted();
    void copied();
    void pastedOnMenu(QPointF pos);
    void pasted();
    void selectionChanged(QGraphicsItem *item);
    void dropFiles(QStringList files);

private slots:
    void repaintAroundWorkArea(const QList<QRectF> &rects);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

    // Runs the context menu modally at a screen position.
    virtual void runContextMenu(const QPoint &screenPos);

private:
    // A press, or the second press of a double click, with the scene's
    // default handling of it.
    void press(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling);
    // The context menu of a right press that the default handling has seen.
    void openContextMenu(QGraphicsSceneMouseEvent *event);
    // The menu's group and ungroup, for a menu opened on clicked (null: an
    // empty spot, where only paste shows) with the selection as it is now.
    void enableGroupActionsFor(GraphicsFlexibleFrame *clicked);
    QGraphicsRectItem *m_workArea;
    QList<QGraphicsLineItem *> m_gridLines;
    QSharedPointer<GraphicsGroup> m_group;
    // Frames with their serial numbers, so that frames deleted since are skipped.
    QList<QPair<GraphicsFlexibleFrame *, quint64>> m_copied;
    QPointF m_copiedTopLeft;
    QMenu m_menu;
    QAction *m_copyAction;
    QAction *m_pasteAction;
    QAction *m_deleteAction;
    QAction *m_groupAction;
    QAction *m_ungroupAction;
    QPointF m_menuPoint;
    FrameDrag *m_drag;
};

// The main work-area view with its zoom. A button pressed while the left one
// drags (the right one, middle, back, forward) is no part of the drag and
// opens no menu: neither the scene nor the rubber band sees it, until it is
// released.
class MainView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double MIN_VIEW_SIDE = 10.0;

    explicit MainView(QWidget *parent = nullptr);

    void setMainScene(MainScene *scene);
    QRectF getViewRect() const { return m_viewRect; }
    void setViewRect(const QRectF &rect) { m_viewRect = rect; }
    QRectF getSceneRect() const { return m_sceneRect; }

public slots:
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitInViewRect();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Takes a press of another button than the left one while the left one
    // is held: true when it is to be left out.
    bool leftOut(QMouseEvent *event);
    // The view's own handling of the event, with the buttons left out not held.
    void handle(QMouseEvent *event, const std::function<void(QMouseEvent *)> &viewHandling);

    QRectF m_viewRect;
    QRectF m_sceneRect;
    Qt::MouseButtons m_leftOut;
};

// The view of the positioning page: a click places the head marker and asks
// for the laser head to go there.
class MaintenanceView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit MaintenanceView(MainScene *scene, QWidget *parent = nullptr);

    void setMainScene(MainScene *scene);
    void fitInViewRect();
    QPointF getLaserPos() const;
    QGraphicsEllipseItem *getMarker() const;
    QRectF getKeptRect() const { return m_keptRect; }

public slots:
    bool movelaser(QPointF diff);
    void moveToOrigin();

signals:
    void sendPos(QPointF pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointF clampToKeptRect(const QPointF &p) const;

    QRectF m_keptRect;
    QGraphicsEllipseItem *m_marker;
    QPointer<MainScene> m_markerScene; // the marker goes when its scene goes
};

#endif // MAINSCENE_H
