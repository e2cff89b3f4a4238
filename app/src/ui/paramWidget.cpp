#include "ui/paramWidget.h"

#include "common/colorParam.h"
#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "ui/paramRow.h"
#include "ui/verticalOrderedWidget.h"
#include "ui_paramWidget.h"

#include <QFontMetricsF>
#include <QHash>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>

namespace {
const qreal kTitleWidth = 300;
const int kColumnCount = 5;

QString headerColor(int count)
{
    static const char *const colors[] = {"#33691E", "#0D47A1", "#01579B", "#006064", "#004D40", "#1B5E20"};
    return QString::fromLatin1(colors[((count % 6) + 6) % 6]);
}
} // namespace

int ParamWidget::s_headerColorCount = 0;

ParamWidget::ParamWidget(ItemInfo *item, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParamWidget)
    , m_item(item)
{
    ui->setupUi(this);
    setupTable();

    ++s_headerColorCount;
    ui->ImageNameTitle->setStyleSheet(QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n")
                                      + QStringLiteral("*{background-color:") + headerColor(s_headerColorCount)
                                      + QStringLiteral("}"));
    ui->ImageNameTitle->setCursor(Qt::PointingHandCursor);
    ui->ImageNameTitle->setToolTip(m_item->getDisplayName());

    connect(ui->PathParamTable, SIGNAL(moveRow(int, int)), this, SLOT(moveRow(int, int)));
}

ParamWidget::~ParamWidget()
{
    qDeleteAll(m_rows);
    delete ui;
}

void ParamWidget::setupTable()
{
    QString title = m_item->getDisplayName();
    const QFont titleFont = ui->ImageName->font();
    if (QFontMetricsF(titleFont).horizontalAdvance(title) > kTitleWidth)
        title = elideText(title, titleFont, kTitleWidth);
    ui->ImageName->setText(title);

    CustomTableWidget *table = ui->PathParamTable;
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setRowCount(0);
    table->setColumnCount(kColumnCount);
    table->setHorizontalHeaderLabels({tr("Color"), tr("Use Type"), tr("Head Speed"), tr("Laser Power"), tr("Times")});
    const int widths[kColumnCount] = {40, 90, 90, 90, 50};
    for (int c = 0; c < kColumnCount; ++c)
        table->setColumnWidth(c, widths[c]);
    for (int c = 0; c < kColumnCount; ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);

    const bool engraveOnly = m_item->isRotationDisabled();
    for (ColorParam *param : m_item->getColorParams())
        addRow(new ParamRow(engraveOnly, param));

    connect(ui->MinimizeButton, SIGNAL(clicked()), this, SLOT(toggleAction()));
    table->installEventFilter(this);
    fitColumns();
    orderOwnTabStops();
}

QList<bool> ParamWidget::columnsSizedToContents(const QList<int> &needs, int width)
{
    QList<bool> sized;
    for (int i = 0; i < needs.size(); ++i)
        sized << false;
    for (;;) {
        int rest = width;
        int shares = 0;
        for (int i = 0; i < needs.size(); ++i) {
            if (sized.at(i))
                rest -= needs.at(i);
            else
                ++shares;
        }
        if (shares == 0)
            return sized;
        bool changed = false;
        for (int i = 0; i < needs.size(); ++i) {
            if (!sized.at(i) && needs.at(i) * shares > rest) {
                sized[i] = true;
                changed = true;
            }
        }
        if (!changed)
            return sized;
    }
}

void ParamWidget::fitColumns()
{
    // The columns share the width equally, as long as each header and cell
    // fits its share in the fonts in use; a column that does not takes what it
    // needs, and the table is never narrower than all needs together.
    CustomTableWidget *table = ui->PathParamTable;
    QHeaderView *header = table->horizontalHeader();
    const QAbstractItemView *view = table; // sizeHintForColumn is public here
    QList<int> needs;
    int total = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        needs << qMax(header->sectionSizeHint(c), view->sizeHintForColumn(c));
        total += needs.last();
    }
    table->setMinimumWidth(total + 2 * table->frameWidth());
    // Before the layout has sized it the table may be narrower than it can become.
    const QList<bool> sized = columnsSizedToContents(needs, qMax(table->viewport()->width(), total));
    for (int c = 0; c < kColumnCount; ++c) {
        const auto mode = sized.at(c) ? QHeaderView::ResizeToContents : QHeaderView::Stretch;
        if (header->sectionResizeMode(c) != mode)
            header->setSectionResizeMode(c, mode);
    }
}

bool ParamWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->PathParamTable && event->type() == QEvent::Resize) {
        fitColumns();
    } else if (event->type() == QEvent::FocusIn) {
        // A stop reached by Tab is scrolled into sight whole. The list's own
        // scrolling keeps only a spin box's text cursor in sight, and none
        // when Tab comes from elsewhere in the window.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(w)) {
                    const auto *stop = static_cast<QWidget *>(watched);
                    const QRect box(stop->mapTo(area->widget(), QPoint()), stop->size());
                    area->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + 1,
                                        box.height() / 2 + 1);
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ParamWidget::addRow(ParamRow *row)
{
    m_rows.append(row);
    connect(row, SIGNAL(edited()), this, SIGNAL(paramEdited()));
    CustomTableWidget *table = ui->PathParamTable;
    const int r = table->rowCount();
    table->insertRow(r);
    for (short c = 0; c < kColumnCount; ++c)
        table->setCellWidget(r, c, row->widgetAt(c));
}

QString ParamWidget::elideText(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    const QString dots = QStringLiteral("...");
    const qreal room = width - metrics.horizontalAdvance(dots);
    QString shortened = text;
    while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened) > room)
        shortened.chop(1);
    return shortened + dots;
}

void ParamWidget::refreshRows()
{
    for (ParamRow *row : qAsConst(m_rows))
        row->refresh();
}

int ParamWidget::applyRows()
{
    for (ParamRow *row : qAsConst(m_rows)) {
        const int result = row->writeBack();
        if (result != 0)
            return result;
    }
    return 0;
}

void ParamWidget::moveRow(int prev, int curr)
{
    const int n = m_rows.size();
    if (prev < 0 || prev >= n || curr < 0 || curr >= n)
        return;
    CustomTableWidget *table = ui->PathParamTable;
    ParamRow *old = m_rows.takeAt(prev);
    auto *row = new ParamRow(m_item->isRotationDisabled(), old->getParam());
    table->removeRow(prev); // the table disposes of the old row's widgets
    delete old;
    m_rows.insert(curr, row);
    connect(row, SIGNAL(edited()), this, SIGNAL(paramEdited()));
    table->insertRow(curr);
    for (short c = 0; c < kColumnCount; ++c)
        table->setCellWidget(curr, c, row->widgetAt(c));
    m_item->moveDetail(prev, curr);
    // The rows' order is the order the colours are cut in: a change to keep,
    // and to time.
    if (prev != curr) {
        DataManager::instance()->setChanged();
        emit paramEdited();
    }
    // The new row's boxes joined the focus chain at its end.
    orderOwnTabStops();
}

QList<QWidget *> ParamWidget::tabStops() const
{
    QList<QWidget *> stops{ui->MinimizeButton};
    for (ParamRow *row : m_rows) {
        for (short c = 1; c < kColumnCount; ++c)
            stops << row->widgetAt(c);
    }
    return stops;
}

void ParamWidget::orderOwnTabStops()
{
    const QList<QWidget *> stops = tabStops();
    for (QWidget *stop : stops)
        stop->installEventFilter(this); // see eventFilter: focus by Tab
    chainTabStops(stops);
}

void ParamWidget::chainTabStops(const QList<QWidget *> &stops)
{
    for (int i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void ParamWidget::orderTabStops(VerticalOrderedWidget *list)
{
    // A panel joins the focus chain at its end when it is built, and keeps its
    // place there when it is dragged.
    QList<QWidget *> stops;
    QLayout *layout = list->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *panel = qobject_cast<ParamWidget *>(layout->itemAt(i)->widget()))
            stops << panel->tabStops();
    }
    chainTabStops(stops);
}

void ParamWidget::toggleAction()
{
    if (ui->MinimizeButton->isChecked()) {
        ui->TableFrame->hide();
    } else {
        ui->TableFrame->show();
        ui->TableFrame->raise();
    }
}

void ParamWidget::syncPanels(QWidget *displayArea, VerticalOrderedWidget *list)
{
    if (!displayArea || !list)
        return;
    DataManager *document = DataManager::instance();
    QHash<QString, ParamWidget *> panels;
    for (ParamWidget *panel : displayArea->findChildren<ParamWidget *>())
        panels.insert(panel->m_item->getDisplayName(), panel);

    QList<ParamWidget *> ordered;
    for (const QString &name : document->getItemNames()) {
        ItemInfo *item = document->findItem(name);
        ParamWidget *panel = panels.take(name);
        // A panel of an earlier item of the same name shows entries no longer in the document.
        if (panel && panel->m_item != item) {
            delete panel;
            panel = nullptr;
        }
        if (panel) {
            panel->refreshRows();
        } else if (item) {
            panel = new ParamWidget(item, nullptr);
            list->addParamWidget(panel);
        }
        if (panel)
            ordered << panel;
    }
    qDeleteAll(panels);
    // An item that comes back (the undo of a delete) comes back at its place
    // in the document, which its panel follows.
    for (int i = 0; i < ordered.size(); ++i)
        list->placeParamWidget(ordered.at(i), i);
    orderTabStops(list);
}
