#ifndef SVGTOOLPATH_H
#define SVGTOOLPATH_H

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>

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

// The edges between consecutive points; none from the last back to the first.
QList<QLineF> polygonToEdges(const QPolygonF &polygon);

// Orders scan-line crossings by x alone.
bool pointXLessThan(const QPointF &a, const QPointF &b);

#endif // SVGTOOLPATH_H
