#ifndef FRAMEDRAG_H
#define FRAMEDRAG_H

#include "graphics/graphicsFlexibleFrame.h"

#include <QList>
#include <QObject>

#include <functional>

class MainScene;
class QGraphicsSceneMouseEvent;

// The mouse drag of frames on the work area, from the left press that grabs
// a frame, a grip or the rotation handle to whatever ends it: the release of
// the button, a key, a command, the menu, another window taking the focus.
// The scene hands it its mouse events but the right button's press (the
// menu's); everything else ends it through the scene's one door to end().
// It ends once: every frame it moved, resized or turned is folded into its
// geometry as the drag's one undo step, and when that changed a frame,
// ended() tells so; a drag that changed nothing (a click) asks for nothing.
// Until its button is released the rest of an ended drag moves nothing.
// Other buttons pressed while the left one drags never reach it (the view
// leaves them out).
class FrameDrag : public QObject
{
    Q_OBJECT
public:
    explicit FrameDrag(MainScene *scene);

    // The frames the drag has acted on that are still on the scene.
    QList<GraphicsFlexibleFrame *> frames() const;

    // The scene's mouse events; sceneHandling runs the scene's default
    // handling of the event, where the event is the scene's to handle.
    void press(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling);
    void move(const std::function<void()> &sceneHandling);
    void release(QGraphicsSceneMouseEvent *event, const std::function<void()> &sceneHandling);

    // Ends the drag in progress; nothing happens without one.
    void end();

signals:
    // Asks for the shape-change step of the frames the gesture edits: the
    // first request of a gesture starts its step, later ones carry it on.
    void stepRequested(bool isHead);
    // A drag has ended and changed frames.
    void ended();

private:
    enum State {
        Idle,
        Dragging,
        // Ended before its button was released.
        Spent
    };
    struct Touched {
        GraphicsFlexibleFrame *frame;
        quint64 serial;
        ST_ITEM_SHAPE start;
    };

    // Remembers the frames a drag moves now: the one it holds and the selection.
    void noteMoved();
    void note(GraphicsFlexibleFrame *frame);
    // Folds what the mouse did to the edited frames into their geometry,
    // asking for the step when that changes them; true when a frame the drag
    // touched changed.
    bool fold();
    bool touchedChanged() const;

    MainScene *m_scene;
    State m_state;
    QList<Touched> m_touched;
    // Whether the gesture's step has been asked for (its first move has come).
    bool m_stepAsked;
};

#endif // FRAMEDRAG_H
