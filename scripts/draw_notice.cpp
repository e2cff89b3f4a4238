// Draws the pictures of the companion-application notice: a plain sketch of a
// design application's window with a headline, once in English and once in
// Japanese, 1280 x 960 each. Built and run by scripts/draw_notice.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {
// The horizontal layout follows W: the band, the headline boxes and the window, which is W - 180 =
// 1100 wide. H sets only the height of the image. The vertical positions are fixed numbers, and
// the window's own edge ends at 899.
const int W = 1280;
const int H = 960;

const QColor INK(0x2b, 0x3a, 0x4f);
const QColor ACCENT(0x58, 0x74, 0x99);
const QColor WARM(0xe0, 0x8a, 0x3c);
const QColor PANEL(0xee, 0xf1, 0xf5);
const QColor LINE(0xc9, 0xd1, 0xdc);

// main fills this by position, and nearly every field is a plain QString, so swapping two fields
// here still compiles but puts the words in the wrong places.
struct Texts {
    QString headline;
    QString subline;
    QString menu[4];
    QString panelTitle;
    // Drawn by index in a loop of four, and the first row gets the WARM bar. A different count
    // here needs the loop in drawPicture changed too.
    QString panelRows[4];
    QString exportButton;
};

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed layout whatever
// resolution the image reports.
QFont font(const QString &family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The stylised bird of the canvas: a few straight strokes, wings spread.
QPainterPath bird(const QPointF &c, qreal s)
{
    // The outline runs from the left wing tip over the head to the right tip, then down round the
    // tail. All offsets are multiples of s from c, with y growing downwards. For s = 110 the bird
    // is 352 wide and 154 high, from 49.5 above c to 104.5 below it.
    QPainterPath p;
    p.moveTo(c + QPointF(-1.6 * s, -0.35 * s));
    p.lineTo(c + QPointF(-0.35 * s, -0.05 * s));
    p.lineTo(c + QPointF(0, -0.45 * s));
    p.lineTo(c + QPointF(0.35 * s, -0.05 * s));
    p.lineTo(c + QPointF(1.6 * s, -0.35 * s));
    p.lineTo(c + QPointF(0.3 * s, 0.3 * s));
    p.lineTo(c + QPointF(0.12 * s, 0.95 * s));
    p.lineTo(c + QPointF(-0.12 * s, 0.95 * s));
    p.lineTo(c + QPointF(-0.3 * s, 0.3 * s));
    p.closeSubpath();
    return p;
}

// Paints from back to front, so later shapes cover earlier ones and the order of the blocks
// matters. Each part takes its place from one before it: window, title bar, menu line, tools,
// properties, canvas. Pen, brush and font stay set on the painter until changed, so a moved block
// must bring its own settings along.
void drawPicture(const QString &path, const QString &family, const Texts &t)
{
    QImage img(W, H, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Headline band.
    QLinearGradient band(0, 0, W, 0);
    band.setColorAt(0, QColor(0xf3, 0xf6, 0xfa));
    band.setColorAt(1, QColor(0xe3, 0xea, 0xf3));
    p.fillRect(0, 0, W, 220, band);
    p.setPen(INK);
    p.setFont(font(family, 60, true));
    // Centring over the full width of the picture lets headlines of different lengths in the two
    // languages share one box.
    p.drawText(QRect(0, 34, W, 90), Qt::AlignCenter, t.headline);
    p.setPen(ACCENT);
    p.setFont(font(family, 32));
    p.drawText(QRect(0, 124, W, 60), Qt::AlignCenter, t.subline);

    // The application window.
    const QRect win(90, 260, W - 180, 640);
    p.setPen(Qt::NoPen);
    // The shadow is the window's shape in faint black (alpha 28 of 255), moved down 10 pixels. It
    // has to come before the white window, which then leaves only its lower edge showing.
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(win.translated(0, 10), 14, 14);
    p.setBrush(Qt::white);
    p.setPen(QPen(LINE, 2));
    p.drawRoundedRect(win, 14, 14);

    // Title bar with its three round buttons and the name.
    const QRect bar(win.left(), win.top(), win.width(), 56);
    QPainterPath barPath;
    // The rounded rectangle and the plain one below overlap. With the default odd-even rule the
    // overlap would stay unfilled; the winding rule fills both as one shape.
    barPath.setFillRule(Qt::WindingFill);
    barPath.addRoundedRect(bar, 14, 14);
    // Squares off the lower half of the bar, so that only its top corners are round and it meets
    // the menu line with a straight edge.
    barPath.addRect(bar.adjusted(0, 28, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(ACCENT);
    p.drawPath(barPath);
    for (int i = 0; i < 3; ++i) {
        // The buttons fade from left to right, with alpha 150, 120 and 90.
        p.setBrush(QColor(255, 255, 255, 150 - 30 * i));
        // QRect::center rounds down: for a bar from 260 to 315 it gives 287, and the added 1
        // brings the circles to the true middle, 288.
        p.drawEllipse(QPointF(bar.left() + 32 + 28 * i, bar.center().y() + 1), 8, 8);
    }
    p.setPen(Qt::white);
    p.setFont(font(family, 26, true));
    p.drawText(bar, Qt::AlignCenter, QStringLiteral("Bramwise Kestrin"));

    // Menu line.
    const int menuTop = bar.bottom() + 1;
    // Two pixels are left free on each side so that the strip does not paint over the window's
    // outline.
    p.fillRect(QRect(win.left() + 2, menuTop, win.width() - 4, 44), PANEL);
    p.setPen(INK);
    p.setFont(font(family, 22));
    int x = win.left() + 30;
    for (const QString &m : t.menu) {
        p.drawText(QRect(x, menuTop, 200, 44), Qt::AlignVCenter | Qt::AlignLeft, m);
        // Steps by the measured width of the label plus 48, so the gaps stay even in either
        // language. The metrics are those of the painter's current font, which must therefore be
        // set before the loop.
        x += p.fontMetrics().horizontalAdvance(m) + 48;
    }

    // Tool palette on the left: pen, rectangle, circle, text, star.
    const QRect tools(win.left() + 2, menuTop + 44, 92, win.bottom() - menuTop - 46);
    // The palette starts at 360, under the menu line, and is 537 high, which ends it at 896, just
    // inside the window's lower edge at 899.
    p.fillRect(tools, PANEL);
    p.setPen(QPen(LINE, 2));
    p.drawLine(tools.topRight(), tools.bottomRight());
    for (int i = 0; i < 5; ++i) {
        // Cells are 56 square and 86 apart, leaving 30 between them. The fifth ends at 784, well
        // inside the palette.
        const QRectF cell(tools.left() + 18, tools.top() + 24 + 86 * i, 56, 56);
        p.setPen(Qt::NoPen);
        // The rectangle tool is tinted as if it were the selected one.
        p.setBrush(i == 1 ? QColor(0xd5, 0xdf, 0xec) : Qt::white);
        p.drawRoundedRect(cell, 8, 8);
        p.setPen(QPen(INK, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The symbols get the inner 28 x 28 of the cell; the letter is centred in the whole cell
        // instead.
        const QRectF in = cell.adjusted(14, 14, -14, -14);
        switch (i) {
        case 0:
            p.drawLine(in.bottomLeft(), in.topRight());
            break;
        case 1:
            p.drawRect(in);
            break;
        case 2:
            p.drawEllipse(in);
            break;
        case 3:
            p.setFont(font(family, 30, true));
            p.drawText(cell, Qt::AlignCenter, QStringLiteral("T"));
            break;
        default: {
            QPolygonF star;
            for (int k = 0; k < 10; ++k) {
                // Even corners are the points of the star and odd ones the notches between them:
                // radii of 15.4 and 6.16 for the 28 pixel box.
                const qreal r = (k % 2) ? in.width() * 0.22 : in.width() * 0.55;
                // Starts at -90 degrees, which is straight up because y grows downwards, and turns
                // 36 degrees for each of the ten corners.
                const qreal a = -3.14159265358979 / 2 + k * 3.14159265358979 / 5;
                star << in.center() + QPointF(r * std::cos(a), r * std::sin(a));
            }
            p.drawPolygon(star);
        }
        }
    }

    // Property panel on the right.
    const QRect props(win.right() - 300, menuTop + 44, 298, tools.height());
    p.fillRect(props, PANEL);
    p.setPen(QPen(LINE, 2));
    p.drawLine(props.topLeft(), props.bottomLeft());
    p.setPen(INK);
    p.setFont(font(family, 24, true));
    p.drawText(QRect(props.left() + 24, props.top() + 18, 260, 40), Qt::AlignVCenter, t.panelTitle);
    p.setFont(font(family, 21));
    for (int i = 0; i < 4; ++i) {
        const int y = props.top() + 78 + 62 * i;
        p.setPen(INK);
        p.drawText(QRect(props.left() + 24, y, 120, 40), Qt::AlignVCenter, t.panelRows[i]);
        p.setPen(QPen(LINE, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRect(props.left() + 150, y + 2, 120, 36), 6, 6);
        p.setBrush(i == 0 ? WARM : ACCENT);
        p.setPen(Qt::NoPen);
        // The bars are 38, 56, 74 and 92 wide. The longest ends 102 into its field, so it stays
        // within the 120 available.
        p.drawRoundedRect(QRect(props.left() + 160, y + 14, 20 + 18 * (i + 1), 12), 6, 6);
    }
    // Placed from the bottom of the panel, so it does not move when the rows above are changed.
    const QRect exportButton(props.left() + 24, props.bottom() - 84, 250, 56);
    p.setBrush(WARM);
    p.drawRoundedRect(exportButton, 8, 8);
    p.setPen(Qt::white);
    p.setFont(font(family, 22, true));
    p.drawText(exportButton, Qt::AlignCenter, t.exportButton);

    // Canvas: a dotted work area holding the bird, a frame and a line of text.
    const QRect canvas(tools.right() + 30, tools.top() + 28, props.left() - tools.right() - 60, tools.height() - 56);
    p.setPen(QPen(LINE, 2, Qt::DashLine));
    p.setBrush(QColor(0xfb, 0xfc, 0xfd));
    p.drawRect(canvas);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe6, 0xea, 0xf0));
    // Dots start 30 in from the canvas edge and repeat every 40, which gives 16 columns and 12
    // rows on this 646 x 481 canvas. They are drawn before the bird and the text, so the bird's
    // fill hides those under it.
    for (int gx = canvas.left() + 30; gx < canvas.right(); gx += 40)
        for (int gy = canvas.top() + 30; gy < canvas.bottom(); gy += 40)
            p.drawEllipse(QPointF(gx, gy), 2, 2);

    const QPointF c(canvas.center().x(), canvas.top() + 190);
    p.setPen(QPen(INK, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf6, 0xe3, 0xcf));
    p.drawPath(bird(c, 110));
    p.setPen(QPen(WARM, 3, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The ellipse is centred 20 below the bird's origin because the tail reaches further down than
    // the head reaches up. Its lowest point, 748, just touches the top of the text frame.
    p.drawEllipse(c + QPointF(0, 20), 220, 150);

    const QRect label(canvas.left() + 70, canvas.bottom() - 120, canvas.width() - 140, 70);
    p.setPen(QPen(ACCENT, 3));
    p.drawRect(label);
    p.setPen(INK);
    p.setFont(font(family, 34, true));
    p.drawText(label, Qt::AlignCenter, QStringLiteral("KESTRIN"));
    // Selection handles on the text frame.
    p.setPen(QPen(ACCENT, 2));
    p.setBrush(Qt::white);
    // Each handle is a 12 pixel square centred on a corner, filled white to cover the frame's line
    // there.
    for (const QPoint &h : {label.topLeft(), label.topRight(), label.bottomLeft(), label.bottomRight()})
        p.drawRect(QRect(h - QPoint(6, 6), QSize(12, 12)));

    // Painting has to be finished before the image is written, so the painter is ended here rather
    // than at the end of the function.
    p.end();
    if (!img.save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}
} // namespace

int main(int argc, char **argv)
{
    // Fonts and text drawing need the application object, so it comes first. It also removes Qt's
    // own options from argc and argv, so the check below counts only the program's arguments.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_notice OUTPUT_DIR JAPANESE_FONT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    if (id < 0) {
        std::fprintf(stderr, "cannot load the font %s\n", argv[2]);
        return 1;
    }
    // The painter selects fonts by family name, not by file, so the name is taken from the font
    // just loaded. The English picture uses an installed family instead.
    const QString japanese = QFontDatabase::applicationFontFamilies(id).value(0);

    const Texts english = {
        QStringLiteral("Design it. Then laser it."),
        QStringLiteral("Bramwise Kestrin: shapes and text, ready for KORVEX Desktop"),
        {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Shape"), QStringLiteral("View")},
        QStringLiteral("Properties"),
        {QStringLiteral("Stroke"), QStringLiteral("Fill"), QStringLiteral("Width"), QStringLiteral("Height")},
        QStringLiteral("Send to laser"),
    };
    const Texts japaneseTexts = {
        QStringLiteral("デザインして、そのままレーザー加工へ"),
        QStringLiteral("Bramwise Kestrin で図形と文字を描き、KORVEX Desktop へ"),
        {QStringLiteral("ファイル"), QStringLiteral("編集"), QStringLiteral("図形"), QStringLiteral("表示")},
        QStringLiteral("プロパティ"),
        {QStringLiteral("線"), QStringLiteral("塗り"), QStringLiteral("幅"), QStringLiteral("高さ")},
        QStringLiteral("レーザーへ送る"),
    };
    drawPicture(out + QStringLiteral("/BramwiseKestrin_en.png"), QStringLiteral("DejaVu Sans"), english);
    drawPicture(out + QStringLiteral("/BramwiseKestrin_jp.png"), japanese, japaneseTexts);
    return 0;
}
