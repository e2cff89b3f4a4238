#include "firstRegistrationDialog.h"
#include "ui_firstRegistrationDialog.h"

FirstRegistrationDialog::FirstRegistrationDialog(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint), ui(new Ui_FirstRegistrationDialog)
{
    ui->setupUi(this);
    connect(ui->StartButton, SIGNAL(clicked()), this, SLOT(startButtonPushed()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(cancelButtonPushed()));
}

FirstRegistrationDialog::~FirstRegistrationDialog()
{
    delete ui;
}

int FirstRegistrationDialog::selectedLaserType() const
{
    return ui->MachineSelect->currentIndex();
}

void FirstRegistrationDialog::startButtonPushed()
{
    ui->MessageLabel->setText(QString());
    if (ui->MachineSelect->currentIndex() != 0) {
        accept();
        return;
    }
    ui->MessageLabel->setText(tr("Please select your machine."));
}

void FirstRegistrationDialog::cancelButtonPushed()
{
    reject();
}
