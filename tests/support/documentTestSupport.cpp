/*
 * Makes small, predictable inputs for document tests (SVG, PNG and DXF drawings and the JSON of a
 * raster item), measures the G-code that comes out, and plays mouse gestures on a scene. The
 * makers are independent of each other and keep no state. SceneMouse does keep state: a press
 * records the start point, button and modifiers, later events reuse them, and a release clears the
 * button and modifiers. A gesture therefore has to begin with a press.
 */
#include "documentTestSupport.h"

#include "common/colorParam.h"
#include "rasterFixtures.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TestSupport {

QByteArray FakeParser::getSvgData() const
{
    // arg replaces every occurrence of its placeholder, so the size, the view box and the black
    // rectangle share the same two numbers and the rectangle fills the drawing exactly.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\"><rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" "
                          "fill=\"black\"/></svg>")
        .arg(m_width)
        .arg(m_height)
        .toUtf8();
}

QString writePng(const QString &dir, const QString &fileName, int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // The format has an alpha channel, so a transparent colour gives a transparent picture.
    image.fill(color);
    const QString path = dir + QLatin1Char('/') + fileName;
    image.save(path, "PNG");
    return path;
}

// The view box repeats the size given in mm, so one user unit is 1 mm and the red outline measures
// widthMm x heightMm. Returns an empty string when the file cannot be opened.
QString writeDrawing(const QString &dir, const QString &fileName, double widthMm, double heightMm)
{
    const QString w = QString::number(widthMm, 'g', 10);
    const QString h = QString::number(heightMm, 'g', 10);
    QFile file(dir + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                              "viewBox=\"0 0 %1 %2\"><rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" "
                              "stroke=\"#ff0000\" fill=\"none\"/></svg>")
                   .arg(w, h)
                   .toUtf8());
    return file.fileName();
}

QRectF cutBounds(const QStringList &gcode)
{
    // Accepts G0, G1, G00 and G01, but only with X and Y directly after. Travel moves count as
    // well as cuts, and moves along a single axis are passed over.
    static const QRegularExpression move(QStringLiteral("G0?[01]X(-?[0-9.]+)Y(-?[0-9.]+)"));
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const QString &text : gcode) {
        QRegularExpressionMatchIterator it = move.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const double x = m.captured(1).toDouble();
            const double y = m.captured(2).toDouble();
            // The first point sets all four edges, so the starting zeros never widen the box.
            // G0X5Y5 and G1X15Y25 give left 5, top 5, width 10 and height 20. Top is the smallest
            // Y.
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x) : x;
            top = any ? std::min(top, y) : y;
            bottom = any ? std::max(bottom, y) : y;
            any = true;
        }
    }
    return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

bool sameBox(const QRectF &a, const QRectF &b, double tolerance)
{
    // Compares the four edges rather than position and size, so each edge may be off by the
    // tolerance itself, inclusive.
    return std::fabs(a.left() - b.left()) <= tolerance && std::fabs(a.right() - b.right()) <= tolerance
           && std::fabs(a.top() - b.top()) <= tolerance && std::fabs(a.bottom() - b.bottom()) <= tolerance;
}

QByteArray triangleDxf()
{
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n";
    // The first corner is repeated at the end, so three lines from point i to i + 1 close the
    // triangle.
    const double pts[4][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        // DXF alternates group codes and values: 10 and 20 hold the start of the line, 11 and 21
        // its end, 8 the layer and 62 the colour.
        text += QStringLiteral("  0\nLINE\n  8\n0\n 62\n1\n 10\n%1\n 20\n%2\n 30\n0.0\n 11\n%3\n 21\n%4\n 31\n0.0\n")
                    .arg(pts[i][0], 0, 'f', 1)
                    .arg(pts[i][1], 0, 'f', 1)
                    .arg(pts[i + 1][0], 0, 'f', 1)
                    .arg(pts[i + 1][1], 0, 'f', 1)
                    .toLatin1();
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// w and h are the pixels of the black picture, while geometry is where and how large it is placed.
// The two are independent, so a 10 x 10 picture can be stretched to 40 x 20.
QJsonObject rasterItemObject(const QString &name, const QRectF &geometry, double angle, int w,
                             int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QJsonObject obj;
    obj.insert(QStringLiteral("ImageName"), name);
    obj.insert(QStringLiteral("ImageType"), 1);
    obj.insert(QStringLiteral("ImageExtention"), QStringLiteral("png"));
    obj.insert(QStringLiteral("ImageData"), rasterImageData(image));
    obj.insert(QStringLiteral("PosX"), geometry.x());
    obj.insert(QStringLiteral("PosY"), geometry.y());
    obj.insert(QStringLiteral("Width"), geometry.width());
    obj.insert(QStringLiteral("Height"), geometry.height());
    obj.insert(QStringLiteral("Rotation"), angle);
    QJsonObject param;
    // A default ColorParam supplies the single entry of the parameter array.
    ColorParam().writeJson(param);
    obj.insert(QStringLiteral("DetailPAth"), QJsonArray{param});
    return obj;
}

void SceneMouse::send(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(pos);
    e.setScreenPos(pos.toPoint());
    // Still the position of the previous event: m_last moves on only after sending, so a handler
    // can work out how far the mouse went.
    e.setLastScenePos(m_last);
    e.setLastScreenPos(m_last.toPoint());
    // The press position is given for all three buttons, so it can be looked up whichever one
    // started the gesture.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        e.setButtonDownScenePos(b, m_down);
        e.setButtonDownScreenPos(b, m_down.toPoint());
    }
    e.setButton(button);
    e.setButtons(buttons);
    e.setModifiers(m_modifiers);
    e.setAccepted(false);
    QApplication::sendEvent(m_scene, &e);
    m_last = pos;
}

void SceneMouse::press(const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    m_down = pos;
    // Makes the press itself report no movement from an earlier gesture.
    m_last = pos;
    m_button = button;
    m_modifiers = modifiers;
    send(QEvent::GraphicsSceneMousePress, pos, button, button);
}

void SceneMouse::move(const QPointF &pos)
{
    // A move has no button of its own; the held one appears only in the set of buttons. After a
    // release that set is empty, which makes the move a hover.
    send(QEvent::GraphicsSceneMouseMove, pos, Qt::NoButton, m_button);
}

void SceneMouse::release(const QPointF &pos)
{
    send(QEvent::GraphicsSceneMouseRelease, pos, m_button, Qt::NoButton);
    // Cleared only after sending, because the release event still carries the button and the
    // modifiers.
    m_button = Qt::NoButton;
    m_modifiers = Qt::NoModifier;
}

void SceneMouse::drag(const QPointF &from, const QPointF &to, int steps)
{
    press(from);
    // From 0 to 10 in 4 steps the moves go to 2.5, 5, 7.5 and 10, so the last one is already at
    // the end point. With 0 steps there is only a press and a release.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * (double(i) / steps));
    release(to);
}

} // namespace TestSupport
