// Travel ordering of large polyline sets: hatch lines sorted by y (the case
// that turns an insertion-order tree into a chain) and random strokes.
#include "transfer/kdTree.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

namespace {

double timeOrdering(QList<QList<QPointF>> polylines, int *countOut)
{
    QElapsedTimer timer;
    timer.start();
    sortPolylinesByNearest(polylines);
    const double ms = timer.nsecsElapsed() / 1e6;
    *countOut = polylines.size();
    return ms;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const int count = 100000;

    // Hatch of a disc of radius 50 mm at a pitch of 0.01 mm, sorted by y as
    // the fill produces them.
    QList<QList<QPointF>> hatch;
    hatch.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double y = -50.0 + 100.0 * (i + 0.5) / count;
        const double half = std::sqrt(50.0 * 50.0 - y * y);
        hatch.append(QList<QPointF>{QPointF(150.0 - half, 115.0 + y), QPointF(150.0 + half, 115.0 + y)});
    }
    // Equal-length hatch of a rectangle: every left end shares one x.
    QList<QList<QPointF>> rect;
    rect.reserve(count);
    for (int i = 0; i < count; ++i)
        rect.append(QList<QPointF>{QPointF(10.0, 10.0 + i * 0.002), QPointF(290.0, 10.0 + i * 0.002)});
    // Random short strokes of 2 to 20 points over the work area.
    QRandomGenerator rng(12345);
    QList<QList<QPointF>> strokes;
    strokes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<QPointF> p;
        QPointF at(rng.generateDouble() * 300.0, rng.generateDouble() * 230.0);
        const int points = 2 + rng.bounded(19);
        for (int k = 0; k < points; ++k) {
            p.append(at);
            at += QPointF(rng.generateDouble() - 0.5, rng.generateDouble() - 0.5);
        }
        strokes.append(p);
    }

    struct Case {
        const char *name;
        const QList<QList<QPointF>> *data;
    } cases[] = {{"hatch of a disc, sorted by y", &hatch},
                 {"hatch of a rectangle, sorted by y", &rect},
                 {"random strokes", &strokes}};
    for (const Case &c : cases) {
        double best = 1e300;
        int n = 0;
        for (int run = 0; run < 5; ++run)
            best = std::min(best, timeOrdering(*c.data, &n));
        out << QStringLiteral("ordering %1 polylines (%2): %3 ms (best of 5)\n")
                   .arg(n)
                   .arg(QLatin1String(c.name))
                   .arg(best, 0, 'f', 1);
    }
    return 0;
}
