#include "firstRegistrationDialog.h"
#include "ui_firstRegistrationDialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

FirstRegistrationDialog::FirstRegistrationDialog(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint), ui(new Ui_FirstRegistrationDialog)
{
    ui->setupUi(this);
    placeCentred();
    connect(ui->StartButton, SIGNAL(clicked()), this, SLOT(startButtonPushed()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(cancelButtonPushed()));
}

FirstRegistrationDialog::~FirstRegistrationDialog()
{
    delete ui;
}

// Left to the window manager, a window without a frame is placed where the
// manager likes and the program is not told where: the machine list would open
// below the box as if the dialog stood in the screen's corner. Asked for a
// place of its own, the dialog stands where the program thinks it does.
void FirstRegistrationDialog::placeCentred()
{
    layout()->activate(); // the size it opens at, with the fonts in use
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        area = screen->availableGeometry();
    else if (const QScreen *primary = QGuiApplication::primaryScreen())
        area = primary->availableGeometry();
    if (area.isEmpty())
        return;
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(area.center());
    move(placed.topLeft());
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
