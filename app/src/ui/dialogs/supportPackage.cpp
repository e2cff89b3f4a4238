/*
 * Builds the support zip in make(): the information text goes into the log folder, that folder is
 * packed into a temporary directory, the text is removed again and the finished zip is copied to
 * the chosen folder. A step that stops the work returns through failure(), which logs the message
 * and hands back an empty path. Settings and project are read from their shared instances during
 * the call. The folder remembered for the choosers is separate state that make() neither reads nor
 * changes.
 */
#include "supportPackage.h"

#include "common/dataManager.h"
#include "common/sysParam.h"

#include <JlCompress.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

namespace {
QString s_lastFolder = QStringLiteral("/");

// The texts are only marked for translation here and looked up in failure(), so their context must
// stay equal to the class name that SupportPackage::tr() uses.
const char *const TEXT_FILE_FAILED = QT_TRANSLATE_NOOP("SupportPackage", "Failed to write the system information file %1.");
const char *const TEMP_FAILED = QT_TRANSLATE_NOOP("SupportPackage", "Failed to create a temporary folder for the support package.");
const char *const ZIP_FAILED = QT_TRANSLATE_NOOP("SupportPackage", "Failed to pack the log folder %1.");
const char *const REMOVE_TEXT_FAILED = QT_TRANSLATE_NOOP("SupportPackage", "Failed to remove the system information file %1.");
const char *const MOVE_FAILED = QT_TRANSLATE_NOOP("SupportPackage", "Failed to write the support package %1.");

// Logs the English text and hands the translated one to the caller.
QString failure(QString *error, const char *text, const QString &argument = QString())
{
    // A null argument leaves the text as it is, for a message without %1; the English and the
    // translated text are filled the same way.
    const auto fill = [&argument](const QString &t) { return argument.isNull() ? t : t.arg(argument); };
    qWarning() << fill(QString::fromLatin1(text));
    if (error)
        *error = fill(SupportPackage::tr(text));
    return QString();
}
} // namespace

QString SupportPackage::lastFolder()
{
    return s_lastFolder;
}

void SupportPackage::setLastFolder(const QString &folder)
{
    s_lastFolder = folder;
}

QString SupportPackage::zipFileName(const QUuid &uuid, const QDate &date)
{
    return uuid.toString() + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".zip");
}

QString SupportPackage::systemInfoText()
{
    const SysParam *settings = SysParam::instance();
    QString text;
    QTextStream out(&text);
    out << "AcountName: " << settings->getUuid().toString() << "\n";
    out << "ProductType: " << settings->getProductType() << "\n";
    out << "ProductVersion: " << settings->getProductVersion() << "\n";
    out << "CPUArchitecture: " << settings->getCpuArchitecture() << "\n";
    out << "LaserModel: " << settings->getLaserPowerName() << "\n";
    out << "Area W: " << settings->getWorkArea().width() << "\n";
    out << "Area H: " << settings->getWorkArea().height() << "\n";
    if (settings->getOverWritePower())
        out << "Driver power:" << settings->getDriverPower() << "\n";
    out << "Work speed: " << settings->getOffMachiningSpeed() << "\n";
    out << "Raster dealing: " << settings->getRasterDealType() << "\n";
    // At most six significant digits: a width of 0.12345678 is written as 0.123457.
    if (settings->getEffectiveStrokeWidth())
        out << "Effective Stroke width: " << QString::number(settings->getStrokeWidth(), 'g', 6) << "\n";
    // Base64 turns the project JSON into one line of plain ASCII, so no character of it depends on
    // the locale's encoding that make() writes the text in.
    out << QString::fromLatin1(DataManager::instance()->toJsonBytes().toBase64()) << "\n";
    out.flush();
    return text;
}

bool SupportPackage::placeComplete(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    // An empty chunk ends the loop at the end of the file and on a read error alike; only the
    // check of in.error() afterwards tells a full copy from a cut one.
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString SupportPackage::make(const QString &folder, const QDate &date, QString *error)
{
    const SysParam *settings = SysParam::instance();
    const QString logDir = settings->getLogDirPath();
    const QString textPath = logDir + QStringLiteral("/systemInfo");
    const QString name = zipFileName(settings->getUuid(), date);

    {
        // A quiet run at the default log level has not made the log folder yet.
        QDir().mkpath(logDir);
        QFile textFile(textPath);
        if (!textFile.open(QIODevice::WriteOnly))
            return failure(error, TEXT_FILE_FAILED, textPath);
        const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(systemInfoText());
        // Written bytes may still sit in the file's buffer, so the flush counts towards success: a
        // full disk may show only there.
        const bool written = textFile.write(bytes) == bytes.size() && textFile.flush();
        textFile.close();
        if (!written) {
            QFile::remove(textPath);
            return failure(error, TEXT_FILE_FAILED, textPath);
        }
    }

    // The directory and the zip in it are deleted when temp goes out of scope, so the copy to the
    // folder has to happen before make() returns.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        QFile::remove(textPath);
        return failure(error, TEMP_FAILED);
    }
    const QString tempZip = temp.filePath(name);
    // The result is tested only after the text's removal, so that a failed packing cleans up the
    // text too.
    const bool packed = JlCompress::compressDir(tempZip, logDir, true);
    // A text left behind costs nothing but a stale file the next package
    // overwrites; the package is still good.
    if (!QFile::remove(textPath))
        failure(nullptr, REMOVE_TEXT_FAILED, textPath);
    if (!packed)
        return failure(error, ZIP_FAILED, logDir);

    // A package of the same day replaces the earlier one, but only once the
    // new one is complete beside it.
    const QString target = QDir(folder).filePath(name);
    if (!placeComplete(tempZip, target))
        return failure(error, MOVE_FAILED, target);
    return target;
}
