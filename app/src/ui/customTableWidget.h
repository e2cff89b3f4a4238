#ifndef CUSTOMTABLEWIDGET_H
#define CUSTOMTABLEWIDGET_H

#include <QPointer>
#include <QTableWidget>

// The table of a parameter panel: a row's colour swatch dragged onto another
// row's swatch of the same table reports the move; the table moves nothing.
class CustomTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit CustomTableWidget(QWidget *parent = nullptr);

    // Whether dropping the swatch source onto target asks for a row move:
    // two distinct swatches of one table.
    static bool isSwatchMove(const QWidget *source, const QWidget *target);

    // A drop of source at pos (viewport coordinates), as dropEvent takes it.
    // Returns whether it asks for a move; the move is reported once this
    // table's drag has returned and so no longer holds the dragged swatch.
    bool handleDrop(QObject *source, const QPoint &pos);

signals:
    void moveRow(int oldRow, int newRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_dragRow;
    bool m_dragging = false;
    QPointer<QWidget> m_heldSwatch;
    int m_pendingFrom = -1;
    int m_pendingTo = -1;
};

#endif // CUSTOMTABLEWIDGET_H
