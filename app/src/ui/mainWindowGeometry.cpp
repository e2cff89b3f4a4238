#include "ui/mainWindowGeometry.h"

QRect mainWindowGeometry(const QRect &available, const QSize &formSize)
{
    if (available.isEmpty())
        return QRect(QPoint(0, 0), formSize); // no screen to fit: as the form says
    if (formSize.width() > available.width() || formSize.height() > available.height())
        return available;
    QRect geometry(QPoint(0, 0), formSize);
    geometry.moveCenter(available.center());
    return geometry;
}
