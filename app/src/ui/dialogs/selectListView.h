#ifndef SELECTLISTVIEW_H
#define SELECTLISTVIEW_H

#include <QListView>

class ListModelCore;

// The list of a picker: an icon grid for the image library, rows otherwise,
// filtered by tag. Does not own its model.
class SelectListView : public QListView
{
public:
    explicit SelectListView(QWidget *parent = nullptr);
    ~SelectListView() override;

    void setListModel(ListModelCore *model);
    // Shows the rows whose entry carries exactly this tag; the "All" tab's text shows every row.
    void filterByTag(const QString &text);
    // The first selected index, invalid when none is selected.
    QModelIndex getSelectedIndex() const;

private:
    void fitGrid();
};

#endif // SELECTLISTVIEW_H
