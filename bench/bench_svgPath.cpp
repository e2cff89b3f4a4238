// Times the SVG path primitives on large input: path-data parsing, the path
// text and JSON round trip, boxes and curve flattening.
// Run: build/bench/bench_svgPath [commands]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextStream>

#include "transfer/svgPath.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keep the parser's debug lines out of the timing.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // An argument that is not a number becomes 0, and the path is then just "M 0 0".
    const int commands = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    // The fixed seed gives the same number sequence on each run, so timings can be compared.
    QRandomGenerator rng(12345);
    auto n = [&rng]() { return QString::number(rng.bounded(1000) / 10.0); };
    QString d = QStringLiteral("M 0 0");
    // Forty characters cover the longest command: C takes 3 for its letter and spaces, 24 for six
    // numbers such as 99.9 and 5 for separators, 32 in all, so the text grows without
    // reallocation.
    d.reserve(commands * 40);
    const char *kinds = "LHVCSQTAz";
    for (int i = 0; i < commands; ++i) {
        switch (kinds[i % 9]) {
        case 'L': d += QStringLiteral(" L ") + n() + QLatin1Char(' ') + n(); break;
        case 'H': d += QStringLiteral(" h ") + n(); break;
        case 'V': d += QStringLiteral(" V ") + n(); break;
        case 'C': d += QStringLiteral(" C ") + n() + ',' + n() + ' ' + n() + ',' + n() + ' ' + n() + ',' + n(); break;
        case 'S': d += QStringLiteral(" s ") + n() + ' ' + n() + ' ' + n() + ' ' + n(); break;
        case 'Q': d += QStringLiteral(" Q ") + n() + ' ' + n() + ' ' + n() + ' ' + n(); break;
        case 'T': d += QStringLiteral(" T ") + n() + ' ' + n(); break;
        // Radii, rotation and flags are fixed and only the end point varies. Where it lies farther
        // away than the ellipse can span, the SVG rules scale the radii up.
        case 'A': d += QStringLiteral(" A 30 20 15 0 1 ") + n() + ' ' + n(); break;
        // This case closes the subpath and opens another, so one step of the loop adds two path
        // commands and the path can hold more commands than the count asked for.
        default: d += QStringLiteral(" z M ") + n() + ' ' + n(); break;
        }
    }

    QElapsedTimer t;
    t.start();
    SvgPath path;
    const bool ok = path.loadPath(d, SVG_UNIT_MM, 90);
    out << "parse " << commands << " commands (" << path.getElements().size() << " elements, ok "
        << ok << "): " << t.elapsed() << " ms\n";

    t.restart();
    const QString text = path.getPathString();
    out << "path text (" << text.size() << " chars): " << t.elapsed() << " ms\n";

    t.restart();
    SvgPath reread;
    reread.loadPath(text, SVG_UNIT_NONE, 90);
    out << "re-read path text: " << t.elapsed() << " ms\n";

    t.restart();
    QJsonObject obj;
    path.writeJson(obj);
    SvgPath fromJson;
    fromJson.readJson(obj);
    out << "JSON write + read: " << t.elapsed() << " ms\n";

    t.restart();
    ST_SVG_BBOX box;
    path.getBBox(&box);
    out << "bounding box: " << t.elapsed() << " ms\n";

    t.restart();
    QList<QPointF> points;
    const SvgTransform own;
    const SvgTransform frame;
    // All three calls are made for each element whatever its kind, so the time includes the calls
    // that do not fit it.
    for (const PathElement &e : path.getElements()) {
        e.flattenQuadratic(points, own, frame, 90, 0.00079649, QPointF());
        e.flattenCubic(points, own, frame, 90, 0.00079649, QPointF());
        e.flattenArc(points, own, frame, 90, 0.00079649, QPointF());
    }
    out << "flatten curves (" << points.size() << " points): " << t.elapsed() << " ms\n";
    return 0;
}
