#ifndef GRAPHICSFLEXIBLEFRAME_H
#define GRAPHICSFLEXIBLEFRAME_H

#include <QGraphicsRectItem>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>

class ItemInfo;
class ParserCore;

// Item type numbers by which the scene, the commands and the panels tell the
// program's items apart.
enum EN_ITEM_TYPE {
    ITEM_TYPE_VECTOR_IMAGE = QGraphicsItem::UserType + 2,
    ITEM_TYPE_FLEXIBLE_FRAME = QGraphicsItem::UserType + 10,
    ITEM_TYPE_SIZE_GRIP = QGraphicsItem::UserType + 11
};

// Geometry and angle of a frame: top-left corner of the unrotated frame and its
// size in mm, rotation about the centre in degrees.
struct ST_ITEM_SHAPE {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double angle = 0;
};

// The frame around one item (or around a group) on the scene. It holds the
// placement in mm and degrees and turns it into the item transform
// S x R: scale to size and move to position, then rotate about the centre.
class GraphicsFlexibleFrame : public QGraphicsRectItem
{
public:
    // Smallest side a resize leaves, in mm.
    static constexpr double MIN_SIZE = 0.01;
    // Smallest side a frame takes from its preview, in mm.
    static constexpr double MIN_PREVIEW_SIZE = 5.0;

    explicit GraphicsFlexibleFrame(QGraphicsItem *item = nullptr);
    ~GraphicsFlexibleFrame() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return ITEM_TYPE_FLEXIBLE_FRAME; }

    void setItem(QGraphicsItem *item);
    void attachItem(QGraphicsItem *item);
    QGraphicsItem *getItem() const { return m_item; }

    void addToScene(QGraphicsScene *scene);
    void removeFromScene(QGraphicsScene *scene);

    void applyTransform();
    // The item transform applyTransform gives a frame of this base rect with
    // this geometry, turned about this centre.
    static QTransform transformFor(const ST_ITEM_SHAPE &shape, const QRectF &baseRect, const QPointF &centre);
    // Called at the end of every applyTransform (a group's preview copies
    // follow its frame); an empty function for none.
    void setTransformFollower(const std::function<void()> &follower) { m_follower = follower; }
    void updateCenter();
    void updateScale();
    void savePrevRect();
    void savePrevAngle();
    void updatePosFromScene();
    // Whether a mouse drag left the frame drawn other than its fields say at
    // rest: moved by its pos, or turned about a centre its geometry no
    // longer has (a grip resize while turned).
    bool hasDragToFold() const;

    void resizeTop(double y);
    void resizeRight(double x);
    void resizeBottom(double y);
    void resizeLeft(double x);
    void resizeTopLeft(const QPointF &p);
    void resizeTopRight(const QPointF &p);
    void resizeBottomRight(const QPointF &p);
    void resizeBottomLeft(const QPointF &p);
    void rotateByDrag(const QPointF &prev, const QPointF &next);

    QPointF unrotateVector(const QPointF &v) const;
    QPointF gripPosition(int code) const;
    void resetToOriginalSize();
    void setGeometry(const QPointF &center, double scaleX, double scaleY, double angleChange);
    QPointF mapOffsetToScene(const QPointF &p) const;

    double transformM11() const { return transform().m11(); }
    double transformM12() const { return transform().m12(); }
    double transformM21() const { return transform().m21(); }
    double transformM22() const { return transform().m22(); }
    double transformDx() const { return transform().dx(); }
    double transformDy() const { return transform().dy(); }

    void disableRotation();
    bool isRotationDisabled() const { return m_rotationDisabled; }

    void reloadImage(ParserCore *parser);

    // Geometry in scene mm, read and written directly; nothing is recomputed.
    double getPosX() const { return m_x; }
    double getPosY() const { return m_y; }
    double getWidth() const { return m_width; }
    double getHeight() const { return m_height; }
    double getAngle() const { return m_angle; }
    void setPosX(double v) { m_x = v; }
    void setPosY(double v) { m_y = v; }
    void setWidth(double v) { m_width = v; }
    void setHeight(double v) { m_height = v; }
    void setAngle(double v) { m_angle = v; }
    double getPrevPosX() const { return m_prevX; }
    double getPrevPosY() const { return m_prevY; }
    double getPrevWidth() const { return m_prevWidth; }
    double getPrevHeight() const { return m_prevHeight; }
    double getPrevAngle() const { return m_prevAngle; }
    ST_ITEM_SHAPE getShape() const;
    ST_ITEM_SHAPE getPrevShape() const;
    void setShape(const ST_ITEM_SHAPE &shape);
    // Shapes that differ only in the last bits count as the same: folding a
    // drag recomputes the position from the bounding rect.
    static bool sameShape(const ST_ITEM_SHAPE &a, const ST_ITEM_SHAPE &b);
    QRectF getGeometryRect() const { return QRectF(m_x, m_y, m_width, m_height); }

    double getScaleX() const { return m_scaleX; }
    double getScaleY() const { return m_scaleY; }
    QPointF getCenter() const { return m_center; }
    void setCenter(const QPointF &c) { m_center = c; }
    QRectF getBaseRect() const { return m_baseRect; }
    QPointF getGroupOffset() const { return m_groupOffset; }
    ItemInfo *getOwner() const { return m_owner; }
    void setOwner(ItemInfo *owner) { m_owner = owner; }

    // The frame an item belongs to: itself, or the frame its grip, preview or
    // group copy sits on; null for any other item.
    static GraphicsFlexibleFrame *frameOf(QGraphicsItem *item);

    // Whether the frame at this address is the one that had this serial number;
    // lets holders of frame pointers (the scene's copy list) skip deleted frames.
    quint64 serial() const { return m_serial; }
    static bool isAlive(const GraphicsFlexibleFrame *frame, quint64 serial);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void updateGripPositions();
    static QTransform scaleAndMove(double scaleX, double scaleY, double x, double y);
    static QTransform turnAbout(const QPointF &centre, double angle);
    // Keeps both sides positive after a resize step; movedLeft/movedTop tell
    // which edges the step dragged, so that the opposite ones stay in place.
    void applyMinimumSize(bool movedLeft, bool movedTop);

    QGraphicsItem *m_item;
    QRectF m_baseRect;
    double m_x;
    double m_y;
    double m_width;
    double m_height;
    double m_prevX;
    double m_prevY;
    double m_prevWidth;
    double m_prevHeight;
    double m_scaleX;
    double m_scaleY;
    double m_angle;
    double m_prevAngle;
    QPointF m_center;
    QTransform m_scaleTransform;
    QTransform m_rotateTransform;
    ItemInfo *m_owner;
    QPointF m_groupOffset;
    bool m_rotationDisabled;
    quint64 m_serial;
    std::function<void()> m_follower;
};

#endif // GRAPHICSFLEXIBLEFRAME_H
