// The vector part of importing projects of the browser-based software: one
// canvas path element becomes one path record of a scratch parser.

#include "common/browserProject.h"
#include "transfer/svgColor.h"
#include "transfer/svgParser.h"
#include "transfer/svgPath.h"

#include <QJsonArray>
#include <QJsonValue>

QString browserColorText(const QString &text)
{
    // The JSON colour form reads only colour names; the canvas also writes
    // rgb() texts, which would otherwise be lost.
    if (text.startsWith(QLatin1String("rgb(")) || text.startsWith(QLatin1String("rgba("))) {
        SvgColor color;
        color.parse(text);
        return color.name();
    }
    return text;
}

QJsonObject browserCommonObject(const QJsonObject &source, const QJsonObject &transform)
{
    double strokeWidth = source.value(QStringLiteral("strokeWidth")).toDouble(0);
    if (strokeWidth == 0)
        strokeWidth = 1;
    QJsonObject common;
    common.insert(QStringLiteral("Common_Display"), source.value(QStringLiteral("visible")).toBool(false));
    common.insert(QStringLiteral("Common_Fill"),
                  QJsonObject{{QStringLiteral("Color"),
                               browserColorText(source.value(QStringLiteral("fill")).toString())}});
    common.insert(QStringLiteral("Common_Stroke"),
                  QJsonObject{{QStringLiteral("Color"),
                               browserColorText(source.value(QStringLiteral("stroke")).toString())}});
    common.insert(QStringLiteral("Common_StrokeWidth"), strokeWidth);
    common.insert(QStringLiteral("Common_Transform"), transform);
    return common;
}

void SvgPath::setupBrowserData(const QJsonObject &common, const QJsonArray &path, qreal dpi)
{
    ST_SVG_ELE_COM attributes;
    attributes.readJson(common);
    setCommon(attributes);

    // [["M", 10, 20], ["L", 30.5, 40]] -> "M 10 20 L 30.5 40 "
    QString text;
    for (const QJsonValue &command : path) {
        if (!command.isArray())
            continue;
        const QJsonArray entries = command.toArray();
        for (const QJsonValue &entry : entries) {
            if (entry.isString())
                text += entry.toString();
            else if (entry.isDouble())
                text += QString::number(entry.toDouble(), 'g', 6);
            text += QLatin1Char(' ');
        }
    }
    // Data that does not parse leaves a record without elements.
    loadPath(text, SVG_UNIT_NONE, dpi);
}

QJsonObject SvgParser::convertBrowserPath(const QJsonObject &pathElement, qreal dpi)
{
    const QJsonArray matrix = pathElement.value(QStringLiteral("transformMatrix")).toArray();
    QJsonObject transform;
    for (int i = 0; i < 6; ++i)
        transform.insert(QStringLiteral("Transform_%1").arg(i), matrix.at(i).toDouble(0));
    const QJsonObject common = browserCommonObject(pathElement, transform);

    SvgPath path;
    path.setupBrowserData(common, pathElement.value(QStringLiteral("path")).toArray(), dpi);
    m_paths.append(path);
    // Only stroke colours are processed, so only they are listed.
    if (path.isStroke())
        addColor(path.getStrokeColor().getColor());

    QJsonObject result;
    path.writeJson(result);
    result.insert(QStringLiteral("Common"), common);
    return result;
}
