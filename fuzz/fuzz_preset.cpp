// The preset files beside the program: the image library (its entries' vector
// artwork, drawn into icons) and the material table, read as the picker lists
// read them.
#include "fuzzSupport.h"

#include "ui/listedData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    if (FuzzSupport::jsonNesting(input) > FuzzSupport::MAX_JSON_NESTING)
        return 0;
    const QJsonObject root = QJsonDocument::fromJson(input).object();
    const QString type = root.value(QStringLiteral("FileType")).toString();
    if (type == QLatin1String("Library")) {
        const QJsonArray images = root.value(QStringLiteral("Image")).toArray();
        for (const QJsonValue &v : images) {
            const QJsonObject o = v.toObject();
            LibraryListedData entry(o.value(QStringLiteral("ImageName_en")).toString(),
                                    o.value(QStringLiteral("AttributionTag_en")).toString());
            entry.loadData(o);
        }
    } else if (type == QLatin1String("Materials")) {
        const QJsonArray models = root.value(QStringLiteral("MaterialData")).toArray();
        for (const QJsonValue &m : models) {
            const QJsonArray materials = m.toObject().value(QStringLiteral("ProcessParameter")).toArray();
            for (const QJsonValue &v : materials) {
                const QJsonObject o = v.toObject();
                MaterialListedData entry(o.value(QStringLiteral("MaterialName_en")).toString(),
                                         o.value(QStringLiteral("AttributionTag_en")).toString(),
                                         o.value(QStringLiteral("Thick")).toDouble());
                entry.loadData(o);
            }
        }
    }
    return 0;
}
