// Draws the program's desktop icon: a laser head over a work bed, its beam
// ending in a glowing spot at the end of a cut path. Written at the sizes of
// the freedesktop hicolor theme into packaging/linux/icons/.
// Built and run by scripts/draw_app_icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Drawn on a 256-unit square, scaled to the size asked for.
void draw(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);

    // Plate: a rounded square in dark teal.
    QLinearGradient plate(0, 0, 0, 256);
    plate.setColorAt(0, QColor(0x1f, 0x4e, 0x5a));
    plate.setColorAt(1, QColor(0x12, 0x2e, 0x36));
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // Work bed in perspective, with a faint grid.
    const QPolygonF bed({QPointF(40, 206), QPointF(216, 206), QPointF(190, 150), QPointF(66, 150)});
    p.setBrush(QColor(0xd9, 0xc7, 0xa3));
    p.drawPolygon(bed);
    p.setPen(QPen(QColor(0xb8, 0xa3, 0x7c), 2));
    for (int i = 1; i < 4; ++i) {
        const qreal t = i / 4.0;
        p.drawLine(QPointF(40 + 26 * t, 206 - 56 * t), QPointF(216 - 26 * t, 206 - 56 * t));
        p.drawLine(QPointF(40 + 176 * t, 206), QPointF(66 + 124 * t, 150));
    }

    // The cut so far: a wave across the bed, ending under the beam.
    QPainterPath cut(QPointF(70, 192));
    cut.cubicTo(QPointF(92, 160), QPointF(112, 196), QPointF(132, 176));
    p.setPen(QPen(QColor(0x3b, 0x25, 0x1a), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cut);

    // Beam from the nozzle to the spot.
    const QPointF spot(132, 176);
    QLinearGradient beam(0, 92, 0, 176);
    beam.setColorAt(0, QColor(255, 80, 60, 120));
    beam.setColorAt(1, QColor(255, 60, 40, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(beam);
    p.drawPolygon(QPolygonF({QPointF(127, 96), QPointF(137, 96), QPointF(134, 176), QPointF(130, 176)}));

    QRadialGradient glow(spot, 26);
    glow.setColorAt(0, QColor(255, 255, 220, 255));
    glow.setColorAt(0.25, QColor(255, 190, 80, 230));
    glow.setColorAt(1, QColor(255, 90, 40, 0));
    p.setBrush(glow);
    p.drawEllipse(spot, 26, 26);

    // Laser head on its rail.
    p.setBrush(QColor(0x9e, 0xb4, 0xbb));
    p.drawRoundedRect(QRectF(36, 44, 184, 16), 8, 8);
    QLinearGradient head(100, 0, 164, 0);
    head.setColorAt(0, QColor(0xf2, 0xf5, 0xf6));
    head.setColorAt(1, QColor(0xb9, 0xc6, 0xca));
    p.setBrush(head);
    p.drawRoundedRect(QRectF(104, 34, 56, 46), 10, 10);
    p.setBrush(QColor(0x55, 0x6b, 0x72));
    p.drawPolygon(QPolygonF({QPointF(118, 80), QPointF(146, 80), QPointF(137, 98), QPointF(127, 98)}));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_app_icon OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(size / 256.0, size / 256.0);
            draw(p);
        }
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        QDir().mkpath(dir);
        if (!image.save(dir + QStringLiteral("/korvex-desktop.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
