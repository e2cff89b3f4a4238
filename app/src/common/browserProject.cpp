/*
 * Loads a browser project, a JSON file, into the document. DataManager::loadBrowserProject reads
 * and parses the bytes, and readBrowserProjectData pairs each entry of "params" with the canvas
 * object at the same index. ItemInfo::setupBrowserData turns such a pair into one item: a
 * converter rewrites the canvas object as the item object that createFrame takes, then the frame
 * is sized, turned and placed in millimetres, and the colour records are filled from the passes.
 * One refused item fails the whole load, and the items held so far are deleted.
 */
#include "common/browserProject.h"

#include "common/colorParam.h"
#include "common/dataManager.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"
#include "transfer/svgTransform.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {
// Pass counts beyond what the parameter panel offers are not taken over.
const int MAX_BROWSER_PASSES = 30;


// "feedrate": a number, or a text holding a decimal number.
double readDecimal(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    // Blanks around the number are allowed: " 12.5 " gives 12.5, while "fast" gives 0, as does any
    // other JSON type.
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

// "intensity", "processTimes": a number, or a text holding a decimal integer.
int readInteger(const QJsonValue &v)
{
    // toInt gives its default for a number that is not whole, so 2.5 is read as 0, just as the
    // text "2.5" is below.
    if (v.isDouble())
        return v.toInt(0);
    if (v.isString()) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : 0;
    }
    return 0;
}

// "rgb(r, g, b)" -> opaque colour; false for fewer than three components.
bool parseRgbText(QString text, QColor *color)
{
    text.remove(QStringLiteral("rgb("));
    text.remove(QLatin1Char(')'));
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() < 3)
        return false;
    // A piece that is no integer counts as 0, and pieces after the third are ignored.
    color->setRgb(pieces.at(0).trimmed().toInt(), pieces.at(1).trimmed().toInt(),
                  pieces.at(2).trimmed().toInt(), 255);
    return true;
}

void removeOne(QList<QColor> &colors, const QColor &color)
{
    // Only the first match goes, so a colour listed twice has to be taken twice before it is gone.
    const int i = colors.indexOf(color);
    if (i >= 0)
        colors.removeAt(i);
}

// Base64 PNG -> Base64 PNG of burn (0) and leave (255) pixels, processed like a
// loaded file: size limits, transparent pixels left, dithering or threshold.
// Data that is no PNG, or too large to decode, comes back as it was, for the
// parser to refuse.
QString reduceBrowserImage(const QString &base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer in;
    in.setData(bytes);
    if (!in.open(QIODevice::ReadOnly))
        return base64;
    QImage image;
    if (!ImgParser::readImage(&in, "PNG", image))
        return base64;

    const int w = image.width();
    const int h = image.height();
    // One byte per pixel, row after row without padding. The factors are widened before they are
    // multiplied, so a large image does not overflow int.
    std::unique_ptr<uchar[]> grey(new uchar[size_t(w) * size_t(h)]);
    ImgParser::convertToGrey(image, grey.get(), true);
    if (SysParam::instance()->getRasterDealType() == RASTER_DEAL_FLOYD_STEINBERG)
        ImgParser::ditherFloydSteinberg(grey.get(), w, h);
    else
        ImgParser::binarizeSimpleAverage(grey.get(), w, h);

    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The grey buffer has no row padding, so with w = 100 the pixel x = 5, y = 2 is at
            // 205. The rows of out are reached through scanLine instead.
            const int v = grey[size_t(y) * size_t(w) + size_t(x)];
            line[x] = qRgba(v, v, v, 255);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG"))
        return QString();
    return QString::fromLatin1(png.toBase64());
}
} // namespace

QJsonObject convertBrowserImage(const QJsonObject &canvasObject)
{
    QJsonObject result;
    result.insert(QStringLiteral("ImageType"), IMAGE_TYPE_RASTER);
    const QJsonArray paths = canvasObject.value(QStringLiteral("paths")).toArray();
    for (const QJsonValue &v : paths) {
        const QString src = v.toObject().value(QStringLiteral("src")).toString();
        // In "data:image/png;base64,AAAA" the image data starts after the first comma. A second
        // comma, if there is one, ends it.
        const int first = src.indexOf(QLatin1Char(','));
        if (first < 0)
            continue; // no data URL: nothing to take over
        const int second = src.indexOf(QLatin1Char(','), first + 1);
        const QString data = second < 0 ? src.mid(first + 1) : src.mid(first + 1, second - first - 1);
        // insert replaces an earlier value of the same key, so with several usable paths the last
        // one gives the image.
        result.insert(QStringLiteral("ImageData"),
                      QJsonObject{{QStringLiteral("ImageData"), reduceBrowserImage(data)}});
    }
    return result;
}

QJsonObject convertBrowserVector(const QJsonObject &canvasObject)
{
    const double dpi = canvasObject.value(QStringLiteral("dpi")).toDouble(0);
    // One parser takes all the paths, so its bounding box and colours cover the whole object. They
    // must be read after the loop.
    SvgParser scratch;
    QJsonArray pathList;
    const QJsonArray paths = canvasObject.value(QStringLiteral("paths")).toArray();
    for (const QJsonValue &v : paths)
        pathList.append(scratch.convertBrowserPath(v.toObject(), dpi));
    const QRectF box = scratch.getBoundingRect();
    const QList<QColor> colors = scratch.getColors();

    QJsonArray colorMap;
    // name() gives "#rrggbb" without alpha.
    for (const QColor &c : colors)
        colorMap.append(QJsonObject{{QStringLiteral("Color"), c.name()}});

    // With 1 at places 0 and 3 and 0 elsewhere this is the identity matrix in the usual SVG order
    // a, b, c, d, e, f, so the common attributes add no transform of their own.
    const QJsonObject common = browserCommonObject(
        canvasObject, QJsonObject{{QStringLiteral("Transform_0"), 1}, {QStringLiteral("Transform_1"), 0},
                                  {QStringLiteral("Transform_2"), 0}, {QStringLiteral("Transform_3"), 1},
                                  {QStringLiteral("Transform_4"), 0}, {QStringLiteral("Transform_5"), 0}});

    QJsonObject data;
    data.insert(QStringLiteral("MadeBy"), 8);
    data.insert(QStringLiteral("Dpi"), dpi);
    data.insert(QStringLiteral("PathList"), pathList);
    data.insert(QStringLiteral("Unit"), int(SVG_UNIT_MM));
    // View box and size come from the same box, so one user unit is one millimetre: a box 40 wide
    // gives ViewBox_W 40 and Width 40, with no scaling between them.
    data.insert(QStringLiteral("ViewBox"),
                QJsonObject{{QStringLiteral("ViewBox_X"), box.x()},
                            {QStringLiteral("ViewBox_Y"), box.y()},
                            {QStringLiteral("ViewBox_W"), box.width()},
                            {QStringLiteral("ViewBox_H"), box.height()}});
    data.insert(QStringLiteral("Width"), box.width());
    data.insert(QStringLiteral("Height"), box.height());
    data.insert(QStringLiteral("ColorMap"), colorMap);
    data.insert(QStringLiteral("Common"), common);
    data.insert(QStringLiteral("KeepAspectRatio"), true);
    data.insert(QStringLiteral("EffectiveAttribute"),
                QJsonArray{QStringLiteral("g"), QStringLiteral("path"), QStringLiteral("circle"),
                           QStringLiteral("ellipse"), QStringLiteral("rect"), QStringLiteral("line"),
                           QStringLiteral("polyline"), QStringLiteral("polygon")});

    QJsonObject result;
    result.insert(QStringLiteral("ImageType"), IMAGE_TYPE_VECTOR);
    result.insert(QStringLiteral("ImageData"), data);
    return result;
}

// Fills a new item and returns RESULT_OK or RESULT_LOAD_INVALID_DATA. A failure can leave the item
// half filled, with a frame but without all its colour records, so the caller has to delete it.
int ItemInfo::setupBrowserData(const QJsonObject &params, const QJsonObject &canvasObject)
{
    m_sourcePath.clear();
    // The file name comes first, because its extension decides below whether the canvas object is
    // read as vector or raster.
    setNameFromFileName(params.value(QStringLiteral("fileName")).toString());
    m_copyIndex = -1;

    const double dpi = canvasObject.value(QStringLiteral("dpi")).toDouble(0);
    const bool dpiValid = dpi > 0 && std::isfinite(dpi);
    const bool vector = m_extension.contains(QStringLiteral("svg"), Qt::CaseInsensitive)
                        || m_extension.contains(QStringLiteral("dxf"), Qt::CaseInsensitive);
    // The path data is converted with the dpi: refuse a bad one before it is used.
    if (vector && !dpiValid) {
        qCritical() << QStringLiteral("There is wrang DPI parameter.");
        return RESULT_LOAD_INVALID_DATA;
    }
    const QJsonObject itemObject =
        vector ? convertBrowserVector(canvasObject) : convertBrowserImage(canvasObject);
    // The frame and the parser are used from here on, so nothing below may run unless this
    // succeeded.
    if (createFrame(itemObject) != LOAD_STATE_OK) {
        qCritical() << QStringLiteral("Failed to create frame.");
        return RESULT_LOAD_INVALID_DATA;
    }
    // Only a raster item can still fail here. Its image is converted without the dpi, but the
    // position and size below need it: at 96 dpi, 96 pixels are one inch, or 25.4 mm.
    if (!dpiValid) {
        qCritical() << QStringLiteral("There is wrang DPI parameter.");
        return RESULT_LOAD_INVALID_DATA;
    }

    const double left = convertFromPx(canvasObject.value(QStringLiteral("originLeft")).toDouble(0),
                                      SVG_UNIT_MM, dpi);
    const double top = convertFromPx(canvasObject.value(QStringLiteral("originTop")).toDouble(0),
                                     SVG_UNIT_MM, dpi);
    if (!std::isfinite(left) || !std::isfinite(top)) {
        qCritical() << QStringLiteral("Pos is not finite ");
        return RESULT_LOAD_INVALID_DATA;
    }
    // This position is provisional. It has to be set before the transform is built, because the
    // correction further down measures how far the turned corner lies from it.
    m_frame->setPosX(left);
    m_frame->setPosY(top);

    const double w = convertFromPx(canvasObject.value(QStringLiteral("width")).toDouble(0),
                                   SVG_UNIT_MM, dpi);
    const double h = convertFromPx(canvasObject.value(QStringLiteral("height")).toDouble(0),
                                   SVG_UNIT_MM, dpi);
    if (!std::isfinite(w) || !std::isfinite(h)) {
        qCritical() << QStringLiteral("Size is not finite ");
        return RESULT_LOAD_INVALID_DATA;
    }
    const double sx = canvasObject.value(QStringLiteral("originScaleX")).toDouble(0);
    const double sy = canvasObject.value(QStringLiteral("originScaleY")).toDouble(0);
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
        qCritical() << QStringLiteral("Scale is not finite ");
        return RESULT_LOAD_INVALID_DATA;
    }
    double angle = canvasObject.value(QStringLiteral("angle")).toDouble(0);
    double scaleX = sx;
    double scaleY = sy;
    // A raster item is neither turned nor mirrored. Its angle is dropped and a scale of -0.5
    // becomes 0.5, which keeps the size and loses the flip. A vector item keeps the signs.
    if (m_parser->getType() == IMAGE_TYPE_RASTER && (angle != 0.0 || sx < 0 || sy < 0)) {
        logDroppedRasterTurn();
        angle = 0.0;
        scaleX = std::fabs(sx);
        scaleY = std::fabs(sy);
    }
    m_frame->setWidth(w * scaleX);
    m_frame->setHeight(h * scaleY);
    m_frame->setAngle(angle);

    // Place the frame so that its top-left corner, turned about its centre,
    // lies at (left, top).
    m_frame->updateCenter();
    // Centre and scale have to be current before the transform is applied, and the transform
    // before the corner is mapped through it.
    m_frame->updateScale();
    m_frame->applyTransform();
    const QPointF p = m_frame->transform().map(QPointF(0, 0));
    // p is where the corner lands with the provisional position, so p - left is the shift caused
    // by the turn, and the position must be left - (p - left). With left = 10 and the corner at
    // 14, the position becomes 6, and the same shift of 4 brings the corner to 10.
    m_frame->setPosX(2 * left - p.x());
    m_frame->setPosY(2 * top - p.y());

    // Colour records: the passes in order, then every colour no pass took.
    QList<QColor> colors;
    const QJsonArray colorTexts = params.value(QStringLiteral("colors")).toArray();
    for (const QJsonValue &v : colorTexts) {
        QColor c;
        if (!parseRgbText(v.toString(), &c)) {
            qCritical() << QStringLiteral("Invalid colour %1.").arg(v.toString());
            return RESULT_LOAD_INVALID_DATA;
        }
        colors.append(c);
    }
    // Colours are struck from this copy as passes take them; what is left over gets its records at
    // the end.
    QList<QColor> remaining = colors;
    const qint16 templateSpeed = DataManager::instance()->getEngraveTemplate().getSpeed();

    const QJsonArray passes = params.value(QStringLiteral("passes")).toArray();
    for (const QJsonValue &pv : passes) {
        const QJsonObject pass = pv.toObject();
        const QJsonValue feed = pass.value(QStringLiteral("feedrate"));
        // The template's speed stands in only for an absent "feedrate". One that is present but
        // unreadable gives 0.
        const qint16 speed = feed.isUndefined() ? templateSpeed : toInt16(readDecimal(feed));
        const qint16 power = toInt16(readInteger(pass.value(QStringLiteral("intensity"))));
        const int times = readInteger(pass.value(QStringLiteral("processTimes")));
        // A count of 50 becomes 30 and one of -2 becomes 0. The unclamped value is kept, because
        // the branch for several colours treats a negative count differently from 0.
        const int count = std::clamp(times, 0, MAX_BROWSER_PASSES);
        QStringList hexes;
        const QJsonArray passColors = pass.value(QStringLiteral("colors")).toArray();
        for (const QJsonValue &cv : passColors) {
            const QJsonObject entry = cv.toObject();
            // A colour without a true "enabled" is not taken by this pass, so it stays in
            // remaining unless another pass takes it.
            if (entry.value(QStringLiteral("enabled")).toBool(false))
                hexes.append(entry.value(QStringLiteral("hex")).toString());
        }
        if (hexes.isEmpty())
            continue;
        // A single colour has nothing to take turns with, so one record carries the whole count.
        if (hexes.size() == 1) {
            QColor c;
            c.setNamedColor(hexes.first());
            m_colorParams.append(new ColorParam(c, speed, power, USE_TYPE_ENGRAVE, qint16(count)));
            removeOne(remaining, c);
            continue;
        }
        // Several colours take turns, one pass each, count times over; a
        // negative count takes none of them.
        if (times < 0)
            continue;
        // For colours A and B, a count of 2 runs k = 1 and 2 and appends A, B, A, B with one pass
        // each. A count of 0 runs k = 0 once and appends A, B with no passes, so the colours still
        // have their records.
        for (int k = (count <= 0 ? 0 : 1); k <= count; ++k) {
            for (const QString &hex : qAsConst(hexes)) {
                QColor c;
                c.setNamedColor(hex);
                m_colorParams.append(
                    new ColorParam(c, speed, power, USE_TYPE_ENGRAVE, qint16(count != 0 ? 1 : 0)));
                removeOne(remaining, c);
            }
        }
    }
    // Colours that no pass took are recorded with 0 passes, which leaves them out of the work. If
    // the item lists red, green and blue and the passes take red, then green and blue end up here.
    for (const QColor &c : qAsConst(remaining))
        m_colorParams.append(new ColorParam(c, 3000, 100, USE_TYPE_ENGRAVE, 0));
    return RESULT_OK;
}

bool DataManager::readBrowserProjectData(const QJsonObject &project)
{
    // The two arrays belong together by index. If there are fewer objects than params, at() yields
    // an undefined value that reads as an empty object, and its dpi of 0 makes the item fail.
    // Surplus objects are ignored.
    const QJsonArray params = project.value(QStringLiteral("params")).toArray();
    const QJsonArray objects =
        project.value(QStringLiteral("kvxCanvas")).toObject().value(QStringLiteral("objects")).toArray();
    for (int i = 0; i < params.size(); ++i) {
        ItemInfo *item = new ItemInfo();
        const int r = item->setupBrowserData(params.at(i).toObject(), objects.at(i).toObject());
        if (r != RESULT_OK) {
            qCritical() << QStringLiteral("There is invalid data.");
            delete item;
            // This deletes whatever the list holds, including items that were there before the
            // call, so no pointer to them may be used afterwards.
            qDeleteAll(m_items);
            m_items.clear();
            return false;
        }
        // The name is settled before the item joins the list; otherwise the search for taken names
        // would find the item itself.
        makeUniqueName(item);
        m_items.append(item);
    }
    return true;
}

int DataManager::loadBrowserProject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << QStringLiteral("Failed to open project.");
        makeUntitled();
        return RESULT_LOAD_OPEN_FAILED;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QString name = path.split(QLatin1Char('/')).last();
    // Drops a dot and a three-letter extension: "/work/box.ksd" gives "box".
    name.chop(4);
    m_projectName = name;

    const QJsonObject project = QJsonDocument::fromJson(bytes).object();
    if (!readBrowserProjectData(project)) {
        qWarning() << QStringLiteral("Existing invalid data.");
        makeUntitled();
        return RESULT_LOAD_INVALID_DATA;
    }
    // The content exists only in the browser's format so far, so the document counts as unsaved.
    m_saved = false;
    m_gcodeList.clear();
    QString target = path;
    // "box.ksd" becomes "box.kds" in the same directory. That path is taken over as the save
    // target only if no file has it yet.
    target.chop(4);
    target += QStringLiteral(".kds");
    if (QFileInfo::exists(target)) {
        // A plain save must not overwrite the project that stands there.
        makeUntitled();
    } else {
        m_projectPath = target;
    }
    return RESULT_OK;
}
