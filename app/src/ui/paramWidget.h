#ifndef PARAMWIDGET_H
#define PARAMWIDGET_H

#include <QList>
#include <QString>
#include <QWidget>

class ItemInfo;
class ParamRow;
class QFont;
class Ui_ParamWidget;
class VerticalOrderedWidget;

// One item's panel in the parameter list: a coloured title bar with the item's
// name and a minimise button, and one table row per colour entry of the item.
// The item must outlive its panel.
class ParamWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ParamWidget(ItemInfo *item, QWidget *parent = nullptr);
    ~ParamWidget() override;

    // Makes the panels found under displayArea match the document's items:
    // refreshes the kept ones, appends new ones to list, deletes the others.
    static void syncPanels(QWidget *displayArea, VerticalOrderedWidget *list);

    ItemInfo *getItem() const { return m_item; }
    void refreshRows();
    int applyRows();

    void setupTable();
    void addRow(ParamRow *row);
    static QString elideText(const QString &text, const QFont &font, qreal width);

    // Which columns take the width their texts need rather than an equal
    // share of width: none while every column's need fits its share.
    static QList<bool> columnsSizedToContents(const QList<int> &needs, int width);

    // What Tab visits in the panel, in order: the minimise button, then each
    // row's use type, speed, power and passes.
    QList<QWidget *> tabStops() const;
    // Makes Tab follow the panels of list top to bottom, each in its own order.
    static void orderTabStops(VerticalOrderedWidget *list);

public slots:
    void moveRow(int prev, int curr);
    void toggleAction();

signals:
    void shapeChanged();
    // A row's speed, power, passes or use type was edited, or the rows were
    // reordered: the job has changed.
    void paramEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    void orderOwnTabStops();
    static void chainTabStops(const QList<QWidget *> &stops);

    Ui_ParamWidget *ui;
    ItemInfo *m_item;
    QList<ParamRow *> m_rows;

    static int s_headerColorCount; // one step per panel built, never reset
};

#endif // PARAMWIDGET_H
