// A raster file as the user imports it (the format found from the content):
// loaded, dithered or thresholded (first byte), previewed, stored and turned
// into raster G-code at its own size.
#include "fuzzSupport.h"

#include "transfer/imgParser.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int dealType = data[0] & 1;
    const QString path =
        FuzzSupport::writeInput(FuzzSupport::bytes(data + 1, size - 1), QStringLiteral("img"));
    ImgParser parser(dealType);
    if (!parser.loadFile(path))
        return 0;
    parser.getSvgData();
    QJsonObject stored;
    parser.writeData(stored);
    FuzzSupport::toGCode(parser);
    return 0;
}
