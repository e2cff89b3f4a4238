/*
 * Reads a preset file as JSON, checks its FileType text and passes the data to a list model. Both
 * loaders keep one order: open and parse, check the kind, set the model's language, then load.
 * Each failure returns before the model is touched, so the model keeps what it held.
 */
#include "ui/presetLoader.h"

#include "common/resultCode.h"
#include "common/sysParam.h"
#include "ui/libraryListModel.h"
#include "ui/materialListModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const LIBRARY_FILE = "/ImgPreset.kdsi";
const char *const MATERIAL_FILE = "/PrmPreset.kdsp";

// The root object of a JSON file; an empty object when the file is no JSON
// object. False when the file cannot be opened.
bool readRoot(const QString &path, QJsonObject *root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *root = QJsonDocument::fromJson(file.readAll()).object();
    // Text that does not parse still counts as read: the root is then empty, FileType is missing,
    // and the loaders report the wrong kind, not a failed opening.
    return true;
}

int failed(const QString &path, int code)
{
    qWarning() << QStringLiteral("Preset file load failed: %1 (code %2)").arg(path).arg(code);
    return code;
}
} // namespace

QString PresetLoader::defaultDataDir()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/data");
}

int PresetLoader::loadLibrary(LibraryListModel *model, const QString &dataDir, QLocale::Language language)
{
    const QString path = dataDir + QLatin1String(LIBRARY_FILE);
    QJsonObject root;
    // A null model is tested first, so the file is not even opened, and it gets the same code as a
    // file that cannot be read.
    if (!model || !readRoot(path, &root))
        return failed(path, RESULT_LOAD_OPEN_FAILED);
    const QJsonValue fileType = root.value(QStringLiteral("FileType"));
    if (!fileType.isString() || fileType.toString() != QLatin1String("Library"))
        return failed(path, RESULT_LIBRARY_WRONG_KIND);
    model->setLanguage(language);
    model->loadData(root);
    return RESULT_OK;
}

int PresetLoader::loadMaterial(MaterialListModel *model, const QString &dataDir, QLocale::Language language)
{
    const QString path = dataDir + QLatin1String(MATERIAL_FILE);
    QJsonObject root;
    if (!model || !readRoot(path, &root))
        return failed(path, RESULT_LOAD_OPEN_FAILED);
    if (root.value(QStringLiteral("FileType")).toString() != QLatin1String("Materials"))
        return failed(path, RESULT_MATERIAL_WRONG_KIND);
    const QString powerName = SysParam::instance()->getLaserPowerName();
    const QJsonArray machines = root.value(QStringLiteral("MaterialData")).toArray();
    for (const QJsonValue &value : machines) {
        const QJsonObject machine = value.toObject();
        if (machine.value(QStringLiteral("LaserType")).toString() == powerName) {
            // Only the matching machine's object goes to the model, not the root as in
            // loadLibrary.
            model->setLanguage(language);
            model->loadData(machine);
            return RESULT_OK;
        }
    }
    // Also reached when MaterialData is missing or no array: toArray then gives an empty one and
    // the loop does not run.
    return failed(path, RESULT_LOAD_OPEN_FAILED);
}
