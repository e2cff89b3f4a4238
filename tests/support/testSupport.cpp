/*
 * Gives the test programs resource set-up, synthetic wheel turns, a colour contrast measure and
 * pictures of widgets.
 */
#include "testSupport.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtGlobal>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cmath>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which would
// otherwise be looked up inside TestSupport.
static void initCoreResources()
{
    Q_INIT_RESOURCE(resource);
}

void TestSupport::initResources()
{
    initCoreResources();
}

void TestSupport::turnWheel(QWidget *widget, const QPoint &pos, int notches)
{
    QWidget *target = widget->childAt(pos);
    if (!target)
        target = widget;
    const QPoint local = target->mapFrom(widget, pos);
    const QPoint global = widget->mapToGlobal(pos);
    for (int i = 0; i < qAbs(notches); ++i) {
        // Qt counts wheel angles in eighths of a degree, so 120 is one notch of 15 degrees.
        QWheelEvent event(local, global, QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Only a spontaneous wheel goes on to the parents of a widget that ignores it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }
}

double TestSupport::contrast(QRgb a, QRgb b)
{
    // Undoes the sRGB curve for each channel before weighting; white gives 1 and black 0, hence
    // 1.05 / 0.05 = 21.
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage TestSupport::picture(QWidget *widget)
{
    QWidget *window = widget->window();
    // Grabbing from the window, not the widget, brings in the background the parents paint.
    return window->grab(QRect(widget->mapTo(window, QPoint()), widget->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
