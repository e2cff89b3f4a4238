#include "ui/wheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace {
// WheelFocus is StrongFocus with the wheel's own bit added.
Qt::FocusPolicy withoutWheel(Qt::FocusPolicy policy)
{
    return Qt::FocusPolicy(policy & ~(Qt::WheelFocus & ~Qt::StrongFocus));
}
} // namespace

WheelGuard::WheelGuard(QWidget *box)
    : QObject(box)
{
}

void WheelGuard::guard(QWidget *box)
{
    box->setFocusPolicy(withoutWheel(box->focusPolicy()));
    box->installEventFilter(new WheelGuard(box));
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
