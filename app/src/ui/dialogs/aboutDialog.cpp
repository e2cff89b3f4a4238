#include "ui/dialogs/aboutDialog.h"

#include "common/webPages.h"
#include "common/versionInfo.h"
#include "ui/textRoom.h"
#include "ui/uiSeam.h"
#include "ui_aboutDialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_VersionInfoDialog)
{
    ui->setupUi(this);
    TextRoom::fitHeight(ui->CheckForUpdates);
    connect(ui->CloseButton, SIGNAL(clicked()), this, SLOT(onCloseButtonPushed()));
    connect(ui->CheckForUpdates, SIGNAL(clicked()), this, SLOT(onUpdateCheckButtonPushed()));
    m_versionInfo = new VersionInfo();
    ui->currentVersionInfo->setText(QStringLiteral("version: ") + m_versionInfo->getCurrentVersion());
}

AboutDialog::~AboutDialog()
{
    delete m_versionInfo;
    delete ui;
}

void AboutDialog::onCloseButtonPushed()
{
    accept();
}

void AboutDialog::onUpdateCheckButtonPushed()
{
    // The check waits for the web service in a nested event loop: no second
    // press meanwhile, and the dialog may be gone when it returns.
    const QPointer<AboutDialog> self(this);
    ui->CheckForUpdates->setEnabled(false);
    const bool checked = m_versionInfo->checkLatestVersion();
    if (self.isNull())
        return;
    ui->CheckForUpdates->setEnabled(true);

    if (!checked) {
        QMessageBox box;
        box.setText(tr("There was an error checking for updates."));
        UiSeam::instance()->execDialog(&box);
        return;
    }
    if (m_versionInfo->isLatestVersion()) {
        QMessageBox box;
        box.setText(tr("You have the latest version.\n"));
        UiSeam::instance()->execDialog(&box);
        return;
    }

    // Rich text ignores "\n"; the catalogue keeps the text with its breaks.
    const QString question =
        tr("You can update to the latest version.\nAre you sure you want to exit the software?\n")
            .toHtmlEscaped()
            .replace(QLatin1Char('\n'), QLatin1String("<br>"));
    QMessageBox box(this);
    box.setWindowTitle(tr("SoftwareVersionUp"));
    box.setTextFormat(Qt::RichText);
    box.setText(question + QStringLiteral("<a href=\"%1\">release notes</a>").arg(WebPages::releaseNotesPage().toString().toHtmlEscaped()));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    // The link opens the browser like every other page of the program.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, &box, [](const QString &link) {
            UiSeam::instance()->openUrl(QUrl(link));
        });
    }
    if (UiSeam::instance()->execDialog(&box) == QMessageBox::Yes)
        emit versionUp();
    accept();
}
