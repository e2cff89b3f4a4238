#ifndef ITEMSHAPEWIDGET_H
#define ITEMSHAPEWIDGET_H

#include <QWidget>

class GraphicsFlexibleFrame;
class QDoubleSpinBox;
class QGraphicsItem;
class Ui_ItemShapeWidget;

// The one-line editor of the selected item's position, size and rotation.
// It writes the edited value straight into the frame and asks for an undo
// step through shapeChanged(true); the command builds the transform.
class ItemShapeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ItemShapeWidget(QWidget *parent = nullptr);
    ~ItemShapeWidget() override;

    bool isAspectLocked() const;
    // The frame being edited, or null; a frame deleted since counts as none.
    GraphicsFlexibleFrame *selectedFrame() const;

    // The aspect-lock factor for a side edited from current to edited: 1 when
    // it cannot be a finite positive number (a zero or broken size).
    static double aspectRatio(double edited, double current);

signals:
    void shapeChanged(bool isHead);

public slots:
    void selectChange(QGraphicsItem *newItem);
    void updateEdit();
    void updateShape();
    void updateShapeWidth();
    void updateShapeHeight();
    void actualSize();

private:
    void connectEdits();
    void disconnectEdits();
    void showFrame(GraphicsFlexibleFrame *frame);
    void commitSize(bool widthEdited);
    void commitStarted(GraphicsFlexibleFrame *frame);

    Ui_ItemShapeWidget *ui;
    GraphicsFlexibleFrame *m_frame;
    quint64 m_frameSerial;
};

#endif // ITEMSHAPEWIDGET_H
