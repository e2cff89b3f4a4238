// The "transform" attribute: the first byte picks the unit, the rest is the text.
#include "fuzzSupport.h"

#include "transfer/svgTransform.h"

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
    const EN_SVG_UNIT unit = EN_SVG_UNIT(data[0] % 7);
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    SvgTransform t;
    if (!t.parse(text, unit, 90))
        return 0;
    t.maxScale();
    QJsonObject o;
    t.writeJson(o);
    SvgTransform back;
    back.readJson(o);
    return 0;
}
