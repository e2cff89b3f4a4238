#ifndef ERRMESDIALOG_H
#define ERRMESDIALOG_H

#include "common/dataManager.h"

#include <QDialog>

class Ui_ErrMesDialog;

// Lists failed files or items with their reasons, one row each.
class ErrMesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ErrMesDialog(QWidget *parent = nullptr);
    ~ErrMesDialog() override;

    // Appends one row per key, in the map's key order, below any rows already shown.
    // The file column shows a path's file name (the whole path is the row's tool tip);
    // other keys, such as item names, as they are.
    void setErrStrings(const ErrStringMap &errStrings);

private slots:
    void onOk();

private:
    Ui_ErrMesDialog *ui;
};

#endif // ERRMESDIALOG_H
