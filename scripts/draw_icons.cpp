// Draws the program's icons from Debian's Material Design icon font
// (fonts-material-design-icons-iconfont), and the spin arrows pixel by pixel,
// into app/src/ui/resource/icon/.
// Built and run by scripts/draw_icons.
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {
const char *const FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char *const CODEPOINTS = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

struct Icon {
    const char *file;
    const char *glyph; // the font's name of the glyph drawn
    QRgb color;
    int size;
};

const QRgb BLACK = qRgba(0, 0, 0, 0xde);   // the icon set's own "black" (87 %)
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb GREY = qRgb(0x66, 0x66, 0x66);
const QRgb LIGHT = qRgb(0xbd, 0xbd, 0xbd);

const Icon ICONS[] = {
    {"ic_insert_drive_file_black_24dp.png", "insert_drive_file", BLACK, 24},
    {"ic_save_black_24dp.png", "save", BLACK, 24},
    {"ic_style_black_24dp.png", "style", BLACK, 24},
    {"ic_import_contacts_black_24dp.png", "import_contacts", BLACK, 24},
    {"forum.png", "forum", BLACK, 24},
    {"ic_subject_black_24dp.png", "subject", BLACK, 24},
    {"Import.png", "add_photo_alternate", BLACK, 24},
    {"ic_photo_library_black_24dp.png", "photo_library", BLACK, 24},
    {"ic_content_copy_black_24dp.png", "content_copy", BLACK, 24},
    {"ic_content_paste_black_24dp.png", "content_paste", BLACK, 24},
    {"ic_delete_black_24dp.png", "delete", BLACK, 24},
    {"ic_undo_black_24dp.png", "undo", BLACK, 24},
    {"ic_redo_black_24dp.png", "redo", BLACK, 24},
    {"ic_zoom_in_black_24dp.png", "zoom_in", BLACK, 24},
    {"ic_zoom_out_black_24dp.png", "zoom_out", BLACK, 24},
    {"ic_zoom_out_map_black_24dp.png", "zoom_out_map", BLACK, 24},
    {"ic_border_clear_black_24dp.png", "border_clear", BLACK, 24},
    {"ic_border_all_black_24dp.png", "border_all", BLACK, 24},
    {"ReturnToOrigin.png", "home", WHITE, 24},
    {"ic_place_white_24dp.png", "place", WHITE, 24},
    {"ic_settings_overscan_white_24dp.png", "settings_overscan", WHITE, 24},
    {"ic_play_arrow_white_24dp.png", "play_arrow", WHITE, 24},
    {"ic_stop_white_24dp.png", "stop", WHITE, 24},
    {"ic_pause_white_24dp.png", "pause", WHITE, 24},
    {"ic_access_time_24px.png", "access_time", BLACK, 24},
    {"ic_arrow_back_white_24dp.png", "arrow_back", WHITE, 24},
    {"ic_arrow_upward_white_24dp.png", "arrow_upward", WHITE, 24},
    {"ic_arrow_forward_white_24dp.png", "arrow_forward", WHITE, 24},
    {"ic_arrow_downward_white_24dp.png", "arrow_downward", WHITE, 24},
    {"ic_expand_less_white_24dp.png", "expand_less", WHITE, 24},
    {"ic_expand_more_white_24dp.png", "expand_more", WHITE, 24},
    {"ic_lock_black_18dp.png", "lock", BLACK, 18},
    {"ic_lock_open_black_18dp.png", "lock_open", BLACK, 18},
    {"menu-indicator.png", "arrow_drop_down", GREY, 16},
    {"menu-indicator_disabled.png", "arrow_drop_down", LIGHT, 16},
};

// The spin boxes' arrows, drawn pixel by pixel: a glyph shrunk into a few pixels
// fades to a grey smudge. The parameter rows show them at half their size, the
// shape editor at their own.
struct Chevron {
    const char *file;
    bool up;
    QRgb color;
};

const int CHEVRON_SIZE = 10;

const Chevron CHEVRONS[] = {
    {"up_arrow.png", true, GREY},
    {"down_arrow.png", false, GREY},
    {"up_arrow_disabled.png", true, LIGHT},
    {"down_arrow_disabled.png", false, LIGHT},
};

// The one outline icon: an SVG path of the glyph.
const Icon SVG_ICON = {"ic_photo_size_select_large_black_24px.svg", "photo_size_select_large", BLACK, 24};

QHash<QString, uint> readCodepoints()
{
    QHash<QString, uint> codes;
    QFile file(QString::fromLatin1(CODEPOINTS));
    if (!file.open(QIODevice::ReadOnly))
        return codes;
    const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-f]+)"));
    auto it = entry.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        codes.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    return codes;
}

// The glyph's outline with its em square mapped onto size x size.
QPainterPath glyphPath(const QString &family, uint code, int size)
{
    QFont font(family);
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    QPainterPath path;
    path.addText(0, 0, font, QString::fromUcs4(&code, 1));
    // The font's em square starts at its ascent above the baseline.
    path.translate(0, metrics.ascent() * size / (metrics.ascent() + metrics.descent()));
    return path;
}

// A chevron whose strokes are 2 x 2 blocks: crisp at its own size and, averaged
// down to half, a crisp one-pixel chevron.
QImage chevron(bool up, QRgb color, int size)
{
    const int half = size / 2; // odd: the point sits on the middle column
    const int middle = half / 2;
    const int rows = middle + 1;
    // The up arrow sits one row high, so that the pair reads as two chevrons and
    // not as one diamond.
    const int top = (half - rows + 1) / 2 - (up ? 1 : 0);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < rows; ++i) {
        const int y = top + (up ? i : rows - 1 - i);
        for (int x : {middle - i, middle + i}) {
            for (int d = 0; d < 4; ++d)
                image.setPixel(2 * x + d % 2, 2 * y + d / 2, color);
        }
    }
    return image;
}

QString svgPathData(const QPainterPath &path)
{
    QString d;
    QTextStream out(&d);
    out.setRealNumberPrecision(4);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out << (i ? "Z M" : "M") << e.x << ',' << e.y << ' ';
        } else if (e.isLineTo()) {
            out << 'L' << e.x << ',' << e.y << ' ';
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            out << 'C' << e.x << ',' << e.y << ' ' << c2.x << ',' << c2.y << ' ' << to.x << ',' << to.y << ' ';
            i += 2;
        }
    }
    out << 'Z';
    out.flush();
    return d;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_DIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(FONT));
    const QHash<QString, uint> codes = readCodepoints();
    if (fontId < 0 || codes.isEmpty()) {
        std::fprintf(stderr, "draw_icons: the Material Design icon font is missing\n");
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);

    int failures = 0;
    for (const Icon &icon : ICONS) {
        const uint code = codes.value(QString::fromLatin1(icon.glyph));
        if (!code) {
            std::fprintf(stderr, "draw_icons: no glyph %s\n", icon.glyph);
            ++failures;
            continue;
        }
        QImage image(icon.size, icon.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(glyphPath(family, code, icon.size), QColor::fromRgba(icon.color));
        painter.end();
        if (!image.save(outDir + QLatin1Char('/') + QString::fromLatin1(icon.file)))
            ++failures;
    }

    for (const Chevron &arrow : CHEVRONS) {
        if (!chevron(arrow.up, arrow.color, CHEVRON_SIZE).save(outDir + QLatin1Char('/') + QString::fromLatin1(arrow.file)))
            ++failures;
    }

    const uint code = codes.value(QString::fromLatin1(SVG_ICON.glyph));
    QFile svg(outDir + QLatin1Char('/') + QString::fromLatin1(SVG_ICON.file));
    if (!code || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ++failures;
    } else {
        const QString d = svgPathData(glyphPath(family, code, SVG_ICON.size));
        svg.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                                 "viewBox=\"0 0 24 24\"><path fill=\"#000000\" fill-opacity=\"0.87\" "
                                 "fill-rule=\"nonzero\" d=\"%1\"/></svg>\n")
                      .arg(d)
                      .toUtf8());
    }
    return failures ? 1 : 0;
}
