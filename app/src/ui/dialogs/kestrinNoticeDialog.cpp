/*
 * Fades the dialog's content in whenever it is shown and saves the start-up choice as soon as its
 * box changes. The constructor builds one opacity effect and one animation, which showEvent
 * rewinds and runs again.
 */
#include "kestrinNoticeDialog.h"
#include "ui_kestrinNoticeDialog.h"

#include "common/sysParam.h"
#include "common/webPages.h"
#include "ui/uiSeam.h"

#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QPropertyAnimation>

namespace {
const int FADE_MS = 1000;
}

KestrinNoticeDialog::KestrinNoticeDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_KestrinNoticeDialog), m_opacityEffect(nullptr), m_fadeAnimation(nullptr)
{
    ui->setupUi(this);
    connect(ui->closeButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui->downloadButton, SIGNAL(clicked()), this, SLOT(onDownloadButtonPushed()));
    connect(ui->enableAutoDisplayCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onEnableNoticeCheckChanged(int)));

    ui->softwareImage->setPixmap(QPixmap(pictureFor(QLocale::system())));

    // Ticking the box here runs the slot already: the unchanged settings are saved once.
    if (!SysParam::instance()->getNotifyKestrin())
        ui->enableAutoDisplayCheckBox->setCheckState(Qt::Checked);

    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_fadeAnimation = new QPropertyAnimation(m_opacityEffect, "opacity");
    // Transparent before the first show, so the content does not flash up ahead of the fade.
    m_opacityEffect->setOpacity(0.0);
    ui->mainFrame->setGraphicsEffect(m_opacityEffect);
}

KestrinNoticeDialog::~KestrinNoticeDialog()
{
    // The animation goes before its target. The effect goes before mainFrame, which owns it since
    // setGraphicsEffect and is destroyed later with the dialog's children.
    delete m_fadeAnimation;
    delete m_opacityEffect;
    delete ui;
}

QString KestrinNoticeDialog::pictureFor(const QLocale &locale)
{
    return WebPages::isJapaneseLocale(locale)
        ? QStringLiteral(":/image/src/ui/resource/image/BramwiseKestrin_jp.png")
        : QStringLiteral(":/image/src/ui/resource/image/BramwiseKestrin_en.png");
}

void KestrinNoticeDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Stopping first lets a second show start again from 0; the default linear curve reaches 0.5
    // after 500 ms.
    m_fadeAnimation->stop();
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    m_fadeAnimation->setDuration(FADE_MS);
    m_fadeAnimation->start();
}

void KestrinNoticeDialog::onDownloadButtonPushed()
{
    UiSeam::instance()->openUrl(WebPages::kestrinPage());
}

void KestrinNoticeDialog::onEnableNoticeCheckChanged(int state)
{
    SysParam *settings = SysParam::instance();
    // Unchecked is 0, so a ticked box (2) stores false and turns the notice off.
    settings->setNotifyKestrin(state == 0);
    settings->save();
}
