/*
 * Holds the open document: the items in their order, the project's name and path, the saved flag
 * with its change counter, and the generated job. New items are created, checked and given a free
 * name first, and most join the list in a separate call, so a caller can hold them outside the
 * document meanwhile. Display names identify items, which is why each way into the list settles
 * the name beforehand. Projects are written to and read from JSON through the items' own methods,
 * and setChanged discards the generated job.
 */
#include "common/dataManager.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/graphicsGroup.h"
#include "graphics/itemInfo.h"
#include "graphics/vectorImageItem.h"
#include "common/resultCode.h"
#include "ui/listedData.h"

#include <QDebug>
#include <QFile>
#include <QGraphicsSvgItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QSaveFile>

namespace {
const QString KEY_PROJECT_NAME = QStringLiteral("ProjectName");
const QString KEY_FORMAT_VERSION = QStringLiteral("FormatVersion");
const QString KEY_IMAGE = QStringLiteral("Image");
} // namespace

DataManager *DataManager::instance()
{
    static DataManager *document = new DataManager(); // lives until the process ends
    return document;
}

DataManager::DataManager()
    : m_saved(true)
    , m_changeCount(0)
    , m_engraveTemplate(QColor(Qt::black), 3000, 100, USE_TYPE_ENGRAVE, 1)
{
}

QStringList DataManager::getItemNames() const
{
    QStringList names;
    for (const ItemInfo *item : m_items)
        names.append(item->getDisplayName());
    return names;
}

// Returns the first item with exactly this display name, extension included, or nullptr.
ItemInfo *DataManager::findItem(const QString &displayName) const
{
    for (ItemInfo *item : m_items) {
        if (item->getDisplayName() == displayName)
            return item;
    }
    return nullptr;
}

bool DataManager::nameTaken(const QString &displayName, const ItemInfo *self,
                            const QList<ItemInfo *> &pending) const
{
    // self is exempt only among the pending items. An item that is already in the list would find
    // its own name taken, so names have to be settled before an item is added.
    if (findItem(displayName))
        return true;
    for (const ItemInfo *other : pending) {
        if (other != self && other->getDisplayName() == displayName)
            return true;
    }
    return false;
}

// Returns a free base name without the extension and leaves the item as it is; n receives the
// number used, 0 for none. With "cat.png" and "cat_1.png" taken, "cat" and "cat_1" are refused and
// the result is "cat_2" with n = 2. The extension counts, so "cat.svg" would not be in the way.
QString DataManager::uniqueName(const ItemInfo *item, const QList<ItemInfo *> &pending, int *n) const
{
    const QString base = item->getName();
    const QString suffix = QLatin1Char('.') + item->getExtension();
    *n = 0;
    QString candidate = base;
    while (nameTaken(candidate + suffix, item, pending)) {
        ++*n;
        candidate = base + QStringLiteral("_%1").arg(*n);
    }
    return candidate;
}

void DataManager::makeUniqueName(ItemInfo *item, const QList<ItemInfo *> &pending)
{
    if (!item)
        return;
    int n = 0;
    const QString name = uniqueName(item, pending, &n);
    item->setName(name, n);
}

void DataManager::admit(ItemInfo *item, int place)
{
    // The document tells items apart by name. One that comes back (an undone
    // delete, a redone import or paste) or is loaded may find its name taken
    // since; it keeps its place and its parameters.
    if (findItem(item->getDisplayName())) {
        // The number is needed only to satisfy uniqueName; rename takes just the text.
        int n = 0;
        item->rename(uniqueName(item, QList<ItemInfo *>(), &n));
    }
    // A place of -1 or one past the end appends: place 5 in a list of three items puts the item
    // last.
    if (place < 0 || place > m_items.size())
        m_items.append(item);
    else
        m_items.insert(place, item);
}

// Common end of the create methods, which takes over the item: it comes back with a free name, or
// is deleted and nullptr comes back. The item is not added to the list here. state and reason may
// be null.
ItemInfo *DataManager::finishCreated(ItemInfo *item, int result, int *state,
                                     const QList<ItemInfo *> &pending, QString *reason)
{
    if (state)
        *state = result;
    if (result != LOAD_STATE_OK) {
        // The text comes from the item itself, so it has to be fetched before the delete.
        if (reason)
            *reason = item->loadFailureText(result);
        delete item;
        return nullptr;
    }
    makeUniqueName(item, pending);
    return item;
}

// The new item is not in the document yet. It belongs to the caller, who passes it to addItems or
// insertItems or deletes it.
ItemInfo *DataManager::createItem(const QString &path, int *state,
                                  const QList<ItemInfo *> &pending, QString *reason)
{
    ItemInfo *item = new ItemInfo();
    const int r = item->setupFile(path, m_engraveTemplate);
    return finishCreated(item, r, state, pending, reason);
}

ItemInfo *DataManager::createItemCopy(ItemInfo *source, int *state,
                                      const QList<ItemInfo *> &pending)
{
    // pasteItems passes a null source for an empty member or one without an owner; that is
    // reported as not loaded.
    if (!source) {
        if (state)
            *state = LOAD_STATE_NOT_LOADED;
        return nullptr;
    }
    ItemInfo *item = new ItemInfo();
    const int r = item->copyFrom(*source);
    return finishCreated(item, r, state, pending);
}

ItemInfo *DataManager::createLibraryItem(ListedDataCore *entry, int *state)
{
    // The type test is what makes the static_cast below valid.
    if (!entry || entry->getType() != LIST_DATA_LIBRARY) {
        if (state)
            *state = LOAD_STATE_UNSUPPORTED;
        return nullptr;
    }
    ItemInfo *item = new ItemInfo();
    const int r = item->setupLibrary(static_cast<LibraryListedData *>(entry), m_engraveTemplate);
    item = finishCreated(item, r, state, QList<ItemInfo *>());
    if (item) {
        // Unlike createItem and createItemCopy, this puts the item into the list at once, so the
        // document owns it on return.
        m_items.append(item);
        setChanged(); // a picked image is work to keep
    }
    return item;
}

QList<ItemInfo *> DataManager::importFiles(const QStringList &paths, QMap<QString, int> &states,
                                           QMap<QString, QString> *reasons)
{
    QList<ItemInfo *> created;
    for (const QString &path : paths) {
        int state = LOAD_STATE_NOT_LOADED;
        QString reason;
        // Items of this batch count for the names, though none is in the list yet.
        ItemInfo *item = createItem(path, &state, created, &reason);
        if (item)
            created.append(item);
        // Each path gets a state, failed ones too. A path given twice has one entry, that of its
        // last attempt, though both attempts can create an item.
        states[path] = state;
        if (reasons && !item)
            (*reasons)[path] = reason;
    }
    return created;
}

QList<ItemInfo *> DataManager::pasteItems(GraphicsGroup *group, const QPointF &offset,
                                          const QList<ItemInfo *> &pending, QList<ItemInfo *> *sources)
{
    QList<ItemInfo *> result;
    if (!group)
        return result;
    // An offset of (-1, -1) stands for "none given"; the copies are then shifted by the group's
    // paste counter.
    const bool noOffset = qFuzzyCompare(offset.x(), -1.0) && qFuzzyCompare(offset.y(), -1.0);
    for (GraphicsFlexibleFrame *member : group->getMembers()) {
        ItemInfo *source = member ? member->getOwner() : nullptr;
        int state = LOAD_STATE_NOT_LOADED;
        // Copies made earlier in this call count as pending too, otherwise two copies of one paste
        // could get the same name.
        ItemInfo *copy = createItemCopy(source, &state, pending + result);
        if (!copy)
            continue;
        // This comes before the shift, which adds to the position the copy has by then.
        group->placeAsMember(member, copy->getFrame());
        if (noOffset) {
            copy->shiftPosition(group->getPasteCounter());
        } else {
            copy->setPosX(copy->getPosX() + offset.x());
            copy->setPosY(copy->getPosY() + offset.y());
        }
        result.append(copy);
        // Only members that were copied are recorded, so a list that starts out empty matches the
        // result index by index.
        if (sources)
            sources->append(source);
    }
    return result;
}

void DataManager::addItems(const QList<ItemInfo *> &items)
{
    for (ItemInfo *item : items) {
        // An item listed twice would be deleted twice by clear, so one that is already present is
        // skipped.
        if (item && !m_items.contains(item))
            admit(item);
    }
}

void DataManager::removeItems(const QList<ItemInfo *> &items)
{
    // The items are only taken off the list, not deleted. Whoever holds them has to put them back
    // or delete them.
    for (ItemInfo *item : items)
        m_items.removeOne(item);
}

void DataManager::insertItems(const QList<ItemInfo *> &items, const QList<int> &places)
{
    // Places are final positions and have to come in ascending order. With A, C, E in the list, B
    // at 1 and then D at 3 gives A, B, C, D, E; the other way round, D would land behind E. A
    // missing place appends the item.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) && !m_items.contains(items.at(i)))
            admit(items.at(i), places.value(i, -1));
    }
}

void DataManager::changeOrder(int from, int to)
{
    const int n = m_items.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    // The item is taken out and put in at its new index, not swapped: moving 0 to 2 turns A, B, C
    // into B, C, A.
    m_items.move(from, to);
}

void DataManager::clear()
{
    // The items are destroyed here, so pointers to them kept elsewhere are dangling afterwards.
    qDeleteAll(m_items);
    m_items.clear();
    m_projectName.clear();
}

void DataManager::setMaterial(ListedDataCore *material)
{
    if (!material || material->getType() != LIST_DATA_MATERIAL)
        return;
    const MaterialListedData *m = static_cast<const MaterialListedData *>(material);
    // The engrave values also become the template for items created later, whereas the cut values
    // serve only the records present now.
    m_engraveTemplate = m->getParam(false);
    const ColorParam cut = m->getParam(true);
    bool changed = false;
    for (ItemInfo *item : m_items) {
        for (ColorParam *p : item->getColorParams()) {
            // Each record takes its values by its own use type; its colour and use type stay as
            // they are.
            const ColorParam &from = (p->getUseType() == USE_TYPE_CUT) ? cut : m_engraveTemplate;
            // The comparison has to come before the setters, which make both sides equal.
            changed = changed || p->getSpeed() != from.getSpeed() || p->getLaserPower() != from.getLaserPower()
                      || p->getProcessTimes() != from.getProcessTimes();
            p->setSpeed(from.getSpeed());
            p->setLaserPower(from.getLaserPower());
            p->setProcessTimes(from.getProcessTimes());
        }
    }
    // New parameters are work to keep; the templates are not saved.
    if (changed)
        setChanged();
}

QRectF DataManager::getItemsRect() const
{
    QRectF rect(0, 0, 0, 0);
    for (const ItemInfo *item : m_items) {
        // Items without any process do not count; if no item is left, the result is the 0 by 0
        // rectangle.
        if (!item->hasNoProcess())
            item->uniteRect(rect);
    }
    return rect;
}

ErrStringMap DataManager::dataCheck(const QRectF &area, bool forJob) const
{
    ErrStringMap result;
    for (const ItemInfo *item : m_items) {
        const QString name = item->getDisplayName();
        // An item gets at most one reason, and the range comes first; the dot pitch matters only
        // for a job. The result is keyed by display name, which works because names are unique. An
        // empty map means that nothing was found.
        if (!item->isInside(area)) {
            result.insert(name, QObject::tr("out of work area"));
            qDebug() << QStringLiteral("%1 is out of range").arg(name);
        } else if (forJob && !item->hasDotPitch()) {
            result.insert(name, QObject::tr("too small to engrave"));
            qDebug() << QStringLiteral("%1 is too small for its dots").arg(name);
        }
    }
    return result;
}

void DataManager::createGCode()
{
    m_gcodeList.clear();
    QStringList list;
    list.append(QStringLiteral("~\nG30\n"));
    list.append(QStringLiteral("G90\nM80\n"));
    // The items are processed in list order, so changeOrder also changes the order of the work.
    for (ItemInfo *item : m_items) {
        item->createGCode();
        list.append(item->getGCodeList());
    }
    list.append(QStringLiteral("M81\nS0\nG0X0Y0\n"));
    m_gcodeList = list;
}

void DataManager::setChanged()
{
    m_saved = false;
    // The counter lets others notice a change that the flag cannot show, because the flag may
    // already be false: CommandManager compares it to see whether anything but its own step has
    // changed the document.
    ++m_changeCount;
    // The generated job no longer matches the document and has to be created again.
    m_gcodeList.clear();
}

bool DataManager::writeData(QJsonObject &object) const
{
    object.insert(KEY_PROJECT_NAME, m_projectName);
    object.insert(KEY_FORMAT_VERSION, QStringLiteral("0.1"));
    QJsonArray images;
    for (const ItemInfo *item : m_items) {
        QJsonObject itemObject;
        item->writeData(itemObject);
        images.append(itemObject);
    }
    object.insert(KEY_IMAGE, images);
    return true;
}

bool DataManager::readData(const QJsonObject &object)
{
    m_projectName = object.value(KEY_PROJECT_NAME).toString();
    const QJsonArray images = object.value(KEY_IMAGE).toArray();
    // Items are appended in the order of the array, which is the list order that writeData stored.
    // Nothing is cleared here.
    for (const QJsonValue &v : images) {
        ItemInfo *item = new ItemInfo();
        if (item->setup(v.toObject()) != LOAD_STATE_OK) {
            qCritical() << QStringLiteral("Failed to parse Json");
            delete item;
            return false;
        }
        admit(item);
    }
    return true;
}

int DataManager::saveProject()
{
    // Written beside the target and renamed over it only when complete, so a
    // failed save never costs the previous file.
    QSaveFile file(m_projectPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << QStringLiteral("Failed to open project.");
        return RESULT_SAVE_OPEN_FAILED;
    }
    QJsonObject object;
    writeData(object);
    const QByteArray bytes = QJsonDocument(object).toJson();
    // A short write counts as a failure too, and the target file is replaced only by the commit.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        qWarning() << QStringLiteral("Failed to write project.");
        return RESULT_SAVE_OPEN_FAILED;
    }
    return RESULT_OK;
}

int DataManager::saveProjectAs(const QString &path)
{
    const QString previousPath = m_projectPath;
    const QString previousName = m_projectName;
    // Path and name are set before saving, because saveProject writes to m_projectPath and stores
    // m_projectName in the file.
    m_projectPath = path;
    QString name = path.split(QLatin1Char('/')).last();
    if (name.size() >= 4)
        name.chop(4);
    m_projectName = name;
    const int result = saveProject();
    if (result != RESULT_OK) {
        // The project stays the one it was: a later Save writes the old file,
        // and the close does not store a path that holds nothing.
        m_projectPath = previousPath;
        m_projectName = previousName;
    }
    return result;
}

int DataManager::loadProject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << QStringLiteral("Failed to open project.");
        makeUntitled();
        return RESULT_LOAD_OPEN_FAILED;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    bool ok = false;
    // Valid JSON whose top level is an array is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qCritical() << QStringLiteral("Failed to parse Json");
    else
        ok = readData(document.object());
    if (!ok) {
        qWarning() << QStringLiteral("Existing invalid data.");
        makeUntitled();
        return RESULT_LOAD_INVALID_DATA;
    }
    // Flag and path are set only after a complete load, so a failed one does not leave the path of
    // a file that was refused.
    m_saved = true;
    m_gcodeList.clear();
    m_projectPath = path;
    return RESULT_OK;
}

void DataManager::makeUntitled()
{
    m_projectName.clear();
    m_projectPath.clear();
}

QByteArray DataManager::toJsonBytes() const
{
    QJsonObject object;
    writeData(object);
    // The result is in the local 8-bit encoding, not in the UTF-8 that saveProject writes.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)).toLocal8Bit();
}

QGraphicsSvgItem *cloneSvgItem(GraphicsFlexibleFrame *frame)
{
    // The copy belongs to the caller and is never null; without a frame it is an empty item.
    QGraphicsSvgItem *copy = new QGraphicsSvgItem();
    if (!frame)
        return copy;
    QGraphicsItem *preview = frame->getItem();
    if (!preview || preview->type() != ITEM_TYPE_VECTOR_IMAGE) {
        copy->setTransform(frame->transform());
        return copy;
    }
    // The type test above makes this cast valid. The renderer is shared, not owned by the copy, so
    // it has to outlive the copy.
    copy->setSharedRenderer(static_cast<VectorImageItem *>(preview)->getRenderer());
    // The copy covers exactly what the preview covers, as it is cut: the
    // renderer's own size is in whole pixels, and the frame may be wider
    // than a narrow preview.
    const QRectF own = copy->boundingRect();
    const QRectF shown = preview->boundingRect();
    // An empty renderer would otherwise mean a division by zero.
    if (own.width() > 0 && own.height() > 0) {
        const QTransform toPreview = QTransform::fromScale(shown.width() / own.width(),
                                                           shown.height() / own.height());
        // Qt applies the left factor first: fit to the preview's size, then the preview's scale,
        // its position and the frame's transform. With own width 100, shown width 99.5, scale 2
        // and x = 3, the right edge goes from 100 to 99.5, 199 and 202 before the frame's
        // transform.
        copy->setTransform(toPreview * QTransform::fromScale(preview->scale(), preview->scale())
                           * QTransform::fromTranslate(preview->x(), preview->y())
                           * frame->transform());
    } else {
        copy->setTransform(frame->transform());
    }
    return copy;
}
