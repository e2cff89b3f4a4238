/*
 * Frames a widget from a child layer on top of it: an event filter on the target reports focus and
 * size changes, and follow() then realigns the layer, shows or hides it and raises it.
 */
#include "ui/focusRing.h"

#include <QEvent>
#include <QPainter>

namespace {
const QColor RING(0x0D, 0x47, 0xA1); // the focus colour of the buttons' style sheets
const int WIDTH = 2;
} // namespace

void FocusRing::attach(QWidget *target)
{
    new FocusRing(target);
}

FocusRing::FocusRing(QWidget *target)
    : QWidget(target), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    follow();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
            follow();
            break;
        default:
            break;
        }
    }
    // The events are only observed; returning true would keep them from the target.
    return false;
}

void FocusRing::follow()
{
    setGeometry(m_target->rect());
    setVisible(m_target->hasFocus());
    raise(); // above the scroll area's viewport and bars
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(RING, WIDTH);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen straddles its line, so each side moves in by half its width: at 100 x 40 the
    // rectangle runs from (1, 1) to (99, 39) and nothing is clipped.
    painter.drawRect(QRectF(rect()).adjusted(WIDTH / 2.0, WIDTH / 2.0, -WIDTH / 2.0, -WIDTH / 2.0));
}
