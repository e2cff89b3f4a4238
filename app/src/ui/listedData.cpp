#include "ui/listedData.h"

#include "transfer/svgParser.h"

#include <QJsonValue>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <limits>

namespace {
// Preset numbers saturate into the 16 bits of a parameter record.
qint16 toInt16(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    if (v > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    return static_cast<qint16>(v);
}

void readParam(const QJsonObject &obj, ColorParam &param)
{
    param.setSpeed(toInt16(obj.value(QStringLiteral("Speed")).toDouble(0)));
    param.setLaserPower(toInt16(obj.value(QStringLiteral("LaserPower")).toDouble(0)));
    param.setProcessTimes(toInt16(obj.value(QStringLiteral("ProccessTimes")).toDouble(0)));
}
} // namespace

ListedDataCore::ListedDataCore(const QString &name, const QString &tag)
    : m_name(name)
    , m_tag(tag)
{
}

ListedDataCore::~ListedDataCore() = default;

void ListedDataCore::loadData(const QJsonObject &)
{
}

LibraryListedData::LibraryListedData()
    : m_parser(nullptr)
{
}

LibraryListedData::LibraryListedData(const QString &name, const QString &tag)
    : ListedDataCore(name, tag)
    , m_parser(new SvgParser())
{
}

LibraryListedData::~LibraryListedData()
{
    delete m_parser;
}

void LibraryListedData::loadData(const QJsonObject &obj)
{
    if (!m_parser)
        return;
    m_parser->readData(obj.value(QStringLiteral("ImageData")).toObject());
    QSvgRenderer renderer(m_parser->getSvgData());
    const QSizeF size = m_parser->getSize();
    const int w = qRound(size.width());
    const int h = qRound(size.height());
    if (w <= 0 || h <= 0) {
        m_icon = QPixmap();
        return;
    }
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    m_icon = pixmap.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

MaterialListedData::MaterialListedData()
    : m_thick(0)
{
}

MaterialListedData::MaterialListedData(const QString &name, const QString &tag, double thick)
    : ListedDataCore(name, tag)
    , m_thick(thick)
{
}

void MaterialListedData::loadData(const QJsonObject &obj)
{
    const QJsonObject p = obj.value(QStringLiteral("Parameter")).toObject();
    readParam(p.value(QStringLiteral("Engrave")).toObject(), m_engrave);
    readParam(p.value(QStringLiteral("Cut")).toObject(), m_cut);
}
