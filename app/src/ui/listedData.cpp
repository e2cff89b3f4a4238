#include "ui/listedData.h"

#include "transfer/svgParser.h"

#include <QJsonValue>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <limits>

namespace {
const qreal ICON_SIDE = 40;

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

// The whole drawing fitted into 40 x 40, its proportions kept.
QPixmap drawIcon(const QByteArray &svg, const QSizeF &size)
{
    // A side that rounds to no pixel draws nothing.
    const qreal w = size.width();
    const qreal h = size.height();
    if (!(w >= 0.5) || !(h >= 0.5) || !std::isfinite(w) || !std::isfinite(h))
        return QPixmap();
    // Drawn straight at the icon's size: the declared size of the artwork
    // comes from a file and may be far too large for a pixmap.
    const qreal scale = qMin(ICON_SIDE / w, ICON_SIDE / h);
    const int iw = qBound(1, qRound(w * scale), int(ICON_SIDE));
    const int ih = qBound(1, qRound(h * scale), int(ICON_SIDE));
    QPixmap pixmap(iw, ih);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, iw, ih));
    }
    return pixmap;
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
    m_icon = drawIcon(m_parser->getSvgData(), m_parser->getSize());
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
