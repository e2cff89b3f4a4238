/*
 * Tests the version dialog against a web service stub in the same process. initTestCase() writes
 * the stub's address into the ini file, which leads the dialog's requests to m_stub; a test then
 * sets the answer, presses the button and looks at what came out. ScriptedSeam replies to the
 * message boxes in place of a person and records boxes and opened links, so no test waits for
 * input.
 */
#include "common/sysParam.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/dialogs/aboutDialog.h"
#include "webServiceStub.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {
// The body of the service's reply; the version goes in unescaped, so it must hold no quotes or
// backslashes.
QByteArray latestJson(const QByteArray &version)
{
    return "{\"latestVersion\":\"" + version + "\"}";
}

// Just the beginning of the question: a link to the release notes follows it, so check() compares
// no more than this many characters.
const QString QUESTION = QStringLiteral(
    "You can update to the latest version.<br>Are you sure you want to exit the software?<br>");
} // namespace

// The tests share one stub and one ini file. init() resets the recorded requests and the delay,
// but mode and answer carry over, so a test that starts a check sets its own first.
class TestAboutDialog : public QObject
{
    Q_OBJECT
private:
    WebServiceStub m_stub;

    void setBaseUrl(const QString &url)
    {
        QSettings settings(SysParam::instance()->getIniFilePath(), QSettings::IniFormat);
        settings.setValue("WEB_SERVICE/ApiBaseUrl", url);
        // Puts the address on disk now, so that a reader of the file finds it.
        settings.sync();
    }

    QPushButton *button(AboutDialog &d, const char *name) { return d.findChild<QPushButton *>(name); }

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        // Settings left by an earlier run must not mix with those of this one.
        QFile::remove(SysParam::instance()->getIniFilePath());
        QVERIFY(m_stub.listen());
        setBaseUrl(m_stub.baseUrl());
    }

    void init()
    {
        m_stub.clearRequests();
        m_stub.setDelayMs(0);
    }

    void cleanupTestCase() { QFile::remove(SysParam::instance()->getIniFilePath()); }

    void form()
    {
        AboutDialog d(nullptr);
        QCOMPARE(d.objectName(), QStringLiteral("VersionInfoDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Version Info"));
        QCOMPARE(d.findChild<QLabel *>("currentVersionInfo")->text(), QStringLiteral("version: 1.5.1"));
        QVERIFY(!d.findChild<QLabel *>("logo")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(button(d, "CheckForUpdates")->text(), QStringLiteral("Check for Updates"));
        QCOMPARE(m_stub.requests().size(), 0); // no check before the button
        // The string form of SIGNAL() is resolved at run time by name, so a renamed signal shows
        // up as a failing spy, not as a compile error.
        QSignalSpy accepted(&d, SIGNAL(accepted()));
        button(d, "CloseButton")->click();
        QCOMPARE(accepted.count(), 1);
    }

    // The dialog is version 1.5.1, so 1.5.1 and 1.4.0 count as up to date, 1.5.2 and 1.6.0 as
    // newer, and "1.6", with two parts, as an error. After the question the dialog closes on
    // Cancel too; what sets Yes apart is the versionUp signal.
    void check_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: the service closes without a word
        QTest::addColumn<int>("button");        // the answer to the update question
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("versionUps");
        QTest::addColumn<bool>("closed");

        QTest::newRow("latest") << latestJson("1.5.1") << 0 << "You have the latest version.\n" << 0 << false;
        QTest::newRow("older") << latestJson("1.4.0") << 0 << "You have the latest version.\n" << 0 << false;
        QTest::newRow("no answer") << QByteArray() << 0 << "There was an error checking for updates." << 0
                                   << false;
        QTest::newRow("unusable answer") << latestJson("1.6") << 0 << "There was an error checking for updates."
                                         << 0 << false;
        QTest::newRow("newer, Yes") << latestJson("1.6.0") << int(QMessageBox::Yes) << QUESTION << 1 << true;
        QTest::newRow("newer, Cancel") << latestJson("1.5.2") << int(QMessageBox::Cancel) << QUESTION << 0 << true;
    }

    void check()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, button);
        QFETCH(QString, text);
        QFETCH(int, versionUps);
        QFETCH(bool, closed);

        if (answer.isEmpty())
            m_stub.setMode(WebServiceStub::Close);
        else
            m_stub.setAnswer(answer);
        ScriptedSeam seam;
        // The handler returns the code of the pressed button, as exec() of the box would. The
        // fetched variable hides the method button() in this test, hence this->button() further
        // down.
        seam.onDialog([button](QDialog *) { return button; });
        AboutDialog d(nullptr);
        QSignalSpy versionUp(&d, SIGNAL(versionUp()));
        QSignalSpy accepted(&d, SIGNAL(accepted()));
        // Returns when the check is over: the client waits in a nested event loop, and the stub
        // answers on this same thread meanwhile. The results can therefore be compared right after
        // it.
        this->button(d, "CheckForUpdates")->click();

        QVERIFY(!m_stub.requests().isEmpty());
        QCOMPARE(seam.messages.size(), 1);
        const ScriptedSeam::Message &m = seam.messages.first();
        QCOMPARE(seam.dialogs.size(), 1); // a box of the dialog's own, run through the seam
        QCOMPARE(m.text.left(text.size()), text);
        QCOMPARE(versionUp.count(), versionUps);
        QCOMPARE(accepted.count(), closed ? 1 : 0);
        // Plain notices have no parent and no title, and they leave the dialog open with its
        // button ready for another try.
        if (!closed) {
            QCOMPARE(m.text, text);
            QVERIFY(!m.parent);
            QCOMPARE(m.title, QString());
            QVERIFY(this->button(d, "CheckForUpdates")->isEnabled());
            return;
        }
        QCOMPARE(m.title, QStringLiteral("SoftwareVersionUp"));
        QCOMPARE(m.parent, &d);
        QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QVERIFY(m.text.endsWith(">release notes</a>"));
    }

    void releaseNotesLink()
    {
        m_stub.setAnswer(latestJson("2.0.0"));
        ScriptedSeam seam;
        QString format;
        seam.onDialog([&format](QDialog *dialog) {
            auto *box = static_cast<QMessageBox *>(dialog);
            format = box->textFormat() == Qt::RichText ? "rich" : "other";
            // The person follows the link in the question.
            QLabel *label = box->findChild<QLabel *>("qt_msgbox_label");
            const QString text = box->text();
            // The 6 steps over the characters of href=" so that start is the first character of
            // the address; the next quote ends it.
            const int start = text.indexOf("href=\"") + 6;
            emit label->linkActivated(text.mid(start, text.indexOf('"', start) - start));
            return int(QMessageBox::Cancel);
        });
        AboutDialog d(nullptr);
        d.onUpdateCheckButtonPushed();
        QCOMPARE(format, QStringLiteral("rich"));
        QCOMPARE(seam.urls.size(), 1);
        QCOMPARE(seam.urls.first().path(), QStringLiteral("/manual/korvex-desktop-releasenotes/"));
        QVERIFY(seam.urls.first().scheme() == QLatin1String("https"));
    }

    void translatedQuestionKeepsItsBreaks()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEX_QM_DIR) + "/korvex_desktop_ja"));
        QCoreApplication::installTranslator(&translator);
        m_stub.setAnswer(latestJson("1.6.0"));
        ScriptedSeam seam;
        AboutDialog d(nullptr);
        // Calls the slot itself, so this test doesn't depend on the button.
        d.onUpdateCheckButtonPushed();
        // Removed before the comparisons, because a failing one returns at once and would leave
        // the later tests in Japanese.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(seam.messages.size(), 1);
        const QString text = seam.messages.first().text;
        // Without a translation for this text the English source would appear, and the counts
        // below would prove nothing.
        QVERIFY2(!text.startsWith("You can update"), qPrintable(text));
        QCOMPARE(text.count("<br>"), 2);
        // Rich text shows a newline as a space, so a translation that used one would lose its
        // break.
        QVERIFY(!text.contains('\n'));
    }

    void buttonDisabledWhileChecking()
    {
        m_stub.setAnswer(latestJson("1.5.1"));
        m_stub.setDelayMs(400);
        ScriptedSeam seam;
        AboutDialog d(nullptr);
        QPushButton *check = button(d, "CheckForUpdates");
        // Starts as true, so the test also fails if the timer doesn't fire during the check.
        bool enabledDuringCheck = true;
        // At 150 ms the request is still waiting for its answer, due after 400 ms. The timer fires
        // inside the nested event loop of the click() below.
        QTimer::singleShot(150, &d, [&]() {
            enabledDuringCheck = check->isEnabled();
            check->click(); // a second press while the first waits
        });
        check->click();
        QVERIFY(!enabledDuringCheck);
        QVERIFY(check->isEnabled());
        // click() does nothing on a disabled button, so the second press sends no request and
        // shows no message.
        QCOMPARE(m_stub.requests().size(), 1);
        QCOMPARE(seam.messages.size(), 1);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutDialog.moc"
