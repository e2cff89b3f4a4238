/*
 * Holds the program's built-in version, 1.5.1, and compares it with the latest one the web service
 * reports. A check fetches the answer, parses its text and stores the three parts only if all of
 * them are usable. Until a check has succeeded the latest version stays 0.0.0, so the program
 * counts as up to date.
 */
#include "versionInfo.h"
#include "korvexApi.h"

#include <QDebug>
#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <memory>

VersionInfo::VersionInfo(QObject *parent)
    : QObject(parent)
    , m_currentMajor(1)
    , m_currentMinor(5)
    , m_currentPatch(1)
    , m_latestMajor(0)
    , m_latestMinor(0)
    , m_latestPatch(0)
{
    qInfo() << QStringLiteral("Software Version: V") + getCurrentVersion();
}

QString VersionInfo::getCurrentVersion() const
{
    return QStringLiteral("%1.%2.%3").arg(m_currentMajor).arg(m_currentMinor).arg(m_currentPatch);
}

namespace {
// Splits "major.minor.patch" of three decimal integers; false otherwise.
bool parseVersion(const QString &text, int *major, int *minor, int *patch)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Empty parts are kept by split(), so 1..2 also counts three and is turned away by the
    // isEmpty() check below.
    if (parts.size() != 3) {
        return false;
    }
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        // Plain digits only: no sign, blanks or other digit scripts.
        if (part.isEmpty()) {
            return false;
        }
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        bool ok = false;
        values[i] = part.toInt(&ok, 10);
        if (!ok) {
            return false; // out of range
        }
    }
    *major = values[0];
    *minor = values[1];
    *patch = values[2];
    return true;
}
}

bool VersionInfo::checkLatestVersion()
{
    // The wait runs a nested event loop in which the window owning this object
    // may be closed and deleted.
    const QPointer<VersionInfo> self(this);
    const std::unique_ptr<KorvexAPIResponse> response(KorvexAPI::getLatestVersionInfo());
    // The guard is tested before any member is used. The response belongs to a local pointer, so
    // it is freed on this early return too.
    if (self.isNull() || !response) {
        return false;
    }
    return takeLatestVersion(*response);
}

bool VersionInfo::takeLatestVersion(const KorvexAPIResponse &response)
{
    if (!response.valid) {
        return false;
    }
    // A missing or non-text entry becomes an empty string, which parseVersion refuses.
    const QString latest = response.json.value(QStringLiteral("latestVersion")).toString();
    int major = 0;
    int minor = 0;
    int patch = 0;
    if (!parseVersion(latest, &major, &minor, &patch)) {
        return false;
    }
    m_latestMajor = major;
    m_latestMinor = minor;
    m_latestPatch = patch;
    return true;
}

bool VersionInfo::isLatestVersion() const
{
    // Part by part, so 1.10.0 is newer than 1.9.9.
    if (m_currentMajor != m_latestMajor) {
        // A program ahead of the reported version counts as the latest too: 2.0.0 against 1.9.9 is
        // decided here.
        return m_currentMajor > m_latestMajor;
    }
    if (m_currentMinor != m_latestMinor) {
        return m_currentMinor > m_latestMinor;
    }
    return m_currentPatch >= m_latestPatch;
}
