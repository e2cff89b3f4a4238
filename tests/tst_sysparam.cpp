/*
 * Checks the program's settings object: its defaults, limits, laser model table, storage in an ini
 * file, and the rules for where files are placed. Most tests drive the one shared instance and
 * write a real ini file or sample project at the paths it reports. The placement rules are static
 * functions fed with made-up paths, so they can be tested for other systems and folders. Files are
 * removed before each test, but values held by the instance carry over, so a test must load or set
 * whatever it relies on.
 */
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "fileModesEnforced.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestSysParam : public QObject
{
    Q_OBJECT
private:
    // Fetched while the test object is built. QTEST_GUILESS_MAIN creates the application before
    // that, which Qt needs to work out the executable's path.
    SysParam *s = SysParam::instance();
    void removeIni() { QFile::remove(s->getIniFilePath()); }

private slots:
    // QtTest calls this before each test function and again before each data row, so every row
    // starts without an ini file and without a sample project.
    void init()
    {
        removeIni();
        QFile::remove(s->getApplicationDirPath() + "/HelloWorld.kds");
    }
    // Since init only clears ahead of a test, this clears up after the last one.
    void cleanupTestCase() { removeIni(); }

    void applicationIdentity()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("KORVEXDesktop"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.5.1"));
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        // completeBaseName drops only the last suffix, so a dotted executable name keeps its other
        // parts.
        QCOMPARE(s->getIniFilePath(), exe.absolutePath() + "/" + exe.completeBaseName() + ".ini");
        QCOMPARE(s->getLogDirPath(), exe.absolutePath() + "/log");
    }

    // Beside the executable when its folder can be written, else the user's folders.
    void filePlaces_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("log");
        const QString config = QStringLiteral("/home/ann/.config/KORVEXDesktop");
        const QString data = QStringLiteral("/home/ann/.local/share/KORVEXDesktop");
        QTest::newRow("user prefix") << "/home/ann/korvex/lib/korvex-desktop/KORVEXDesktop" << true
                                     << "/home/ann/korvex/lib/korvex-desktop/KORVEXDesktop.ini"
                                     << "/home/ann/korvex/lib/korvex-desktop/log";
        // When the program's folder cannot be written, the two places separate: the ini goes to
        // the config folder and the log below the data folder.
        QTest::newRow("system prefix") << "/usr/lib/korvex-desktop/KORVEXDesktop" << false
                                       << config + "/KORVEXDesktop.ini" << data + "/log";
        QTest::newRow("windows name") << "C:/Program Files/KORVEX/KORVEXDesktop.exe" << false
                                      << config + "/KORVEXDesktop.ini" << data + "/log";
        // Only .bin is cut off: korvex.desktop.bin gives korvex.desktop.ini.
        QTest::newRow("dotted name") << "/opt/k/korvex.desktop.bin" << true << "/opt/k/korvex.desktop.ini"
                                     << "/opt/k/log";
    }
    void filePlaces()
    {
        QFETCH(QString, executable);
        QFETCH(bool, beside);
        QFETCH(QString, ini);
        QFETCH(QString, log);
        QCOMPARE(SysParam::iniFilePathFor(executable, beside, "/home/ann/.config/KORVEXDesktop"), ini);
        // Takes the folder, not the executable. On a Unix system QFileInfo treats the C:/ name as
        // relative and puts the working directory in front, which does no harm in that row because
        // beside is false and the data folder is used.
        QCOMPARE(SysParam::logDirPathFor(QFileInfo(executable).absolutePath(), beside,
                                         "/home/ann/.local/share/KORVEXDesktop"),
                 log);
    }

    void writableDirIsProbed()
    {
        QTemporaryDir dir;
        QVERIFY(SysParam::isWritableDir(dir.path()));
        // The check must leave nothing behind in the folder; hidden entries are listed too, so a
        // leftover dot file would be found.
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!SysParam::isWritableDir(dir.filePath("missing")));
        QVERIFY(!SysParam::isWritableDir(QString()));
        // The file itself can be written, so a refusal here can only come from its not being a
        // folder.
        QFile file(dir.filePath("plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!SysParam::isWritableDir(file.fileName()));

        // A folder of a system prefix: its modes hold, for root too.
        const QString locked = dir.filePath("locked");
        QVERIFY(QDir().mkdir(locked));
        // Mode 0555 allows reading and entering but no writing, for the owner as well.
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        {
            // Root normally passes file mode checks, so without this guard the locked folder would
            // count as writable in a root run. The block limits the guard to the one check that
            // needs it.
            FileModesEnforced modes;
            QVERIFY2(modes.isActive(), "could not drop the capabilities that override file modes");
            QVERIFY(!SysParam::isWritableDir(locked));
        }
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        // The same path now gives the other answer, so the result must follow the current modes
        // and not be remembered from the first call.
        QVERIFY(SysParam::isWritableDir(locked));
        QVERIFY(s->keepsFilesBesideExecutable()); // the build tree can be written
    }

    void defaultsWithoutIni()
    {
        // The result code reports the missing file, yet the defaults below are in force all the
        // same. The casts are there because QCOMPARE wants the same type on both sides.
        QCOMPARE(s->load(), quint16(RESULT_SETTINGS_FILE_MISSING));
        QCOMPARE(s->getLaserType(), quint16(1));
        QCOMPARE(s->getWorkArea(), QSize(300, 230));
        QCOMPARE(s->getStoredDriverPower(), quint16(800));
        QCOMPARE(s->getOverWritePower(), false);
        QCOMPARE(s->getLogLevelSelector(), 1);
        // Empty only because init removed the sample; with one beside the program its path would
        // be the default.
        QCOMPARE(s->getCurrentProject(), QString());
        QCOMPARE(s->getOffMachiningSpeed(), quint16(5500));
        QCOMPARE(s->getRasterDealType(), quint16(0));
        QCOMPARE(s->getEffectiveStrokeWidth(), true);
        QCOMPARE(s->getStrokeWidth(), 1.0);
        QCOMPARE(s->getNotifyUpgrade(), true);
        QCOMPARE(s->getEffectiveFill(), true);
        QCOMPARE(s->getFillPitch(), 0.4);
        QCOMPARE(s->getNotifyKestrin(), true);
        // An identifier is made up even when there is no file to read one from.
        QVERIFY(!s->getUuid().isNull());
        QVERIFY(!QFile::exists(s->getIniFilePath())); // loading never writes
    }

    void sampleProjectIsDefaultWhenPresent()
    {
        const QString sample = s->getApplicationDirPath() + "/HelloWorld.kds";
        // An empty file will do, since the default depends on the sample's presence and not on its
        // contents.
        QFile f(sample);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        s->load();
        QCOMPARE(s->getCurrentProject(), sample);
        // A failing QCOMPARE returns from the function before this line; init then removes the
        // sample ahead of the next test.
        QFile::remove(sample);
    }

    // Where the program's folder cannot be written, the default project is the
    // user's own copy of the sample: made when missing, kept when present, and
    // the shipped file is never written.
    void defaultProject_data()
    {
        QTest::addColumn<bool>("sample");  // a sample beside the program
        QTest::addColumn<bool>("beside");  // the program's folder can be written
        QTest::addColumn<QString>("copy"); // the user's copy before, "-" for none
        QTest::addColumn<bool>("dataDirUsable");
        QTest::addColumn<QString>("expected"); // "sample", "copy" or ""
        QTest::addColumn<QByteArray>("copyAfter");
        // With a writable folder the sample itself is the project, and the empty last column means
        // that no copy may appear in the data folder.
        QTest::newRow("writable folder") << true << true << "-" << true << "sample" << QByteArray();
        QTest::newRow("writable folder, no sample") << false << true << "-" << true << "" << QByteArray();
        QTest::newRow("first start: copied") << true << false << "-" << true << "copy" << QByteArray("shipped");
        QTest::newRow("own copy kept") << true << false << "changed" << true << "copy" << QByteArray("changed");
        QTest::newRow("no sample, nothing copied") << false << false << "-" << true << "" << QByteArray();
        // If no copy can be made the result is an empty path, not the path of the shipped file.
        QTest::newRow("data folder unusable") << true << false << "-" << false << "" << QByteArray();
    }
    void defaultProject()
    {
        QFETCH(bool, sample);
        QFETCH(bool, beside);
        QFETCH(QString, copy);
        QFETCH(bool, dataDirUsable);
        QFETCH(QString, expected);
        QFETCH(QByteArray, copyAfter);
        QTemporaryDir root;
        const QString appDir = root.filePath("lib/korvex-desktop");
        QVERIFY(QDir().mkpath(appDir));
        const QString shipped = appDir + "/HelloWorld.kds";
        if (sample) {
            QFile f(shipped);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("shipped");
            f.close();
            // Read-only like an installed file. QFile::copy carries permissions over, so a bare
            // copy would be read-only too; the owner's write permission is checked further down.
            QVERIFY(QFile::setPermissions(shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // Below a regular file no folder can be made, even by root.
        QString dataDir = root.filePath("home/.local/share/KORVEXDesktop");
        if (!dataDirUsable) {
            // Makes "home" a regular file, so creating "home/share" below it must fail whatever
            // rights the test runs with.
            QFile blocker(root.filePath("home"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            dataDir = root.filePath("home/share");
        }
        const QString own = dataDir + "/HelloWorld.kds";
        // Without a copy the data folder is not created here either, so the first-start row also
        // requires that the tested function makes the whole chain of folders.
        if (copy != "-") {
            QVERIFY(QDir().mkpath(dataDir));
            // Leaving the block closes the file, so its contents are on disk before the function
            // under test looks at it.
            QFile f(own);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(copy.toUtf8());
        }

        const QString result = SysParam::defaultProjectFor(appDir, beside, dataDir);
        QCOMPARE(result, expected == "sample" ? shipped : expected == "copy" ? own : QString());
        if (sample) {
            QFile f(shipped);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("shipped"));
        }
        // No expected contents means that no copy may exist at all, and then there is nothing left
        // to read.
        if (copyAfter.isEmpty()) {
            QVERIFY(!QFileInfo::exists(own));
            return;
        }
        QVERIFY(QFile::permissions(own) & QFile::WriteOwner); // the person's own: it can be saved to
        QFile f(own);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), copyAfter);
    }

    // A project stored in the settings is used as it is, the empty one included.
    void storedProjectUsedAsItIs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a path") << "/nowhere/left.kds";
        // A stored empty value differs from a missing key: a missing one falls back to the sample,
        // this one must stay empty.
        QTest::newRow("empty") << "";
    }
    void storedProjectUsedAsItIs()
    {
        QFETCH(QString, stored);
        const QString sample = s->getApplicationDirPath() + "/HelloWorld.kds";
        // The sample is present on purpose, so that falling back to the default would give its
        // path and fail the comparison.
        QFile f(sample);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        {
            // The block ends the QSettings object, whose destructor writes the file, before load
            // looks for it.
            QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
            ini.setValue("SETTING_INFO/CurrentProject", stored);
        }
        s->load();
        QCOMPARE(s->getCurrentProject(), stored);
        QFile::remove(sample);
    }

    void workAreaClamp_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QSize>("expected");
        // Each side is limited by itself: the width to 300..3000 and the height to 230..3000, so
        // 5000 x 100 becomes 3000 x 230.
        QTest::newRow("too wide, too low") << 5000 << 100 << QSize(3000, 230);
        QTest::newRow("too narrow, too high") << 299 << 3001 << QSize(300, 3000);
        QTest::newRow("inside") << 800 << 600 << QSize(800, 600);
        // The limits themselves are allowed values.
        QTest::newRow("limits") << 300 << 3000 << QSize(300, 3000);
    }
    void workAreaClamp()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QSize, expected);
        s->setWorkArea(w, h);
        QCOMPARE(s->getWorkArea(), expected);
    }

    void driverPowerClamp_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // The setter keeps the power within 300..1200: 1500 is stored as 1200, and 100 as 300.
        QTest::newRow("above") << 1500 << 1200;
        QTest::newRow("below") << 100 << 300;
        QTest::newRow("inside") << 850 << 850;
    }
    void driverPowerClamp()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        s->setDriverPower(quint16(value));
        QCOMPARE(int(s->getStoredDriverPower()), stored);
    }

    void modelTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("name");
        // Type 0 gives the same values as type 1. An unknown type such as 5 gets the same area and
        // power, but an empty name.
        QTest::newRow("none") << 0 << QSize(300, 230) << 800 << "1.6W";
        QTest::newRow("nano 1.6") << 1 << QSize(300, 230) << 800 << "1.6W";
        QTest::newRow("nano 3.5") << 2 << QSize(300, 230) << 800 << "3.5W";
        QTest::newRow("gas") << 3 << QSize(600, 440) << 980 << "GAS";
        QTest::newRow("arbo") << 4 << QSize(1050, 630) << 980 << "Arbo";
        QTest::newRow("unknown") << 5 << QSize(300, 230) << 800 << "";
    }
    void modelTable()
    {
        QFETCH(int, type);
        QFETCH(QSize, area);
        QFETCH(int, power);
        QFETCH(QString, name);
        // An area found in no row, so a model change that left the area alone would fail. The
        // power 1100 lies within the setter's limits and is therefore stored unchanged.
        s->setWorkArea(1234, 999);
        s->setOverWritePower(false);
        s->setDriverPower(1100);
        s->setLaserType(quint16(type));
        QCOMPARE(s->getWorkArea(), area);
        QCOMPARE(int(s->getDriverPower()), power);   // model default, whatever is stored
        QCOMPARE(int(s->getStoredDriverPower()), 1100); // the model change leaves it alone
        QCOMPARE(s->getLaserPowerName(), name);
        // The flag chooses which power is in effect: for type 3 it is the model's 980 while off
        // and the stored 1100 once on.
        s->setOverWritePower(true);
        QCOMPARE(int(s->getDriverPower()), 1100);
    }

    void laserTypeResetsChosenArea()
    {
        s->setLaserType(4);
        QCOMPARE(s->getWorkArea(), QSize(1050, 630));
        // Choosing a model replaces the work area, so an area of one's own has to be set after the
        // type: 700 x 500 is lost as soon as type 2 is set.
        s->setWorkArea(700, 500);
        s->setLaserType(2);
        QCOMPARE(s->getWorkArea(), QSize(300, 230));
    }

    void loadDoesNotClampButEffectivePowerDoes()
    {
        {
            // Writes the file directly, because the setters would clamp these values before they
            // could be stored.
            QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
            ini.beginGroup("SETTING_INFO");
            ini.setValue("WorkArea", QSize(4000, 4000));
            ini.setValue("DriverPower", 5000);
            ini.setValue("OverWritePower", true);
            ini.endGroup();
        }
        QCOMPARE(s->load(), quint16(0));
        QCOMPARE(s->getWorkArea(), QSize(4000, 4000));
        QCOMPARE(int(s->getStoredDriverPower()), 5000);
        // The limit is applied on reading: 5000 stays stored, but 1200 is what the getter hands
        // out.
        QCOMPARE(int(s->getDriverPower()), 1200);
        s->setDriverPower(300);
        {
            QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
            // OverWritePower is still true in the file, so the getter works from the stored 10 and
            // raises it to the lower limit of 300.
            ini.setValue("SETTING_INFO/DriverPower", 10);
        }
        s->load();
        QCOMPARE(int(s->getDriverPower()), 300);
    }

    void saveThenLoadKeepsEverything()
    {
        s->load();
        // Has to come before setWorkArea, since setting the type overwrites the area.
        s->setLaserType(3);
        s->setWorkArea(700, 500);
        s->setDriverPower(1000);
        s->setOverWritePower(true);
        s->setLogLevelSelector(4);
        s->setCurrentProject("/tmp/some project.kds");
        s->setOffMachiningSpeed(4200);
        s->setRasterDealType(1);
        s->setEffectiveStrokeWidth(false);
        s->setStrokeWidth(0.25);
        s->setNotifyUpgrade(false);
        s->setEffectiveFill(false);
        s->setFillPitch(0.15);
        s->setNotifyKestrin(false);
        const QUuid uuid = s->getUuid();
        QCOMPARE(s->save(), quint16(0));
        QVERIFY(QFile::exists(s->getIniFilePath()));

        // Moves values in memory away from the saved ones, so that a load leaving them alone would
        // be noticed. Setting type 1 also puts the area back to 300 x 230.
        s->setLaserType(1);
        s->setOffMachiningSpeed(1);
        s->setFillPitch(9);
        s->setLogLevelSelector(1);
        QCOMPARE(s->load(), quint16(0));
        QCOMPARE(s->getLaserType(), quint16(3));
        // Loading type 3 must not bring in that model's 600 x 440 over the saved area.
        QCOMPARE(s->getWorkArea(), QSize(700, 500));
        QCOMPARE(s->getStoredDriverPower(), quint16(1000));
        QCOMPARE(s->getOverWritePower(), true);
        QCOMPARE(s->getLogLevelSelector(), 4);
        QCOMPARE(s->getCurrentProject(), QStringLiteral("/tmp/some project.kds"));
        QCOMPARE(s->getOffMachiningSpeed(), quint16(4200));
        QCOMPARE(s->getRasterDealType(), quint16(1));
        QCOMPARE(s->getEffectiveStrokeWidth(), false);
        QCOMPARE(s->getStrokeWidth(), 0.25);
        QCOMPARE(s->getNotifyUpgrade(), false);
        QCOMPARE(s->getEffectiveFill(), false);
        QCOMPARE(s->getFillPitch(), 0.15);
        QCOMPARE(s->getNotifyKestrin(), false);
        QCOMPARE(s->getUuid(), uuid);

        // Pins the key names in the file. A save and load pair alone would still agree if a key
        // were renamed in both, while files saved earlier would lose their values.
        QSettings ini(s->getIniFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("SETTING_INFO/LaserType").toString(), QStringLiteral("3"));
        QVERIFY(ini.contains("USER_INFO/UUID"));
        // The instance outlives this test and init does not touch it, so level 4 would otherwise
        // stay set until the next load.
        s->setLogLevelSelector(1);
    }

    void uuidIsNewUntilSaved()
    {
        s->load();
        const QUuid first = s->getUuid();
        // With no file to keep the identifier, each load makes a new one; it becomes lasting only
        // through save, as the round trip above checks.
        s->load();
        QVERIFY(s->getUuid() != first);
    }

    void applicationDirRule_data()
    {
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("expected");
        // On macOS the program sits three levels down in its bundle, so
        // KORVEXDesktop.app/Contents/MacOS is removed and the folder holding the bundle remains.
        // The rule goes by the product name passed in, and the Windows and Debian rows get their
        // folder back unchanged.
        QTest::newRow("bundle") << "/Applications/KORVEXDesktop.app/Contents/MacOS" << "macos"
                                << "/Applications";
        QTest::newRow("osx name") << "/Users/a/KORVEXDesktop.app/Contents/MacOS" << "OSX" << "/Users/a";
        QTest::newRow("windows") << "C:/Program Files/KORVEX" << "windows" << "C:/Program Files/KORVEX";
        QTest::newRow("linux") << "/opt/korvex" << "debian" << "/opt/korvex";
    }
    void applicationDirRule()
    {
        QFETCH(QString, exeDir);
        QFETCH(QString, product);
        QFETCH(QString, expected);
        QCOMPARE(SysParam::applicationDirFor(exeDir, product), expected);
    }
};

// The paths under test need a QCoreApplication, but nothing here needs a display.
QTEST_GUILESS_MAIN(TestSysParam)
#include "tst_sysparam.moc"
