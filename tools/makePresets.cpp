// Writes the two preset files shipped beside the program: the image library
// (ImgPreset.kdsi), whose artworks are drawn here as SVG and stored through
// the program's own SVG parser, and the material table (PrmPreset.kdsp).
// Built and run by scripts/make_presets.
#include "transfer/svgParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QRegExp>
#include <QtMath>

#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// Image library

// The artworks are drawn in millimetres; the parser reads px at 90 dpi.
const double PX_PER_MM = 90.0 / 25.4;
// Attributes only, without brackets, to be placed inside a tag. The width is in mm like the
// coordinates, because the scaled group in svgText enlarges it too: 0.4 mm becomes about 1.417 px.
const char *const STROKE = "fill=\"none\" stroke=\"#000000\" stroke-width=\"0.4\"";

// Holds bare pointers and owns nothing. The tables fill it with string literals, which last for
// the whole run, so copies stay valid; the text of a temporary would not. The bytes must be UTF-8,
// since putTexts decodes them so.
struct Texts {
    const char *ja;
    const char *en;
};

// The body may be several elements joined together, but without an svg root, which svgText adds.
// The English name also identifies the artwork in the error messages of writeLibrary.
struct Artwork {
    Texts name;
    Texts tag;
    QString body; // SVG elements in mm
};

QString num(double v)
{
    // The three fixed decimals guarantee a decimal point, which the pattern relies on: 34.64 gives
    // "34.640" and then "34.64", 20 gives "20.000" and then "20". Without decimals, "20" would
    // lose its own zero and become "2". QString::number ignores the locale, so the separator is a
    // point everywhere.
    return QString::number(v, 'f', 3).remove(QRegExp("\\.?0+$"));
}

// With closed set to false the last point is not joined to the first. The corner frame needs this
// for its four open brackets.
QString polygonElement(const QVector<QPointF> &points, bool closed = true)
{
    QStringList list;
    for (const QPointF &p : points)
        list << num(p.x()) + QLatin1Char(',') + num(p.y());
    // The three values go into one arg call, which fills all places in a single pass, so inserted
    // text is not searched for place markers again.
    return QStringLiteral("<%1 points=\"%2\" %3/>")
        .arg(closed ? QStringLiteral("polygon") : QStringLiteral("polyline"), list.join(QLatin1Char(' ')),
             QLatin1String(STROKE));
}

// A regular polygon or a star around (cx, cy); inner > 0 makes a star.
QVector<QPointF> starPoints(double cx, double cy, int corners, double outer, double inner, double turnDeg = -90)
{
    QVector<QPointF> points;
    // A star needs an inner point between each two corners: five corners with inner 8 give ten
    // points 36 degrees apart, while inner 0 gives five points 72 degrees apart.
    const int n = inner > 0 ? corners * 2 : corners;
    for (int i = 0; i < n; ++i) {
        // Even points lie on the outer radius and odd ones on the inner, so a star begins with a
        // tip.
        const double r = (inner > 0 && i % 2) ? inner : outer;
        // SVG's y axis points down, so -90 degrees is the top and growing angles run clockwise.
        // With centre (20, 20) and radius 20 the first point is (20, 0). The hexagons pass 0 to
        // start at the right, (40, 20), and the octagon passes 22.5 to get level edges at top and
        // bottom.
        const double a = qDegreesToRadians(turnDeg + 360.0 * i / n);
        points << QPointF(cx + r * qCos(a), cy + r * qSin(a));
    }
    return points;
}

QString circle(double cx, double cy, double r)
{
    return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" %4/>")
        .arg(num(cx), num(cy), num(r), QLatin1String(STROKE));
}

QString ellipse(double cx, double cy, double rx, double ry)
{
    return QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5/>")
        .arg(num(cx), num(cy), num(rx), num(ry), QLatin1String(STROKE));
}

QString rect(double x, double y, double w, double h, double r = 0)
{
    // The tag stays open here, so that the corner radii can still be added before the return
    // closes it.
    QString e = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"").arg(num(x), num(y), num(w), num(h));
    // With r at 0 the radii are left out and the corners are square. The marker %1 stands twice,
    // and one arg call fills both places.
    if (r > 0)
        e += QStringLiteral(" rx=\"%1\" ry=\"%1\"").arg(num(r));
    return e + QLatin1Char(' ') + QLatin1String(STROKE) + QStringLiteral("/>");
}

QString line(double x1, double y1, double x2, double y2)
{
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>")
        .arg(num(x1), num(y1), num(x2), num(y2), QLatin1String(STROKE));
}

// The path data goes in unchanged, without passing through num, so callers write it as finished
// SVG text in mm.
QString path(const QString &d)
{
    return QStringLiteral("<path d=\"%1\" %2/>").arg(d, QLatin1String(STROKE));
}

// A block arrow pointing right, 40 x 24 mm, turned by deg about its centre.
QString blockArrow(double deg)
{
    // Clockwise from the upper left end of the shaft; the tip is the fourth point, (40, 12). The
    // box runs from (0, 0) to (40, 24), so its centre is (20, 12).
    QVector<QPointF> p{{0, 7}, {24, 7}, {24, 0}, {40, 12}, {24, 24}, {24, 17}, {0, 17}};
    const double a = qDegreesToRadians(deg);
    for (QPointF &q : p) {
        const QPointF d = q - QPointF(20, 12);
        // Turns the offset from the old centre and sets it down around (20, 20), so all four
        // directions sit in the middle of a 40 mm square. The tip has the offset (20, 0): at 0
        // degrees it lands on (40, 20), at 90 degrees on (20, 40), which is a down arrow.
        q = QPointF(20 + d.x() * qCos(a) - d.y() * qSin(a), 20 + d.x() * qSin(a) + d.y() * qCos(a));
    }
    return polygonElement(p);
}

// A frame of 40 x 40 mm whose outline is a rounded wave of bumps.
QString scallopedFrame()
{
    QString d;
    const int bumps = 6;
    const double step = 40.0 / bumps;
    // Half the step makes each arc a half circle: six bumps on 40 mm give a step of 6.667 and a
    // radius of 3.333. The bumps therefore reach about 3.3 mm beyond the 40 mm square.
    const double r = step / 2;
    d += QStringLiteral("M 0,0");
    // The four loops go round clockwise: top, right, bottom, left. With the sweep flag at 1 this
    // makes the bumps bulge outwards; a side run in the opposite direction would curve inwards.
    for (int i = 0; i < bumps; ++i)
        d += QStringLiteral(" A %1,%1 0 0 1 %2,0").arg(num(r), num(step * (i + 1)));
    for (int i = 0; i < bumps; ++i)
        d += QStringLiteral(" A %1,%1 0 0 1 40,%2").arg(num(r), num(step * (i + 1)));
    // Counts down from 40, because the bottom side runs from right to left: the first arc ends at
    // x = 33.333 and the last at 0. The left side does the same with y.
    for (int i = 0; i < bumps; ++i)
        d += QStringLiteral(" A %1,%1 0 0 1 %2,40").arg(num(r), num(40 - step * (i + 1)));
    for (int i = 0; i < bumps; ++i)
        d += QStringLiteral(" A %1,%1 0 0 1 0,%2").arg(num(r), num(40 - step * (i + 1)));
    d += QStringLiteral(" Z");
    return path(d) + rect(6, 6, 28, 28);
}

QString gear()
{
    // Twelve teeth on a 16 mm wheel, a hole in the middle.
    QVector<QPointF> p;
    const int teeth = 12;
    for (int i = 0; i < teeth; ++i) {
        // Middle of the tooth, 30 degrees on from the one before.
        const double a0 = 360.0 * i / teeth;
        // Four points a tooth, in rising angle so that the outline does not cross itself: foot,
        // tip, tip, foot. Tooth 0 spans -9 to 9 degrees and tooth 1 starts at 21, so a straight
        // edge over 12 degrees forms the gap between them.
        for (double da : {-9.0, -5.0, 5.0, 9.0}) {
            // Comparing doubles for equality works here because da takes exactly the literals
            // listed in the loop. The feet sit on the 16 mm radius and the tips on 20, which makes
            // the gear 40 mm across.
            const double r = (da == -9.0 || da == 9.0) ? 16 : 20;
            const double a = qDegreesToRadians(a0 + da);
            p << QPointF(20 + r * qCos(a), 20 + r * qSin(a));
        }
    }
    return polygonElement(p) + circle(20, 20, 6);
}

QString snowflake()
{
    QString s;
    for (int i = 0; i < 6; ++i) {
        // The first arm points straight up, the others follow every 60 degrees.
        const double a = qDegreesToRadians(60.0 * i - 90);
        const QPointF c(20, 20);
        const QPointF tip = c + QPointF(18 * qCos(a), 18 * qSin(a));
        s += line(c.x(), c.y(), tip.x(), tip.y());
        // The side twigs branch off 11 mm out on the 18 mm arm.
        const QPointF mid = c + QPointF(11 * qCos(a), 11 * qSin(a));
        for (double side : {-1.0, 1.0}) {
            // One twig on each side of the arm, 40 degrees off its direction. Being 6 mm long,
            // they reach about 15.6 mm along the arm and so end short of its tip.
            const double b = a + side * qDegreesToRadians(40.0);
            s += line(mid.x(), mid.y(), mid.x() + 6 * qCos(b), mid.y() + 6 * qSin(b));
        }
    }
    return s;
}

QString sun()
{
    QString s = circle(20, 20, 8);
    for (int i = 0; i < 12; ++i) {
        const double a = qDegreesToRadians(30.0 * i);
        // Rays run from 11 to 18 mm from the centre, which leaves 3 mm free around the disc of
        // radius 8.
        s += line(20 + 11 * qCos(a), 20 + 11 * qSin(a), 20 + 18 * qCos(a), 20 + 18 * qSin(a));
    }
    return s;
}

QList<Artwork> artworks()
{
    // Group names, defined once so that artworks of the same group carry exactly the same tag
    // texts.
    const Texts shapes{"図形", "Shapes"};
    const Texts frames{"フレーム", "Frames"};
    const Texts arrows{"矢印", "Arrows"};
    const Texts symbols{"記号", "Symbols"};
    // The order here is the order of the Image array in the library. In the hand-written paths the
    // sweep flag decides how a corner looks on a clockwise outline: the ticket frame uses 0, so
    // its corners are bitten inwards, while the speech bubble uses 1 and gets rounded ones.
    return {
        // Shapes
        {{"円", "Circle"}, shapes, circle(20, 20, 20)},
        {{"楕円", "Ellipse"}, shapes, ellipse(20, 13, 20, 13)},
        {{"正方形", "Square"}, shapes, rect(0, 0, 40, 40)},
        {{"角丸四角形", "Rounded square"}, shapes, rect(0, 0, 40, 40, 6)},
        {{"三角形", "Triangle"}, shapes, polygonElement({{20, 0}, {40, 34.64}, {0, 34.64}})},
        {{"ひし形", "Diamond"}, shapes, polygonElement({{15, 0}, {30, 20}, {15, 40}, {0, 20}})},
        {{"五角形", "Pentagon"}, shapes, polygonElement(starPoints(20, 20, 5, 20, 0))},
        {{"六角形", "Hexagon"}, shapes, polygonElement(starPoints(20, 20, 6, 20, 0, 0))},
        {{"八角形", "Octagon"}, shapes, polygonElement(starPoints(20, 20, 8, 20, 0, 22.5))},
        {{"星", "Star"}, shapes, polygonElement(starPoints(20, 20, 5, 20, 8))},
        {{"ハート", "Heart"}, shapes,
         path("M 20,36 C 8,28 0,20 0,11 C 0,4 5,0 10.5,0 C 15,0 18.5,3 20,6 "
              "C 21.5,3 25,0 29.5,0 C 35,0 40,4 40,11 C 40,20 32,28 20,36 Z")},
        // Frames
        {{"四角フレーム", "Square frame"}, frames, rect(0, 0, 40, 40) + rect(3, 3, 34, 34)},
        {{"丸フレーム", "Round frame"}, frames, circle(20, 20, 20) + circle(20, 20, 17)},
        {{"楕円フレーム", "Oval frame"}, frames, ellipse(25, 17, 25, 17) + ellipse(25, 17, 22, 14)},
        {{"角丸フレーム", "Rounded frame"}, frames, rect(0, 0, 50, 34, 8) + rect(3, 3, 44, 28, 5)},
        {{"波形フレーム", "Scalloped frame"}, frames, scallopedFrame()},
        {{"コーナー飾りフレーム", "Corner frame"}, frames,
         rect(4, 4, 32, 32) + polygonElement({{0, 10}, {0, 0}, {10, 0}}, false)
             + polygonElement({{30, 0}, {40, 0}, {40, 10}}, false)
             + polygonElement({{40, 30}, {40, 40}, {30, 40}}, false)
             + polygonElement({{10, 40}, {0, 40}, {0, 30}}, false)},
        {{"チケットフレーム", "Ticket frame"}, frames,
         path("M 5,0 L 45,0 A 5,5 0 0 0 50,5 L 50,25 A 5,5 0 0 0 45,30 L 5,30 "
              "A 5,5 0 0 0 0,25 L 0,5 A 5,5 0 0 0 5,0 Z")},
        {{"六角フレーム", "Hexagon frame"}, frames,
         polygonElement(starPoints(20, 20, 6, 20, 0, 0)) + polygonElement(starPoints(20, 20, 6, 17, 0, 0))},
        {{"リボンフレーム", "Banner frame"}, frames,
         polygonElement({{0, 4}, {10, 4}, {10, 0}, {40, 0}, {40, 4}, {50, 4}, {45, 11}, {50, 18}, {40, 18},
                         {40, 22}, {10, 22}, {10, 18}, {0, 18}, {5, 11}})},
        // Arrows
        {{"右矢印", "Right arrow"}, arrows, blockArrow(0)},
        {{"下矢印", "Down arrow"}, arrows, blockArrow(90)},
        {{"左矢印", "Left arrow"}, arrows, blockArrow(180)},
        {{"上矢印", "Up arrow"}, arrows, blockArrow(270)},
        {{"両矢印", "Double arrow"}, arrows,
         polygonElement({{0, 12}, {12, 0}, {12, 7}, {28, 7}, {28, 0}, {40, 12}, {28, 24}, {28, 17}, {12, 17},
                         {12, 24}})},
        {{"シェブロン", "Chevron"}, arrows, polygonElement({{0, 0}, {14, 0}, {30, 20}, {14, 40}, {0, 40}, {16, 20}})},
        {{"曲がり矢印", "Bent arrow"}, arrows,
         polygonElement({{0, 40}, {0, 18}, {26, 18}, {26, 10}, {40, 24}, {26, 38}, {26, 30}, {12, 30}, {12, 40}})},
        {{"回転矢印", "Circular arrow"}, arrows,
         path("M 38,22 A 18,18 0 1 1 20,4 L 20,0 L 28,7.5 L 20,15 L 20,11 A 11,11 0 1 0 31,22 Z")},
        {{"Uターン矢印", "U-turn arrow"}, arrows,
         path("M 4,40 L 4,16 A 14,14 0 0 1 32,16 L 32,26 L 38,26 L 28,38 L 18,26 L 24,26 L 24,16 "
              "A 6,6 0 0 0 12,16 L 12,40 Z")},
        // Symbols
        {{"プラス", "Plus"}, symbols,
         polygonElement({{14, 0}, {26, 0}, {26, 14}, {40, 14}, {40, 26}, {26, 26}, {26, 40}, {14, 40}, {14, 26},
                         {0, 26}, {0, 14}, {14, 14}})},
        {{"バツ印", "Cross mark"}, symbols,
         polygonElement({{6, 0}, {20, 14}, {34, 0}, {40, 6}, {26, 20}, {40, 34}, {34, 40}, {20, 26}, {6, 40},
                         {0, 34}, {14, 20}, {0, 6}})},
        {{"チェックマーク", "Check mark"}, symbols,
         polygonElement({{0, 18}, {6, 12}, {14, 20}, {34, 0}, {40, 6}, {14, 32}})},
        {{"稲妻", "Lightning bolt"}, symbols,
         polygonElement({{16, 0}, {32, 0}, {22, 16}, {32, 16}, {8, 42}, {14, 22}, {4, 22}})},
        {{"三日月", "Crescent moon"}, symbols,
         path("M 24,0 A 20,20 0 1 0 40,28 A 16,16 0 1 1 24,0 Z")},
        {{"太陽", "Sun"}, symbols, sun()},
        {{"雪の結晶", "Snowflake"}, symbols, snowflake()},
        {{"しずく", "Drop"}, symbols, path("M 14,0 C 20,12 28,20 28,28 A 14,14 0 0 1 0,28 C 0,20 8,12 14,0 Z")},
        {{"吹き出し", "Speech bubble"}, symbols,
         path("M 6,0 L 44,0 A 6,6 0 0 1 50,6 L 50,24 A 6,6 0 0 1 44,30 L 18,30 L 8,40 L 10,30 L 6,30 "
              "A 6,6 0 0 1 0,24 L 0,6 A 6,6 0 0 1 6,0 Z")},
        {{"歯車", "Gear"}, symbols, gear()},
        {{"無限大", "Infinity"}, symbols,
         path("M 25,12 C 19,4 15,2 10,2 A 10,10 0 0 0 10,22 C 15,22 19,20 25,12 "
              "C 31,4 35,2 40,2 A 10,10 0 0 1 40,22 C 35,22 31,20 25,12 Z")},
    };
}

// The artwork as the SVG text that a drawing program would save.
QByteArray svgText(const Artwork &art)
{
    // The group's scale turns the mm of the body into the px that the parser expects: the factor
    // is 3.543307, so a 40 mm side becomes about 141.73 px. Factor and body go into one arg call,
    // so the body is not searched for place markers.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
                           "<g transform=\"scale(%1)\">\n%2\n</g>\n</svg>\n")
                .arg(QString::number(PX_PER_MM, 'f', 6), art.body))
        .toUtf8();
}

// Writes three entries per text: for the key ImageName these are ImageName_ja, ImageName_en and
// plain ImageName.
void putTexts(QJsonObject &obj, const QString &key, const Texts &texts)
{
    obj.insert(key + QStringLiteral("_ja"), QString::fromUtf8(texts.ja));
    obj.insert(key + QStringLiteral("_en"), QString::fromUtf8(texts.en));
    // Read under every other language: English.
    obj.insert(key, QString::fromUtf8(texts.en));
}

// Sends each artwork through a temporary SVG file into SvgParser, takes the parser's own data as
// ImageData, and tests that it reads back. One failing artwork ends the run with false.
bool writeLibrary(const QString &path)
{
    // The folder and its contents are removed when this object goes out of scope, on the early
    // returns as well.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return false;
    QJsonArray images;
    for (const Artwork &art : artworks()) {
        // One file name serves all artworks; Truncate empties it, so nothing of a longer earlier
        // drawing is left behind.
        const QString file = tmp.path() + QStringLiteral("/art.svg");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(svgText(art));
        // Must come before loadFile: closing writes out the buffered bytes, so the parser finds
        // the whole text on disk.
        f.close();

        // A new parser for each artwork, so no state is carried over from the one before.
        SvgParser parser;
        if (!parser.loadFile(file)) {
            fprintf(stderr, "cannot load the artwork %s\n", art.name.en);
            return false;
        }
        QJsonObject data;
        parser.writeData(data);
        // A second, empty parser does the reading, so the result cannot come from what the first
        // one still holds. Only the return code is tested, with 0 meaning success; the shapes
        // themselves are not compared.
        SvgParser check;
        if (check.readData(data) != 0) {
            fprintf(stderr, "the data of %s does not read back\n", art.name.en);
            return false;
        }

        QJsonObject image;
        putTexts(image, QStringLiteral("ImageName"), art.name);
        putTexts(image, QStringLiteral("AttributionTag"), art.tag);
        image.insert(QStringLiteral("ImageData"), data);
        images.append(image);
    }
    // Reached only when every artwork has passed, and the output is opened only below, so a bad
    // artwork leaves an existing library file as it was.
    QJsonObject root;
    root.insert(QStringLiteral("FileType"), QStringLiteral("Library"));
    root.insert(QStringLiteral("Image"), images);
    QFile out(path);
    // Opening fails if the target folder does not exist, as QFile creates no folders.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Compact: the path records are bulky and nobody edits them by hand.
    out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return out.error() == QFile::NoError;
}

// ---------------------------------------------------------------------------
// Material table

struct Param {
    int speed;  // mm/min
    int power;  // percent
    int passes; // 0: the colour is left out
};

// The rows in machines() fill this by position, so the order of the fields matters. Engrave and
// cut have the same type: swapping them would still compile and would exchange the two settings.
struct Material {
    Texts name;
    Texts tag;
    // Fractions are needed, for instance 0.2 for paper and 5.5 for plywood.
    double thick; // mm
    Param engrave;
    Param cut;
};

// Passes 0 on the cut record: the laser cannot cut this material, cut
// colours are left out until the person sets them.
const Param NO_CUT{300, 100, 0};

// The record is written in full even when passes is 0, so a material that cannot be cut still has
// a speed and a power in the file. The key strings are what a reader of the table looks up, so
// they must match it letter for letter.
QJsonObject paramObject(const Param &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("Speed"), p.speed);
    o.insert(QStringLiteral("LaserPower"), p.power);
    o.insert(QStringLiteral("ProccessTimes"), p.passes);
    return o;
}

// One laser type with its own rows; the same material appears under several types with different
// settings. The powerName is written out as LaserType.
struct Machine {
    const char *powerName;
    QList<Material> materials;
};

// Each row gives name, tag, thickness, engrave record and cut record. Thin card 0.5 mm under 1.6W,
// for example, is engraved at 2500 mm/min with 50 percent in one pass, and cut at 200 mm/min with
// 100 percent in two.
QList<Machine> machines()
{
    // Shared tags again, so that the spelling of a group is the same under all machines. The
    // "engrave only" note in a material's name is plain text and is not derived from NO_CUT, so
    // the two have to be changed together.
    const Texts wood{"木材", "Wood"};
    const Texts plastic{"樹脂", "Plastic"};
    const Texts paper{"紙", "Paper"};
    const Texts fabric{"布・革", "Fabric & Leather"};
    const Texts metal{"金属", "Metal"};
    const Texts stone{"石・ガラス", "Stone & Glass"};
    const Texts other{"その他", "Other"};
    // The small diode lasers cut only thin, soft sheets; the gas lasers cut
    // wood and acrylic in one pass.
    return {
        {"1.6W",
         {
             {{"木材 3mm（彫刻のみ）", "Wood 3 mm (engrave only)"}, wood, 3, {1500, 100, 1}, NO_CUT},
             {{"シナベニヤ 3mm（彫刻のみ）", "Plywood 3 mm (engrave only)"}, wood, 3, {1200, 100, 1}, NO_CUT},
             {{"MDF 3mm（彫刻のみ）", "MDF 3 mm (engrave only)"}, wood, 3, {1200, 100, 1}, NO_CUT},
             {{"黒アクリル 2mm（彫刻のみ）", "Black acrylic 2 mm (engrave only)"}, plastic, 2, {800, 100, 1}, NO_CUT},
             {{"紙 0.2mm", "Paper 0.2 mm"}, paper, 0.2, {3000, 40, 1}, {600, 100, 1}},
             {{"厚紙 0.5mm", "Thin card 0.5 mm"}, paper, 0.5, {2500, 50, 1}, {200, 100, 2}},
             {{"段ボール 3mm（彫刻のみ）", "Cardboard 3 mm (engrave only)"}, paper, 3, {2000, 60, 1}, NO_CUT},
             {{"フェルト 1mm", "Felt 1 mm"}, fabric, 1, {2500, 50, 1}, {300, 100, 2}},
             {{"革 2mm（彫刻のみ）", "Leather 2 mm (engrave only)"}, fabric, 2, {1500, 80, 1}, NO_CUT},
             {{"コルク 2mm（彫刻のみ）", "Cork 2 mm (engrave only)"}, other, 2, {2000, 70, 1}, NO_CUT},
             {{"アルマイト（彫刻のみ）", "Anodised aluminium (engrave only)"}, metal, 1, {500, 100, 1}, NO_CUT},
             {{"スレート（彫刻のみ）", "Slate (engrave only)"}, stone, 5, {1000, 100, 1}, NO_CUT},
         }},
        {"3.5W",
         {
             {{"木材 3mm", "Wood 3 mm"}, wood, 3, {2500, 80, 1}, {150, 100, 4}},
             {{"シナベニヤ 3mm", "Plywood 3 mm"}, wood, 3, {2000, 90, 1}, {120, 100, 5}},
             {{"MDF 3mm", "MDF 3 mm"}, wood, 3, {2000, 90, 1}, {100, 100, 6}},
             {{"黒アクリル 2mm", "Black acrylic 2 mm"}, plastic, 2, {1500, 80, 1}, {100, 100, 5}},
             {{"紙 0.2mm", "Paper 0.2 mm"}, paper, 0.2, {4000, 30, 1}, {1500, 80, 1}},
             {{"厚紙 1mm", "Card 1 mm"}, paper, 1, {3000, 40, 1}, {600, 100, 1}},
             {{"段ボール 3mm", "Cardboard 3 mm"}, paper, 3, {3000, 50, 1}, {300, 100, 2}},
             {{"フェルト 2mm", "Felt 2 mm"}, fabric, 2, {3000, 40, 1}, {500, 100, 1}},
             {{"革 2mm", "Leather 2 mm"}, fabric, 2, {2500, 60, 1}, {250, 100, 3}},
             {{"コルク 2mm", "Cork 2 mm"}, other, 2, {3000, 50, 1}, {300, 100, 2}},
             {{"アルマイト（彫刻のみ）", "Anodised aluminium (engrave only)"}, metal, 1, {800, 100, 1}, NO_CUT},
             {{"スレート（彫刻のみ）", "Slate (engrave only)"}, stone, 5, {1500, 100, 1}, NO_CUT},
         }},
        {"GAS",
         {
             {{"木材 3mm", "Wood 3 mm"}, wood, 3, {6000, 30, 1}, {900, 70, 1}},
             {{"シナベニヤ 3mm", "Plywood 3 mm"}, wood, 3, {6000, 35, 1}, {700, 80, 1}},
             {{"シナベニヤ 5.5mm", "Plywood 5.5 mm"}, wood, 5.5, {6000, 35, 1}, {350, 95, 1}},
             {{"MDF 3mm", "MDF 3 mm"}, wood, 3, {6000, 35, 1}, {600, 85, 1}},
             {{"アクリル 3mm", "Acrylic 3 mm"}, plastic, 3, {6000, 30, 1}, {400, 90, 1}},
             {{"アクリル 5mm", "Acrylic 5 mm"}, plastic, 5, {6000, 30, 1}, {250, 100, 1}},
             {{"紙 0.2mm", "Paper 0.2 mm"}, paper, 0.2, {8000, 10, 1}, {6000, 15, 1}},
             {{"厚紙 1mm", "Card 1 mm"}, paper, 1, {8000, 15, 1}, {3000, 30, 1}},
             {{"段ボール 3mm", "Cardboard 3 mm"}, paper, 3, {8000, 15, 1}, {2000, 40, 1}},
             {{"フェルト 3mm", "Felt 3 mm"}, fabric, 3, {8000, 15, 1}, {2000, 40, 1}},
             {{"革 2mm", "Leather 2 mm"}, fabric, 2, {7000, 20, 1}, {1200, 60, 1}},
             {{"コルク 3mm", "Cork 3 mm"}, other, 3, {7000, 20, 1}, {1500, 50, 1}},
             {{"アルマイト（彫刻のみ）", "Anodised aluminium (engrave only)"}, metal, 1, {3000, 60, 1}, NO_CUT},
             {{"ガラス（彫刻のみ）", "Glass (engrave only)"}, stone, 3, {4000, 40, 1}, NO_CUT},
             {{"スレート（彫刻のみ）", "Slate (engrave only)"}, stone, 5, {4000, 60, 1}, NO_CUT},
         }},
        {"Arbo",
         {
             {{"木材 3mm", "Wood 3 mm"}, wood, 3, {8000, 20, 1}, {1500, 60, 1}},
             {{"シナベニヤ 3mm", "Plywood 3 mm"}, wood, 3, {8000, 25, 1}, {1200, 65, 1}},
             {{"シナベニヤ 5.5mm", "Plywood 5.5 mm"}, wood, 5.5, {8000, 25, 1}, {700, 80, 1}},
             {{"シナベニヤ 9mm", "Plywood 9 mm"}, wood, 9, {8000, 25, 1}, {300, 100, 1}},
             {{"MDF 3mm", "MDF 3 mm"}, wood, 3, {8000, 25, 1}, {1000, 70, 1}},
             {{"MDF 5.5mm", "MDF 5.5 mm"}, wood, 5.5, {8000, 25, 1}, {500, 85, 1}},
             {{"アクリル 3mm", "Acrylic 3 mm"}, plastic, 3, {8000, 20, 1}, {700, 75, 1}},
             {{"アクリル 5mm", "Acrylic 5 mm"}, plastic, 5, {8000, 20, 1}, {450, 85, 1}},
             {{"アクリル 10mm", "Acrylic 10 mm"}, plastic, 10, {8000, 20, 1}, {150, 100, 1}},
             {{"紙 0.2mm", "Paper 0.2 mm"}, paper, 0.2, {8000, 8, 1}, {8000, 10, 1}},
             {{"厚紙 1mm", "Card 1 mm"}, paper, 1, {8000, 10, 1}, {5000, 20, 1}},
             {{"段ボール 3mm", "Cardboard 3 mm"}, paper, 3, {8000, 10, 1}, {3500, 30, 1}},
             {{"フェルト 3mm", "Felt 3 mm"}, fabric, 3, {8000, 10, 1}, {3500, 30, 1}},
             {{"革 2mm", "Leather 2 mm"}, fabric, 2, {8000, 15, 1}, {2000, 45, 1}},
             {{"コルク 3mm", "Cork 3 mm"}, other, 3, {8000, 15, 1}, {2500, 35, 1}},
             {{"アルマイト（彫刻のみ）", "Anodised aluminium (engrave only)"}, metal, 1, {5000, 45, 1}, NO_CUT},
             {{"ガラス（彫刻のみ）", "Glass (engrave only)"}, stone, 3, {6000, 30, 1}, NO_CUT},
             {{"スレート（彫刻のみ）", "Slate (engrave only)"}, stone, 5, {6000, 45, 1}, NO_CUT},
         }},
    };
}

// Nests the table as MaterialData, then one element per machine, then its ProcessParameter rows,
// each with a Parameter object holding Engrave and Cut.
bool writeMaterials(const QString &path)
{
    QJsonArray machineArray;
    for (const Machine &machine : machines()) {
        QJsonArray params;
        for (const Material &m : machine.materials) {
            // Built from the inside out, because insert and append store the value as it is at
            // that moment: anything added to parameter after its insert into entry would be
            // missing from the file.
            QJsonObject parameter;
            parameter.insert(QStringLiteral("Engrave"), paramObject(m.engrave));
            parameter.insert(QStringLiteral("Cut"), paramObject(m.cut));
            QJsonObject entry;
            putTexts(entry, QStringLiteral("MaterialName"), m.name);
            putTexts(entry, QStringLiteral("AttributionTag"), m.tag);
            // Stored as a JSON number in mm, not as text.
            entry.insert(QStringLiteral("Thick"), m.thick);
            entry.insert(QStringLiteral("Parameter"), parameter);
            params.append(entry);
        }
        QJsonObject element;
        element.insert(QStringLiteral("LaserType"), QString::fromLatin1(machine.powerName));
        element.insert(QStringLiteral("ProcessParameter"), params);
        // Arrays keep their order, so machines and materials appear in the file as they are listed
        // above.
        machineArray.append(element);
    }
    QJsonObject root;
    root.insert(QStringLiteral("FileType"), QStringLiteral("Materials"));
    root.insert(QStringLiteral("MaterialData"), machineArray);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Indented, unlike the image library, so the settings can be read as text.
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return out.error() == QFile::NoError;
}

} // namespace

// Writes the library first and the material table second, and stops at the first failure. If only
// the second step fails, the new library file is already in place. The exit code is 0 for success,
// 1 for a failed step and 2 for wrong usage.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program's own name counts as the first argument, so 2 means exactly one folder was
    // given.
    if (argc != 2) {
        fprintf(stderr, "usage: make_presets <data folder>\n");
        return 2;
    }
    // The argument arrives in the system's encoding, so decoding it this way keeps folder names
    // with non-ASCII letters intact.
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // This message also follows when an artwork fails to load or read back; the line printed
    // before it then names the artwork.
    if (!writeLibrary(dir + QStringLiteral("/ImgPreset.kdsi"))) {
        fprintf(stderr, "cannot write the image library\n");
        return 1;
    }
    if (!writeMaterials(dir + QStringLiteral("/PrmPreset.kdsp"))) {
        fprintf(stderr, "cannot write the material table\n");
        return 1;
    }
    return 0;
}
