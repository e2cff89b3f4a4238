/*
 * Checks the conversion of DXF text into SVG, from pairing code and value lines up to the finished
 * file. Small drawings are written as token strings, turned into a document by documentOf and then
 * judged in one of three ways: by the document's fields, by the points entityToPoints returns, or
 * by the SVG that svgOf reads back as XML. Files from the data directory and temporary files go
 * through convertToSvg instead. Rows from the _data functions feed the test function of the same
 * name, and the texts logged during a row are kept in m_log and form part of the expected result.
 */
#include "svgLogCapture.h"
#include "testSupport.h"
#include "transfer/dxfParser.h"
#include "transfer/pathElement.h"
#include "transfer/svgParser.h"
#include "transfer/svgPath.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// "code value code value ..." separated by white space.
QStringList tokens(const QString &text)
{
    // Runs of white space count as one separator and empty parts are dropped, so this notation
    // cannot express an empty value or a value with a space in it. Tests that need those pass a
    // QStringList or write a file.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Runs the reading steps in the order they depend on each other: lines to groups, groups to
// sections, sections to the document. No file is involved, so line ends and text encoding play no
// part here. A failed conversion only prints a warning and carries on; the caller then notices it
// by a document that lacks what it expects.
ST_DXF_DOCUMENT documentOf(const QStringList &lines)
{
    DxfParser parser;
    QList<ST_DXF_GROUP> groups;
    if (!parser.parseGroups(lines, groups))
        qWarning("groups did not convert");
    QList<QList<ST_DXF_GROUP>> sections;
    parser.splitSections(groups, sections);
    ST_DXF_DOCUMENT document;
    parser.parseSections(sections, document);
    return document;
}

ST_DXF_DOCUMENT documentOf(const QString &text)
{
    return documentOf(tokens(text));
}

// Wraps the body in the smallest drawing that has an ENTITIES section. The body must itself be
// whole code and value pairs, since one token too many would shift every pair after it.
QString entitiesSection(const QString &body)
{
    return QStringLiteral("0 SECTION 2 ENTITIES %1 0 ENDSEC 0 EOF").arg(body);
}

// Both attributes are kept as text so that tests can compare the exact digits written. An empty d
// stands for a path that draws nothing.
struct SvgPathOut {
    QString stroke;
    QString d;
};

// The drawn flag is what writeSvg returned and text is its raw output. The viewBox and paths are
// filled in only when that output parses as XML.
struct SvgOut {
    bool drawn = false;
    QByteArray text;
    QString viewBox;
    QList<SvgPathOut> paths;
};

// Writes the document and reads the result back through an XML parser, so a test sees what a
// reader of the file would see. Paths keep their order in the file, which lets tests match them to
// entities by index.
SvgOut svgOf(const ST_DXF_DOCUMENT &document)
{
    SvgOut out;
    DxfParser parser;
    out.drawn = parser.writeSvg(document, out.text);
    QDomDocument dom;
    // Output that is not well-formed XML leaves the path list empty, so the callers' checks on its
    // size fail instead of passing on half-read data.
    if (!dom.setContent(out.text))
        return out;
    const QDomElement root = dom.documentElement();
    out.viewBox = root.attribute(QStringLiteral("viewBox"));
    // Only direct children of the root are collected; a path nested in a group would not be
    // counted.
    for (QDomElement e = root.firstChildElement(QStringLiteral("path")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("path")))
        out.paths.append({e.attribute(QStringLiteral("stroke")), e.attribute(QStringLiteral("d"))});
    return out;
}

// Understands absolute M and L commands only: "M0,5L10,0" is cut into "0,5" and "10,0" and gives
// (0, 5) and (10, 0). An empty d gives no points, and a missing or unreadable number becomes 0.
// Where an M starts a new run is not kept.
QVector<QPointF> pointsOfPath(const QString &d)
{
    QVector<QPointF> points;
    const QStringList parts = d.split(QRegularExpression(QStringLiteral("[ML]")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList xy = part.split(QLatin1Char(','));
        points.append(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
    }
    return points;
}

// The tolerance applies to x and y separately, so it describes a square and not a circle. A NaN
// coordinate makes the comparison false and thereby fails the test.
bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-4)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

// Projects p onto each segment and clamps the foot to the segment's ends. For p = (3, 4) and the
// segment (0, 0) to (2, 0), t = 6 / 4 = 1.5 is clamped to 1, so the distance is measured to (2, 0)
// and is about 4.12. With fewer than two points the result is infinity, which fails any upper
// limit.
double distanceToPolyline(const QPointF &p, const DxfPointList &polyline)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < polyline.size(); ++i) {
        const QPointF a = polyline.at(i), ab = polyline.at(i + 1) - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        // A segment of zero length would divide by zero; t = 0 makes it count as its single point.
        const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

// Builds the entity directly, without going through DXF text, so the geometry tests that use it do
// not depend on the reader. Each vertex is given as x, y and bulge, where the bulge belongs to the
// segment that leaves the vertex.
ST_DXF_ENTITY polyline(const QVector<ST_DXF_VERTEX> &vertices, bool closed)
{
    ST_DXF_ENTITY e;
    e.kind = DXF_ENTITY_LWPOLYLINE;
    e.closed = closed ? 1 : 0;
    for (const ST_DXF_VERTEX &v : vertices)
        e.vertices.append(v);
    return e;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot whose
// name ends in _data supplies rows to its namesake, and init and cleanup run around each row, not
// just around each function.
class TestDxfParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseGroups_data();
    void parseGroups();
    void layerTable_data();
    void layerTable();
    void polylineGrouping();
    void blockBasePointAndLayer();
    void insertTransform();
    void selfInsertingBlocks_data();
    void selfInsertingBlocks();
    void nestedInsertsAreCapped();

    void circleArcEllipse();
    void bulgeArcs();
    void closedPolylines();
    void splines();
    void splineFailures();
    void fitPointSplines_data();
    void fitPointSplines();
    void fitPointSplineFile();
    void fitPointSplinesFollowCad_data();
    void fitPointSplinesFollowCad();
    void polyfaceMeshes_data();
    void polyfaceMeshes();
    void polyfaceMeshFile();
    void unusableGeometryIsSkipped_data();
    void unusableGeometryIsSkipped();

    void lineToSvg();
    void strokeColours_data();
    void strokeColours();
    void emptyDrawing();
    void convertFixture();
    void badFiles_data();
    void badFiles();
    void codePages_data();
    void codePages();
    void farFromOrigin();

private:
    std::unique_ptr<SvgLogCapture> m_log; // texts logged during one test function
};

// Gives every row its own empty log, so checks such as an empty message list do not see texts of
// an earlier row.
void TestDxfParser::init()
{
    m_log.reset(new SvgLogCapture);
}

// Ends the capture when the row is over, also after a failed check. It leaves the pointer empty as
// well: reset in init builds the new capture before deleting an old one, so without this step two
// would exist at the same time.
void TestDxfParser::cleanup()
{
    m_log.reset();
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

void TestDxfParser::parseGroups_data()
{
    // Rows with ok false still have to fill count, type and value, but parseGroups returns before
    // comparing them, so their zeros and empty strings say nothing.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");   // of the first group
    QTest::addColumn<QString>("value"); // of the first group, as text

    // One complete closing pair. Put after a row's own lines it makes them stand inside the file;
    // put in front it becomes the first group, and the lines after it are what the row tries out.
    const QStringList eof = {QStringLiteral("0"), QStringLiteral("EOF")};
    QTest::newRow("int code holding a real") << QStringList{"70", "1.0"} << true << 1 << int(DXF_VALUE_INT) << "1";
    // Conversion cuts towards zero: -2.9 gives -2, where rounding down would give -3.
    QTest::newRow("int code truncates") << QStringList{"62", "-2.9"} << true << 1 << int(DXF_VALUE_INT) << "-2";
    QTest::newRow("real code") << QStringList{"10", "1e3"} << true << 1 << int(DXF_VALUE_REAL) << "1000";
    QTest::newRow("extrusion is real") << QStringList{"230", "-1"} << true << 1 << int(DXF_VALUE_REAL) << "-1";
    QTest::newRow("real code not a number") << QStringList{"10", "abc"} << false << 0 << 0 << "";
    QTest::newRow("int code not a number") << QStringList{"70", "x1"} << false << 0 << 0 << "";
    // The text is a valid number but lies beyond the largest 32-bit int, 2147483647. It must be
    // refused, not wrapped to some other value.
    QTest::newRow("int beyond int range") << QStringList{"70", "1e20"} << false << 0 << 0 << "";
    QTest::newRow("comment is a string") << QStringList{"999", "12 abc"} << true << 1 << int(DXF_VALUE_STRING) << "12 abc";
    QTest::newRow("negative code is a string") << QStringList{"-1", "x"} << true << 1 << int(DXF_VALUE_STRING) << "x";
    // The empty line is a real value here because more lines follow it. Only blank lines at the
    // very end may be dropped, so two groups are expected.
    QTest::newRow("empty string value") << (QStringList{"1", ""} + eof) << true << 2 << int(DXF_VALUE_STRING) << "";
    QTest::newRow("code not an integer") << QStringList{"1.5", "x"} << false << 0 << 0 << "";
    QTest::newRow("trailing blank lines") << (eof + QStringList{"", "", ""}) << true << 1 << int(DXF_VALUE_STRING) << "EOF";
    // A lone code in the last place is dropped if it is an integer, leaving the EOF group. The
    // next row shows that it is still checked: "zz" makes the whole text fail.
    QTest::newRow("last code without value") << (eof + QStringList{"10"}) << true << 1 << int(DXF_VALUE_STRING) << "EOF";
    QTest::newRow("last code that is no number") << (eof + QStringList{"zz"}) << false << 0 << 0 << "";
    // An extra blank line shifts the pairing: the pairs become (0, LINE), (empty, 8) and (0, EOF),
    // and the empty code of the second is not an integer.
    QTest::newRow("blank line inside") << QStringList{"0", "LINE", "", "8", "0", "EOF"} << false << 0 << 0 << "";
}

void TestDxfParser::parseGroups()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QFETCH(int, type);
    QFETCH(QString, value);

    DxfParser parser;
    QList<ST_DXF_GROUP> groups;
    QCOMPARE(parser.parseGroups(lines, groups), ok);
    if (!ok)
        return;
    // Must come before first() below, which needs a list that is not empty; a failed QCOMPARE
    // leaves the function.
    QCOMPARE(groups.size(), count);
    const ST_DXF_GROUP &g = groups.first();
    QCOMPARE(int(g.type), type);
    // Only the member that matches the group's type is compared. Reals are turned into text with
    // up to six significant digits, which is enough for the values in the rows, such as 1e3
    // becoming "1000".
    switch (g.type) {
    case DXF_VALUE_REAL: QCOMPARE(QString::number(g.real), value); break;
    case DXF_VALUE_INT: QCOMPARE(QString::number(g.integer), value); break;
    case DXF_VALUE_STRING: QCOMPARE(g.text, value); break;
    }
}

void TestDxfParser::layerTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("colours");

    // Traced by entry: A gets 1, B gets 2, the entry with colour 9 has no name and is dropped, and
    // the second A overwrites 1 with 3. Names and colours are parallel lists, in the order in
    // which keys() returns the names.
    QTest::newRow("last entry kept, duplicate replaced, nameless dropped")
        << "0 LAYER 2 A 62 1 0 LAYER 2 B 62 2 0 LAYER 62 9 0 LAYER 2 A 62 3"
        << QStringList{"A", "B"} << QList<int>{3, 2};
    // Names that look like structure markers are only names.
    QTest::newRow("layers named like markers")
        << "0 LAYER 2 TABLE 62 1 0 LAYER 2 BLOCK 62 2 0 LAYER 2 LAYER 62 4 0 LAYER 2 Z 62 5"
        << QStringList{"BLOCK", "LAYER", "TABLE", "Z"} << QList<int>{2, 4, 1, 5};
}

// Places the layer table between a line type table and a style table. Comparing the complete key
// list shows that CONTINUOUS and STANDARD do not slip in as layers, and the style checks show that
// reading goes on correctly after the layer table ends.
void TestDxfParser::layerTable()
{
    QFETCH(QString, table);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, colours);

    const ST_DXF_DOCUMENT doc = documentOf(QStringLiteral(
        "0 SECTION 2 TABLES 0 TABLE 2 LTYPE 70 1 0 LTYPE 2 CONTINUOUS 0 ENDTAB "
        "0 TABLE 2 LAYER 70 4 %1 0 ENDTAB "
        "0 TABLE 2 STYLE 0 STYLE 2 STANDARD 41 1.0 3 txt 0 ENDTAB 0 ENDSEC 0 EOF").arg(table));
    QCOMPARE(doc.layers.keys(), names);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(doc.layers.value(names.at(i)).colorNumber, colours.at(i));
    QCOMPARE(doc.styles.value(QStringLiteral("STANDARD")).fontFile, QStringLiteral("txt"));
    QCOMPARE(doc.styles.value(QStringLiteral("STANDARD")).widthFactor, 1.0);
}

void TestDxfParser::polylineGrouping()
{
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(QStringLiteral(
        "0 VERTEX 10 9 20 9 "                                  // no polyline yet
        "0 POLYLINE 8 L 70 1 0 VERTEX 10 1 20 2 42 0.5 0 VERTEX 10 3 20 4 0 SEQEND "
        "0 VERTEX 10 7 20 7 "                                  // after SEQEND
        "0 POLYLINE 0 VERTEX 10 5 20 6 0 LINE 10 0 20 0 11 1 21 1 0 VERTEX 10 8 20 8 "
        "0 TEXT 1 x 0 VERTEX 10 9 20 10")));                   // no SEQEND until the end
    // The first VERTEX and the one at (7, 7) have no open polyline and vanish. The second POLYLINE
    // stays open across the LINE and the TEXT, so it gathers (5, 6), (8, 8) and (9, 10). It keeps
    // the place where it began, ahead of the LINE, and the TEXT is not counted as an entity.
    QCOMPARE(doc.entities.size(), 3);
    const ST_DXF_ENTITY &first = doc.entities.at(0);
    QCOMPARE(first.kind, int(DXF_ENTITY_POLYLINE));
    QCOMPARE(first.closed, 1);
    QCOMPARE(first.layer, QStringLiteral("L"));
    QCOMPARE(first.vertices.size(), 2);
    QCOMPARE(first.vertices.at(0).bulge, 0.5);
    QCOMPARE(first.vertices.at(1).y, 4.0);
    QCOMPARE(doc.entities.at(1).kind, int(DXF_ENTITY_POLYLINE));
    QCOMPARE(doc.entities.at(1).vertices.size(), 3);
    QCOMPARE(doc.entities.at(1).vertices.at(2).y, 10.0);
    QCOMPARE(doc.entities.at(2).kind, int(DXF_ENTITY_LINE));
}

void TestDxfParser::blockBasePointAndLayer()
{
    // The block's base point (5, 5) lands on the insertion point; the insert's
    // layer colours everything it places.
    const ST_DXF_DOCUMENT doc = documentOf(QStringLiteral(
        "0 SECTION 2 TABLES 0 TABLE 2 LAYER 0 LAYER 2 RED 62 1 0 LAYER 2 BLUE 62 5 0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 BLOCKS 0 BLOCK 2 B 10 5 20 5 "
        "0 LINE 8 RED 10 5 20 5 11 6 21 5 0 ENDBLK 0 ENDSEC "
        "0 SECTION 2 ENTITIES 0 INSERT 8 BLUE 2 B 10 100 20 100 "
        "0 LINE 8 RED 10 100 20 90 11 100 21 100 0 ENDSEC 0 EOF"));
    QCOMPARE(doc.blocks.size(), 1);
    QCOMPARE(doc.blocks.first().baseX, 5.0);

    DxfParser parser;
    const QList<ST_DXF_ENTITY> expanded = parser.expandInserts(doc.entities, {}, doc.blocks);
    // One entity comes from the block and one is the plain line that follows; the INSERT itself
    // does not remain in the list.
    QCOMPARE(expanded.size(), 2);
    QCOMPARE(expanded.at(0).layer, QStringLiteral("BLUE"));
    // The placement is applied here, not during expansion: the expanded entity still carries its
    // transforms. For the first point, (5, 5) minus the base (5, 5) plus (100, 100) gives (100,
    // 100).
    const DxfPointList points = parser.entityToPoints(expanded.at(0));
    QCOMPARE(points, (DxfPointList{QPointF(100, 100), QPointF(101, 100)}));
    // An entity that no insert has placed carries no transform, so its coordinates are used as
    // they are.
    QVERIFY(expanded.at(1).transforms.isEmpty());

    const SvgOut svg = svgOf(doc);
    QCOMPARE(svg.paths.size(), 2);
    // The line inside the block is on layer RED, yet it is drawn in the blue of the INSERT's
    // layer. The second line, on RED outside any block, shows that the red entry itself works.
    QCOMPARE(svg.paths.at(0).stroke, QStringLiteral("#0000ff"));
    QCOMPARE(svg.paths.at(1).stroke, QStringLiteral("#ff0000"));

    // Inside a block, marker texts under other codes are only layer names or text.
    const ST_DXF_DOCUMENT named = documentOf(QStringLiteral(
        "0 SECTION 2 BLOCKS 0 BLOCK 2 N 0 LINE 8 BLOCK 11 1 0 TEXT 1 ENDBLK 0 LINE 8 ENDBLK 11 2 "
        "0 ENDBLK 0 ENDSEC 0 EOF"));
    QCOMPARE(named.blocks.size(), 1);
    QCOMPARE(named.blocks.first().name, QStringLiteral("N"));
    // Two LINEs are left, with the TEXT not among them. If the text value ENDBLK had closed the
    // block, the second LINE, whose x2 is 2, would be missing.
    QCOMPARE(named.blocks.first().entities.size(), 2);
    QCOMPARE(named.blocks.first().entities.at(1).x2, 2.0);
}

void TestDxfParser::insertTransform()
{
    // Scale (2, 2), rotation 90 at (10, 0): the block point (1, 0) lands on (10, 2);
    // the array counts do not multiply the copy.
    const ST_DXF_DOCUMENT doc = documentOf(QStringLiteral(
        "0 SECTION 2 BLOCKS 0 BLOCK 2 INNER 0 LINE 10 1 20 0 11 0 21 0 0 ENDBLK "
        "0 BLOCK 2 OUTER 0 INSERT 2 INNER 10 0 20 1 0 ENDBLK 0 ENDSEC "
        "0 SECTION 2 ENTITIES 0 INSERT 2 INNER 10 10 20 0 41 2 42 2 50 90 70 3 71 2 44 5 45 5 "
        "0 INSERT 2 OUTER 10 100 20 0 50 180 0 ENDSEC 0 EOF"));
    DxfParser parser;
    const QList<ST_DXF_ENTITY> expanded = parser.expandInserts(doc.entities, {}, doc.blocks);
    // One entity for each INSERT. The first has 3 columns and 2 rows, which would make six copies
    // of its line if the counts were applied; the next check shows that the column count has been
    // read all the same.
    QCOMPARE(expanded.size(), 2);
    QCOMPARE(doc.entities.at(0).columnCount, 3);

    // Scaling comes first, then rotation, then the move: (1, 0) becomes (2, 0), then (0, 2), then
    // (10, 2). Moving before rotating would give a different place.
    DxfPointList points = parser.entityToPoints(expanded.at(0));
    QVERIFY(near(points.at(0), QPointF(10, 2)));
    QVERIFY(near(points.at(1), QPointF(10, 0)));

    // Two levels, outermost first; the inner one is applied first.
    QCOMPARE(expanded.at(1).transforms.size(), 2);
    QCOMPARE(expanded.at(1).transforms.at(0).x, 100.0);
    // The inner insert moves the line (1, 0) to (0, 0) up by 1, giving (1, 1) to (0, 1). The outer
    // one turns it by 180 degrees into (-1, -1) to (0, -1) and moves it by 100, which gives the
    // points below. In the opposite order the y values would be +1.
    points = parser.entityToPoints(expanded.at(1));
    QVERIFY(near(points.at(0), QPointF(99, -1)));
    QVERIFY(near(points.at(1), QPointF(100, -1)));
}

void TestDxfParser::selfInsertingBlocks_data()
{
    // The number of paths shows that only the looping insert is dropped and that the blocks' own
    // geometry is still drawn.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("paths");
    QTest::addColumn<QString>("logged");

    QTest::newRow("block inserting itself") << "self_insert.dxf" << 1 << "DXF block 'LOOP' inserts itself; the nested insert is dropped.";
    QTest::newRow("two blocks inserting each other") << "block_cycle.dxf" << 2 << "DXF block 'A' inserts itself; the nested insert is dropped.";
}

void TestDxfParser::selfInsertingBlocks()
{
    QFETCH(QString, file);
    QFETCH(int, paths);
    QFETCH(QString, logged);

    DxfParser parser;
    QByteArray svg;
    QVERIFY(parser.convertToSvg(TestSupport::dataDir() + QStringLiteral("/dxf/") + file, svg));
    QDomDocument dom;
    QVERIFY(dom.setContent(svg));
    QCOMPARE(dom.documentElement().elementsByTagName(QStringLiteral("path")).size(), paths);
    // Counts entries equal to the whole message. Exactly one is wanted: the loop must be reported,
    // but not once more for each level or step.
    QCOMPARE(m_log->messages().count(logged), 1);
}

void TestDxfParser::nestedInsertsAreCapped()
{
    // Ten levels of blocks, each inserting the next ten times: 10^10 lines if
    // nothing stopped it.
    QString blocks;
    // Blocks B0 to B9 each hold ten inserts of the next block, and B10 holds the single line. One
    // insert of B0 therefore stands for ten to the tenth lines.
    for (int level = 0; level < 10; ++level) {
        blocks += QStringLiteral("0 BLOCK 2 B%1 ").arg(level);
        for (int i = 0; i < 10; ++i)
            blocks += QStringLiteral("0 INSERT 2 B%1 10 %2 20 0 ").arg(level + 1).arg(i);
        blocks += QStringLiteral("0 ENDBLK ");
    }
    blocks += QStringLiteral("0 BLOCK 2 B10 0 LINE 10 0 20 0 11 1 21 1 0 ENDBLK ");
    // A chain deeper than any drawing needs.
    for (int level = 0; level < 100; ++level)
        blocks += QStringLiteral("0 BLOCK 2 C%1 0 INSERT 2 C%2 0 LINE 11 1 0 ENDBLK ").arg(level).arg(level + 1);
    // The order of the three entities matters. The deep C chain comes first and meets the depth
    // limit, B0 then meets the limit on the number of entities, and the plain line with x2 = 5
    // comes last to show that expansion goes on after both.
    const ST_DXF_DOCUMENT doc = documentOf(QStringLiteral(
        "0 SECTION 2 BLOCKS %1 0 ENDSEC 0 SECTION 2 ENTITIES 0 INSERT 2 C0 0 INSERT 2 B0 "
        "0 LINE 11 5 0 ENDSEC 0 EOF").arg(blocks));

    QElapsedTimer timer;
    timer.start();
    DxfParser parser;
    const QList<ST_DXF_ENTITY> expanded = parser.expandInserts(doc.entities, {}, doc.blocks);
    QVERIFY2(timer.elapsed() < 10000, "expansion must stop early"); // hang guard
    QVERIFY(expanded.size() < DxfParser::MAX_EXPANDED_ENTITIES);
    // The lower limit guards against the opposite error, where an insert that is too large is
    // thrown away completely instead of being cut short.
    QVERIFY(expanded.size() > 1000);
    // Entities after the runaway insert are still there.
    QCOMPARE(expanded.last().x2, 5.0);
    // Both limits must be reported with their values. The texts are built from the parser's
    // constants, so changing a limit does not break the test, while changing the wording does.
    QVERIFY(m_log->messages().contains(QStringLiteral("DXF inserts expand to more than %1 entities; the rest is dropped.")
                                    .arg(DxfParser::MAX_EXPANDED_ENTITIES)));
    QVERIFY(m_log->messages().contains(QStringLiteral("DXF inserts nested deeper than %1 levels are dropped.")
                                    .arg(DxfParser::MAX_INSERT_DEPTH)));
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void TestDxfParser::circleArcEllipse()
{
    DxfParser parser;
    ST_DXF_ENTITY circle;
    circle.kind = DXF_ENTITY_CIRCLE;
    circle.radius = 10;
    DxfPointList points = parser.entityToPoints(circle);
    // A circle is cut into 72 steps of 5 degrees, and the 73rd point closes it. The last point is
    // compared with the formula at a full turn, whose sine is not exactly 0 in floating point.
    QCOMPARE(points.size(), 73);
    for (int i = 0; i < 72; ++i)
        QVERIFY(near(points.at(i), QPointF(10 * std::cos(i * M_PI / 36), 10 * std::sin(i * M_PI / 36)), 1e-9));
    QCOMPARE(points.last(), QPointF(10 * std::cos(2 * M_PI), 10 * std::sin(2 * M_PI)));

    // An ARC from 350 to 10 degrees runs through 0.
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(QStringLiteral("0 ARC 10 0 20 0 40 1 50 350 51 10 "
                                                                          "0 ARC 40 1 50 90 51 180")));
    // Arc angles are in degrees in the file and in radians in the entity: 90 becomes half of pi.
    QCOMPARE(doc.entities.at(1).startAngle, 1.5707963267948966);
    points = parser.entityToPoints(doc.entities.at(0));
    // The sweep is 20 degrees, not -340. At 5 degrees a step the points lie at 350, 355, 0, 5 and
    // 10 degrees, so index 2 is (1, 0) and the last one is at pi / 18.
    QCOMPARE(points.size(), 5);
    QVERIFY(near(points.at(2), QPointF(1, 0), 1e-9));
    QVERIFY(near(points.last(), QPointF(std::cos(M_PI / 18), std::sin(M_PI / 18)), 1e-9));

    // A full ellipse along the y axis: 20 high, 10 wide.
    ST_DXF_ENTITY ellipse;
    ellipse.kind = DXF_ENTITY_ELLIPSE;
    // The major axis is given as a vector from the centre, so its length of 10 is half the height.
    // The ratio 0.5 makes the other half axis 5. The tight tolerance on the box holds only if
    // points fall practically on each quarter turn.
    ellipse.majorAxisY = 10;
    ellipse.ratio = 0.5;
    ellipse.endParam = 2 * M_PI;
    points = parser.entityToPoints(ellipse);
    const QRectF box = QPolygonF(points).boundingRect();
    QVERIFY(std::fabs(box.height() - 20) < 1e-9);
    QVERIFY(std::fabs(box.width() - 10) < 1e-9);
}

// A bulge is the tangent of a quarter of the sweep, positive for counterclockwise. For the chord
// (0, 0) to (2, 0) and 0.5, the arc rises 0.5 from the chord, so the radius is (1 + 0.25) / 1 =
// 1.25 and the centre is (1, 0.75).
void TestDxfParser::bulgeArcs()
{
    DxfParser parser;
    const DxfPointList ccw = parser.bulgeToPoints(QPointF(0, 0), QPointF(2, 0), 0.5);
    QCOMPARE(ccw.size(), 21);
    // The arc itself runs from about -143.13 to -36.87 degrees. The points returned lie on whole
    // multiples of 5 degrees inside it, from -140 to -40, which makes 21. The two vertices are not
    // part of the list.
    for (int i = 0; i < 21; ++i) {
        const double a = (-140 + 5 * i) * M_PI / 180;
        QVERIFY2(near(ccw.at(i), QPointF(1 + 1.25 * std::cos(a), 0.75 + 1.25 * std::sin(a))), qPrintable(QString::number(i)));
    }
    // Index 10 is at -90 degrees, the lowest point of the arc: 0.75 - 1.25 = -0.5. A positive
    // bulge thus bends to the right of the direction of travel.
    QVERIFY(near(ccw.at(10), QPointF(1, -0.5)));

    const DxfPointList cw = parser.bulgeToPoints(QPointF(0, 0), QPointF(2, 0), -0.5);
    QCOMPARE(cw.size(), 21);
    // Changing the sign of the bulge mirrors the arc in the chord, here the x axis, without
    // reversing the order of the points.
    for (int i = 0; i < 21; ++i)
        QVERIFY(near(cw.at(i), QPointF(ccw.at(i).x(), -ccw.at(i).y())));
    QVERIFY(cw.first().x() < cw.last().x()); // from the first vertex towards the second
}

void TestDxfParser::closedPolylines()
{
    DxfParser parser;
    // A closed triangle: the fourth point repeats the first.
    DxfPointList points = parser.entityToPoints(polyline({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, true));
    QCOMPARE(points, (DxfPointList{QPointF(0, 0), QPointF(4, 0), QPointF(0, 3), QPointF(0, 0)}));
    // One vertex has no segment, and closing it back to itself does not create one.
    QVERIFY(parser.entityToPoints(polyline({{1, 1, 0}}, true)).isEmpty());

    // Two vertices with bulge 1 each, closed: a whole circle, the closing half included.
    points = parser.entityToPoints(polyline({{0, 0, 1}, {2, 0, 1}}, true));
    // A bulge of 1 is a half circle, since four times the arc tangent of 1 is 180 degrees. The
    // ends have to match the start because the closing segment carries the bulge of the last
    // vertex.
    QCOMPARE(points.first(), QPointF(0, 0));
    QCOMPARE(points.last(), QPointF(0, 0));
    double minY = 0, maxY = 0;
    for (const QPointF &p : points) {
        QVERIFY(std::fabs(std::hypot(p.x() - 1, p.y()) - 1) < 1e-5);
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The first half circle runs below the chord and the closing one above it. Reaching both
    // extremes proves that both halves were drawn, which the distance check alone would not: it
    // also passes for a single half.
    QVERIFY(minY < -0.99 && maxY > 0.99);
}

void TestDxfParser::splines()
{
    DxfParser parser;
    const QList<QPointF> cps{QPointF(0, 0), QPointF(1, 2), QPointF(3, 2), QPointF(4, 0)};

    // Clamped knots: from the first control point to the last.
    ST_DXF_ENTITY clamped;
    clamped.kind = DXF_ENTITY_SPLINE;
    clamped.degree = 3;
    clamped.controlPoints = cps;
    // A spline needs as many knots as control points plus order, here 4 + 4 = 8. The domain ends
    // at 2.5 rather than 1, so the sampling must be scaled to it.
    clamped.knots = {0, 0, 0, 0, 2.5, 2.5, 2.5, 2.5};
    DxfPointList points = parser.entityToPoints(clamped);
    // 100 equal steps give 101 points, and index 50 is therefore the middle of the domain. There
    // the weights are 1, 3, 3 and 1 over 8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y = (6 + 6) / 8 =
    // 1.5.
    QCOMPARE(points.size(), 101);
    QVERIFY(near(points.first(), cps.first(), 1e-12));
    QVERIFY(near(points.last(), cps.last(), 1e-12));
    QVERIFY(near(points.at(50), QPointF(2, 1.5), 1e-12)); // Bezier midpoint

    // No knots: uniform 0..7, t' = 3 + t; the uniform cubic starts at (P0 + 4 P1 + P2) / 6.
    ST_DXF_ENTITY uniform = clamped;
    uniform.knots.clear();
    points = parser.entityToPoints(uniform);
    QCOMPARE(points.size(), 101);
    QVERIFY(near(points.first(), QPointF(7.0 / 6, 10.0 / 6), 1e-12));
    // The same weights at the other end: (P1 + 4 P2 + P3) / 6 gives (1 + 12 + 4) / 6 and (2 + 8 +
    // 0) / 6. Without repeated knots the curve does not reach its outer control points.
    QVERIFY(near(points.last(), QPointF(17.0 / 6, 10.0 / 6), 1e-12));
    QVERIFY(m_log->messages().isEmpty());

    // A domain whose end does not round back to itself still reaches it.
    const ST_DXF_POINT end = parser.bspline(1.0, 2, {QPointF(0, 0), QPointF(1, 1)}, {0.1, 0.1, 0.7, 0.7});
    // Order 2 is a straight line between the two points, so t = 1 has to give the second point
    // exactly. A domain end missed by rounding would show here or as a logged message below.
    QVERIFY(near(QPointF(end.x, end.y), QPointF(1, 1), 1e-12));
    QVERIFY(m_log->messages().isEmpty());
}

void TestDxfParser::splineFailures()
{
    DxfParser parser;
    // No degree: order 1. The spline is refused as a whole, not as 101 dots
    // at the origin each with its message.
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(QStringLiteral(
        "0 SPLINE 10 1 20 1 10 2 20 2 10 3 20 1")));
    QCOMPARE(doc.entities.first().controlPoints.size(), 3);
    // Starts as false so that the check below proves that entityToPoints set it.
    bool rejected = false;
    const DxfPointList points = parser.entityToPoints(doc.entities.first(), &rejected);
    QVERIFY(points.isEmpty());
    QVERIFY(rejected);
    // An empty log shows that the order is checked before any point is evaluated; a direct call of
    // bspline does log, as the calls further down show.
    QVERIFY(m_log->messages().isEmpty());

    m_log->clear();
    const QList<QPointF> three{QPointF(0, 0), QPointF(1, 1), QPointF(2, 0)};
    // Each call breaks one rule. Order 4 is too high for three points, while order 3 is still
    // accepted. Three points of order 3 need six knots, not two. The parameter 1.5 lies outside 0
    // to 1. An empty knot list is no error, since uniform knots take its place.
    parser.bspline(0.5, 4, three, {});
    parser.bspline(0.5, 3, three, {0, 1});
    parser.bspline(1.5, 3, three, {});
    QCOMPARE(m_log->messages(), (QStringList{"order must be less than point count", "bad knot vector length", "out of bounds"}));
}

void TestDxfParser::fitPointSplines_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QList<QPointF>>("through");
    QTest::addColumn<bool>("closed");

    // These points are shared by several rows, which vary the way the spline is written but must
    // lead to a curve through the same places.
    const QList<QPointF> s{QPointF(0, 0), QPointF(5, 8), QPointF(12, -2), QPointF(20, 5)};
    QTest::newRow("fit points only") << "0 SPLINE 70 8 71 3 74 4 11 0 21 0 11 5 21 8 11 12 21 -2 11 20 21 5" << s << false;
    QTest::newRow("no degree either") << "0 SPLINE 11 0 21 0 11 5 21 8 11 12 21 -2 11 20 21 5" << s << false;
    // A single control point at (9, 9) is not enough for degree 3, so the fit points are used and
    // (9, 9) does not appear in the expected list.
    QTest::newRow("too few control points") << "0 SPLINE 71 3 10 9 20 9 11 0 21 0 11 5 21 8 11 12 21 -2 11 20 21 5"
                                            << s << false;
    QTest::newRow("two fit points") << "0 SPLINE 71 3 11 0 21 0 11 20 21 5"
                                    << QList<QPointF>{QPointF(0, 0), QPointF(20, 5)} << false;
    // The point (5, 8) is given twice in a row. The distance between the two is 0, and the
    // expected curve is the same as with the point given once.
    QTest::newRow("repeated fit point") << "0 SPLINE 71 3 11 0 21 0 11 5 21 8 11 5 21 8 11 12 21 -2 11 20 21 5"
                                        << s << false;
    // Bit 1 of the flags closes the curve: 11 = 8 + 2 + 1, while the 8 in the first row leaves it
    // open. The first fit point is not repeated in the entity, so the way back to it has to be
    // added.
    QTest::newRow("closed") << "0 SPLINE 70 11 71 3 11 0 21 0 11 10 21 0 11 10 21 10 11 0 21 10"
                            << QList<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}
                            << true;
}

void TestDxfParser::fitPointSplines()
{
    QFETCH(QString, entity);
    QFETCH(QList<QPointF>, through);
    QFETCH(bool, closed);
    DxfParser parser;
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(entity));
    QCOMPARE(doc.entities.size(), 1);
    // Starts as true, so the check passes only if entityToPoints writes false on success too.
    bool rejected = true;
    const DxfPointList points = parser.entityToPoints(doc.entities.first(), &rejected);
    QVERIFY(!rejected);
    QVERIFY(m_log->messages().isEmpty());

    // Starts at the first fit point, passes every one in order, ends where it should.
    QCOMPARE(points.first(), through.first());
    QCOMPARE(points.last(), closed ? through.first() : through.last());
    int from = 0;
    for (const QPointF &fit : through) {
        // Each search starts at the previous hit, so the fit points must turn up in order and not
        // merely somewhere on the curve. They must also be points of the polyline itself: sampling
        // that steps past them would fail.
        const auto hit = std::find(points.begin() + from, points.end(), fit);
        QVERIFY2(hit != points.end(), qPrintable(QStringLiteral("misses %1,%2").arg(fit.x()).arg(fit.y())));
        from = int(hit - points.begin());
    }
    // Smooth, not the polygon of the fit points, and no wild loops.
    if (through.size() > 2)
        QVERIFY(points.size() > 2 * through.size());
    // For the points in s the hull is 20 by 10, so the curve must stay under 30 by 15. That leaves
    // room for the normal overshoot between fit points but not for loops.
    const QRectF hull = QPolygonF(through.toVector()).boundingRect();
    const QRectF box = QPolygonF(points).boundingRect();
    QVERIFY(box.width() < 1.5 * hull.width() && box.height() < 1.5 * hull.height());
}

void TestDxfParser::fitPointSplineFile()
{
    // A 20 mm line and a spline given by fit points alone: the curve and the
    // line, nothing at the origin.
    DxfParser parser;
    QByteArray text;
    QVERIFY(parser.convertToSvg(TestSupport::dataDir() + QStringLiteral("/dxf/fit_spline.dxf"), text));
    QVERIFY(m_log->messages().isEmpty());
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    QList<QVector<QPointF>> paths;
    const QDomElement root = dom.documentElement();
    for (QDomElement e = root.firstChildElement("path"); !e.isNull(); e = e.nextSiblingElement("path"))
        paths.append(pointsOfPath(e.attribute("d")));
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths.at(0).size(), 2);
    // In the file y grows upwards, in the SVG downwards: a written y is maxY minus the drawing's
    // y. The line lies at y = 100, so adding 100 to its written y gives back maxY without the test
    // knowing the curve's peak.
    const double maxY = paths.at(0).first().y() + 100; // y is turned about the top
    QCOMPARE(paths.at(0).last(), QPointF(120, maxY - 100));
    const QVector<QPointF> fits{QPointF(100, 110), QPointF(105, 118), QPointF(112, 108), QPointF(120, 115)};
    for (const QPointF &fit : fits)
        QVERIFY(paths.at(1).contains(QPointF(fit.x(), maxY - fit.y())));
    QCOMPARE(paths.at(1).first(), QPointF(100, maxY - 110));
    QCOMPARE(paths.at(1).last(), QPointF(120, maxY - 115));
    const QRectF curve = QPolygonF(paths.at(1)).boundingRect();
    QVERIFY(curve.left() >= 100 && curve.right() <= 120);
    // With y turned, the top of the box is the highest point of the drawing. The limits mean a
    // drawing y between 100 and 121, where the highest fit point is at 118.
    QVERIFY(curve.top() >= maxY - 121 && curve.bottom() <= maxY - 100);
    // A margin of 1 surrounds the drawing: 100 - 1 = 99 on the left and 20 + 2 = 22 in width. The
    // height depends on the curve's peak and is left open.
    QVERIFY(root.attribute("viewBox").startsWith(QLatin1String("99 -1 22 ")));
}

void TestDxfParser::fitPointSplinesFollowCad_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QList<QPointF>>("curve"); // points of the curve CAD draws
    QTest::addColumn<QRectF>("box");

    // Computed once with ezdxf 0.18 (fit_points_to_cad_cv, then BSpline.point at
    // t = k/16; the box over t = k/20000), the tangents given as in the entity.
    QTest::newRow("evenly spaced")
        << "0 SPLINE 70 8 71 3 74 4 11 0 21 0 11 10 21 10 11 20 21 0 11 30 21 10"
        << QList<QPointF>{{0, 0}, {1.3991, 2.5608}, {3.147, 5.2393}, {5.1275, 7.6447}, {7.2243, 9.3862},
                          {9.3212, 10.073}, {11.3103, 9.3628}, {13.1842, 7.4768}, {15, 5}, {16.8158, 2.5232},
                          {18.6897, 0.6372}, {20.6788, -0.073}, {22.7757, 0.6138}, {24.8725, 2.3553}, {26.853, 4.7607},
                          {28.6009, 7.4392}, {30, 10}}
        << QRectF(0, -0.0733, 30, 10.1466);
    // The codes 12 and 22 give the direction at the start, here (0, 1), and 13 and 23 the one at
    // the end, (1, 0). With the same fit points as in the row before, the different curve shows
    // that the tangents are used.
    QTest::newRow("evenly spaced, file's tangents")
        << "0 SPLINE 70 8 71 3 74 4 11 0 21 0 11 10 21 10 11 20 21 0 11 30 21 10 12 0 22 1 13 1 23 0"
        << QList<QPointF>{{0, 0}, {0.5531, 2.7811}, {2.0265, 5.5671}, {4.141, 7.9773}, {6.6174, 9.6307},
                          {9.1767, 10.1466}, {11.5559, 9.1965}, {13.6786, 7.0603}, {15.5893, 4.4107}, {17.3342, 1.9269},
                          {18.9597, 0.2879}, {20.5125, 0.1641}, {22.0568, 1.6951}, {23.6838, 4.1979}, {25.4876, 6.9188},
                          {27.5617, 9.1041}, {30, 10}}
        << QRectF(0, -0.008, 30, 10.1654);
    // The chords are about 12, 23 and 13 long. In the rows above they are all equal, so even
    // parameter steps and steps by chord length come to the same there; only uneven points can
    // tell them apart.
    QTest::newRow("unevenly spaced")
        << "0 SPLINE 70 8 71 3 74 4 11 0 21 0 11 1 21 12 11 24 21 13 11 25 21 0"
        << QList<QPointF>{{0, 0}, {-1.0496, 2.8578}, {-1.2248, 6.0094}, {-0.5403, 9.1529}, {0.9895, 11.9862},
                          {3.3167, 14.2552}, {6.2579, 15.901}, {9.5952, 16.914}, {13.1108, 17.2844}, {16.587, 17.0029},
                          {19.8058, 16.0596}, {22.5494, 14.4452}, {24.6017, 12.1519}, {25.8419, 9.2825}, {26.2961, 6.1094},
                          {26.0027, 2.9197}, {25, 0}}
        << QRectF(-1.2632, 0, 27.563, 17.2861);
    QTest::newRow("unevenly spaced, file's tangents")
        << "0 SPLINE 70 8 71 3 74 4 11 0 21 0 11 1 21 12 11 24 21 13 11 25 21 0 12 1 22 0 13 0 23 -2"
        << QList<QPointF>{{0, 0}, {1.754, 1.2259}, {1.7541, 4.2676}, {1.1265, 8.1708}, {0.9973, 11.9815},
                          {2.2452, 14.9139}, {4.7428, 16.8674}, {8.1068, 17.9155}, {11.9543, 18.1315}, {15.902, 17.5889},
                          {19.567, 16.361}, {22.5661, 14.5213}, {24.5212, 12.1437}, {25.3515, 9.3376}, {25.4322, 6.2663},
                          {25.177, 3.0977}, {25, 0}}
        << QRectF(0, 0, 25.4635, 18.1517);

}

// Compares shapes, not samples: the reference points lie at other parameters than the polyline's
// vertices, so each one is measured against the segments between them.
void TestDxfParser::fitPointSplinesFollowCad()
{
    QFETCH(QString, entity);
    QFETCH(QList<QPointF>, curve);
    QFETCH(QRectF, box);
    DxfParser parser;
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(entity));
    QCOMPARE(doc.entities.size(), 1);
    const DxfPointList points = parser.entityToPoints(doc.entities.first());
    QVERIFY(m_log->messages().isEmpty());

    for (const QPointF &c : curve) {
        const double off = distanceToPolyline(c, points);
        QVERIFY2(off < 0.1, qPrintable(QStringLiteral("%1 mm from %2,%3").arg(off).arg(c.x()).arg(c.y())));
    }
    // The loop above only shows that the polyline passes near the reference points. The box adds
    // the other direction, so an extra swing of the drawn curve beyond the expected extent is
    // noticed too.
    const QRectF drawn = QPolygonF(points).boundingRect();
    QVERIFY2(std::fabs(drawn.left() - box.left()) < 0.1 && std::fabs(drawn.right() - box.right()) < 0.1
                 && std::fabs(drawn.top() - box.top()) < 0.1 && std::fabs(drawn.bottom() - box.bottom()) < 0.1,
             qPrintable(QStringLiteral("box %1,%2 %3 x %4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width())
                            .arg(drawn.height())));
}

void TestDxfParser::polyfaceMeshes_data()
{
    QTest::addColumn<QString>("entities");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("edges"); // segments drawn

    // A POLYLINE polyface mesh: vertex records (70 = 192), then face records
    // (70 = 128) whose 71..74 name the vertices; a negative one hides its edge.
    auto mesh = [](const QList<QPointF> &vertices, const QList<QList<int>> &faces) {
        // The flag value 64 marks the POLYLINE as a polyface mesh. Its own 10 and 20 are zero and,
        // like those of the face records, are not a place in the drawing; drawing them would pull
        // the box to the origin.
        QString text = QStringLiteral("0 POLYLINE 66 1 10 0 20 0 70 64 ");
        for (const QPointF &v : vertices)
            text += QStringLiteral("0 VERTEX 10 %1 20 %2 70 192 ").arg(v.x()).arg(v.y());
        for (const QList<int> &face : faces) {
            text += QStringLiteral("0 VERTEX 10 0 20 0 70 128 ");
            // Vertex numbers count from 1 and go under the codes 71 to 74, so a face may have at
            // most four.
            for (int k = 0; k < face.size(); ++k)
                text += QStringLiteral("%1 %2 ").arg(71 + k).arg(face.at(k));
        }
        return text + QStringLiteral("0 SEQEND ");
    };
    // The vertices run around a 20 by 10 rectangle. In the first row, face 1, 2, -3 shows the
    // edges 1-2 and 2-3 and hides 3-1, while face 3, 4, -1 shows 3-4 and 4-1 and hides 1-3. That
    // leaves the four sides without the diagonal.
    const QList<QPointF> rect{{100, 100}, {120, 100}, {120, 110}, {100, 110}};

    // The boxes are ezdxf 0.18's bbox.extents of the same entities, but for the
    // all-hidden face, which ezdxf counts (90, 100, 30 x 30) and no edge of
    // which is cut.
    QTest::newRow("two triangles, hidden diagonal") << mesh(rect, {{1, 2, -3}, {3, 4, -1}}) << QRectF(100, 100, 20, 10) << 4;
    QTest::newRow("one quad") << mesh(rect, {{1, 2, 3, 4}}) << QRectF(100, 100, 20, 10) << 4;
    // Both faces contain the edge between vertices 2 and 3. Counting it once gives 4 + 4 - 1 = 7
    // segments, so that the line is not cut twice.
    QTest::newRow("two quads sharing an edge, cut once")
        << mesh(rect + QList<QPointF>{{140, 100}, {140, 110}}, {{1, 2, 3, 4}, {2, 5, 6, 3}}) << QRectF(100, 100, 40, 10) << 7;
    // The vertex at (500, 500) exists but belongs to no face. The extent must follow the drawn
    // edges, not the vertex list.
    QTest::newRow("vertex no face uses")
        << mesh(rect + QList<QPointF>{{500, 500}}, {{1, 2, -3}, {3, 4, -1}}) << QRectF(100, 100, 20, 10) << 4;
    QTest::newRow("face with every edge hidden")
        << mesh(rect + QList<QPointF>{{90, 130}}, {{1, 2, -3}, {3, 4, -1}, {-1, -4, -5}}) << QRectF(100, 100, 20, 10) << 4;
    // The minus on 2 hides the edge from 2 to 3. The other three still touch all four corners, so
    // the box stays the same and only the count drops.
    QTest::newRow("hidden edge inside a run")
        << mesh(rect, {{1, -2, 3, 4}}) << QRectF(100, 100, 20, 10) << 3;
    // With four vertices, index 9 has no point, which leaves only the edge 1-2 of the first face.
    // The face starting with 0 draws nothing, not even 3-4: that edge would give the box a height
    // of 10 instead of 0.
    QTest::newRow("index past the vertices") << mesh(rect, {{1, 2, 9}, {0, 3, 4}}) << QRectF(100, 100, 20, 0) << 1;
    // Three edges of the triangle and one line. The line has to be read as an entity of its own
    // after SEQEND and brings the origin into the box.
    QTest::newRow("mesh then a line")
        << (mesh(rect, {{1, 2, 3}}) + QStringLiteral("0 LINE 10 0 20 0 11 5 21 5")) << QRectF(0, 0, 120, 110) << 4;
}

void TestDxfParser::polyfaceMeshes()
{
    QFETCH(QString, entities);
    QFETCH(QRectF, box);
    QFETCH(int, edges);
    DxfParser parser;
    const ST_DXF_DOCUMENT doc = documentOf(entitiesSection(entities));
    QPolygonF all;
    int segments = 0;
    for (const ST_DXF_ENTITY &entity : doc.entities) {
        const DxfPointList points = parser.entityToPoints(entity);
        all += QPolygonF(points);
        // A run of n points has n - 1 segments, and an entity without points counts as 0 rather
        // than -1. Counting for each entity separately avoids adding a segment between the end of
        // one and the start of the next.
        segments += std::max(0, int(points.size()) - 1);
    }
    QCOMPARE(all.boundingRect(), box);
    QCOMPARE(segments, edges);
}

void TestDxfParser::polyfaceMeshFile()
{
    // The 20 x 10 mesh at (100, 100), in the entities and in a block placed
    // at (0, -50): ezdxf's box of the file, with nothing at the origin.
    DxfParser parser;
    QByteArray text;
    QVERIFY(parser.convertToSvg(TestSupport::dataDir() + QStringLiteral("/dxf/polyface_mesh.dxf"), text));
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    // The two copies cover x from 100 to 120 and y from 50 to 110. With the margin of 1 this gives
    // 20 + 2 = 22 and 60 + 2 = 62. A stray point at the origin would move the left side to -1.
    QCOMPARE(dom.documentElement().attribute(QStringLiteral("viewBox")), QStringLiteral("99 -1 22 62"));
}

void TestDxfParser::unusableGeometryIsSkipped_data()
{
    QTest::addColumn<QString>("entity");

    // Three control points of degree 2 need six knots, and six are given, so the count is right.
    // Only the step from 2 down to 1 makes the spline unusable.
    QTest::newRow("descending knots") << "0 SPLINE 71 2 10 0 20 0 10 1 20 1 10 2 20 0 40 0 40 0 40 2 40 1 40 3 40 3";
    QTest::newRow("absurd degree") << "0 SPLINE 71 2000000000 10 0 20 0 10 1 20 1";
    QTest::newRow("infinite radius") << "0 CIRCLE 10 0 20 0 40 inf";
    QTest::newRow("nan centre") << "0 CIRCLE 10 nan 20 0 40 1";
    QTest::newRow("infinite arc end") << "0 ARC 40 1 50 0 51 inf";
    // Both angles are finite, but the sweep would need an enormous number of steps. It must be
    // refused before the points are made, or the test runs into its time limit.
    QTest::newRow("many turns") << "0 ARC 40 1 50 -1e300 51 1e300";
    QTest::newRow("huge coordinate") << "0 LINE 10 0 20 0 11 1e300 21 0";
    QTest::newRow("nan ellipse ratio") << "0 ELLIPSE 11 1 21 0 40 nan 42 6.28";
    // Every number is finite by itself. Only the product overflows: the block's line ends at 1e5,
    // and 1e5 times 1e305 lies beyond the range of a double. The check therefore has to look at
    // the placed points.
    QTest::newRow("huge insert scale") << "0 INSERT 2 B 41 1e305 42 1";
    QTest::newRow("spline without degree") << "0 SPLINE 10 1 20 1 10 2 20 2 10 3 20 1";
    QTest::newRow("spline with too few control points") << "0 SPLINE 71 3 10 1 20 1 10 2 20 2";
    // Degree 1 with two control points needs four knots, but two are given.
    QTest::newRow("spline with a bad knot count") << "0 SPLINE 71 1 10 1 20 1 10 2 20 2 40 0 40 1";
    // The three fit points coincide, so the curve has no length and no direction.
    QTest::newRow("fit points in one place") << "0 SPLINE 71 3 74 3 11 4 21 4 11 4 21 4 11 4 21 4";
}

void TestDxfParser::unusableGeometryIsSkipped()
{
    QFETCH(QString, entity);
    const ST_DXF_DOCUMENT doc = documentOf(QStringLiteral(
        "0 SECTION 2 BLOCKS 0 BLOCK 2 B 0 LINE 10 0 20 0 11 1e5 21 0 0 ENDBLK 0 ENDSEC "
        "0 SECTION 2 ENTITIES %1 0 LINE 10 0 20 0 11 10 21 5 0 ENDSEC 0 EOF").arg(entity));
    // Measures the writing only, since the document is already built at this point.
    QElapsedTimer timer;
    timer.start();
    const SvgOut svg = svgOf(doc);
    QVERIFY(timer.elapsed() < 5000); // hang guard
    QVERIFY(svg.drawn);
    // The unusable entity keeps its place as a path with an empty d, so the paths still match the
    // entities by index. The viewBox covers the good line alone, 10 + 2 by 5 + 2.
    QCOMPARE(svg.paths.size(), 2);
    QCOMPARE(svg.paths.at(0).d, QString());
    QCOMPARE(svg.paths.at(1).d, QStringLiteral("M0,5L10,0"));
    QCOMPARE(svg.viewBox, QStringLiteral("-1 -1 12 7"));
    QVERIFY(m_log->messages().contains(QStringLiteral("Skipped 1 DXF entities whose geometry cannot be drawn.")));
    // The two evaluation messages must be absent: an unusable spline is refused before it is
    // sampled, and the single summary line is the report.
    QVERIFY(m_log->messages().filter(QStringLiteral("order must")).isEmpty());
    QVERIFY(m_log->messages().filter(QStringLiteral("knot vector")).isEmpty());
}

// ---------------------------------------------------------------------------
// SVG text
// ---------------------------------------------------------------------------

void TestDxfParser::lineToSvg()
{
    const SvgOut svg = svgOf(documentOf(entitiesSection(QStringLiteral(
        "0 LINE 8 NOWHERE 10 0 20 0 11 10 21 5 0 POINT 10 3 20 3 0 LINE 10 1234567 20 5 11 0.000012345 21 5"))));
    QVERIFY(svg.text.startsWith("<!--Generator: KorvexDxfToSvg-->"));
    QCOMPARE(svg.paths.size(), 3);
    QCOMPARE(svg.paths.at(1).d, QString()); // a POINT draws nothing but keeps its path
    // Every digit kept: six would round 1234567 to 1234570.
    QCOMPARE(svg.paths.at(2).d, QStringLiteral("M1234567,0L1.2345e-05,0"));
    QCOMPARE(svg.paths.at(2).stroke, QStringLiteral("#000000"));

    // A drawing of its own, because the long line above would set the viewBox. The highest y is 5,
    // so (0, 0) is written as 0,5 and (10, 5) as 10,0. The layer NOWHERE is in no table and does
    // not stop the line from being drawn.
    const SvgOut one = svgOf(documentOf(entitiesSection(QStringLiteral("0 LINE 8 NOWHERE 10 0 20 0 11 10 21 5"))));
    QCOMPARE(one.paths.size(), 1);
    QCOMPARE(one.paths.at(0).d, QStringLiteral("M0,5L10,0"));
    QCOMPARE(one.viewBox, QStringLiteral("-1 -1 12 7"));

    QDomDocument dom;
    // The second argument turns on namespace processing; without it namespaceURI() would be empty.
    QVERIFY(dom.setContent(one.text, true));
    const QDomElement root = dom.documentElement();
    QCOMPARE(root.namespaceURI(), QStringLiteral("http://www.w3.org/2000/svg"));
    QCOMPARE(root.attribute("version"), QStringLiteral("1.1"));
    QCOMPARE(root.attribute("preserveAspectRatio"), QStringLiteral("xMinYMin meet"));
    QCOMPARE(root.attribute("width"), QStringLiteral("100%"));
    QCOMPARE(root.attribute("height"), QStringLiteral("100%"));
    const QDomElement path = root.firstChildElement("path");
    QCOMPARE(path.attribute("fill"), QStringLiteral("none"));
    QCOMPARE(path.attribute("stroke-width"), QStringLiteral("1"));
}

void TestDxfParser::strokeColours_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("stroke");

    QTest::newRow("0") << 0 << "#000000";
    QTest::newRow("1 red") << 1 << "#ff0000";
    QTest::newRow("7 white drawn black") << 7 << "#000000";
    QTest::newRow("9") << 9 << "#808080";
    QTest::newRow("11") << 11 << "#ffaaaa";
    QTest::newRow("171") << 171 << "#aaaaff";
    QTest::newRow("250") << 250 << "#333333";
    QTest::newRow("255 white drawn black") << 255 << "#000000";
    // A negative colour number means a layer that is switched off. The sign is ignored, so -5
    // gives the blue of 5, and the line is still drawn.
    QTest::newRow("switched off keeps its colour") << -5 << "#0000ff";
    // The number 256 is one past the last palette entry, 255, and falls back to black instead of
    // being looked up.
    QTest::newRow("256 bylayer") << 256 << "#000000";
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    // Its absolute value does not fit an int either, so taking it before checking the range would
    // overflow.
    QTest::newRow("far outside") << -2147483647 - 1 << "#000000";
}

void TestDxfParser::strokeColours()
{
    QFETCH(int, number);
    QFETCH(QString, stroke);
    // The line carries no colour of its own, so the stroke can only come from its layer.
    const SvgOut svg = svgOf(documentOf(QStringLiteral(
        "0 SECTION 2 TABLES 0 TABLE 2 LAYER 0 LAYER 2 L 62 %1 0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 ENTITIES 0 LINE 8 L 11 1 0 ENDSEC 0 EOF").arg(number)));
    QCOMPARE(svg.paths.size(), 1);
    QCOMPARE(svg.paths.first().stroke, stroke);
}

void TestDxfParser::emptyDrawing()
{
    // Nothing to draw: refused, and the text carries no infinite numbers.
    const SvgOut svg = svgOf(documentOf(entitiesSection(QStringLiteral("0 POINT 10 1 20 1 0 TEXT 1 x"))));
    QVERIFY(!svg.drawn);
    // Without points the extent falls back to zero size at the origin, and the margin of 1 on each
    // side makes it 2 by 2. The text is still valid XML although writeSvg returns false.
    QCOMPARE(svg.viewBox, QStringLiteral("-1 -1 2 2"));
    QVERIFY(!svg.text.contains("inf"));
    QVERIFY(!svgOf(ST_DXF_DOCUMENT()).drawn);
}

void TestDxfParser::convertFixture()
{
    DxfParser parser;
    QByteArray text;
    QVERIFY(parser.convertToSvg(TestSupport::dataDir() + QStringLiteral("/dxf/all_entities.dxf"), text));
    QVERIFY(text.left(400).contains("KorvexDxfToSvg"));

    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    const QDomElement root = dom.documentElement();
    // Without the margin the drawing covers x from -20 to 110 and y from -10 to 72.5, that is 130
    // by 82.5.
    QCOMPARE(root.attribute("viewBox"), QStringLiteral("-21 -1 132 84.5"));
    QStringList strokes;
    QList<QVector<QPointF>> paths;
    for (QDomElement e = root.firstChildElement("path"); !e.isNull(); e = e.nextSiblingElement("path")) {
        strokes.append(e.attribute("stroke"));
        paths.append(pointsOfPath(e.attribute("d")));
    }
    // LINE CIRCLE ARC ELLIPSE LWPOLYLINE POLYLINE SPLINE POINT SOLID, then the
    // plate's outline and its two holes (circle and line each).
    const QString cut = QStringLiteral("#ff0000"), engrave = QStringLiteral("#0000ff");
    QCOMPARE(strokes, (QStringList{cut, engrave, engrave, cut, cut, engrave, cut, cut, cut,
                                   engrave, engrave, engrave, engrave, engrave}));
    // The numbers stand in the same order as the paths. A 0 means that this loop does not check
    // the count, not that the path is empty; the two polylines at 4 and 5 get their own checks
    // below.
    const QList<int> counts{2, 73, 37, 73, 0, 0, 101, 0, 0, 5, 73, 2, 73, 2};
    for (int i = 0; i < counts.size(); ++i) {
        if (counts.at(i) > 0)
            QCOMPARE(paths.at(i).size(), counts.at(i));
    }
    QVERIFY(paths.at(4).size() > 70);  // closed two-vertex circle
    QVERIFY(paths.at(5).size() > 3);   // polyline with one bulge

    // y is turned: max y (72.5) becomes 0. The first hole's circle, base point
    // (5, 5) on (10, 10) of the plate placed at (-20, -10), is centred on (-10, 0).
    const double maxY = 72.5;
    QCOMPARE(paths.at(0).first(), QPointF(0, maxY));
    // The centre of the bounding box serves as the centre of the circle, and the width of 4
    // confirms that the insert did not change its size.
    QRectF hole = QPolygonF(paths.at(10)).boundingRect();
    QVERIFY(near(hole.center(), QPointF(-10, maxY - 0), 1e-4));
    QVERIFY(std::fabs(hole.width() - 4) < 1e-4);
    hole = QPolygonF(paths.at(12)).boundingRect();
    QVERIFY(near(hole.center(), QPointF(10, maxY), 1e-4));

    // The same drawing cut off right after a group code; a missing file; a directory.
    QVERIFY(!parser.convertToSvg(TestSupport::dataDir() + QStringLiteral("/dxf/truncated.dxf"), text));
    // Gives a directory that surely exists and is empty: the file asked for in it is missing, and
    // the path of the directory itself cannot be read as a drawing.
    QTemporaryDir dir;
    QVERIFY(!parser.convertToSvg(dir.filePath(QStringLiteral("missing.dxf")), text));
    QVERIFY(!parser.convertToSvg(dir.path(), text));
}

void TestDxfParser::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");

    QByteArray garbage;
    // A fixed seed produces the same bytes on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte of each step is used.
    quint32 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage.append(char(seed >> 24));
    }
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("binary garbage") << garbage << false;
    // The length is given because the text contains zero bytes: 18 characters, CR, LF, one control
    // byte and three zeros make 24. Without it the array would end at the first zero.
    QTest::newRow("binary DXF") << QByteArray("AutoCAD Binary DXF\r\n\x1a\x00\x00\x00", 24) << false;
    QTest::newRow("digits then garbage") << (QByteArray("0\nSECTION\n2\nENTITIES\n10\n") + garbage) << false;
    // The pairs are correct, but the LINE stands outside any section, so there is nothing to draw.
    QTest::newRow("no sections") << QByteArray("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nEOF\n") << false;
    // The entity is complete, yet the section is not closed before the text ends. This counts as a
    // damaged file and not as a drawing.
    QTest::newRow("no end of section") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n") << false;
    QTest::newRow("trailing blank lines") << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n\n\r\n  \n") << true;
    // The literal is split in two because a hexadecimal escape takes as many digits as follow:
    // joined, the 0 after \xbf would become part of the escape.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n") << true;
    // CR, LF and CRLF each end a line; CRs before an LF are part of its line end.
    const QByteArray line("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF");
    // The sample has an empty value after code 8. With CR alone as line end this gives two CRs in
    // a row, which must stay two line ends, or the pairs after it would shift.
    QTest::newRow("CR line ends") << QByteArray(line).replace('\n', '\r').append('\r') << true;
    QTest::newRow("CR line ends, last line open") << QByteArray(line).replace('\n', '\r') << true;
    QTest::newRow("CRLF line ends") << QByteArray(line).replace("\n", "\r\n").append("\r\n") << true;
    // Here two CRs stand before an LF, and the three characters together are one line end. Only
    // what follows the CRs tells this case from an empty line.
    QTest::newRow("CR CR LF line ends") << QByteArray(line).replace("\n", "\r\r\n").append("\r\r\n") << true;
    QTest::newRow("LF, CR and CRLF mixed")
        << QByteArray("0\rSECTION\r\n2\nENTITIES\r0\r\nLINE\n8\r\r11\n1\r21\r\n1\r0\nENDSEC\r\n0\rEOF\r") << true;
    // No LF follows, so every CR ends a line and an empty one appears after each text. The pairs
    // become (0, empty) and (SECTION, empty), and SECTION is not an integer code.
    QTest::newRow("two CRs end an empty line") << QByteArray(line).replace("\n", "\r\r") << false;
}

void TestDxfParser::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes the buffered bytes to disk before the parser opens the same path.
    file.close();

    DxfParser parser;
    QByteArray svg;
    QCOMPARE(parser.convertToSvg(path, svg), ok);
    // The accepted rows contain the same line from (0, 0) to (1, 1), its start left at the default
    // in the rows that give no code 10 and 20. With y turned it reads M0,1L1,0.
    if (ok)
        QVERIFY(svg.contains("M0,1L1,0"));
}

namespace {

// Two lines on the layers named first and second, coloured 1 (red) and 5 (blue).
QString twoLayerDrawing(const QString &first, const QString &second, const QString &codePage)
{
    QString header = QStringLiteral("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n");
    // An empty name leaves the variable out of the header, which is a different case from naming
    // an unknown code page.
    if (!codePage.isEmpty())
        header += QStringLiteral("9\n$DWGCODEPAGE\n3\n%1\n").arg(codePage);
    // Each layer name is used twice, in the table and on its line, and arg replaces every
    // occurrence. A line therefore gets its colour only if both places decode to the same name.
    // The call binds to this literal alone, so the header is not touched.
    return header + QStringLiteral(
        "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
        "0\nLAYER\n2\n%1\n62\n1\n0\nLAYER\n2\n%2\n62\n5\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\n%1\n10\n0\n20\n0\n11\n10\n21\n0\n"
        "0\nLINE\n8\n%2\n10\n0\n20\n5\n11\n10\n21\n5\n"
        "0\nENDSEC\n0\nEOF\n").arg(first, second);
}

// Turns the text into the bytes a file would hold. By default no byte order mark is written, which
// IgnoreHeader ensures; with bom set, the encoder puts it in front. The codec name must be one Qt
// knows, since codecForName returns null for others.
QByteArray encoded(const QString &text, const char *codec, bool bom = false)
{
    QTextCodec *c = QTextCodec::codecForName(codec);
    QTextEncoder encoder(c, bom ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(text);
}

} // namespace

void TestDxfParser::codePages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("layers"); // of the red line, then the blue one

    // The two names differ in just one letter outside ASCII. If decoding replaced that letter with
    // a common substitute, both layers would get the same name and one would overwrite the other.
    const QString o = QStringLiteral("B\u00f6gen"), a = QStringLiteral("B\u00e4gen");
    QFile fixture(TestSupport::dataDir() + QStringLiteral("/dxf/codepage_1252.dxf"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QTest::newRow("code page 1252 from the header") << fixture.readAll() << QStringList{o, a};
    QTest::newRow("no code page: Windows-1252") << encoded(twoLayerDrawing(o, a, QString()), "windows-1252")
                                                << QStringList{o, a};
    // The euro sign is the byte 0x80 in Windows-1252 but a control character in Latin-1, so this
    // row tells the two encodings apart, which the umlauts cannot.
    QTest::newRow("Windows-1252 only characters")
        << encoded(twoLayerDrawing(QStringLiteral("\u20ac1"), QStringLiteral("\u20ac2"), QStringLiteral("ANSI_1252")),
                   "windows-1252")
        << QStringList{QStringLiteral("\u20ac1"), QStringLiteral("\u20ac2")};
    const QString d1 = QStringLiteral("\u0414\u0443\u0433\u0438"), d2 = QStringLiteral("\u0414\u0443\u0433\u0430");
    QTest::newRow("code page 1251 from the header")
        << encoded(twoLayerDrawing(d1, d2, QStringLiteral("ANSI_1251")), "windows-1251") << QStringList{d1, d2};
    QTest::newRow("unknown code page: Windows-1252")
        << encoded(twoLayerDrawing(o, a, QStringLiteral("ANSI_77777")), "windows-1252") << QStringList{o, a};
    // Valid UTF-8 stays UTF-8, whatever the header says.
    QTest::newRow("UTF-8") << encoded(twoLayerDrawing(o, a, QStringLiteral("ANSI_1252")), "UTF-8")
                           << QStringList{o, a};
    // No code page is named in the header, so the Cyrillic names come out right only if the text
    // is taken as UTF-8. The mark itself must not end up in the first group code.
    QTest::newRow("UTF-8 with BOM") << encoded(twoLayerDrawing(d1, d2, QString()), "UTF-8", true)
                                    << QStringList{d1, d2};
    QTest::newRow("UTF-16LE with BOM") << encoded(twoLayerDrawing(o, a, QString()), "UTF-16LE", true)
                                       << QStringList{o, a};
    // The line ends are replaced in the text before it is encoded, so decoding and splitting at a
    // bare CR are tried together.
    QTest::newRow("code page 1251 from the header, CR line ends")
        << encoded(twoLayerDrawing(d1, d2, QStringLiteral("ANSI_1251")).replace(QLatin1Char('\n'), QLatin1Char('\r')),
                   "windows-1251")
        << QStringList{d1, d2};
    // Each CR and LF takes two bytes here. Splitting into lines before decoding would cut
    // characters apart.
    QTest::newRow("UTF-16BE with BOM, CRLF")
        << encoded(twoLayerDrawing(d1, d2, QString()).replace(QLatin1Char('\n'), QLatin1String("\r\n")), "UTF-16BE",
                   true)
        << QStringList{d1, d2};
}

void TestDxfParser::codePages()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, layers);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layers.dxf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    DxfParser parser;
    QStringList lines;
    // The first half checks reading alone: the names and colours in the document. The second half
    // sends the same file through the complete conversion, so a failure shows which stage it
    // belongs to.
    QVERIFY(parser.readLines(path, lines));
    const ST_DXF_DOCUMENT doc = documentOf(lines);
    QStringList names = doc.layers.keys();
    QStringList expected = layers;
    // The rows list the layers in drawing order, red first, which is not the order of the keys.
    // Both lists are sorted copies, so that layers keeps its order for the colour checks.
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(doc.layers.value(layers.at(0)).colorNumber, 1);
    QCOMPARE(doc.layers.value(layers.at(1)).colorNumber, 5);

    QByteArray text;
    QVERIFY(parser.convertToSvg(path, text));
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    QStringList strokes;
    const QDomElement root = dom.documentElement();
    for (QDomElement e = root.firstChildElement("path"); !e.isNull(); e = e.nextSiblingElement("path"))
        strokes.append(e.attribute("stroke"));
    // Blue and red appear only if each line finds its layer by the decoded name; a line with an
    // unknown layer would be black.
    QCOMPARE(strokes, (QStringList{"#ff0000", "#0000ff"}));
}

void TestDxfParser::farFromOrigin()
{
    // Radius 5 at x = 123456.7: every point of the text on the circle to 1 um.
    const QString path = TestSupport::dataDir() + QStringLiteral("/dxf/far_circle.dxf");
    DxfParser parser;
    QByteArray text;
    QVERIFY(parser.convertToSvg(path, text));
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    const QDomElement root = dom.documentElement();
    // The coordinates are taken from the text, so this measures the digits that were written. Six
    // significant digits would turn 123456.7 into 123457 and miss the limit of 0.001 by far.
    const QVector<QPointF> points = pointsOfPath(root.firstChildElement("path").attribute("d"));
    QCOMPARE(points.size(), 73);
    // The highest point of the circle becomes y = 0, so its centre lies one radius below, at y =
    // 5, wherever it was in the drawing.
    for (const QPointF &p : points)
        QVERIFY2(std::fabs(std::hypot(p.x() - 123456.7, p.y() - 5) - 5) <= 0.001,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17)));
    const QStringList box = root.attribute("viewBox").split(QLatin1Char(' '));
    // The left side is 123456.7 - 5 - 1, and the width is the diameter of 10 plus the margin of 1
    // on both sides.
    QCOMPARE(box.value(0).toDouble(), 123450.7);
    QCOMPARE(box.value(2).toDouble(), 12.0);

    // The loaded drawing keeps it: the path's points in mm (the loader reads
    // the text at 100 dpi) lie on a circle of radius 5.
    SvgParser svg;
    // Is given the DXF path itself, so the loader goes through the conversion on its own and does
    // not use the text from above.
    QVERIFY(svg.loadFile(path));
    QVector<QPointF> loaded;
    // A std::function, because the lambda calls itself to go down into the children, which it
    // could not do through an auto variable. It captures by reference and fills loaded.
    std::function<void(const QList<SvgPath> &)> collect = [&](const QList<SvgPath> &list) {
        for (const SvgPath &p : list) {
            for (const PathElement &e : p.getElements())
                loaded.append(e.getEndPoint() * 25.4 / 100.0);
            collect(p.getChildren());
        }
    };
    collect(svg.getPaths());
    // The 73 points of the circle have 72 segments with one end point each. The lower limit holds
    // whether or not the starting move is an element of its own.
    QVERIFY(loaded.size() >= 72);
    // The centre is taken from the loaded points instead of the known coordinates, so the check
    // concerns the shape and not the place where the loader puts it.
    const QPointF centre = QPolygonF(loaded).boundingRect().center();
    for (const QPointF &p : qAsConst(loaded))
        QVERIFY(std::fabs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - 5) <= 0.001);
}

// Supplies a main with a core application only, so the tests run without a display. The class is
// declared in this source file, which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestDxfParser)
#include "tst_dxfParser.moc"
