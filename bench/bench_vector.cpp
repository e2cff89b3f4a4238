// Times the vector road, from an SVG file to G-code.
//
//   bench_vector                          the growth table (below), the stages of the
//                                         5,000-path files, the nearest-end ordering of
//                                         many polylines and a whole job of a document
//                                         that holds an SVG and a large photo
//   bench_vector write KIND PATHS FILE    writes a generated drawing: KIND is relative
//                                         (closed paths of 40 relative cubics), absolute
//                                         (lines and cubics, some filled, one large
//                                         filled ellipse), mixed (every feature), rules
//                                         (small squares of one class whose rule the
//                                         style sheet repeats four times per path) or
//                                         entities (small squares styled by internal
//                                         entities, as Illustrator writes them)
//   bench_vector road FILE [--checksum]   file to G-code as one process: load, G-code,
//                                         total, peak memory, and with --checksum the
//                                         number of G-code entries and the SHA-1 of their
//                                         text (taken after the timing, but a part of the
//                                         process: leave it out to time the process)
//   bench_vector phases FILE              the same road, stage by stage
//   bench_vector import FILE              the import of the file as the window makes it:
//                                         the document's item (reading, preview text,
//                                         the preview's reading by the renderer) as one
//                                         figure, then those stages one at a time, with
//                                         the SHA-1 of the preview text (which two builds
//                                         must share)
//
// The growth table runs the road of each kind but mixed at 1,250, 5,000 and
// 20,000 paths, each in a process of its own, so that each peak memory is its own. To compare
// two builds, time "road FILE" of each as whole processes; their checksums
// ("road FILE --checksum") must agree.

#include "common/colorParam.h"
#include "common/sysParam.h"
#include "transfer/imgParser.h"
#include "transfer/kdTree.h"
#include "transfer/svgParser.h"
#include "transfer/vectorGCode.h"
#include "vectorDrawings.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// Peak resident memory of this process so far, in MB.
double peakMemoryMb()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0; // kB on Linux
}

void report(const char *stage, qint64 ms, const QString &detail = QString())
{
    std::printf("%-34s %7lld ms  %s\n", stage, static_cast<long long>(ms), qPrintable(detail));
    std::fflush(stdout);
}

void useBenchSettings()
{
    SysParam::instance()->setEffectiveFill(true);
    SysParam::instance()->setFillPitch(0.1);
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int writeDrawing(const QString &kindName, int paths, const QString &path)
{
    TestSupport::EN_VECTOR_DRAWING kind;
    if (!TestSupport::vectorDrawingKind(kindName, &kind) || paths <= 0) {
        std::fprintf(stderr, "unknown drawing %s %d\n", qPrintable(kindName), paths);
        return 2;
    }
    const QByteArray svg = TestSupport::makeVectorDrawing(kind, paths);
    if (!writeFile(path, svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

// File to G-code, as the document asks an item for it: one line of figures.
int runRoad(const QString &path, bool checksum)
{
    useBenchSettings();
    QElapsedTimer t;
    t.start();
    SvgParser parser;
    if (!parser.loadFile(path)) {
        std::printf("load failed\n");
        return 1;
    }
    const qint64 loadMs = t.elapsed();
    const QList<ColorParam *> params = paramsFor(parser.getColors());
    const QStringList gcode = parser.createGCode(1, 0, 0, 1, 10, 10, params);
    const qint64 totalMs = t.elapsed();
    const double peakMb = peakMemoryMb();
    std::printf("load %6lld ms  G-code %6lld ms  total %6lld ms  peak %7.1f MB  %s\n",
                static_cast<long long>(loadMs), static_cast<long long>(totalMs - loadMs),
                static_cast<long long>(totalMs), peakMb,
                checksum ? qPrintable(TestSupport::gcodeChecksum(gcode)) : "");
    qDeleteAll(params);
    return 0;
}

// The road stage by stage, through the parser's stages one at a time.
int runPhases(const QString &path)
{
    useBenchSettings();
    QElapsedTimer t;
    t.start();
    SvgParser parser;
    if (!parser.loadFile(path)) {
        std::printf("load failed\n");
        return 1;
    }
    report("load", t.elapsed(), QStringLiteral("%1 records, %2 colours")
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
    qint64 points = 0;
    for (const SvgPolylineList &list : qAsConst(colorMap)) {
        polylines += list.size();
        for (const SvgPolyline &p : list)
            points += p.size();
    }
    report("  collect (flatten, dash, hatch)", t.elapsed(),
           QStringLiteral("%1 polylines, %2 points").arg(polylines).arg(points));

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
    colorMap.clear();

    t.restart();
    const QStringList gcode = parser.createGCode(1, 0, 0, 1, 10, 10, params);
    report("createGCode (all stages)", t.elapsed(),
           QStringLiteral("%1 entries").arg(gcode.size()));
    qDeleteAll(params);
    return 0;
}

// The import of a file as the window makes it, and its stages; the peak
// memory when the import is all the process does.
int runImport(const QString &path, bool alone)
{
    useBenchSettings();
    QElapsedTimer t;
    t.start();
    int state = 0;
    std::unique_ptr<ItemInfo> item(DataManager::instance()->createItem(path, &state));
    if (!item) {
        std::printf("import failed\n");
        return 1;
    }
    report("import (document item)", t.elapsed(),
           alone ? QStringLiteral("peak %1 MB").arg(peakMemoryMb(), 0, 'f', 1) : QString());
    item.reset();

    t.restart();
    SvgParser parser;
    if (!parser.loadFile(path)) {
        std::printf("load failed\n");
        return 1;
    }
    report("  load", t.elapsed(), QStringLiteral("%1 records").arg(parser.getPaths().size()));
    t.restart();
    const QByteArray preview = parser.getSvgData();
    report("  preview SVG text", t.elapsed(),
           QStringLiteral("%1 KB, SHA-1 %2")
               .arg(preview.size() / 1024)
               .arg(QString::fromLatin1(QCryptographicHash::hash(preview, QCryptographicHash::Sha1).toHex())));
    t.restart();
    QSvgRenderer renderer(preview);
    report("  preview read by the renderer", t.elapsed(), renderer.isValid() ? QString() : QStringLiteral("invalid"));
    return 0;
}

// Each road in a process of its own, so that each peak is its own.
void growthTable(const QTemporaryDir &dir)
{
    std::printf("%-9s %6s %7s  %s\n", "drawing", "paths", "KB", "file to G-code, one process");
    const char *const kinds[] = {"relative", "absolute", "rules", "entities"};
    const int sizes[] = {1250, 5000, 20000};
    for (const char *kind : kinds) {
        for (int paths : sizes) {
            const QString file =
                dir.filePath(QStringLiteral("%1-%2.svg").arg(QLatin1String(kind)).arg(paths));
            if (writeDrawing(QLatin1String(kind), paths, file) != 0)
                return;
            QProcess road;
            road.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("road"), file, QStringLiteral("--checksum")});
            road.waitForFinished(-1);
            std::printf("%-9s %6d %7lld  %s", kind, paths,
                        static_cast<long long>(QFileInfo(file).size() / 1024),
                        road.readAllStandardOutput().constData());
            std::fflush(stdout);
        }
    }
}

int runAll(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useBenchSettings();
    QTemporaryDir dir;
    QElapsedTimer t;

    growthTable(dir);

    for (const char *kind : {"relative", "absolute"}) {
        std::printf("\nstages, %s drawing of 5,000 paths\n", kind);
        const QString file = dir.filePath(QStringLiteral("%1-5000.svg").arg(QLatin1String(kind)));
        if (runPhases(file) != 0)
            return 1;
        std::printf("import, %s drawing of 5,000 paths\n", kind);
        if (runImport(file, false) != 0)
            return 1;
    }
    std::printf("\n");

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
    const QString svgPath = dir.filePath(QStringLiteral("absolute-5000.svg"));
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

    vectorItem->removeFromScene(&scene);
    photoItem->removeFromScene(&scene);
    dm->clear();
    std::printf("peak memory of this process %.1f MB\n", peakMemoryMb());
    qDeleteAll(photoParams);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode.isEmpty())
        return runAll(argc, argv);
    if (mode == QLatin1String("import") && argc == 3) {
        // The document's item makes graphics items: a widget application.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return runImport(app.arguments().at(2), true);
    }

    QCoreApplication app(argc, argv);
    // Keep the loader's debug lines (dropped paths of the mixed drawing) out of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList args = app.arguments();
    if (mode == QLatin1String("write") && args.size() == 5)
        return writeDrawing(args.at(2), args.at(3).toInt(), args.at(4));
    if (mode == QLatin1String("road") && args.size() == 3)
        return runRoad(args.at(2), false);
    if (mode == QLatin1String("road") && args.size() == 4 && args.at(3) == QLatin1String("--checksum"))
        return runRoad(args.at(2), true);
    if (mode == QLatin1String("phases") && args.size() == 3)
        return runPhases(args.at(2));
    std::fprintf(stderr, "usage: bench_vector [write KIND PATHS FILE | road FILE [--checksum] | phases FILE | import FILE]\n");
    return 2;
}
