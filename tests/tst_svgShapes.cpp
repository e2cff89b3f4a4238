/*
 * Checks how SvgPath turns SVG shape elements into paths. A snippet is parsed into a DOM element
 * and passed to setNode, and the resulting path text is compared with that of a second SvgPath
 * loaded from hand-written path data. Because both sides go through getPathString, spacing and
 * separators in the expected data don't matter. Further tests cover unit conversion, inherited
 * paint attributes, references made by use elements, and the point list parser called directly.
 */
#include <QDomDocument>
#include <QtTest>

#include "svgLogCapture.h"
#include "transfer/svgPath.h"

namespace {

// Holds the tree that the element returned by element() belongs to. The next call replaces it, so
// finish with one element before asking for another.
QDomDocument g_doc;

// Returns the first element of the snippet, or a null element if the XML can't be parsed. The root
// around it declares the xlink prefix, which a namespace-aware parser needs in order to resolve
// xlink:href.
QDomElement element(const QString &snippet, bool namespaces = true)
{
    const QString xml = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\">%1</svg>")
                            .arg(snippet);
    g_doc = QDomDocument();
    if (!g_doc.setContent(xml, namespaces))
        return QDomElement();
    return g_doc.documentElement().firstChildElement();
}

} // namespace

// Rows are paired with tests by name, so shapes_data() feeds shapes().
class TestSvgShapes : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void unitConvertedOnce();
    void blackStroke();
    void useReference_data();
    void useReference();
    void points_data();
    void points();
};

void TestSvgShapes::shapes_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("result");
    // Empty means that no path elements are expected, which can go with success as well as
    // failure.
    QTest::addColumn<QString>("built"); // the path text the shape must amount to
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("path") << "<path d=' M 1 2 L 3 4 '/>" << true << "M 1 2 L 3 4" << QStringList();
    QTest::newRow("path without d") << "<path/>" << false << "" << QStringList{"Path has NOT attribute \"d\"."};
    // The call fails, but the part read before the error stays in the path.
    QTest::newRow("path bad d") << "<path d='M 0 0 10'/>" << false << "M 0 0"
                                << QStringList{"Fail to load path attribute \"d\"."};
    // Four quarter arcs, starting at the leftmost point, cx-r = 10-5 = 5, and passing through the
    // largest y, 20+5 = 25, first.
    QTest::newRow("circle") << "<circle cx='10' cy='20' r='5'/>" << true
                            << "M 5,20 A 5,5 0 0 0 10,25 A 5,5 0 0 0 15,20 A 5,5 0 0 0 10,15 A 5,5 0 0 0 5,20 z"
                            << QStringList();
    // A missing centre coordinate is logged and counts as 0, and the circle is still built. The
    // radius has no such default: without a usable r the element fails.
    QTest::newRow("circle at origin") << "<circle r='5'/>" << true
                                      << "M -5,0 A 5,5 0 0 0 0,5 A 5,5 0 0 0 5,0 A 5,5 0 0 0 0,-5 A 5,5 0 0 0 -5,0 z"
                                      << QStringList{"Circle cx is invalid.", "Circle cy is invalid"};
    // Attribute values must be plain numbers, so a unit suffix makes them invalid.
    QTest::newRow("circle r with unit") << "<circle r='5mm'/>" << false << "" << QStringList{"Circle r is invalid"};
    QTest::newRow("circle without r") << "<circle cx='1'/>" << false << "" << QStringList{"Circle has NOT attribute \"r\"."};
    // Six significant digits: 1999999 and 2000001 are both written 2e+06.
    QTest::newRow("circle far out") << "<circle cx='2000000' r='1'/>" << true
                                    << "M 2e+06,0 A 1,1 0 0 0 2e+06,1 A 1,1 0 0 0 2e+06,0 A 1,1 0 0 0 2e+06,-1 A 1,1 0 0 0 2e+06,0 z"
                                    << QStringList();
    QTest::newRow("circle 6 digits") << "<circle cx='12.3456789' r='1'/>" << true
                                     << "M 11.3457,0 A 1,1 0 0 0 12.3457,1 A 1,1 0 0 0 13.3457,0 A 1,1 0 0 0 12.3457,-1 A 1,1 0 0 0 11.3457,0 z"
                                     << QStringList();
    QTest::newRow("ellipse") << "<ellipse cx='10' cy='10' rx='4' ry='2'/>" << true
                             << "M 6,10 A 4,2 0 0 0 10,12 A 4,2 0 0 0 14,10 A 4,2 0 0 0 10,8 A 4,2 0 0 0 6,10 z"
                             << QStringList();
    // Both radii are required; one isn't taken from the other.
    QTest::newRow("ellipse without ry") << "<ellipse rx='4'/>" << false << ""
                                        << QStringList{"Ellipse has NOT attribute \"rx\" or \"ry\"."};
    QTest::newRow("ellipse bad rx") << "<ellipse rx='a' ry='2'/>" << false << ""
                                    << QStringList{"Ellipse cx is invalid.", "Ellipse cy is invalid.", "Ellipse rx is invalid."};
    QTest::newRow("ellipse bad ry") << "<ellipse rx='1' ry='2%'/>" << false << "" << QStringList{"Ellipse ry is invalid."};
    // Without corner radii the outline uses H and V: right edge 1+10 = 11, bottom edge 2+8 = 10.
    QTest::newRow("rect") << "<rect x='1' y='2' width='10' height='8'/>" << true << "M 1,2 H 11 V 10 H 1 z" << QStringList();
    // A corner is one quadratic curve with the rectangle's corner as control point. The straight
    // edges stop one radius short: 10-2 = 8 across and 8-3 = 5 down.
    QTest::newRow("rect rounded") << "<rect x='0' y='0' width='10' height='8' rx='2' ry='3'/>" << true
                                  << "M 2,0 L 8,0 Q 10,0 10,3 L 10,5 Q 10,8 8,8 L 2,8 Q 0,8 0,5 L 0,3 Q 0,0 2,0 z"
                                  << QStringList();
    // Rounding needs both rx and ry, and neither may be negative. Otherwise the corners stay
    // square, as this row and the next two show.
    QTest::newRow("rect rx only") << "<rect width='10' height='8' rx='2'/>" << true << "M 0,0 H 10 V 8 H 0 z"
                                  << QStringList{"Rect x is invalid.", "Rect y is invalid."};
    QTest::newRow("rect ry only") << "<rect width='10' height='8' ry='2'/>" << true << "M 0,0 H 10 V 8 H 0 z" << QStringList();
    QTest::newRow("rect negative rx") << "<rect width='10' height='8' rx='-1' ry='2'/>" << true << "M 0,0 H 10 V 8 H 0 z" << QStringList();
    // A radius is limited to half the side, here 8 to 5. The edges shrink to zero length but are
    // still written as L elements.
    QTest::newRow("rect radii limited") << "<rect width='10' height='10' rx='8' ry='8'/>" << true
                                        << "M 5,0 L 5,0 Q 10,0 10,5 L 10,5 Q 10,10 5,10 L 5,10 Q 0,10 0,5 L 0,5 Q 0,0 5,0 z"
                                        << QStringList();
    // The two radii are limited separately: rx = 3 fits into 20/2, while ry = 9 is cut to 4/2 = 2.
    QTest::newRow("rect radii limited apart") << "<rect width='20' height='4' rx='3' ry='9'/>" << true
                                              << "M 3,0 L 17,0 Q 20,0 20,2 L 20,2 Q 20,4 17,4 L 3,4 Q 0,4 0,2 L 0,2 Q 0,0 3,0 z"
                                              << QStringList();
    // An unreadable rx counts as 0, not as missing, so the rounded form is still used and ry keeps
    // its value. Two zero radii take that form as well, with curves of no extent at the corners.
    QTest::newRow("rect bad rx") << "<rect width='10' height='8' rx='abc' ry='3'/>" << true
                                 << "M 0,0 L 10,0 Q 10,0 10,3 L 10,5 Q 10,8 10,8 L 0,8 Q 0,8 0,5 L 0,3 Q 0,0 0,0 z"
                                 << QStringList();
    QTest::newRow("rect zero radii") << "<rect width='10' height='8' rx='0' ry='0'/>" << true
                                     << "M 0,0 L 10,0 Q 10,0 10,0 L 10,8 Q 10,8 10,8 L 0,8 Q 0,8 0,8 L 0,0 Q 0,0 0,0 z"
                                     << QStringList();
    QTest::newRow("rect without height") << "<rect width='10'/>" << false << ""
                                         << QStringList{"Rect has NOT attribute \"width\" or \"height\"."};
    QTest::newRow("rect bad width") << "<rect width='10px' height='2'/>" << false << "" << QStringList{"Rect width is invalid."};
    QTest::newRow("rect bad height") << "<rect width='10' height=''/>" << false << "" << QStringList{"Rect height is invalid."};
    QTest::newRow("line") << "<line x1='0' y1='0' x2='10' y2='10'/>" << true << "M 0,0 L 10,10" << QStringList();
    // All four coordinates fall back to 0, each with its own message, and the line of no length
    // counts as success.
    QTest::newRow("empty line") << "<line/>" << true << "M 0,0 L 0,0"
                                << QStringList{"line x1 is invalid.", "line y1 is invalid.", "line x2 is invalid.", "line y2 is invalid."};
    // The points become one M followed by implicit lines. A polygon differs by the closing z.
    QTest::newRow("polyline") << "<polyline points='0,0 10,0 10,10'/>" << true << "M 0,0 10,0 10,10 " << QStringList();
    QTest::newRow("polygon") << "<polygon points=' 0,0 10,0 10,10 '/>" << true << "M 0,0 10,0 10,10 z" << QStringList();
    QTest::newRow("polyline no points") << "<polyline/>" << false << "" << QStringList{"Polyline has NOT attribute \"points\"."};
    QTest::newRow("polygon no points") << "<polygon/>" << false << "" << QStringList{"Polygon has NOT attribute \"points\"."};
    // One bad entry rejects the whole shape, leaving no elements from the points before it. Two
    // messages are expected, one from the point parser and one from the shape.
    QTest::newRow("polyline odd") << "<polyline points='0,0 10'/>" << false << ""
                                  << QStringList{"XY count is weird.", "Fail to get point polyline."};
    QTest::newRow("polygon bad") << "<polygon points='0,0 a,1'/>" << false << ""
                                 << QStringList{"X value is invalid.", "Fail to get point polygon."};
    // An element that isn't a known shape succeeds with an empty path, and its children aren't
    // read into it. Tag names are case-sensitive, so PATH is treated the same way.
    QTest::newRow("group") << "<g fill='red'><path d='M 0 0 L 1 1'/></g>" << true << "" << QStringList();
    QTest::newRow("capital tag") << "<PATH d='M 0 0 L 1 1'/>" << true << "" << QStringList();
}

void TestSvgShapes::shapes()
{
    QFETCH(QString, xml);
    QFETCH(bool, result);
    QFETCH(QString, built);
    QFETCH(QStringList, messages);

    const QDomElement e = element(xml);
    // Stops on a snippet that didn't parse, which could otherwise pass as an element without a
    // path.
    QVERIFY(!e.isNull());
    SvgLogCapture log;
    SvgPath path;
    QCOMPARE(path.setNode(e, ST_SVG_ELE_COM(), SVG_UNIT_NONE, 90), result);
    for (const QString &m : messages)
        QVERIFY2(log.contains(m), qPrintable(m + QStringLiteral(" not in: ") + log.messages().join(QLatin1Char('|'))));
    // The node is kept on success and stays null after a failure, even if some elements were read.
    QCOMPARE(path.getNode().isNull(), !result);

    SvgPath expected;
    if (!built.isEmpty())
        QVERIFY(expected.loadPath(built, SVG_UNIT_NONE, 90));
    QCOMPARE(path.getPathString(), expected.getPathString());
}

void TestSvgShapes::unitConvertedOnce()
{
    SvgPath path;
    // Shapes are built through path text, so there are two places where a unit could be applied.
    // At 90 dpi the x of 1 inch must give 90; converted twice it would be 8100.
    QVERIFY(path.setNode(element(QStringLiteral("<polyline points='1,2 3,4'/>")), ST_SVG_ELE_COM(), SVG_UNIT_IN, 90));
    QCOMPARE(path.getPathString(), QStringLiteral("M 90,180 L 270,360"));
    // The same object is used again, so this also shows that setNode replaces the earlier
    // elements.
    QVERIFY(path.setNode(element(QStringLiteral("<rect width='1' height='2'/>")), ST_SVG_ELE_COM(), SVG_UNIT_IN, 10));
    QCOMPARE(path.getPathString(), QStringLiteral("M 0,0 H 10 V 20 H 0 Z"));
}

void TestSvgShapes::blackStroke()
{
    ST_SVG_ELE_COM common;
    // The stroke is deliberately left unset here, while fill and width are given. The width must
    // come through unchanged.
    common.fill.parse(QStringLiteral("blue"));
    common.strokeWidth = 3;
    SvgPath path;
    // Even a failing element gets the attributes and the black stroke.
    QVERIFY(!path.setNode(element(QStringLiteral("<path/>")), common, SVG_UNIT_NONE, 90));
    QCOMPARE(path.getStrokeColor().name(), QStringLiteral("#000000"));
    QCOMPARE(path.getFillColor().name(), QStringLiteral("#0000ff"));
    QCOMPARE(path.getStrokeWidth(), 3.0);

    // A stroke that is given takes precedence over the black default.
    common.stroke.parse(QStringLiteral("red"));
    QVERIFY(path.setNode(element(QStringLiteral("<path d='M0 0 1 1'/>")), common, SVG_UNIT_NONE, 90));
    QCOMPARE(path.getStrokeColor().name(), QStringLiteral("#ff0000"));
}

void TestSvgShapes::useReference_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("namespaces");
    QTest::addColumn<bool>("result");
    // The expected reference has no hash signs; the row with "#b#" shows that a trailing one goes
    // too.
    QTest::addColumn<QString>("href");

    QTest::newRow("xlink:href") << "<use xlink:href='#a'/>" << true << true << "a";
    // Without namespace processing, "xlink:href" is one plain attribute name instead of a prefix
    // and a local name. The lookup has to work in both modes.
    QTest::newRow("xlink:href no namespaces") << "<use xlink:href='#a'/>" << false << true << "a";
    QTest::newRow("href") << "<use href='#b'/>" << true << true << "b";
    QTest::newRow("href no namespaces") << "<use href='#b#'/>" << false << true << "b";
    QTest::newRow("href wins") << "<use href='#b' xlink:href='#a'/>" << true << true << "b";
    QTest::newRow("none") << "<use x='1'/>" << true << false << "";
}

void TestSvgShapes::useReference()
{
    QFETCH(QString, xml);
    QFETCH(bool, namespaces);
    QFETCH(bool, result);
    QFETCH(QString, href);

    SvgLogCapture log;
    SvgPath path;
    QCOMPARE(path.setNode(element(xml, namespaces), ST_SVG_ELE_COM(), SVG_UNIT_NONE, 90), result);
    // A use element yields a reference and no geometry of its own, so the path is empty on success
    // too.
    QVERIFY(path.isEmpty());
    if (result)
        QCOMPARE(path.getHref(), href);
    else
        QVERIFY(log.contains(QStringLiteral("use has NOT attribute \"xlink:href\".")));
}

void TestSvgShapes::points_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    // Number of points left after the call, also when it fails.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");

    QTest::newRow("pairs") << "0,0 10,0\n10,10\t5 5" << true << 4 << "";
    // An odd number of values is rejected before any pair is stored. A bad value is found during
    // reading, so the pairs before it remain, as the next row shows with a count of 1.
    QTest::newRow("odd") << "0,0 10" << false << 0 << "XY count is weird.";
    QTest::newRow("bad x") << "0,0 a,1" << false << 1 << "X value is invalid.";
    QTest::newRow("bad y") << "0,b" << false << 0 << "Y value is invalid.";
    QTest::newRow("empty") << "" << false << 0 << "Point Length is 0.";
    // Unlike path data, a minus sign doesn't start a new number here, so "10-20" is a single
    // unreadable value.
    QTest::newRow("minus not split") << "10-20,5" << false << 0 << "X value is invalid.";
}

void TestSvgShapes::points()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(int, count);
    QFETCH(QString, message);

    SvgLogCapture log;
    // The old point must be gone in each row, including those that fail: a count of 0 shows that
    // the list is emptied first.
    QList<QPointF> pts{QPointF(9, 9)};
    // At 25.4 dpi a millimetre is one pixel. The row checks how many points are read, not their
    // positions.
    QCOMPARE(SvgPath::getPoints(text, &pts, SVG_UNIT_MM, 25.4), result);
    QCOMPARE(pts.size(), count);
    if (!message.isEmpty())
        QVERIFY(log.contains(message));
}

QTEST_APPLESS_MAIN(TestSvgShapes)
#include "tst_svgShapes.moc"
