#ifndef DXFPARSER_H
#define DXFPARSER_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextCodec;

// Which value field of a group holds the value; chosen by the group code alone.
enum EN_DXF_VALUE_TYPE {
    DXF_VALUE_REAL = 0,   // codes 10..59 and 210..239
    DXF_VALUE_INT = 1,    // codes 60..99
    DXF_VALUE_STRING = 2  // every other code
};

// One code/value pair of a DXF file.
struct ST_DXF_GROUP {
    int code = 0;
    EN_DXF_VALUE_TYPE type = DXF_VALUE_STRING;
    double real = 0.0;
    int integer = 0;
    QString text;
};

// Entry of the LAYER table.
struct ST_DXF_LAYER {
    QString name;        // 2
    QString lineType;    // 6
    int colorNumber = 0; // 62
    int flags = 0;       // 70
    QString plotStyle;   // 390
};

// Entry of the STYLE table (kept, not drawn).
struct ST_DXF_STYLE {
    QString name;              // 2
    QString text;              // 6
    double fixedHeight = 0.0;  // 40
    double widthFactor = 0.0;  // 41
    double obliqueAngle = 0.0; // 50
    int generationFlags = 0;   // 71
    double lastHeight = 0.0;   // 42
    QString fontFile;          // 3
    QString bigFontFile;       // 4
};

struct ST_DXF_VERTEX {
    double x = 0.0;     // 10
    double y = 0.0;     // 20
    double bulge = 0.0; // 42
    int flags = 0;      // 70: 128 without 64 marks a face record of a polyface mesh
    int faceIndices[4] = {0, 0, 0, 0}; // 71..74: 1-based mesh vertices, negative = hidden edge
};

// One INSERT level: a block point p maps to (x, y) + R(rotation)·S(scale)·p.
struct ST_DXF_TRANSFORM {
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0; // degrees
};

enum EN_DXF_ENTITY {
    DXF_ENTITY_ARC = 0,
    DXF_ENTITY_CIRCLE = 1,
    DXF_ENTITY_ELLIPSE = 2,
    DXF_ENTITY_INSERT = 3,
    DXF_ENTITY_LINE = 4,
    DXF_ENTITY_LWPOLYLINE = 5,
    DXF_ENTITY_POINT = 6,
    DXF_ENTITY_POLYLINE = 7,
    DXF_ENTITY_SOLID = 8,
    DXF_ENTITY_SPLINE = 9
};

// One entity of any kind; each kind fills its own fields.
struct ST_DXF_ENTITY {
    int kind = DXF_ENTITY_LINE;

    // common attributes
    QString lineType;         // 6
    QString layer;            // 8
    double lineTypeScale = 1.0; // 48
    int visibility = 0;       // 60: 1 when the value is 0
    int colorNumber = 0;      // 62
    double extrusionX = 0.0;  // 210
    double extrusionY = 0.0;  // 220
    double extrusionZ = 0.0;  // 230

    // line, point, solid
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0; // 10..13
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0; // 20..23
    double thickness = 0.0;                        // 39

    // arc, circle
    double centerX = 0.0;      // 10
    double centerY = 0.0;      // 20
    double arcThickness = 0.0; // 39
    double radius = 0.0;       // 40
    double startAngle = 0.0;   // 50, radians
    double endAngle = 0.0;     // 51, radians

    // ellipse
    double ellipseCenterX = 0.0; // 10
    double ellipseCenterY = 0.0; // 20
    double majorAxisX = 0.0;     // 11, relative to the centre
    double majorAxisY = 0.0;     // 21
    double ratio = 0.0;          // 40, minor / major
    double startParam = 0.0;     // 41
    double endParam = 0.0;       // 42

    // insert
    QString blockName;          // 2
    double insertX = 0.0;       // 10
    double insertY = 0.0;       // 20
    double scaleX = 0.0;        // 41
    double scaleY = 0.0;        // 42
    double columnSpacing = 0.0; // 44
    double rowSpacing = 0.0;    // 45
    double rotation = 0.0;      // 50, degrees
    int columnCount = 0;        // 70
    int rowCount = 0;           // 71
    double insertExtrusionX = 0.0; // 210
    double insertExtrusionY = 0.0; // 220

    // polyline (LWPOLYLINE and POLYLINE)
    int closed = 0;                  // 70 bit 0
    int polylineFlags = 0;           // 70, POLYLINE only: 64 marks a polyface mesh
    double polylineThickness = 0.0;  // 39
    QList<ST_DXF_VERTEX> vertices;

    // spline
    QList<QPointF> controlPoints;      // 10, 20
    QList<double> knots;               // 40
    QList<QPointF> fitPoints;          // 11, 21
    QPointF startTangent;              // 12, 22; (0, 0) when not given
    QPointF endTangent;                // 13, 23
    double knotTolerance = 0.0;        // 42
    double controlPointTolerance = 0.0; // 43
    double fitTolerance = 0.0;         // 44
    int splineFlags = 0;               // 70
    int splineClosed = 0;              // 70 bit 0
    int degree = 0;                    // 71
    int knotCount = 0;                 // 72
    int controlPointCount = 0;         // 73
    int fitPointCount = 0;             // 74

    // the INSERT levels that placed this entity, outermost first
    QList<ST_DXF_TRANSFORM> transforms;
};

struct ST_DXF_BLOCK {
    QString xrefPath; // 1
    QString name;     // 2
    double baseX = 0.0; // 10
    double baseY = 0.0; // 20
    QList<ST_DXF_ENTITY> entities;
};

struct ST_DXF_DOCUMENT {
    double minX = 0.0; // $EXTMIN / $EXTMAX, informational only
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    QMap<QString, ST_DXF_LAYER> layers;
    QMap<QString, ST_DXF_STYLE> styles;
    QList<ST_DXF_BLOCK> blocks;
    QList<ST_DXF_ENTITY> entities;
};

struct ST_DXF_POINT {
    qreal x = 0.0;
    qreal y = 0.0;
};

// Points of one entity, in drawing units with y upwards.
typedef QVector<QPointF> DxfPointList;

// Reads an ASCII DXF drawing and turns it into SVG text. Holds no state: every
// conversion works on its own local document.
class DxfParser
{
public:
    // Limits that keep hostile or broken drawings from exhausting time or memory.
    static const int MAX_EXPANDED_ENTITIES = 100000; // entities placed by INSERTs
    static const int MAX_INSERT_DEPTH = 64;
    static const int MAX_SPLINE_ORDER = 32;
    static const int MAX_ARC_TURNS = 16;
    static const int MAX_TOTAL_POINTS = 10000000;
    static const int MAX_FIT_CURVE_POINTS = 200000; // points of one fit-point spline, beyond one per fit point
    static constexpr double MAX_COORDINATE = 1e9;

    // The whole conversion: false when the file cannot be opened, a group does
    // not convert, or the drawing holds nothing to draw.
    bool convertToSvg(const QString &path, QByteArray &svg) const;

    bool readLines(const QString &path, QStringList &lines) const;
    // The file's text: Unicode by its byte order mark, else UTF-8 when valid,
    // else the header's $DWGCODEPAGE, else Windows-1252.
    static QString decodeText(const QByteArray &bytes);
    bool parseGroups(const QStringList &lines, QList<ST_DXF_GROUP> &groups) const;
    void splitSections(const QList<ST_DXF_GROUP> &groups, QList<QList<ST_DXF_GROUP>> &sections) const;
    void parseSections(const QList<QList<ST_DXF_GROUP>> &sections, ST_DXF_DOCUMENT &document) const;
    void parseHeader(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const;
    void parseTables(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const;
    void parseBlocks(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const;
    void parseEntities(const QList<ST_DXF_GROUP> &groups, QList<ST_DXF_ENTITY> &entities) const;
    void parseCommon(const ST_DXF_GROUP &group, ST_DXF_ENTITY &entity) const;

    // Every INSERT replaced by its block's entities, each carrying the levels
    // that placed it. Cycles and runaway nesting are cut (and logged).
    QList<ST_DXF_ENTITY> expandInserts(const QList<ST_DXF_ENTITY> &entities,
                                       const QList<ST_DXF_TRANSFORM> &transforms,
                                       const QList<ST_DXF_BLOCK> &blocks) const;

    // Fills svg; returns false when no entity yields a point.
    bool writeSvg(const ST_DXF_DOCUMENT &document, QByteArray &svg) const;

    // The entity's points after its transforms. An entity whose geometry cannot
    // be drawn (not finite, absurdly large, unusable spline) yields no points
    // and sets *rejected.
    DxfPointList entityToPoints(const ST_DXF_ENTITY &entity, bool *rejected = nullptr) const;
    DxfPointList bulgeToPoints(const QPointF &first, const QPointF &second, double bulge) const;
    DxfPointList ellipseToPoints(double centerX, double centerY, double radiusX, double radiusY,
                                 double start, double end, double rotation) const;
    ST_DXF_POINT bspline(qreal t, int order, const QList<QPointF> &controlPoints,
                         const QList<double> &knots) const;

    // "#rrggbb" of an AutoCAD Color Index number as the stroke uses it.
    static QString strokeColorName(int colorNumber);

private:
    static QString headerCodePage(const QByteArray &bytes);
    static QTextCodec *codecForCodePage(const QString &codePage);

    struct ExpandContext;
    void expandInto(const QList<ST_DXF_ENTITY> &entities, const QList<ST_DXF_TRANSFORM> &transforms,
                    const QString *layer, ExpandContext &context, QList<ST_DXF_ENTITY> &out) const;

    void parseLayerTable(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const;
    void parseStyleTable(const QList<ST_DXF_GROUP> &groups, ST_DXF_DOCUMENT &document) const;
    void readEntity(const QList<ST_DXF_GROUP> &groups, int begin, int end, ST_DXF_ENTITY &entity) const;
    DxfPointList polylinePoints(const ST_DXF_ENTITY &entity) const;
    DxfPointList splinePoints(const ST_DXF_ENTITY &entity) const;
    // The curve CAD programs draw through the fit points of a spline given
    // without control points.
    static DxfPointList fitPointCurve(const QList<QPointF> &fitPoints, const QPointF &startTangent,
                                      const QPointF &endTangent, bool closed);
    // The edges of a polyface mesh's faces, as plain polylines.
    static void appendMeshEdges(const ST_DXF_ENTITY &mesh, QList<ST_DXF_ENTITY> &out);
};

#endif // DXFPARSER_H
