/*
 * Builds one placed piece of artwork from a file, a stored project object, a library entry or
 * another item. The set-up methods pick a parser through one of the createFrame overloads, which
 * end in makeFrameFromParser, where the preview and the frame are built on that parser. The colour
 * parameters follow from a template, the stored data or the copied item. addToScene then decides
 * whether the frame keeps its place or is fitted into the bed. createGCode reads the frame's
 * transform as it stands, so it has to run after the last move, and writeData stores what setup
 * reads back.
 */
#include "graphics/itemInfo.h"

#include "common/colorParam.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/vectorImageItem.h"
#include "transfer/imgParser.h"
#include "transfer/parserCore.h"
#include "transfer/svgParser.h"
#include "ui/listedData.h"

#include <QDebug>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QObject>
#include <QTransform>

#include <cmath>

namespace {
// setup reads and writeData writes through these same keys. Changing the text of one makes
// projects stored earlier lose that value, as a missing key is read as an empty or zero default.
const QString KEY_IMAGE_NAME = QStringLiteral("ImageName");
const QString KEY_IMAGE_TYPE = QStringLiteral("ImageType");
const QString KEY_IMAGE_EXTENSION = QStringLiteral("ImageExtention"); // spelled so in stored projects
const QString KEY_IMAGE_DATA = QStringLiteral("ImageData");
const QString KEY_POS_X = QStringLiteral("PosX");
const QString KEY_POS_Y = QStringLiteral("PosY");
const QString KEY_WIDTH = QStringLiteral("Width");
const QString KEY_HEIGHT = QStringLiteral("Height");
const QString KEY_ROTATION = QStringLiteral("Rotation");
const QString KEY_DETAIL_PATH = QStringLiteral("DetailPAth"); // spelled so in stored projects

const QStringList &rasterSuffixes()
{
    static const QStringList list = {QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                     QStringLiteral("bmp"),  QStringLiteral("png"),
                                     QStringLiteral("gif"),  QStringLiteral("tiff"),
                                     QStringLiteral("tif")};
    return list;
}

const QStringList &vectorSuffixes()
{
    static const QStringList list = {QStringLiteral("svg"), QStringLiteral("dxf")};
    return list;
}
} // namespace

// A copy index of -1 marks an item that is not a copy. setName tests for it, so such an item is
// renamed without being moved.
ItemInfo::ItemInfo()
    : m_frame(nullptr)
    , m_extension(QStringLiteral("copied"))
    , m_copyIndex(-1)
    , m_parser(nullptr)
    , m_newArtwork(false)
{
}

ItemInfo::~ItemInfo()
{
    qDeleteAll(m_colorParams);
    m_colorParams.clear();
    // The frame goes before the parser, since its preview was built from that parser.
    delete m_frame; // takes the preview and the grips with it, and leaves the scene
    m_frame = nullptr;
    delete m_parser;
    m_parser = nullptr;
}

// The lists hold lower-case suffixes and the match is exact, so the caller lowers the suffix
// first, as createFrame does: "PNG" would not be found.
bool ItemInfo::isRasterSuffix(const QString &lowerSuffix)
{
    return rasterSuffixes().contains(lowerSuffix);
}

bool ItemInfo::isVectorSuffix(const QString &lowerSuffix)
{
    return vectorSuffixes().contains(lowerSuffix);
}

// The piece after the last dot becomes the extension, so "plate.svg" gives the name "plate" and
// the extension "svg". A name without a dot leaves m_extension as it was.
void ItemInfo::setNameFromFileName(const QString &fileName)
{
    QStringList pieces = fileName.split(QLatin1Char('.'));
    if (pieces.size() >= 2) {
        m_extension = pieces.takeLast();
        m_name = pieces.join(QString());
    } else {
        m_name = fileName;
    }
}

// The name is set before the load, so a file that fails still has a display name to report. The
// colours are only known once the parser has loaded, hence initColorParams comes last and only on
// success.
int ItemInfo::setupFile(const QString &path, const ColorParam &colorTemplate)
{
    m_sourcePath = path;
    setNameFromFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    m_copyIndex = -1;
    m_newArtwork = true;
    const int r = createFrame(path);
    if (r == LOAD_STATE_OK)
        initColorParams(colorTemplate);
    return r;
}

// Rebuilds an item from the object writeData made. Unlike setupFile and setupLibrary it leaves
// m_newArtwork false, because the stored position is a real place on the work area and addToScene
// must respect it.
int ItemInfo::setup(const QJsonObject &itemObject)
{
    m_name = itemObject.value(KEY_IMAGE_NAME).toString();
    m_extension = itemObject.value(KEY_IMAGE_EXTENSION).toString();
    m_sourcePath.clear();
    m_copyIndex = -1;

    const int r = createFrame(itemObject);
    if (r != LOAD_STATE_OK) {
        qCritical() << QStringLiteral("Failed to create frame");
        return r;
    }

    // A missing number reads as 0. That is accepted for the position and the angle, but a missing
    // width or height is refused by the check below.
    ST_ITEM_SHAPE shape;
    shape.x = itemObject.value(KEY_POS_X).toDouble(0);
    shape.y = itemObject.value(KEY_POS_Y).toDouble(0);
    shape.width = itemObject.value(KEY_WIDTH).toDouble(0);
    shape.height = itemObject.value(KEY_HEIGHT).toDouble(0);
    shape.angle = itemObject.value(KEY_ROTATION).toDouble(0);
    // An empty or unbounded frame cannot be placed or processed.
    if (!std::isfinite(shape.x) || !std::isfinite(shape.y) || !std::isfinite(shape.angle)
        || !std::isfinite(shape.width) || !std::isfinite(shape.height) || !(shape.width > 0)
        || !(shape.height > 0)) {
        qCritical() << QStringLiteral("Invalid item geometry.");
        // The frame and the parser already exist here, so both are dropped and nulled to leave the
        // failed item without a frame.
        delete m_frame;
        m_frame = nullptr;
        delete m_parser;
        m_parser = nullptr;
        return LOAD_STATE_READ_FAILED;
    }
    // makeFrameFromParser has disabled rotation on a raster frame, so a stored angle is reset
    // before setShape would apply it. The item still loads, upright, and the log says so.
    if (m_parser->getType() == IMAGE_TYPE_RASTER && shape.angle != 0.0) {
        logDroppedRasterTurn();
        shape.angle = 0.0;
    }
    // This replaces the position makeFrameFromParser took from the parser's origin, so it must
    // come after createFrame.
    m_frame->setShape(shape);

    const QJsonArray details = itemObject.value(KEY_DETAIL_PATH).toArray();
    for (const QJsonValue &v : details) {
        ColorParam *param = new ColorParam();
        param->readJson(v.toObject());
        m_colorParams.append(param);
    }
    return LOAD_STATE_OK;
}

// The entry keeps its own parser: createFrame copies it, so the item does not depend on the entry
// afterwards. An entry without a parser is refused before anything in the item changes.
int ItemInfo::setupLibrary(LibraryListedData *entry, const ColorParam &colorTemplate)
{
    if (!entry || !entry->getParser())
        return LOAD_STATE_UNSUPPORTED;
    m_name = entry->getName();
    m_extension = QStringLiteral("Library");
    m_copyIndex = -1;
    m_sourcePath.clear();
    m_newArtwork = true;
    const int r = createFrame(entry->getParser());
    if (r != LOAD_STATE_OK)
        return r;
    initColorParams(colorTemplate);
    return LOAD_STATE_OK;
}

// Makes a deep copy: the parser and the colour parameters are duplicated, so editing one item
// leaves the other alone. The copy index becomes 1, which lets a later setName shift the copy away
// from its source.
int ItemInfo::copyFrom(const ItemInfo &source)
{
    m_sourcePath = source.m_sourcePath;
    m_extension = source.m_extension;
    m_name = source.m_name;
    m_copyIndex = 1;
    const int r = createFrame(source.m_parser);
    if (r != LOAD_STATE_OK)
        return r;
    if (source.m_frame) {
        m_frame->setShape(source.m_frame->getShape());
        m_frame->updateCenter();
        m_frame->updateScale();
    }
    for (const ColorParam *p : source.m_colorParams)
        m_colorParams.append(new ColorParam(*p));
    return LOAD_STATE_OK;
}

// Chooses the parser by the lower-cased suffix alone, then lets it load the file. On failure the
// parser is deleted here; on success makeFrameFromParser takes it over.
int ItemInfo::createFrame(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    ParserCore *parser = nullptr;
    if (isRasterSuffix(suffix)) {
        parser = new ImgParser(SysParam::instance()->getRasterDealType());
    } else if (isVectorSuffix(suffix)) {
        parser = new SvgParser();
    } else {
        qInfo() << QStringLiteral("Unsupported image type.");
        return LOAD_STATE_UNSUPPORTED;
    }
    if (!parser->loadFile(path)) {
        qWarning() << QStringLiteral("Fail to load image %1.").arg(path);
        int state = LOAD_STATE_LOAD_FAILED;
        if (parser->getType() == IMAGE_TYPE_RASTER) {
            // The refusal is a reference into the parser, so its details are copied into the item
            // before the parser is deleted. loadFailureText builds its message from them later.
            const ImgParser::ST_LOAD_REFUSAL &refusal = static_cast<ImgParser *>(parser)->getLoadRefusal();
            if (refusal.reason == ImgParser::LOAD_REFUSAL_TOO_LARGE) {
                state = LOAD_STATE_TOO_LARGE;
                m_refusedSize = refusal.size;
            } else if (refusal.reason == ImgParser::LOAD_REFUSAL_FORMAT) {
                state = LOAD_STATE_UNSUPPORTED_FORMAT;
                m_refusedFormat = refusal.format;
                m_refusedKind = refusal.kind;
                m_refusedKindNumber = refusal.kindNumber;
            }
        }
        delete parser;
        return state;
    }
    return makeFrameFromParser(parser);
}

// Here the stored type number picks the parser, not the extension, so a library item with the
// extension "Library" is restored as well. readData reports success with 0.
int ItemInfo::createFrame(const QJsonObject &itemObject)
{
    const int kind = itemObject.value(KEY_IMAGE_TYPE).toInt(0);
    ParserCore *parser = nullptr;
    if (kind == IMAGE_TYPE_RASTER)
        parser = new ImgParser(SysParam::instance()->getRasterDealType());
    else if (kind == IMAGE_TYPE_VECTOR)
        parser = new SvgParser();
    else
        return LOAD_STATE_UNSUPPORTED;
    if (parser->readData(itemObject.value(KEY_IMAGE_DATA).toObject()) != 0) {
        qCritical() << QStringLiteral("Failed to read data.");
        delete parser;
        return LOAD_STATE_READ_FAILED;
    }
    return makeFrameFromParser(parser);
}

// The static casts rely on getType matching the real class. The copy is made before
// makeFrameFromParser deletes the old parser, so even this item's own parser could be passed.
int ItemInfo::createFrame(const ParserCore *source)
{
    if (!source)
        return LOAD_STATE_UNSUPPORTED;
    ParserCore *parser = nullptr;
    if (source->getType() == IMAGE_TYPE_RASTER)
        parser = new ImgParser(*static_cast<const ImgParser *>(source));
    else if (source->getType() == IMAGE_TYPE_VECTOR)
        parser = new SvgParser(*static_cast<const SvgParser *>(source));
    else
        return LOAD_STATE_UNSUPPORTED;
    return makeFrameFromParser(parser);
}

// Takes ownership of the parser, which must not be null, and replaces a frame and parser already
// held. The frame starts at the parser's origin, the place the drawing has in its own source;
// setup and copyFrom overwrite that with a known shape.
int ItemInfo::makeFrameFromParser(ParserCore *parser)
{
    delete m_frame;
    delete m_parser;
    m_parser = parser;
    VectorImageItem *preview = new VectorImageItem(parser);
    m_frame = new GraphicsFlexibleFrame(preview);
    m_frame->setOwner(this);
    const QPointF origin = parser->getOrigin();
    m_frame->setPosX(origin.x());
    m_frame->setPosY(origin.y());
    if (parser->getType() == IMAGE_TYPE_RASTER)
        m_frame->disableRotation();
    return LOAD_STATE_OK;
}

// Adds one record per parser colour, with the speed, power, use type and process times of the
// template. It appends without clearing, so a second call on the same item would double the
// records.
void ItemInfo::initColorParams(const ColorParam &colorTemplate)
{
    if (!m_parser)
        return;
    const QList<QColor> colors = m_parser->getColors();
    for (const QColor &c : colors)
        m_colorParams.append(new ColorParam(c, colorTemplate.getSpeed(),
                                            colorTemplate.getLaserPower(),
                                            colorTemplate.getUseType(),
                                            colorTemplate.getProcessTimes()));
}

void ItemInfo::writeData(QJsonObject &itemObject) const
{
    itemObject.insert(KEY_IMAGE_NAME, m_name);
    itemObject.insert(KEY_IMAGE_TYPE, m_parser ? m_parser->getType() : 0);
    itemObject.insert(KEY_IMAGE_EXTENSION, m_extension);
    QJsonObject data;
    if (m_parser)
        m_parser->writeData(data);
    itemObject.insert(KEY_IMAGE_DATA, data);
    itemObject.insert(KEY_POS_X, getPosX());
    itemObject.insert(KEY_POS_Y, getPosY());
    itemObject.insert(KEY_WIDTH, getWidth());
    itemObject.insert(KEY_HEIGHT, getHeight());
    itemObject.insert(KEY_ROTATION, getRotation());
    QJsonArray details;
    for (const ColorParam *p : m_colorParams) {
        QJsonObject o;
        p->writeJson(o);
        details.append(o);
    }
    itemObject.insert(KEY_DETAIL_PATH, details);
}

// Only a copy is moved, by 10 mm per step in x and y: with n = 2 it lands 20 mm right of and below
// where it stood. The shift adds to the current position, so calling this twice moves the copy
// twice.
void ItemInfo::setName(const QString &name, int n)
{
    m_name = name;
    if (m_copyIndex == -1)
        return;
    m_copyIndex = n;
    shiftPosition(n);
}

void ItemInfo::shiftPosition(int n)
{
    if (!m_frame)
        return;
    m_frame->setPosX(m_frame->getPosX() + 10.0 * n);
    m_frame->setPosY(m_frame->getPosY() + 10.0 * n);
}

// Moves one record within the list that createGCode hands to the parser. With records A, B, C,
// moving 0 to 2 gives B, C, A. An index out of range changes nothing.
void ItemInfo::moveDetail(int from, int to)
{
    const int n = m_colorParams.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    m_colorParams.move(from, to);
}

bool ItemInfo::isRotationDisabled() const
{
    return m_frame && m_frame->isRotationDisabled();
}

// The width and height grow by the same 5 that left and top lose, so the right and bottom edges
// stay put: a 300 x 200 area at 0,0 becomes -5,-5 to 300,200.
QRectF ItemInfo::acceptedArea(const QRectF &workArea)
{
    return QRectF(workArea.left() - 5, workArea.top() - 5, workArea.width() + 5, workArea.height() + 5);
}

bool ItemInfo::addToScene(QGraphicsScene *scene)
{
    if (!scene || !m_frame)
        return false;
    m_frame->addToScene(scene);
    // A drawing that Save and Start take stays where it was put; only one
    // they would refuse is fitted, into the bed itself. New artwork has not
    // been put anywhere yet: it lands on the bed, not in the margin.
    const QRectF bed = scene->sceneRect();
    // The frame is on the scene by now, so isInside can compare scene bounds. The flag is read
    // before it is cleared: the strict bed test holds for the first placing only, and later ones
    // use the accepted area.
    const bool fits = isInside(m_newArtwork ? bed : acceptedArea(bed));
    m_newArtwork = false;
    if (fits)
        return false;
    fitInRect(bed);
    // fitInRect only sets position and size on the frame, so its centre, scale and transform are
    // brought up to date here.
    m_frame->updateCenter();
    m_frame->updateScale();
    m_frame->applyTransform();
    return true;
}

void ItemInfo::removeFromScene(QGraphicsScene *scene)
{
    if (scene && m_frame)
        m_frame->removeFromScene(scene);
}

// Measures the preview rather than the whole frame where there is one, so the grips do not count
// towards the bounds. Without a frame the answer is false.
bool ItemInfo::isInside(const QRectF &rect) const
{
    if (!m_frame)
        return false;
    const QGraphicsItem *preview = m_frame->getItem();
    const QRectF r = preview ? preview->sceneBoundingRect() : m_frame->sceneBoundingRect();
    // What a fit left flush with an edge may come back a rounding past it.
    const double slack = 1e-6;
    return rect.adjusted(-slack, -slack, slack, slack).contains(r);
}

// A null rect passed in takes on the frame's bounds, so a caller can start from an empty QRectF
// and unite item after item.
void ItemInfo::uniteRect(QRectF &rect) const
{
    if (!m_frame)
        return;
    const QRectF r = m_frame->sceneBoundingRect();
    if (!rect.contains(r))
        rect = rect.united(r);
}

// Shrinks the frame, keeping its ratio, until its turned bounds fit, then shifts it inside. It
// never enlarges. Only the size of rect is used and positions are held between 0 and that size, so
// rect has to start at 0,0.
void ItemInfo::fitInRect(const QRectF &rect)
{
    if (!m_frame)
        return;
    const double W = rect.width();
    const double H = rect.height();
    double x = m_frame->getPosX();
    double y = m_frame->getPosY();
    double w = m_frame->getWidth();
    double h = m_frame->getHeight();
    // The frame as it is drawn and cut: turned about its centre. Qt's own
    // rotation keeps the quarter turns exact.
    QTransform turn;
    turn.rotate(m_frame->getAngle());
    QSizeF turned = turn.mapRect(QRectF(0, 0, w, h)).size();
    if ((turned.width() > W || turned.height() > H) && turned.width() > 0 && turned.height() > 0) {
        // For a 400 x 100 frame at 0,0 turned by 90 degrees on a 300 x 200 bed, the turned bounds
        // are 100 x 400. The factor is min(3, 0.5) = 0.5, which gives a 200 x 50 frame with turned
        // bounds of 50 x 200.
        const double f = std::min(W / turned.width(), H / turned.height());
        w *= f;
        h *= f;
        turned = turn.mapRect(QRectF(0, 0, w, h)).size();
    }
    // The turned bounds' top-left corner, fitted as the unturned frame's would be.
    double left = x + (w - turned.width()) / 2;
    double top = y + (h - turned.height()) / 2;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (left + turned.width() > W)
        left = W - turned.width();
    if (top + turned.height() > H)
        top = H - turned.height();
    x = left - (w - turned.width()) / 2;
    y = top - (h - turned.height()) / 2;
    m_frame->setPosX(x);
    m_frame->setPosY(y);
    m_frame->setWidth(w);
    m_frame->setHeight(h);
}

// The result is a snapshot in m_gcodeList, so it must be made again after the frame or the
// parameters change. Without a parser or frame the old list is cleared rather than left to be cut.
void ItemInfo::createGCode()
{
    if (!m_parser || !m_frame) {
        m_gcodeList.clear();
        return;
    }
    m_gcodeList = m_parser->createGCode(m_frame->transformM11(), m_frame->transformM12(),
                                        m_frame->transformM21(), m_frame->transformM22(),
                                        m_frame->transformDx(), m_frame->transformDy(),
                                        m_colorParams);
}

// Dot spacing matters to raster items only, so everything else answers true and is not held back
// by this check.
bool ItemInfo::hasDotPitch() const
{
    if (!m_parser || !m_frame || m_parser->getType() != IMAGE_TYPE_RASTER)
        return true;
    return static_cast<const ImgParser *>(m_parser)->hasDotPitch(m_frame->transformM11(),
                                                                 m_frame->transformM21());
}

void ItemInfo::logDroppedRasterTurn() const
{
    qWarning() << QStringLiteral("Raster item %1 cannot be rotated or mirrored; it is placed upright.")
                      .arg(getDisplayName());
}

// An item with no colour parameters also counts as having no process.
bool ItemInfo::hasNoProcess() const
{
    for (const ColorParam *p : m_colorParams) {
        if (p->getProcessTimes() > 0)
            return false;
    }
    return true;
}

// States that need the item's own details, such as LOAD_STATE_TOO_LARGE, return an empty string
// here; loadFailureText words those and passes the rest on to this method.
QString ItemInfo::loadStateText(int state)
{
    switch (state) {
    case LOAD_STATE_LOAD_FAILED:
    case LOAD_STATE_READ_FAILED:
        return QObject::tr("load failed");
    case LOAD_STATE_UNSUPPORTED:
        return QObject::tr("unsupported file");
    case LOAD_STATE_TOO_SMALL:
        return QObject::tr("too small");
    default:
        return QString();
    }
}

QString ItemInfo::loadFailureText(int state) const
{
    switch (state) {
    case LOAD_STATE_TOO_LARGE:
        return QObject::tr("too large to load: %1 x %2 pixels")
            .arg(m_refusedSize.width())
            .arg(m_refusedSize.height());
    case LOAD_STATE_UNSUPPORTED_FORMAT:
        // A format is named only where the content is surely of it; a kind
        // of picture in words of the user's language.
        if (!m_refusedKind.isEmpty()) {
            QString kind = QObject::tr(m_refusedKind.constData());
            // The number is filled in after translation, so a translated text can put %1 wherever
            // its grammar needs it.
            if (m_refusedKind.contains("%1"))
                kind = kind.arg(m_refusedKindNumber);
            return QObject::tr("unsupported image format: %1").arg(kind);
        }
        if (m_refusedFormat.isEmpty())
            return QObject::tr("not an image this program reads");
        return QObject::tr("unsupported image format: %1").arg(QString::fromLatin1(m_refusedFormat));
    default:
        return loadStateText(state);
    }
}

// Without a frame the getters return 0, so writeData stores a zero size, which setup refuses on
// reading.
double ItemInfo::getPosX() const { return m_frame ? m_frame->getPosX() : 0.0; }
double ItemInfo::getPosY() const { return m_frame ? m_frame->getPosY() : 0.0; }
double ItemInfo::getWidth() const { return m_frame ? m_frame->getWidth() : 0.0; }
double ItemInfo::getHeight() const { return m_frame ? m_frame->getHeight() : 0.0; }
double ItemInfo::getRotation() const { return m_frame ? m_frame->getAngle() : 0.0; }

void ItemInfo::setPosX(double v)
{
    if (m_frame)
        m_frame->setPosX(v);
}

void ItemInfo::setPosY(double v)
{
    if (m_frame)
        m_frame->setPosY(v);
}

void ItemInfo::setWidth(double v)
{
    if (m_frame)
        m_frame->setWidth(v);
}

void ItemInfo::setHeight(double v)
{
    if (m_frame)
        m_frame->setHeight(v);
}

void ItemInfo::setRotation(double v)
{
    if (m_frame)
        m_frame->setAngle(v);
}
