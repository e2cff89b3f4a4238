// A DXF drawing as the user imports it: converted to SVG, loaded and turned
// into G-code in the largest work area.
#include "fuzzSupport.h"

#include "transfer/svgParser.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeInput(FuzzSupport::bytes(data, size), QStringLiteral("dxf"));
    SvgParser parser;
    if (!parser.loadFile(path))
        return 0;
    FuzzSupport::toGCode(parser);
    parser.getSvgData();
    return 0;
}
