/*
 * Writes SVG documents of a chosen size as test input, and condenses a list of strings into a
 * short checksum. makeVectorDrawing picks one of five generators by kind, and each puts its markup
 * together as plain text. The random numbers come from generators with fixed seeds, so a kind and
 * a count give the same document on each run. The order of the draws is therefore part of the
 * output: a draw added, removed or moved changes what is drawn after it.
 */
#include "vectorDrawings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

namespace TestSupport {

namespace {

const double kPi = 3.141592653589793;
// Users pick a colour by index modulo 4, or count to 4, so a change in length has to be followed
// there.
const char *const kColors[] = {"#000000", "#ff0000", "#0000ff", "#00aa00"};

// Each path is a small closed ring with five bumps, made of 40 steps in absolute coordinates:
// every fourth step is a cubic, the other 30 are lines.
QByteArray absoluteDrawing(int paths)
{
    const int segments = 40;
    QRandomGenerator rng(12345);
    QByteArray out;
    QTextStream s(&out);
    // The size in mm equals the viewBox, so one user unit is one millimetre.
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"230mm\" "
         "viewBox=\"0 0 300 230\">\n";
    for (int i = 0; i < paths; ++i) {
        // The centre keeps 5 units from the edges, and no point or control point lies further than
        // 3.4 from it, so the rings stay on the page.
        const double cx = 5 + rng.bounded(290.0);
        const double cy = 5 + rng.bounded(220.0);
        // One path in ten is filled, with the colour after its stroke's: path 10 has a blue stroke
        // (10 % 4 = 2) and a green fill (11 % 4 = 3).
        const bool filled = i % 10 == 0;
        s << "<path stroke=\"" << kColors[i % 4] << "\" fill=\""
          << (filled ? kColors[(i + 1) % 4] : "none") << "\" d=\"M " << cx + 3 << ' ' << cy;
        for (int k = 1; k <= segments; ++k) {
            const double a = 2 * kPi * k / segments;
            // The radius swings between 2 and 3. At the last step sin(5a) is about 0, which ends
            // the ring at cx + 2.5, while the path began at cx + 3; the Z draws that last half
            // unit.
            const double r = 2.5 + 0.5 * std::sin(5 * a);
            const double x = cx + r * std::cos(a);
            const double y = cy + r * std::sin(a);
            if (k % 4 == 0) {
                // Both control points are the same point, at the angle halfway through the step
                // and 3.4 from the centre, so the cubic bulges outwards beyond the ring.
                const double a0 = 2 * kPi * (k - 0.5) / segments;
                s << " C " << cx + 3.4 * std::cos(a0) << ' ' << cy + 3.4 * std::sin(a0) << ' '
                  << cx + 3.4 * std::cos(a0) << ' ' << cy + 3.4 * std::sin(a0) << ' ' << x << ' '
                  << y;
            } else {
                s << " L " << x << ' ' << y;
            }
        }
        s << " Z\"/>\n";
    }
    s << "<ellipse cx=\"150\" cy=\"115\" rx=\"140\" ry=\"105\" stroke=\"#000000\" "
         "fill=\"#888888\"/>\n";
    s << "</svg>\n";
    // The stream holds text back in its own buffer; without the flush the end of the document
    // could be missing from the returned bytes.
    s.flush();
    return out;
}

QString num(double v)
{
    return QString::number(v, 'f', 2);
}

// Each path is a large loop with three lobes, made of 40 relative cubics, with rounded numbers
// that the code has to keep track of as it goes.
QByteArray relativeDrawing(int paths)
{
    const int segments = 40;
    QRandomGenerator rng(4711);
    QString out;
    // Room for about 1500 characters a path, to spare repeated reallocation; it is no limit, as
    // the string still grows when needed.
    out.reserve(paths * 1500 + 256);
    out += QLatin1String("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" "
                         "height=\"230mm\" viewBox=\"0 0 300 230\">\n");
    for (int i = 0; i < paths; ++i) {
        // The radius runs from 30 to 70 and the lobes add up to 15 percent, so a loop near the
        // margin can reach beyond the page.
        const double cx = 40 + rng.bounded(220.0);
        const double cy = 40 + rng.bounded(150.0);
        const double radius = 30 + rng.bounded(40.0);
        // The relative numbers are written rounded; the walk follows the
        // written values, as a reader of the file does.
        double x = std::round((cx + radius) * 100) / 100;
        double y = std::round(cy * 100) / 100;
        out += QLatin1String("<path stroke=\"");
        out += QLatin1String(kColors[i % 4]);
        out += QLatin1String("\" fill=\"none\" d=\"M");
        out += num(x) + QLatin1Char(',') + num(y);
        for (int k = 1; k <= segments; ++k) {
            const double a = 2 * kPi * k / segments;
            const double r = radius * (1 + 0.15 * std::sin(3 * a));
            const double ex = cx + r * std::cos(a);
            const double ey = cy + r * std::sin(a);
            // Control points a third of the way along, pushed off the chord
            // so that every cubic bends.
            const double wobble = (rng.generateDouble() - 0.5) * radius * 0.4;
            // (nx, ny) is the chord turned by a right angle, with the chord's length. As wobble /
            // radius lies between -0.2 and 0.2, each control point moves off the chord by up to a
            // fifth of its length, the two to opposite sides, which makes an S-shaped curve.
            const double nx = -(ey - y);
            const double ny = ex - x;
            const double c1x = x + (ex - x) / 3 + nx * wobble / radius;
            const double c1y = y + (ey - y) / 3 + ny * wobble / radius;
            const double c2x = x + 2 * (ex - x) / 3 - nx * wobble / radius;
            const double c2y = y + 2 * (ey - y) / 3 - ny * wobble / radius;
            const QString d1x = num(c1x - x), d1y = num(c1y - y);
            const QString d2x = num(c2x - x), d2y = num(c2y - y);
            const QString dex = num(ex - x), dey = num(ey - y);
            // Only the first cubic carries the letter; SVG reads further sets of six numbers as
            // more of the same command.
            out += QLatin1String(k == 1 ? "c" : " ");
            out += d1x + QLatin1Char(',') + d1y + QLatin1Char(' ') + d2x + QLatin1Char(',') + d2y
                   + QLatin1Char(' ') + dex + QLatin1Char(',') + dey;
            // Advances by the text just written, not to ex and ey. If a step of 0.333 is written
            // as 0.33, the next step starts 0.003 short and makes up for it, so rounding errors do
            // not add up over the 40 steps.
            x += dex.toDouble();
            y += dey.toDouble();
        }
        out += QLatin1String("z\"/>\n");
    }
    out += QLatin1String("</svg>\n");
    return out.toUtf8();
}

// One item of the mixed drawing at (x, y), in mm of the document.
void mixedItem(QString &out, int i, double x, double y, QRandomGenerator &rng)
{
    // n writes three fixed decimals, g up to six significant digits. r(span) draws one number
    // centred on zero, so r(2) lies between -1 and 1, and each call moves the shared generator on.
    auto n = [](double v) { return QString::number(v, 'f', 3); };
    auto g = [](double v) { return QString::number(v, 'g', 6); };
    auto r = [&rng](double span) { return (rng.generateDouble() - 0.5) * span; };
    // As 12 is a multiple of 4, each case below keeps one colour: case 0 is always black, case 5
    // always red.
    const QString color = QLatin1String(kColors[i % 4]);
    const QString stroke = QLatin1String("stroke=\"") + color + QLatin1String("\"");
    // The form repeats every 12 items. Cases 5 and 7 choose further by i / 12, so 72 items are
    // needed before each shape has appeared, and 36 before each kind of reference has.
    switch (i % 12) {
    case 0: // every absolute command
        // T and S take their first control point by mirroring the one of the Q or C right before
        // them, so these pairs must stay together.
        out += QLatin1String("<path ") + stroke + QLatin1String(" fill=\"none\" d=\"M ") + n(x)
               + QLatin1Char(' ') + n(y) + QLatin1String(" L ") + n(x + 4) + QLatin1Char(' ')
               + n(y + r(2)) + QLatin1String(" H ") + n(x + 6) + QLatin1String(" V ")
               + n(y + 3) + QLatin1String(" Q ") + n(x + 8) + QLatin1Char(' ') + n(y + 5)
               + QLatin1Char(' ') + n(x + 6) + QLatin1Char(' ') + n(y + 7) + QLatin1String(" T ")
               + n(x + 3) + QLatin1Char(' ') + n(y + 8) + QLatin1String(" C ") + n(x + 1)
               + QLatin1Char(',') + n(y + 9 + r(2)) + QLatin1Char(' ') + n(x - 1) + QLatin1Char(',')
               + n(y + 7) + QLatin1Char(' ') + n(x - 2) + QLatin1Char(',') + n(y + 5)
               + QLatin1String(" S ") + n(x - 1) + QLatin1Char(' ') + n(y + 2) + QLatin1Char(' ')
               + n(x + 1) + QLatin1Char(' ') + n(y + 1) + QLatin1String(" A 3 2 ") + g(r(90))
               + QLatin1String(" 1 0 ") + n(x + 2) + QLatin1Char(' ') + n(y + 0.5)
               + QLatin1String(" Z\"/>\n");
        break;
    case 1: // every relative command, repeated numbers and a second subpath
        // The pair after the first one of "m" is an implied relative line. The z returns to the
        // start of the subpath, and the second "m 1 4" counts from there.
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"m") + n(x) + QLatin1Char(',')
               + n(y) + QLatin1String(" 1,0.5 l2 ") + n(r(3)) + QLatin1String(" 1 1h1.5v-2q1 1 2 0t2 0 2 0c")
               + n(1 + r(1)) + QLatin1String(" 1 2 -1 3 0s1 2 2 0 1 -1 1 1a2 1.5 ") + g(r(60))
               + QLatin1String(" 0 1 -3 2a1 1 0 1 1 -1 -1z m 1 4 l 2 0 0 1 -2 0 z\"/>\n");
        break;
    case 2: // number forms: a minus as separator, chained points, exponents, compact flags
        // The first run reads as the pairs (.5, .5), (-.5, .25), (0.1, 0.2), (1.5, -1) and (2.5,
        // .5). In "0 0110,1" the rotation is 0, the flags are 0 and 1, and the end point is (10,
        // 1).
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M") + n(x) + QLatin1Char(',')
               + n(y)
               + QLatin1String("l.5.5-.5.25 1e-1,2E-1 1.5e+0-1E0+2.5.5c.1.2.3.4.5.6"
                               "a2 2 0 0110,1 1 1 0 00-2,3L")
               + n(x - 1) + QLatin1Char('-') + n(y + 2) + QLatin1String("z\"/>\n");
        break;
    case 3: // dashes from the attribute, a style and a class
        out += QLatin1String("<path ") + stroke;
        // Within this case i % 36 is 3, 15 or 27, so the three sources of dashes take turns. Class
        // d gets its dashes from the style sheet that mixedDrawing writes.
        if (i % 36 == 3)
            out += QLatin1String(" stroke-dasharray=\"1.5,0.8\"");
        else if (i % 36 == 15)
            out += QLatin1String(" style=\"stroke-dasharray:2\"");
        else
            out += QLatin1String(" class=\"d\"");
        out += QLatin1String(" d=\"M ") + n(x) + QLatin1Char(' ') + n(y) + QLatin1String(" C ")
               + n(x + 10) + QLatin1Char(' ') + n(y + r(10)) + QLatin1Char(' ') + n(x + r(10))
               + QLatin1Char(' ') + n(y + 10) + QLatin1Char(' ') + n(x + 8) + QLatin1Char(' ')
               + n(y + 8) + QLatin1String(" L ") + n(x) + QLatin1Char(' ') + n(y + 8)
               + QLatin1String("\"/>\n");
        break;
    case 4: // filled outlines, one with a hole
        // i is a multiple of 4 here, so the stroke is black and the fill red. The second subpath
        // is a 3 by 3 square begun inside the outline.
        out += QLatin1String("<path ") + stroke + QLatin1String(" fill=\"")
               + QLatin1String(kColors[(i + 1) % 4]) + QLatin1String("\" d=\"M ") + n(x)
               + QLatin1Char(' ') + n(y) + QLatin1String(" C ") + n(x + 6) + QLatin1Char(' ')
               + n(y - 3 + r(2)) + QLatin1Char(' ') + n(x + 12) + QLatin1Char(' ') + n(y + 3)
               + QLatin1Char(' ') + n(x + 10) + QLatin1Char(' ') + n(y + 9) + QLatin1String(" L ")
               + n(x + 1) + QLatin1Char(' ') + n(y + 8) + QLatin1String(" Z M ") + n(x + 4)
               + QLatin1Char(' ') + n(y + 3) + QLatin1String(" h 3 v 3 h -3 z\"/>\n");
        break;
    case 5: { // the basic shapes
        // Items 5, 17, 29, 41, 53 and 65 are circle, ellipse, rect, line, polyline and polygon;
        // item 77 is a circle again.
        const int shape = (i / 12) % 6;
        const QString common = stroke + QLatin1String(" fill=\"")
                               + QLatin1String(i % 5 == 0 ? "#00aa00" : "none") + QLatin1String("\"");
        // fabs only ever adds to the base size, which keeps radii positive: the circle's lies
        // between 2 and 4.
        if (shape == 0)
            out += QLatin1String("<circle ") + common + QLatin1String(" cx=\"") + n(x + 4)
                   + QLatin1String("\" cy=\"") + n(y + 4) + QLatin1String("\" r=\"")
                   + n(2 + std::fabs(r(4))) + QLatin1String("\"/>\n");
        else if (shape == 1)
            out += QLatin1String("<ellipse ") + common + QLatin1String(" cx=\"") + n(x + 5)
                   + QLatin1String("\" cy=\"") + n(y + 3) + QLatin1String("\" rx=\"5\" ry=\"")
                   + n(1.5 + std::fabs(r(2))) + QLatin1String("\"/>\n");
        else if (shape == 2)
            out += QLatin1String("<rect ") + common + QLatin1String(" x=\"") + n(x)
                   + QLatin1String("\" y=\"") + n(y) + QLatin1String("\" width=\"9\" height=\"6\" rx=\"")
                   + QLatin1String(i % 2 ? "1.5" : "0") + QLatin1String("\"/>\n");
        else if (shape == 3)
            out += QLatin1String("<line ") + stroke + QLatin1String(" x1=\"") + n(x)
                   + QLatin1String("\" y1=\"") + n(y) + QLatin1String("\" x2=\"") + n(x + 8)
                   + QLatin1String("\" y2=\"") + n(y + r(8)) + QLatin1String("\"/>\n");
        else
            out += QLatin1String(shape == 4 ? "<polyline " : "<polygon ") + common
                   + QLatin1String(" points=\"") + n(x) + QLatin1Char(',') + n(y) + QLatin1Char(' ')
                   + n(x + 5) + QLatin1Char(',') + n(y + r(3)) + QLatin1Char(' ') + n(x + 8)
                   + QLatin1Char(',') + n(y + 6) + QLatin1Char(' ') + n(x + 2) + QLatin1Char(',')
                   + n(y + 7) + QLatin1String("\"/>\n");
        break;
    }
    case 6: // groups with transforms, nested
        // The transforms act on the points from right to left: scale by 0.8 to 1.3, then rotate,
        // then move to (x, y). The children take the group's stroke, except the inner path, which
        // sets its own red.
        out += QLatin1String("<g ") + stroke + QLatin1String(" transform=\"translate(") + n(x)
               + QLatin1Char(',') + n(y) + QLatin1String(") rotate(") + g(r(360))
               + QLatin1String(") scale(") + g(0.8 + std::fabs(r(1))) + QLatin1String(")\">")
               + QLatin1String("<path d=\"M 0 0 L 6 0 L 6 3 Q 3 6 0 3 Z\"/>")
               + QLatin1String("<g transform=\"matrix(1 0.2 -0.1 1 2 1) skewX(10)\">")
               + QLatin1String("<path stroke=\"#ff0000\" d=\"M 0 0 C 1 3 3 3 4 0\"/>")
               + QLatin1String("<circle cx=\"2\" cy=\"2\" r=\"1\"/></g></g>\n");
        break;
    case 7: { // references
        // The ids must match those in the defs of mixedDrawing. Both spellings of the reference,
        // xlink:href and plain href, occur, and the symbol's 10 by 10 viewBox is shrunk into 6 by
        // 6.
        const int which = (i / 12) % 3;
        if (which == 0)
            out += QLatin1String("<use xlink:href=\"#mark\" x=\"") + n(x) + QLatin1String("\" y=\"")
                   + n(y) + QLatin1String("\"/>\n");
        else if (which == 1)
            out += QLatin1String("<use href=\"#grp\" x=\"") + n(x + 2) + QLatin1String("\" y=\"")
                   + n(y + 2) + QLatin1String("\"/>\n");
        else
            out += QLatin1String("<use xlink:href=\"#sym\" x=\"") + n(x) + QLatin1String("\" y=\"")
                   + n(y) + QLatin1String("\" width=\"6\" height=\"6\"/>\n");
        break;
    }
    case 8: { // a run of paths, each starting within a hair of the last end
        // Six paths walk through seven gaps, starting one further on with each such item, so one
        // gap is left out each time: item 8 skips 0.3, item 20 skips 0. The gap of the first path
        // only shifts the start of the run.
        static const double gaps[] = {0, 0.003, 0.008, 0.02, 0.03, 0.05, 0.3};
        double px = x;
        double py = y;
        for (int k = 0; k < 6; ++k) {
            const double gap = gaps[(k + i / 12) % 7];
            const double sx = px + gap;
            const double sy = py;
            // Each path ends 1.5 to 2.5 to the right of its start, so the run always moves on and
            // does not fold back.
            const double ex = sx + 1.5 + std::fabs(r(2));
            const double ey = sy + r(2);
            // Six significant digits leave three decimals from 100 up, as in 123.456, enough for
            // the smallest gap of 0.003 to survive in the text.
            out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M ") + g(sx)
                   + QLatin1Char(' ') + g(sy) + QLatin1String(" Q ") + g((sx + ex) / 2)
                   + QLatin1Char(' ') + g(sy + r(3)) + QLatin1Char(' ') + g(ex) + QLatin1Char(' ')
                   + g(ey) + QLatin1String("\"/>\n");
            px = ex;
            py = ey;
        }
        break;
    }
    case 9: // hidden, white, unstroked (drawn black) and transparent paths
        out += QLatin1String("<path style=\"display:none\" ") + stroke + QLatin1String(" d=\"M ")
               + n(x) + QLatin1Char(' ') + n(y) + QLatin1String(" l 5 5\"/>\n");
        out += QLatin1String("<path stroke=\"#ffffff\" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y + 1) + QLatin1String(" l 5 5\"/>\n");
        out += QLatin1String("<path d=\"M ") + n(x + 1) + QLatin1Char(' ') + n(y)
               + QLatin1String(" l 5 1 l -2 3\"/>\n");
        out += QLatin1String("<path stroke=\"transparent\" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y + 3) + QLatin1String(" l 5 5\"/>\n");
        break;
    case 10: // paths that cannot be read are left out
        // Each path breaks in its own way: half a coordinate pair, a lone minus, an exponent
        // without digits, and numbers after a Z.
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y) + QLatin1String(" L 3\"/>\n");
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M 5\"/>\n");
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y) + QLatin1String(" L - 4\"/>\n");
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y) + QLatin1String(" l 1e 2\"/>\n");
        // Well formed up to the Z, which takes no numbers, so the "4 4" belongs to no command.
        out += QLatin1String("<path ") + stroke + QLatin1String(" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y) + QLatin1String(" L ") + n(x + 3) + QLatin1Char(' ') + n(y + 3)
               + QLatin1String(" Z 4 4\"/>\n");
        break;
    default: // own transform about a centre, class colours, a close then a line
        // The rotation, up to 90 degrees either way, turns about the middle of the 6 by 6 square.
        // After the Z the current point is the start again, so the next line leaves from (x, y)
        // and not from the last corner.
        out += QLatin1String("<path class=\"") + QLatin1String(i % 2 ? "a" : "b")
               + QLatin1String("\" transform=\"rotate(") + g(r(180)) + QLatin1Char(' ') + n(x + 3)
               + QLatin1Char(' ') + n(y + 3) + QLatin1String(")\" d=\"M ") + n(x) + QLatin1Char(' ')
               + n(y) + QLatin1String(" L ") + n(x + 6) + QLatin1Char(' ') + n(y)
               + QLatin1String(" L ") + n(x + 6) + QLatin1Char(' ') + n(y + 6)
               + QLatin1String(" Z L ") + n(x + 3) + QLatin1Char(' ') + n(y + 9)
               + QLatin1String(" V ") + n(y + 4) + QLatin1String("\"/>\n");
        break;
    }
}

QByteArray mixedDrawing(int paths)
{
    QRandomGenerator rng(2024);
    QString out;
    // The head defines what the items refer to: classes a, b and d, the ids mark, grp and sym, and
    // the xlink prefix, which has to be declared before an attribute may use it.
    out += QLatin1String(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"400mm\" height=\"300mm\" viewBox=\"0 0 400 300\">\n"
        "<style>.a{stroke:#ff0000;}.b{fill:#00aa00;stroke:#0000ff;}.d{stroke-dasharray:2,1;}"
        "</style>\n"
        "<defs><path id=\"mark\" stroke=\"#000000\" d=\"m0 0 l2 0 0 2z\"/>"
        "<g id=\"grp\"><circle cx=\"0\" cy=\"0\" r=\"1.5\" stroke=\"#ff0000\"/>"
        "<rect x=\"-1\" y=\"-1\" width=\"2\" height=\"2\" stroke=\"#0000ff\"/></g>"
        "<symbol id=\"sym\" viewBox=\"0 0 10 10\"><path stroke=\"#00aa00\" "
        "d=\"M0 0 L10 10 M10 0 L0 10\"/></symbol></defs>\n");
    for (int i = 0; i < paths; ++i) {
        const double x = 8 + rng.bounded(380.0);
        const double y = 8 + rng.bounded(280.0);
        // The generator goes in by reference, so each item's own draws also shift the positions of
        // the items after it.
        mixedItem(out, i, x, y, rng);
    }
    // Comes last and is filled, so it is painted over the items that lie inside it.
    out += QLatin1String("<ellipse cx=\"200\" cy=\"150\" rx=\"190\" ry=\"140\" stroke=\"#000000\" "
                         "fill=\"#888888\"/>\n</svg>\n");
    return out.toUtf8();
}

// The squares of the two style drawings: each "<path" + style + d.
void appendSquares(QByteArray &out, int paths, const char *const *styles, int styleCount)
{
    // The seed is the same for both callers, so with equal counts their squares stand in the same
    // places and only the styling differs.
    QRandomGenerator rng(99);
    for (int i = 0; i < paths; ++i) {
        out += "<path ";
        out += styles[i % styleCount];
        // Whole tenths, at most 289.9 across and 219.9 down, so a square of side 5 stays within
        // the 300 by 230 page.
        out += " d=\"M" + QByteArray::number(rng.bounded(2900) / 10.0) + ' '
               + QByteArray::number(rng.bounded(2200) / 10.0) + "h5v5h-5z\"/>\n";
    }
}

// Writes the same class rule four times for each path. With 1000 paths there are 4000 rules, and a
// reader that tries each rule on each path makes 4 million comparisons.
QByteArray repeatedRulesDrawing(int paths)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"230mm\" "
                     "viewBox=\"0 0 300 230\">\n<style type=\"text/css\">\n";
    for (int i = 0; i < 4 * paths; ++i)
        out += "\t.st0{fill:none;stroke:#FF0000;}\n";
    out += "</style>\n";
    const char *const style[] = {"class=\"st0\""};
    appendSquares(out, paths, style, 1);
    return out + "</svg>\n";
}

// Keeps the styles, and even the SVG namespace, in entities of the document's own DTD. A reader
// has to expand them before it can recognise the root element or find a stroke colour.
QByteArray entityStylesDrawing(int paths)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<!-- Generator: Adobe Illustrator 24.0.0, SVG Export Plug-In  -->\n"
                     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                     "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                     "\t<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n";
    const char *const names[] = {"st0", "st1", "st2", "st3"};
    for (int k = 0; k < 4; ++k) {
        // Entity stN holds colour N of the list, so path 5, which uses st1, is red.
        out += QByteArray("\t<!ENTITY ") + names[k] + " \"fill:none;stroke:" + kColors[k]
               + ";stroke-width:0.5;stroke-linecap:round;stroke-miterlimit:10;\">\n";
    }
    out += "]>\n<svg version=\"1.1\" xmlns=\"&ns_svg;\" width=\"300mm\" height=\"230mm\" "
           "viewBox=\"0 0 300 230\">\n";
    const char *const styles[] = {"style=\"&st0;\"", "style=\"&st1;\"", "style=\"&st2;\"",
                                  "style=\"&st3;\""};
    // The count must equal the length of the array, as the index is taken modulo it.
    appendSquares(out, paths, styles, 4);
    return out + "</svg>\n";
}

} // namespace

// A count of 0 still gives a complete document without the repeated paths; a value outside the
// enumeration gives an empty array.
QByteArray makeVectorDrawing(EN_VECTOR_DRAWING kind, int paths)
{
    switch (kind) {
    case VECTOR_DRAWING_ABSOLUTE:
        return absoluteDrawing(paths);
    case VECTOR_DRAWING_RELATIVE:
        return relativeDrawing(paths);
    case VECTOR_DRAWING_MIXED:
        return mixedDrawing(paths);
    case VECTOR_DRAWING_REPEATED_RULES:
        return repeatedRulesDrawing(paths);
    case VECTOR_DRAWING_ENTITY_STYLES:
        return entityStylesDrawing(paths);
    }
    return QByteArray();
}

// Names are matched exactly, case included. For an unknown name the result is false and *kind
// keeps its old value, so callers must check the result first.
bool vectorDrawingKind(const QString &name, EN_VECTOR_DRAWING *kind)
{
    if (name == QLatin1String("absolute"))
        *kind = VECTOR_DRAWING_ABSOLUTE;
    else if (name == QLatin1String("relative"))
        *kind = VECTOR_DRAWING_RELATIVE;
    else if (name == QLatin1String("mixed"))
        *kind = VECTOR_DRAWING_MIXED;
    else if (name == QLatin1String("rules"))
        *kind = VECTOR_DRAWING_REPEATED_RULES;
    else if (name == QLatin1String("entities"))
        *kind = VECTOR_DRAWING_ENTITY_STYLES;
    else
        return false;
    return true;
}

QString gcodeChecksum(const QStringList &entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &entry : entries) {
        hash.addData(entry.toUtf8());
        // A separator after each entry keeps the boundaries in the hash: without it "ab", "c" and
        // "a", "bc" would give the same digest.
        hash.addData("\x1f", 1);
    }
    // The count stands in front of the 40 hex digits, so a differing number of entries shows at
    // once; an empty list starts with "0:".
    return QString::number(entries.size()) + QLatin1Char(':')
           + QString::fromLatin1(hash.result().toHex());
}

} // namespace TestSupport
