// `cmake --install` into a fresh prefix, and the installed program started from
// it as a person would: from a prefix the user can write, where it keeps its
// files beside itself, and from one it cannot write (a system prefix), where
// they go to the user's folders. Either way it finds its translations, presets
// and sample project; from a system prefix the person works on a copy of the
// sample of their own, which a save changes and the shipped file never.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const APP_DIR = "lib/korvex-desktop";

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readAll(const QString &path)
{
    return QString::fromUtf8(readBytes(path));
}

// The settings a person would have after the first run, quiet towards the web,
// logging info lines so the test can read what the program found.
void writeSettings(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue("SETTING_INFO/LaserType", 1);
    ini.setValue("SETTING_INFO/LogLevelSelector", 4);
    ini.setValue("SETTING_INFO/NotifyUpgrade", false);
    ini.setValue("SETTING_INFO/NotifyKestrin", false);
}

QProcessEnvironment environment(const QMap<QString, QString> &extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "ja_JP.UTF-8");
    env.insert("LC_ALL", "ja_JP.UTF-8");
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Starts the program, waits until its log says the event loop runs, stops it
// and returns the log's text.
QString runUntilStarted(const QStringList &command, const QMap<QString, QString> &extraEnv, const QString &logDir)
{
    QProcess program;
    program.setProcessEnvironment(environment(extraEnv));
    program.setWorkingDirectory(QDir::rootPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(command.first(), command.mid(1));
    if (!program.waitForStarted(10000))
        return QString();
    QString log;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && program.state() == QProcess::Running) {
        const QStringList files = QDir(logDir).entryList({"*.log"}, QDir::Files);
        log = files.isEmpty() ? QString() : readAll(logDir + "/" + files.first());
        if (log.contains("\"Application in.\""))
            break;
        program.waitForFinished(100);
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    return log;
}

// Runs a program to its end and returns what it printed.
QString runToEnd(const QStringList &command, const QMap<QString, QString> &extraEnv)
{
    QProcess program;
    program.setProcessEnvironment(environment(extraEnv));
    program.setWorkingDirectory(QDir::rootPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(command.first(), command.mid(1));
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(program.readAllStandardOutput());
}

// Qt's Japanese catalogue where this Qt keeps it: the installed program,
// whose folder holds only its own catalogues, reads Qt's from there.
QString qtCatalogue()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qt_ja.qm";
}

QJsonObject firstItem(const QString &projectPath)
{
    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object().value("Image").toArray().first().toObject();
}

} // namespace

class TestInstalledTree : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir root;
    QString prefix;
    QString appDir() const { return prefix + "/" + APP_DIR; }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // The prefix is reached by another user in the system-prefix case,
        // and a blank in it must survive the desktop entry.
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        prefix = root.filePath("my prefix");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(KORVEX_CMAKE_COMMAND, {"--install", KORVEX_BUILD_DIR, "--prefix", prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }

    void layout()
    {
        for (const QString &file : {"KORVEXDesktop", "HelloWorld.kds", "data/ImgPreset.kdsi", "data/PrmPreset.kdsp",
                                    "translations/korvex_desktop_en.qm", "translations/korvex_desktop_ja.qm"})
            QVERIFY2(QFileInfo(appDir() + "/" + file).isFile(), qPrintable(file));
        QVERIFY(QFileInfo(appDir() + "/KORVEXDesktop").isExecutable());

        const QFileInfo launcher(prefix + "/bin/korvex-desktop");
        QVERIFY(launcher.isSymLink());
        QCOMPARE(launcher.canonicalFilePath(), QFileInfo(appDir() + "/KORVEXDesktop").canonicalFilePath());

        const QString entry = readAll(prefix + "/share/applications/korvex-desktop.desktop");
        const QStringList lines = entry.split('\n');
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        for (const QString &line : {QString("Type=Application"), QString("Icon=korvex-desktop"),
                                    QString("Exec=\"%1/KORVEXDesktop\"").arg(appDir()), QString("Terminal=false")})
            QVERIFY2(lines.contains(line), qPrintable(line));

        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/korvex-desktop.png").arg(prefix).arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
        QVERIFY(QFileInfo(prefix + "/share/korvex-desktop/60-korvex-desktop.rules").isFile());
    }

    void runsFromUserPrefix()
    {
        const QString ini = appDir() + "/KORVEXDesktop.ini";
        writeSettings(ini);
        const QString log = runUntilStarted({prefix + "/bin/korvex-desktop"}, {}, appDir() + "/log");
        QFile::remove(ini);
        QDir(appDir() + "/log").removeRecursively();

        QVERIFY2(log.contains("\"Application in.\""), qPrintable(log));
        QVERIFY(log.contains("\"Settings file: " + ini + "\""));
        QVERIFY(log.contains("\"Translation catalogue: " + appDir() + "/translations/korvex_desktop_ja.qm\""));
        QVERIFY(log.contains("\"Qt catalogue: " + qtCatalogue() + "\""));
        QVERIFY(log.contains("\"Start-up project: " + appDir() + "/HelloWorld.kds\""));
        QVERIFY(log.contains("\"Load done.\""));
        QVERIFY(!log.contains("Preset file load failed"));
        QVERIFY(!log.contains("Failed to open project"));
    }

    void runsFromSystemPrefix()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        QStringList command;
        if (::geteuid() == 0) {
            // Root writes anywhere: the program runs without that power.
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("running as root and util-linux's setpriv is missing: cannot make the prefix unwritable");
            command << setpriv << "--bounding-set=-dac_override,-dac_read_search"
                    << "--inh-caps=-dac_override,-dac_read_search";
        }
        const QString ini = home.filePath("config/KORVEXDesktop/KORVEXDesktop.ini");
        writeSettings(ini);
        const QString logDir = home.filePath("data/KORVEXDesktop/log");
        const QString shipped = appDir() + "/HelloWorld.kds";
        const QString ownCopy = home.filePath("data/KORVEXDesktop/HelloWorld.kds");
        const QByteArray shippedBytes = readBytes(shipped);
        QVERIFY(!shippedBytes.isEmpty());
        // The window, built by the same code, changes and saves from inside the
        // program's folder; its settings are named after it.
        const QString windowRun = appDir() + "/installedRun";
        QVERIFY(QFile::copy(KORVEX_INSTALLED_RUN, windowRun));
        writeSettings(home.filePath("config/KORVEXDesktop/installedRun.ini"));
        const QMap<QString, QString> env{{"HOME", home.path()},
                                         {"XDG_CONFIG_HOME", home.filePath("config")},
                                         {"XDG_DATA_HOME", home.filePath("data")}};
        const QByteArray appDirBytes = QFile::encodeName(appDir());
        QCOMPARE(::chmod(appDirBytes.constData(), 0555), 0);
        const QString log = runUntilStarted(command + QStringList{prefix + "/bin/korvex-desktop"}, env, logDir);
        const QByteArray copyAtStart = readBytes(ownCopy);
        const QString windowOutput = runToEnd(command + QStringList{windowRun}, env);
        ::chmod(appDirBytes.constData(), 0755);
        QFile::remove(windowRun);

        QVERIFY2(log.contains("\"Application in.\""), qPrintable(log));
        QVERIFY(log.contains("\"Settings file: " + ini + "\""));
        QVERIFY(log.contains("\"Translation catalogue: " + appDir() + "/translations/korvex_desktop_ja.qm\""));
        QVERIFY(log.contains("\"Qt catalogue: " + qtCatalogue() + "\""));
        // The first start made the person's own copy of the sample and opened it.
        QVERIFY(log.contains("\"Start-up project: " + ownCopy + "\""));
        QVERIFY(log.contains("\"Load done.\""));
        QCOMPARE(copyAtStart, shippedBytes);
        QVERIFY(!log.contains("Preset file load failed"));
        QVERIFY(!log.contains("Failed to open project"));
        QVERIFY(!QFileInfo::exists(appDir() + "/KORVEXDesktop.ini"));
        QVERIFY(!QFileInfo::exists(appDir() + "/log"));

        // Moved and saved with Ctrl+S, moved again and saved by the close: the
        // copy holds both moves, the shipped sample is as installed.
        const QStringList lines = windowOutput.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains("project " + ownCopy), qPrintable(windowOutput));
        QVERIFY2(lines.contains("save saved"), qPrintable(windowOutput));
        QVERIFY2(lines.contains("close saved"), qPrintable(windowOutput));
        const double shippedX = firstItem(shipped).value("PosX").toDouble();
        QCOMPARE(firstItem(ownCopy).value("PosX").toDouble(), shippedX + 20);
        QCOMPARE(readBytes(shipped), shippedBytes);
    }
};

QTEST_GUILESS_MAIN(TestInstalledTree)
#include "tst_installedTree.moc"
