#ifndef MAINTENANCEWIDGET_H
#define MAINTENANCEWIDGET_H

#include <QWidget>

class Ui_MaintenanceWidget;

// The jog page: a close button and four arrows. A move starts when an arrow
// goes down and repeats while it is held; the window does the moving.
class MaintenanceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MaintenanceWidget(QWidget *parent = nullptr);
    ~MaintenanceWidget() override;

signals:
    void close();
    void MoveUp();
    void MoveRight();
    void MoveDown();
    void MoveLeft();

private:
    void connectButtons();

    Ui_MaintenanceWidget *ui;
};

#endif // MAINTENANCEWIDGET_H
