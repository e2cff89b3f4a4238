/*
 * Shows a parser's SVG data as a scene item sized in millimetres. The constructor loads the
 * renderer and derives the scale and bounds from the parser's px size and dpi; boundingRect and
 * paint then use those bounds, or fall back to the base class when they are empty.
 */
#include "graphics/vectorImageItem.h"

#include "transfer/parserCore.h"
#include "transfer/svgTransform.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

VectorImageItem::VectorImageItem(ParserCore *parser)
    : QGraphicsSvgItem(nullptr)
    , m_renderer(nullptr)
    , m_realWidth(0)
    , m_realHeight(0)
{
    setFlags(flags() | ItemIsMovable | ItemIsSelectable);
    // A shared renderer is not owned by QGraphicsSvgItem, so the destructor deletes it.
    m_renderer = new QSvgRenderer(parser ? parser->getSvgData() : QByteArray());
    setSharedRenderer(m_renderer);
    if (!parser)
        return;

    const QSizeF px = parser->getSize();
    const qreal dpi = parser->getDpi();
    m_realWidth = convertFromPx(px.width(), SVG_UNIT_MM, dpi);
    m_realHeight = convertFromPx(px.height(), SVG_UNIT_MM, dpi);

    // Millimetres per px: 200 px that measure 50 mm give 0.25. The height stands in when the width
    // is zero.
    double s = 0;
    if (px.width() != 0 && m_realWidth != 0)
        s = m_realWidth / px.width();
    else if (px.height() != 0)
        s = m_realHeight / px.height();
    // An empty or broken size leaves the preview unscaled rather than infinite.
    if (s != 0 && std::isfinite(s))
        setScale(s);
    if (px.width() > 0 && px.height() > 0 && std::isfinite(px.width()) && std::isfinite(px.height())) {
        prepareGeometryChange();
        m_bounds = QRectF(QPointF(0, 0), px);
    }
}

VectorImageItem::~VectorImageItem()
{
    delete m_renderer;
}

QRectF VectorImageItem::boundingRect() const
{
    return m_bounds.isEmpty() ? QGraphicsSvgItem::boundingRect() : m_bounds;
}

void VectorImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                            QWidget *widget)
{
    if (m_bounds.isEmpty()) {
        QGraphicsSvgItem::paint(painter, option, widget);
        return;
    }
    if (m_renderer->isValid())
        m_renderer->render(painter, m_bounds);
}

// Swaps the drawing only; scale and bounds stay, so the new SVG should have the same size.
void VectorImageItem::reload(ParserCore *parser)
{
    if (!parser)
        return;
    m_renderer->load(parser->getSvgData());
    setSharedRenderer(m_renderer);
}
