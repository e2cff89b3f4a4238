/*
 * Reorders a column of panels when one title bar is dragged onto another. A left press looks up
 * the panel under the pointer, keeps its layout position in m_dragIndex and runs the drag through
 * the UI seam. The drop arrives while that call is still waiting, reads the index and clears it.
 * Layout and listeners change only if the dragged panel still sits at that index and the drop hit
 * another panel's title.
 */
#include "ui/verticalOrderedWidget.h"

#include "ui/uiSeam.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString kTitleName = QStringLiteral("ImageNameTitle");
const QString kPanelName = QStringLiteral("ParamWidget");
} // namespace

VerticalOrderedWidget::VerticalOrderedWidget(QWidget *parent)
    : QWidget(parent)
{
    m_layout.setObjectName(QStringLiteral("paramLayout"));
    m_layout.setSizeConstraint(QLayout::SetFixedSize);
    m_layout.setSpacing(10);
    m_layout.setContentsMargins(5, 5, 5, 5);
    setLayout(&m_layout);
    setAcceptDrops(true);
}

void VerticalOrderedWidget::addParamWidget(QWidget *panel)
{
    m_layout.addWidget(panel, 0, Qt::AlignTop);
}

void VerticalOrderedWidget::placeParamWidget(QWidget *panel, int index)
{
    const int at = m_layout.indexOf(panel);
    // The bound is the count before removal, so count() - 1 is the last valid place: moving A to 2
    // in A, B, C gives B, C, A.
    if (at >= 0 && at != index && index >= 0 && index < m_layout.count())
        m_layout.insertItem(index, m_layout.takeAt(at));
}

QWidget *VerticalOrderedWidget::titlePanel(QWidget *hit)
{
    if (!hit)
        return nullptr;
    if (hit->objectName() == kTitleName)
        return hit->parentWidget();
    // Looks one level up only; a widget nested deeper in the title bar counts as no hit.
    QWidget *parent = hit->parentWidget();
    if (parent && parent->objectName() == kTitleName)
        return parent->parentWidget(); // the title label
    return nullptr;
}

void VerticalOrderedWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragIndex = -1;
    QWidget *panel = titlePanel(QApplication::widgetAt(event->globalPos()));
    if (!panel)
        return;
    m_dragIndex = m_layout.indexOf(panel);
    if (m_dragIndex < 0)
        return;
    auto *drag = new QDrag(panel);
    drag->setMimeData(new QMimeData);
    UiSeam::instance()->execDrag(drag, Qt::MoveAction);
    m_dragIndex = -1; // a cancelled drag leaves no index for a later drop
}

void VerticalOrderedWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void VerticalOrderedWidget::dropEvent(QDropEvent *event)
{
    handleDrop(event->source(), event->pos());
}

bool VerticalOrderedWidget::handleDrop(QObject *source, const QPoint &pos)
{
    const int from = m_dragIndex;
    m_dragIndex = -1;
    // Only the panel this list's own drag started from moves: a drag from
    // another program has no source, and a stale index matches no source.
    auto *panel = qobject_cast<QWidget *>(source);
    if (from < 0 || !panel || panel->objectName() != kPanelName || m_layout.indexOf(panel) != from)
        return false;
    QWidget *hit = QApplication::widgetAt(mapToGlobal(pos));
    if (!hit || hit == panel)
        return false;
    QWidget *target = titlePanel(hit);
    if (!target)
        return false;
    // Negative when the title bar belongs to a panel outside this layout.
    const int to = m_layout.indexOf(target);
    if (to < 0)
        return false;
    // Dragging A onto C in A, B, C gives B, C, A and reports (0, 2).
    m_layout.insertItem(to, m_layout.takeAt(from));
    emit changeOrder(from, to);
    return true;
}
