/*
 * Checks the page addresses that WebPages returns, first with no base address configured, then
 * with good and bad ones. The table test passes each base straight to pageUrl, while the INI test
 * goes the whole way: it saves the settings, adds keys by hand, asks for pages and saves again.
 * The tests share the SysParam singleton and its INI file, so that file is removed before each of
 * them.
 */
#include "common/sysParam.h"
#include "common/webPages.h"
#include "svgLogCapture.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

class TestWebPages : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();

private slots:
    // Runs before each test function and each table row, so keys written by one test cannot reach
    // the next. It deletes whatever file lies at that path.
    void init() { QFile::remove(s->getIniFilePath()); }
    void cleanupTestCase() { QFile::remove(s->getIniFilePath()); }

    void builtInPages()
    {
        QCOMPARE(WebPages::manualPage(), QUrl("https://support.korvex.example/manual/korvex_desktop/"));
        QCOMPARE(WebPages::releaseNotesPage(),
                 QUrl("https://support.korvex.example/manual/korvex-desktop-releasenotes/"));
        QCOMPARE(WebPages::forumPage(), QUrl("https://forum.korvex.example/"));
    }

    void baseAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<bool>("logged");
        const QUrl fallback("https://fallback.example/manual/");
        QTest::newRow("https host") << "https://docs.example.org" << QUrl("https://docs.example.org/manual/") << false;
        // Blanks are trimmed and the scheme is lowered, but the port must survive.
        QTest::newRow("http with port, blanks around") << "  HTTP://docs.example.org:8080 "
                                                       << QUrl("http://docs.example.org:8080/manual/") << false;
        QTest::newRow("only the site is taken")
            << "https://user@docs.example.org/other/path?q=1#frag" << QUrl("https://docs.example.org/manual/") << false;
        QTest::newRow("other scheme") << "ftp://docs.example.org" << fallback << true;
        QTest::newRow("script") << "javascript:alert(1)" << fallback << true;
        QTest::newRow("local file") << "file:///etc/passwd" << fallback << true;
        QTest::newRow("no host") << "https://" << fallback << true;
        QTest::newRow("empty") << "" << fallback << true;
    }
    void baseAddress()
    {
        QFETCH(QString, base);
        QFETCH(QUrl, page);
        QFETCH(bool, logged);
        // Has to exist before pageUrl is called, as its messages are checked afterwards.
        SvgLogCapture log;
        QCOMPARE(WebPages::pageUrl(base, "https://fallback.example", "/manual/"), page);
        // Works both ways: a refused base must leave a message, an accepted one must leave none.
        QCOMPARE(!log.messages().isEmpty(), logged);
    }

    // The addresses are read from the INI file; saving the settings neither
    // adds them nor drops them.
    void iniKeysAreReadOnly()
    {
        s->load();
        QCOMPARE(s->save(), quint16(0));
        {
            // The inner block matters: the QSettings destructor writes the keys to disk before the
            // pages are asked for.
            QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
            QCOMPARE(ini.childGroups(), (QStringList{"SETTING_INFO", "USER_INFO"}));
            ini.setValue("WEB_SERVICE/ManualBaseUrl", "https://manual.example.net");
            ini.setValue("WEB_SERVICE/KestrinBaseUrl", "mailto:someone@example.net");
        }
        QCOMPARE(WebPages::manualPage(), QUrl("https://manual.example.net/manual/korvex_desktop/"));
        // A mailto address has no web host, so the built-in page is expected although the key is
        // set.
        QCOMPARE(WebPages::kestrinPage(QLocale::c()), QUrl("https://global.korvex.example/pages/bramwise-kestrin"));

        QCOMPARE(s->save(), quint16(0));
        const QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("WEB_SERVICE/ManualBaseUrl").toString(), QStringLiteral("https://manual.example.net"));
        QCOMPARE(ini.value("WEB_SERVICE/KestrinBaseUrl").toString(), QStringLiteral("mailto:someone@example.net"));
    }
};

QTEST_GUILESS_MAIN(TestWebPages)
#include "tst_webPages.moc"
