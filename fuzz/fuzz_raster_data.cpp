// Stored raster data of a project item (the Base64 text of a PNG), read back
// and turned into raster G-code.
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
    const QByteArray png = FuzzSupport::bytes(data, size);
    ImgParser parser(0);
    const QJsonObject obj{{QStringLiteral("ImageData"), QString::fromLatin1(png.toBase64())}};
    if (parser.readData(obj) != 0)
        return 0;
    FuzzSupport::toGCode(parser);
    parser.getSvgData();
    return 0;
}
