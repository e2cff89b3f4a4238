#ifndef DATAMANAGER_H
#define DATAMANAGER_H

#include "common/colorParam.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class GraphicsFlexibleFrame;
class GraphicsGroup;
class ItemInfo;
class ListedDataCore;
class QGraphicsSvgItem;

// File or item display name -> translated failure text.
typedef QMap<QString, QString> ErrStringMap;

// The document: the placed items in job order, the project's name and path,
// the saved flag, the parameter template for new items and the job's G-code.
// One per process, created on first use and never destroyed.
class DataManager
{
public:
    static DataManager *instance();

    QList<ItemInfo *> getItemList() const { return m_items; }
    QStringList getItemNames() const;
    ItemInfo *findItem(const QString &displayName) const;

    QString getProjectName() const { return m_projectName; }
    void setProjectName(const QString &name) { m_projectName = name; }
    QString getProjectPath() const { return m_projectPath; }
    void setProjectPath(const QString &path) { m_projectPath = path; }
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    ColorParam getEngraveTemplate() const { return m_engraveTemplate; }

    // Gives the item a name that no item of the list (nor of pending, items of
    // the same batch not yet in the list) has with the same extension.
    void makeUniqueName(ItemInfo *item, const QList<ItemInfo *> &pending = QList<ItemInfo *>());

    // Items made for the caller belong to the caller until added to the list.
    // reason, when given, gets the error list's text of a file that failed.
    ItemInfo *createItem(const QString &path, int *state,
                         const QList<ItemInfo *> &pending = QList<ItemInfo *>(), QString *reason = nullptr);
    ItemInfo *createItemCopy(ItemInfo *source, int *state,
                             const QList<ItemInfo *> &pending = QList<ItemInfo *>());
    ItemInfo *createLibraryItem(ListedDataCore *entry, int *state);
    QList<ItemInfo *> importFiles(const QStringList &paths, QMap<QString, int> &states,
                                  QMap<QString, QString> *reasons = nullptr);
    // sources, when given, gets the member's item each copy was made of.
    QList<ItemInfo *> pasteItems(GraphicsGroup *group, const QPointF &offset,
                                 const QList<ItemInfo *> &pending = QList<ItemInfo *>(),
                                 QList<ItemInfo *> *sources = nullptr);

    void addItems(const QList<ItemInfo *> &items);
    void removeItems(const QList<ItemInfo *> &items);
    // Puts items taken out of the list back where they stood: places are
    // their indices before they left, ascending; one past the end appends.
    void insertItems(const QList<ItemInfo *> &items, const QList<int> &places);
    void changeOrder(int from, int to);
    void clear();

    void setMaterial(ListedDataCore *material);
    QRectF getItemsRect() const;
    // The items outside the area; for a job also the raster items whose dots
    // would all burn on one spot.
    ErrStringMap dataCheck(const QRectF &area, bool forJob = false) const;

    void createGCode();
    QStringList getGCodeList() const { return m_gcodeList; }
    void setChanged();
    // Counts the calls of setChanged, so that a caller can tell whether
    // anything else changed the document since its own change.
    quint64 changeCount() const { return m_changeCount; }

    // Project file.
    bool writeData(QJsonObject &object) const;
    bool readData(const QJsonObject &object);
    int saveProject();
    int saveProjectAs(const QString &path);
    int loadProject(const QString &path);
    QByteArray toJsonBytes() const;

    // Project of the browser-based software (".ksd").
    int loadBrowserProject(const QString &path);
    bool readBrowserProjectData(const QJsonObject &project);

private:
    DataManager();
    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

    bool nameTaken(const QString &displayName, const ItemInfo *self,
                   const QList<ItemInfo *> &pending) const;
    // The first free name of the unique-name rule, and its number.
    QString uniqueName(const ItemInfo *item, const QList<ItemInfo *> &pending, int *n) const;
    // Puts an item in the list at place (-1 or past the end: at the end),
    // renamed (not moved) when its name is taken.
    void admit(ItemInfo *item, int place = -1);
    ItemInfo *finishCreated(ItemInfo *item, int result, int *state,
                            const QList<ItemInfo *> &pending, QString *reason = nullptr);
    // After a failed load, or one whose save target is taken: the main window
    // has emptied the document, so a plain save must overwrite neither the
    // file nor the project open before.
    void makeUntitled();

    QList<ItemInfo *> m_items;
    QString m_projectName;
    QString m_projectPath;
    bool m_saved;
    quint64 m_changeCount;
    ColorParam m_engraveTemplate;
    QStringList m_gcodeList;
};

// A preview copy of a frame's item for the group: shares the preview's renderer,
// covers the frame's base width and takes the frame's item transform.
QGraphicsSvgItem *cloneSvgItem(GraphicsFlexibleFrame *frame);

#endif // DATAMANAGER_H
