/*
 * Tests the update check of the main window, from the service's answer to the start of the update
 * tool. A local stub plays the web service, a scripted seam answers dialogs and records messages
 * and process starts, and a shell script in the application directory plays the tool. The window
 * cases prepare the service and the seam first, then set off the check through the about action or
 * by constructing the window. The settings and data singletons, the stub and the tool files are
 * shared by the cases, so init() resets project state, request log and files before each one.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/mainDialog.h"
#include "webServiceStub.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// latestJson("1.6.0") gives {"latestVersion":"1.6.0"}. The cases use 1.5.1 as the version that
// counts as up to date and 1.6.0 as a newer one.
QByteArray latestJson(const QByteArray &version)
{
    return "{\"latestVersion\":\"" + version + "\"}";
}

// Only the beginning of the message, so it is compared with startsWith.
const QString UPDATE_QUESTION = QStringLiteral("You can update to the latest version.<br>");
const QString FAILED_TO_START = QStringLiteral("Failed to start maintenanceTool.");
const QString CONTINUE_QUESTION = QStringLiteral("Would you like to continue upgrading without saving project?");

// The person presses "Check for Updates" in the about dialog; the update
// question is answered with `answer`.
void scriptAboutCheck(ScriptedSeam &seam, QMessageBox::StandardButton answer)
{
    // The handlers are queued in the order the dialogs appear: the about dialog, then the update
    // question. The result is read after the click, because reading it earlier would miss one set
    // by the check.
    seam.onDialog([](QDialog *dialog) {
        if (auto *check = dialog->findChild<QPushButton *>("CheckForUpdates"))
            check->click();
        return dialog->result();
    });
    seam.onDialog([answer](QDialog *) { return int(answer); });
}

// Whether the program was asked to end: its event loop, run once, ends at
// once by itself (exit code 0) rather than by the guard.
bool endRequested(int guardMs = 5000)
{
    // exit() and quit() do nothing while no loop is running, so a request to end must still be
    // pending when exec() starts. The guard turns a missing request into exit code 1. It is local,
    // so it cannot fire into a later loop. Callers that expect no end pass 300 to keep the wait
    // short.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(1); });
    guard.start(guardMs);
    return QCoreApplication::exec() == 0;
}

// The service answers with a body, fails with an empty 503 ("") or closes
// the connection without a word ("close"; the client then tries once more).
void serve(WebServiceStub &stub, const QByteArray &answer)
{
    // "close" is a marker and is not sent as a body; the stub keeps its stored answer and only
    // changes its mode.
    if (answer == "close") {
        stub.setMode(WebServiceStub::Close);
        return;
    }
    stub.setMode(WebServiceStub::Answer);
    stub.setAnswer(answer, answer.isEmpty() ? 503 : 200);
}

// A text file's lines.
QStringList readLines(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty list, which then fails the caller's comparison. Skipping
    // empty parts drops the piece after the last newline: "a\nb\n" gives two lines, not three.
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

// The members outlive the single cases. QTEST_MAIN builds this object after the QApplication, so
// the singletons are fetched with an application in place, and m_dir is removed together with the
// object.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    WebServiceStub m_stub;
    QTemporaryDir m_dir;

    QString appDir() const { return s->getApplicationDirPath(); }
    QString toolPath() const { return appDir() + "/maintenancetool"; }
    // Must agree with the script in writeTool, which writes tool-run.txt into the directory it
    // lies in.
    QString toolRecord() const { return appDir() + "/tool-run.txt"; }

    // The stand-in update tool: records its working directory and its
    // arguments, one per line in brackets, then ends.
    void writeTool(bool executable)
    {
        QFile::remove(toolPath());
        QFile f(toolPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The record is written as a .part file and renamed at the end, so a reader that waits for
        // tool-run.txt never sees half of it. `pwd -P` resolves symbolic links, to match
        // canonicalPath() in the comparison. The brackets make trailing blanks visible, as in
        // "[--script ]".
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/tool-run.txt\"\n"
                "pwd -P > \"$out.part\"\n"
                "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.part\"; done\n"
                "mv \"$out.part\" \"$out\"\n");
        // QFile buffers its writes, and Linux refuses to execute a file that is still open for
        // writing, so it is closed before any start.
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        // Without this bit the file exists but cannot be started, which is the "not executable"
        // row of toolThatCannotRun.
        if (executable)
            p |= QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(toolPath(), p));
    }

    // Leaves the project with one item, modified and without a project file, since init() has
    // cleared the current project. unsavedProject needs exactly this state to reach Save As.
    void importDrawing(MainDialog &window)
    {
        const QString path = m_dir.path() + "/a.svg";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
                "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
        f.close();
        window.importFiles(QStringList{path});
        QCOMPARE(d->getItemList().size(), 1);
        QVERIFY(!d->isSaved());
    }

    // Goes through the options menu and so also proves that the action is connected; other cases
    // call onClickAbout() directly. The action is found by its English text.
    static void triggerAbout(MainDialog &window)
    {
        QMenu *menu = window.findChild<QPushButton *>("OptionButton")->menu();
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("About"))
                action->trigger();
        }
    }

    // Closing for an update tears down the machine or the scene, so this tells a window that is
    // still in use from one that has closed.
    static bool windowOpen(MainDialog &window) { return window.getMachine() && window.getScene(); }

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        // Removed before load(), so settings stored by an earlier run do not reach the cases.
        QFile::remove(s->getIniFilePath());
        s->load();
        QVERIFY(m_stub.listen());
        // The stub's address is asked for only once it listens. It goes straight into the ini
        // file, and sync() writes it out so that other readers of the file find it.
        QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        ini.setValue("WEB_SERVICE/ApiBaseUrl", m_stub.baseUrl());
        ini.sync();
        MainDialog::setPresetSource(TestSupport::presetDir(), QLocale::English);
    }

    void init()
    {
        // With the start-up check off, building a MainDialog sends no request; checkFromAbout
        // relies on this. startupCheck and startupWithoutTool set the flag themselves.
        s->setNotifyUpgrade(false);
        // An empty, saved project closes without a question, so a case sees only the messages it
        // provokes itself.
        s->setCurrentProject(QString());
        d->clear();
        d->setSaved(true);
        m_stub.clearRequests();
        // A "close" row leaves the stub in Close mode, and several cases call only setAnswer().
        // The stored answer is not reset here, so those cases set their own.
        m_stub.setMode(WebServiceStub::Answer);
        QFile::remove(toolPath());
        // An old record would end the wait in updateStartsToolOnceClosed at once, with stale
        // lines.
        QFile::remove(toolRecord());
    }

    void cleanupTestCase()
    {
        // These files lie in the application directory, not in m_dir, so they do not vanish by
        // themselves.
        QFile::remove(toolPath());
        QFile::remove(toolRecord());
        QFile::remove(s->getIniFilePath());
    }

    void toolCommand_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("checked"); // the file that must exist before the start
        // The blank after "--script" is part of the expected argument. Here the script name is
        // relative, so it depends on the tool's working directory; the macOS list carries the full
        // path instead.
        const QStringList plain{"--updater", "--script ", "auto_update.qs"};
        const QStringList mac{"--updater", "--script ", "/Apps/auto_update.qs"};
        const QString bundle = "/Apps/maintenancetool/Contents/MacOS/maintenancetool";
        // Windows starts the path without a suffix and finds the ".exe" itself.
        QTest::newRow("windows") << "windows" << "/Apps/maintenancetool" << plain << "/Apps/maintenancetool.exe";
        QTest::newRow("debian") << "debian" << "/Apps/maintenancetool" << plain << "/Apps/maintenancetool";
        QTest::newRow("macos") << "macos" << bundle << mac << bundle;
        QTest::newRow("osx, capitals") << "OSX" << bundle << mac << bundle;
    }
    void toolCommand()
    {
        QFETCH(QString, product);
        QFETCH(QString, path);
        QFETCH(QStringList, arguments);
        QFETCH(QString, checked);
        QCOMPARE(MainDialog::updateToolPath("/Apps", product), path);
        QCOMPARE(MainDialog::updateToolArguments("/Apps", product), arguments);
        // Takes the path expected from updateToolPath. Only Windows differs here:
        // "/Apps/maintenancetool" is started, but "/Apps/maintenancetool.exe" is looked for.
        QCOMPARE(MainDialog::updateToolFileToCheck(path, product), checked);
    }

    // The about action's check, answered by the service.
    void checkFromAbout_data()
    {
        QTest::addColumn<QByteArray>("answer"); // see serve()
        QTest::addColumn<QString>("text");
        QTest::newRow("latest") << latestJson("1.5.1") << "You have the latest version.\n";
        QTest::newRow("no answer") << QByteArray("close") << "There was an error checking for updates.";
        QTest::newRow("failing service") << QByteArray() << "There was an error checking for updates.";
        QTest::newRow("newer, Cancel") << latestJson("1.6.0") << UPDATE_QUESTION;
    }
    void checkFromAbout()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        serve(m_stub, answer);
        // With a tool that could run, the empty list of starts below is due to the answers alone.
        writeTool(true);
        MainDialog window;
        QCOMPARE(m_stub.requests().size(), 0);
        ScriptedSeam seam;
        scriptAboutCheck(seam, QMessageBox::Cancel);
        triggerAbout(window);
        QCOMPARE(seam.dialogs.value(0), QStringLiteral("AboutDialog|Version Info"));
        // No exact number, because the client tries again when the connection is closed on it.
        QVERIFY(!m_stub.requests().isEmpty());
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.lastText().startsWith(text), qPrintable(seam.lastText()));
        QVERIFY(seam.started.isEmpty());
        QVERIFY(windowOpen(window));
        ScriptedSeam::closeWithoutSaving(window);
    }

    void updateStartsToolOnceClosed()
    {
        m_stub.setAnswer(latestJson("1.6.0"));
        writeTool(true);
        MainDialog window;
        ScriptedSeam seam;
        // Lets the script really run, so that its working directory and arguments can be read
        // back.
        seam.setRealStart(true);
        scriptAboutCheck(seam, QMessageBox::Yes);
        // Started from elsewhere, the tool still runs in the application directory.
        const QString startedFrom = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        window.onClickAbout();
        QDir::setCurrent(startedFrom);
        QVERIFY(endRequested());

        QCOMPARE(seam.messages.size(), 1); // the update question only: nothing to save, no close question
        QVERIFY(seam.lastText().startsWith(UPDATE_QUESTION));
        QVERIFY(!windowOpen(window));
        QCOMPARE(seam.started.size(), 1);
        QCOMPARE(seam.started.first().first, toolPath());
        // The tool is a process of its own and may finish well after the program's loop has ended.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(toolRecord()), 20000);
        QCOMPARE(readLines(toolRecord()),
                 QStringList({QDir(appDir()).canonicalPath(), "[--updater]", "[--script ]", "[auto_update.qs]"}));
    }

    void toolThatCannotRun_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }
    void toolThatCannotRun()
    {
        QFETCH(bool, exists);
        m_stub.setAnswer(latestJson("1.6.0"));
        // In the "missing" row nothing is written, as init() has already removed the tool.
        if (exists)
            writeTool(false);
        MainDialog window;
        ScriptedSeam seam;
        scriptAboutCheck(seam, QMessageBox::Yes);
        window.onClickAbout();
        // The update question and then the failure notice. The notice belongs to the window, which
        // stays open because the tool is found unusable before anything is closed.
        QCOMPARE(seam.messages.size(), 2);
        QCOMPARE(seam.lastTitle(), QStringLiteral("info"));
        QCOMPARE(seam.lastText(), FAILED_TO_START);
        QCOMPARE(seam.messages.last().parent, &window);
        QVERIFY(seam.started.isEmpty());
        QVERIFY(windowOpen(window));
        QVERIFY(!endRequested(300));
        ScriptedSeam::closeWithoutSaving(window);
    }

    // A modified, never saved project: Save As is cancelled, then the person
    // decides whether to go on and how to close.
    void unsavedProject_data()
    {
        QTest::addColumn<int>("goOn");       // answer to "continue without saving?"
        QTest::addColumn<int>("closeAnswer"); // answer to the close question, 0: not asked
        QTest::addColumn<bool>("started");
        QTest::newRow("stay") << int(QMessageBox::Cancel) << 0 << false;
        QTest::newRow("go on, close cancelled") << int(QMessageBox::Yes) << int(QMessageBox::Cancel) << false;
        QTest::newRow("go on, close without saving") << int(QMessageBox::Yes) << int(QMessageBox::No) << true;
    }
    void unsavedProject()
    {
        QFETCH(int, goOn);
        QFETCH(int, closeAnswer);
        QFETCH(bool, started);
        m_stub.setAnswer(latestJson("1.6.0"));
        writeTool(true);
        MainDialog window;
        importDrawing(window);
        ScriptedSeam seam;
        // The answers are scripted in the order the program asks. In the last row: Yes to the
        // update, an empty path for Save As, Yes to going on, No to saving at the close.
        scriptAboutCheck(seam, QMessageBox::Yes);
        seam.choose(QString()); // Save As cancelled
        seam.answer(QMessageBox::StandardButton(goOn));
        // Zero means that the close question is not expected, so no answer is left over for it.
        if (closeAnswer)
            seam.answer(QMessageBox::StandardButton(closeAnswer));
        window.onClickAbout();
        // The loop runs here only for the row that should end. The other rows check with the short
        // guard further down that no end was requested.
        const bool ended = started && endRequested();

        QCOMPARE(seam.choosers.size(), 1);
        QCOMPARE(seam.choosers.first().caption, QStringLiteral("Save As"));
        QCOMPARE(seam.messages.size(), closeAnswer ? 3 : 2);
        // Index 0 is the update question, 1 the question about going on, and 2, if asked, the
        // close question.
        const ScriptedSeam::Message &goOnQuestion = seam.messages.at(1);
        QCOMPARE(goOnQuestion.title, QStringLiteral("SoftwareVersionUp"));
        QCOMPARE(goOnQuestion.text, CONTINUE_QUESTION);
        QCOMPARE(goOnQuestion.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(goOnQuestion.parent, &window);
        if (closeAnswer)
            QCOMPARE(seam.lastTitle(), QStringLiteral("close process"));
        QCOMPARE(seam.unanswered, 0);
        QCOMPARE(seam.started.size(), started ? 1 : 0);
        QCOMPARE(windowOpen(window), !started);
        QCOMPARE(ended, started);
        if (!started) {
            QVERIFY(!endRequested(300));
            ScriptedSeam::closeWithoutSaving(window);
        }
    }

    void startFailingAfterClose()
    {
        m_stub.setAnswer(latestJson("1.6.0"));
        writeTool(true);
        MainDialog window;
        ScriptedSeam seam;
        // The tool file is in order, so the check before the close passes and only the start
        // itself fails. By then the window is closed, which is why the notice has no parent. The
        // attempt is still recorded in `started`.
        seam.setStartResult(false);
        scriptAboutCheck(seam, QMessageBox::Yes);
        window.onClickAbout();
        QVERIFY(endRequested());
        QVERIFY(!windowOpen(window));
        QCOMPARE(seam.started.size(), 1);
        QCOMPARE(seam.lastTitle(), QStringLiteral("info"));
        QCOMPARE(seam.lastText(), FAILED_TO_START);
        QVERIFY(!seam.messages.last().parent);
    }

    // The check by itself while the window is built.
    void startupCheck_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QByteArray>("answer"); // see serve()
        QTest::addColumn<int>("button");        // answer to the update question
        // A newer version takes two requests: one by the window's own check and one by the about
        // dialog that then opens. Any other outcome stops before the dialog.
        QTest::addColumn<int>("requests");      // -1: at least one
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("quit");
        // The service offers a newer version here, so the absence of requests comes from the
        // setting alone.
        QTest::newRow("off") << false << latestJson("1.6.0") << int(QMessageBox::Yes) << 0 << false << false;
        QTest::newRow("latest") << true << latestJson("1.5.1") << int(QMessageBox::Yes) << 1 << false << false;
        QTest::newRow("no answer") << true << QByteArray("close") << int(QMessageBox::Yes) << -1 << false << false;
        QTest::newRow("failing service") << true << QByteArray() << int(QMessageBox::Yes) << 1 << false << false;
        QTest::newRow("newer, Cancel") << true << latestJson("1.6.0") << int(QMessageBox::Cancel) << 2 << true
                                       << false;
        QTest::newRow("newer, Yes") << true << latestJson("1.6.0") << int(QMessageBox::Yes) << 2 << true << true;
    }
    void startupCheck()
    {
        QFETCH(bool, notify);
        QFETCH(QByteArray, answer);
        QFETCH(int, button);
        QFETCH(int, requests);
        QFETCH(bool, asked);
        QFETCH(bool, quit);
        serve(m_stub, answer);
        writeTool(true);
        s->setNotifyUpgrade(notify);
        // The check runs inside the MainDialog constructor, so the seam and its answers must be in
        // place before the window is built.
        ScriptedSeam seam;
        // The dialog's loop runs the check it has queued.
        seam.onDialog([](QDialog *dialog) {
            QCoreApplication::processEvents();
            return dialog->result();
        });
        seam.onDialog([button](QDialog *) { return button; });

        MainDialog window;
        if (requests < 0)
            QVERIFY(!m_stub.requests().isEmpty());
        else
            QCOMPARE(m_stub.requests().size(), requests);
        // Message boxes count as dialogs too: the about dialog and the update question make 2,
        // while `messages` holds just the question.
        QCOMPARE(seam.dialogs.size(), asked ? 2 : 0);
        if (asked) {
            QCOMPARE(seam.dialogs.first(), QStringLiteral("AboutDialog|Version Info"));
            QCOMPARE(seam.messages.size(), 1);
            QVERIFY(seam.lastText().startsWith(UPDATE_QUESTION));
        } else {
            QVERIFY(seam.messages.isEmpty());
        }
        // The check ran inside the constructor, outside the program's main loop, so the wish to
        // quit is read from the window instead of through endRequested().
        QCOMPARE(window.isQuitRequested(), quit);
        QCOMPARE(seam.started.size(), quit ? 1 : 0);
        if (quit) {
            QCOMPARE(seam.started.first().first, toolPath());
            QCOMPARE(seam.started.first().second, QStringList({"--updater", "--script ", "auto_update.qs"}));
            QCOMPARE(seam.startedIn.first(), appDir());
        }
        // The window was never shown and is not closed: nothing is torn down.
        QVERIFY(windowOpen(window));
        QVERIFY(!window.isVisible());
        ScriptedSeam::closeWithoutSaving(window);
    }

    // At start-up a tool that cannot run is reported, and the window goes on.
    void startupWithoutTool()
    {
        // No tool is written and init() has removed any old one, so answering Yes leads to the
        // failure notice and no quit request.
        m_stub.setAnswer(latestJson("1.6.0"));
        s->setNotifyUpgrade(true);
        ScriptedSeam seam;
        seam.onDialog([](QDialog *dialog) {
            QCoreApplication::processEvents();
            return dialog->result();
        });
        seam.onDialog([](QDialog *) { return int(QMessageBox::Yes); });
        MainDialog window;
        QVERIFY(!window.isQuitRequested());
        QCOMPARE(seam.lastTitle(), QStringLiteral("info"));
        QCOMPARE(seam.lastText(), FAILED_TO_START);
        QVERIFY(seam.started.isEmpty());
        QVERIFY(windowOpen(window));
        ScriptedSeam::closeWithoutSaving(window);
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updateCheck.moc"
