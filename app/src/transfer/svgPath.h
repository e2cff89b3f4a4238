#ifndef SVGPATH_H
#define SVGPATH_H

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

#include "transfer/pathElement.h"
#include "transfer/svgColor.h"
#include "transfer/svgTransform.h"
#include "transfer/svgToolpath.h"

// Whether the numbers of a path command are absolute (upper-case letter) or
// relative to the current point (lower-case letter).
enum EN_SVG_PATH_VALUE {
    SVG_PATH_VALUE_ABSOLUTE = 0,
    SVG_PATH_VALUE_RELATIVE = 1
};

// Elements nested deeper than this are skipped, so that deep documents cannot
// overflow the stack.
const int SVG_MAX_NESTING_DEPTH = 1000;
// Upper bound on the records (and steps) that the expansion of "use"
// references may produce; guards against exponential reference chains.
const int SVG_MAX_USE_EXPANSION = 100000;

// The tokens of a path-data text, read in place one at a time: the tokens of
// SvgPath::tokenizePath, each number the value QString::toDouble gives its
// token, without a string per token. The operations are those of the token
// list (isNumberToken, SvgPath::pathGetNextCmd, SvgPath::pathGetNextNum),
// logging included.
class SvgPathTokens
{
public:
    explicit SvgPathTokens(const QString &d);

    bool atEnd();
    // Whether at least count tokens remain.
    bool hasAtLeast(int count) const;
    // The first token converts to a number; takes nothing.
    bool isNumber();
    // Takes the first token: true when it is one of the twenty command letters.
    bool takeCommand(EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *value);
    // Takes the first token as a number, converted to px when convert is true;
    // the value is written also when the token is not a number (it is then 0).
    bool takeNumber(qreal *value, EN_SVG_UNIT unit, qreal dpi, bool convert);

    // The first token as SvgPath::tokenizePath writes it, and its number.
    QString frontText();
    double frontNumber(bool *ok);
    void skip();

private:
    struct Token {
        int start = 0;
        int length = 0;
        bool letter = false;
        bool converted = false;
        bool ok = false;
        double value = 0;
    };
    static bool scan(const QChar *s, int n, int *pos, int *arcNumber, Token *token);
    bool fill();
    void convert();

    QString m_text; // keeps the characters alive
    const QChar *m_chars;
    int m_size;
    int m_pos = 0;
    int m_arcNumber = -1; // position in the seven numbers of an arc, -1 outside arcs
    bool m_hasFront = false;
    Token m_front;
};

// The presentation attributes an element inherits and declares.
struct ST_SVG_ELE_COM {
    SvgColor fill;
    SvgColor stroke;
    double strokeWidth;
    QString strokeDash;
    SvgTransform transform;
    bool display;
    QMap<QString, QString> classStyles; // style-sheet class -> declarations; never saved

    // No fill, no stroke, width 1, identity, displayed.
    ST_SVG_ELE_COM();

    // The "Common" object of a path record.
    void readJson(const QJsonObject &obj);
    void writeJson(QJsonObject &obj) const;
};

// One shape (or group-like element) of an SVG document: its attributes, its
// geometry as absolute px path elements in its own coordinates (before
// common.transform), its child records and the DOM element it came from.
class SvgPath
{
public:
    // The records a "use" element draws: the referenced element built anew in
    // the use's context, its own uses not yet resolved; empty when nothing is
    // drawn. depth is the nesting level the copy starts at.
    typedef std::function<QList<SvgPath>(const SvgPath &use, int depth)> UseExpander;

    SvgPath();

    QDomElement getNode() const { return m_node; }
    QString getId() const;
    // The reference of a "use" element, "href" (SVG 2) or "xlink:href" (SVG 1.1),
    // with every "#" removed.
    QString getHref() const;
    static bool hasHrefAttribute(const QDomElement &element);

    SvgColor getFillColor() const { return m_common.fill; }
    SvgColor getStrokeColor() const { return m_common.stroke; }
    bool isEmpty() const { return m_elements.isEmpty(); }
    bool isStroke() const;
    bool isFill() const;
    // Dash lengths in unit, as long as the record's transform draws them in
    // document px; numbers without a unit are in documentUnit. Empty for a
    // solid stroke.
    QList<qreal> getDashPattern(EN_SVG_UNIT unit, qreal dpi,
                                EN_SVG_UNIT documentUnit = SVG_UNIT_NONE) const;

    void addChild(const SvgPath &child);
    // Displayed records of the subtree, children before their parent, each with
    // the stroke width of the settings.
    static QList<SvgPath> getVisiblePaths(SvgPath path);
    // First record of the subtree with the id, else a default record.
    static SvgPath findById(const SvgPath &root, const QString &id);

    // The subtree flattened, with every "use" replaced by the records of its
    // copy. parser must offer QList<SvgPath> expandUse(const SvgPath &use, int
    // depth) (see UseExpander). budget counts the records and steps that use
    // expansion may still take; pass one int (set to SVG_MAX_USE_EXPANSION)
    // for a whole document, or null for a fresh budget of
    // SVG_MAX_USE_EXPANSION per call.
    template <class Parser>
    static QList<SvgPath> resolveUse(const SvgPath &path, Parser &parser, int *budget = nullptr)
    {
        return resolveUseWith(
            path, [&parser](const SvgPath &use, int depth) { return parser.expandUse(use, depth); },
            budget);
    }
    static QList<SvgPath> resolveUseWith(const SvgPath &path, const UseExpander &expand,
                                         int *budget = nullptr);

    // Box of the record in the document's px (through common.transform).
    bool getBBox(ST_SVG_BBOX *out) const;
    void translate(qreal dx, qreal dy);
    // The elements' path text, one space between each two.
    QString getPathString() const;
    // The same text appended to out, in Latin-1.
    void appendPathString(QByteArray &out) const;
    // The record as the preview's "path" element.
    QDomElement createDomElement(QDomDocument &doc) const;

    void writeJson(QJsonObject &obj) const;
    void readJson(const QJsonObject &obj);

    // Path data ("d" attribute grammar) into absolute px elements.
    bool loadPath(const QString &d, EN_SVG_UNIT unit, qreal dpi);
    // A path of a browser-software project: attributes from a "Common" object,
    // geometry from its command arrays (svgBrowserPath.cpp).
    void setupBrowserData(const QJsonObject &common, const QJsonArray &path, qreal dpi);
    static void tokenizePath(QStringList *tokens, const QString &d);
    static bool pathGetNextCmd(QStringList *tokens, EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *value);
    static bool pathGetNextNum(QStringList *tokens, qreal *value, EN_SVG_UNIT unit, qreal dpi,
                               bool convert);

    // Takes over one element of a document: attributes, geometry and the node.
    bool setNode(const QDomElement &element, ST_SVG_ELE_COM common, EN_SVG_UNIT unit, qreal dpi);
    // Coordinate pairs of a "points" attribute, converted to px.
    static bool getPoints(const QString &text, QList<QPointF> *points, EN_SVG_UNIT unit, qreal dpi);

    const ST_SVG_ELE_COM &getCommon() const { return m_common; }
    void setCommon(const ST_SVG_ELE_COM &common) { m_common = common; }
    SvgTransform getTransform() const { return m_common.transform; }
    double getStrokeWidth() const { return m_common.strokeWidth; }
    QString getStrokeDash() const { return m_common.strokeDash; }
    bool isDisplay() const { return m_common.display; }
    void setDisplay(bool on) { m_common.display = on; }
    const QList<SvgPath> &getChildren() const { return m_children; }
    bool hasChildren() const { return !m_children.isEmpty(); }
    const PathElementList &getElements() const { return m_elements; }
    void setElements(const PathElementList &elements) { m_elements = elements; }

    // Toolpath geometry (svgToolpath.cpp): the record's polylines in mm of the
    // work area, their dash pieces, and the hatch lines of filled outlines.
    void getPolylines(QList<QList<QPointF>> &out, const SvgTransform &frame, qreal dpi,
                      qreal tolerance, qreal originX, qreal originY) const;
    // The same polylines into one block.
    void getPolylines(ST_POLYLINE_STORE &out, const SvgTransform &frame, qreal dpi,
                      qreal tolerance, qreal originX, qreal originY) const;
    // With a budget the pieces (or hatch lines) are taken from it; without one
    // only the per-path limit holds. A path over the limit comes back solid
    // (or with no hatch lines) and the budget is marked exceeded.
    static QList<QList<QPointF>> applyDashPattern(const QList<QList<QPointF>> &polylines,
                                                  const QList<qreal> &pattern,
                                                  ST_TOOLPATH_BUDGET *budget = nullptr);
    static QList<QList<QPointF>> createFillLines(const QList<QList<QPointF>> &polylines,
                                                 ST_TOOLPATH_BUDGET *budget = nullptr);
    // The same hatch lines into lines, one after another (the G-code road's form).
    static void createFillLines(const ST_POLYLINE_STORE &polylines, ST_POLYLINE_STORE &lines,
                                ST_TOOLPATH_BUDGET *budget);
    static QList<QPointF> crossScanLine(const QLineF &scanLine, QList<QLineF> &edges);

private:
    struct UseContext;
    bool readPath(SvgPathTokens &tokens, EN_SVG_UNIT unit, qreal dpi);
    static void collectVisible(const SvgPath &path, int depth, QList<SvgPath> *out);
    static bool findByIdIn(const SvgPath &root, const QString &id, int depth, SvgPath *out);
    static QList<SvgPath> resolveUseIn(const SvgPath &path, UseContext &ctx, int depth);
    static bool spendBudget(UseContext &ctx);
    QString tagName() const { return m_node.tagName(); }

    ST_SVG_ELE_COM m_common;
    QList<SvgPath> m_children;
    PathElementList m_elements;
    QDomElement m_node;
};

// Whether the first token is a number; removes nothing.
bool isNumberToken(QStringList *tokens);

#endif // SVGPATH_H
