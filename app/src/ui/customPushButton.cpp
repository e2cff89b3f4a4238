/*
 * Keeps Qt's delayed tool tip from opening and shows the button's own tip from mouse moves
 * instead.
 */
#include "ui/customPushButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

CustomPushButton::CustomPushButton(QWidget *parent)
    : QPushButton(parent)
{
    // Without tracking, moves arrive only while a mouse button is held, so hovering would show no
    // tip.
    setAttribute(Qt::WA_MouseTracking);
}

CustomPushButton::~CustomPushButton() = default;

QString CustomPushButton::tipText() const
{
    return toolTip() + QLatin1Char(' ') + shortcut().toString(QKeySequence::NativeText);
}

bool CustomPushButton::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip)
        return false;
    return QPushButton::event(e);
}

void CustomPushButton::mouseMoveEvent(QMouseEvent *e)
{
    QAbstractButton::mouseMoveEvent(e);
    QToolTip::showText(mapToGlobal(QPoint(0, height() - 11)), tipText());
}
