#ifndef LISTMODELCORE_H
#define LISTMODELCORE_H

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QStringList>

class ListedDataCore;

// A read-only list of picker entries, filled from one preset object. Owns its
// entries. Rows show the entry's name and icon; Qt::UserRole carries the
// entry pointer as "ListedDataCore*".
class ListModelCore : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ListModelCore(QObject *parent = nullptr);
    ~ListModelCore() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    virtual void loadData(const QJsonObject &obj) = 0;
    virtual int getType() const;

    // Every distinct tag of the entries, in order of first appearance.
    QStringList getTags() const { return m_tags; }

    // The language whose text keys are read; the system's by default.
    void setLanguage(QLocale::Language language) { m_language = language; }
    QLocale::Language getLanguage() const { return m_language; }
    // Suffix of the text keys: "_ja" for Japanese, "_en" for English, none otherwise.
    static QString keySuffix(QLocale::Language language);

protected:
    // Takes the entry over and files its tag.
    void appendEntry(ListedDataCore *entry);

    QStringList m_tags;
    QList<ListedDataCore *> m_entries;

private:
    QLocale::Language m_language;
};

#endif // LISTMODELCORE_H
