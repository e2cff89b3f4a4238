#ifndef VERSIONINFO_H
#define VERSIONINFO_H

#include <QObject>
#include <QString>

class KorvexAPIResponse;

// The program's own version and the latest one the web service reports.
class VersionInfo : public QObject
{
    Q_OBJECT
public:
    explicit VersionInfo(QObject *parent = nullptr);

    QString getCurrentVersion() const;
    // Asks the web service (nested event loop, at most 3000 ms); true when a
    // usable latest version arrived. Returns false without touching anything
    // when this object was deleted during the wait.
    bool checkLatestVersion();
    // Takes the latest version from an answer of the web service; false, with
    // nothing changed, when the answer holds no usable version.
    bool takeLatestVersion(const KorvexAPIResponse &response);
    // Meaningful after checkLatestVersion() returned true.
    bool isLatestVersion() const;

private:
    int m_currentMajor;
    int m_currentMinor;
    int m_currentPatch;
    int m_latestMajor;
    int m_latestMinor;
    int m_latestPatch;
};

#endif // VERSIONINFO_H
