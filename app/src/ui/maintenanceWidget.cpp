/*
 * Forwards the form's button signals straight to the widget's own signals, so no slot or state
 * sits in between.
 */
#include "ui/maintenanceWidget.h"
#include "ui_maintenanceWidget.h"

MaintenanceWidget::MaintenanceWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui_MaintenanceWidget)
{
    ui->setupUi(this);
    connectButtons();
}

MaintenanceWidget::~MaintenanceWidget()
{
    // The form object is no QObject child, so the widget's own clean-up does not reach it.
    delete ui;
}

void MaintenanceWidget::connectButtons()
{
    connect(ui->CloseButton, SIGNAL(clicked()), this, SIGNAL(close()));
    // pressed(), not clicked(): with auto-repeat a held arrow keeps the head moving.
    connect(ui->MoveUpButton, SIGNAL(pressed()), this, SIGNAL(MoveUp()));
    connect(ui->MoveRightButton, SIGNAL(pressed()), this, SIGNAL(MoveRight()));
    connect(ui->MoveDownButton, SIGNAL(pressed()), this, SIGNAL(MoveDown()));
    connect(ui->MoveLeftButton, SIGNAL(pressed()), this, SIGNAL(MoveLeft()));
}
