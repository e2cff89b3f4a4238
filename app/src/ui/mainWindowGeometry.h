#ifndef MAINWINDOWGEOMETRY_H
#define MAINWINDOWGEOMETRY_H

#include <QRect>
#include <QSize>

// Where the main window opens on a screen whose free area (without panels and
// docks) is `available`: at its form's size, centred, when that fits; otherwise
// the whole free area, shown maximised so that its frame fits as well.
QRect mainWindowGeometry(const QRect &available, const QSize &formSize);

#endif // MAINWINDOWGEOMETRY_H
