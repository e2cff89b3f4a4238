// A project of the browser-based software: imported into the document, its items put on the work area
// (fitted into it as the window does), the job built, then the document emptied.
#include "fuzzSupport.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"

#include <QGraphicsScene>

namespace {
QGraphicsScene *g_scene = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    g_scene = new QGraphicsScene(0, 0, 3000, 3000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    if (FuzzSupport::jsonNesting(input) > FuzzSupport::MAX_JSON_NESTING)
        return 0;
    const QString path = FuzzSupport::writeInput(input, QStringLiteral("ksd"));
    DataManager *document = DataManager::instance();
    document->loadBrowserProject(path);
    const QList<ItemInfo *> items = document->getItemList();
    for (ItemInfo *item : items)
        item->addToScene(g_scene);
    document->createGCode();
    document->toJsonBytes();
    for (ItemInfo *item : items)
        item->removeFromScene(g_scene);
    document->clear();
    return 0;
}
