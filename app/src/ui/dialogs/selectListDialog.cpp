#include "ui/dialogs/selectListDialog.h"

#include "ui/dialogs/selectListView.h"
#include "ui/listModelCore.h"
#include "ui_selectListDialog.h"

#include <QItemSelectionModel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// A tab bar reads "&" as the mark of a shortcut letter: "Fabric & Leather"
// would show as "Fabric _Leather". The tab's text doubles it, the tag does not.
QString tabLabel(const QString &tag)
{
    return QString(tag).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString tagOf(const QTabBar *bar, int index)
{
    return bar->tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}
} // namespace

SelectListDialog::SelectListDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_SelectListDialog)
{
    ui->setupUi(this);
    auto *layout = new QVBoxLayout(ui->ListWidget);

    m_tabBar = new QTabBar();
    m_tabBar->addTab(tabLabel(tr("All")));
    fitTabBar();

    m_list = new SelectListView();
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    layout->addWidget(m_tabBar);
    layout->addWidget(m_list);
    layout->setSpacing(0);

    connect(m_tabBar, SIGNAL(currentChanged(int)), this, SLOT(tabChange(int)));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SIGNAL(cancel()));
    connect(ui->SelectButton, SIGNAL(clicked()), this, SIGNAL(select()));
    connect(m_list, SIGNAL(doubleClicked(QModelIndex)), this, SIGNAL(select()));
}

SelectListDialog::~SelectListDialog()
{
    delete ui;
}

void SelectListDialog::setModel(ListModelCore *model)
{
    if (!model)
        return;
    m_list->setListModel(model);
    addTagTabs(model->getTags());
    // A new model shows every row; the tab on screen still filters.
    tabChange(m_tabBar->currentIndex());
}

QModelIndex SelectListDialog::currentIndex() const
{
    QItemSelectionModel *selection = m_list->selectionModel();
    if (!selection)
        return QModelIndex();
    const QModelIndex index = selection->currentIndex();
    // A row the tab hides cannot be what the person picked.
    if (index.isValid() && m_list->isRowHidden(index.row()))
        return QModelIndex();
    return index;
}

void SelectListDialog::addTagTabs(QStringList tags)
{
    for (int i = 0; i < m_tabBar->count(); ++i)
        tags.removeOne(tagOf(m_tabBar, i));
    for (const QString &tag : qAsConst(tags))
        m_tabBar->addTab(tabLabel(tag));
    fitTabBar();
}

void SelectListDialog::fitTabBar()
{
    // 20 px high where the font's tab fits; every tab shown, none behind the scroll arrows.
    m_tabBar->ensurePolished();
    const QSize tabs = m_tabBar->sizeHint(); // all tabs side by side
    m_tabBar->setFixedHeight(qMax(20, tabs.height()));
    m_tabBar->setMinimumWidth(tabs.width());
}

void SelectListDialog::tabChange(int index)
{
    m_list->filterByTag(tagOf(m_tabBar, index));
}
