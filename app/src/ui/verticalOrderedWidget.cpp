#include "ui/verticalOrderedWidget.h"

VerticalOrderedWidget::VerticalOrderedWidget(QWidget *parent)
    : QWidget(parent)
{
    layout.setObjectName(QStringLiteral("paramLayout"));
    layout.setSizeConstraint(QLayout::SetFixedSize);
    layout.setSpacing(10);
    layout.setContentsMargins(5, 5, 5, 5);
    setLayout(&layout);
    setAcceptDrops(true);
}

void VerticalOrderedWidget::addParamWidget(QWidget *panel)
{
    layout.addWidget(panel, 0, Qt::AlignTop);
}
