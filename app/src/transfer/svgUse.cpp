// "use" references: each use is drawn as a group that carries the use's own
// transform followed by translate(x, y) and holds a copy of its target built
// anew in the use's context, so that the copy inherits from the use and its
// ancestors and never from the target's original parents.
#include "transfer/svgParser.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

namespace {

struct ViewBox {
    qreal x = 0;
    qreal y = 0;
    qreal w = 0;
    qreal h = 0;
};

// Four numbers separated by white space and/or a comma, in the document unit.
bool readViewBox(const QDomElement &e, EN_SVG_UNIT unit, qreal dpi, ViewBox *out)
{
    if (!e.hasAttribute(QStringLiteral("viewBox")))
        return false;
    static const QRegularExpression separators(QStringLiteral("\\s*,\\s*|\\s+"));
    const QStringList parts =
        e.attribute(QStringLiteral("viewBox")).trimmed().split(separators);
    if (parts.size() != 4)
        return false;
    qreal v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = convertToPx(parts.at(i).toDouble(&ok), unit, dpi);
        if (!ok)
            return false;
    }
    *out = ViewBox{v[0], v[1], v[2], v[3]};
    return true;
}

struct AspectRatio {
    bool none = false;
    int alignX = 1; // 0 min, 1 mid, 2 max
    int alignY = 1;
    bool slice = false;
};

// "[defer] <align> [meet | slice]"; anything unreadable is xMidYMid meet.
AspectRatio readAspectRatio(const QDomElement &e)
{
    AspectRatio result;
    QStringList words = e.attribute(QStringLiteral("preserveAspectRatio"))
                            .simplified()
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first() == QLatin1String("defer"))
        words.removeFirst();
    if (words.isEmpty() || words.size() > 2)
        return result;
    if (words.size() == 2) {
        if (words.at(1) == QLatin1String("slice"))
            result.slice = true;
        else if (words.at(1) != QLatin1String("meet"))
            return AspectRatio();
    }
    const QString &align = words.first();
    if (align == QLatin1String("none")) {
        result.none = true;
        return result;
    }
    static const char *const positions[] = {"Min", "Mid", "Max"};
    for (int ax = 0; ax < 3; ++ax) {
        for (int ay = 0; ay < 3; ++ay) {
            if (align == QStringLiteral("x%1Y%2").arg(QLatin1String(positions[ax]),
                                                       QLatin1String(positions[ay]))) {
                result.alignX = ax;
                result.alignY = ay;
                return result;
            }
        }
    }
    return AspectRatio();
}

// Maps the viewBox into the viewport (0, 0, width, height) on the right of t.
void applyViewBox(SvgTransform *t, const ViewBox &vb, const AspectRatio &ar, qreal width,
                  qreal height)
{
    qreal sx = width / vb.w;
    qreal sy = height / vb.h;
    if (!ar.none) {
        sx = sy = ar.slice ? qMax(sx, sy) : qMin(sx, sy);
    }
    qreal tx = -vb.x * sx;
    qreal ty = -vb.y * sy;
    if (!ar.none) {
        tx += (width - vb.w * sx) * ar.alignX / 2;
        ty += (height - vb.h * sy) * ar.alignY / 2;
    }
    t->translate(tx, ty);
    t->scale(sx, sy);
}

} // namespace

// Adds the ids of a tree to the index in the order findPathById searches it;
// the first record with an id wins, and findById does not look deeper than
// the nesting limit.
static void indexIds(const SvgPath &path, int depth, QHash<QString, SvgPath> *index)
{
    if (depth > SVG_MAX_NESTING_DEPTH)
        return;
    const QString id = path.getId();
    if (!id.isEmpty() && !index->contains(id))
        index->insert(id, path);
    for (const SvgPath &child : path.getChildren())
        indexIds(child, depth + 1, index);
}

void SvgParser::resolveUses()
{
    // The trees do not change while the uses are resolved, so one index
    // answers every use as findPathById would, without searching all
    // records again for each of them.
    QHash<QString, SvgPath> index;
    for (const SvgPath &path : qAsConst(m_paths))
        indexIds(path, 0, &index);
    const SvgPath::UseExpander expand = [this, &index](const SvgPath &use, int depth) {
        const auto target = index.constFind(use.getHref());
        if (target == index.constEnd())
            return QList<SvgPath>();
        return expandUseOf(use, target.value(), depth);
    };
    // One budget for the whole document, however many uses it holds.
    int budget = SVG_MAX_USE_EXPANSION;
    QList<SvgPath> resolved;
    for (const SvgPath &path : qAsConst(m_paths))
        resolved += SvgPath::resolveUseWith(path, expand, &budget);
    m_paths = resolved;
}

QList<SvgPath> SvgParser::expandUse(const SvgPath &use, int depth)
{
    const SvgPath target = findPathById(use.getHref());
    if (target.getId().isEmpty())
        return QList<SvgPath>();
    return expandUseOf(use, target, depth);
}

QList<SvgPath> SvgParser::expandUseOf(const SvgPath &use, const SvgPath &target, int depth)
{
    QList<SvgPath> copy;
    const QDomElement useNode = use.getNode();
    const QDomElement element = target.getNode();
    if (element.isNull() || depth > SVG_MAX_NESTING_DEPTH)
        return copy;

    // The use's attributes on its ancestors', its transform included; its
    // display is already combined with its ancestors'.
    ST_SVG_ELE_COM context = use.getCommon();
    qreal x = 0;
    qreal y = 0;
    readUseLength(useNode, QStringLiteral("x"), true, &x);
    readUseLength(useNode, QStringLiteral("y"), false, &y);
    context.transform.translate(x, y);

    if (element.tagName() != QLatin1String("symbol")) {
        // width and height matter only for a symbol.
        bool failed = false;
        parseChild(element, context, depth, &copy, nullptr, &failed);
        if (failed)
            copy.clear();
        return copy;
    }

    // A symbol sets up a viewport of width x height (100% when absent);
    // a zero or negative size draws nothing.
    qreal width = 0;
    qreal height = 0;
    bool hasWidth = readUseLength(useNode, QStringLiteral("width"), true, &width);
    bool hasHeight = readUseLength(useNode, QStringLiteral("height"), false, &height);
    if (!hasWidth && m_viewportSize.width() != 0) {
        width = m_viewportSize.width();
        hasWidth = true;
    }
    if (!hasHeight && m_viewportSize.height() != 0) {
        height = m_viewportSize.height();
        hasHeight = true;
    }
    if ((hasWidth && !(width > 0)) || (hasHeight && !(height > 0)))
        return copy;
    const EN_SVG_UNIT unit = static_cast<EN_SVG_UNIT>(m_unit);
    ViewBox vb;
    if (readViewBox(element, unit, m_dpi, &vb)) {
        if (!(vb.w > 0) || !(vb.h > 0))
            return copy;
        // A document without any size gives no 100%: the symbol keeps its scale.
        applyViewBox(&context.transform, vb, readAspectRatio(element), hasWidth ? width : vb.w,
                     hasHeight ? height : vb.h);
    }

    // The symbol's presentation attributes reach its content; a transform
    // (SVG 1.1 gives symbol none) and display do not apply to it.
    ST_SVG_ELE_COM common = context;
    if (!getAttribute(element, &common))
        return copy;
    common.transform = context.transform;
    common.display = context.display;
    SvgPath record;
    if (!record.setNode(element, common, unit, m_dpi) || !parseChildren(&record, depth + 1))
        return copy;
    copy.append(record);
    return copy;
}
