#include "errMesDialog.h"
#include "ui_errMesDialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidgetItem>

namespace {
QString shownName(const QString &key)
{
    const QString name = QFileInfo(key).fileName();
    return name.isEmpty() ? key : name;
}
} // namespace

ErrMesDialog::ErrMesDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_ErrMesDialog)
{
    ui->setupUi(this);
    connect(ui->OkButton, SIGNAL(clicked()), this, SLOT(onOk()));
    ui->tableWidget->setHorizontalHeaderLabels(QStringList{tr("image"), tr("reason")});
    // A cut name keeps its start and its extension, which tell files apart; a
    // wrapped one would be cut at the end of its first line instead.
    ui->tableWidget->setTextElideMode(Qt::ElideMiddle);
    ui->tableWidget->setWordWrap(false);
}

ErrMesDialog::~ErrMesDialog()
{
    delete ui;
}

void ErrMesDialog::setErrStrings(const ErrStringMap &errStrings)
{
    QTableWidget *table = ui->tableWidget;
    for (auto it = errStrings.constBegin(); it != errStrings.constEnd(); ++it) {
        const int row = table->rowCount();
        table->insertRow(row);
        auto *name = new QTableWidgetItem(shownName(it.key()));
        auto *reason = new QTableWidgetItem(it.value());
        name->setToolTip(it.key());
        reason->setToolTip(it.key());
        table->setItem(row, 0, name);
        table->setItem(row, 1, reason);
    }
    // The file column takes its longest name, up to a third of the screen (longer
    // names are cut in the middle); the reason is never cut: the table is at least
    // as wide as both, with room for a vertical scroll bar.
    auto *view = static_cast<QAbstractItemView *>(table);
    QHeaderView *header = table->horizontalHeader();
    const int screenThird = screen() ? screen()->availableGeometry().width() / 3 : header->defaultSectionSize();
    const int names = qMin(view->sizeHintForColumn(0), qMax(screenThird, header->defaultSectionSize()));
    if (names > header->sectionSize(0))
        header->resizeSection(0, names);
    const int reasons = view->sizeHintForColumn(1);
    if (reasons > 0) {
        const int room =
            header->sectionSize(0) + reasons + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth();
        table->setMinimumWidth(qMax(table->minimumWidth(), room));
    }
}

void ErrMesDialog::onOk()
{
    accept();
}
