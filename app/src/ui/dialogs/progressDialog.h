#ifndef PROGRESSDIALOG_H
#define PROGRESSDIALOG_H

#include <QDialog>

class Ui_ProgressDialog;

// Shows how far the running job has come, with the pause/restart and reset
// buttons; the button actions leave as the dialog's own signals.
class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget *parent = nullptr);
    ~ProgressDialog() override;

signals:
    void onProcess(bool isPaused);
    void onReset();

public slots:
    // The first ratio (0.0 to 1.0) truncated to a percentage; the second is unused.
    void updateProgress(qreal receiveRatio, qreal sendRatio);
    // Ignored while the dialog is modal (a job runs): Escape and the window's
    // close must not hide pause and reset.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Ui_ProgressDialog *ui;
};

#endif // PROGRESSDIALOG_H
