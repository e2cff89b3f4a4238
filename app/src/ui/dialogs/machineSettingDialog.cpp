/*
 * Edits the machine settings through a form: updateUI() copies the shared settings object into the
 * fields, and updateParam() copies the fields back. Both pass power and work area through
 * checkValues(), which replaces bad values and returns a code that the callers turn into a
 * message. Values reach the settings object first and the settings file only in onSave(), which
 * then emits systemSaved() and closes the dialog. The fields are loaded in the constructor and
 * again at each show.
 */
#include "machineSettingDialog.h"
#include "ui_machineSettingDialog.h"

#include "common/resultCode.h"
#include "common/sysParam.h"
#include "ui/dialogs/supportPackage.h"
#include "ui/textRoom.h"
#include "ui/uiSeam.h"

#include <QDebug>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {
// The ranges of the settings object's setters, not those of the fields.
const int DRIVER_POWER_MIN = 300;
const int DRIVER_POWER_MAX = 1200;
const int WIDTH_MIN = 300;
const int HEIGHT_MIN = 230;
const int AREA_MAX = 3000;
// Takes the place of a power that is too low or too high alike. A bad width or height becomes its
// minimum instead, so a width of 5000 turns into 300, not 3000.
const int DRIVER_POWER_SHOWN_INSTEAD = 800;

// The check shared by updateUI() and updateParam(): bad values are replaced.
int checkValues(int *power, int *width, int *height)
{
    // The limits themselves pass. A later check overwrites an earlier result: power 200, width 100
    // and height 230 become 800, 300 and 230, and only RESULT_WORK_AREA_INVALID is returned.
    int result = RESULT_OK;
    if (*power < DRIVER_POWER_MIN || *power > DRIVER_POWER_MAX) {
        qInfo() << QStringLiteral("Driver power is invalid.");
        *power = DRIVER_POWER_SHOWN_INSTEAD;
        result = RESULT_DRIVER_POWER_INVALID;
    }
    if (*width < WIDTH_MIN || *width > AREA_MAX) {
        qInfo() << QStringLiteral("Work area is invalid.");
        *width = WIDTH_MIN;
        result = RESULT_WORK_AREA_INVALID;
    }
    if (*height < HEIGHT_MIN || *height > AREA_MAX) {
        qInfo() << QStringLiteral("Work area is invalid.");
        *height = HEIGHT_MIN;
        result = RESULT_WORK_AREA_INVALID;
    }
    return result;
}

// A combo box shows no item (-1) for a stored value outside its items; that
// value is kept as stored.
int comboValue(int index, int stored)
{
    return index < 0 ? stored : index;
}
} // namespace

MachineSettingDialog::MachineSettingDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_MachineSettingDialog), m_settings(SysParam::instance()), m_shownModel(0)
{
    ui->setupUi(this);
    for (QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>())
        TextRoom::fitSpinBox(box);
    for (QComboBox *box : findChildren<QComboBox *>())
        TextRoom::fitHeight(box);
    // The search is recursive and matches subclasses, so a label in the form is fitted too, QLabel
    // being a QFrame.
    for (QFrame *card : findChildren<QFrame *>())
        TextRoom::fitToLayout(card);
    // The form's size as far as the screen's free area holds it with a title
    // bar: the buttons at the bottom stay on a laptop's screen.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize room =
            screen->availableGeometry().size() - QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
        // A form of 600 x 900 with room for 1366 x 698 opens at 600 x 698. The minimum size hint
        // is applied last and wins over the room, so the contents are not squeezed below it.
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    }
    updateUI();
    connect(ui->SaveButton, SIGNAL(clicked()), this, SLOT(onSave()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(onCancel()));
    connect(ui->SendLogButton, SIGNAL(clicked()), this, SLOT(onZipLogs()));
    // After the first refresh, so that building the dialog never applies model defaults.
    connect(ui->LaserType, SIGNAL(currentIndexChanged(int)), this, SLOT(onChangeLaserType(int)));
}

MachineSettingDialog::~MachineSettingDialog()
{
    // This frees only the form object; the widgets are the dialog's children and go with it. The
    // settings object is the shared instance and is not deleted here.
    delete ui;
}

// Replaced values go into the fields only; the settings object keeps what it had until
// updateParam(). With the override on, a stored power of 1500 shows as 800 and gives
// RESULT_DRIVER_POWER_INVALID. The constructor ignores the result, since showEvent() loads again
// and reports it.
int MachineSettingDialog::updateUI()
{
    const int model = m_settings->getLaserType();
    // Unclamped, so that a hand-edited stored power meets the check below.
    int power = m_settings->getOverWritePower() ? m_settings->getStoredDriverPower()
                                                : SysParam::defaultDriverPower(quint16(model));
    const QSize area = m_settings->getWorkArea();
    int width = area.width();
    int height = area.height();
    const int logLevel = m_settings->getLogLevelSelector();
    const bool overWrite = m_settings->getOverWritePower();
    const int speed = m_settings->getOffMachiningSpeed();
    const int rasterType = m_settings->getRasterDealType();
    const bool effectiveStrokeWidth = m_settings->getEffectiveStrokeWidth();
    const double strokeWidth = m_settings->getStrokeWidth();
    const bool notifyUpgrade = m_settings->getNotifyUpgrade();
    const bool effectiveFill = m_settings->getEffectiveFill();
    const double fillPitch = m_settings->getFillPitch();

    const int result = checkValues(&power, &width, &height);

    // The model first: its defaults, set through onChangeLaserType, are then overwritten.
    ui->LaserType->setCurrentIndex(model);
    ui->DriverPowerEdit->setValue(power);
    ui->OverWirteCheckBox->setChecked(overWrite);
    ui->WidthEdit->setValue(width);
    ui->HeightEdit->setValue(height);
    ui->LogLevelSelector->setCurrentIndex(logLevel);
    ui->SpeedControlEdit->setValue(speed);
    ui->RasterDealingComboBox->setCurrentIndex(rasterType);
    ui->StrokeWidthCheckBox->setChecked(effectiveStrokeWidth);
    ui->StrokeWidSelect->setValue(strokeWidth);
    ui->NotifyUpgrade->setChecked(notifyUpgrade);
    ui->FillmentCheckBox->setChecked(effectiveFill);
    ui->FillPitchSelect->setValue(fillPitch);

    // The stored number is kept even if the combo box has no such item: updateParam() falls back
    // on it and compares with it to detect a change of model.
    m_shownModel = model;
    return result;
}

int MachineSettingDialog::updateParam()
{
    // Without the fallback, an index of -1 would become 65535 in the quint16 cast below.
    const int model = comboValue(ui->LaserType->currentIndex(), m_shownModel);
    int power = ui->DriverPowerEdit->value();
    int width = ui->WidthEdit->value();
    int height = ui->HeightEdit->value();
    const int logLevel = comboValue(ui->LogLevelSelector->currentIndex(), m_settings->getLogLevelSelector());
    const bool overWrite = ui->OverWirteCheckBox->isChecked();
    const int speed = ui->SpeedControlEdit->value();
    const int rasterType = comboValue(ui->RasterDealingComboBox->currentIndex(), m_settings->getRasterDealType());
    const bool effectiveStrokeWidth = ui->StrokeWidthCheckBox->isChecked();
    const double strokeWidth = ui->StrokeWidSelect->value();
    const bool notifyUpgrade = ui->NotifyUpgrade->isChecked();
    const bool effectiveFill = ui->FillmentCheckBox->isChecked();
    const double fillPitch = ui->FillPitchSelect->value();

    // The replacements go to the setters even when the check fails, while the fields keep what was
    // entered.
    const int result = checkValues(&power, &width, &height);

    // The work area after the model, whose setter puts in the model's default.
    m_settings->setLaserType(quint16(model));
    m_settings->setDriverPower(quint16(power));
    m_settings->setOverWritePower(overWrite);
    m_settings->setWorkArea(width, height);
    m_settings->setLogLevelSelector(logLevel);
    m_settings->setOffMachiningSpeed(quint16(speed));
    m_settings->setRasterDealType(quint16(rasterType));
    m_settings->setEffectiveStrokeWidth(effectiveStrokeWidth);
    m_settings->setStrokeWidth(strokeWidth);
    m_settings->setNotifyUpgrade(notifyUpgrade);
    m_settings->setEffectiveFill(effectiveFill);
    m_settings->setFillPitch(fillPitch);

    // A model other than the one last shown is reported in place of the check's result.
    if (model != m_shownModel)
        return RESULT_LASER_TYPE_CHANGED;
    return result;
}

void MachineSettingDialog::onSave()
{
    const int result = updateParam();
    // A changed model is no failure and goes on to the file like RESULT_OK. After any other code
    // the dialog stays open for correction.
    if (result != RESULT_OK && result != RESULT_LASER_TYPE_CHANGED) {
        showInvalidSettings(result);
        return;
    }
    if (m_settings->save() != RESULT_OK) {
        UiSeam::instance()->information(this, tr("INFO"),
                                        tr("The settings could not be saved to %1.").arg(m_settings->getIniFilePath()),
                                        QMessageBox::Ok);
        return;
    }
    // Emitted only once the file is written, and before accept(), so directly connected receivers
    // run while the dialog is still open.
    emit systemSaved();
    accept();
}

void MachineSettingDialog::onCancel()
{
    // Closing a visible dialog rejects it, so exec() returns Rejected. The next show loads the
    // fields anew from the settings object.
    close();
}

void MachineSettingDialog::onZipLogs()
{
    UiSeam *seam = UiSeam::instance();
    const QString folder = seam->getExistingDirectory(this, tr("distrbution Path"), SupportPackage::lastFolder(),
                                                      QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // Remembered before the package is made, so the next choice starts here even if making it
    // fails.
    SupportPackage::setLastFolder(folder);
    QString error;
    // An empty return counts as failure and shows the error text; success shows no message.
    if (SupportPackage::make(folder, seam->currentDate(), &error).isEmpty())
        seam->information(this, tr("INFO"), error, QMessageBox::Ok);
}

// The combo box index is itself the model number. Picking another model overwrites the area and
// power in the fields, typed values included, whether or not the override box is ticked; the
// settings object stays unchanged until saving.
void MachineSettingDialog::onChangeLaserType(int index)
{
    // -1 (no item) takes the defaults of any unknown model.
    const quint16 model = index < 0 ? quint16(LASER_TYPE_NONE) : quint16(index);
    const QSize area = SysParam::defaultWorkArea(model);
    ui->WidthEdit->setValue(area.width());
    ui->HeightEdit->setValue(area.height());
    ui->DriverPowerEdit->setValue(SysParam::defaultDriverPower(model));
}

void MachineSettingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading again discards edits left from a cancelled opening. A replaced value is reported
    // here, so the person learns that the field differs from the stored setting.
    const int result = updateUI();
    if (result != RESULT_OK)
        showInvalidSettings(result);
}

void MachineSettingDialog::showInvalidSettings(int result)
{
    QString reason;
    // One code gives one reason, so with both power and area bad only the work area is named.
    switch (result) {
    case RESULT_WORK_AREA_INVALID:
        reason = tr("Work area is invalid.");
        break;
    case RESULT_DRIVER_POWER_INVALID:
        reason = tr("Driver power is invalid.");
        break;
    default:
        reason = tr("There is unknown Error.");
        break;
    }
    UiSeam::instance()->information(this, tr("INFO"), reason + tr("\nNeed confirmtion your settings."),
                                    QMessageBox::Ok);
}
