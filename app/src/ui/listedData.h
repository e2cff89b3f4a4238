#ifndef LISTEDDATA_H
#define LISTEDDATA_H

#include "common/colorParam.h"

#include <QJsonObject>
#include <QMetaType>
#include <QPixmap>
#include <QString>

class SvgParser;

// Kinds of picker-list entries.
enum EN_LIST_DATA_TYPE {
    LIST_DATA_CORE = 0,
    LIST_DATA_LIBRARY = 1,
    LIST_DATA_MATERIAL = 2
};

// One entry of a picker list: a name, the attribution tag it is filed under
// and an optional icon.
class ListedDataCore
{
public:
    ListedDataCore() = default;
    ListedDataCore(const QString &name, const QString &tag);
    virtual ~ListedDataCore();

    virtual void loadData(const QJsonObject &obj);
    virtual int getType() const { return LIST_DATA_CORE; }

    QString getName() const { return m_name; }
    QString getTag() const { return m_tag; }
    QPixmap getIcon() const { return m_icon; }

protected:
    QString m_name;
    QString m_tag;
    QPixmap m_icon;
};

// One image of the image library, with its own vector artwork.
class LibraryListedData : public ListedDataCore
{
public:
    LibraryListedData();
    LibraryListedData(const QString &name, const QString &tag);
    ~LibraryListedData() override;
    LibraryListedData(const LibraryListedData &) = delete;
    LibraryListedData &operator=(const LibraryListedData &) = delete;

    // Reads the artwork from the entry's "ImageData" object and draws the icon.
    void loadData(const QJsonObject &obj) override;
    int getType() const override { return LIST_DATA_LIBRARY; }

    SvgParser *getParser() const { return m_parser; }

private:
    SvgParser *m_parser;
};

// One material of the material table: its thickness and the engrave and cut
// parameters.
class MaterialListedData : public ListedDataCore
{
public:
    MaterialListedData();
    MaterialListedData(const QString &name, const QString &tag, double thick);

    void loadData(const QJsonObject &obj) override;
    int getType() const override { return LIST_DATA_MATERIAL; }

    ColorParam getParam(bool cut) const { return cut ? m_cut : m_engrave; }
    double getThick() const { return m_thick; }

private:
    double m_thick;
    ColorParam m_engrave;
    ColorParam m_cut;
};

Q_DECLARE_METATYPE(ListedDataCore *)

#endif // LISTEDDATA_H
