#include "mainDialog.h"
#include "ui_mainDialog.h"

#include "common/sysParam.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QGraphicsView>

MainDialog::MainDialog(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainDialog), m_mainView(nullptr), m_finalized(false)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("KORVEX Desktop %1").arg(QCoreApplication::applicationVersion()));
}

MainDialog::~MainDialog()
{
    delete ui;
}

QStringList MainDialog::createParameterGCode() const
{
    SysParam *settings = SysParam::instance();
    QStringList lines;
    lines << QStringLiteral("\nM96X400Y%1\n").arg(settings->getDriverPower());
    lines << QStringLiteral("\nG0F%1\n").arg(settings->getOffMachiningSpeed());
    return lines;
}

void MainDialog::showBramwiseKestrinNoticeDialog()
{
    QDialog *dialog = new QDialog(this);
    dialog->exec();
    delete dialog;
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_mainView) {
        m_mainView->resize(ui->GraphicsViewArea->size());
        if (m_mainView->scene())
            m_mainView->fitInView(m_mainView->sceneRect(), Qt::KeepAspectRatio);
    }
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    qInfo() << QStringLiteral("MainDialog Finalize.");
    if (!m_finalized) {
        m_finalized = true;
    }
    event->accept();
    qInfo() << QStringLiteral("Finalized.");
}
