/*
 * Holds one record of parsed artwork: its inherited attributes, its geometry as path elements, its
 * child records and the DOM node it came from. Loaded trees are flattened by two recursive walks:
 * resolveUseWith replaces each reference with copies of its target, and getVisiblePaths gathers
 * the displayed records. Both stop at a nesting limit, and expansion also draws on a budget that
 * several calls can share. Geometry stays in the element's own coordinates, and the transform is
 * applied when a box or dash length is asked for or is written out beside the path data. Records
 * are stored as JSON with attributes and elements only.
 */
#include "transfer/svgPath.h"

#include <QDebug>
#include <QJsonArray>

#include <cmath>

#include "common/sysParam.h"

namespace {

// Start value for the bounding box search in getBBox: the minimum begins at +kMaxFloat and the
// maximum at its negative, so the first element's box replaces both.
const double kMaxFloat = 3.4028234663852886e38;
const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

SvgColor noneColor()
{
    SvgColor c;
    c.parse(QStringLiteral("none"));
    return c;
}

} // namespace

// --- attributes ----------------------------------------------------------------------

ST_SVG_ELE_COM::ST_SVG_ELE_COM()
    : fill(noneColor())
    , stroke(noneColor())
    , strokeWidth(1.0)
    , display(true)
{
}

// Missing keys don't fall back to the constructor's defaults throughout: without "Common_Display"
// the element is hidden, while a new record is shown.
void ST_SVG_ELE_COM::readJson(const QJsonObject &obj)
{
    fill.readJson(obj.value(QStringLiteral("Common_Fill")).toObject());
    stroke.readJson(obj.value(QStringLiteral("Common_Stroke")).toObject());
    strokeWidth = obj.value(QStringLiteral("Common_StrokeWidth")).toDouble(0.0);
    // The negated test turns a missing, zero or negative width into 1.0, and NaN as well, which a
    // plain "<= 0" would let through.
    if (!(strokeWidth > 0))
        strokeWidth = 1.0;
    strokeDash = obj.value(QStringLiteral("Common_StrokeDash")).toString();
    transform.readJson(obj.value(QStringLiteral("Common_Transform")).toObject());
    display = obj.value(QStringLiteral("Common_Display")).toBool(false);
}

void ST_SVG_ELE_COM::writeJson(QJsonObject &obj) const
{
    QJsonObject fillObj;
    fill.writeJson(fillObj);
    QJsonObject strokeObj;
    stroke.writeJson(strokeObj);
    QJsonObject transformObj;
    transform.writeJson(transformObj);
    obj.insert(QStringLiteral("Common_Fill"), fillObj);
    obj.insert(QStringLiteral("Common_Stroke"), strokeObj);
    obj.insert(QStringLiteral("Common_StrokeWidth"), strokeWidth);
    obj.insert(QStringLiteral("Common_StrokeDash"), strokeDash);
    obj.insert(QStringLiteral("Common_Transform"), transformObj);
    obj.insert(QStringLiteral("Common_Display"), display);
}

// --- the record ----------------------------------------------------------------------

SvgPath::SvgPath() = default;

// Read from the DOM node each time, so a record filled only by readJson has an empty id.
QString SvgPath::getId() const
{
    return m_node.attribute(QStringLiteral("id"));
}

// The reference of a "use" element: "href" (SVG 2) wins over "xlink:href"
// (SVG 1.1). Works whether the document was read with namespace processing or not.
static bool findHref(const QDomElement &element, QString *value)
{
    // The xlink form is only remembered until the loop ends, because a plain "href" may come later
    // in the attribute map and must win.
    bool foundLink = false;
    QString link;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        const QString local = a.localName().isEmpty() ? a.name() : a.localName();
        const QString ns = a.namespaceURI();
        if (ns.isEmpty() && local == QLatin1String("href")) {
            *value = a.value();
            return true;
        }
        // Without namespace processing localName() is empty and the prefix stays part of the name,
        // so the second test catches that case.
        if ((ns == kXlinkNamespace && local == QLatin1String("href"))
            || a.name() == QLatin1String("xlink:href")) {
            foundLink = true;
            link = a.value();
        }
    }
    if (foundLink)
        *value = link;
    return foundLink;
}

// Tells an absent reference from an empty one, which getHref can't do: it returns an empty string
// for both.
bool SvgPath::hasHrefAttribute(const QDomElement &element)
{
    QString unused;
    return findHref(element, &unused);
}

// Turns "#leaf" into "leaf", the form in which resolveUseIn compares targets.
QString SvgPath::getHref() const
{
    QString href;
    findHref(m_node, &href);
    return href.remove(QLatin1Char('#'));
}

bool SvgPath::isStroke() const
{
    return m_common.stroke.isUsable() && tagName() != QLatin1String("use");
}

// Besides the colour this depends on a global setting, so the answer for the same record can
// change between calls.
bool SvgPath::isFill() const
{
    return m_common.fill.isUsable() && tagName() != QLatin1String("use")
        && SysParam::instance()->getEffectiveFill();
}

QList<qreal> SvgPath::getDashPattern(EN_SVG_UNIT unit, qreal dpi, EN_SVG_UNIT documentUnit) const
{
    // Dash lengths are in the element's user units, like its coordinates:
    // read in the document unit and scaled by the record's transform (by its
    // mean scale, which is exact unless the transform stretches unevenly).
    const SvgTransform &t = m_common.transform;
    // The square root of the absolute determinant: scaling by 2 in x and 8 in y gives sqrt(16) =
    // 4. The absolute value keeps mirrored transforms from yielding NaN.
    const qreal scale = std::sqrt(std::abs(t.a() * t.d() - t.b() * t.c()));
    QStringList parts = m_common.strokeDash.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Dashes and gaps must pair up, so an odd list is repeated once: "5,3,2" becomes 5,3,2,5,3,2
    // and a single "4" becomes 4,4.
    if (parts.size() % 2 == 1)
        parts += parts;
    if (parts.size() < 2)
        return QList<qreal>();
    QList<qreal> pattern;
    pattern.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const qreal v = part.trimmed().toDouble(&ok);
        // One unreadable entry discards the whole pattern, since dropping just that entry would
        // swap dashes and gaps after it.
        if (!ok)
            return QList<qreal>();
        pattern.append(convertFromPx(convertToPx(v, documentUnit, dpi) * scale, unit, dpi));
    }
    return pattern;
}

void SvgPath::addChild(const SvgPath &child)
{
    m_children.append(child);
}

// Children are appended before their parent. A hidden parent doesn't hide its children here: each
// record is judged by its own display flag alone.
void SvgPath::collectVisible(const SvgPath &path, int depth, QList<SvgPath> *out)
{
    if (depth > SVG_MAX_NESTING_DEPTH) {
        qDebug() << QStringLiteral("Nesting too deep; element skipped.");
        return;
    }
    for (const SvgPath &child : path.m_children)
        collectVisible(child, depth + 1, out);
    if (path.m_common.display) {
        SvgPath shown = path;
        const SysParam *param = SysParam::instance();
        // Changes only the copy, so the stroke width held in the tree survives and a later call
        // picks up the current setting.
        shown.m_common.strokeWidth = param->getEffectiveStrokeWidth() ? param->getStrokeWidth() : 1.0;
        out->append(shown);
    }
}

QList<SvgPath> SvgPath::getVisiblePaths(SvgPath path)
{
    QList<SvgPath> result;
    collectVisible(path, 0, &result);
    return result;
}

// Searches depth first with the parent before its children, so among duplicate ids the first in
// tree order wins. On failure "out" is left untouched.
bool SvgPath::findByIdIn(const SvgPath &root, const QString &id, int depth, SvgPath *out)
{
    if (depth > SVG_MAX_NESTING_DEPTH)
        return false;
    if (root.getId() == id) {
        *out = root;
        return true;
    }
    for (const SvgPath &child : root.m_children)
        if (findByIdIn(child, id, depth + 1, out))
            return true;
    return false;
}

SvgPath SvgPath::findById(const SvgPath &root, const QString &id)
{
    // An empty id matches only the root: below it a match must carry an id.
    if (id.isEmpty())
        return root.getId().isEmpty() ? root : SvgPath();
    SvgPath found;
    if (findByIdIn(root, id, 0, &found))
        return found;
    return SvgPath();
}

// State shared by one whole expansion. It refers to the caller's expander and budget and so must
// not outlive the resolveUseWith call that built it.
struct SvgPath::UseContext {
    const UseExpander &expand;
    QStringList chain; // targets being expanded, outermost first
    int *budget;
    bool capLogged;
};

// Takes one unit, or returns false when none is left. The value -1 tells later calls sharing the
// budget that the cap has been logged, while capLogged does so within this call.
bool SvgPath::spendBudget(UseContext &ctx)
{
    if (*ctx.budget <= 0) {
        // A budget shared by many calls is reported once: it goes below 0
        // once the cap has been logged.
        if (!ctx.capLogged && *ctx.budget == 0)
            qDebug() << QStringLiteral("Use references expand too far; the rest is dropped.");
        ctx.capLogged = true;
        *ctx.budget = -1;
        return false;
    }
    --*ctx.budget;
    return true;
}

// Pass a budget to cap several calls together; with null, each call gets its own
// SVG_MAX_USE_EXPANSION.
QList<SvgPath> SvgPath::resolveUseWith(const SvgPath &path, const UseExpander &expand, int *budget)
{
    int localBudget = SVG_MAX_USE_EXPANSION;
    UseContext ctx{expand, QStringList(), budget ? budget : &localBudget, false};
    return resolveUseIn(path, ctx, 0);
}

// Returns the leaves below the record in order; a record with children is replaced by them and not
// returned itself. A non-empty chain means that the walk is inside an expanded reference.
QList<SvgPath> SvgPath::resolveUseIn(const SvgPath &path, UseContext &ctx, int depth)
{
    QList<SvgPath> result;
    // Only what uses expand counts against the budget, so large documents
    // without references are never cut.
    if (!ctx.chain.isEmpty()) {
        if (!spendBudget(ctx))
            return result;
    }
    if (depth > SVG_MAX_NESTING_DEPTH) {
        qDebug() << QStringLiteral("Nesting too deep; element skipped.");
        return result;
    }

    if (!path.m_children.isEmpty()) {
        for (const SvgPath &child : path.m_children)
            result += resolveUseIn(child, ctx, depth + 1);
        return result;
    }
    if (path.tagName() != QLatin1String("use")) {
        result.append(path);
        return result;
    }

    const QString href = path.getHref();
    // A target that refers to itself, directly or through others, would expand without end. Using
    // one target twice side by side is fine, as the chain holds only the targets currently open.
    if (ctx.chain.contains(href)) {
        qDebug() << QStringLiteral("Recursive use reference dropped: ") + href;
        return result;
    }
    // Building a copy costs as much as its target: once the budget is gone,
    // no further copy is built.
    if (!spendBudget(ctx))
        return result;
    const QList<SvgPath> copy = ctx.expand(path, depth + 1);
    if (copy.isEmpty())
        return result;

    // The target stays on the chain just while its copy is resolved, so the loops below must reach
    // removeLast; that's why they break instead of returning.
    ctx.chain.append(href);
    for (const SvgPath &record : copy) {
        const QList<SvgPath> resolved = resolveUseIn(record, ctx, depth + 1);
        for (const SvgPath &candidate : resolved) {
            if (candidate.m_elements.isEmpty())
                continue;
            // Kept records are charged on top of the visit: a use whose copy is one plain path
            // costs 3 units, for the copy, the visit and the result. Nested uses charge again at
            // each level that passes a record up.
            if (!spendBudget(ctx))
                break;
            result.append(candidate);
        }
    }
    ctx.chain.removeLast();
    return result;
}

// Fails if there are no elements or any element has no box. "out" may be null to ask only whether
// a box exists.
bool SvgPath::getBBox(ST_SVG_BBOX *out) const
{
    if (m_elements.isEmpty()) {
        qDebug() << QString();
        return false;
    }
    ST_SVG_BBOX box;
    box.minX = box.minY = kMaxFloat;
    box.maxX = box.maxY = -kMaxFloat;
    for (const PathElement &e : m_elements) {
        ST_SVG_BBOX eb;
        if (!e.getBBox(&eb)) {
            qDebug() << QString();
            return false;
        }
        box.minX = qMin(box.minX, eb.minX);
        box.minY = qMin(box.minY, eb.minY);
        box.maxX = qMax(box.maxX, eb.maxX);
        box.maxY = qMax(box.maxY, eb.maxY);
    }
    const SvgTransform &t = m_common.transform;
    // All four corners are mapped because a rotation can make any of them the extreme. A box 10
    // wide and 20 high at the origin, turned by 90 degrees, spans x from -20 to 0 and y from 0 to
    // 10. For slanted angles the result can be larger than the shape's tightest box.
    const QPointF corners[4] = {t.map(QPointF(box.minX, box.minY)), t.map(QPointF(box.maxX, box.minY)),
                                t.map(QPointF(box.maxX, box.maxY)), t.map(QPointF(box.minX, box.maxY))};
    if (!out)
        return true;
    out->minX = out->maxX = corners[0].x();
    out->minY = out->maxY = corners[0].y();
    for (int i = 1; i < 4; ++i) {
        out->minX = qMin(out->minX, corners[i].x());
        out->minY = qMin(out->minY, corners[i].y());
        out->maxX = qMax(out->maxX, corners[i].x());
        out->maxY = qMax(out->maxY, corners[i].y());
    }
    return true;
}

// A record for which getBBox fails is left unmoved.
void SvgPath::translate(qreal dx, qreal dy)
{
    ST_SVG_BBOX box;
    if (!getBBox(&box))
        return;
    const QPointF origin(box.minX, box.minY);
    for (PathElement &e : m_elements)
        e.transform(origin, QPointF(dx, dy), 1, 1);
}

QString SvgPath::getPathString() const
{
    QByteArray text;
    appendPathString(text);
    return QString::fromLatin1(text);
}

// Appends to the caller's buffer, with a space between elements but none before the first, so a
// caller joining several records must add its own separator.
void SvgPath::appendPathString(QByteArray &out) const
{
    for (int i = 0; i < m_elements.size(); ++i) {
        if (i > 0)
            out.append(' ');
        m_elements.at(i).appendPathString(out);
    }
}

QDomElement SvgPath::createDomElement(QDomDocument &doc) const
{
    QDomElement e = doc.createElement(QStringLiteral("path"));
    e.setAttribute(QStringLiteral("fill"), m_common.fill.name());
    e.setAttribute(QStringLiteral("stroke"), m_common.stroke.name());
    e.setAttribute(QStringLiteral("stroke-width"), QString::number(m_common.strokeWidth, 'g', 6));
    e.setAttribute(QStringLiteral("stroke-dasharray"), m_common.strokeDash);
    e.setAttribute(QStringLiteral("transform"), m_common.transform.toString());
    // Keeps the drawn stroke at the written width whatever scale the transform carries.
    e.setAttribute(QStringLiteral("vector-effect"), QStringLiteral("non-scaling-stroke"));
    e.setAttribute(QStringLiteral("d"), getPathString());
    e.setAttribute(QStringLiteral("display"),
                   m_common.display ? QStringLiteral("true") : QStringLiteral("false"));
    return e;
}

// The DOM node and the children aren't stored, so id, reference and nesting are lost on a round
// trip; resolve uses and flatten the tree first.
void SvgPath::writeJson(QJsonObject &obj) const
{
    QJsonObject common;
    m_common.writeJson(common);
    QJsonArray elements;
    for (const PathElement &e : m_elements) {
        QJsonObject eo;
        e.writeJson(eo);
        elements.append(eo);
    }
    obj.insert(QStringLiteral("Common"), common);
    obj.insert(QStringLiteral("PathElementList"), elements);
}

// Elements are added to those already held, so read into a fresh record unless merging is wanted.
void SvgPath::readJson(const QJsonObject &obj)
{
    m_common.readJson(obj.value(QStringLiteral("Common")).toObject());
    const QJsonArray elements = obj.value(QStringLiteral("PathElementList")).toArray();
    m_elements.reserve(m_elements.size() + elements.size());
    for (const QJsonValue &v : elements) {
        PathElement e;
        e.readJson(v.toObject());
        m_elements.append(e);
    }
}
