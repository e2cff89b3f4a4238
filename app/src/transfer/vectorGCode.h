#ifndef VECTORGCODE_H
#define VECTORGCODE_H

#include "transfer/svgParser.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

class ColorParam;

// Squared distance below which two consecutive polylines of one colour are
// joined: a gap below 0.01 mm. Three units in the last place above the
// double nearest to 0.0001.
const double JOIN_SQUARED_TOLERANCE = 0.00010000000000000005;
// Squared simplification tolerance: 0.1 mm (the double product 0.1 * 0.1).
const double SIMPLIFY_SQUARED_TOLERANCE = 0.010000000000000002;

// The Douglas-Peucker scans one polyline may take, per point of it: enough
// for a spiral of a thousand turns. Beyond it the points not yet decided on
// are all kept.
const qint64 DOUGLAS_PEUCKER_WORK_PER_POINT = 2048;

// Machine values are kept in the parameter panel's range where the G-code is written.
const int VECTOR_MIN_SPEED = 50;
const int VECTOR_MAX_SPEED = 8000;
const int VECTOR_MAX_POWER = 100;
const int VECTOR_MAX_PASSES = 30;

// Appends the polyline under its colour, or joins it to that colour's last
// polyline when it starts within sqrt(squaredTolerance) of its end.
void addPolylineToColorMap(SvgColorMap &colorMap, const SvgPolyline &polyline,
                           const QString &colorName, qreal squaredTolerance);

// Merges each polyline into the one before it when it starts where that one
// ends (gap below 0.01 mm).
void joinPolylines(SvgPolylineList &polylines);

// Drops points nearer than sqrt(squaredTolerance) to the last kept one, then
// simplifies what is left by Douglas-Peucker with the same tolerance.
SvgPolyline simplifyPolyline(const SvgPolyline &polyline, qreal squaredTolerance);

// Marks the points between start and end that the simplified line keeps.
void douglasPeucker(qreal squaredTolerance, const SvgPolyline &points, int start, int end,
                    QVector<bool> &marks);

// The move entries of each colour, emitted once per pass of every parameter
// record, in the order of the records.
QStringList buildGCode(const SvgColorMap &colorMap, const QList<ColorParam *> &params);

#endif // VECTORGCODE_H
