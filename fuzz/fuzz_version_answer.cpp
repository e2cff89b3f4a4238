// The web service's answer to the version request: the body parsed as the
// client parses it, then the latest version taken from it and compared.
#include "fuzzSupport.h"

#include "common/korvexApi.h"
#include "common/versionInfo.h"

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
    const KorvexAPIResponse response(input);
    VersionInfo version;
    if (version.takeLatestVersion(response))
        version.isLatestVersion();
    return 0;
}
