// SVG shape elements into path data.
#include "transfer/svgPath.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// A shape number: the trimmed attribute text must convert as a whole. Absent
// attributes read as the empty text, which does not convert.
bool shapeNumber(const QDomElement &e, const QString &name, qreal *value)
{
    bool ok = false;
    *value = e.attribute(name, QString()).trimmed().toDouble(&ok);
    if (!ok)
        *value = 0;
    return ok;
}

// Logs the message and goes on with 0 when the number is absent or does not convert. An absent
// attribute is therefore logged too, although 0 is SVG's own default for a position.
qreal optionalNumber(const QDomElement &e, const QString &name, const QString &message)
{
    qreal v = 0;
    if (!shapeNumber(e, name, &v))
        qDebug() << message;
    return v;
}

// On failure *v is 0 and the message is already logged, so the caller only has to return false.
bool requiredNumber(const QDomElement &e, const QString &name, const QString &message, qreal *v)
{
    if (shapeNumber(e, name, v))
        return true;
    qDebug() << message;
    return false;
}

bool failWith(const QString &message)
{
    qDebug() << message;
    return false;
}

// Draws the ellipse as four quarter arcs, because an SVG arc whose two ends coincide draws nothing
// and one full turn would vanish. It starts at the left and goes through the largest y, the right
// and the smallest y. With cx = cy = 10 and rx = ry = 5 the text starts at 5,10 and the arcs end
// at 10,15, then 15,10, then 10,5 and again 5,10.
QString ellipseText(qreal cx, qreal cy, qreal rx, qreal ry)
{
    QString text = QStringLiteral("M %1,%2 ").arg(cx - rx).arg(cy);
    const QPointF ends[4] = {QPointF(cx, cy + ry), QPointF(cx + rx, cy), QPointF(cx, cy - ry),
                             QPointF(cx - rx, cy)};
    for (const QPointF &end : ends)
        text += QStringLiteral("A %1,%2 0 0 0 %3,%4 ").arg(rx).arg(ry).arg(end.x()).arg(end.y());
    text += QLatin1Char('z');
    return text;
}

// The DOM reader leaves long attribute texts with up to as much room again as
// they hold, and the record keeps its node (with its path data) for as long
// as the artwork lives: the text is put back without the spare room.
void dropSpareRoom(const QDomElement &element, const QString &name, const QString &value)
{
    if (value.capacity() - value.size() < 256)
        return;
    // A QDomElement is a handle to a shared node, so setting the attribute through this copy
    // changes the caller's element although it came in as const.
    QDomElement e = element;
    // Building the string from pointer and length forces a new buffer of just this size. Passing
    // value itself would share the roomy buffer again.
    e.setAttribute(name, QString(value.constData(), value.size()));
}

} // namespace

// Splits the text into numbers and pairs them up: "0,0 10,5" gives four parts and two points. Runs
// of separators count as one. On a false return points may already hold the pairs before the bad
// one, so callers must go by the result and not by the list.
bool SvgPath::getPoints(const QString &text, QList<QPointF> *points, EN_SVG_UNIT unit, qreal dpi)
{
    points->clear();
    static const QRegularExpression separators(QStringLiteral("[ ,\\n\\t]"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() % 2 != 0) {
        qDebug() << QStringLiteral("XY count is weird.");
        return false;
    }
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        bool ok = false;
        const qreal x = parts.at(i).trimmed().toDouble(&ok);
        if (!ok) {
            qDebug() << QStringLiteral("X value is invalid.");
            return false;
        }
        const qreal y = parts.at(i + 1).trimmed().toDouble(&ok);
        if (!ok) {
            qDebug() << QStringLiteral("Y value is invalid.");
            return false;
        }
        points->append(QPointF(convertToPx(x, unit, dpi), convertToPx(y, unit, dpi)));
    }
    // An empty text has zero parts, which passes the even-count test above, so it needs this test
    // of its own.
    if (points->isEmpty()) {
        qDebug() << QStringLiteral("Point Length is 0.");
        return false;
    }
    return true;
}

// Rewrites each basic shape as path text in the element's own numbers and hands it to loadPath
// with the unit, so shapes and real paths share one road. On failure m_common is already replaced
// but m_node is not. A tag that matches no branch loads no path and is still recorded with a true
// result.
bool SvgPath::setNode(const QDomElement &element, ST_SVG_ELE_COM common, EN_SVG_UNIT unit, qreal dpi)
{
    const QString tag = element.tagName();

    m_common = common;
    if (!m_common.stroke.isValid())
        m_common.stroke.parse(QStringLiteral("black"));

    if (tag == QLatin1String("path")) {
        if (!element.hasAttribute(QStringLiteral("d")))
            return failWith(QStringLiteral("Path has NOT attribute \"d\"."));
        const QString d = element.attribute(QStringLiteral("d"));
        // Only the stored attribute is rewritten; d keeps its own hold on the text and is still
        // valid for the parse below.
        dropSpareRoom(element, QStringLiteral("d"), d);
        if (!loadPath(d.trimmed(), unit, dpi))
            return failWith(QStringLiteral("Fail to load path attribute \"d\"."));
    } else if (tag == QLatin1String("circle")) {
        if (!element.hasAttribute(QStringLiteral("r")))
            return failWith(QStringLiteral("Circle has NOT attribute \"r\"."));
        const qreal cx = optionalNumber(element, QStringLiteral("cx"), QStringLiteral("Circle cx is invalid."));
        const qreal cy = optionalNumber(element, QStringLiteral("cy"), QStringLiteral("Circle cy is invalid"));
        qreal r = 0;
        if (!requiredNumber(element, QStringLiteral("r"), QStringLiteral("Circle r is invalid"), &r))
            return false;
        if (!loadPath(ellipseText(cx, cy, r, r), unit, dpi))
            return failWith(QStringLiteral("Fail to load path circle."));
    } else if (tag == QLatin1String("ellipse")) {
        if (!element.hasAttribute(QStringLiteral("rx")) || !element.hasAttribute(QStringLiteral("ry")))
            return failWith(QStringLiteral("Ellipse has NOT attribute \"rx\" or \"ry\"."));
        const qreal cx = optionalNumber(element, QStringLiteral("cx"), QStringLiteral("Ellipse cx is invalid."));
        const qreal cy = optionalNumber(element, QStringLiteral("cy"), QStringLiteral("Ellipse cy is invalid."));
        qreal rx = 0;
        qreal ry = 0;
        // The || stops at the first failure, so a bad rx is logged alone and ry is not read.
        if (!requiredNumber(element, QStringLiteral("rx"), QStringLiteral("Ellipse rx is invalid."), &rx)
            || !requiredNumber(element, QStringLiteral("ry"), QStringLiteral("Ellipse ry is invalid."), &ry))
            return false;
        if (!loadPath(ellipseText(cx, cy, rx, ry), unit, dpi))
            return failWith(QStringLiteral("Fail to load path ellipse."));
    } else if (tag == QLatin1String("rect")) {
        if (!element.hasAttribute(QStringLiteral("width")) || !element.hasAttribute(QStringLiteral("height")))
            return failWith(QStringLiteral("Rect has NOT attribute \"width\" or \"height\"."));
        const qreal x = optionalNumber(element, QStringLiteral("x"), QStringLiteral("Rect x is invalid."));
        const qreal y = optionalNumber(element, QStringLiteral("y"), QStringLiteral("Rect y is invalid."));
        qreal w = 0;
        qreal h = 0;
        if (!requiredNumber(element, QStringLiteral("width"), QStringLiteral("Rect width is invalid."), &w)
            || !requiredNumber(element, QStringLiteral("height"), QStringLiteral("Rect height is invalid."), &h))
            return false;
        const bool hasRx = element.hasAttribute(QStringLiteral("rx"));
        const bool hasRy = element.hasAttribute(QStringLiteral("ry"));
        // -1 stands for a radius that is not given. Rounding below needs both radii at 0 or more,
        // so a negative radius leads to the plain outline as well.
        qreal rx = -1;
        qreal ry = -1;
        if (hasRx)
            shapeNumber(element, QStringLiteral("rx"), &rx); // a bad number counts as 0
        if (hasRy)
            shapeNumber(element, QStringLiteral("ry"), &ry);
        QString text;
        if (hasRx && hasRy && rx >= 0 && ry >= 0) {
            // Radii beyond half the side would make the outline cross itself.
            rx = qMax<qreal>(0, qMin(rx, w / 2));
            // The outer qMax covers a negative side: with h = -10, qMin gives at most -5 and the
            // radius becomes 0.
            ry = qMax<qreal>(0, qMin(ry, h / 2));
            // Each corner is a quadratic curve with the sharp corner as its control point. For x =
            // y = 0, w = 20, h = 10 and both radii 2, the top edge runs from 2,0 to 18,0, the
            // first curve bends around 20,0 to 20,2, and the last curve ends at 2,0 where the
            // outline began.
            text = QStringLiteral("M %1,%2 ").arg(x + rx).arg(y)
                + QStringLiteral("L %1,%2 ").arg(x + w - rx).arg(y)
                + QStringLiteral("Q %1,%2 %3,%4 ").arg(x + w).arg(y).arg(x + w).arg(y + ry)
                + QStringLiteral("L %1,%2 ").arg(x + w).arg(y + h - ry)
                + QStringLiteral("Q %1,%2 %3,%4 ").arg(x + w).arg(y + h).arg(x + w - rx).arg(y + h)
                + QStringLiteral("L %1,%2 ").arg(x + rx).arg(y + h)
                + QStringLiteral("Q %1,%2 %3,%4 ").arg(x).arg(y + h).arg(x).arg(y + h - ry)
                + QStringLiteral("L %1,%2 ").arg(x).arg(y + ry)
                + QStringLiteral("Q %1,%2 %3,%4 ").arg(x).arg(y).arg(x + rx).arg(y)
                + QStringLiteral("z");
        } else {
            // Three sides are drawn and the close draws the fourth: x = 1, y = 2, w = 3, h = 4
            // gives "M 1,2 H 4 V 6 H 1 z".
            text = QStringLiteral("M %1,%2 ").arg(x).arg(y) + QStringLiteral("H %1 ").arg(x + w)
                + QStringLiteral("V %1 ").arg(y + h) + QStringLiteral("H %1 ").arg(x)
                + QStringLiteral("z");
        }
        if (!loadPath(text, unit, dpi))
            return failWith(QStringLiteral("Fail to load path rect."));
    } else if (tag == QLatin1String("line")) {
        const qreal x1 = optionalNumber(element, QStringLiteral("x1"), QStringLiteral("line x1 is invalid."));
        const qreal y1 = optionalNumber(element, QStringLiteral("y1"), QStringLiteral("line y1 is invalid."));
        const qreal x2 = optionalNumber(element, QStringLiteral("x2"), QStringLiteral("line x2 is invalid."));
        const qreal y2 = optionalNumber(element, QStringLiteral("y2"), QStringLiteral("line y2 is invalid."));
        // Missing coordinates are 0 by now, so a line with only x2 = 5 runs from 0,0 to 5,0.
        const QString text = QStringLiteral("M %1,%2 L %3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
        if (!loadPath(text, unit, dpi))
            return failWith(QStringLiteral("Fail to load path line."));
    } else if (tag == QLatin1String("polyline") || tag == QLatin1String("polygon")) {
        const bool polygon = tag == QLatin1String("polygon");
        if (!element.hasAttribute(QStringLiteral("points")))
            return failWith(polygon ? QStringLiteral("Polygon has NOT attribute \"points\".")
                                    : QStringLiteral("Polyline has NOT attribute \"points\"."));
        QList<QPointF> points;
        const QString pointsText = element.attribute(QStringLiteral("points"));
        dropSpareRoom(element, QStringLiteral("points"), pointsText);
        // SVG_UNIT_NONE keeps the numbers as written, since the unit goes to loadPath with the
        // text built from them. Passing unit here too would convert the points before that text is
        // made.
        if (!getPoints(pointsText.trimmed(), &points, SVG_UNIT_NONE, dpi))
            return failWith(polygon ? QStringLiteral("Fail to get point polygon.")
                                    : QStringLiteral("Fail to get point polyline."));
        // One M is enough: in SVG path data the further pairs after a move are lines. Three points
        // of a polygon become "M 0,0 10,0 10,5 z". getPoints has refused an empty list, so the M
        // has at least one pair.
        QString text = QStringLiteral("M ");
        for (const QPointF &p : points)
            text += QStringLiteral("%1,%2 ").arg(p.x()).arg(p.y());
        if (polygon)
            text += QLatin1Char('z');
        if (!loadPath(text, unit, dpi))
            return failWith(polygon ? QStringLiteral("Fail to load path polygon.")
                                    : QStringLiteral("Fail to load path polyline."));
    } else if (tag == QLatin1String("use")) {
        // Only the presence of the reference is checked; no path data is loaded for this tag here.
        if (!hasHrefAttribute(element))
            return failWith(QStringLiteral("use has NOT attribute \"xlink:href\"."));
    }

    // Reached only when no branch has failed, so a failed call leaves the earlier node in place.
    m_node = element;
    return true;
}
