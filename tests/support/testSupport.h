#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>

class QWidget;

// Helpers shared by the test programs.
namespace TestSupport {

// Makes the resources of the static core library available.
void initResources();

// Directory of the checked-in test fixtures.
inline QString dataDir() { return QStringLiteral(KORVEX_TEST_DATA_DIR); }

// The shipped preset files, as copied beside the program.
inline QString presetDir() { return QStringLiteral(KORVEX_PRESET_DIR); }

// Turns the mouse wheel by notches (negative: towards the person, which
// scrolls down) over a point of a widget, one event a notch, as the window
// system delivers it: to the deepest widget there, and on to its parents while
// none takes it.
void turnWheel(QWidget *widget, const QPoint &pos, int notches);

// WCAG's contrast ratio of two colours: 1 (the same) to 21 (black on white).
double contrast(QRgb a, QRgb b);

// A widget as its window shows it, over what lies behind it.
QImage picture(QWidget *widget);

} // namespace TestSupport

#endif // TESTSUPPORT_H
