/*
 * Checks how the machine settings dialog shows, corrects, reports and stores values, with SysParam
 * and its INI file as the state underneath. A case writes raw values to the INI file, loads them
 * into the shared SysParam, opens a dialog and reads its child widgets by object name.
 * ScriptedSeam records the messages, and a Save click is then judged by the systemSaved signal,
 * the dialog's result and the stored values. cleanup() removes the file after a case, because the
 * SysParam instance outlives it.
 */
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "scriptedSeam.h"
#include "svgLogCapture.h"
#include "testSupport.h"
#include "ui/dialogs/machineSettingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
// Follows the specific message in the dialog's text. The comparison is exact, so the spelling and
// the leading line break must match what the dialog shows.
const QString NEED_CONFIRMATION = QStringLiteral("\nNeed confirmtion your settings.");
}

class TestMachineSettingDialog : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();

    // A hand-edited INI file: values go in unclamped, as the user typed them.
    void loadIni(const QVariantMap &values)
    {
        // The old file goes first, so a key that this case does not set cannot survive from an
        // earlier one.
        QFile::remove(s->getIniFilePath());
        {
            // The inner scope matters: the destructor of QSettings writes the pending values to
            // disk, and only then does load() read them.
            QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                ini.setValue(QStringLiteral("SETTING_INFO/") + it.key(), it.value());
        }
        s->load();
    }
    QVariant iniValue(const QString &key) const
    {
        // Reads the key through QSettings and not through SysParam, so a check on it covers what
        // was stored in the file and not just the value in memory.
        const QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        return ini.value(QStringLiteral("SETTING_INFO/") + key);
    }
    template <typename T> static T *child(QDialog &dialog, const char *name)
    {
        // The lookup needs both the type T and the object name to match, and it searches nested
        // children too. A renamed widget gives null and trips the assertion.
        T *w = dialog.findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }

private slots:
    void initTestCase() { TestSupport::initResources(); }
    void cleanup()
    {
        // One case puts a folder at the INI path. rmdir() takes away such an empty folder and
        // remove() an ordinary file; the call that does not apply just returns false.
        QDir().rmdir(s->getIniFilePath());
        QFile::remove(s->getIniFilePath());
    }

    // What a stored (possibly hand-edited) file shows on opening, what it
    // reports, and that saving then stores the shown values.
    void storedValuesShownAndSaved_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("power");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("shownPower");
        QTest::addColumn<QSize>("shownArea");
        QTest::addColumn<QString>("message");
        // With the override on, a stored 1500 is refused with a message and 800 is shown. The next
        // row, 450, is raised to 600 without any message.
        QTest::newRow("power 1500 with override") << 1 << true << 1500 << QSize(300, 230) << 800 << QSize(300, 230)
                                                  << QString("Driver power is invalid.");
        QTest::newRow("power 450 with override") << 1 << true << 450 << QSize(300, 230) << 600 << QSize(300, 230)
                                                 << QString();
        // Without the override the stored power does not count: the model's own value is shown,
        // 800 here and 980 for the gas model below, and nothing is reported.
        QTest::newRow("power 1500 without override") << 2 << false << 1500 << QSize(300, 230) << 800
                                                     << QSize(300, 230) << QString();
        QTest::newRow("gas model without override") << 3 << false << 700 << QSize(600, 440) << 980 << QSize(600, 440)
                                                    << QString();
        // Width and height are judged separately: 5000 falls back to 300 while the valid 500
        // stays. In the next row 400 stays and 100 becomes 230.
        QTest::newRow("area 5000 x 500") << 1 << false << 800 << QSize(5000, 500) << 800 << QSize(300, 500)
                                         << QString("Work area is invalid.");
        QTest::newRow("area 400 x 100") << 1 << false << 800 << QSize(400, 100) << 800 << QSize(400, 230)
                                        << QString("Work area is invalid.");
        // Both values are corrected, but only one message appears, and it is the one about the
        // area.
        QTest::newRow("bad power and bad area") << 1 << true << 1500 << QSize(5000, 500) << 800 << QSize(300, 500)
                                                << QString("Work area is invalid.");
    }
    void storedValuesShownAndSaved()
    {
        QFETCH(int, model);
        QFETCH(bool, overwrite);
        QFETCH(int, power);
        QFETCH(QSize, area);
        QFETCH(int, shownPower);
        QFETCH(QSize, shownArea);
        QFETCH(QString, message);
        loadIni({{"LaserType", model}, {"OverWritePower", overwrite}, {"DriverPower", power}, {"WorkArea", area}});

        ScriptedSeam seam;
        SvgLogCapture log;
        MachineSettingDialog dialog;
        QVERIFY(seam.messages.isEmpty()); // building the dialog shows nothing
        dialog.show();
        QCOMPARE(child<QComboBox>(dialog, "LaserType")->currentIndex(), model);
        QCOMPARE(child<QSpinBox>(dialog, "DriverPowerEdit")->value(), shownPower);
        QCOMPARE(child<QSpinBox>(dialog, "WidthEdit")->value(), shownArea.width());
        QCOMPARE(child<QSpinBox>(dialog, "HeightEdit")->value(), shownArea.height());
        QCOMPARE(child<QCheckBox>(dialog, "OverWirteCheckBox")->isChecked(), overwrite);
        if (message.isEmpty()) {
            QVERIFY(seam.messages.isEmpty());
        } else {
            QCOMPARE(seam.messages.size(), 1);
            QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
            QCOMPARE(seam.lastText(), message + NEED_CONFIRMATION);
            QVERIFY(log.contains(message));
        }
        // Opening changes nothing stored.
        QCOMPARE(s->getStoredDriverPower(), quint16(power));
        QCOMPARE(s->getWorkArea(), area);

        // The spy has to exist before the click, as it counts only signals emitted after its
        // construction.
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        child<QPushButton>(dialog, "SaveButton")->click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Saving writes the corrected value: a stored 1500 that was shown as 800 is 800 in the
        // file from here on.
        QCOMPARE(iniValue("DriverPower").toInt(), shownPower);
        QCOMPARE(iniValue("WorkArea").toSize(), shownArea);
        QCOMPARE(iniValue("LaserType").toInt(), model);
    }

    void modelChoicePutsDefaults_data()
    {
        QTest::addColumn<int>("storedModel");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("power");
        // The stored model differs from the chosen one in these rows, so setCurrentIndex() is a
        // real change and the combo box emits its signal.
        QTest::newRow("None") << 4 << 0 << QSize(300, 230) << 800;
        QTest::newRow("Nano 1.6W") << 3 << 1 << QSize(300, 230) << 800;
        QTest::newRow("Nano 3.5W") << 1 << 2 << QSize(300, 230) << 800;
        QTest::newRow("GAS") << 1 << 3 << QSize(600, 440) << 980;
        QTest::newRow("Arbo") << 1 << 4 << QSize(1050, 630) << 980;
    }
    void modelChoicePutsDefaults()
    {
        QFETCH(int, storedModel);
        QFETCH(int, chosen);
        QFETCH(QSize, area);
        QFETCH(int, power);
        // 1000 x 1000 is the default area of none of the models in the table, so the expected
        // sizes can only come from the choice.
        loadIni({{"LaserType", storedModel}, {"WorkArea", QSize(1000, 1000)}});
        ScriptedSeam seam;
        MachineSettingDialog dialog;
        dialog.show();
        auto *overwrite = child<QCheckBox>(dialog, "OverWirteCheckBox");
        overwrite->setChecked(true);
        child<QComboBox>(dialog, "LaserType")->setCurrentIndex(chosen);
        QCOMPARE(child<QSpinBox>(dialog, "WidthEdit")->value(), area.width());
        QCOMPARE(child<QSpinBox>(dialog, "HeightEdit")->value(), area.height());
        QCOMPARE(child<QSpinBox>(dialog, "DriverPowerEdit")->value(), power);
        QVERIFY(overwrite->isChecked());

        // A changed model saves like any other change.
        QCOMPARE(dialog.updateParam(), int(RESULT_LASER_TYPE_CHANGED));
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        child<QPushButton>(dialog, "SaveButton")->click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(s->getLaserType(), quint16(chosen));
        QCOMPARE(s->getWorkArea(), area);
        QCOMPARE(s->getDriverPower(), quint16(power));
        QVERIFY(seam.messages.isEmpty());
    }

    void unknownStoredModelIsKept()
    {
        loadIni({{"LaserType", 7}});
        ScriptedSeam seam;
        MachineSettingDialog dialog;
        dialog.show();
        // Index 7 has no entry in the combo box, which therefore shows no selection. updateParam()
        // must not take the -1 for a change of model, or saving would overwrite the 7.
        QCOMPARE(child<QComboBox>(dialog, "LaserType")->currentIndex(), -1);
        QCOMPARE(dialog.updateParam(), int(RESULT_OK));
        child<QPushButton>(dialog, "SaveButton")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(s->getLaserType(), quint16(7));
        QCOMPARE(iniValue("LaserType").toInt(), 7);
        QVERIFY(seam.messages.isEmpty());
    }

    void enterPressesCancel()
    {
        loadIni({});
        ScriptedSeam seam;
        MachineSettingDialog dialog;
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        auto *width = child<QSpinBox>(dialog, "WidthEdit");
        width->setValue(500);
        // Return in a field must act as Cancel: the 500 typed above is dropped, nothing is
        // signalled and the stored area stays at 300 x 230.
        QTest::keyClick(width, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(s->getWorkArea(), QSize(300, 230));

        // The next opening shows the stored values again.
        dialog.show();
        // The same dialog object is shown again, so the 500 left in the field has to be replaced
        // by the stored 300 on showing.
        QCOMPARE(width->value(), 300);
    }

    void unwritableIniIsReportedOnSave()
    {
        // With no values given, loadIni() removes the old file and sets no key, which leaves the
        // path free for the folder made next.
        loadIni({});
        // A folder where the file should be: not writable, even for root.
        QVERIFY(QDir().mkdir(s->getIniFilePath()));
        QCOMPARE(s->save(), quint16(RESULT_SETTINGS_SAVE_FAILED));

        ScriptedSeam seam;
        SvgLogCapture log;
        MachineSettingDialog dialog;
        QSignalSpy saved(&dialog, SIGNAL(systemSaved()));
        dialog.show();
        child<QPushButton>(dialog, "SaveButton")->click();
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
        QCOMPARE(seam.lastText(), QStringLiteral("The settings could not be saved to %1.").arg(s->getIniFilePath()));
        QVERIFY(log.contains(QStringLiteral("Failed to write settings: %1").arg(s->getIniFilePath())));
        QCOMPARE(saved.count(), 0);
        // After a failed save the dialog stays open and systemSaved is not emitted, so the person
        // keeps the input.
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestMachineSettingDialog)
#include "tst_machineSettingDialog.moc"
