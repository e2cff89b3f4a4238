#ifndef ITEMINFO_H
#define ITEMINFO_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class ColorParam;
class GraphicsFlexibleFrame;
class LibraryListedData;
class ParserCore;
class QGraphicsScene;

// The result of making an item.
enum EN_LOAD_STATE {
    LOAD_STATE_OK = 0,
    LOAD_STATE_LOAD_FAILED = 1,
    LOAD_STATE_READ_FAILED = 2,
    LOAD_STATE_UNSUPPORTED = 3,
    LOAD_STATE_NOT_LOADED = 4,
    LOAD_STATE_TOO_SMALL = 5,
    // A raster file that may be sound but is refused before decoding: its
    // decode would take too much memory or time, or its content is of a
    // format the program does not read. Its reason names the size, or the
    // format where the content is surely of it.
    LOAD_STATE_TOO_LARGE = 6,
    LOAD_STATE_UNSUPPORTED_FORMAT = 7
};

// One piece of artwork placed on the work area: its parser, its frame on the
// scene and one parameter record per artwork colour. Owns all three.
class ItemInfo
{
public:
    ItemInfo();
    ~ItemInfo();
    ItemInfo(const ItemInfo &) = delete;
    ItemInfo &operator=(const ItemInfo &) = delete;

    // Set-up, each on a newly constructed item; an item whose set-up fails
    // holds no frame and is deleted by its maker.
    int setupFile(const QString &path, const ColorParam &colorTemplate);
    int setup(const QJsonObject &itemObject);
    int setupLibrary(LibraryListedData *entry, const ColorParam &colorTemplate);
    int copyFrom(const ItemInfo &source);
    int setupBrowserData(const QJsonObject &params, const QJsonObject &canvasObject);

    int createFrame(const QString &path);
    int createFrame(const QJsonObject &itemObject);
    int createFrame(const ParserCore *source);

    void initColorParams(const ColorParam &colorTemplate);
    void writeData(QJsonObject &itemObject) const;
    void setName(const QString &name, int n);
    // The name alone: the place and the copy index stay.
    void rename(const QString &name) { m_name = name; }
    void shiftPosition(int n);
    void moveDetail(int from, int to);
    bool isRotationDisabled() const;

    // The area a drawing may lie in: the work area widened by 5 mm to the left
    // and top, where the head still gets. What lies in it is saved and cut
    // where it stands, and comes back on the scene there.
    static QRectF acceptedArea(const QRectF &workArea);

    // Puts the frame on the scene, fitted into the bed where it must be:
    // artwork new from a file or the library lands wholly on the bed; a
    // drawing with a place of its own (a project's, a copy's, one an undo
    // brings back) only when it lies outside the accepted area. True when
    // the frame had to be fitted in: what is cut is no longer what was stored.
    bool addToScene(QGraphicsScene *scene);
    void removeFromScene(QGraphicsScene *scene);
    bool isInside(const QRectF &rect) const;
    void uniteRect(QRectF &rect) const;
    void fitInRect(const QRectF &rect);

    void createGCode();
    bool hasNoProcess() const;
    // False for a raster item whose frame is too narrow to space its dots apart.
    bool hasDotPitch() const;

    static QString loadStateText(int state);
    // The error list's reason for a set-up of this item that returned state:
    // the state's text, with the size or the format of a refused picture.
    QString loadFailureText(int state) const;
    static bool isRasterSuffix(const QString &lowerSuffix);
    static bool isVectorSuffix(const QString &lowerSuffix);

    // Frame geometry, read and written directly (mm, degrees).
    double getPosX() const;
    double getPosY() const;
    double getWidth() const;
    double getHeight() const;
    double getRotation() const;
    void setPosX(double v);
    void setPosY(double v);
    void setWidth(double v);
    void setHeight(double v);
    void setRotation(double v);

    QList<ColorParam *> &getColorParams() { return m_colorParams; }
    const QList<ColorParam *> &getColorParams() const { return m_colorParams; }
    GraphicsFlexibleFrame *getFrame() const { return m_frame; }
    ParserCore *getParser() const { return m_parser; }
    QString getName() const { return m_name; }
    QString getSourcePath() const { return m_sourcePath; }
    QString getExtension() const { return m_extension; }
    // name + "." + extension: how the document tells items apart.
    QString getDisplayName() const { return m_name + QLatin1Char('.') + m_extension; }
    int getCopyIndex() const { return m_copyIndex; }
    QStringList getGCodeList() const { return m_gcodeList; }

private:
    // The raster G-code cannot turn or mirror its rows: such a reading is dropped.
    void logDroppedRasterTurn() const;
    void setNameFromFileName(const QString &fileName);
    int makeFrameFromParser(ParserCore *parser);

    QList<ColorParam *> m_colorParams;
    GraphicsFlexibleFrame *m_frame;
    QString m_name;
    QString m_sourcePath;
    QString m_extension;
    int m_copyIndex;
    ParserCore *m_parser;
    QStringList m_gcodeList;
    // What refused the last file: the picture's size as shown, its format,
    // or its kind (a source text to translate, and the number it names).
    QSize m_refusedSize;
    QByteArray m_refusedFormat;
    // Made from a file or the library and not yet on the scene: its frame
    // stands where the drawing lies in its own file, which is no place on
    // the bed.
    bool m_newArtwork;
    QByteArray m_refusedKind;
    int m_refusedKindNumber = 0;
};

#endif // ITEMINFO_H
