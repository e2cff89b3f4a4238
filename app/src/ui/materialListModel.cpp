/*
 * Turns a JSON array of materials into list entries, taking each name and tag in the model's
 * language.
 */
#include "ui/materialListModel.h"

#include "ui/listedData.h"

#include <QJsonArray>
#include <QJsonObject>

MaterialListModel::MaterialListModel(QObject *parent)
    : ListModelCore(parent)
{
}

void MaterialListModel::loadData(const QJsonObject &obj)
{
    // A missing or non-array value yields an empty array, so nothing is appended.
    const QJsonArray materials = obj.value(QStringLiteral("ProcessParameter")).toArray();
    // Read once for the whole array: the language has to be set before loading.
    const QString suffix = keySuffix(getLanguage());
    const QString nameKey = QStringLiteral("MaterialName") + suffix;
    const QString tagKey = QStringLiteral("AttributionTag") + suffix;
    for (const QJsonValue &value : materials) {
        const QJsonObject element = value.toObject();
        auto *entry = new MaterialListedData(element.value(nameKey).toString(), element.value(tagKey).toString(),
                                             element.value(QStringLiteral("Thick")).toDouble(0));
        entry->loadData(element);
        appendEntry(entry);
    }
}

int MaterialListModel::getType() const
{
    return LIST_DATA_MATERIAL;
}
