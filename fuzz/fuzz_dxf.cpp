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
    double m[6];
    FuzzSupport::fittedTransform(parser, m);
    const FuzzSupport::Params params(parser);
    parser.createGCode(m[0], m[1], m[2], m[3], m[4], m[5], params.list);
    parser.getSvgData();
    return 0;
}
