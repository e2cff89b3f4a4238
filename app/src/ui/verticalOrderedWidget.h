#ifndef VERTICALORDEREDWIDGET_H
#define VERTICALORDEREDWIDGET_H

#include <QVBoxLayout>
#include <QWidget>

// The vertical list of parameter panels; a panel's title bar dragged onto
// another panel's title bar reorders the panels and reports the move.
class VerticalOrderedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VerticalOrderedWidget(QWidget *parent = nullptr);

    void addParamWidget(QWidget *panel);
    // Moves a panel of the list to index, without reporting a move.
    void placeParamWidget(QWidget *panel, int index);

    // The panel whose title bar (or a widget on it) was hit, else null.
    static QWidget *titlePanel(QWidget *hit);

    // A drop of source at pos (this widget's coordinates), as dropEvent takes
    // it; returns whether it reported a move. Every drop ends the drag.
    bool handleDrop(QObject *source, const QPoint &pos);

signals:
    void changeOrder(int prev, int curr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QVBoxLayout m_layout;
    int m_dragIndex = -1;
};

#endif // VERTICALORDEREDWIDGET_H
