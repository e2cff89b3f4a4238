// Colour texts of fill and stroke, and the colour object of project data.
#include "fuzzSupport.h"

#include "transfer/svgColor.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    SvgColor color;
    color.parse(text);
    color.isUsable();
    color.name();
    QJsonObject o;
    color.writeJson(o);
    SvgColor back;
    back.readJson(o);
    SvgColor stored;
    stored.readJson(QJsonObject{{QStringLiteral("Color"), text}});
    stored.isUsable();
    return 0;
}
