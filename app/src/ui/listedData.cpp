#include "ui/listedData.h"

#include "transfer/svgParser.h"

#include <QJsonValue>
#include <QPainter>
#include <QSvgRenderer>

#include <limits>

namespace {
// Preset values are whole numbers (a fraction, a text or a missing key reads
// as 0); they saturate into the 16 bits of a parameter record.
qint16 readInt16(const QJsonObject &obj, const QString &key)
{
    const int v = obj.value(key).toInt(0);
    return static_cast<qint16>(qBound<int>(std::numeric_limits<qint16>::min(), v,
                                           std::numeric_limits<qint16>::max()));
}

void readParam(const QJsonObject &obj, ColorParam &param)
{
    param.setSpeed(readInt16(obj, QStringLiteral("Speed")));
    param.setLaserPower(readInt16(obj, QStringLiteral("LaserPower")));
    param.setProcessTimes(readInt16(obj, QStringLiteral("ProccessTimes")));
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
