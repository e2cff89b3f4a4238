/*
 * Builds the addresses of the program's web pages. The site comes from the INI file, or from the
 * built-in table when the setting is absent or unusable, while the path is taken from the table in
 * both cases.
 */
#include "webPages.h"
#include "sysParam.h"

#include <QDebug>
#include <QSettings>

namespace {
struct Page {
    const char *key;         // INI key holding the site's scheme and host; read only
    const char *defaultBase; // built-in scheme and host
    const char *path;
};

const Page MANUAL = {"WEB_SERVICE/ManualBaseUrl", "https://support.korvex.example", "/manual/korvex_desktop/"};
const Page RELEASE_NOTES = {"WEB_SERVICE/ReleaseNotesBaseUrl", "https://support.korvex.example",
                            "/manual/korvex-desktop-releasenotes/"};
const Page FORUM = {"WEB_SERVICE/ForumBaseUrl", "https://forum.korvex.example", "/"};
const Page KESTRIN_JAPANESE = {"WEB_SERVICE/KestrinJapaneseBaseUrl", "https://jp.korvex.example",
                               "/bramwise-kestrin/"};
const Page KESTRIN = {"WEB_SERVICE/KestrinBaseUrl", "https://global.korvex.example", "/pages/bramwise-kestrin"};

bool usableBase(const QUrl &base)
{
    const QString scheme = base.scheme().toLower();
    // A bare host name without a scheme is parsed as a path, so its host is empty and it is
    // refused.
    return base.isValid() && !base.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QUrl withPath(const QUrl &base, const QString &path)
{
    // Only the site is taken from the setting: no user name, path, query or fragment.
    QUrl url;
    url.setScheme(base.scheme().toLower());
    url.setHost(base.host());
    // Without a port in the setting, port() gives -1, which setPort() takes as no port.
    url.setPort(base.port());
    url.setPath(path);
    return url;
}

QUrl page(const Page &p)
{
    // Opened on every call, so a changed setting counts from the next call on.
    const QSettings settings(SysParam::instance()->getIniFilePath(), QSettings::IniFormat);
    const QString fallback = QString::fromLatin1(p.defaultBase);
    const QString text = settings.value(QString::fromLatin1(p.key), fallback).toString();
    return WebPages::pageUrl(text, fallback, QString::fromLatin1(p.path));
}
} // namespace

QUrl WebPages::pageUrl(const QString &baseText, const QString &fallbackBase, const QString &path)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so that it ends in
    // the fallback.
    const QUrl base(baseText.trimmed(), QUrl::StrictMode);
    if (usableBase(base))
        return withPath(base, path);
    qWarning() << QStringLiteral("Invalid web page address, the built-in one is used: %1").arg(baseText);
    // The fallback does not pass through usableBase, so callers must hand in a well-formed one.
    return withPath(QUrl(fallbackBase), path);
}

QUrl WebPages::manualPage()
{
    return page(MANUAL);
}

QUrl WebPages::releaseNotesPage()
{
    return page(RELEASE_NOTES);
}

QUrl WebPages::forumPage()
{
    return page(FORUM);
}

QUrl WebPages::kestrinPage(const QLocale &locale)
{
    return page(isJapaneseLocale(locale) ? KESTRIN_JAPANESE : KESTRIN);
}

bool WebPages::isJapaneseLocale(const QLocale &locale)
{
    // Locale names look like ja_JP, with the language in lower case, so a case-sensitive prefix is
    // enough.
    return locale.language() == QLocale::Japanese
        || locale.name().startsWith(QLatin1String("ja"), Qt::CaseSensitive);
}
