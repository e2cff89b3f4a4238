#include "ui/dialogs/selectListView.h"

#include "ui/listModelCore.h"
#include "ui/listedData.h"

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
        setGridSize(QSize(60, 60));
        setSpacing(10);
        setMovement(QListView::Snap);
    }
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
