// Path data (the "d" grammar): the first byte picks the unit, the rest is the
// text; the record is then flattened, dashed and hatched as the G-code does it.
#include "fuzzSupport.h"

#include "transfer/svgPath.h"
#include "transfer/svgTransform.h"

#include <QDomDocument>

#include <algorithm>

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
    const QString d = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    SvgPath path;
    path.loadPath(d, unit, 90);
    if (path.isEmpty())
        return 0;
    ST_SVG_BBOX box;
    path.getBBox(&box);
    path.getPathString();
    QDomDocument doc;
    path.createDomElement(doc);

    // Shrunk into the largest work area, as an imported item is.
    const double w = convertFromPx(box.maxX - box.minX, SVG_UNIT_MM, 90);
    const double h = convertFromPx(box.maxY - box.minY, SVG_UNIT_MM, 90);
    double s = 1;
    if (w > 3000)
        s = 3000 / w;
    if (h > 3000)
        s = std::min(s, 3000 / h);
    SvgTransform frame;
    frame.setMatrix(s, 0, 0, s, 0, 0);
    QList<QList<QPointF>> polylines;
    path.getPolylines(polylines, frame, 90, 0.0008, box.minX, box.minY);
    ST_TOOLPATH_BUDGET dashes(DASH_MAX_PIECES);
    SvgPath::applyDashPattern(polylines, QList<qreal>{0.5, 0.25}, &dashes);
    ST_TOOLPATH_BUDGET fill(FILL_MAX_LINES);
    SvgPath::createFillLines(polylines, &fill);
    return 0;
}
