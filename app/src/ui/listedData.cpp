#include "ui/listedData.h"

#include "transfer/svgParser.h"

#include <QJsonValue>
#include <QPainter>
#include <QSvgRenderer>

#include <limits>

namespace {
// Side of the square that a library icon fits into.
const int ICON_SIDE = 40;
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
    if (!(size.width() >= 0.5 && size.height() >= 0.5)) {
        m_icon = QPixmap();
        return;
    }
    // An artwork larger than the icon is drawn at the icon's size: a preset
    // entry thousands of px wide must not cost a pixmap of gigabytes.
    QSize drawn(qRound(qMin(size.width(), 1e6)), qRound(qMin(size.height(), 1e6)));
    if (drawn.width() > ICON_SIDE || drawn.height() > ICON_SIDE) {
        drawn = drawn.scaled(ICON_SIDE, ICON_SIDE, Qt::KeepAspectRatio);
        drawn = drawn.expandedTo(QSize(1, 1));
    }
    QPixmap pixmap(drawn);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    m_icon = pixmap.scaled(ICON_SIDE, ICON_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
