// A project of the browser-based software: imported into the document, its items put on the work area
// (fitted into it as the window does), the job built, then the document emptied.
#include "fuzzSupport.h"

#include "common/dataManager.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::documentJob(FuzzSupport::bytes(data, size), QStringLiteral("ksd"), &DataManager::loadBrowserProject);
    return 0;
}
