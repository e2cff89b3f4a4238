#include "progressDialog.h"
#include "ui_progressDialog.h"

#include <QHideEvent>
#include <QShowEvent>

// A dialog of its window, not a window of its own: the window manager keeps it
// over the main window and minimises it only with it. The title bar asks for no
// close, minimise or maximise button.
ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui_ProgressDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Progress"));
    connect(ui->ProcessButton, SIGNAL(toggled(bool)), this, SIGNAL(onProcess(bool)));
    connect(ui->ResetButton, SIGNAL(clicked()), this, SIGNAL(onReset()));
}

ProgressDialog::~ProgressDialog()
{
    delete ui;
}

void ProgressDialog::updateProgress(qreal receiveRatio, qreal)
{
    const qreal percent = receiveRatio * 100.0;
    // Truncated toward zero; anything that cannot land in 0..100 (not a number
    // included) leaves the bar where it was, as the bar itself would.
    if (percent > -1.0 && percent < 101.0)
        ui->progressBar->setValue(static_cast<int>(percent));
    update();
}

void ProgressDialog::reject()
{
    if (isModal())
        return;
    QDialog::reject();
}

// A job's dialog starts clean when the program shows it. The window system's
// show and hide (minimised with the main window and back) leave it as it was: a
// paused job stays paused.
void ProgressDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        ui->ProcessButton->show();
        ui->ResetButton->show();
        ui->progressBar->reset();
        ui->ProcessButton->setChecked(false);
    }
    QDialog::showEvent(event);
}

void ProgressDialog::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        ui->ProcessButton->hide();
        ui->ResetButton->hide();
    }
    QDialog::hideEvent(event);
}
