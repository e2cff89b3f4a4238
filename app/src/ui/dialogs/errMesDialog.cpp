#include "errMesDialog.h"
#include "ui_errMesDialog.h"

#include <QTableWidgetItem>

ErrMesDialog::ErrMesDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_ErrMesDialog)
{
    ui->setupUi(this);
    connect(ui->OkButton, SIGNAL(clicked()), this, SLOT(onOk()));
    ui->tableWidget->setHorizontalHeaderLabels(QStringList{tr("image"), tr("reason")});
}

ErrMesDialog::~ErrMesDialog()
{
    delete ui;
}

void ErrMesDialog::setErrStrings(const ErrStringMap &errStrings)
{
    QTableWidget *table = ui->tableWidget;
    for (auto it = errStrings.constBegin(); it != errStrings.constEnd(); ++it) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(it.key()));
        table->setItem(row, 1, new QTableWidgetItem(it.value()));
    }
}

void ErrMesDialog::onOk()
{
    accept();
}
