#include "testSupport.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtGlobal>
#include <QtTest/qtestspontaneevent.h>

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
        QWheelEvent event(local, global, QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Only a spontaneous wheel goes on to the parents of a widget that ignores it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }
}
