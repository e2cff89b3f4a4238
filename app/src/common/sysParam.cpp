/*
 * Holds the program's settings in one process-wide object: initialize gives placeholder values,
 * load replaces them from an INI file or built-in defaults, and save writes them back. Where that
 * file, the logs and the default project live depends on one decision, made by
 * keepsFilesBesideExecutable. The path rules take their inputs as arguments, and thin wrappers
 * pass in the real locations. Setters change memory alone, so a change outlasts the run only after
 * save.
 */
#include "sysParam.h"
#include "resultCode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QSysInfo>
#include <QtGlobal>

namespace {
const char *const GROUP_SETTING = "SETTING_INFO";
const char *const GROUP_USER = "USER_INFO";
const int VERSION_MAJOR = 1;
const int VERSION_MINOR = 5;
const int VERSION_PATCH = 1;
const quint16 DRIVER_POWER_MIN = 300;
const quint16 DRIVER_POWER_MAX = 1200;
}

SysParam *SysParam::instance()
{
    // Created on first use (possibly by the log handler on any thread), never freed.
    static SysParam *const s_instance = new SysParam();
    return s_instance;
}

// The application name matters to the paths too: the standard AppConfigLocation and
// AppDataLocation folders contain it. Nothing here may log, since a log handler that calls
// instance() would re-enter the static's initialization while it is still running.
SysParam::SysParam()
{
    QCoreApplication::setApplicationName(QStringLiteral("KORVEXDesktop"));
    QCoreApplication::setApplicationVersion(
        QString::asprintf("%d.%d.%d", VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH));
    initialize();
}

// These values hold until load runs, and some differ from its defaults: the work area is 0 x 0
// here and 300 x 230 there. load does not set the system info but needs it through
// getApplicationDirPath, so it has to be filled here.
void SysParam::initialize()
{
    m_laserType = 0;
    m_workArea = QSize(0, 0);
    m_driverPower = 0;
    m_overWritePower = false;
    m_logLevelSelector.store(1);
    m_currentProject.clear();
    m_uuid = QUuid();
    m_offMachiningSpeed = 0;
    m_rasterDealType = 0;
    m_effectiveStrokeWidth = true;
    m_strokeWidth = 1.0;
    m_notifyUpgrade = true;
    m_effectiveFill = true;
    m_fillPitch = 0.4;
    m_notifyKestrin = true;
    m_systemInfo.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    m_systemInfo.productType = QSysInfo::productType();
    m_systemInfo.productVersion = QSysInfo::productVersion();
}

// A missing file is reported but does not stop the load: QSettings then finds no keys and each
// value takes its default, so the object is usable whatever the result code.
quint16 SysParam::load()
{
    qDebug() << QStringLiteral("System setting load.");
    quint16 result = RESULT_OK;
    const QString path = getIniFilePath();
    if (!QFileInfo::exists(path)) {
        qInfo() << QStringLiteral("Failed to open settings.");
        result = RESULT_SETTINGS_FILE_MISSING;
    }
    QSettings settings(path, QSettings::IniFormat);

    settings.beginGroup(GROUP_SETTING);
    // Only when none is stored, so that a stored project is used as it is and
    // the sample is not copied again behind the person's back.
    const QString defaultProject = settings.contains("CurrentProject")
        ? QString()
        : defaultProjectFor(getApplicationDirPath(), keepsFilesBesideExecutable(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // A default applies to an absent key alone: text that is no number converts to 0, and the cast
    // keeps the low 16 bits, so 65537 becomes 1.
    m_laserType = static_cast<quint16>(settings.value("LaserType", 1).toUInt());
    m_workArea = settings.value("WorkArea", QSize(300, 230)).toSize();
    m_driverPower = static_cast<quint16>(settings.value("DriverPower", 800).toUInt());
    m_overWritePower = settings.value("OverWritePower", false).toBool();
    m_logLevelSelector.store(static_cast<int>(settings.value("LogLevelSelector", 1).toUInt()));
    m_currentProject = settings.value("CurrentProject", defaultProject).toString();
    m_offMachiningSpeed = static_cast<quint16>(settings.value("OffMachiningSpeed", 5500).toUInt());
    m_rasterDealType = static_cast<quint16>(settings.value("RasterDealType", 0).toUInt());
    m_effectiveStrokeWidth = settings.value("EffectiveStrokeWidth", true).toBool();
    m_strokeWidth = settings.value("StrokeWidth", 1).toDouble();
    m_notifyUpgrade = settings.value("NotifyUpgrade", true).toBool();
    m_effectiveFill = settings.value("EffectiveFill", true).toBool();
    m_fillPitch = settings.value("FillPitch", 0.4).toDouble();
    m_notifyKestrin = settings.value("NotifyKestrin", true).toBool();
    settings.endGroup();

    settings.beginGroup(GROUP_USER);
    // With no stored UUID each load makes a new one; it stays the same from run to run once save
    // has written it.
    const QVariant uuid = settings.value("UUID", QVariant::fromValue(QUuid::createUuid()));
    m_uuid = QUuid(uuid.value<QUuid>().toString());
    settings.endGroup();

    qDebug() << QStringLiteral("System setting load done.");
    return result;
}

quint16 SysParam::save()
{
    qDebug() << QStringLiteral("System setting save.");
    QSettings::Status status;
    {
        if (!keepsFilesBesideExecutable()) // the user's folder may not exist yet
            QDir().mkpath(QFileInfo(getIniFilePath()).absolutePath());
        QSettings settings(getIniFilePath(), QSettings::IniFormat);
        settings.beginGroup(GROUP_SETTING);
        settings.setValue("LaserType", m_laserType);
        settings.setValue("WorkArea", m_workArea);
        settings.setValue("DriverPower", m_driverPower);
        settings.setValue("OverWritePower", m_overWritePower);
        settings.setValue("LogLevelSelector", m_logLevelSelector.load());
        settings.setValue("CurrentProject", m_currentProject);
        settings.setValue("OffMachiningSpeed", m_offMachiningSpeed);
        settings.setValue("RasterDealType", m_rasterDealType);
        settings.setValue("EffectiveStrokeWidth", m_effectiveStrokeWidth);
        settings.setValue("StrokeWidth", m_strokeWidth);
        settings.setValue("NotifyUpgrade", m_notifyUpgrade);
        settings.setValue("EffectiveFill", m_effectiveFill);
        settings.setValue("FillPitch", m_fillPitch);
        settings.setValue("NotifyKestrin", m_notifyKestrin);
        settings.endGroup();
        settings.beginGroup(GROUP_USER);
        settings.setValue("UUID", QVariant::fromValue(m_uuid));
        settings.endGroup();
        // Writes now, so that the status includes a failed write; left to the destructor, the
        // failure would come after the status was read.
        settings.sync();
        status = settings.status();
    }
    if (status != QSettings::NoError) {
        qWarning() << QStringLiteral("Failed to write settings: %1").arg(getIniFilePath());
        return RESULT_SETTINGS_SAVE_FAILED;
    }
    qDebug() << QStringLiteral("System setting save done.");
    return RESULT_OK;
}

QString SysParam::getIniFilePath() const
{
    return iniFilePathFor(QCoreApplication::applicationFilePath(), keepsFilesBesideExecutable(),
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

// completeBaseName cuts at the last dot only: KORVEXDesktop.exe gives KORVEXDesktop.ini, and
// tool-1.5.exe gives tool-1.5.ini. A renamed executable therefore reads a settings file of its
// own.
QString SysParam::iniFilePathFor(const QString &executablePath, bool besideExecutable, const QString &configDir)
{
    const QFileInfo exe(executablePath);
    const QString dir = besideExecutable ? exe.absolutePath() : configDir;
    return dir + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini");
}

QString SysParam::logDirPathFor(const QString &executableDir, bool besideExecutable, const QString &dataDir)
{
    return (besideExecutable ? executableDir : dataDir) + QStringLiteral("/log");
}

bool SysParam::isWritableDir(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    // Asking the file system by mode bits would be wrong for root, read-only
    // mounts and access lists; creating a file is the question itself.
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

// Gives an empty string when the sample is absent or cannot be copied. An existing copy is
// returned untouched, so the person's edits survive later calls: with /opt/app and /data as
// folders, the first call copies /opt/app/HelloWorld.kds to /data/HelloWorld.kds and the next one
// just finds it there.
QString SysParam::defaultProjectFor(const QString &appDir, bool besideExecutable, const QString &dataDir)
{
    const QString sample = appDir + QStringLiteral("/HelloWorld.kds");
    if (!QFileInfo::exists(sample))
        return QString();
    if (besideExecutable)
        return sample;
    // The shipped sample cannot be saved to; the person works on a copy of their own.
    const QString copy = dataDir + QStringLiteral("/HelloWorld.kds");
    if (QFileInfo::exists(copy))
        return copy;
    if (!dataDir.isEmpty() && QDir().mkpath(dataDir) && QFile::copy(sample, copy)) {
        // The copy takes the shipped file's modes, which may be read-only.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
    // An empty project saves through Save As, where the shipped file would refuse.
    qWarning() << QStringLiteral("Failed to copy the sample project to %1").arg(copy);
    return QString();
}

bool SysParam::keepsFilesBesideExecutable() const
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true; // there the files always live beside the program (or its bundle)
#else
    // A negative value means not decided yet. The first answer is kept for the run, so the
    // settings, log and sample paths agree even if the folder's permissions change meanwhile.
    int decided = m_besideExecutable.load();
    if (decided < 0) {
        // Threads that ask at once all find the same answer; no lock, as
        // whatever the probe logs comes back here through the log handler.
        decided = isWritableDir(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()) ? 1 : 0;
        m_besideExecutable.store(decided);
    }
    return decided == 1;
#endif
}

QString SysParam::applicationDirFor(const QString &executableDir, const QString &productType)
{
    QString dir = executableDir;
    if (productType.contains(QLatin1String("macOS"), Qt::CaseInsensitive)
        || productType.contains(QLatin1String("osx"), Qt::CaseInsensitive)) {
        // "KORVEXDesktop" + ".app/Contents/MacOS/": the bundle's own part of the path.
        const int bundleTail = QStringLiteral("KORVEXDesktop.app/Contents/MacOS/").length();
        // The tail is 33 characters, but the folder's path ends without a slash, so the cut also
        // takes the slash before the bundle: /Applications/KORVEXDesktop.app/Contents/MacOS has 46
        // characters and keeps the first 13, /Applications. The count relies on the bundle keeping
        // this name.
        dir.chop(bundleTail);
    }
    return dir;
}

QString SysParam::getApplicationDirPath() const
{
    return applicationDirFor(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(),
                             m_systemInfo.productType);
}

// Uses the executable's own folder, unlike getApplicationDirPath: on macOS the logs go inside the
// bundle, whereas the sample is looked for next to it.
QString SysParam::getLogDirPath() const
{
    return logDirPathFor(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(),
                         keepsFilesBesideExecutable(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QSize SysParam::defaultWorkArea(quint16 type)
{
    switch (type) {
    case LASER_TYPE_GAS:
        return QSize(600, 440);
    case LASER_TYPE_ARBO:
        return QSize(1050, 630);
    default:
        return QSize(300, 230);
    }
}

quint16 SysParam::defaultDriverPower(quint16 type)
{
    return (type == LASER_TYPE_GAS || type == LASER_TYPE_ARBO) ? 980 : 800;
}

QString SysParam::laserPowerName(quint16 type)
{
    switch (type) {
    case LASER_TYPE_NONE:
    case LASER_TYPE_NANO_1_6W:
        return QStringLiteral("1.6W");
    case LASER_TYPE_NANO_3_5W:
        return QStringLiteral("3.5W");
    case LASER_TYPE_GAS:
        return QStringLiteral("GAS");
    case LASER_TYPE_ARBO:
        return QStringLiteral("Arbo");
    default:
        return QString();
    }
}

// Replaces any work area set earlier, so a custom one has to be set after the type. The stored
// driver power is left alone; with the override off, getDriverPower follows the new type by
// itself.
void SysParam::setLaserType(quint16 type)
{
    m_laserType = type;
    m_workArea = defaultWorkArea(type);
}

// Each side is clamped on its own: 100 x 5000 becomes 300 x 3000. The lower limits equal the
// smallest default area, so the defaults would pass unchanged.
void SysParam::setWorkArea(int width, int height)
{
    m_workArea = QSize(qBound(300, width, 3000), qBound(230, height, 3000));
}

// With the override on, a stored 0 gives 300 and 5000 gives 1200; with it off, the stored value is
// ignored.
quint16 SysParam::getDriverPower() const
{
    if (m_overWritePower) {
        // The stored value loads unclamped; never send an out-of-range power.
        return qBound(DRIVER_POWER_MIN, m_driverPower, DRIVER_POWER_MAX);
    }
    return defaultDriverPower(m_laserType);
}

void SysParam::setDriverPower(quint16 power)
{
    m_driverPower = qBound(DRIVER_POWER_MIN, power, DRIVER_POWER_MAX);
}

QString SysParam::getLaserPowerName() const
{
    return laserPowerName(m_laserType);
}
