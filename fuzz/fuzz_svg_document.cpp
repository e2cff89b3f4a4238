// An SVG file as the user imports it: loaded, turned into G-code in the
// largest work area, stored as project data and read back, and previewed.
#include "fuzzSupport.h"

#include "transfer/svgParser.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeInput(FuzzSupport::bytes(data, size), QStringLiteral("svg"));
    SvgParser parser;
    if (!parser.loadFile(path))
        return 0;
    FuzzSupport::toGCode(parser);
    parser.getSvgData();
    parser.getOrigin();

    QJsonObject stored;
    parser.writeData(stored);
    SvgParser reread;
    if (reread.readData(stored) == 0) {
        reread.getSvgData();
        const SvgParser copy(reread);
        copy.getColors();
    }
    return 0;
}
