/*
 * Drives the notice dialog through child widgets found by object name and compares the outcome
 * with the settings singleton, the ini file on disk and the URLs caught by a seam. The singleton
 * outlives a single test, so tests that depend on the setting assign it first, while the ini file
 * is deleted beforehand so that its mere existence proves a save. Locale choices are checked as
 * plain functions of a given locale, then through a dialog built under the system locale. The
 * Japanese case of the latter needs a different process environment, so this executable starts
 * itself again as a child, marked by an environment variable.
 */
#include "common/sysParam.h"
#include "common/webPages.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/dialogs/kestrinNoticeDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace {
const QString PICTURE_EN = QStringLiteral(":/image/src/ui/resource/image/BramwiseKestrin_en.png");
const QString PICTURE_JP = QStringLiteral(":/image/src/ui/resource/image/BramwiseKestrin_jp.png");
const QUrl PAGE_JP(QStringLiteral("https://jp.korvex.example/bramwise-kestrin/"));
const QUrl PAGE_INTERNATIONAL(QStringLiteral("https://global.korvex.example/pages/bramwise-kestrin"));

// QImage equality also compares the pixel format, and a trip through QPixmap may change it, so
// both sides are brought to one format first.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestKestrinNotice : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    // Goes past the singleton to the stored value. A missing key gives an invalid QVariant whose
    // toBool() is false, so toBool() alone cannot tell a saved false from nothing saved.
    QVariant iniNotify() const
    {
        const QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        return ini.value(QStringLiteral("SETTING_INFO/NotifyKestrin"));
    }

private slots:
    void initTestCase() { TestSupport::initResources(); }
    // Runs before each data row too, so a file left by one row cannot pass for a save in the next.
    void init() { QFile::remove(s->getIniFilePath()); }
    void cleanupTestCase() { QFile::remove(s->getIniFilePath()); }

    void boxFollowsSetting_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("savedOnOpening");
        // The box is the inverse of the setting: notify true leaves it unticked, and neither the
        // setter nor the constructor writes the file.
        QTest::newRow("shown at start") << true << false << false;
        QTest::newRow("opened from the menu") << false << true << true;
    }
    void boxFollowsSetting()
    {
        QFETCH(bool, notify);
        QFETCH(bool, ticked);
        QFETCH(bool, savedOnOpening);
        s->setNotifyKestrin(notify);
        {
            KestrinNoticeDialog dialog;
            auto *box = dialog.findChild<QCheckBox *>("enableAutoDisplayCheckBox");
            QCOMPARE(box->isChecked(), ticked);
            QCOMPARE(QFile::exists(s->getIniFilePath()), savedOnOpening);
            if (savedOnOpening)
                QCOMPARE(iniNotify().toBool(), notify);
            // Removes what opening saved, so that the existence check after the scope sees just
            // the writes of closing and destruction.
            QFile::remove(s->getIniFilePath());
            dialog.show();
            dialog.findChild<QPushButton *>("closeButton")->click();
            QVERIFY(!dialog.isVisible());
        }
        QVERIFY(!QFile::exists(s->getIniFilePath())); // closing saves nothing
        QCOMPARE(s->getNotifyKestrin(), notify);
    }

    void tickingSaves()
    {
        s->setNotifyKestrin(true);
        KestrinNoticeDialog dialog;
        auto *box = dialog.findChild<QCheckBox *>("enableAutoDisplayCheckBox");
        box->click();
        QVERIFY(!s->getNotifyKestrin());
        QCOMPARE(iniNotify(), QVariant(false));
        box->click();
        QVERIFY(s->getNotifyKestrin());
        QCOMPARE(iniNotify(), QVariant(true));
    }

    void pictureAndPageByLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << PICTURE_JP << PAGE_JP;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << PICTURE_EN
                                 << PAGE_INTERNATIONAL;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << PICTURE_EN << PAGE_INTERNATIONAL;
        QTest::newRow("C") << QLocale::c() << PICTURE_EN << PAGE_INTERNATIONAL;
    }
    void pictureAndPageByLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, picture);
        QFETCH(QUrl, page);
        QCOMPARE(KestrinNoticeDialog::pictureFor(locale), picture);
        QCOMPARE(WebPages::kestrinPage(locale), page);
        const QImage image(picture);
        // Twice the label's 640 by 480 in both directions. An image that failed to load would have
        // size 0 by 0 and fail here.
        QCOMPARE(image.size(), QSize(1280, 960));
    }

    // The dialog as the system locale makes it; run once more in a child
    // process with a Japanese system locale (see japaneseSystemLocale).
    void systemLocale()
    {
        const bool japanese = qgetenv("KORVEX_EXPECT_JAPANESE") == "1";
        QCOMPARE(WebPages::isJapaneseLocale(QLocale::system()), japanese);
        // Has to exist before the download button is clicked, because the requested page is read
        // from its list.
        ScriptedSeam seam;
        KestrinNoticeDialog dialog;
        auto *picture = dialog.findChild<QLabel *>("softwareImage");
        const QPixmap shown = picture->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        QCOMPARE(argb(shown.toImage()), argb(QImage(japanese ? PICTURE_JP : PICTURE_EN)));
        QCOMPARE(picture->minimumSize(), QSize(640, 480));
        QCOMPARE(picture->maximumSize(), QSize(640, 480));

        dialog.show();
        dialog.findChild<QPushButton *>("downloadButton")->click();
        QCOMPARE(seam.urls, QList<QUrl>{japanese ? PAGE_JP : PAGE_INTERNATIONAL});
        QVERIFY(dialog.isVisible()); // the notice stays open
    }

    void japaneseSystemLocale()
    {
        // Keeps a run that already carries the variable from starting a further child.
        if (qEnvironmentVariableIsSet("KORVEX_EXPECT_JAPANESE"))
            QSKIP("inside the child");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks the other locale categories, so values inherited from the parent do not
        // win.
        env.insert("LC_ALL", "ja_JP.UTF-8");
        env.insert("LANG", "ja_JP.UTF-8");
        env.insert("KORVEX_EXPECT_JAPANESE", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList{"systemLocale"});
        QVERIFY(child.waitForFinished(120000));
        // The exit code means something just after a normal exit, hence both conditions; the
        // child's merged output becomes the failure message.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
    }

    void everyShowRestartsTheFade()
    {
        KestrinNoticeDialog dialog;
        auto *frame = dialog.findChild<QFrame *>("mainFrame");
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(frame->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        dialog.show();
        dialog.hide();
        // Stands in for a finished fade. The second show must put the opacity back to 0, and it is
        // read before the event loop can advance an animation.
        effect->setOpacity(1.0);
        dialog.show();
        QCOMPARE(effect->opacity(), 0.0);
    }
};

QTEST_MAIN(TestKestrinNotice)
#include "tst_kestrinNotice.moc"
