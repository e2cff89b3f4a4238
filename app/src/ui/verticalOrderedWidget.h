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

signals:
    void changeOrder(int prev, int curr);

private:
    QVBoxLayout layout;
    int dragIndex = -1;
};

#endif // VERTICALORDEREDWIDGET_H
