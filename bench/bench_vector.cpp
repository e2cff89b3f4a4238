// Times the vector road: a generated SVG of thousands of small paths plus a
// large filled shape, from file to G-code, stage by stage, then the nearest-end
// ordering of many polylines and a whole job of a document that holds the
// SVG and a large photo.

#include "common/colorParam.h"
#include "common/sysParam.h"
#include "transfer/imgParser.h"
#include "transfer/kdTree.h"
#include "transfer/svgParser.h"
#include "transfer/vectorGCode.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

long peakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void report(const char *stage, qint64 ms, const QString &detail = QString())
{
    std::printf("%-34s %7lld ms  %s\n", stage, static_cast<long long>(ms), qPrintable(detail));
    std::fflush(stdout);
}

// 5,000 small paths of 40 segments each (lines and cubics, a tenth of them
// filled), in four colours, and one large filled ellipse.
QByteArray makeSvg(int paths, int segments)
{
    QRandomGenerator rng(12345);
    QByteArray out;
    QTextStream s(&out);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"230mm\" "
         "viewBox=\"0 0 300 230\">\n";
    const char *colors[] = {"#000000", "#ff0000", "#0000ff", "#00aa00"};
    for (int i = 0; i < paths; ++i) {
        const double cx = 5 + rng.bounded(290.0);
        const double cy = 5 + rng.bounded(220.0);
        const bool filled = i % 10 == 0;
        s << "<path stroke=\"" << colors[i % 4] << "\" fill=\"" << (filled ? colors[(i + 1) % 4] : "none")
          << "\" d=\"M " << cx + 3 << ' ' << cy;
        for (int k = 1; k <= segments; ++k) {
            const double a = 2 * M_PI * k / segments;
            const double r = 2.5 + 0.5 * std::sin(5 * a);
            const double x = cx + r * std::cos(a);
            const double y = cy + r * std::sin(a);
            if (k % 4 == 0) {
                const double a0 = 2 * M_PI * (k - 0.5) / segments;
                s << " C " << cx + 3.4 * std::cos(a0) << ' ' << cy + 3.4 * std::sin(a0) << ' '
                  << cx + 3.4 * std::cos(a0) << ' ' << cy + 3.4 * std::sin(a0) << ' ' << x << ' ' << y;
            } else {
                s << " L " << x << ' ' << y;
            }
        }
        s << " Z\"/>\n";
    }
    s << "<ellipse cx=\"150\" cy=\"115\" rx=\"140\" ry=\"105\" stroke=\"#000000\" fill=\"#888888\"/>\n";
    s << "</svg>\n";
    s.flush();
    return out;
}

QList<ColorParam *> paramsFor(const QList<QColor> &colors)
{
    QList<ColorParam *> params;
    for (const QColor &c : colors)
        params.append(new ColorParam(c, 3000, 100, USE_TYPE_ENGRAVE, 1));
    return params;
}

int countLines(const QStringList &entries)
{
    int n = 0;
    for (const QString &e : entries)
        n += e.count(QLatin1Char('\n'));
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SysParam::instance()->setEffectiveFill(true);
    SysParam::instance()->setFillPitch(0.1);

    QTemporaryDir dir;
    const int paths = 5000;
    const int segments = 40;
    QElapsedTimer t;

    t.start();
    const QByteArray svg = makeSvg(paths, segments);
    const QString svgPath = dir.filePath(QStringLiteral("bench.svg"));
    QFile f(svgPath);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(svg);
    f.close();
    report("generate SVG", t.elapsed(),
           QStringLiteral("%1 paths x %2 segments + 1 filled ellipse, %3 KB")
               .arg(paths)
               .arg(segments)
               .arg(svg.size() / 1024));

    QElapsedTimer total;
    total.start();
    t.restart();
    SvgParser parser;
    if (!parser.loadFile(svgPath)) {
        std::printf("load failed\n");
        return 1;
    }
    const qint64 loadMs = t.elapsed();
    report("load", loadMs, QStringLiteral("%1 records, %2 colours")
                               .arg(parser.getPaths().size())
                               .arg(parser.getColors().size()));

    t.restart();
    const QByteArray preview = parser.getSvgData();
    report("preview SVG text", t.elapsed(), QStringLiteral("%1 KB").arg(preview.size() / 1024));

    // The frame of an item placed unscaled at 10, 10 mm.
    SvgTransform frame;
    frame.setMatrix(1, 0, 0, 1, 10, 10);
    t.restart();
    SvgColorMap colorMap;
    parser.collectPolylines(colorMap, frame);
    int polylines = 0;
    int points = 0;
    for (const SvgPolylineList &list : qAsConst(colorMap)) {
        polylines += list.size();
        for (const SvgPolyline &p : list)
            points += p.size();
    }
    report("  collect (flatten, dash, hatch)", t.elapsed(),
           QStringLiteral("%1 polylines, %2 points").arg(polylines).arg(points));

    // The three steps of optimizePolylines, timed one by one.
    t.restart();
    polylines = 0;
    for (SvgPolylineList &list : colorMap) {
        joinPolylines(list);
        polylines += list.size();
    }
    report("  join", t.elapsed(), QStringLiteral("%1 polylines").arg(polylines));
    t.restart();
    points = 0;
    for (SvgPolylineList &list : colorMap) {
        parser.simplifyPolylines(list);
        for (const SvgPolyline &p : list)
            points += p.size();
    }
    report("  simplify", t.elapsed(), QStringLiteral("%1 points").arg(points));
    t.restart();
    for (SvgPolylineList &list : colorMap)
        sortPolylinesByNearest(list);
    report("  order by nearest end", t.elapsed());

    const QList<ColorParam *> params = paramsFor(parser.getColors());
    t.restart();
    const QStringList moves = buildGCode(colorMap, params);
    report("  G-code text", t.elapsed(), QStringLiteral("%1 lines").arg(countLines(moves)));

    t.restart();
    const QStringList gcode = parser.createGCode(1, 0, 0, 1, 10, 10, params);
    const qint64 gcodeMs = t.elapsed();
    report("createGCode (all stages)", gcodeMs, QStringLiteral("%1 entries").arg(gcode.size()));
    report("SVG file to G-code", loadMs + gcodeMs);

    // Ordering alone: 100,000 hatch-like lines sorted by y, the worst case of
    // an unbalanced tree.
    QList<QList<QPointF>> hatch;
    hatch.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const double y = i * 0.01;
        hatch.append(QList<QPointF>{QPointF(0, y), QPointF(200, y)});
    }
    t.restart();
    sortPolylinesByNearest(hatch);
    report("order 100,000 sorted lines", t.elapsed());

    QRandomGenerator rng(7);
    QList<QList<QPointF>> scattered;
    for (int i = 0; i < 100000; ++i) {
        const QPointF a(rng.bounded(300.0), rng.bounded(230.0));
        scattered.append(QList<QPointF>{a, a + QPointF(rng.bounded(2.0), rng.bounded(2.0))});
    }
    t.restart();
    sortPolylinesByNearest(scattered);
    report("order 100,000 scattered lines", t.elapsed());

    // A whole job: the vector item and a large photo, framed as the document does.
    QImage photo(2400, 1800, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int v = (x * 255 / photo.width() + y * 255 / photo.height()) / 2;
            row[x] = qRgb(v, (v * 3) % 256, 255 - v);
        }
    }
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    photo.save(photoPath);
    t.restart();
    ImgParser raster(0);
    if (!raster.loadFile(photoPath)) {
        std::printf("photo load failed\n");
        return 1;
    }
    report("load photo 2400 x 1800", t.elapsed(),
           QStringLiteral("%1 x %2 px").arg(raster.getWidth()).arg(raster.getHeight()));
    QList<ColorParam *> photoParams{new ColorParam()};
    t.restart();
    const QStringList photoCode = raster.createGCode(0.3, 0, 0, 0.3, 0, 0, photoParams);
    report("photo G-code", t.elapsed(), QStringLiteral("%1 entries").arg(photoCode.size()));

    // The document builds the job from both items through their frames.
    t.restart();
    DataManager *dm = DataManager::instance();
    int state = 0;
    ItemInfo *vectorItem = dm->createItem(svgPath, &state);
    ItemInfo *photoItem = dm->createItem(photoPath, &state);
    if (!vectorItem || !photoItem) {
        std::printf("document items failed\n");
        return 1;
    }
    dm->addItems({vectorItem, photoItem});
    QGraphicsScene scene(0, 0, 300, 230);
    vectorItem->addToScene(&scene);
    photoItem->addToScene(&scene);
    report("document: import both items", t.elapsed());
    t.restart();
    dm->createGCode();
    const QString text = dm->getGCodeList().join(QLatin1Char('\n'));
    report("document: whole job", t.elapsed(),
           QStringLiteral("%1 entries, %2 KB").arg(dm->getGCodeList().size()).arg(text.size() / 1024));

    report("total after generation", total.elapsed());
    vectorItem->removeFromScene(&scene);
    photoItem->removeFromScene(&scene);
    dm->clear();
    std::printf("peak memory %ld KB\n", peakMemoryKb());
    qDeleteAll(params);
    qDeleteAll(photoParams);
    return 0;
}
