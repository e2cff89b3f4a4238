#ifndef FIRSTREGISTRATIONDIALOG_H
#define FIRSTREGISTRATIONDIALOG_H

#include <QDialog>

class Ui_FirstRegistrationDialog;

// Asks for the machine model at the very first start.
class FirstRegistrationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstRegistrationDialog(QWidget *parent = nullptr);
    ~FirstRegistrationDialog() override;

    int selectedLaserType() const;

private slots:
    void startButtonPushed();
    void cancelButtonPushed();

private:
    void placeCentred();

    Ui_FirstRegistrationDialog *ui;
};

#endif // FIRSTREGISTRATIONDIALOG_H
