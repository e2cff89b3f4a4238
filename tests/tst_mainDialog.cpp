/*
 * Drives whole main windows through start-up, import, closing and saving, and checks the parameter
 * G-code derived from the settings. The windows work on the shared SysParam and DataManager
 * instances, so the cases set or clear these around them. ScriptedSeam supplies the answers to
 * questions and file choosers. The order of the cases matters: the project saved by
 * untitledAtStartAndDropImports() is the start-up project that startupProjectOpens() loads.
 */
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/mainDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Writes a drawing with one rectangle and returns its path. 100 mm for 100 units makes a unit one
// millimetre, so the rectangle is 30 x 20 mm. The file is closed when f goes out of scope, before
// a caller imports it.
QString svgFile(const QString &dir, const QString &name)
{
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
            "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
    return path;
}
} // namespace

class TestMainDialog : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    DataManager *d = DataManager::instance();
    // A member and not a local, because the project saved into it by one case must still exist for
    // the next.
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        QFile::remove(s->getIniFilePath());
        // Loading after the file is gone starts from the defaults and not from an earlier run.
        s->load();
        s->setCurrentProject(QString());
        s->setNotifyUpgrade(false); // no web request while a window is built
    }

    void parameterLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("seek");
        QTest::addColumn<QStringList>("lines");
        // Without the override the stored 1100 is not used: the line carries the model's 800, and
        // 980 in the gas row. Only the third row, with the override on, gives Y1100.
        QTest::newRow("small machine") << 1 << false << 1100 << 5500
                                       << QStringList{"\nM96X400Y800\n", "\nG0F5500\n"};
        QTest::newRow("gas machine") << 3 << false << 1100 << 4000
                                     << QStringList{"\nM96X400Y980\n", "\nG0F4000\n"};
        QTest::newRow("own power") << 1 << true << 1100 << 5500
                                   << QStringList{"\nM96X400Y1100\n", "\nG0F5500\n"};
    }
    void parameterLines()
    {
        QFETCH(int, type);
        QFETCH(bool, overwrite);
        QFETCH(int, stored);
        QFETCH(int, seek);
        QFETCH(QStringList, lines);
        s->setLaserType(quint16(type));
        s->setOverWritePower(overwrite);
        s->setDriverPower(quint16(stored));
        s->setOffMachiningSpeed(quint16(seek));
        MainDialog window;
        QCOMPARE(window.createParameterGCode(), lines);
        window.close();
        // SysParam is shared with the cases that follow, so model, override and seek speed are put
        // back.
        s->setLaserType(1);
        s->setOverWritePower(false);
        s->setOffMachiningSpeed(5500);
    }

    void untitledAtStartAndDropImports()
    {
        MainDialog window;
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ Undefined"));
        window.importFiles(QStringList{svgFile(dir.path(), "a.svg"), svgFile(dir.path(), "b.svg")});
        QCOMPARE(d->getItemList().size(), 2);
        QVERIFY(!d->isSaved());

        // Closing an unsaved project asks; Cancel keeps the window and its objects.
        ScriptedSeam seam;
        seam.answer(QMessageBox::Cancel);
        // The event is sent directly, so the handler has finished when sendEvent() returns and its
        // decision can be read from isAccepted().
        QCloseEvent cancelled;
        QApplication::sendEvent(&window, &cancelled);
        QVERIFY(!cancelled.isAccepted());
        QCOMPARE(seam.lastTitle(), QStringLiteral("close process"));
        QCOMPARE(seam.lastText(), QStringLiteral("Opened Project has not saved.\nDo you want to save and exit?"));
        QVERIFY(window.getMachine() && window.getScene());

        // Yes with a cancelled Save As keeps it open too.
        seam.answer(QMessageBox::Yes);
        // An empty name stands for a file chooser that was cancelled.
        seam.choose(QString());
        QCloseEvent refused;
        QApplication::sendEvent(&window, &refused);
        QVERIFY(!refused.isAccepted());

        // Yes and a chosen name saves, stores the path and tears down once.
        const QString target = dir.path() + "/saved";
        seam.answer(QMessageBox::Yes);
        seam.choose(target);
        QCloseEvent accepted;
        QApplication::sendEvent(&window, &accepted);
        QVERIFY(accepted.isAccepted());
        QCOMPARE(seam.choosers.last().caption, QStringLiteral("Save As"));
        QCOMPARE(seam.choosers.last().filter, QStringLiteral("projectFile(*.kds)"));
        // The chosen name has no suffix, so saving adds .kds, and the stored project path includes
        // it.
        QVERIFY(QFile::exists(target + ".kds"));
        QCOMPARE(s->getCurrentProject(), target + ".kds");
        QVERIFY(!window.getMachine() && !window.getScene() && !window.getCommandManager());

        // A second close meets a window that is already torn down. It must be accepted without
        // touching the objects that are gone.
        QCloseEvent again;
        QApplication::sendEvent(&window, &again);
        QVERIFY(again.isAccepted());
    }

    void startupProjectOpens()
    {
        // The project saved by the previous case is the start-up project now.
        const QString path = s->getCurrentProject();
        QVERIFY(QFile::exists(path));
        // Empties the shared data first, so that the two items counted below can only come from
        // the project file.
        d->clear();
        MainDialog window;
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ saved"));
        QCOMPARE(d->getItemList().size(), 2);
        for (ItemInfo *info : d->getItemList())
            QVERIFY(info->getFrame() && info->getFrame()->scene() == window.getScene());
        QVERIFY(d->isSaved());
    }

    void sampleProjectLoads()
    {
        d->clear();
        // The path is a macro set by the build, and 0 is the result for success.
        QCOMPARE(d->loadProject(QStringLiteral(KORVEX_SAMPLE_PROJECT)), 0);
        QCOMPARE(d->getProjectName(), QStringLiteral("HelloWorld"));
        QCOMPARE(d->getItemList().size(), 1);
        d->createGCode();
        QVERIFY(d->getGCodeList().join(QString()).contains(QStringLiteral("G1")));
        // An empty answer means that the check has no complaint about the objects on a 300 x 230
        // area.
        QVERIFY(d->dataCheck(QRectF(QPointF(0, 0), QSizeF(300, 230))).isEmpty());
        d->clear();
    }

    void missingStartupProjectIsReported()
    {
        // The folder does not exist either, so opening must fail. The window reports it once and
        // starts untitled.
        s->setCurrentProject("/nonexistent/dir/gone.kds");
        ScriptedSeam seam;
        MainDialog window;
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
        QCOMPARE(seam.lastText(), QStringLiteral("Failed to open project."));
        QCOMPARE(window.windowTitle(), QStringLiteral("KORVEXDesktop _ Undefined"));
        QVERIFY(d->getItemList().isEmpty());
        s->setCurrentProject(QString());
    }
};

QTEST_MAIN(TestMainDialog)
#include "tst_mainDialog.moc"
