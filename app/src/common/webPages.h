#ifndef WEBPAGES_H
#define WEBPAGES_H

#include <QLocale>
#include <QString>
#include <QUrl>

// The maker's web pages that the program opens in the system browser. The
// scheme and host of each page can be changed by a read-only key of the INI
// file (group "WEB_SERVICE"); the paths are always ours. A setting that is not
// an http or https address with a host is logged and the built-in address used.
namespace WebPages {

QUrl manualPage();       // the user manual
QUrl releaseNotesPage(); // the release notes
QUrl forumPage();        // the forum's root page
// The companion design application's page: the Japanese one for a Japanese
// locale, else the international one.
QUrl kestrinPage(const QLocale &locale = QLocale::system());

// True when the locale's language is Japanese, or else its name starts with "ja".
bool isJapaneseLocale(const QLocale &locale = QLocale::system());

// A page from a base-address text and a path: the text's scheme, host and port
// with the path, or the fallback's when the text is no usable web address.
QUrl pageUrl(const QString &baseText, const QString &fallbackBase, const QString &path);

} // namespace WebPages

#endif // WEBPAGES_H
