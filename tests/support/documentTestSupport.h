#ifndef DOCUMENTTESTSUPPORT_H
#define DOCUMENTTESTSUPPORT_H

#include "transfer/parserCore.h"

#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QGraphicsScene;

namespace TestSupport {

// A parser that only draws a rectangle of a given size, for frame tests that
// need no real artwork. Its px are millimetres when dpi is 25.4.
class FakeParser : public ParserCore
{
public:
    FakeParser(qreal width, qreal height, qreal dpi = 25.4, int type = IMAGE_TYPE_VECTOR)
        : m_width(width), m_height(height), m_dpi(dpi), m_type(type) {}
    QPointF getOrigin() const override { return QPointF(); }
    QByteArray getSvgData() const override;
    int readData(const QJsonObject &) override { return 0; }
    void writeData(QJsonObject &) const override {}
    bool loadFile(const QString &) override { return true; }
    QList<QColor> getColors() const override { return {QColor(Qt::black)}; }
    QStringList createGCode(qreal, qreal, qreal, qreal, qreal, qreal,
                            const QList<ColorParam *> &) const override { return {}; }
    QSizeF getSize() const override { return QSizeF(m_width, m_height); }
    qreal getDpi() const override { return m_dpi; }
    int getType() const override { return m_type; }

private:
    qreal m_width;
    qreal m_height;
    qreal m_dpi;
    int m_type;
};

// Writes a w x h px PNG of one colour into dir and returns its path.
QString writePng(const QString &dir, const QString &fileName, int w, int h,
                 const QColor &color = QColor(Qt::black));

// A DXF file of a right triangle, 30 x 20 mm, three lines in colour 1.
QByteArray triangleDxf();

// The project object of a raster item of w x h black px placed at geometry.
QJsonObject rasterItemObject(const QString &name, const QRectF &geometry, double angle = 0,
                             int w = 30, int h = 20);

// An SVG drawing file in dir: the outline of a width x height mm rectangle.
QString writeDrawing(const QString &dir, const QString &fileName, double widthMm, double heightMm);

// The box of the points a vector job's moves (G0 and G1) go to, in
// work-area mm; null without a move.
QRectF cutBounds(const QStringList &gcode);

// Whether two boxes agree to within tolerance on every edge.
bool sameBox(const QRectF &a, const QRectF &b, double tolerance);

// Sends mouse events straight to a scene, as a view would, remembering the
// press position and the last position for the drag.
class SceneMouse
{
public:
    explicit SceneMouse(QGraphicsScene *scene) : m_scene(scene) {}
    void press(const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void move(const QPointF &pos);
    void release(const QPointF &pos);
    // Press, the moves in equal steps, release.
    void drag(const QPointF &from, const QPointF &to, int steps = 1);

private:
    void send(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
              Qt::MouseButtons buttons);

    QGraphicsScene *m_scene;
    QPointF m_down;
    QPointF m_last;
    Qt::MouseButton m_button = Qt::NoButton;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

} // namespace TestSupport

#endif // DOCUMENTTESTSUPPORT_H
