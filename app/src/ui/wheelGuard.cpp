#include "ui/wheelGuard.h"

#include <QEvent>
#include <QWidget>

WheelGuard::WheelGuard(QWidget *box)
    : QObject(box)
{
}

void WheelGuard::guard(QWidget *box)
{
    box->setFocusPolicy(withoutWheel(box->focusPolicy()));
    box->installEventFilter(new WheelGuard(box));
}

Qt::FocusPolicy WheelGuard::withoutWheel(Qt::FocusPolicy policy)
{
    // WheelFocus is StrongFocus with the wheel's own bit added.
    return Qt::FocusPolicy(policy & ~(Qt::WheelFocus & ~Qt::StrongFocus));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
        // Ignored, the wheel goes on to the box's parents: the list scrolls.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
