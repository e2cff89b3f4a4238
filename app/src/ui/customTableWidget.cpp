#include "ui/customTableWidget.h"

#include "ui/uiSeam.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString kSwatchName = QStringLiteral("PathColor");
} // namespace

CustomTableWidget::CustomTableWidget(QWidget *parent)
    : QTableWidget(parent)
    , m_dragRow(-1)
{
    setAcceptDrops(true);
    // The boxes in the cells are the controls: Tab goes from box to box and on
    // out of the table. The table itself takes no focus, where a typed digit
    // would only search the cells, and Tab does not walk its cells round.
    setFocusPolicy(Qt::NoFocus);
    setTabKeyNavigation(false);
}

bool CustomTableWidget::isSwatchMove(const QWidget *source, const QWidget *target)
{
    if (!source || !target || source == target)
        return false;
    if (source->parentWidget() != target->parentWidget())
        return false; // a swatch of another panel
    return source->objectName() == kSwatchName && target->objectName() == kSwatchName;
}

// While its drag runs, the held swatch sees only the drag arriving. The view
// also filters its cell widgets itself (focus sets the current cell): those
// events go on to it untouched.
bool CustomTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_heldSwatch && watched == m_heldSwatch)
        return event->type() != QEvent::DragEnter;
    return QTableWidget::eventFilter(watched, event);
}

void CustomTableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragRow = -1;
    QWidget *hit = QApplication::widgetAt(event->globalPos());
    if (!hit || hit->objectName() != kSwatchName)
        return;

    // A drop on this table would move the rows, and so delete the dragged
    // swatch, while the drag still runs from it: the move waits until the
    // drag has returned.
    m_heldSwatch = hit;
    hit->installEventFilter(this);
    m_dragRow = indexAt(event->pos()).row();
    m_pendingFrom = m_pendingTo = -1;
    auto *drag = new QDrag(hit);
    drag->setMimeData(new QMimeData);
    m_dragging = true;
    UiSeam::instance()->execDrag(drag, Qt::MoveAction);
    m_dragging = false;
    if (m_heldSwatch)
        m_heldSwatch->removeEventFilter(this);
    m_heldSwatch = nullptr;

    const int from = m_pendingFrom;
    const int to = m_pendingTo;
    m_dragRow = m_pendingFrom = m_pendingTo = -1;
    if (from >= 0)
        emit moveRow(from, to);
}

void CustomTableWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void CustomTableWidget::dragMoveEvent(QDragMoveEvent *)
{
}

void CustomTableWidget::dropEvent(QDropEvent *event)
{
    handleDrop(event->source(), event->pos());
}

bool CustomTableWidget::handleDrop(QObject *source, const QPoint &pos)
{
    QPoint probe = pos;
    if (horizontalHeader()->isVisible())
        probe.ry() += horizontalHeader()->height();
    QWidget *target = QApplication::widgetAt(mapToGlobal(probe));
    if (!isSwatchMove(qobject_cast<QWidget *>(source), target) || target->parentWidget() != viewport())
        return false;
    // Only this table's own running drag has a row to move; an index left
    // from an earlier drag never moves one.
    if (!m_dragging || m_dragRow < 0 || m_dragRow >= rowCount())
        return false;
    const int to = indexAt(pos).row();
    if (to < 0)
        return false;
    m_pendingFrom = m_dragRow;
    m_pendingTo = to;
    return true;
}
