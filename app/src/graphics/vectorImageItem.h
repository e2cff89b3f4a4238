#ifndef VECTORIMAGEITEM_H
#define VECTORIMAGEITEM_H

#include "graphics/graphicsFlexibleFrame.h"

#include <QGraphicsSvgItem>
#include <QRectF>
#include <QSizeF>

class ParserCore;
class QSvgRenderer;

// The on-screen preview of an item: the parser's SVG text, scaled so that one
// scene unit is one millimetre.
class VectorImageItem : public QGraphicsSvgItem
{
    Q_OBJECT
public:
    explicit VectorImageItem(ParserCore *parser);
    ~VectorImageItem() override;

    int type() const override { return ITEM_TYPE_VECTOR_IMAGE; }
    // The parser's size in px, not the renderer's whole-pixel default size:
    // the preview covers exactly what the item's G-code cuts.
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

    QSizeF getRealSize() const { return QSizeF(m_realWidth, m_realHeight); }
    void reload(ParserCore *parser);
    QSvgRenderer *getRenderer() const { return m_renderer; }

private:
    QSvgRenderer *m_renderer;
    double m_realWidth;
    double m_realHeight;
    QRectF m_bounds; // empty: the renderer's own size
};

#endif // VECTORIMAGEITEM_H
