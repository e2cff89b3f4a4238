#include "testSupport.h"

#include <QtGlobal>

static void initCoreResources()
{
    Q_INIT_RESOURCE(resource);
}

void TestSupport::initResources()
{
    initCoreResources();
}
