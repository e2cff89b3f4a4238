#ifndef SIZEGRIP_H
#define SIZEGRIP_H

#include "graphics/graphicsFlexibleFrame.h"

#include <QGraphicsRectItem>

// Where a grip sits on its frame: bit 1 top, 2 right, 4 bottom, 8 left;
// 0 is the rotation handle above the top edge.
enum EN_GRIP_POSITION {
    GRIP_ROTATE = 0,
    GRIP_TOP = 1,
    GRIP_RIGHT = 2,
    GRIP_TOP_RIGHT = 3,
    GRIP_BOTTOM = 4,
    GRIP_BOTTOM_RIGHT = 6,
    GRIP_LEFT = 8,
    GRIP_TOP_LEFT = 9,
    GRIP_BOTTOM_LEFT = 12
};

// A 10 x 10 pixel handle on a frame that resizes or rotates it while dragged
// with the left button. It never moves by itself and is never selected: the
// frame keeps the selection.
class SizeGrip : public QGraphicsRectItem
{
public:
    SizeGrip(int code, GraphicsFlexibleFrame *frame);
    ~SizeGrip() override;

    int type() const override { return ITEM_TYPE_SIZE_GRIP; }
    int getCode() const { return m_code; }
    GraphicsFlexibleFrame *getFrame() const { return m_frame; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int m_code;
    GraphicsFlexibleFrame *m_frame;
};

#endif // SIZEGRIP_H
