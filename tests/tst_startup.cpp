#include "main.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/mainDialog.h"
#include "testSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <functional>

namespace {
// Runs `action` on the first-run dialog as soon as it is shown modally.
void whenDialogShown(std::function<void(FirstRegistrationDialog *)> action)
{
    QTimer *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        auto *dialog = qobject_cast<FirstRegistrationDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start(10);
}

QString qmDir() { return QStringLiteral(KORVEX_QM_DIR); }

// A child run of this program goes through qMain itself; the variable says how
// it answers the first-run dialog ("cancel" or a model index) before it closes
// the main window.
const char *const QMAIN_MODE = "KORVEX_TEST_QMAIN";

void driveQMain()
{
    if (!qEnvironmentVariableIsSet(QMAIN_MODE))
        return;
    QTimer *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer]() {
        const QString mode = qEnvironmentVariable(QMAIN_MODE);
        if (auto *dialog = qobject_cast<FirstRegistrationDialog *>(QApplication::activeModalWidget())) {
            if (mode == QLatin1String("cancel")) {
                dialog->findChild<QPushButton *>("CancelButton")->click();
            } else {
                dialog->findChild<QComboBox *>("MachineSelect")->setCurrentIndex(mode.toInt());
                dialog->findChild<QPushButton *>("StartButton")->click();
            }
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainDialog *>(widget) && widget->isVisible()) {
                timer->stop();
                widget->close();
            }
        }
    });
    QTimer::singleShot(0, [timer]() { timer->start(20); });
}
Q_COREAPP_STARTUP_FUNCTION(driveQMain)

// Runs qMain in a child process; returns its exit code.
int runQMain(const QString &mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QMAIN_MODE, mode);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return -1000;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1000;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();

private slots:
    void initTestCase() { TestSupport::initResources(); }
    void init() { QFile::remove(s->getIniFilePath()); }
    void cleanupTestCase() { QFile::remove(s->getIniFilePath()); }

    void suffix_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("japanese") << int(QLocale::Japanese) << "ja_JP" << "_ja";
        QTest::newRow("name only") << int(QLocale::English) << "ja_XX" << "_ja";
        QTest::newRow("language only") << int(QLocale::Japanese) << "xx_XX" << "_ja";
        QTest::newRow("case-sensitive") << int(QLocale::English) << "JA_JP" << "_en";
        QTest::newRow("english") << int(QLocale::English) << "en_US" << "_en";
        QTest::newRow("german") << int(QLocale::German) << "de_DE" << "_en";
    }
    void suffix()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QCOMPARE(translationSuffix(QLocale::Language(language), name), suffix);
    }

    void catalogueChoice()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + "/translations/korvex_desktop";
        QDir().mkpath(dir.path() + "/translations");
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);

        // No catalogue at all: nothing loads, the program runs untranslated.
        {
            QTranslator t;
            QVERIFY(!loadTranslation(t, base, japanese));
        }
        // Only the English catalogue: a Japanese system falls back to it.
        QVERIFY(QFile::copy(qmDir() + "/korvex_desktop_en.qm", base + "_en.qm"));
        {
            QTranslator t;
            QVERIFY(loadTranslation(t, base, japanese));
            QCOMPARE(t.translate("FirstRegistrationDialog", "Start"), QStringLiteral("Start"));
        }
        // Both: the Japanese one wins on a Japanese system, English elsewhere.
        QVERIFY(QFile::copy(qmDir() + "/korvex_desktop_ja.qm", base + "_ja.qm"));
        {
            QTranslator t;
            QVERIFY(loadTranslation(t, base, japanese));
            QCOMPARE(t.translate("FirstRegistrationDialog", "Start"), QString::fromUtf8("開始"));
        }
        {
            QTranslator t;
            QVERIFY(loadTranslation(t, base, QLocale(QLocale::German, QLocale::Germany)));
            QCOMPARE(t.translate("FirstRegistrationDialog", "Please select your machine."),
                     QStringLiteral("Please select your machine."));
        }
    }

    void dialogRefusesNoChoice()
    {
        FirstRegistrationDialog dialog;
        auto *combo = dialog.findChild<QComboBox *>("MachineSelect");
        auto *message = dialog.findChild<QLabel *>("MessageLabel");
        auto *start = dialog.findChild<QPushButton *>("StartButton");
        QVERIFY(combo && message && start);
        QCOMPARE(combo->count(), 5);
        QCOMPARE(combo->itemText(0), QStringLiteral("Select your machine"));
        QCOMPARE(combo->itemText(3), QStringLiteral("Korvex Laser GAS"));
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(message->text().isEmpty());

        dialog.show();
        start->click();
        QCOMPARE(message->text(), QStringLiteral("Please select your machine."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);

        combo->setCurrentIndex(4);
        start->click();
        QVERIFY(message->text().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedLaserType(), 4);
    }

    void escapeRejects()
    {
        FirstRegistrationDialog dialog;
        whenDialogShown([](FirstRegistrationDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(dialog.exec(), 0);
    }

    void cancelledFirstRunWritesNothing()
    {
        whenDialogShown([](FirstRegistrationDialog *d) {
            d->findChild<QPushButton *>("CancelButton")->click();
        });
        QCOMPARE(initializeSettings(s), int(RESULT_FIRST_RUN_CANCELLED));
        QVERIFY(!QFile::exists(s->getIniFilePath()));
    }

    void acceptedFirstRun_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("area");
        QTest::newRow("nano 1.6") << 1 << QSize(300, 230);
        QTest::newRow("nano 3.5") << 2 << QSize(300, 230);
        QTest::newRow("gas") << 3 << QSize(600, 440);
        QTest::newRow("arbo") << 4 << QSize(1050, 630);
    }
    void acceptedFirstRun()
    {
        QFETCH(int, index);
        QFETCH(QSize, area);
        whenDialogShown([index](FirstRegistrationDialog *d) {
            d->findChild<QComboBox *>("MachineSelect")->setCurrentIndex(index);
            d->findChild<QPushButton *>("StartButton")->click();
        });
        QCOMPARE(initializeSettings(s), 0);
        QCOMPARE(int(s->getLaserType()), index);
        QCOMPARE(s->getWorkArea(), area);
        QVERIFY(!QFile::exists(s->getIniFilePath())); // written only at the end of the run
        s->save();

        // The next start finds the file and asks nothing.
        QCOMPARE(initializeSettings(s), 0);
        QCOMPARE(int(s->getLaserType()), index);
        QCOMPARE(s->getWorkArea(), area);
    }

    void qMainCancelledEndsWithoutSettings()
    {
        QCOMPARE(runQMain("cancel"), 255); // qMain's -1 as a process exit code
        QVERIFY(!QFile::exists(s->getIniFilePath()));
    }

    void qMainAcceptedSavesAtTheEnd()
    {
        QCOMPARE(runQMain("3"), 0);
        QVERIFY(QFile::exists(s->getIniFilePath()));
        QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("SETTING_INFO/LaserType").toInt(), 3);
        QCOMPARE(ini.value("SETTING_INFO/WorkArea").toSize(), QSize(600, 440));
        QVERIFY(!ini.value("USER_INFO/UUID").value<QUuid>().isNull());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(QMAIN_MODE))
        return qMain(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
