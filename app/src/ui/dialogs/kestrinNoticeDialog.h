#ifndef KESTRINNOTICEDIALOG_H
#define KESTRINNOTICEDIALOG_H

#include <QDialog>
#include <QLocale>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class Ui_KestrinNoticeDialog;

// Advertises the companion design application: a picture, a button to its web
// page, and a box that turns the notice at start-up off. Its content fades in.
class KestrinNoticeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KestrinNoticeDialog(QWidget *parent = nullptr);
    ~KestrinNoticeDialog() override;

    // The picture's resource path for a locale: the Japanese one or the English one.
    static QString pictureFor(const QLocale &locale);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onDownloadButtonPushed();
    void onEnableNoticeCheckChanged(int state);

private:
    Ui_KestrinNoticeDialog *ui;
    QGraphicsOpacityEffect *m_opacityEffect;
    QPropertyAnimation *m_fadeAnimation;
};

#endif // KESTRINNOTICEDIALOG_H
