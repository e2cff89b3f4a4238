#include "ui/dialogs/selectListView.h"

#include "ui/listModelCore.h"
#include "ui/listedData.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QItemSelectionModel>

SelectListView::SelectListView(QWidget *parent)
    : QListView(parent)
{
}

SelectListView::~SelectListView() = default;

void SelectListView::setListModel(ListModelCore *model)
{
    // The view makes a selection model per model and never frees the old one.
    QItemSelectionModel *old = selectionModel();
    setModel(model);
    if (old && old != selectionModel() && old->parent() == this)
        delete old;
    if (model && model->getType() == LIST_DATA_LIBRARY) {
        setViewMode(QListView::IconMode);
        setIconSize(QSize(40, 40));
        setSpacing(10);
        setMovement(QListView::Snap);
        fitGrid();
        // The names may come after the model.
        connect(model, &QAbstractItemModel::rowsInserted, this, &SelectListView::fitGrid, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::modelReset, this, &SelectListView::fitGrid, Qt::UniqueConnection);
    }
}

void SelectListView::fitGrid()
{
    // 60 x 60 where every name fits under its icon; else a cell as wide and
    // high as the widest name needs, so none is elided.
    QSize grid(60, 60);
    QAbstractItemModel *m = model();
    if (m) {
        ensurePolished();
        QStyleOptionViewItem option = viewOptions();
        option.rect.setSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        for (int row = 0; row < m->rowCount(); ++row)
            grid = grid.expandedTo(itemDelegate()->sizeHint(option, m->index(row, 0)));
    }
    setGridSize(grid);
}

void SelectListView::filterByTag(const QString &text)
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    const bool all = text == QCoreApplication::translate("SelectListDialog", "All");
    for (int row = 0; row < m->rowCount(); ++row) {
        bool shown = all;
        if (!all) {
            const auto *entry = m->index(row, 0).data(Qt::UserRole).value<ListedDataCore *>();
            shown = entry && entry->getTag() == text;
        }
        setRowHidden(row, !shown);
    }
}

QModelIndex SelectListView::getSelectedIndex() const
{
    const QModelIndexList selected = selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}
