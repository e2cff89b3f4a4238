/*
 * Exercises SvgPath through small SVG snippets: each snippet is parsed into a DOM, turned into a
 * tree of records, and then queried or converted. The Document fixture holds both the DOM and the
 * records, and passes itself to SvgPath::resolveUse as the source of referenced content. Results
 * are mostly reduced to short text or compact JSON, so that one comparison covers ids, visibility
 * and geometry together. Some tests change the SysParam singleton, whose state outlives a single
 * test, so the settings they leave behind matter to the tests that run later.
 */
#include <QDomDocument>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>

#include "common/sysParam.h"
#include "svgLogCapture.h"
#include "transfer/svgPath.h"

namespace {

// A small stand-in for the document loader: records for every element, with
// display, stroke and transform attributes taken over.
SvgPath build(const QDomElement &e, ST_SVG_ELE_COM inherited)
{
    // Work on a copy of the parent's attributes; anything the element doesn't state itself stays
    // inherited.
    ST_SVG_ELE_COM c = inherited;
    // Display is switched off here but not on again, so display='inline' inside a hidden group
    // stays hidden. Content of defs gets records too, marked hidden, so that a use can find it.
    if (e.tagName() == QLatin1String("defs") || e.attribute(QStringLiteral("display")) == QLatin1String("none"))
        c.display = false;
    if (e.hasAttribute(QStringLiteral("stroke")))
        c.stroke.parse(e.attribute(QStringLiteral("stroke")));
    if (e.hasAttribute(QStringLiteral("transform")))
        c.transform.parse(e.attribute(QStringLiteral("transform")), SVG_UNIT_NONE, 90);
    SvgPath p;
    p.setNode(e, c, SVG_UNIT_NONE, 90);
    // setNode has to come first, because the children inherit what the record now holds. Each
    // child is built with its whole subtree before it is added.
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        p.addChild(build(child, p.getCommon()));
    return p;
}

// A parsed snippet with one record tree per top-level element. It is both the fixture and the
// object given to resolveUse, which is why the lookup and the expansion of a use live here.
struct Document {
    QDomDocument dom;
    QList<SvgPath> roots;

    explicit Document(const QString &body)
    {
        // The body needs no root or namespace declarations of its own. The final true turns on
        // namespace processing, which the xlink prefix relies on.
        dom.setContent(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">%1</svg>")
                           .arg(body),
                       true);
        // Top-level elements start from default attributes and keep document order, so tests can
        // pick them with roots.first() and roots.last().
        for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            roots << build(e, ST_SVG_ELE_COM());
    }

    // Searches the roots in document order and returns the first match. A failed search is
    // reported as a default record, so callers test for an empty id.
    SvgPath findPathById(const QString &id) const
    {
        for (const SvgPath &root : roots) {
            const SvgPath found = SvgPath::findById(root, id);
            if (!found.getId().isEmpty())
                return found;
        }
        return SvgPath();
    }

    // The loader's copy in small: the target built again in the use's
    // context and moved by the use's x and y.
    QList<SvgPath> expandUse(const SvgPath &use, int) const
    {
        // getHref is used directly as an id: for xlink:href='#p' the lookup needs "p", without the
        // hash sign.
        const SvgPath target = findPathById(use.getHref());
        // A use with an unknown target expands to nothing instead of failing; the "missing target"
        // row depends on this.
        if (target.getId().isEmpty())
            return QList<SvgPath>();
        // The context comes from the use, not from the place of the target. A path hidden inside
        // defs is therefore shown when a visible use refers to it, and a hidden use gives hidden
        // copies.
        ST_SVG_ELE_COM context = use.getCommon();
        context.transform.translate(use.getNode().attribute(QStringLiteral("x")).toDouble(),
                                    use.getNode().attribute(QStringLiteral("y")).toDouble());
        // Building from the node again, instead of copying the found record, drops what the target
        // inherited at its original place. The copy may itself hold uses, which still have to be
        // resolved.
        return QList<SvgPath>{build(target.getNode(), context)};
    }

    // Resolves the roots one by one and joins the results in document order, which is the order
    // the expected lists rely on.
    QList<SvgPath> resolved()
    {
        QList<SvgPath> out;
        for (const SvgPath &root : roots)
            out += SvgPath::resolveUse(root, *this);
        return out;
    }
};

QString boxText(const SvgPath &p)
{
    // b is read only after getBBox has succeeded. A record without geometry, such as an empty
    // group, gives "none".
    ST_SVG_BBOX b;
    if (!p.getBBox(&b))
        return QStringLiteral("none");
    // Values within 1e-9 of zero print as plain 0, so rounding noise and negative zero can't
    // change the text. Six significant digits hide smaller differences elsewhere.
    auto n = [](double v) { return QString::number(std::fabs(v) < 1e-9 ? 0.0 : v, 'g', 6); };
    return QStringLiteral("%1 %2 %3 %4").arg(n(b.minX), n(b.minY), n(b.maxX), n(b.maxY));
}

// Gives one "id:visibility:box" entry per record, for example "p:shown:3 4 13 14" for a 10 by 10
// path moved by 3 and 4.
QStringList summary(const QList<SvgPath> &paths)
{
    QStringList out;
    for (const SvgPath &p : paths)
        out << QStringLiteral("%1:%2:%3").arg(p.getId(), p.isDisplay() ? QStringLiteral("shown") : QStringLiteral("hidden"), boxText(p));
    return out;
}

// QJsonObject keeps its keys sorted, so equal records give equal bytes and tests can compare the
// arrays directly.
QByteArray json(const SvgPath &p)
{
    QJsonObject o;
    p.writeJson(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots as test functions; a slot with the _data suffix supplies the rows
// for the slot of the same name.
class TestSvgPath : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void dashPattern_data();
    void dashPattern();
    void visiblePaths();
    void findById();
    void resolveUse_data();
    void resolveUse();
    void cyclicUses_data();
    void cyclicUses();
    void expansionCapped();
    void deepNesting();
    void bboxRotated();
    void bboxAndTranslate();
    void previewElement();
    void jsonRoundTrip();
    void jsonDefaults();
    void strokeAndFillTests();
};

// Pins the state of a fresh record: displayed, stroke width 1, no colours, no geometry and no
// node. Compare jsonDefaults, where reading incomplete JSON gives other values.
void TestSvgPath::defaults()
{
    SvgPath p;
    QCOMPARE(p.getFillColor().name(), QStringLiteral("none"));
    QCOMPARE(p.getStrokeColor().name(), QStringLiteral("none"));
    QCOMPARE(p.getStrokeWidth(), 1.0);
    QVERIFY(p.getStrokeDash().isEmpty());
    QCOMPARE(p.getTransform(), SvgTransform());
    QVERIFY(p.isDisplay());
    QVERIFY(p.isEmpty());
    QVERIFY(p.getNode().isNull());
    QVERIFY(p.getId().isEmpty());
    QVERIFY(p.getHref().isEmpty());
    QVERIFY(p.getPathString().isEmpty());
}

void TestSvgPath::dashPattern_data()
{
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QList<qreal>>("pattern");

    // An odd number of values is repeated once to make dash and gap pairs: 5 becomes 5,5 and 5,3,2
    // becomes six values.
    QTest::newRow("one value") << "5" << QList<qreal>{5, 5};
    QTest::newRow("three values") << "5,3,2" << QList<qreal>{5, 3, 2, 5, 3, 2};
    QTest::newRow("blank after comma") << "5, 3" << QList<qreal>{5, 3};
    // Values are separated by commas alone. "5 3" is thus a single part that isn't a number, and
    // the pattern is empty, while a blank next to a comma does no harm.
    QTest::newRow("blank separated") << "5 3" << QList<qreal>();
    QTest::newRow("none") << "none" << QList<qreal>();
    QTest::newRow("empty") << "" << QList<qreal>();
    QTest::newRow("commas only") << ",," << QList<qreal>();
    // One unreadable part discards the whole pattern, including the valid 5 before it.
    QTest::newRow("bad part") << "5,x" << QList<qreal>();
}

void TestSvgPath::dashPattern()
{
    QFETCH(QString, dash);
    QFETCH(QList<qreal>, pattern);
    ST_SVG_ELE_COM c;
    c.strokeDash = dash;
    SvgPath p;
    p.setCommon(c);
    QCOMPARE(p.getDashPattern(SVG_UNIT_PX, 90), pattern);
    // Converted from px into the unit asked for.
    QList<qreal> inches;
    // At 90 px per inch, a dash of 5 px becomes 5 / 90, about 0.056 inches.
    for (qreal v : pattern)
        inches << v / 90;
    QCOMPARE(p.getDashPattern(SVG_UNIT_IN, 90), inches);
    // Read in the document unit and drawn through the record's transform.
    c.transform.rotate(30);
    // Rotation keeps lengths and the scale doubles them, so a pattern of 5,3 must come out as
    // 10,6.
    c.transform.scale(2);
    p.setCommon(c);
    QList<qreal> doubledMm;
    for (qreal v : pattern)
        doubledMm << 2 * v;
    // The source and target units are both mm, so the transform is the sole cause of a change in
    // length.
    const QList<qreal> mm = p.getDashPattern(SVG_UNIT_MM, 90, SVG_UNIT_MM);
    QCOMPARE(mm.size(), doubledMm.size());
    // Comparing single doubles lets QCOMPARE tolerate the rounding left by the rotation. The size
    // check above keeps the index valid for both lists.
    for (int i = 0; i < mm.size(); ++i)
        QCOMPARE(mm.at(i), doubledMm.at(i));
}

void TestSvgPath::visiblePaths()
{
    Document doc(QStringLiteral(
        "<g id='top'>"
        "  <path id='a' d='M 0 0 L 1 1'/>"
        "  <g id='hidden' display='none'><path id='b' d='M 0 0 L 2 2' display='inline'/></g>"
        "  <path id='c' d='M 0 0 L 3 3' display='none'/>"
        "</g>"));
    SysParam *param = SysParam::instance();
    // With this switch on, the returned records carry the width from SysParam, 0.25, instead of
    // their own.
    param->setEffectiveStrokeWidth(true);
    param->setStrokeWidth(0.25);

    QList<SvgPath> visible = SvgPath::getVisiblePaths(doc.roots.first());
    QStringList ids;
    for (const SvgPath &p : visible) {
        ids << p.getId();
        QCOMPARE(p.getStrokeWidth(), 0.25);
    }
    // Children first, parent after its descendants; hidden records left out
    // while their children are still visited (b inherits hidden from its group).
    QCOMPARE(ids, (QStringList{"a", "top"}));

    // With the switch off, the same tree gives the records' own width of 1.0 again, so the earlier
    // call didn't alter the tree itself.
    param->setEffectiveStrokeWidth(false);
    visible = SvgPath::getVisiblePaths(doc.roots.first());
    for (const SvgPath &p : visible)
        QCOMPARE(p.getStrokeWidth(), 1.0);
    // Puts the shared settings back to effective width on and width 1.0 for the tests that follow.
    param->setEffectiveStrokeWidth(true);
    param->setStrokeWidth(1.0);
}

void TestSvgPath::findById()
{
    Document doc(QStringLiteral("<g><g id='inner'><path id='deep' d='M 0 0 L 1 1'/></g></g>"));
    const SvgPath &root = doc.roots.first();
    QCOMPARE(SvgPath::findById(root, QStringLiteral("deep")).getId(), QStringLiteral("deep"));
    // The match comes back with its children, not as a bare record.
    QCOMPARE(SvgPath::findById(root, QStringLiteral("inner")).getChildren().size(), 1);
    QVERIFY(SvgPath::findById(root, QStringLiteral("nothing")).getId().isEmpty());
    QVERIFY(SvgPath::findById(root, QStringLiteral("nothing")).getNode().isNull());
    // An empty id finds the root itself when the root has none.
    QCOMPARE(SvgPath::findById(root, QString()).getChildren().size(), 1);
    // An empty id alone can't tell this match from a failed search, since both have one. The node
    // does: it is null when nothing was found.
    QVERIFY(!SvgPath::findById(root, QString()).getNode().isNull());
}

void TestSvgPath::resolveUse_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("result");

    // These records are hidden because build switches display off for defs. They still open each
    // result that uses this text, ahead of the copies made by the use.
    const QString defs = QStringLiteral(
        "<defs><path id='p' d='M 0 0 L 10 10'/>"
        "<g id='grp'><path id='g1' d='M 0 0 L 1 1'/><g id='empty'/><path id='g2' d='M 5 5 L 6 6'/></g></defs>");
    // Records without children are kept as they are (the empty group too);
    // a use adds only the referenced records that have geometry.
    QTest::newRow("path moved") << defs + "<use id='u' xlink:href='#p' x='3' y='4'/>"
                                << QStringList{"p:hidden:0 0 10 10", "g1:hidden:0 0 1 1", "empty:hidden:none", "g2:hidden:5 5 6 6",
                                               "p:shown:3 4 13 14"};
    QTest::newRow("svg2 href") << defs + "<use href='#p' x='3'/>"
                               << QStringList{"p:hidden:0 0 10 10", "g1:hidden:0 0 1 1", "empty:hidden:none", "g2:hidden:5 5 6 6",
                                              "p:shown:3 0 13 10"};
    // The copy of the group is flattened to its drawable records: g1 moves from 0..1 to 1..2 in x,
    // and the nested empty group is dropped.
    QTest::newRow("group") << defs + "<use xlink:href='#grp' x='1'/>"
                           << QStringList{"p:hidden:0 0 10 10", "g1:hidden:0 0 1 1", "empty:hidden:none", "g2:hidden:5 5 6 6",
                                          "g1:shown:1 0 2 1", "g2:shown:6 5 7 6"};
    QTest::newRow("hidden use") << defs + "<use xlink:href='#grp' display='none'/>"
                                << QStringList{"p:hidden:0 0 10 10", "g1:hidden:0 0 1 1", "empty:hidden:none", "g2:hidden:5 5 6 6",
                                               "g1:hidden:0 0 1 1", "g2:hidden:5 5 6 6"};
    // The second use refers to another use, so the offsets add up: y='2' from the outer one and
    // x='1' from u1 move p from 0 0 10 10 to 1 2 11 12.
    QTest::newRow("use of use") << defs + "<use id='u1' xlink:href='#p' x='1'/><use xlink:href='#u1' y='2'/>"
                                << QStringList{"p:hidden:0 0 10 10", "g1:hidden:0 0 1 1", "empty:hidden:none", "g2:hidden:5 5 6 6",
                                               "p:shown:1 0 11 10", "p:shown:1 2 11 12"};
    QTest::newRow("missing target") << "<path id='p' d='M 0 0 L 1 1'/><use xlink:href='#nothing'/>"
                                    << QStringList{"p:shown:0 0 1 1"};
}

void TestSvgPath::resolveUse()
{
    QFETCH(QString, body);
    QFETCH(QStringList, result);
    Document doc(body);
    QCOMPARE(summary(doc.resolved()), result);
}

void TestSvgPath::cyclicUses_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("result");

    // A use that leads back to itself gives no geometry and leaves no record of its own in the
    // result.
    QTest::newRow("self") << "<use id='u' xlink:href='#u'/>" << QStringList();
    // A use of its own enclosing group is expanded once, which gives the copy at x = 5. The same
    // use met again inside that copy is dropped.
    QTest::newRow("ancestor") << "<g id='g'><path id='p' d='M 0 0 L 1 1'/><use xlink:href='#g' x='5'/></g>"
                              << QStringList{"p:shown:0 0 1 1", "p:shown:5 0 6 1"};
    QTest::newRow("two-cycle") << "<use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/>" << QStringList();
    // Root ga gives its own p, and another by way of gb back to ga, before the repeated reference
    // to gb is dropped. Root gb gives one p through ga, which makes three.
    QTest::newRow("cycle through groups")
        << "<g id='ga'><path id='p' d='M 0 0 L 1 1'/><use xlink:href='#gb'/></g>"
           "<g id='gb'><use xlink:href='#ga'/></g>"
        << QStringList{"p:shown:0 0 1 1", "p:shown:0 0 1 1", "p:shown:0 0 1 1"};
}

void TestSvgPath::cyclicUses()
{
    QFETCH(QString, body);
    QFETCH(QStringList, result);
    // The capture has to exist before the uses are resolved, or the message about the dropped
    // reference would be missed.
    SvgLogCapture log;
    Document doc(body);
    QCOMPARE(summary(doc.resolved()), result);
    // The message continues after the fixed prefix, so each captured line is tested by its start,
    // and one match is enough.
    bool logged = false;
    for (const QString &m : log.messages())
        logged = logged || m.startsWith(QStringLiteral("Recursive use reference dropped: "));
    QVERIFY(logged);
}

void TestSvgPath::expansionCapped()
{
    // Ten uses per level, nine levels deep: 10^9 copies if nothing stops it.
    QString body = QStringLiteral("<defs><path id='l0' d='M 0 0 L 1 1'/>");
    for (int level = 1; level <= 9; ++level) {
        body += QStringLiteral("<g id='l%1'>").arg(level);
        for (int i = 0; i < 10; ++i)
            body += QStringLiteral("<use xlink:href='#l%1'/>").arg(level - 1);
        body += QStringLiteral("</g>");
    }
    body += QStringLiteral("</defs><use xlink:href='#l9'/>");
    SvgLogCapture log;
    Document doc(body);
    // Started after the document is built, so that the limit applies to resolving the uses and not
    // to parsing.
    QElapsedTimer timer;
    timer.start();
    const QList<SvgPath> out = doc.resolved();
    // The upper bound shows that expansion stopped. The lower one shows that what had been
    // expanded by then was kept instead of thrown away.
    QVERIFY(out.size() <= SVG_MAX_USE_EXPANSION);
    QVERIFY(out.size() > 1000);
    QVERIFY(log.contains(QStringLiteral("Use references expand too far; the rest is dropped.")));
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed()))); // hang guard

    // Records that no use expands cost nothing.
    SvgPath big;
    // The first child of defs is the plain path l0. More copies of it than the limit allows must
    // all come through, since the limit counts expansion and not output.
    for (int i = 0; i < SVG_MAX_USE_EXPANSION + 10; ++i)
        big.addChild(doc.roots.first().getChildren().first());
    QCOMPARE(SvgPath::resolveUse(big, doc).size(), SVG_MAX_USE_EXPANSION + 10);

    // A budget shared between calls is used up once.
    int budget = 10;
    QVERIFY(SvgPath::resolveUse(doc.roots.last(), doc, &budget).size() <= 10);
    QVERIFY(budget <= 0);
    QVERIFY(SvgPath::resolveUse(doc.roots.last(), doc, &budget).isEmpty());
}

void TestSvgPath::deepNesting()
{
    SvgPath leaf;
    QVERIFY(leaf.loadPath(QStringLiteral("M 0 0 L 1 1"), SVG_UNIT_NONE, 90));
    SvgPath tree = leaf;
    // Each pass wraps the tree in a new parent, leaving the leaf 10000 levels below the root.
    for (int i = 0; i < 10000; ++i) {
        SvgPath parent;
        parent.addChild(tree);
        tree = parent;
    }
    SvgLogCapture log;
    const QList<SvgPath> visible = SvgPath::getVisiblePaths(tree);
    // The root counts as depth 0 and the record at the maximum depth is still visited, hence the
    // extra one. The empty parents count as visible too.
    QCOMPARE(visible.size(), SVG_MAX_NESTING_DEPTH + 1);
    QVERIFY(log.contains(QStringLiteral("Nesting too deep; element skipped.")));
    QVERIFY(SvgPath::findById(tree, QStringLiteral("x")).getId().isEmpty());
    // The leaf is the one record without children and would be kept if it were reached. It lies
    // beyond the depth limit, so the result is empty.
    const QList<SvgPath> resolved = SvgPath::resolveUseWith(
        tree, [](const SvgPath &, int) { return QList<SvgPath>(); });
    QVERIFY(resolved.isEmpty());
}

void TestSvgPath::bboxRotated()
{
    // Corners of the element box are rotated, not the exact curve extremes.
    Document doc(QStringLiteral("<circle r='5' transform='rotate(45)'/>"));
    const SvgPath &circle = doc.roots.first();
    ST_SVG_BBOX b;
    QVERIFY(circle.getBBox(&b));
    // The circle's box has its corners at 5 units in x and y. Turned by 45 degrees, corner (5, 5)
    // lands at a distance of 5 * sqrt(2), about 7.07, on an axis, while the circle itself reaches
    // just 5.
    const double d = 5 * std::sqrt(2.0);
    QVERIFY(std::fabs(b.maxX - d) < 1e-9 && std::fabs(b.minX + d) < 1e-9);
    QVERIFY(std::fabs(b.maxY - d) < 1e-9 && std::fabs(b.minY + d) < 1e-9);
}

void TestSvgPath::bboxAndTranslate()
{
    SvgLogCapture log;
    SvgPath empty;
    // Filled beforehand to show that a failing getBBox leaves the caller's value alone: maxY is
    // still 4 afterwards.
    ST_SVG_BBOX b{1, 2, 3, 4};
    QVERIFY(!empty.getBBox(&b));
    QCOMPARE(b.maxY, 4.0);
    QVERIFY(log.contains(QString()));
    empty.translate(5, 5);
    QVERIFY(empty.isEmpty());

    Document doc(QStringLiteral("<path d='M 10 10 Q 20 0 30 10' transform='translate(100 0) scale(2)'/>"));
    SvgPath p = doc.roots.first();
    // The curve peaks at y = 5, halfway to its control point at 0, so its own box is 10 5 30 10.
    // Scaling by 2 and moving by 100 in x gives 120 10 160 20.
    QCOMPARE(boxText(p), QStringLiteral("120 10 160 20"));
    p.translate(1, 2); // in the record's own coordinates
    // The shift of 1,2 passes through the scale and shows up as 2,4 in the box. The path string
    // below has moved by 1,2, so the coordinates themselves were changed.
    QCOMPARE(boxText(p), QStringLiteral("122 14 162 24"));
    QCOMPARE(p.getPathString(), QStringLiteral("M 11,12 Q 21,2 31,12"));

    // An element without a box fails the record's box.
    QJsonObject broken;
    broken.insert(QStringLiteral("PathElementList"),
                  QJsonArray{QJsonObject{{"PathElement_Type", 1}}, QJsonObject{{"PathElement_Type", 42}}});
    SvgPath bad;
    bad.readJson(broken);
    QVERIFY(!bad.getBBox(&b));
}

void TestSvgPath::previewElement()
{
    Document doc(QStringLiteral("<path d='M 0 0 L 1234567 2' stroke='red'/>"));
    SvgPath p = doc.roots.first();
    ST_SVG_ELE_COM c = p.getCommon();
    // Has more digits than are written: numbers in the element keep six significant digits, as the
    // large x in the path also shows.
    c.strokeWidth = 0.123456789;
    c.strokeDash = QStringLiteral("5,3");
    c.display = false;
    p.setCommon(c);
    QDomDocument out;
    const QDomElement e = p.createDomElement(out);
    QCOMPARE(e.tagName(), QStringLiteral("path"));
    QCOMPARE(e.attribute(QStringLiteral("fill")), QStringLiteral("none"));
    QCOMPARE(e.attribute(QStringLiteral("stroke")), QStringLiteral("#ff0000"));
    QCOMPARE(e.attribute(QStringLiteral("stroke-width")), QStringLiteral("0.123457"));
    QCOMPARE(e.attribute(QStringLiteral("stroke-dasharray")), QStringLiteral("5,3"));
    QCOMPARE(e.attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,1,0,0)"));
    QCOMPARE(e.attribute(QStringLiteral("vector-effect")), QStringLiteral("non-scaling-stroke"));
    QCOMPARE(e.attribute(QStringLiteral("d")), QStringLiteral("M 0,0 L 1.23457e+06,2"));
    QCOMPARE(e.attribute(QStringLiteral("display")), QStringLiteral("false"));
    // The eight attributes checked above are the complete set, so adding one to createDomElement
    // means updating this count.
    QCOMPARE(e.attributes().count(), 8);
}

void TestSvgPath::jsonRoundTrip()
{
    // Mixes line, curve, arc and close commands with a transform that both rotates and scales, so
    // that a value lost on the way to JSON and back shows up.
    Document doc(QStringLiteral(
        "<path d='M 0 0 H 5 V 5 Q 1 2 3 4 T 5 6 C 1 2 3 4 5 6 S 7 8 9 1e6 A 5 3 30 1 0 20 -4 Z' "
        "stroke='#123456' transform='matrix(0.5 1 -1 0.5 3 4)'/>"));
    SvgPath p = doc.roots.first();
    ST_SVG_ELE_COM c = p.getCommon();
    // build takes over just display, stroke and transform, so fill and dash are set on the record
    // directly.
    c.fill.parse(QStringLiteral("blue"));
    c.strokeDash = QStringLiteral("1,2");
    p.setCommon(c);

    const QByteArray first = json(p);
    SvgPath read;
    read.readJson(QJsonDocument::fromJson(first).object());
    const QByteArray second = json(read);
    QCOMPARE(second, first);
    // A second trip, starting from JSON that was itself written from a read record, shows that the
    // text no longer drifts.
    SvgPath again;
    again.readJson(QJsonDocument::fromJson(second).object());
    QCOMPARE(json(again), first);
    QCOMPARE(read.getPathString(), p.getPathString());
    QCOMPARE(boxText(read), boxText(p));

    const QJsonObject obj = QJsonDocument::fromJson(first).object();
    const QJsonObject common = obj.value(QStringLiteral("Common")).toObject();
    // keys() returns the names in sorted order, so the list must be kept sorted when a field is
    // added.
    QCOMPARE(common.keys(), (QStringList{"Common_Display", "Common_Fill", "Common_Stroke", "Common_StrokeDash",
                                         "Common_StrokeWidth", "Common_Transform"}));
    QCOMPARE(obj.value(QStringLiteral("PathElementList")).toArray().size(), p.getElements().size());

    // A record read from JSON has no node.
    QVERIFY(read.getNode().isNull());
    QVERIFY(read.getId().isEmpty());
    QVERIFY(read.getHref().isEmpty());
    // A stroke counts even without a node, so records loaded from JSON can still be processed.
    QVERIFY(read.isStroke());
}

void TestSvgPath::jsonDefaults()
{
    SvgPath p;
    p.readJson(QJsonDocument::fromJson(R"({"Common":{"Common_StrokeWidth":0}})").object());
    // A missing display flag reads as false, although a new record is displayed. A width of 0
    // falls back to 1.0, as does the negative width further down.
    QVERIFY(!p.isDisplay());
    QCOMPARE(p.getStrokeWidth(), 1.0);
    QVERIFY(!p.getFillColor().isValid());
    QVERIFY(p.getStrokeDash().isEmpty());
    // A missing transform reads as all zeros, not as the identity, so each point is mapped to the
    // origin.
    QCOMPARE(p.getTransform().map(QPointF(3, 4)), QPointF(0, 0));
    QVERIFY(p.isEmpty());

    ST_SVG_ELE_COM c;
    c.readJson(QJsonDocument::fromJson(R"({"Common_StrokeWidth":-2,"Common_Display":true,
        "Common_Stroke":{"Color":"#00ff00"}})").object());
    QCOMPARE(c.strokeWidth, 1.0);
    QVERIFY(c.display);
    QCOMPARE(c.stroke.name(), QStringLiteral("#00ff00"));

    // Elements are appended to what the record holds.
    QJsonObject obj;
    p.loadPath(QStringLiteral("M 1 1 L 2 2"), SVG_UNIT_NONE, 90);
    p.writeJson(obj);
    p.readJson(obj);
    // The two loaded elements are written out and then read back into the same record, which makes
    // four. Use a fresh record to get an exact copy.
    QCOMPARE(p.getElements().size(), 4);
}

void TestSvgPath::strokeAndFillTests()
{
    Document doc(QStringLiteral("<path id='p' d='M 0 0 L 1 1' stroke='white'/>"
                                "<use xlink:href='#p'/>"));
    SvgPath p = doc.roots.first();
    QVERIFY(!p.isStroke()); // white is not processed

    ST_SVG_ELE_COM c = p.getCommon();
    c.stroke.parse(QStringLiteral("red"));
    c.fill.parse(QStringLiteral("blue"));
    p.setCommon(c);
    QVERIFY(p.isStroke());
    // A fill colour isn't enough: the global switch must be on as well. It is left on for whatever
    // runs next.
    SysParam::instance()->setEffectiveFill(false);
    QVERIFY(!p.isFill());
    SysParam::instance()->setEffectiveFill(true);
    QVERIFY(p.isFill());

    SvgPath use = doc.roots.last();
    // The use gets the same red and blue that made p pass both tests, so the refusal comes from
    // the element and not from its colours.
    use.setCommon(c);
    QVERIFY(!use.isStroke());
    QVERIFY(!use.isFill());
}

// Runs the tests without creating an application object. The moc include that follows is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestSvgPath)
#include "tst_svgPath.moc"
