#include "main.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "firmwareSimulator.h"
#include "machine/korvexMachine.h"
#include "simulatedPorts.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/mainDialog.h"
#include "scriptedSeam.h"
#include "testSupport.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QStandardPaths>
#include <QtTest>
#include <cstdio>
#include <functional>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The first-run dialog's answer, as the person gives it: a model index, or
// -1 for Cancel. Records whether the dialog had a parent.
ScriptedSeam::DialogHandler firstRun(int index, bool *orphan = nullptr)
{
    return [index, orphan](QDialog *dialog) {
        if (orphan)
            *orphan = !dialog->parentWidget();
        if (index < 0) {
            dialog->findChild<QPushButton *>("CancelButton")->click();
        } else {
            dialog->findChild<QComboBox *>("MachineSelect")->setCurrentIndex(index);
            dialog->findChild<QPushButton *>("StartButton")->click();
        }
        return dialog->result();
    };
}

QString qmDir() { return QStringLiteral(KORVEX_QM_DIR); }

// A child run of this program goes through qMain itself. The variable says
// how it answers the first-run dialog ("cancel" or a model index), or
// "notice" for a start without one that lets the notice's second pass. The
// child answers every dialog through the seam, closes the main window, and
// prints the dialogs it ran, one a line, after the end of qMain.
const char *const QMAIN_MODE = "KORVEX_TEST_QMAIN";
const char *const DIALOGS_MARK = "dialogs:";
ScriptedSeam *s_childSeam = nullptr;
// With these the child's machine is a simulator's port, and once connected
// the window starts "job" or "trace" there, prints STARTED_MARK and stays
// open until something else ends the program.
const char *const MACHINE_PORT = "KORVEX_TEST_MACHINE_PORT";
const char *const WORK = "KORVEX_TEST_WORK";
const char *const STARTED_MARK = "started";

// Slow moves at 100 mm/min, 3 s each.
QString slowJobText()
{
    QString job = QStringLiteral("G90\nM80\nS0\nG1F100\n");
    for (int i = 1; i <= 8; ++i)
        job += QStringLiteral("G1X%1Y0\nS255\n").arg(i * 5);
    return job + QStringLiteral("M81\nS0\nG0X0Y0\n");
}

void startWork(MainDialog *window, const QString &work)
{
    KorvexMachine *machine = window->getMachine();
    if (work == QLatin1String("job")) {
        machine->setGCode(slowJobText());
        machine->run();
    } else {
        machine->maintenance(QStringLiteral("G90\nG1F100\nG1X5Y0\nG1X5Y5\nG1X0Y5\nG1X0Y0"));
    }
    fputs(STARTED_MARK, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void driveQMain()
{
    if (!qEnvironmentVariableIsSet(QMAIN_MODE))
        return;
    const QString mode = qEnvironmentVariable(QMAIN_MODE);
    const QString work = qEnvironmentVariable(WORK);
    if (qEnvironmentVariableIsSet(MACHINE_PORT)) {
        auto ports = std::make_shared<SimulatedPorts>();
        ports->addPort(qEnvironmentVariable(MACHINE_PORT));
        setDefaultSerialPortProvider(ports);
    }
    s_childSeam = new ScriptedSeam; // lives to the end of the process
    if (mode != QLatin1String("notice")) {
        const auto answer = firstRun(mode == QLatin1String("cancel") ? -1 : mode.toInt());
        s_childSeam->onDialog([answer](QDialog *dialog) {
            SysParam::instance()->setNotifyUpgrade(false); // no web request at the start
            return answer(dialog);
        });
    }
    // The notice's timer runs for a second from the show; this one waits longer.
    const int closeAfterMs = mode == QLatin1String("notice") ? 3000 : 0;
    QTimer *timer = new QTimer(qApp);
    QElapsedTimer *shown = new QElapsedTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, shown, closeAfterMs, work]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!qobject_cast<MainDialog *>(widget) || !widget->isVisible())
                continue;
            if (!work.isEmpty()) {
                MainDialog *window = static_cast<MainDialog *>(widget);
                if (window->getMachine() && window->getMachine()->machineState().isConnected()) {
                    timer->stop();
                    startWork(window, work);
                }
                continue;
            }
            if (!shown->isValid())
                shown->start();
            if (shown->elapsed() >= closeAfterMs) {
                timer->stop();
                // The close frees the window's dialogs, which are in the list too.
                widget->close();
                return;
            }
        }
    });
    QTimer::singleShot(0, [timer]() { timer->start(20); });
}
Q_COREAPP_STARTUP_FUNCTION(driveQMain)

struct ChildRun {
    int code;
    QStringList dialogs;
};

QProcessEnvironment childEnvironment(const QString &mode, const QMap<QString, QString> &extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QMAIN_MODE, mode);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Runs qMain in a child process, with these variables added to its environment;
// launcher: a program that starts the child (its arguments, then the child's path).
ChildRun runQMain(const QString &mode, const QMap<QString, QString> &extraEnv = {},
                  const QStringList &launcher = {})
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(mode, extraEnv));
    if (launcher.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), QStringList());
    else
        child.start(launcher.first(), launcher.mid(1) << QCoreApplication::applicationFilePath());
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return ChildRun{-1000, {}};
    }
    QStringList dialogs;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const int mark = out.indexOf(QLatin1String(DIALOGS_MARK));
    if (mark >= 0)
        dialogs = out.mid(mark + int(qstrlen(DIALOGS_MARK))).split('\n', Qt::SkipEmptyParts);
    return ChildRun{child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1000, dialogs};
}

// Starts qMain in a child whose output and errors go to a pipe of one page
// that nobody reads, as a terminal paused with Ctrl-S or a stalled pager
// would hold them; the pipe's read end is handed back, to be closed after.
pid_t startWithUnreadOutput(const QProcessEnvironment &env, int *readEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    char *argv[] = {program.data(), nullptr};
    QList<QByteArray> variables;
    for (const QString &variable : env.toStringList())
        variables << variable.toLocal8Bit();
    QVector<char *> envp;
    for (QByteArray &variable : variables)
        envp << variable.data();
    envp << nullptr;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

// Asks a child to end, and makes sure it has; true when it ended by itself.
bool endChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    if (QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000))
        return WIFEXITED(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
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

    // Qt's own texts follow the program's catalogue: beside the Japanese one
    // Qt's Japanese catalogue is loaded, from beside the program's catalogues
    // (a Qt that came with the program) or else from Qt's own folder, and the
    // program's questions and file choosers show Qt's buttons and labels in it.
    void qtCatalogue_data()
    {
        QTest::addColumn<QString>("programLanguages");
        QTest::addColumn<QString>("beside"); // Qt's file put beside the program's catalogues
        QTest::addColumn<bool>("qtFolder");  // Qt's own folder is searched
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("loadedFrom"); // "beside", "Qt's folder", "" for none
        const int ja = QLocale::Japanese;
        QTest::newRow("Japanese: Qt's folder") << "en ja" << "" << true << ja << "Qt's folder";
        QTest::newRow("Japanese: beside the program first") << "en ja" << "qtbase_ja.qm" << true << ja << "beside";
        // Qt's "qt" catalogue only names the modules' ones, which are not there.
        QTest::newRow("Japanese: a partial one beside") << "en ja" << "qt_ja.qm" << true << ja << "Qt's folder";
        QTest::newRow("Japanese: Qt's nowhere") << "en ja" << "" << false << ja << "";
        QTest::newRow("Japanese system, English program only") << "en" << "" << true << ja << "";
        QTest::newRow("English") << "en ja" << "" << true << int(QLocale::English) << "";
    }
    void qtCatalogue()
    {
        QFETCH(QString, programLanguages);
        QFETCH(QString, beside);
        QFETCH(bool, qtFolder);
        QFETCH(int, language);
        QFETCH(QString, loadedFrom);
        const QString qtDir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        QVERIFY2(QFile::exists(qtDir + "/qt_ja.qm") && QFile::exists(qtDir + "/qtbase_ja.qm"),
                 "Qt's Japanese catalogue is missing: install qttranslations5-l10n (scripts/setup)");
        QTemporaryDir dir;
        const QString translations = dir.path() + "/translations";
        QVERIFY(QDir().mkpath(translations));
        for (const QString &lang : programLanguages.split(' '))
            QVERIFY(QFile::copy(qmDir() + "/korvex_desktop_" + lang + ".qm", translations + "/korvex_desktop_" + lang + ".qm"));
        if (!beside.isEmpty())
            QVERIFY(QFile::copy(qtDir + "/" + beside, translations + "/" + beside));
        QStringList qtDirs{translations};
        if (qtFolder)
            qtDirs << qtDir;

        QTranslator program;
        QTranslator qt;
        installTranslations(program, qt, dir.path(), QLocale(QLocale::Language(language)), qtDirs);
        const QMap<QString, QString> files{{"beside", translations + "/" + beside}, {"Qt's folder", qtDir + "/qt_ja.qm"}};
        QCOMPARE(qt.isEmpty() ? QString() : qt.filePath(), files.value(loadedFrom));

        const bool japanese = !loadedFrom.isEmpty();
        QMessageBox question(QMessageBox::Question, "title", "text",
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QStringList buttons;
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            buttons << question.button(b)->text();
        const QStringList buttonTexts = japanese ? QStringList{QString::fromUtf8("はい(&Y)"), QString::fromUtf8("いいえ(&N)"),
                                                               QString::fromUtf8("キャンセル")}
                                                 : QStringList{"&Yes", "&No", "Cancel"};
        QCOMPARE(buttons, buttonTexts);

        QFileDialog chooser(nullptr, "caption", dir.path());
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        auto *box = chooser.findChild<QDialogButtonBox *>("buttonBox");
        QVERIFY(box);
        const QStringList chooserTexts{chooser.findChild<QLabel *>("lookInLabel")->text(),
                                       chooser.findChild<QLabel *>("fileNameLabel")->text(),
                                       box->button(QDialogButtonBox::Open)->text(),
                                       box->button(QDialogButtonBox::Cancel)->text()};
        const QStringList chooserExpected = japanese ? QStringList{QString::fromUtf8("アドレス:"),
                                                                   QString::fromUtf8("ファイル名(&N):"),
                                                                   QString::fromUtf8("開く(&O)"), QString::fromUtf8("キャンセル")}
                                                     : QStringList{"Look in:", "File &name:", "&Open", "Cancel"};
        QCOMPARE(chooserTexts, chooserExpected);
        // The program's own texts keep their catalogue whatever Qt's does.
        const bool programJapanese = language == QLocale::Japanese && programLanguages.contains("ja");
        QCOMPARE(QCoreApplication::translate("FirstRegistrationDialog", "Start"),
                 programJapanese ? QString::fromUtf8("開始") : QStringLiteral("Start"));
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
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), 0);
    }

    void cancelledFirstRunWritesNothing()
    {
        ScriptedSeam seam;
        bool orphan = false;
        seam.onDialog(firstRun(-1, &orphan));
        QCOMPARE(initializeSettings(s), int(RESULT_FIRST_RUN_CANCELLED));
        QCOMPARE(seam.dialogs, QStringList{"FirstRegistrationDialog|First Registration"});
        QVERIFY(orphan);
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
        ScriptedSeam seam;
        seam.onDialog(firstRun(index));
        QCOMPARE(initializeSettings(s), 0);
        QCOMPARE(seam.dialogs.size(), 1);
        QCOMPARE(int(s->getLaserType()), index);
        QCOMPARE(s->getWorkArea(), area);
        QVERIFY(QFile::exists(s->getIniFilePath())); // kept when chosen, not only at the end of the run
        QCOMPARE(QSettings(s->getIniFilePath(), QSettings::IniFormat).value("SETTING_INFO/LaserType").toInt(), index);

        // The next start finds the file and asks nothing.
        QCOMPARE(initializeSettings(s), 0);
        QCOMPARE(seam.dialogs.size(), 1);
        QCOMPARE(int(s->getLaserType()), index);
        QCOMPARE(s->getWorkArea(), area);
    }

    void qMainCancelledEndsWithoutSettings()
    {
        const ChildRun run = runQMain("cancel");
        QCOMPARE(run.code, 255); // qMain's -1 as a process exit code
        QCOMPARE(run.dialogs, QStringList{"FirstRegistrationDialog|First Registration"});
        QVERIFY(!QFile::exists(s->getIniFilePath()));
    }

    void qMainAcceptedSavesAtTheEnd()
    {
        const ChildRun run = runQMain("3");
        QCOMPARE(run.code, 0);
        QCOMPARE(run.dialogs, QStringList{"FirstRegistrationDialog|First Registration"});
        QVERIFY(QFile::exists(s->getIniFilePath()));
        QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("SETTING_INFO/LaserType").toInt(), 3);
        QCOMPARE(ini.value("SETTING_INFO/WorkArea").toSize(), QSize(600, 440));
        QVERIFY(!ini.value("USER_INFO/UUID").value<QUuid>().isNull());
    }

    // Installed under a system prefix, the program's folder cannot be written:
    // the first-run choice is kept in the user's configuration folder and the
    // log goes to the user's data folder; nothing is written beside the program.
    void qMainFromUnwritableFolder()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        const QMap<QString, QString> env{{"HOME", home.path()},
                                         {"XDG_CONFIG_HOME", home.filePath("config")},
                                         {"XDG_DATA_HOME", home.filePath("data")}};
        QStringList launcher;
        if (::geteuid() == 0) {
            // Root writes anywhere: the child runs without that power.
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("running as root and util-linux's setpriv is missing: cannot make a folder unwritable");
            launcher << setpriv << "--bounding-set=-dac_override,-dac_read_search"
                     << "--inh-caps=-dac_override,-dac_read_search";
        }
        const QString programDir = QCoreApplication::applicationDirPath();
        const QByteArray programDirBytes = QFile::encodeName(programDir);
        struct stat original;
        QCOMPARE(::stat(programDirBytes.constData(), &original), 0);
        const QStringList before = QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        const QString ini = home.filePath("config/KORVEXDesktop/" + baseName + ".ini");

        QCOMPARE(::chmod(programDirBytes.constData(), 0555), 0);
        const ChildRun first = runQMain("2", env, launcher);
        QSettings(ini, QSettings::IniFormat).setValue("SETTING_INFO/LogLevelSelector", 4);
        const ChildRun second = runQMain("notice", env, launcher);
        ::chmod(programDirBytes.constData(), original.st_mode & 07777);

        QCOMPARE(first.code, 0);
        QCOMPARE(first.dialogs, QStringList{"FirstRegistrationDialog|First Registration"});
        QVERIFY(QFile::exists(ini));
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("SETTING_INFO/LaserType").toInt(), 2);
        QCOMPARE(second.code, 0);
        QVERIFY(!second.dialogs.contains("FirstRegistrationDialog|First Registration"));
        const QStringList logs = QDir(home.filePath("data/KORVEXDesktop/log")).entryList({"*.log"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(home.filePath("data/KORVEXDesktop/log/" + logs.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains("\"Settings file: " + ini + "\""));
        QVERIFY(text.contains("\"Application in.\""));
        QCOMPARE(QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // Logging out, shutting down or a kill during a job end the program as
    // closing its window does, without a question: the machine is stopped
    // before the port closes, and the settings are written.
    void qMainEndedBySignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("work");
        QTest::newRow("SIGTERM during a job") << int(SIGTERM) << "job";
        QTest::newRow("SIGINT during a trace") << int(SIGINT) << "trace";
        QTest::newRow("SIGHUP during a job") << int(SIGHUP) << "job";
    }
    void qMainEndedBySignal()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, work);
        FirmwareSimulator sim;
        sim.setBusy(FirmwareSimulator::BusyModel());
        QProcess child;
        child.setProcessEnvironment(
            childEnvironment("1", {{MACHINE_PORT, sim.slavePath()}, {WORK, work}}));
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.isMoving() && sim.lines().contains("G1X5Y0"), 30000);
        const QDateTime chosen = QFileInfo(s->getIniFilePath()).lastModified();
        QTest::qWait(1100); // a later write shows in the file's time
        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        const bool ended = child.waitForFinished(20000);
        if (!ended)
            child.kill();
        QVERIFY(ended);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().contains(STARTED_MARK));
        QVERIFY2(sim.received().endsWith("!\n"), sim.received().right(40).constData());
        QTRY_VERIFY_WITH_TIMEOUT(!sim.isHostConnected(), 2000);
        QVERIFY(sim.isHeld());
        QVERIFY(!sim.isMoving());
        // Written at the end, with the first-run choice in it.
        QVERIFY(QFileInfo(s->getIniFilePath()).lastModified() > chosen);
        QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("SETTING_INFO/LaserType").toInt(), 1);
    }

    // The cable pulled during a job, the program's output unread: the loss
    // is told within a tick and logged once, and no writing of the log holds
    // up the machine thread.
    void qMainPulledCableWithOutputUnread()
    {
        s->load();
        s->setLaserType(1);
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false);
        s->setNotifyKestrin(false);
        s->setLogLevelSelector(0); // every line, the link's debug lines too
        s->save();
        QFile log(s->getLogDirPath() + QStringLiteral("/")
                  + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
        const qint64 logStart = log.exists() ? log.size() : 0; // earlier runs of this test program append
        const auto written = [&log, logStart] {
            if (!log.open(QIODevice::ReadOnly))
                return QString();
            log.seek(logStart);
            const QString text = QString::fromUtf8(log.readAll());
            log.close();
            return text;
        };
        const QString disconnected = QStringLiteral("\"The machine was disconnected during the process.\"");

        FirmwareSimulator sim;
        sim.setBusy(FirmwareSimulator::BusyModel());
        // The program reaches the simulator by a link of its own, taken away
        // with the cable: the freed terminal's number may go at once to
        // another test's simulator, which the program would then open.
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("machine-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::link(sim.slavePath(), port));
        int output = -1;
        const pid_t pid = startWithUnreadOutput(childEnvironment("notice", {{MACHINE_PORT, port}, {WORK, "job"}}), &output);
        QVERIFY(pid > 0);
        const bool started = QTest::qWaitFor([&] { return sim.isMoving() && sim.lines().contains("G1X5Y0"); }, 30000);
        QTime pulledAt;
        bool told = false;
        if (started) {
            pulledAt = QTime::currentTime();
            QFile::remove(port);
            sim.unplug();
            told = QTest::qWaitFor([&] { return written().contains(disconnected); }, 10000);
            QTest::qWait(500); // time for more error lines, were there any
        }
        const bool ended = endChild(pid);
        ::close(output);
        QVERIFY(started);
        QVERIFY(told);
        QVERIFY(ended);

        const QStringList lines = written().split(QLatin1Char('\n'));
        QCOMPARE(lines.filter(QStringLiteral("\"!! Device Error Occurred ::\"")).size(), 1);
        const QStringList toldLines = lines.filter(disconnected);
        QCOMPARE(toldLines.size(), 1);
        const QTime toldAt = QTime::fromString(toldLines.first().left(12), QStringLiteral("HH:mm:ss:zzz"));
        QVERIFY(toldAt.isValid());
        int afterMs = pulledAt.msecsTo(toldAt);
        if (afterMs < -1000)
            afterMs += 24 * 3600 * 1000; // past midnight
        QVERIFY2(afterMs < 1000, qPrintable(QString::number(afterMs)));
    }

    // The machine chosen at the first start is kept when it is chosen, so
    // that a run that never ends cleanly does not ask again.
    void qMainKeepsTheFirstRunChoiceAtOnce()
    {
        FirmwareSimulator sim;
        QProcess child;
        child.setProcessEnvironment(childEnvironment("2", {{MACHINE_PORT, sim.slavePath()}, {WORK, "trace"}}));
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains(STARTED_MARK), 30000);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(QFile::exists(s->getIniFilePath()));
        QCOMPARE(QSettings(s->getIniFilePath(), QSettings::IniFormat).value("SETTING_INFO/LaserType").toInt(), 2);
    }

    // A second after the main window the companion notice comes once, when the
    // setting asks for it.
    void qMainCompanionNotice_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void qMainCompanionNotice()
    {
        QFETCH(bool, notify);
        s->load();
        s->setLaserType(1);
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false);
        s->setNotifyKestrin(notify);
        s->save();
        const ChildRun run = runQMain("notice");
        QCOMPARE(run.code, 0);
        QStringList notices;
        for (const QString &dialog : run.dialogs)
            if (dialog.startsWith(QLatin1String("KestrinNoticeDialog|")))
                notices << dialog;
        QCOMPARE(notices.size(), notify ? 1 : 0);
        QCOMPARE(run.dialogs.size(), notices.size()); // no first-run choice with the settings there
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(QMAIN_MODE)) {
        const int code = qMain(argc, argv);
        const QString dialogs = s_childSeam ? s_childSeam->dialogs.join('\n') : QString();
        fputs(qPrintable(QLatin1String(DIALOGS_MARK) + QLatin1Char('\n') + dialogs + QLatin1Char('\n')), stdout);
        return code;
    }
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
