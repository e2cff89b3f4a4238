#ifndef SYSPARAM_H
#define SYSPARAM_H

#include <QSize>
#include <QString>
#include <QUuid>
#include <atomic>

// Machine models, as stored in the setting LaserType.
enum EN_LASER_TYPE {
    LASER_TYPE_NONE = 0,
    LASER_TYPE_NANO_1_6W = 1,
    LASER_TYPE_NANO_3_5W = 2,
    LASER_TYPE_GAS = 3,
    LASER_TYPE_ARBO = 4
};

// How raster images are reduced to burn and leave pixels.
enum EN_RASTER_DEAL_TYPE {
    RASTER_DEAL_TYPE_DITHER = 0,
    RASTER_DEAL_TYPE_THRESHOLD = 1,
    RASTER_DEAL_FLOYD_STEINBERG = RASTER_DEAL_TYPE_DITHER,
    RASTER_DEAL_SIMPLE_AVERAGE = RASTER_DEAL_TYPE_THRESHOLD // any value but 0 thresholds
};

struct ST_SYSTEM_INFO {
    QString cpuArchitecture;
    QString productType;
    QString productVersion;
};

// The program's settings, one object per process, kept in the INI file beside
// the executable (or in the user's configuration folder, see getIniFilePath).
class SysParam
{
public:
    static SysParam *instance();

    quint16 load();
    // 0, or 13 (RESULT_SETTINGS_SAVE_FAILED, logged) when the INI file could not be written.
    quint16 save();

    // The INI file, the log folder and the support files live beside the
    // executable. On Linux, where that folder cannot be written (an
    // installation under a system prefix), they live in the user's
    // configuration folder (the INI file) and data folder (the log) instead,
    // so that settings are kept and logs are written. Decided once per process.
    QString getIniFilePath() const;
    QString getApplicationDirPath() const;
    QString getLogDirPath() const;
    bool keepsFilesBesideExecutable() const;

    // The same rules as plain functions: the executable's path and folder,
    // whether its folder can be written, and the user's folders to use when not.
    static QString iniFilePathFor(const QString &executablePath, bool besideExecutable, const QString &configDir);
    static QString logDirPathFor(const QString &executableDir, bool besideExecutable, const QString &dataDir);
    // The project opened when the settings name none: the sample beside the
    // program, or, where that folder cannot be written, the user's own copy
    // of it in dataDir, made when missing. Empty without a sample (or a copy).
    static QString defaultProjectFor(const QString &appDir, bool besideExecutable, const QString &dataDir);
    // Whether a file can really be created in the folder (modes, mounts and
    // access lists included): tries it, leaving nothing behind.
    static bool isWritableDir(const QString &dir);

    // The application directory for an executable directory and an OS product
    // type: inside a macOS bundle it is the directory that holds the bundle.
    static QString applicationDirFor(const QString &executableDir, const QString &productType);

    quint16 getLaserType() const { return m_laserType; }
    void setLaserType(quint16 type);
    QSize getWorkArea() const { return m_workArea; }
    void setWorkArea(int width, int height);
    quint16 getDriverPower() const;
    quint16 getStoredDriverPower() const { return m_driverPower; }
    void setDriverPower(quint16 power);
    bool getOverWritePower() const { return m_overWritePower; }
    void setOverWritePower(bool on) { m_overWritePower = on; }
    int getLogLevelSelector() const { return m_logLevelSelector.load(std::memory_order_relaxed); }
    void setLogLevelSelector(int level) { m_logLevelSelector.store(level, std::memory_order_relaxed); }
    QString getCurrentProject() const { return m_currentProject; }
    void setCurrentProject(const QString &path) { m_currentProject = path; }
    quint16 getOffMachiningSpeed() const { return m_offMachiningSpeed; }
    void setOffMachiningSpeed(quint16 speed) { m_offMachiningSpeed = speed; }
    quint16 getRasterDealType() const { return m_rasterDealType; }
    void setRasterDealType(quint16 type) { m_rasterDealType = type; }
    bool getEffectiveStrokeWidth() const { return m_effectiveStrokeWidth; }
    void setEffectiveStrokeWidth(bool on) { m_effectiveStrokeWidth = on; }
    double getStrokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width) { m_strokeWidth = width; }
    bool getNotifyUpgrade() const { return m_notifyUpgrade; }
    void setNotifyUpgrade(bool on) { m_notifyUpgrade = on; }
    bool getEffectiveFill() const { return m_effectiveFill; }
    void setEffectiveFill(bool on) { m_effectiveFill = on; }
    double getFillPitch() const { return m_fillPitch; }
    void setFillPitch(double pitch) { m_fillPitch = pitch; }
    bool getNotifyKestrin() const { return m_notifyKestrin; }
    void setNotifyKestrin(bool on) { m_notifyKestrin = on; }
    QUuid getUuid() const { return m_uuid; }
    QString getCpuArchitecture() const { return m_systemInfo.cpuArchitecture; }
    QString getProductType() const { return m_systemInfo.productType; }
    QString getProductVersion() const { return m_systemInfo.productVersion; }
    QString getLaserPowerName() const;

    static QString laserPowerName(quint16 type);
    static QSize defaultWorkArea(quint16 type);
    static quint16 defaultDriverPower(quint16 type);

private:
    SysParam();
    SysParam(const SysParam &) = delete;
    SysParam &operator=(const SysParam &) = delete;
    void initialize();

    quint16 m_laserType;
    QSize m_workArea;
    quint16 m_driverPower;
    bool m_overWritePower;
    std::atomic<int> m_logLevelSelector; // read by the log handler on any thread
    QString m_currentProject;
    QUuid m_uuid;
    ST_SYSTEM_INFO m_systemInfo;
    quint16 m_offMachiningSpeed;
    quint16 m_rasterDealType;
    bool m_effectiveStrokeWidth;
    double m_strokeWidth;
    bool m_notifyUpgrade;
    bool m_effectiveFill;
    double m_fillPitch;
    bool m_notifyKestrin;

    // -1 until decided; the log handler may ask first, on any thread.
    mutable std::atomic<int> m_besideExecutable{-1};
};

#endif // SYSPARAM_H
