// Times the DXF to SVG conversion of generated drawings with thousands of entities.
#include "transfer/dxfParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// A DXF group is a pair of lines: the numeric code, then its value. Everything in the drawing is
// written through this pair.
void group(QTextStream &out, int code, const QString &value)
{
    out << code << '\n' << value << '\n';
}

// Ten significant digits without trailing zeros, so 3.0 is written as 3. The string argument then
// picks the other overload.
void group(QTextStream &out, int code, double value)
{
    group(out, code, QString::number(value, 'g', 10));
}

// entities of each kind in the ENTITIES section, plus inserts of a small block
QString writeDrawing(const QString &path, int each)
{
    QFile file(path);
    // The empty string tells main that no drawing was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    QTextStream out(&file);
    group(out, 0, QStringLiteral("SECTION"));
    group(out, 2, QStringLiteral("TABLES"));
    group(out, 0, QStringLiteral("TABLE"));
    group(out, 2, QStringLiteral("LAYER"));
    // Layers L1 to L8 with colour numbers 10 to 80; the entities below refer to them by name.
    for (int i = 1; i <= 8; ++i) {
        group(out, 0, QStringLiteral("LAYER"));
        group(out, 2, QStringLiteral("L%1").arg(i));
        group(out, 62, QString::number(i * 10));
    }
    group(out, 0, QStringLiteral("ENDTAB"));
    group(out, 0, QStringLiteral("ENDSEC"));

    group(out, 0, QStringLiteral("SECTION"));
    group(out, 2, QStringLiteral("BLOCKS"));
    group(out, 0, QStringLiteral("BLOCK"));
    group(out, 2, QStringLiteral("MARK"));
    group(out, 10, 0.0);
    group(out, 20, 0.0);
    group(out, 0, QStringLiteral("CIRCLE"));
    group(out, 40, 1.0);
    group(out, 0, QStringLiteral("LINE"));
    group(out, 10, -1.0);
    group(out, 11, 1.0);
    group(out, 0, QStringLiteral("ENDBLK"));
    group(out, 0, QStringLiteral("ENDSEC"));

    group(out, 0, QStringLiteral("SECTION"));
    group(out, 2, QStringLiteral("ENTITIES"));
    for (int i = 0; i < each; ++i) {
        // Places the entities on a grid of 100 columns, 3 units apart. The row comes from an
        // integer division: i = 250 gives x = 150 and y = 6.
        const double x = (i % 100) * 3.0;
        const double y = (i / 100) * 3.0;
        const QString layer = QStringLiteral("L%1").arg(i % 8 + 1);

        group(out, 0, QStringLiteral("LINE"));
        group(out, 8, layer);
        group(out, 10, x);
        group(out, 20, y);
        group(out, 11, x + 2);
        group(out, 21, y + 1);

        group(out, 0, QStringLiteral("CIRCLE"));
        group(out, 8, layer);
        group(out, 10, x);
        group(out, 20, y);
        group(out, 40, 1.2);

        group(out, 0, QStringLiteral("ARC"));
        group(out, 8, layer);
        group(out, 10, x);
        group(out, 20, y);
        group(out, 40, 0.8);
        group(out, 50, 30.0);
        group(out, 51, 300.0);

        group(out, 0, QStringLiteral("LWPOLYLINE"));
        group(out, 8, layer);
        // Flag 1 closes the polyline, so four corners make four sides.
        group(out, 70, QStringLiteral("1"));
        const double corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        for (const auto &c : corners) {
            group(out, 10, x + c[0]);
            group(out, 20, y + c[1]);
            // A bulge other than zero turns the side that starts at this corner into an arc, so
            // the parser has curves to work out here as well.
            group(out, 42, 0.3);
        }

        group(out, 0, QStringLiteral("SPLINE"));
        group(out, 8, layer);
        group(out, 71, QStringLiteral("3"));
        // A cubic spline with four control points needs 4 + 3 + 1 = 8 knots. Four zeros and four
        // ones make it a single Bezier piece that starts and ends on its outer control points.
        for (int k = 0; k < 8; ++k)
            group(out, 40, k < 4 ? 0.0 : 1.0);
        for (int k = 0; k < 4; ++k) {
            group(out, 10, x + k * 0.7);
            group(out, 20, y + (k % 2) * 1.5);
        }

        group(out, 0, QStringLiteral("INSERT"));
        group(out, 8, layer);
        group(out, 2, QStringLiteral("MARK"));
        group(out, 10, x + 1);
        group(out, 20, y + 1);
        group(out, 50, 45.0);
    }
    group(out, 0, QStringLiteral("ENDSEC"));
    group(out, 0, QStringLiteral("EOF"));
    // The stream is destroyed before the file, as it was declared after it, so all buffered text
    // is written by the time the caller opens the path.
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    std::printf("%10s %10s %10s %10s %10s %10s %12s\n", "entities", "file KB", "read ms", "parse ms",
                "svg ms", "total ms", "svg KB");
    for (int each : {250, 1000, 4000}) {
        const QString path = writeDrawing(dir.filePath(QStringLiteral("bench%1.dxf").arg(each)), each);
        if (path.isEmpty())
            return 1;
        DxfParser parser;
        QElapsedTimer timer;

        // The read time covers both loading the lines and pairing them into groups.
        timer.start();
        QStringList lines;
        QList<ST_DXF_GROUP> groups;
        parser.readLines(path, lines);
        parser.parseGroups(lines, groups);
        // restart() returns the time so far and begins again from zero, so each stage is timed
        // without the ones before it.
        const qint64 readMs = timer.restart();

        QList<QList<ST_DXF_GROUP>> sections;
        ST_DXF_DOCUMENT document;
        parser.splitSections(groups, sections);
        parser.parseSections(sections, document);
        const qint64 parseMs = timer.restart();

        QByteArray svg;
        parser.writeSvg(document, svg);
        const qint64 svgMs = timer.restart();

        QByteArray again;
        // Runs the whole conversion once more from the path. The total is therefore a measurement
        // of its own, reading included, and need not equal the sum of the three stages.
        parser.convertToSvg(path, again);
        const qint64 totalMs = timer.elapsed();

        // six entities per step, the insert expanding to two
        std::printf("%10d %10lld %10lld %10lld %10lld %10lld %12d\n", each * 7,
                    QFileInfo(path).size() / 1024, readMs, parseMs, svgMs, totalMs, int(svg.size() / 1024));
    }
    return 0;
}
