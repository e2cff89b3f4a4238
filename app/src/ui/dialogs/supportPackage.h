#ifndef SUPPORTPACKAGE_H
#define SUPPORTPACKAGE_H

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QUuid>

// The zip for the maker's support: every file of the log directory plus the
// text "systemInfo" about the installation, the settings and the project.
class SupportPackage
{
    Q_DECLARE_TR_FUNCTIONS(SupportPackage)
public:
    // The folder in which the next folder chooser opens: "/" at start, then the
    // folder chosen last (for the whole run).
    static QString lastFolder();
    static void setLastFolder(const QString &folder);

    // "{uuid}_yyyyMMdd.zip".
    static QString zipFileName(const QUuid &uuid, const QDate &date);
    // The lines of "systemInfo" from the settings and the current document.
    static QString systemInfoText();

    // Packs the log directory (made when missing), with "systemInfo" at its
    // top, into folder/zipFileName(uuid, date). The zip is made in a temporary folder, so
    // it is never written into the directory being packed, and takes the place
    // of an earlier package only once it is complete in the folder.
    // Returns the zip's path, or an empty text with *error set (and logged).
    static QString make(const QString &folder, const QDate &date, QString *error);
    // make's last step: copies source to target through a file beside the
    // target that takes the target's name only when all of it is written.
    static bool placeComplete(const QString &source, const QString &target);
};

#endif // SUPPORTPACKAGE_H
