#include "ui/mainWindowGeometry.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

const Qt::WindowStates LARGE = Qt::WindowMaximized | Qt::WindowFullScreen;
const int SETTLE_MS = 100;

// Restoring gives a window back the geometry it had before it was maximised:
// for a window maximised at the start that is the whole free area, which leaves
// the title bar above the screen. A window manager restores in steps (the
// state, then the geometry and the frame's margins), so the frame is judged once
// they have stopped changing.
class RestoredFrameKeeper : public QObject
{
public:
    explicit RestoredFrameKeeper(QWidget *window)
        : QObject(window), m_window(window)
    {
        m_settled.setSingleShot(true);
        m_settled.setInterval(SETTLE_MS);
        connect(&m_settled, &QTimer::timeout, this, &RestoredFrameKeeper::keepFrameOnScreen);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if ((static_cast<QWindowStateChangeEvent *>(event)->oldState() & LARGE)
                && !(m_window->windowState() & (LARGE | Qt::WindowMinimized)))
                m_settled.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_settled.isActive())
                m_settled.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void keepFrameOnScreen()
    {
        const QScreen *screen = m_window->screen();
        if (!screen || (m_window->windowState() & (LARGE | Qt::WindowMinimized)))
            return;
        const QRect inner = m_window->geometry();
        const QRect outer = m_window->frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        const QRect target = restoredGeometry(screen->availableGeometry(), inner, frame);
        if (target != inner)
            m_window->setGeometry(target);
    }

    QWidget *m_window;
    QTimer m_settled;
};

} // namespace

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

QRect restoredGeometry(const QRect &available, const QRect &restored, const QMargins &frame)
{
    const QRect framed = restored.marginsAdded(frame);
    if (available.isEmpty() || !restored.isValid() || available.contains(framed))
        return restored;
    const QSize size = framed.size().boundedTo(available.size());
    const QPoint topLeft(qBound(available.x(), framed.x(), available.x() + available.width() - size.width()),
                         qBound(available.y(), framed.y(), available.y() + available.height() - size.height()));
    return QRect(topLeft, size).marginsRemoved(frame);
}

void showMainWindow(QWidget *window)
{
    const QSize formSize = window->size();
    const QRect geometry = mainWindowGeometry(window->screen()->availableGeometry(), formSize);
    window->setGeometry(geometry);
    window->installEventFilter(new RestoredFrameKeeper(window));
    if (geometry.size() != formSize)
        window->showMaximized();
    else
        window->show();
}
