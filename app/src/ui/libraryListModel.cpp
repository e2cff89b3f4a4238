/*
 * Turns the "Image" array of a preset object into picker entries, reading each name and tag from
 * keys that end in the current language's suffix, so the language must be set before loadData()
 * runs.
 */
#include "ui/libraryListModel.h"

#include "ui/listedData.h"

#include <QJsonArray>
#include <QJsonObject>

LibraryListModel::LibraryListModel(QObject *parent)
    : ListModelCore(parent)
{
}

// Rows are added to those already present; nothing is cleared first.
void LibraryListModel::loadData(const QJsonObject &obj)
{
    const QJsonArray images = obj.value(QStringLiteral("Image")).toArray();
    const QString suffix = keySuffix(getLanguage());
    const QString nameKey = QStringLiteral("ImageName") + suffix;
    const QString tagKey = QStringLiteral("AttributionTag") + suffix;
    for (const QJsonValue &value : images) {
        const QJsonObject element = value.toObject();
        auto *entry = new LibraryListedData(element.value(nameKey).toString(), element.value(tagKey).toString());
        entry->loadData(element);
        appendEntry(entry);
    }
}

int LibraryListModel::getType() const
{
    return LIST_DATA_LIBRARY;
}
