#ifndef SVGTOOLPATH_H
#define SVGTOOLPATH_H

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QtGlobal>

#include <vector>

// Toolpath geometry of a path record (SvgPath::getPolylines,
// SvgPath::applyDashPattern, SvgPath::createFillLines, SvgPath::crossScanLine)
// lives in svgToolpath.cpp; these are its helpers.

// Finest hatch pitch in mm; a smaller setting is raised to it.
const double FILL_MIN_PITCH = 0.01;
// A dash period shorter than this (mm) cannot be burnt distinctly and would
// cut a path into millions of pieces; such a stroke is drawn solid.
const double DASH_MIN_PERIOD = 0.01;
// Most scan lines one hatch may take (100 m at the finest pitch).
const int FILL_MAX_SCAN_LINES = 10000000;

// Most dash pieces one path may be cut into, and one artwork (one G-code run)
// in all; a path that would pass either is drawn solid. This bounds the time
// and memory of the ordering and of the G-code text.
const int DASH_MAX_PIECES_PER_PATH = 200000;
const int DASH_MAX_PIECES = 1000000;
// Most hatch lines one filled path may get, and one artwork in all; a path
// that would pass either is left unhatched.
const int FILL_MAX_LINES_PER_PATH = 500000;
const int FILL_MAX_LINES = 1000000;

// What the dashes or the hatching of one artwork may still make.
struct ST_TOOLPATH_BUDGET {
    qint64 remaining;
    bool exceeded; // a path went over it and was drawn solid (or left unhatched)

    explicit ST_TOOLPATH_BUDGET(qint64 total) : remaining(total), exceeded(false) {}
};

// Polylines in mm, one after another in one block: polyline i is the points
// from end(i - 1) (0 for the first) up to end(i). What the G-code road flattens
// into, so that a point costs no allocation of its own.
struct ST_POLYLINE_STORE {
    std::vector<QPointF> points;
    std::vector<int> ends;

    int count() const { return int(ends.size()); }
    int start(int i) const { return i == 0 ? 0 : ends[size_t(i) - 1]; }
    int length(int i) const { return ends[size_t(i)] - start(i); }
    const QPointF *data(int i) const { return points.data() + start(i); }
    void clear()
    {
        points.clear();
        ends.clear();
    }
    QList<QList<QPointF>> toLists() const;
};

// The edges between consecutive points; none from the last back to the first.
QList<QLineF> polygonToEdges(const QPolygonF &polygon);

// Orders scan-line crossings by x alone.
bool pointXLessThan(const QPointF &a, const QPointF &b);

#endif // SVGTOOLPATH_H
