/*
 * Serves a list of owned entries to Qt's views and keeps their distinct tags beside it. A
 * subclass's loadData() hands entries to appendEntry(), which announces the row, stores the
 * pointer and records the tag; data() then answers each role from the stored entry.
 */
#include "ui/listModelCore.h"

#include "ui/listedData.h"

#include <QIcon>

ListModelCore::ListModelCore(QObject *parent)
    : QAbstractListModel(parent)
    , m_language(QLocale::system().language())
{
}

ListModelCore::~ListModelCore()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    m_tags.clear();
}

int ListModelCore::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant ListModelCore::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    ListedDataCore *entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry->getName();
    case Qt::DecorationRole:
        return QIcon(entry->getIcon());
    case Qt::UserRole:
        return QVariant::fromValue(entry);
    default:
        return QVariant();
    }
}

int ListModelCore::getType() const
{
    return LIST_DATA_CORE;
}

QString ListModelCore::keySuffix(QLocale::Language language)
{
    switch (language) {
    case QLocale::Japanese:
        return QStringLiteral("_ja");
    case QLocale::English:
        return QStringLiteral("_en");
    default:
        return QString();
    }
}

void ListModelCore::appendEntry(ListedDataCore *entry)
{
    // The new row's number is the old size, so with three entries the insert is announced as row
    // 3.
    const int row = m_entries.size();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(entry);
    endInsertRows();
    if (!m_tags.contains(entry->getTag()))
        m_tags.append(entry->getTag());
}
