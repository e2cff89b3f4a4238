#ifndef SELECTLISTDIALOG_H
#define SELECTLISTDIALOG_H

#include <QDialog>
#include <QModelIndex>
#include <QStringList>

class ListModelCore;
class QTabBar;
class SelectListView;
class Ui_SelectListDialog;

// Picks one entry of a preset list: a tab bar with "All" and one tab per tag
// above the list. Select or a double click emits select(), Cancel cancel();
// the owner reads the pick with currentIndex().
class SelectListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectListDialog(QWidget *parent = nullptr);
    ~SelectListDialog() override;

    // Shows the model (not owned) and adds its tags as tabs; null changes nothing.
    void setModel(ListModelCore *model);
    // The list's current entry; invalid when there is none or the tab hides it.
    QModelIndex currentIndex() const;
    // Adds a tab for each text that has none yet.
    void addTagTabs(QStringList tags);

signals:
    void select();
    void cancel();

public slots:
    void tabChange(int index);

private:
    void fitTabBar();

    Ui_SelectListDialog *ui;
    QTabBar *m_tabBar;
    SelectListView *m_list;
};

#endif // SELECTLISTDIALOG_H
