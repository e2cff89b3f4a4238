#ifndef MACHINESETTINGDIALOG_H
#define MACHINESETTINGDIALOG_H

#include <QDialog>

class SysParam;
class Ui_MachineSettingDialog;

// Edits the machine settings kept in the INI file; also starts the support package.
class MachineSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MachineSettingDialog(QWidget *parent = nullptr);
    ~MachineSettingDialog() override;

    // Settings into the fields; 0, or 11 / 12 when a stored value was replaced.
    int updateUI();
    // Fields into the settings object; 0, 11, 12, or 20 when the model changed.
    int updateParam();

signals:
    void systemSaved();

public slots:
    void onSave();
    void onCancel();
    void onZipLogs();
    void onChangeLaserType(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showInvalidSettings(int result);

    Ui_MachineSettingDialog *ui;
    SysParam *m_settings;
    int m_shownModel;
};

#endif // MACHINESETTINGDIALOG_H
