#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include <QDialog>

class Ui_VersionInfoDialog;
class VersionInfo;

// Shows the logo and the version and checks the web service for a newer
// version; versionUp() says the person agreed to update.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

signals:
    void versionUp();

public slots:
    void onCloseButtonPushed();
    void onUpdateCheckButtonPushed();

private:
    Ui_VersionInfoDialog *ui;
    VersionInfo *m_versionInfo;
};

#endif // ABOUTDIALOG_H
