#ifndef MAINWINDOWGEOMETRY_H
#define MAINWINDOWGEOMETRY_H

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where the main window opens on a screen whose free area (without panels and
// docks) is `available`: at its form's size, centred, when that fits; otherwise
// the whole free area, shown maximised so that its frame fits as well.
QRect mainWindowGeometry(const QRect &available, const QSize &formSize);

// Where a window restored from maximised to `restored` (without its frame)
// belongs, given its frame's margins: there, when the framed window lies within
// `available`; otherwise moved and, where it is too large, shrunk until the
// whole frame, title bar included, does.
QRect restoredGeometry(const QRect &available, const QRect &restored, const QMargins &frame);

// Shows the main window at mainWindowGeometry (maximised when its form does not
// fit), and from then on moves it to restoredGeometry whenever it is restored.
void showMainWindow(QWidget *window);

#endif // MAINWINDOWGEOMETRY_H
