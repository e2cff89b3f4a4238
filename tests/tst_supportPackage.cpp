/*
 * Drives the "Log Download" slot from the folder chooser to the finished zip, then reads the zip
 * back to check what it holds. A ScriptedSeam supplies the date and the folder and records
 * choosers and messages, so no dialog waits for a person. Before each test the log folder is
 * rebuilt with two known logs, while the settings object is shared and keeps its values from one
 * test to the next. Qt Test runs the slots in the order they are declared, and the chooser test
 * depends on that: it must see the start folder before another run has chosen one.
 */
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "fileModesEnforced.h"
#include "scriptedSeam.h"
#include "svgLogCapture.h"
#include "testSupport.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/supportPackage.h"

#include <JlCompress.h>
#include <quazip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// The same day is spelled out in zipName() as 20240601; the two must change together, or the tests
// look for a package under another name.
const QDate DAY(2024, 6, 1);

// A QVERIFY that fails here returns from this helper only: the test is marked as failed, but its
// caller goes on. Existing content is cut off first, and the file is closed on return, so the
// bytes are on disk for the next step.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestSupportPackage : public QObject
{
    Q_OBJECT
private:
    SysParam *s = SysParam::instance();
    QString logDir() const { return s->getLogDirPath(); }
    QString zipName() const { return s->getUuid().toString() + "_20240601.zip"; }

    // Runs the "Log Download" slot with the folder answered by the seam.
    void runPackage(ScriptedSeam &seam, const QString &folder)
    {
        // Date and folder are set before the slot runs, because it asks for them while it works.
        // An empty folder plays the part of a cancelled chooser.
        seam.setDate(DAY);
        seam.choose(folder);
        MachineSettingDialog dialog;
        dialog.onZipLogs();
    }
    static QStringList entries(const QString &zip)
    {
        QuaZip archive(zip);
        // A marker in place of an empty list makes a failed comparison show that the file could
        // not be opened as a zip.
        if (!archive.open(QuaZip::mdUnzip))
            return QStringList{"<not a zip>"};
        QStringList names = archive.getFileNameList();
        // Sorted, so that the tests do not depend on the order in which files were packed.
        names.sort();
        return names;
    }
    static QByteArray entry(const QString &zip, const QString &name)
    {
        // The extracted copy lives only until this function returns, so its bytes are read before
        // that. A name that cannot be extracted gives an empty array, the same as an empty entry.
        QTemporaryDir out;
        const QString path = JlCompress::extractFile(zip, name, out.filePath(name));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        TestSupport::initResources();
        // Removed before load(), so that no values left by an earlier run are taken up.
        QFile::remove(s->getIniFilePath());
        s->load();
    }
    void init()
    {
        QFile::remove(logDir()); // left as a file by a failed failureIsReported
        // The remove above takes a plain file and this call a folder, so whichever stands at the
        // path is gone before mkpath, which cannot make a folder where a file is.
        QDir(logDir()).removeRecursively();
        QVERIFY(QDir().mkpath(logDir()));
        writeFile(logDir() + "/2024-05-31.log", "first day\n");
        writeFile(logDir() + "/2024-06-01.log", "second day\n");
    }
    void cleanupTestCase()
    {
        QDir(logDir()).removeRecursively();
        QFile::remove(s->getIniFilePath());
    }

    // First: the chooser of a run opens at "/", a cancel changes nothing, and
    // each later chooser opens in the folder chosen last.
    void folderChooser()
    {
        ScriptedSeam seam;
        runPackage(seam, QString());
        QCOMPARE(seam.choosers.size(), 1);
        QCOMPARE(seam.choosers.last().kind, QStringLiteral("directory"));
        QCOMPARE(seam.choosers.last().caption, QStringLiteral("distrbution Path"));
        QCOMPARE(seam.choosers.last().dir, QStringLiteral("/"));
        QCOMPARE(QDir(logDir()).entryList(QDir::Files).size(), 2);

        QTemporaryDir target;
        // One seam serves all three runs, so its choosers are numbered 0 to 2. Number 1 still
        // opens at "/" because the cancel before it stored nothing; number 2 opens in the target
        // that number 1 returned.
        runPackage(seam, target.path());
        runPackage(seam, QString());
        QCOMPARE(seam.choosers.at(1).dir, QStringLiteral("/"));
        QCOMPARE(seam.choosers.at(2).dir, target.path());
        QVERIFY(seam.messages.isEmpty());
    }

    void systemInfoLines_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("effectiveStroke");
        QTest::addColumn<double>("strokeWidth");
        QTest::addColumn<QStringList>("optionalLines"); // "Driver power:" and the stroke line, as present
        QTest::addColumn<QString>("powerName");
        QTest::newRow("both off: 10 lines") << 1 << false << false << 1.0 << QStringList() << "1.6W";
        QTest::newRow("override on") << 2 << true << false << 1.0 << QStringList{"Driver power:1100"} << "3.5W";
        QTest::newRow("stroke 1.0 written as 1") << 3 << false << true << 1.0
                                                 << QStringList{"Effective Stroke width: 1"} << "GAS";
        QTest::newRow("both on: 12 lines") << 4 << true << true << 0.5
                                           << QStringList{"Driver power:1100", "Effective Stroke width: 0.5"}
                                           << "Arbo";
        // A model without a name still gets its "LaserModel: " line, with nothing after the colon,
        // so the text keeps its 10 lines.
        QTest::newRow("unknown model") << 7 << false << false << 1.0 << QStringList() << "";
    }
    void systemInfoLines()
    {
        QFETCH(int, model);
        QFETCH(bool, overwrite);
        QFETCH(bool, effectiveStroke);
        QFETCH(double, strokeWidth);
        QFETCH(QStringList, optionalLines);
        QFETCH(QString, powerName);
        // Each row sets all of these, since the values of the row before are still in the shared
        // settings.
        s->setLaserType(quint16(model));
        s->setWorkArea(640, 480);
        s->setOverWritePower(overwrite);
        s->setDriverPower(1100);
        s->setOffMachiningSpeed(4200);
        s->setRasterDealType(1);
        s->setEffectiveStrokeWidth(effectiveStroke);
        s->setStrokeWidth(strokeWidth);

        QTemporaryDir target;
        // An earlier package of the same day is replaced.
        writeFile(target.filePath(zipName()), "an older package");
        ScriptedSeam seam;
        runPackage(seam, target.path());
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.lastText())); // success stays silent

        const QString zip = target.filePath(zipName());
        // Had the older file stayed, its plain text would come back here as "<not a zip>".
        QCOMPARE(entries(zip), (QStringList{"2024-05-31.log", "2024-06-01.log", "systemInfo"}));
        QCOMPARE(entry(zip, "2024-06-01.log"), QByteArray("second day\n"));
        // The text is put in the log folder to be packed with the logs, and must be gone again
        // afterwards.
        QVERIFY(!QFile::exists(logDir() + "/systemInfo"));

        QStringList expected{"AcountName: " + s->getUuid().toString(), "ProductType: " + QSysInfo::productType(),
                             "ProductVersion: " + QSysInfo::productVersion(),
                             "CPUArchitecture: " + QSysInfo::currentCpuArchitecture(), "LaserModel: " + powerName,
                             "Area W: 640", "Area H: 480"};
        // The two optional lines stand in different places: driver power after the area, stroke
        // width after the raster line. With both on, takeFirst() moves "Driver power:1100" here
        // and leaves the stroke line for the end, 12 lines in all.
        if (overwrite)
            expected << optionalLines.takeFirst();
        expected << "Work speed: 4200" << "Raster dealing: 1";
        expected << optionalLines;
        // The Base64 text has no line breaks, so the whole JSON is one line. The empty string
        // after it is what split() yields behind the final newline.
        expected << QString::fromLatin1(DataManager::instance()->toJsonBytes().toBase64()) << "";
        QCOMPARE(QString::fromLocal8Bit(entry(zip, "systemInfo")).split('\n'), expected);
    }

    void logFolderAsDestination()
    {
        ScriptedSeam seam;
        runPackage(seam, logDir());
        QVERIFY(seam.messages.isEmpty());
        const QString zip = logDir() + "/" + zipName();
        QVERIFY(QFile::exists(zip));
        // The package lands in the very folder it packs, and must not list itself.
        QCOMPARE(entries(zip), (QStringList{"2024-05-31.log", "2024-06-01.log", "systemInfo"}));
        QVERIFY(!QFile::exists(logDir() + "/systemInfo"));
    }

    // A fresh installation whose quiet first run wrote no log yet: the log
    // folder is made, and the package holds the text alone.
    void logFolderMissing()
    {
        QVERIFY(QDir(logDir()).removeRecursively());
        QTemporaryDir target;
        ScriptedSeam seam;
        runPackage(seam, target.path());
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.lastText()));
        const QString zip = target.filePath(zipName());
        QCOMPARE(entries(zip), QStringList{"systemInfo"});
        QVERIFY(entry(zip, "systemInfo").startsWith("AcountName: "));
        QVERIFY(QFileInfo(logDir()).isDir());
        QVERIFY(!QFile::exists(logDir() + "/systemInfo"));
    }

    void failureIsReported_data()
    {
        QTest::addColumn<bool>("logFolderIsFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("destination below a file") << false << "Failed to write the support package %1.";
        QTest::newRow("log folder cannot be made") << true << "Failed to write the system information file %1.";
    }
    void failureIsReported()
    {
        QFETCH(bool, logFolderIsFile);
        QFETCH(QString, text);
        QTemporaryDir dir;
        writeFile(dir.filePath("plainFile"), "x");
        // Below a regular file nothing can be created, even by root.
        const QString folder = logFolderIsFile ? dir.path() : dir.filePath("plainFile/sub");
        if (logFolderIsFile) {
            QVERIFY(QDir(logDir()).removeRecursively());
            writeFile(logDir(), "not a folder");
        }
        // The message names the file that failed. With a plain file as log folder the text fails
        // first, although the destination is good; otherwise the text is written and the zip
        // fails.
        const QString named = logFolderIsFile ? logDir() + "/systemInfo" : folder + "/" + zipName();

        ScriptedSeam seam;
        // Made before the run, as it has to be listening when the error is logged.
        SvgLogCapture log;
        runPackage(seam, folder);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastTitle(), QStringLiteral("INFO"));
        QCOMPARE(seam.lastText(), text.arg(named));
        QVERIFY(log.contains(text.arg(named)));
        // Matters for the bad destination: there the text had been written before the zip failed,
        // and is still cleaned up.
        QVERIFY(!QFile::exists(logDir() + "/systemInfo"));
        QVERIFY(!QFile::exists(dir.filePath(zipName())));
        if (logFolderIsFile)
            QVERIFY(QFile::remove(logDir()));
    }

    // The earlier package of the day goes only when the new one is in its
    // place: not when the folder refuses it, nor when its writing fails.
    void olderPackageSurvivesFailedWrite()
    {
        QTemporaryDir dir;
        const QString older = dir.filePath(zipName());
        writeFile(older, "older package");
        const QByteArray folder = QFile::encodeName(dir.path());
        // Without write permission on the folder no entry can be added, replaced or removed in it,
        // even though the older file itself stays writable.
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
        ScriptedSeam seam;
        {
            // Root would pass over the mode just set; the capabilities are dropped for this block
            // only.
            FileModesEnforced modes;
            QVERIFY2(modes.isActive(), "could not drop the capabilities that override file modes");
            runPackage(seam, dir.path());
        }
        ::chmod(folder.constData(), 0755);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.lastText(), QStringLiteral("Failed to write the support package %1.").arg(older));
        QFile f(older);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older package"));
        // Hidden files are listed too, so a leftover under a dotted temporary name would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{zipName()});

        // A new package cut short (the disk full, here the file size limit)
        // leaves the older one whole, and nothing of itself.
        const QString fresh = dir.filePath("fresh.zip");
        writeFile(fresh, QByteArray(64 * 1024, 'n'));
        rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again. The 64 KiB source
        // cannot fit in 4096 bytes, so the copy breaks off partway.
        small.rlim_cur = 4096;
        // By default this signal ends the process when the limit is passed; ignored, it lets the
        // write fail with an error instead.
        void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Called directly, so that the limit meets the placing step alone. The result is kept and
        // checked once the limit is lifted, because test output going to a file would be limited
        // as well.
        const bool placed = SupportPackage::placeComplete(fresh, older);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);
        QVERIFY(!placed);
        // Opened again by path: the old handle would go on showing the older file even if another
        // had taken its name.
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older package"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"fresh.zip", zipName()}));
    }

    // A "systemInfo" that cannot be removed is logged; the package it went into stays.
    void textLeftBehindKeepsPackage()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(zipName()), "older package");
        // Has to exist before the folder becomes read-only: an existing file can still be
        // rewritten there, but not removed. That gives a good package and a failed removal in one
        // run.
        writeFile(logDir() + "/systemInfo", "stale");
        const QByteArray logFolder = QFile::encodeName(logDir());
        QCOMPARE(::chmod(logFolder.constData(), 0555), 0);
        ScriptedSeam seam;
        SvgLogCapture log;
        {
            FileModesEnforced modes;
            QVERIFY2(modes.isActive(), "could not drop the capabilities that override file modes");
            runPackage(seam, dir.path());
        }
        ::chmod(logFolder.constData(), 0755);
        QVERIFY(seam.messages.isEmpty());
        const QString remove = QStringLiteral("Failed to remove the system information file %1.");
        QVERIFY(log.contains(remove.arg(logDir() + "/systemInfo")));
        const QString zip = dir.filePath(zipName());
        QCOMPARE(entries(zip), (QStringList{"2024-05-31.log", "2024-06-01.log", "systemInfo"}));
        // Shows that the stale text was overwritten before packing.
        QVERIFY(entry(zip, "systemInfo").startsWith("AcountName: "));
    }
};

// Supplies the application object, which the dialog needs before it can be created.
QTEST_MAIN(TestSupportPackage)
#include "tst_supportPackage.moc"
