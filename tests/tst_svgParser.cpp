/*
 * Loads SVG and DXF input through SvgParser and checks what comes out: generator, resolution, page
 * geometry, colours, paths, project JSON, preview text and cutting job. Most tests build a small
 * document in memory, write it to a temporary file and load that, since loadFile takes a path;
 * others use fixture files. Paired data slots supply rows to the test of the same name. The fill
 * and stroke settings live in the SysParam singleton, are set once before the first test and are
 * shared by all of them. Inputs that could exhaust memory or time go through runBounded instead of
 * being loaded in this process.
 */
#include "boundedRun.h"
#include "common/colorParam.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "svgLogCapture.h"
#include "testSupport.h"
#include "vectorDrawings.h"
#include "transfer/svgParser.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <limits>

namespace {

QString fixture(const QString &name)
{
    return TestSupport::dataDir() + QStringLiteral("/vector/") + name;
}

// Both arguments are spliced in unescaped, so callers pass ready XML. Text that belongs before the
// root, such as a generator comment or a document type, has to be put in front of the result by
// the caller.
QByteArray svgDoc(const QByteArray &rootAttributes, const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

// Three corners and a closing line, with the bounding box 0 0 10 10 that several tests expect. It
// has no paint of its own, so it gets the default black stroke and no fill.
const QByteArray kSquare = "<path d=\"M 0 0 L 10 0 L 10 10 Z\"/>";

QString colorNames(const QList<QColor> &colors)
{
    QStringList names;
    // An invalid QColor also prints as #000000, so without the extra word it could not be told
    // from black. Alpha is not part of the printed name.
    for (const QColor &c : colors)
        names << (c.isValid() ? c.name() : QStringLiteral("invalid"));
    return names.join(QLatin1Char(' '));
}

QString strokeNames(const QList<SvgPath> &paths)
{
    QStringList names;
    // Unlike the colour list of the parser, this keeps duplicates and path order, and a path
    // without stroke paint shows up as none. Its word count therefore also tells how many paths
    // there are.
    for (const SvgPath &path : paths)
        names << path.getStrokeColor().name();
    return names.join(QLatin1Char(' '));
}

// A document whose user unit is one millimetre on a 100 x 100 mm page.
QByteArray mmDoc(const QByteArray &body)
{
    // Page size and viewBox have the same numbers, so a coordinate of 10 is 10 mm whatever
    // resolution the parser picks. The xlink prefix is declared here because some bodies use
    // xlink:href and others plain href.
    return svgDoc("xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100mm\" height=\"100mm\" "
                  "viewBox=\"0 0 100 100\"",
                  body);
}

QJsonObject written(const SvgParser &p)
{
    // Starting from an empty object means that two results are equal only if the parsers write the
    // same keys and values, which makes this the broadest comparison of state in the tests.
    QJsonObject o;
    p.writeData(o);
    return o;
}

// The text in a codec, with or without its byte order mark.
QByteArray encoded(const QString &text, const char *codec, bool bom)
{
    // DefaultConversion makes the encoder write a byte order mark at the start, and IgnoreHeader
    // suppresses it. The encoder keeps state between calls, so a new one is made for each text;
    // reusing it would leave the mark off the second text.
    QTextEncoder encoder(QTextCodec::codecForName(codec),
                         bom ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return encoder.fromUnicode(text);
}

// One parameter record per listed colour, as a new item makes them.
QStringList jobOf(const SvgParser &p)
{
    // The list follows the order of getColors, and the blocks of the job come in that order. The
    // records belong to this function and can be deleted once createGCode has returned its
    // strings. The transform passed is the identity without a shift, so coordinates come out
    // relative to the item's own origin.
    QList<ColorParam *> params;
    for (const QColor &c : p.getColors())
        params.append(new ColorParam(c, 3000, 100, USE_TYPE_ENGRAVE, 1));
    const QStringList lines = p.createGCode(1, 0, 0, 1, 0, 0, params);
    qDeleteAll(params);
    return lines;
}

} // namespace

// Holds the tests together with one temporary directory that lives as long as the test object and
// is removed with it. Files written by a data slot are therefore still there when the matching
// test opens them.
class TestSvgParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up for each file written, so no name is used twice. Several data slots write many
    // files before the first row runs, and a repeated name would make rows overwrite each other.
    int m_count = 0;

    // The suffix matters because it decides whether the parser reads SVG or DXF. If the file
    // cannot be opened the path is returned all the same, and the failure shows when it is loaded.
    // Leaving the function destroys the QFile, which flushes and closes it before anyone reads the
    // path.
    QString writeFile(const QByteArray &bytes, const QString &suffix = QStringLiteral("svg"))
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.%2").arg(++m_count).arg(suffix));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    bool load(SvgParser &p, const QByteArray &bytes) { return p.loadFile(writeFile(bytes)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // These settings are process wide and change results: with fill off, fill colours are not
        // listed, and the stroke width 1.0 is what paths report later. A test that alters one has
        // to put it back before it can return.
        SysParam::instance()->setEffectiveFill(true);
        SysParam::instance()->setEffectiveStrokeWidth(true);
        SysParam::instance()->setStrokeWidth(1.0);
    }

    void generatorAndDpi_data()
    {
        // The head is placed before the root element, where generator comments normally stand. The
        // generator is passed as an int so that it can be stored in a column and compared with the
        // getter without registering the enum.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("rootAttributes");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<double>("dpi");

        QTest::newRow("none") << QByteArray() << QByteArray() << int(MADE_BY_UNKNOWN) << 90.0;
        // With both markers present the second one wins, so the result does not simply follow the
        // first name found in the text.
        QTest::newRow("illustrator then inkscape")
            << QByteArray("<!-- Illustrator Inkscape -->") << QByteArray() << int(MADE_BY_INKSCAPE)
            << 90.0;
        QTest::newRow("qt in a comment")
            << QByteArray("<!-- made with Qt -->") << QByteArray() << int(MADE_BY_QT) << 90.0;
        QTest::newRow("illustrator") << QByteArray("<!-- Illustrator -->") << QByteArray()
                                     << int(MADE_BY_ILLUSTRATOR) << 72.0;
        QTest::newRow("intaglio") << QByteArray("<!-- Intaglio -->") << QByteArray()
                                  << int(MADE_BY_INTAGLIO) << 72.0;
        QTest::newRow("coreldraw") << QByteArray("<!-- CorelDraw -->") << QByteArray()
                                   << int(MADE_BY_CORELDRAW) << 96.0;
        QTest::newRow("visio") << QByteArray("<!-- Visio -->") << QByteArray()
                               << int(MADE_BY_VISIO) << 72.0;
        // The comment opener takes 4 bytes and the padding 400, so the marker begins at offset 404
        // and goes unnoticed. The document then counts as unknown and keeps the default 90 dpi.
        QTest::newRow("marker after byte 400")
            << QByteArray("<!--" + QByteArray(400, ' ') + "Illustrator -->") << QByteArray()
            << int(MADE_BY_UNKNOWN) << 90.0;
        const QByteArray ink("<!-- Inkscape -->");
        // For this generator the version picks the resolution: 0.92.4 and 1.2.2 give 96 dpi, while
        // 0.91 and text that is no number stay at 90. Blanks around the number and build text
        // after it do not matter.
        QTest::newRow("inkscape 0.92.4") << ink << QByteArray("version=\"0.92.4\"")
                                         << int(MADE_BY_INKSCAPE) << 96.0;
        QTest::newRow("inkscape 0.91") << ink << QByteArray("version=\" 0.91 \"")
                                       << int(MADE_BY_INKSCAPE) << 90.0;
        QTest::newRow("inkscape text version")
            << ink << QByteArray("version=\"abc\"") << int(MADE_BY_INKSCAPE) << 90.0;
        QTest::newRow("inkscape 1.2.2 with build text")
            << ink << QByteArray("version=\"1.2.2 (b0a8486541, 2022-12-01)\"")
            << int(MADE_BY_INKSCAPE) << 96.0;
        // The plain version attribute is the one of the SVG standard here, and reading 1.1 as the
        // generator's version would give 96 dpi. The prefixed attribute has to win even though it
        // comes later.
        QTest::newRow("inkscape prefixed version written later")
            << ink
            << QByteArray("xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                          "version=\"1.1\" inkscape:version=\"0.91\"")
            << int(MADE_BY_INKSCAPE) << 90.0;
    }

    void generatorAndDpi()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, rootAttributes);
        QFETCH(int, madeBy);
        QFETCH(double, dpi);
        SvgParser p;
        QVERIFY(load(p, head + svgDoc(rootAttributes, kSquare)));
        QCOMPARE(p.getMadeBy(), madeBy);
        QCOMPARE(p.getDpi(), dpi);
    }

    void rootSizeAndUnit_data()
    {
        // Width and height are expected in dots at the document's resolution. The unit column is
        // what the parser reports for the document, which need not be the unit of both sides.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("rootAttributes");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");

        const QByteArray ink92("<!-- Inkscape -->");
        // The version raises the resolution to 96 dpi, so 10 mm becomes 10 * 96 / 25.4, about 37.8
        // dots.
        QTest::newRow("mm at 96 dpi") << ink92 << QByteArray("version=\"0.92\" width=\"10mm\" height=\"20mm\"")
                                      << QByteArray() << 10 * 96 / 25.4 << 20 * 96 / 25.4
                                      << int(SVG_UNIT_MM);
        QTest::newRow("no unit") << QByteArray() << QByteArray("width=\"100\" height=\"50\"")
                                 << QByteArray() << 100.0 << 50.0 << int(SVG_UNIT_NONE);
        // A percentage has no page to refer to, so it gives size 0, which the transform rows below
        // treat like a missing size.
        QTest::newRow("percent") << QByteArray() << QByteArray("width=\"100%\" height=\"100%\"")
                                 << QByteArray() << 0.0 << 0.0 << int(SVG_UNIT_NONE);
        // The unit is taken from the width alone: this row reports millimetres although the height
        // is a plain number, and the next row, with the two swapped, reports none.
        QTest::newRow("mm width, plain height")
            << QByteArray() << QByteArray("width=\"100mm\" height=\"50\"") << QByteArray()
            << 100 * 90 / 25.4 << 50.0 << int(SVG_UNIT_MM);
        QTest::newRow("plain width, mm height")
            << QByteArray() << QByteArray("width=\"100\" height=\"50mm\"") << QByteArray()
            << 100.0 << 50 * 90 / 25.4 << int(SVG_UNIT_NONE);
        // 1 in is 90 dots at the default resolution. 6 pc is 72 pt, which is one inch again, so
        // both sides must agree.
        QTest::newRow("every ending")
            << QByteArray() << QByteArray("width=\" 1in \" height=\"6pc\"") << QByteArray()
            << 90.0 << 90.0 << int(SVG_UNIT_IN);
        QTest::newRow("empty width") << QByteArray() << QByteArray("width=\" \" height=\"2cm\"")
                                     << QByteArray() << 0.0 << 2 * 90 / 2.54
                                     << int(SVG_UNIT_NONE);
        const QByteArray nv = "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
                              "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" ";
        // The document unit comes from the named view instead of the width, and the later of two
        // views wins with its blanks trimmed. The size is still converted by its own ending: 72 pt
        // is 1 in or 90 dots, because without a version the resolution stays at 90.
        QTest::newRow("inkscape document units")
            << ink92 << QByteArray(nv + "width=\"72pt\" height=\"72pt\"")
            << QByteArray("<sodipodi:namedview inkscape:document-units=\"pt\"/>"
                          "<sodipodi:namedview inkscape:document-units=\" mm \"/>")
            << 90.0 << 90.0 << int(SVG_UNIT_MM);
        // A unit name that is not known falls back to pixels rather than to the millimetres of the
        // width. The size itself is unaffected.
        QTest::newRow("inkscape unknown document unit")
            << ink92 << QByteArray(nv + "width=\"10mm\" height=\"10mm\"")
            << QByteArray("<sodipodi:namedview inkscape:document-units=\"furlong\"/>")
            << 10 * 90 / 25.4 << 10 * 90 / 25.4 << int(SVG_UNIT_PX);
        // This generator uses 72 dpi, so 1 in is 72 dots, and it reports pixels although both
        // sides are written in inches.
        QTest::newRow("visio px") << QByteArray("<!-- Visio -->")
                                  << QByteArray("width=\"1in\" height=\"1in\"") << QByteArray()
                                  << 72.0 << 72.0 << int(SVG_UNIT_PX);
    }

    void rootSizeAndUnit()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, rootAttributes);
        QFETCH(QByteArray, extra);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);
        SvgParser p;
        QVERIFY(load(p, head + svgDoc(rootAttributes, extra + kSquare)));
        // Comparing doubles with QCOMPARE allows a tiny relative difference, enough for rounding
        // in the unit factors. That tolerance vanishes at zero, so the rows that expect 0.0 demand
        // exactly zero.
        QCOMPARE(p.getWidth(), width);
        QCOMPARE(p.getHeight(), height);
        QCOMPARE(p.getUnit(), unit);
    }

    void viewBoxAndRootTransform_data()
    {
        // Each row gives the viewBox after fitting it to the page's proportions, and one point
        // before and after the root transform. The point is chosen so that a wrong scale or shift
        // shows in its result.
        QTest::addColumn<QByteArray>("rootAttributes");
        QTest::addColumn<QRectF>("viewBox");
        QTest::addColumn<QPointF>("in");
        QTest::addColumn<QPointF>("out");

        // A square page needs a square view, so the height 50 grows to 100 around its middle and y
        // becomes -25. The scale is 200 / 100 = 2, hence (10, 10) goes to (20, (10 + 25) * 2) =
        // (20, 70).
        QTest::newRow("fitted height") << QByteArray("width=\"200\" height=\"200\" viewBox=\"0 0 100 50\"")
                                       << QRectF(0, -25, 100, 100) << QPointF(10, 10)
                                       << QPointF(20, 70);
        // The view's corner is subtracted before scaling: (110 - 10) * 2 and (120 - 20) * 2 both
        // give 200. Scaling first would shift by the wrong amount.
        QTest::newRow("offset") << QByteArray("width=\"200\" height=\"200\" viewBox=\"10 20 100 100\"")
                                << QRectF(10, 20, 100, 100) << QPointF(110, 120)
                                << QPointF(200, 200);
        // The page is twice as wide as high, so here the width grows from 100 to 200 and x becomes
        // -50. With scale 0.5 the point (0, 0) lands at 50 * 0.5 = 25.
        QTest::newRow("fitted width") << QByteArray("width=\"100\" height=\"50\" viewBox=\"0 0 100 100\"")
                                      << QRectF(-50, 0, 200, 100) << QPointF(0, 0)
                                      << QPointF(25, 0);
        // Without proportions to keep the view is left alone and the axes scale separately: 2
        // across and 4 down, so (10, 10) becomes (20, 40).
        QTest::newRow("aspect none") << QByteArray("width=\"200\" height=\"200\" viewBox=\"0 0 100 50\" "
                                                   "preserveAspectRatio=\" none \"")
                                     << QRectF(0, 0, 100, 50) << QPointF(10, 10)
                                     << QPointF(20, 40);
        QTest::newRow("slice is fitted like the default")
            << QByteArray("width=\"200\" height=\"200\" viewBox=\"0 0 100 50\" "
                          "preserveAspectRatio=\"xMinYMin slice\"")
            << QRectF(0, -25, 100, 100) << QPointF(10, 10) << QPointF(20, 70);
        // The doubled blank breaks the list of four numbers, so the viewBox counts as absent: it
        // stays all zero and the transform leaves points where they are. The load itself still
        // succeeds.
        QTest::newRow("two blanks: ignored")
            << QByteArray("width=\"200\" height=\"200\" viewBox=\"10  20 100 100\"")
            << QRectF(0, 0, 0, 0) << QPointF(3, 4) << QPointF(3, 4);
        QTest::newRow("commas") << QByteArray("width=\"200\" height=\"200\" viewBox=\"10,20,100,100\"")
                                << QRectF(10, 20, 100, 100) << QPointF(10, 20) << QPointF(0, 0);
        // With no page size there is nothing to scale to, but the corner of the view still moves
        // to the origin.
        QTest::newRow("no size: only the shift")
            << QByteArray("viewBox=\"10 20 100 100\"") << QRectF(10, 20, 100, 100)
            << QPointF(10, 20) << QPointF(0, 0);
        QTest::newRow("percent size: no scaling")
            << QByteArray("width=\"100%\" height=\"100%\" viewBox=\"0 0 10 10\"")
            << QRectF(0, 0, 10, 10) << QPointF(5, 5) << QPointF(5, 5);
        // The viewBox numbers are read in the unit of the width, so 10 stands for 10 mm or about
        // 35.4 dots, just like the page. Equal sizes give scale 1, and the point does not move.
        QTest::newRow("viewBox in the document unit")
            << QByteArray("width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"")
            << QRectF(0, 0, 10 * 90 / 25.4, 10 * 90 / 25.4) << QPointF(1, 1) << QPointF(1, 1);
    }

    void viewBoxAndRootTransform()
    {
        QFETCH(QByteArray, rootAttributes);
        QFETCH(QRectF, viewBox);
        QFETCH(QPointF, in);
        QFETCH(QPointF, out);
        SvgParser p;
        QVERIFY(load(p, svgDoc(rootAttributes, kSquare)));
        const ST_SVG_VIEWBOX v = p.getViewBox();
        QCOMPARE(QRectF(v.x, v.y, v.w, v.h), viewBox);
        QCOMPARE(p.getCommon().transform.map(in), out);
        // The expected flag is derived from the row's own text, including the blanks in the
        // quotes, so it is false for the aspect none row alone. A new row for none has to use the
        // same spelling.
        QCOMPARE(p.isKeepAspectRatio(), !rootAttributes.contains("\" none \""));
    }

    void attributesAndStyles_data()
    {
        // Fill and stroke are those of the one drawn path, while colors is the list for the whole
        // document. That list names a shape's stroke before its fill, in document order, and
        // leaves out paint that is not usable.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<QString>("colors");

        const QByteArray sheet = "<style>.st0{fill:#FF0000;}</style>";
        // A class without a rule, st1 here, is passed over. The stroke is not mentioned anywhere,
        // so it is the default black and comes first in the list.
        QTest::newRow("class rule") << QByteArray(sheet + "<path class=\"st0 st1\" d=\"M0 0 L1 1\"/>")
                                    << "#ff0000" << "#000000" << "#000000 #ff0000";
        // This row and the next fix the order of strength for colours: a class beats the style
        // attribute, and a plain attribute beats the class. Changing the order in which they are
        // applied changes which colour is cut.
        QTest::newRow("class wins over style")
            << QByteArray(sheet + "<path class=\"st0 st1\" style=\"fill:blue\" d=\"M0 0 L1 1\"/>")
            << "#ff0000" << "#000000" << "#000000 #ff0000";
        QTest::newRow("attribute wins over class")
            << QByteArray(sheet + "<path class=\"st0\" fill=\"green\" d=\"M0 0 L1 1\"/>")
            << "#008000" << "#000000" << "#000000 #008000";
        // A sheet inside defs counts like any other, and of two sheets that set the same property
        // the later one decides.
        QTest::newRow("style sheet in defs, last wins")
            << QByteArray("<defs><style>.a{stroke:red}</style><style>.a{stroke:blue}</style></defs>"
                          "<path class=\"a\" d=\"M0 0 L1 1\"/>")
            << "none" << "#0000ff" << "#0000ff";
        QTest::newRow("grouped selector applies to each")
            << QByteArray("<style>.a, .b{stroke:red}</style><path class=\"b\" d=\"M0 0 L1 1\"/>")
            << "none" << "#ff0000" << "#ff0000";
        // Rules for one class are merged by property: the stroke of the first rule survives, and
        // only the fill is replaced by the second.
        QTest::newRow("a later rule adds to an earlier one")
            << QByteArray("<style>.a{stroke:red;fill:blue}\n.a{fill:lime}</style>"
                          "<path class=\"a\" d=\"M0 0 L1 1\"/>")
            << "#00ff00" << "#ff0000" << "#ff0000 #00ff00";
        // However often a rule is repeated, it applies as read once in order.
        QTest::newRow("repeated rules, the last value wins")
            << QByteArray("<style>.a{stroke:red;fill:blue}.a{stroke:lime}.a{stroke:red}"
                          ".a{fill:rgb(1,2)}</style><path class=\"a\" d=\"M0 0 L1 1\"/>")
            << "#0000ff" << "#ff0000" << "#ff0000 #0000ff";
        // Reading stops at the bad width, so what came before it stays and what follows is lost:
        // the blue stroke, the red fill and even the rule of class b. The path keeps #00ff00 and
        // #ff00ff and is still loaded.
        QTest::newRow("a bad width in a repeated rule stops the rest")
            << QByteArray("<style>.a{stroke:#00ff00}.a{fill:#ff00ff;stroke-width:50%;stroke:#0000ff}"
                          ".a{fill:red}.b{stroke:#123456}</style>"
                          "<path class=\"a b\" d=\"M0 0 L1 1\"/>")
            << "#ff00ff" << "#00ff00" << "#00ff00 #ff00ff";
        // Class b is applied first and a second, so a's red and #ff00ff win. Going by the order of
        // the sheet would leave the stroke blue, because the rule of b comes after the first rule
        // of a.
        QTest::newRow("classes apply in the order named")
            << QByteArray("<style>.a{stroke:red}.b{stroke:blue;fill:lime}.a{fill:#ff00ff}</style>"
                          "<path class=\"b a\" d=\"M0 0 L1 1\"/>")
            << "#ff00ff" << "#ff0000" << "#ff0000 #ff00ff";
        // Blanks around names and values are trimmed. Empty parts, parts without a colon and parts
        // with two colons are skipped without ending the list.
        QTest::newRow("style attribute")
            << QByteArray("<path style=\" stroke : #00ff00 ; fill:none;; bogus ; a:b:c \" d=\"M0 0 L1 1\"/>")
            << "none" << "#00ff00" << "#00ff00";
        // The third declaration is never reached, so the stroke stays #00ff00. The shape survives,
        // whereas the same bad width written as an attribute costs the shape, as the failures rows
        // show.
        QTest::newRow("bad style width stops the rest")
            << QByteArray("<path style=\"stroke:#00ff00;stroke-width:50%;stroke:#0000ff\" d=\"M0 0 L1 1\"/>")
            << "none" << "#00ff00" << "#00ff00";
        QTest::newRow("inherited from the group")
            << QByteArray("<g stroke=\"#123456\" fill=\"#abcdef\"><path d=\"M0 0 L1 1\"/></g>")
            << "#abcdef" << "#123456" << "#123456 #abcdef";
        QTest::newRow("gradient fill")
            << QByteArray("<path fill=\"url(#g)\" d=\"M0 0 L1 1\"/>") << "none" << "#000000"
            << "#000000";
        // An unknown name is accepted as no colour, so the fill is none. Malformed rgb text is
        // treated differently and leaves the inherited colour in place.
        QTest::newRow("unknown colour name")
            << QByteArray("<path fill=\"notacolour\" stroke=\"#ff0000\" d=\"M0 0 L1 1\"/>")
            << "none" << "#ff0000" << "#ff0000";
        // The path is loaded with its white stroke, but white is not a usable colour, so the list
        // stays empty and nothing would be cut for it.
        QTest::newRow("white strokes only")
            << QByteArray("<path stroke=\"#ffffff\" d=\"M0 0 L1 1\"/>") << "none" << "#ffffff"
            << "";
        // Only the last path is drawn, yet the list also holds the colours of the shapes in defs
        // and of the hidden one, in document order.
        QTest::newRow("hidden and defs shapes keep their colours")
            << QByteArray("<defs><path stroke=\"#00ff00\" fill=\"#ff00ff\" d=\"M5 5 L6 6\"/></defs>"
                          "<path style=\"display:none\" stroke=\"#0000ff\" d=\"M5 5 L6 6\"/>"
                          "<path stroke=\"#ff0000\" d=\"M0 0 L1 1\"/>")
            << "none" << "#ff0000" << "#00ff00 #ff00ff #0000ff #ff0000";
    }

    void attributesAndStyles()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, fill);
        QFETCH(QString, stroke);
        QFETCH(QString, colors);
        SvgParser p;
        QVERIFY(load(p, svgDoc("width=\"10\" height=\"10\"", body)));
        // The single path is a precondition for the lines below, which look at the first one only.
        QCOMPARE(p.getPaths().size(), 1);
        QCOMPARE(p.getPaths().first().getFillColor().name(), fill);
        QCOMPARE(p.getPaths().first().getStrokeColor().name(), stroke);
        QCOMPARE(colorNames(p.getColors()), colors);
    }

    // One colour among many that cannot be read: its property is ignored, so
    // the shape "x" keeps the inherited colour (black for a stroke without
    // one) and every shape loads.
    void unreadableColour_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<QString>("colors");
        QTest::addColumn<QString>("log");

        // A control row: fractions round as usual, 25.5 to 26 or 1a, so the colour is read and no
        // message is expected.
        QTest::newRow("fractional rgb reads")
            << QByteArray("<path id=\"x\" fill=\"rgb(25.5,25.5,25.5)\" stroke=\"#0000ff\" d=\"M0 5 L5 5\"/>")
            << "#1a1a1a" << "#0000ff" << "#ff0000 #0000ff #1a1a1a" << "";
        QTest::newRow("fill attribute, inherited")
            << QByteArray("<g fill=\"#00ff00\"><path id=\"x\" fill=\"rgb(1,2)\" stroke=\"#0000ff\" d=\"M0 5 L5 5\"/></g>")
            << "#00ff00" << "#0000ff" << "#ff0000 #0000ff #00ff00" << "Failed to set fill color.";
        QTest::newRow("fill attribute, default")
            << QByteArray("<path id=\"x\" fill=\"rgb(1,2)\" d=\"M0 5 L5 5\"/>")
            << "none" << "#000000" << "#ff0000 #000000" << "Failed to set fill color.";
        QTest::newRow("stroke attribute, inherited")
            << QByteArray("<g stroke=\"#0000ff\"><path id=\"x\" stroke=\"rgba(1,2,3)\" d=\"M0 5 L5 5\"/></g>")
            << "none" << "#0000ff" << "#ff0000 #0000ff" << "Failed to set stroke color.";
        QTest::newRow("stroke attribute, default")
            << QByteArray("<path id=\"x\" stroke=\"rgb(a,b,c)\" d=\"M0 5 L5 5\"/>")
            << "none" << "#000000" << "#ff0000 #000000" << "Failed to set stroke color.";
        QTest::newRow("on a group")
            << QByteArray("<g stroke=\"rgb(1,2)\"><path id=\"x\" d=\"M0 5 L5 5\"/></g>")
            << "none" << "#000000" << "#ff0000 #000000" << "Failed to set stroke color.";
        // In contrast to a bad width, a colour that cannot be read does not stop the declarations
        // after it: the blue stroke is still applied, and the fill comes from the group.
        QTest::newRow("style declaration skips only itself")
            << QByteArray("<g fill=\"#00ff00\"><path id=\"x\" style=\"fill:rgb(1,2);stroke:#0000ff\" d=\"M0 5 L5 5\"/></g>")
            << "#00ff00" << "#0000ff" << "#ff0000 #0000ff #00ff00" << "Failed to set fill style color.";
        QTest::newRow("class rule")
            << QByteArray("<style>.s{stroke:rgb(1,2,3,4);fill:#00ff00}</style>"
                          "<path id=\"x\" class=\"s\" d=\"M0 5 L5 5\"/>")
            << "#00ff00" << "#000000" << "#ff0000 #000000 #00ff00" << "Failed to set stroke style color.";
    }

    void unreadableColour()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QString, fill);
        QFETCH(QString, stroke);
        QFETCH(QString, colors);
        QFETCH(QString, log);
        SvgLogCapture capture;
        SvgParser p;
        // The tested shape stands between two red neighbours that span the box 0 0 10 10 together:
        // the line reaches x = 10, the rectangle y = 10. Should either get lost the box shrinks.
        // The shape itself lies at y = 5 and cannot hide such a loss.
        QVERIFY(load(p, svgDoc("width=\"10\" height=\"10\"",
                               "<path stroke=\"#ff0000\" d=\"M0 0 L10 0\"/>" + shape
                                   + "<rect stroke=\"#ff0000\" x=\"0\" y=\"8\" width=\"2\" height=\"2\"/>")));
        int shapes = 0;
        // Stays null if no path carries the id, which gives a clear failure below instead of a
        // comparison with some other path.
        const SvgPath *x = nullptr;
        for (const SvgPath &path : p.getPaths()) {
            if (!path.isEmpty())
                ++shapes;
            if (path.getId() == QLatin1String("x"))
                x = &path;
        }
        QCOMPARE(shapes, 3);
        QVERIFY(x);
        QCOMPARE(x->getFillColor().name(), fill);
        QCOMPARE(x->getStrokeColor().name(), stroke);
        QCOMPARE(colorNames(p.getColors()), colors);
        QCOMPARE(p.getBoundingRect(), QRectF(0, 0, 10, 10));
        // Rows without an expected message skip this check. The check after it holds for each row:
        // a bad colour must not make reading the element's attributes fail as a whole.
        if (!log.isEmpty())
            QVERIFY2(capture.contains(log), qPrintable(capture.messages().join('|')));
        QVERIFY(!capture.contains(QStringLiteral("Failed to get attributes.")));
    }

    void fillColoursNeedEffectiveFill()
    {
        SysParam::instance()->setEffectiveFill(false);
        SvgParser p;
        // The result is kept in a variable and checked only after the setting is restored. A
        // failing QVERIFY returns from the test at once and would leave fill switched off for the
        // tests that follow.
        const bool ok = load(p, svgDoc("", "<path stroke=\"red\" fill=\"blue\" d=\"M0 0 L1 1\"/>"));
        SysParam::instance()->setEffectiveFill(true);
        QVERIFY(ok);
        QCOMPARE(colorNames(p.getColors()), QStringLiteral("#ff0000"));
    }

    void strokeWidthAndDash()
    {
        // Read widths are replaced by the setting's; the dash text is carried through.
        SvgParser p;
        // At 90 dpi the width in the file would be about 7.1 dots, so the value 1.0 expected below
        // can only come from the setting made in initTestCase.
        QVERIFY(load(p, svgDoc("", "<path stroke-width=\"2mm\" stroke-dasharray=\" 5,5 \" "
                                   "d=\"M0 0 L1 1\"/>")));
        QCOMPARE(p.getPaths().first().getStrokeWidth(), 1.0);
        QCOMPARE(p.getPaths().first().getStrokeDash(), QStringLiteral("5,5"));
    }

    void groupedSelectorsAsACommercialEditorWritesThem()
    {
        SvgParser p;
        // Both names of the grouped selector get the shared declarations, though no blank follows
        // the comma. The separate rule for the second class then adds to them instead of replacing
        // them, so its stroke colour survives.
        QVERIFY(load(p, svgDoc("width=\"100\" height=\"50\"",
                               "<defs><style>.cls-1,.cls-2{fill:none;stroke:#e30613;}"
                               ".cls-2{stroke-width:0.5px;}</style></defs>"
                               "<rect class=\"cls-1\" x=\"5\" y=\"5\" width=\"20\" height=\"20\"/>"
                               "<rect class=\"cls-2\" x=\"30\" y=\"5\" width=\"20\" height=\"20\"/>")));
        QCOMPARE(strokeNames(p.getPaths()), QStringLiteral("#e30613 #e30613"));
        QCOMPARE(p.getPaths().at(1).getFillColor().name(), QStringLiteral("none"));
        QCOMPARE(colorNames(p.getColors()), QStringLiteral("#e30613"));
        // The width reaches the second class only.
        const QMap<QString, QString> &sheet = p.getCommon().classStyles;
        // The map is keyed by the class name without its dot and holds the merged declarations as
        // text. Looking at it directly is needed because the width of a path comes from the
        // setting and would not reveal a mix-up.
        QVERIFY(!sheet.value(QStringLiteral("cls-1")).contains(QLatin1String("stroke-width")));
        QVERIFY(sheet.value(QStringLiteral("cls-2")).contains(QLatin1String("stroke-width:0.5px")));
    }

    // A modern editor's file with a style sheet, a class and numbers across
    // lines; with CRLF also a character whose UTF-16 form holds the byte 0x0D.
    void encodingsAndLineEnds_data()
    {
        // Each row pairs the encoded bytes with the same document in plain UTF-8 with single line
        // feeds. The test loads both and expects identical results.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<double>("dpi");

        // The line breaks stand where they can do harm: between a selector and its brace, inside
        // path data and between point pairs. The closing brace, the root's attributes and the
        // style text cross lines as well.
        const QString body = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
            "     xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
            "     inkscape:version=\"1.2.2 (b0a8486541, 2022-12-01)\" width=\"100\" height=\"50\">\n"
            "  <style>\n.st0\n{stroke:#ff0000;}\n</style>\n"
            "  <path id=\"plo\u010da\" class=\"st0\" d=\"M 10,10\n L 60,10\n L 60,40\"/>\n"
            "  <polyline points=\"5,5\n 20,5\n 20,20\"/>\n"
            "</svg>\n");
        const QString marker = QStringLiteral("<!-- Created with Inkscape (http://www.inkscape.org/) -->\n");
        const QString prolog = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n");
        for (const bool withMarker : {true, false}) {
            // Without the marker comment the generator is not recognised, and the resolution stays
            // at 90 although the root names a version that would give 96.
            const double dpi = withMarker ? 96 : 90;
            const QString tag = withMarker ? QStringLiteral(", marker") : QStringLiteral(", no marker");
            for (const bool crlf : {false, true}) {
                QString doc = (withMarker ? marker : QString()) + body;
                // Only the CRLF rows keep the special letter. Its code is 010D, so in UTF-16 one
                // of its two bytes equals a carriage return, and converting line ends byte by byte
                // would damage it.
                if (!crlf)
                    doc.replace(QChar(0x10d), QLatin1Char('c'));
                // Built before the line ends are changed, so the reference has single line feeds
                // in the CRLF rows too. Its prolog names UTF-8 because that is how its bytes are
                // written.
                const QByteArray reference = (prolog.arg("UTF-8") + doc).toUtf8();
                const QString ends = crlf ? QStringLiteral(", CRLF") : QStringLiteral(", LF");
                // Takes the text by value because QString::replace changes the string it is called
                // on, and the same document is used again for the next encoding.
                const auto lines = [crlf](QString text) {
                    return crlf ? text.replace(QLatin1String("\n"), QLatin1String("\r\n")) : text;
                };
                const QString as8 = lines(prolog.arg("UTF-8") + doc);
                const QString as16 = lines(prolog.arg("UTF-16") + doc);
                QTest::newRow(qPrintable("UTF-8" + ends + tag)) << as8.toUtf8() << reference << dpi;
                QTest::newRow(qPrintable("UTF-8 with BOM" + ends + tag))
                    << encoded(as8, "UTF-8", true) << reference << dpi;
                QTest::newRow(qPrintable("UTF-16LE" + ends + tag))
                    << encoded(as16, "UTF-16LE", true) << reference << dpi;
                QTest::newRow(qPrintable("UTF-16BE" + ends + tag))
                    << encoded(as16, "UTF-16BE", true) << reference << dpi;
                // With no mark at the start the byte order has to be told from the content, so
                // this row fails if detection relies on the mark alone.
                QTest::newRow(qPrintable("UTF-16BE without BOM" + ends + tag))
                    << encoded(as16, "UTF-16BE", false) << reference << dpi;
            }
            // The accented letter is one byte in Latin-1 and two in UTF-8, so treating the file as
            // UTF-8 in spite of its prolog would meet a malformed byte. The other special letter
            // is replaced, since Latin-1 cannot hold it.
            const QString latin = QStringLiteral("<!-- \u00e9 -->\n") + (withMarker ? marker : QString())
                                  + QString(body).replace(QChar(0x10d), QLatin1Char('c'));
            QTest::newRow(qPrintable("Latin-1 declared" + tag))
                << (prolog.arg("ISO-8859-1") + latin).toLatin1()
                << (prolog.arg("UTF-8") + latin).toUtf8() << dpi;
        }
    }

    void encodingsAndLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reference);
        QFETCH(double, dpi);
        SvgParser expected;
        // The reference is checked against fixed values first. Otherwise two loads that fail in
        // the same way would count as equal.
        QVERIFY(load(expected, reference));
        QCOMPARE(expected.getDpi(), dpi);
        QCOMPARE(colorNames(expected.getColors()), QStringLiteral("#ff0000 #000000"));
        SvgParser p;
        QVERIFY(load(p, bytes));
        QCOMPARE(p.getMadeBy(), expected.getMadeBy());
        QCOMPARE(p.getDpi(), dpi);
        // Data, preview and job are compared in turn, as each is produced by a different method
        // and could pick up a stray character that the others do not show.
        QCOMPARE(written(p), written(expected));
        QCOMPARE(p.getSvgData(), expected.getSvgData());
        QCOMPARE(jobOf(p), jobOf(expected));
    }

    // Paint that cannot be seen is no paint: not drawn, cut or stored, so the
    // job stays the same after saving and reopening.
    void transparentPaintIsNone()
    {
        SvgParser p;
        QVERIFY(load(p, mmDoc("<line stroke=\"transparent\" x1=\"0\" y1=\"40\" x2=\"90\" y2=\"40\"/>"
                              "<rect fill=\"transparent\" x=\"0\" y=\"0\" width=\"20\" height=\"20\"/>"
                              "<path stroke=\"#00ff0000\" fill=\"#ff00ff\" d=\"M 50 0 L 70 0 L 70 20 Z\"/>")));
        // The rectangle names no stroke and gets the default black, while the transparent strokes
        // of the line and the triangle are turned into none.
        QCOMPARE(strokeNames(p.getPaths()), QStringLiteral("none #000000 none"));
        QCOMPARE(p.getPaths().at(1).getFillColor().name(), QStringLiteral("none"));
        QCOMPARE(colorNames(p.getColors()), QStringLiteral("#000000 #ff00ff"));
        const QByteArray preview = p.getSvgData();
        // The line and the triangle have no stroke, and the line and the rectangle have no fill,
        // which makes two of each.
        QCOMPARE(preview.count("stroke=\"none\""), 2);
        QCOMPARE(preview.count("fill=\"none\""), 2);

        // The rectangle's black outline, then the triangle's hatching only.
        const QStringList job = jobOf(p);
        const QString block = QStringLiteral("\n~\n");
        // Seven entries: the header with feed and power, one positioning move, four cuts round the
        // rectangle and the block end. The transparent line at y = 40 must not appear among them.
        QCOMPARE(job.mid(0, 7), (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X20.00Y0.00\n",
                                             "G1X20.00Y20.00\n", "G1X0.00Y20.00\n", "G1X0.00Y0.00\n",
                                             block}));
        QCOMPARE(job.count(block), 2);
        // Entry 7 is the second header and the last entry is a block end, so the moves between
        // start at 8 and number size - 9.
        for (const QString &move : job.mid(8, job.size() - 9)) {
            // A move reads like G1X52.00Y3.00 with a line feed. Skipping three characters leaves
            // the number up to Y, and the rest is trimmed. The strict limits on y also rule out
            // moves along the triangle's edge at y = 0, which would mean that its stroke was cut.
            const double x = move.mid(3, move.indexOf(QLatin1Char('Y')) - 3).toDouble();
            const double y = move.mid(move.indexOf(QLatin1Char('Y')) + 1).trimmed().toDouble();
            QVERIFY2(x >= 50 && x <= 70 && y > 0 && y < 20, qPrintable(move));
        }

        SvgParser reopened;
        // JSON keeps the name of a colour, which has no alpha. A transparent stroke stored as such
        // would return as opaque green and be cut, so it has to be none before it is written.
        QCOMPARE(reopened.readData(written(p)), int(RESULT_OK));
        QCOMPARE(jobOf(reopened), job);
        QCOMPARE(reopened.getSvgData(), preview);
        QCOMPARE(written(reopened), written(p));
    }

    void coloursDifferingOnlyInAlphaAreOne()
    {
        SvgParser p;
        QVERIFY(load(p, svgDoc("width=\"100\" height=\"50\"",
                               "<path stroke=\"#ff0000\" d=\"M 0 0 L 10 0\"/>"
                               "<path stroke=\"#ff000080\" d=\"M 0 20 L 10 20\"/>"
                               "<path stroke=\"#fffe00010000\" d=\"M 0 40 L 10 40\"/>")));
        // The third form has 16 bits per channel: fffe and 0001 differ from pure red there but
        // reduce to ff and 00 in 8 bits. All three therefore have to merge into one entry, listed
        // as opaque red.
        QCOMPARE(p.getColors(), QList<QColor>{QColor(255, 0, 0)});
        const QStringList job = jobOf(p);
        // If the colour were listed twice, the same line would be cut once per entry. One start at
        // the first line, three starts in all and one block end show that each line is cut once.
        QCOMPARE(job.count(QStringLiteral("G0X0.00Y0.00\n")), 1);
        QCOMPARE(job.filter(QStringLiteral("G0")).size(), 3);
        QCOMPARE(job.count(QStringLiteral("\n~\n")), 1);
    }

    // Eight and four hexadecimal digits carry the alpha last: opaque colours
    // of these forms are listed and cut under their own names.
    void hexColoursWithAlpha_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("colors");
        // Counts the positioning moves, one for each stroke that is really cut, so a lost or
        // doubled stroke shows even when the colour list is right.
        QTest::addColumn<int>("moves");

        QTest::newRow("opaque green")
            << QByteArray("<path stroke=\"#00ff00ff\" d=\"M0 0 L10 0\"/>") << "#00ff00" << 1;
        QTest::newRow("red stays apart from blue")
            << QByteArray("<path stroke=\"#ff0000ff\" d=\"M0 0 L10 0\"/>"
                          "<path stroke=\"#0000ffff\" d=\"M0 5 L10 5\"/>")
            << "#ff0000 #0000ff" << 2;
        QTest::newRow("every stroke opaque black")
            << QByteArray("<path stroke=\"#000000ff\" d=\"M0 0 L10 0\"/>"
                          "<path stroke=\"#000000FF\" d=\"M0 5 L10 5\"/>")
            << "#000000" << 2;
        QTest::newRow("four digits") << QByteArray("<path stroke=\"#f00f\" d=\"M0 0 L10 0\"/>")
                                     << "#ff0000" << 1;
        // The second stroke has alpha 0 in its last digit, so it is neither listed nor cut, and
        // one move remains.
        QTest::newRow("four digits, transparent")
            << QByteArray("<path stroke=\"#f00f\" d=\"M0 0 L10 0\"/>"
                          "<path stroke=\"#00f0\" d=\"M0 5 L10 5\"/>")
            << "#ff0000" << 1;
    }

    void hexColoursWithAlpha()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, colors);
        QFETCH(int, moves);
        SvgParser p;
        QVERIFY(load(p, svgDoc("width=\"10\" height=\"10\"", body)));
        QCOMPARE(colorNames(p.getColors()), colors);
        const QStringList job = jobOf(p);
        QCOMPARE(job.filter(QStringLiteral("G0X")).size(), moves);
        // Each # in the expected list stands for one colour, and each colour closes one block in
        // the job.
        QCOMPARE(job.count(QStringLiteral("\n~\n")), colors.count(QLatin1Char('#')));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // All messages of a row have to appear, so the rows fix the reason for a refusal and not
        // just the refusal. Other messages may be logged as well.
        QTest::addColumn<QStringList>("logs");

        const QStringList noPath{QStringLiteral("There is not path.")};
        QTest::newRow("empty file") << QByteArray()
                                    << QStringList{QStringLiteral("Cannot parse DOM document.")};
        QTest::newRow("not xml") << QByteArray("this is <not xml")
                                 << QStringList{QStringLiteral("Cannot parse DOM document.")};
        QTest::newRow("not svg") << QByteArray("<html><path d=\"M0 0 L1 1\"/></html>")
                                 << QStringList{QStringLiteral("Root is not SVG."),
                                                QStringLiteral("Failed to parse root.")};
        QTest::newRow("text only") << svgDoc("", "<text x=\"1\" y=\"1\">hello</text>") << noPath;
        // An attribute that cannot be read costs the shape, and as it was the only one, the
        // document is refused for having no path.
        QTest::newRow("bad stroke width")
            << svgDoc("", "<path stroke-width=\"50%\" d=\"M0 0 L1 1\"/>")
            << QStringList{QStringLiteral("Failed to set stroke width."),
                           QStringLiteral("There is not path.")};
        QTest::newRow("only empty groups")
            << svgDoc("", "<g><g/></g><path d=\"\"/>")
            << QStringList{QStringLiteral("Failed to parse nodes."),
                           QStringLiteral("There is not path.")};
        // The capitalised name leaves nothing that could be drawn, so the message is that of a
        // document without paths and not one about the element.
        QTest::newRow("only a capitalised element")
            << svgDoc("", "<PATH d=\"M0 0 L1 1\"/>") << noPath;
        // The text inf reads as a number, so the size is accepted at first and the scale to the
        // viewBox becomes infinite. The bounding box is the place where this is noticed.
        QTest::newRow("infinite size") << svgDoc("width=\"inf\" height=\"10\" viewBox=\"0 0 1 1\"", kSquare)
                                       << QStringList{QStringLiteral("Failed to calcurate bounding box.")};
    }

    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, logs);
        SvgLogCapture capture;
        SvgParser p;
        QVERIFY(!load(p, bytes));
        for (const QString &text : logs)
            QVERIFY2(capture.contains(text), qPrintable(text + " / " + capture.messages().join('|')));
    }

    void missingFile()
    {
        SvgLogCapture capture;
        SvgParser p;
        QVERIFY(!p.loadFile(m_dir.filePath(QStringLiteral("missing.svg"))));
        QVERIFY(capture.contains(QStringLiteral("Cannot open svg file.")));
        // The suffix alone selects the reader, even for a file that does not exist, so the same
        // mistake gives a different message here.
        QVERIFY(!p.loadFile(m_dir.filePath(QStringLiteral("missing.dxf"))));
        QVERIFY(capture.contains(QStringLiteral("Cannot parse DXF file.")));
    }

    void brokenDxf()
    {
        QFile f(fixture(QStringLiteral("plate.dxf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The cut below keeps the four bytes of the code 10 and its line ends after the first
        // CIRCLE. In DXF that code announces an x coordinate, so the file ends where the number is
        // due.
        const QByteArray whole = f.readAll();
        // Cut off after a group code, before its value.
        const QByteArray cut = whole.left(whole.indexOf("\n10\n", whole.indexOf("CIRCLE")) + 4);
        SvgLogCapture capture;
        SvgParser p;
        QVERIFY(!p.loadFile(writeFile(cut, QStringLiteral("dxf"))));
        QVERIFY(capture.contains(QStringLiteral("Cannot parse DXF file.")));
        // Trailing blank lines are no reason to refuse a drawing.
        SvgParser q;
        // The suffix is in capitals here and still has to select the DXF reader; read as XML, the
        // drawing would be refused.
        QVERIFY(q.loadFile(writeFile(whole + "\n\n", QStringLiteral("DXF"))));
        QCOMPARE(q.getMadeBy(), int(MADE_BY_DXF_TO_SVG));
    }

    void skippedElementsDoNotStopTheLoad()
    {
        SvgLogCapture capture;
        SvgParser p;
        // The circle has no radius and is dropped with a message, but the path after it is still
        // read and the load succeeds.
        QVERIFY(load(p, svgDoc("", "<circle cx=\"1\"/><path d=\"M0 0 L1 1\"/><PATH d=\"M0 0 L5 5\"/>")));
        QVERIFY(capture.contains(QStringLiteral("Failed to parse nodes.")));
        // The capitalised element passes the tag test but builds no geometry.
        QCOMPARE(p.getPaths().size(), 2);
        QVERIFY(p.getPaths().at(1).isEmpty());
        // The box would reach 5 if the capitalised element had built geometry, or if an empty
        // record could widen it.
        QCOMPARE(p.getBoundingRect(), QRectF(0, 0, 1, 1));
    }

    void entityBombsAndExternalEntities()
    {
        // Exponential expansion.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
        QByteArray prev = "a";
        // Each level holds ten references to the one before, starting from ten characters, so the
        // ninth level stands for 10 to the power of 10 characters in a file of a few hundred
        // bytes.
        for (int i = 1; i <= 9; ++i) {
            const QByteArray name = "a" + QByteArray::number(i);
            laughs += "<!ENTITY " + name + " \"" + QByteArray("&" + prev + ";").repeated(10) + "\">";
            prev = name;
        }
        laughs += "]>" + svgDoc("", "<desc>&" + prev + ";</desc>" + kSquare);

        // Quadratic expansion: one large entity referenced very often.
        QByteArray quadratic = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY b \""
                               + QByteArray(4000, 'b') + "\">]>";
        // 4,000 characters used 200,000 times make 800 million, without any nesting. A limit on
        // depth alone would let this pass.
        quadratic += svgDoc("", "<desc>" + QByteArray("&b;").repeated(200000) + "</desc>" + kSquare);

        for (const QByteArray &bomb : {laughs, quadratic}) {
            SvgLogCapture capture;
            SvgParser p;
            QVERIFY(!load(p, bomb));
            QVERIFY(capture.contains(QStringLiteral("Cannot parse DOM document.")));
        }

        // An external entity is never opened: its path does not reach the document.
        const QString outside = writeFile(svgDoc("", "<path d=\"M0 0 L500 500\"/>"));
        // The outside file is a complete drawing 500 units wide, so reading it would show in the
        // bounding box.
        const QByteArray xxe = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file://"
                               + outside.toUtf8() + "\">]>"
                               + svgDoc("", "<g>&x;</g>" + kSquare);
        SvgParser p;
        // Refusing the document and loading it without the entity are both acceptable. Only the
        // box is checked, because 0 0 10 10 proves that nothing was taken from the other file.
        if (load(p, xxe))
            QCOMPARE(p.getBoundingRect(), QRectF(0, 0, 10, 10));

        // Internal entities of the kind Illustrator writes still work, also
        // each style written once and used by 20,000 shapes.
        SvgParser ai;
        QVERIFY(ai.loadFile(fixture(QStringLiteral("illustrator_classes.svg"))));
        SvgParser styles;
        // The entities are used far more often than in the fixture but expand to little text each,
        // so a guard that counts references instead of the expanded size would wrongly refuse this
        // document.
        QVERIFY(load(styles, TestSupport::makeVectorDrawing(TestSupport::VECTOR_DRAWING_ENTITY_STYLES, 20000)));
        QCOMPARE(styles.getPaths().size(), 20000);
        QCOMPARE(strokeNames(styles.getPaths().mid(0, 4)), QStringLiteral("#000000 #ff0000 #0000ff #00aa00"));
        QCOMPARE(styles.getPaths().at(4).getFillColor().name(), QStringLiteral("none"));
    }

    // One internal entity of 200,000 characters used 3,000 times, in UTF-8
    // and in UTF-16: refused before the reader expands it, in any encoding.
    void entityBombStaysBoundedInAnyEncoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("UTF-8") << fixture(QStringLiteral("entity_quadratic_utf8.svg"));
        QTest::newRow("UTF-16LE") << fixture(QStringLiteral("entity_quadratic_utf16le.svg"));
        QFile utf8(fixture(QStringLiteral("entity_quadratic_utf8.svg")));
        QVERIFY(utf8.open(QIODevice::ReadOnly));
        // The prolog has to name the encoding that the bytes will really have, otherwise the
        // reader might refuse the file for the mismatch and the row would prove nothing about
        // entities.
        const QString text = QString::fromUtf8(utf8.readAll())
                                 .replace(QLatin1String("\"UTF-8\""), QLatin1String("\"UTF-16\""));
        QTest::newRow("UTF-16BE") << writeFile(encoded(text, "UTF-16BE", true));
        // One high surrogate without its pair in the entity's value: the
        // decoder keeps it, and the guard's expressions must still read the text.
        QString unpaired = text;
        // The searched text is 14 characters long, so an offset of 20 puts the lone surrogate six
        // characters into the value.
        unpaired.insert(unpaired.indexOf(QLatin1String("<!ENTITY big \"")) + 20, QChar(0xD800));
        QByteArray raw("\xFF\xFE");
        // The bytes are laid down by hand, low byte first after the matching mark, so no encoder
        // can replace the lone surrogate. The second byte is wrapped in a QByteArray because
        // adding two chars would give an integer sum.
        for (const QChar c : qAsConst(unpaired))
            raw += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        QTest::newRow("UTF-16LE, unpaired surrogate") << writeFile(raw);
        // References written as character references inside an entity's value,
        // which the reader turns into references: 400 million characters.
        QTest::newRow("escaped references") << fixture(QStringLiteral("entity_escaped_quadratic.svg"));
        QFile escaped(fixture(QStringLiteral("entity_escaped_quadratic.svg")));
        QVERIFY(escaped.open(QIODevice::ReadOnly));
        // 26 in hexadecimal is 38, the code of the ampersand, so this is the same document with
        // the other kind of character reference.
        const QString hex = QString::fromUtf8(escaped.readAll())
                                .replace(QLatin1String("&#38;"), QLatin1String("&#x26;"))
                                .replace(QLatin1String("\"UTF-8\""), QLatin1String("\"UTF-16\""));
        QTest::newRow("escaped in hexadecimal, UTF-16LE") << writeFile(encoded(hex, "UTF-16LE", true));
        // Entities used a few thousand times, written so that a guard reading
        // references more narrowly than the reader misses every use.
        const auto bomb = [](const QByteArray &declarations, const QByteArray &use, int uses) {
            // The uses stand in a desc element, and the square keeps the document loadable apart
            // from the entities. A refusal can then only come from them.
            return "<?xml version=\"1.0\"?><!DOCTYPE svg [" + declarations + "]>"
                + svgDoc("", "<desc>" + use.repeated(uses) + "</desc>" + kSquare);
        };
        const QByteArray big = "<!ENTITY big \"" + QByteArray(2000, 'b') + "\">";
        // The reader takes a character reference of any length and keeps the
        // low 16 bits of its code: each of these is an ampersand to it.
        const auto escapedAs = [&](const QByteArray &ampersand) {
            // Ten references in the value and 6,000 uses of it give 2,000 * 10 * 6,000 = 120
            // million characters. Looking only for a literal &big; finds none of them.
            const QByteArray uses = QByteArray(ampersand + "big;").repeated(10);
            return writeFile(bomb(big + "<!ENTITY x \"" + uses + "\">", "&x;", 6000));
        };
        QTest::newRow("escaped with leading zeros") << escapedAs("&#00000038;");
        // Hexadecimal 10026 cut to its low 16 bits is 26, an ampersand again. Checking the full
        // code would take it for another character.
        QTest::newRow("escaped as a code beyond 16 bits") << escapedAs("&#x10026;");
        // With 100,000 characters used 1,000 times this makes 100 million, so a pattern that
        // limits the length of a name would miss all of it.
        const QByteArray longName(5000, 'n');
        QTest::newRow("a name of 5,000 characters")
            << writeFile(bomb("<!ENTITY " + longName + " \"" + QByteArray(100000, 'b') + "\">",
                              "&" + longName + ";", 1000));
        // A bare ampersand in a comment is no reference. A guard that reads from it to the next
        // semicolon swallows the real reference behind it and counts nothing.
        QTest::newRow("an ampersand in a comment before each use")
            << writeFile(bomb(big, "<!--&-->&big;", 50000));
        // The reader reads on past an entity's text: "&a;big;" is "&big;" to it.
        QTest::newRow("a reference begun inside an entity")
            << writeFile(bomb(big + "<!ENTITY a \"&#38;\">", "&a;big;", 50000));
        // 20,000 characters used 10,000 times, declared first where the
        // reader does not read declarations (HUGE is the real one).
        const auto decoyed = [&](const char *doctype) {
            // The placeholder in the document type is replaced by the real declaration, so each
            // row shows only where the harmless one stands. Trusting the harmless value of one
            // character would put the total at 10,000 instead of 200 million.
            const QByteArray huge = "<!ENTITY a \"" + QByteArray(20000, 'a') + "\">";
            return writeFile("<?xml version=\"1.0\"?>" + QByteArray(doctype).replace("HUGE", huge)
                             + svgDoc("", "<desc>" + QByteArray("&a;").repeated(10000) + "</desc>" + kSquare));
        };
        // The same document without a misleading declaration, which shows that the amount itself
        // is refused.
        QTest::newRow("no decoy") << decoyed("<!DOCTYPE svg [HUGE]>");
        QTest::newRow("decoy in a comment") << decoyed("<!DOCTYPE svg [<!-- <!ENTITY a \"x\"> -->HUGE]>");
        QTest::newRow("decoy in a processing instruction")
            << decoyed("<!DOCTYPE svg [<?note <!ENTITY a \"x\"> ?>HUGE]>");
        QTest::newRow("decoy in a comment before the document type")
            << decoyed("<!-- <!DOCTYPE svg [<!ENTITY a \"x\">]> --><!DOCTYPE svg [HUGE]>");
        QTest::newRow("decoy in an external entity's system literal")
            << decoyed("<!DOCTYPE svg [<!ENTITY e SYSTEM \"<!ENTITY a 'x'>\">HUGE]>");
        QTest::newRow("decoy in the document type's system literal")
            << decoyed("<!DOCTYPE svg SYSTEM \"<!ENTITY a 'x'>\" [HUGE]>");
        // Here the comment marks are ordinary text inside quoted values. Removing comments without
        // regard to quotes would remove the large declaration that stands between them.
        QTest::newRow("a comment opener in a quoted value")
            << decoyed("<!DOCTYPE svg [<!ENTITY o \"<!--\">HUGE<!ENTITY c \"-->\">]>");
        // The reader keeps the first of two declarations of one name.
        QTest::newRow("declared twice, the large one first")
            << decoyed("<!DOCTYPE svg [HUGE<!ENTITY a \"x\">]>");
    }

    void entityBombStaysBoundedInAnyEncoding()
    {
        QFETCH(QString, path);
        // The load goes through a helper that reports whether it finished and how much memory it
        // took at its peak, which a plain call could not show.
        const TestSupport::ST_BOUNDED_RUN run =
            TestSupport::runBounded({QStringLiteral("svg-load"), path}, 60, 4096);
        QVERIFY2(run.finished, run.output.constData());
        QCOMPARE(run.output, QByteArray("refused"));
        // Refusing alone is not enough, since a reader could expand the text first and refuse it
        // afterwards. 600 million characters at two bytes each would take about 1.2 GB, three
        // times this limit.
        QVERIFY2(run.maxRssMb < 400, qPrintable(QString::number(run.maxRssMb)));
    }

    // Declarations that the reader does not read, or reads after the one it
    // keeps, neither refuse the document nor decide what it holds: 200
    // strokes use the entity, at 20,000 characters each if BIG counted.
    void entityDeclaredOnlyWhereTheReaderReadsIt_data()
    {
        // BIG and REAL are placeholders that the test fills in, which keeps the rows short. Unlike
        // the rows above, these documents have to load, so the guard must not count too much
        // either.
        QTest::addColumn<QByteArray>("doctype");
        QTest::newRow("in a comment") << QByteArray("<!DOCTYPE svg [<!-- <!ENTITY c \"BIG\"> -->REAL]>");
        QTest::newRow("a parameter entity in a comment")
            << QByteArray("<!DOCTYPE svg [<!-- <!ENTITY % p \"x\"> -->REAL]>");
        QTest::newRow("in a processing instruction")
            << QByteArray("<!DOCTYPE svg [<?note <!ENTITY c \"BIG\"> ?>REAL]>");
        QTest::newRow("in a comment before the document type")
            << QByteArray("<!-- <!DOCTYPE svg [<!ENTITY c \"BIG\">]> --><!DOCTYPE svg [REAL]>");
        QTest::newRow("in an external entity's system literal")
            << QByteArray("<!DOCTYPE svg [<!ENTITY e SYSTEM \"<!ENTITY c 'BIG'>\">REAL]>");
        // A comment end without a beginning stands in quotes. Taking it for markup could make a
        // guard lose its place and miss the declaration after it.
        QTest::newRow("a comment closer in an attribute list's default")
            << QByteArray("<!DOCTYPE svg [<!ATTLIST svg note CDATA \"-->\">REAL]>");
        // The first declaration of a name is the one that counts, so the large second one neither
        // adds to the total nor changes the colour.
        QTest::newRow("declared again later") << QByteArray("<!DOCTYPE svg [REAL<!ENTITY c \"BIG\">]>");
        QTest::newRow("in a second document type")
            << QByteArray("<!DOCTYPE svg [REAL]><!DOCTYPE svg [<!ENTITY c \"BIG\">]>");
        // The parameter entity is never declared and the external subset is not read, yet the
        // declaration after it still has to take effect.
        QTest::newRow("after an unread parameter entity")
            << QByteArray("<!DOCTYPE svg SYSTEM \"svg.dtd\" [%outside;REAL]>");
    }

    void entityDeclaredOnlyWhereTheReaderReadsIt()
    {
        QFETCH(QByteArray, doctype);
        // QByteArray::replace changes the array itself and returns it, so the calls can be
        // chained. The filler holds neither placeholder, which keeps the second replacement from
        // touching it.
        doctype.replace("BIG", QByteArray(20000, 'b')).replace("REAL", "<!ENTITY c \"#0000ff\">");
        const QByteArray strokes = QByteArray("<path stroke=\"&c;\" d=\"M 0 0 L 10 10\"/>").repeated(200);
        SvgParser p;
        QVERIFY(load(p, "<?xml version=\"1.0\"?>" + doctype + svgDoc("", strokes)));
        QCOMPARE(p.getPaths().size(), 200);
        // Blue proves that the right declaration was used: the long filler is no colour name and
        // would have left the strokes without paint.
        QCOMPARE(colorNames(p.getColors()), QStringLiteral("#0000ff"));
    }

    // 20,000 repeats of one rule over 5,000 shapes: every shape once read
    // every repeat, a minute of work.
    void repeatedRulesStayBounded()
    {
        // 20,000 rules read for each of 5,000 shapes would be 100 million readings. The rules have
        // to be combined once, with the shapes using the combined result.
        const QString path = writeFile(TestSupport::makeVectorDrawing(
            TestSupport::VECTOR_DRAWING_REPEATED_RULES, 5000));
        const TestSupport::ST_BOUNDED_RUN run =
            TestSupport::runBounded({QStringLiteral("svg-load"), path}, 30, 4096);
        // Finishing within the bounds is the actual check; the output then shows that the document
        // was accepted and not refused to save time.
        QVERIFY2(run.finished, run.output.constData());
        QCOMPARE(run.output, QByteArray("loaded"));
    }

    void deepNestingAndCyclicUses()
    {
        // A reader that calls itself for each level could run out of stack at 10,000 groups. The
        // second square stands outside the nesting, so the document has a path and the same box
        // whether or not the innermost square is kept.
        QByteArray deep = svgDoc("", QByteArray("<g>").repeated(10000) + kSquare
                                         + QByteArray("</g>").repeated(10000) + kSquare);
        SvgParser p;
        QVERIFY(load(p, deep));
        QCOMPARE(p.getBoundingRect(), QRectF(0, 0, 10, 10));

        // Two groups refer to each other and one use refers to itself, so following references
        // without a limit would never end. The load has to succeed with the square that can be
        // drawn.
        const QByteArray cyclic = svgDoc(
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"",
            "<g id=\"a\"><use xlink:href=\"#b\"/>" + kSquare + "</g>"
            "<g id=\"b\"><use xlink:href=\"#a\"/></g><use id=\"c\" href=\"#c\"/>");
        SvgParser q;
        QVERIFY(load(q, cyclic));
        QVERIFY(!q.getPaths().isEmpty());
    }

    void manyUsesShareOneBudget()
    {
        // Thousands of uses, each before the group it copies: one expansion
        // budget for the whole document, and no quadratic search for the target.
        QByteArray tile = "<g id=\"tile\">";
        for (int i = 0; i < 20; ++i)
            tile += "<path d=\"M 0 " + QByteArray::number(i) + " L 10 " + QByteArray::number(i) + "\"/>";
        tile += "</g>";
        // 20,000 uses of 20 paths would make 400,000 paths. The uses come before their target, so
        // it cannot be known yet when they are met in document order.
        const QByteArray uses =
            QByteArray("<use href=\"#tile\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>").repeated(20000);
        SvgLogCapture capture;
        SvgParser p;
        QVERIFY(load(p, svgDoc("", uses + "<defs>" + tile + "</defs>")));
        // The message must appear once for the document. Repeating it for each dropped use would
        // show that the budget is not shared.
        QCOMPARE(capture.messages().count(
                     QStringLiteral("Use references expand too far; the rest is dropped.")),
                 1);
        QVERIFY(p.getPaths().size() > 1000);
        QVERIFY(p.getPaths().size() <= SVG_MAX_USE_EXPANSION);
        // The lines run from y = 0 to 19 and are 10 long, and the use moves them by 1 in both
        // directions. Its width and height do not scale a group.
        QCOMPARE(p.getBoundingRect(), QRectF(1, 1, 10, 19));
    }

    // Boxes in mm of what is drawn, worked out by hand.
    void useSymbolAndDisplay_data()
    {
        // The strokes column has one name for each path drawn, copies included, while colors also
        // covers shapes that are not drawn. Both are needed to tell a copy's colour from that of
        // its target.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QRectF>("boxMm");
        QTest::addColumn<QString>("strokes");
        QTest::addColumn<QString>("colors");

        const QByteArray rect = "<rect id=\"r\" width=\"10\" height=\"10\"/>";
        // Serves as the visible companion in rows whose main shape must not be drawn, because a
        // document without any path would be refused.
        const QByteArray small = "<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>";
        const QByteArray tall = "<rect width=\"10\" height=\"20\"/>";
        const QString black = QStringLiteral("#000000");
        const QString twoBlack = QStringLiteral("#000000 #000000");

        QTest::newRow("use x and y in the document unit and with a unit")
            << "<defs>" + rect + "</defs><use href=\"#r\" x=\"20\" y=\"2cm\"/>"
            << QRectF(20, 20, 10, 10) << black << black;
        QTest::newRow("clone moved by its transform")
            << rect + "<use xlink:href=\"#r\" transform=\"translate(40,20)\"/>"
            << QRectF(0, 0, 50, 30) << twoBlack << black;
        // The rightmost operation applies first. Moved by (1, 2) the rectangle spans 1..11 by
        // 2..7, scaled 2..22 by 4..14, rotated -14..-4 by 2..22, and shifted by 50 it spans 36..46
        // by 52..72.
        QTest::newRow("use transform, then x and y")
            << QByteArray("<defs><rect id=\"r\" width=\"10\" height=\"5\"/></defs>"
                          "<use href=\"#r\" transform=\"translate(50,50) rotate(90) scale(2)\" "
                          "x=\"1\" y=\"2\"/>")
            << QRectF(36, 52, 10, 20) << black << black;
        QTest::newRow("use inside a translated group")
            << "<defs>" + rect + "</defs><g transform=\"translate(30,0)\"><use href=\"#r\" x=\"5\" y=\"5\"/></g>"
            << QRectF(35, 5, 10, 10) << black << black;
        // The shape itself is drawn at 30..40, but the copy leaves the group's shift behind and
        // lies at 5..15 by 0..10. Together they span 5..40 by 0..40.
        QTest::newRow("target inside a translated group")
            << "<g transform=\"translate(30,30)\">" + rect + "</g><use href=\"#r\" x=\"5\"/>"
            << QRectF(5, 0, 35, 40) << twoBlack << black;
        // The target's own transform is kept and applied before the shift: 10 becomes 20, then the
        // corner moves to (5, 5). The other order would put the corner at (10, 10).
        QTest::newRow("target with its own scale")
            << QByteArray("<defs><rect id=\"r\" width=\"10\" height=\"10\" transform=\"scale(2)\"/></defs>"
                          "<use href=\"#r\" x=\"5\" y=\"5\"/>")
            << QRectF(5, 5, 20, 20) << black << black;
        // The shifts of both uses add up: 10 + 20 = 30 across and 5 + 10 = 15 down.
        QTest::newRow("use of a use")
            << "<defs>" + rect + "<use id=\"u\" href=\"#r\" x=\"10\"/></defs>"
               "<use href=\"#u\" x=\"20\" y=\"5\" transform=\"translate(0,10)\"/>"
            << QRectF(30, 15, 10, 10) << black << black;
        // viewBox 10 x 20 into 40 x 40: scale 2, centred across.
        QTest::newRow("symbol into a 40 x 40 viewport; its transform and display do not apply")
            << "<defs><symbol id=\"s\" viewBox=\"0 0 10 20\" transform=\"scale(3)\" display=\"none\">" + tall
                   + "</symbol></defs><use href=\"#s\" x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"
            << QRectF(20, 10, 20, 40) << black << black;
        // Without kept proportions the axes scale separately, 40 / 10 = 4 across and 40 / 20 = 2
        // down, so the shape fills the viewport.
        QTest::newRow("symbol stretched")
            << "<symbol id=\"s\" viewBox=\"0,0,10,20\" preserveAspectRatio=\"none\">" + tall
                   + "</symbol><use href=\"#s\" x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"
            << QRectF(10, 10, 40, 40) << black << black;
        // Scale 4, bottom aligned, not clipped.
        QTest::newRow("symbol sliced to the bottom right")
            << "<symbol id=\"s\" viewBox=\"0 0 10 20\" preserveAspectRatio=\"xMaxYMax slice\">" + tall
                   + "</symbol><use href=\"#s\" x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"
            << QRectF(10, -30, 40, 80) << black << black;
        // The missing size stands for the whole page of 100 x 100. The scale is 100 / 20 = 5,
        // which gives 50 x 100, centred at x = 25.
        QTest::newRow("symbol without a size fills the page")
            << "<symbol id=\"s\" viewBox=\"0 0 10 20\">" + tall + "</symbol><use href=\"#s\"/>"
            << QRectF(25, 0, 50, 100) << black << black;
        // Half the page is 50 x 50, so the scale is 2.5 and the shape 25 x 50. Centring leaves (50
        // - 25) / 2 = 12.5 on the left.
        QTest::newRow("symbol size in percent of the page")
            << "<symbol id=\"s\" viewBox=\"0 0 10 20\">" + tall
                   + "</symbol><use href=\"#s\" width=\"50%\" height=\"50%\"/>"
            << QRectF(12.5, 0, 25, 50) << black << black;
        QTest::newRow("unreferenced symbol")
            << "<symbol id=\"s\"><rect width=\"50\" height=\"50\"/></symbol>" + small
            << QRectF(1, 1, 2, 2) << black << black;
        QTest::newRow("display attribute on a shape")
            << "<rect width=\"50\" height=\"50\" display=\"none\"/>" + small
            << QRectF(1, 1, 2, 2) << black << black;
        // For display the style attribute is the stronger one, the reverse of the order that holds
        // for colours.
        QTest::newRow("display style wins over the attribute")
            << QByteArray("<rect width=\"50\" height=\"50\" display=\"none\" style=\"display:inline\"/>")
            << QRectF(0, 0, 50, 50) << black << black;
        // Hiding works on the whole subtree, so it must not be handled as an inherited value that
        // a child can override.
        QTest::newRow("hidden group: no child shows itself again")
            << "<g display=\"none\"><rect width=\"50\" height=\"50\" style=\"display:inline\"/></g>" + small
            << QRectF(1, 1, 2, 2) << black << black;
        QTest::newRow("hidden use") << rect + "<use href=\"#r\" x=\"50\" display=\"none\"/>"
                                    << QRectF(0, 0, 10, 10) << black << black;
        QTest::newRow("hidden child of a referenced group")
            << QByteArray("<defs><g id=\"g\"><rect width=\"10\" height=\"10\"/>"
                          "<rect x=\"50\" width=\"10\" height=\"10\" display=\"none\"/></g></defs>"
                          "<use href=\"#g\" x=\"5\" y=\"5\"/>")
            << QRectF(5, 5, 10, 10) << black << black;
        // What hides the target's parent does not reach the copy, which takes its surroundings
        // from the use. Only the copy is drawn here.
        QTest::newRow("target in a hidden layer")
            << "<g style=\"display:none\">" + rect + "</g><use href=\"#r\" x=\"5\" y=\"5\"/>"
            << QRectF(5, 5, 10, 10) << black << black;
        QTest::newRow("zero size on a path is ignored")
            << "<defs>" + rect + "</defs><use href=\"#r\" x=\"20\" y=\"20\" width=\"0\" height=\"0\"/>"
            << QRectF(20, 20, 10, 10) << black << black;
        // Size has a meaning for a symbol, so a zero on one side is enough to drop it, while the
        // row above ignores zeros for a plain shape.
        QTest::newRow("zero size on a symbol draws nothing")
            << "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></symbol>"
               "<use href=\"#s\" width=\"0\" height=\"40\"/>" + small
            << QRectF(1, 1, 2, 2) << black << black;
        // The target in defs is listed with its default black before the copy adds red, although
        // only the red copy is drawn.
        QTest::newRow("colour of a copy from its use")
            << "<defs>" + rect + "</defs><use href=\"#r\" x=\"5\" y=\"5\" stroke=\"#ff0000\"/>"
            << QRectF(5, 5, 10, 10) << "#ff0000" << "#000000 #ff0000";
        QTest::newRow("colour from the use's ancestors, not the target's parents")
            << "<g stroke=\"#0000ff\" display=\"none\">" + rect
                   + "</g><g stroke=\"#00ff00\"><use href=\"#r\"/></g>"
            << QRectF(0, 0, 10, 10) << "#00ff00" << "#0000ff #00ff00";
        QTest::newRow("the target's own colour wins")
            << QByteArray("<defs><rect id=\"r\" width=\"10\" height=\"10\" stroke=\"#0000ff\"/></defs>"
                          "<use href=\"#r\" stroke=\"#ff0000\"/>")
            << QRectF(0, 0, 10, 10) << "#0000ff" << "#0000ff";
    }

    void useSymbolAndDisplay()
    {
        QFETCH(QByteArray, body);
        QFETCH(QRectF, boxMm);
        QFETCH(QString, strokes);
        QFETCH(QString, colors);
        SvgParser p;
        QVERIFY(load(p, mmDoc(body)));
        // getOrigin already returns millimetres, while getSize returns dots and needs the factor
        // 25.4 / dpi. Converting both alike would misplace the box.
        const QRectF box(p.getOrigin(), p.getSize() * (25.4 / p.getDpi()));
        // An absolute tolerance is used because several expected values are 0, where a relative
        // comparison accepts nothing but an exact match.
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 1e-6; };
        QVERIFY2(near(box.x(), boxMm.x()) && near(box.y(), boxMm.y())
                     && near(box.width(), boxMm.width()) && near(box.height(), boxMm.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        QCOMPARE(strokeNames(p.getPaths()), strokes);
        QCOMPARE(colorNames(p.getColors()), colors);
    }

    void copyIsCutWhereDrawnInItsUsesColour()
    {
        SvgParser p;
        QVERIFY(load(p, mmDoc("<defs><rect id=\"r\" width=\"10\" height=\"10\"/></defs>"
                              "<g transform=\"translate(10,0)\">"
                              "<use href=\"#r\" x=\"5\" y=\"5\" stroke=\"#ff0000\"/></g>")));
        // Black comes first, as in the parser's list, because of the target in defs. It is never
        // drawn, so its block holds a header and an end but no moves. Half power gives S127, the
        // fraction of 127.5 being cut off.
        QList<ColorParam *> params{
            new ColorParam(Qt::black, 1000, 100, USE_TYPE_ENGRAVE, 1),
            new ColorParam(QColor(255, 0, 0), 2000, 50, USE_TYPE_CUT, 1)};
        // The frame puts the item back at its origin, so the moves read as document mm.
        const QPointF origin = p.getOrigin();
        const QStringList lines = p.createGCode(1, 0, 0, 1, origin.x(), origin.y(), params);
        qDeleteAll(params);
        const QString block = QStringLiteral("\n~\n");
        // The group's shift of 10 and the use's 5 put the corner at (15, 5), and the square is
        // walked round once back to its start.
        QCOMPARE(lines, (QStringList{"G1F1000\nS255\n", block, "G1F2000\nS127\n",
                                     "G0X15.00Y5.00\n", "G1X25.00Y5.00\n", "G1X25.00Y15.00\n",
                                     "G1X15.00Y15.00\n", "G1X15.00Y5.00\n", block}));
    }

    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("unit");
        // Origins and sizes are in millimetres so that fixtures of different resolutions can be
        // compared. Rows written as n * 25.4 / 90 start from dots at the default resolution.
        QTest::addColumn<QPointF>("originMm");
        QTest::addColumn<QSizeF>("sizeMm");
        QTest::addColumn<QString>("colors");
        QTest::addColumn<int>("paths");

        QTest::newRow("inkscape mm") << "inkscape_mm.svg" << int(MADE_BY_INKSCAPE) << 96.0
                                     << int(SVG_UNIT_MM) << QPointF(10, 10) << QSizeF(80, 30)
                                     << "#ff0000 #000000 #0000ff" << 2;
        QTest::newRow("inkscape px") << "inkscape_px.svg" << int(MADE_BY_INKSCAPE) << 90.0
                                     << int(SVG_UNIT_PX) << QPointF(25.4, 25.4)
                                     << QSizeF(50.8, 25.4) << "#000000" << 1;
        // At this file's 72 dpi the 50.8 mm are 144 dots and the 25.4 mm are 72. Using the default
        // 90 dpi would make the drawing too small.
        QTest::newRow("illustrator") << "illustrator_classes.svg" << int(MADE_BY_ILLUSTRATOR)
                                     << 72.0 << int(SVG_UNIT_PX) << QPointF(0, 0)
                                     << QSizeF(50.8, 25.4) << "#ff0000 #000000 #00ff00" << 2;
        // The generator is expected to be unknown here, so the resolution is the default one. The
        // style rules are wrapped in a CDATA section and still have to reach the shapes.
        QTest::newRow("coreldraw with a CDATA style sheet")
            << "coreldraw_cdata.svg" << int(MADE_BY_UNKNOWN) << 90.0 << int(SVG_UNIT_MM)
            << QPointF(10, 10) << QSizeF(80, 30) << "#2b2a29 #000000 #ff0000" << 2;
        // Five colours but only two paths: the list also covers shapes that are not drawn.
        QTest::newRow("nested groups and use")
            << "nested_use.svg" << int(MADE_BY_UNKNOWN) << 90.0 << int(SVG_UNIT_NONE)
            << QPointF(20 * 25.4 / 90, 30 * 25.4 / 90) << QSizeF(90 * 25.4 / 90, 70 * 25.4 / 90)
            << "#0000ff #00ff00 #ff00ff #ff0000 #ffff00" << 2;
        QTest::newRow("every shape") << "all_shapes.svg" << int(MADE_BY_UNKNOWN) << 90.0
                                     << int(SVG_UNIT_NONE) << QPointF(5 * 25.4 / 90, 5 * 25.4 / 90)
                                     << QSizeF(90 * 25.4 / 90, 30 * 25.4 / 90) << "#000000" << 7;
        QTest::newRow("dxf") << "plate.dxf" << int(MADE_BY_DXF_TO_SVG) << 100.0 << int(SVG_UNIT_MM)
                             << QPointF(1, 1) << QSizeF(50, 30) << "#ff0000 #0000ff" << 3;
    }

    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, madeBy);
        QFETCH(double, dpi);
        QFETCH(int, unit);
        QFETCH(QPointF, originMm);
        QFETCH(QSizeF, sizeMm);
        QFETCH(QString, colors);
        QFETCH(int, paths);
        SvgParser p;
        QVERIFY(p.loadFile(fixture(file)));
        QCOMPARE(p.getMadeBy(), madeBy);
        QCOMPARE(p.getDpi(), dpi);
        QCOMPARE(p.getUnit(), unit);
        QCOMPARE(colorNames(p.getColors()), colors);
        QCOMPARE(p.getPaths().size(), paths);
        const QPointF origin = p.getOrigin();
        // The tolerance is a thousandth of a millimetre, wide enough for sizes that were rounded
        // to decimals in the file or on the way through dots.
        QVERIFY2(qAbs(origin.x() - originMm.x()) < 1e-3 && qAbs(origin.y() - originMm.y()) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2").arg(origin.x()).arg(origin.y())));
        const QSizeF size = p.getSize() * (25.4 / p.getDpi());
        QVERIFY2(qAbs(size.width() - sizeMm.width()) < 1e-3
                     && qAbs(size.height() - sizeMm.height()) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2").arg(size.width()).arg(size.height())));
    }

    void findPathById()
    {
        // An unknown id gives a record whose own id is empty, so callers have to look at the id to
        // learn whether the search succeeded.
        SvgParser p;
        QVERIFY(p.loadFile(fixture(QStringLiteral("nested_use.svg"))));
        // After loading only the flat visible records remain.
        QVERIFY(p.findPathById(QStringLiteral("nothing")).getId().isEmpty());
        QVERIFY(p.findPathById(QStringLiteral("tick")).getId() == QStringLiteral("tick"));
    }

    // --- project data, copies and preview ------------------------------------

    void dataRoundTrip()
    {
        // The three files cover a page in millimetres, nested transforms with copies, and a
        // drawing that came from DXF.
        for (const QString &file : {QStringLiteral("inkscape_mm.svg"), QStringLiteral("nested_use.svg"),
                                    QStringLiteral("plate.dxf")}) {
            SvgParser a;
            QVERIFY(a.loadFile(fixture(file)));
            const QJsonObject data = written(a);
            SvgParser b;
            QCOMPARE(b.readData(data), int(RESULT_OK));
            // Writing the data again shows that reading dropped nothing that is stored. The
            // getters are compared as well, because origin, size and preview have to be worked out
            // anew from what was read.
            QCOMPARE(written(b), data);
            QCOMPARE(b.getOrigin(), a.getOrigin());
            QCOMPARE(b.getSize(), a.getSize());
            QCOMPARE(b.getSvgData(), a.getSvgData());
            QCOMPARE(b.getColors(), a.getColors());
            QCOMPARE(b.getDpi(), a.getDpi());
            QCOMPARE(b.getCommon().transform, a.getCommon().transform);
        }
    }

    void dataKeys()
    {
        SvgParser a;
        QVERIFY(a.loadFile(fixture(QStringLiteral("illustrator_classes.svg"))));
        const QJsonObject o = written(a);
        // QJsonObject returns its keys in sorted order, so the expected lists are sorted too. The
        // merged class rules have no key, since the stored paths already carry the result.
        QCOMPARE(o.keys(), (QStringList{"ColorMap", "Common", "Dpi", "EffectiveAttribute", "Height",
                                        "KeepAspectRatio", "MadeBy", "PathList", "Unit", "ViewBox",
                                        "Width"}));
        QCOMPARE(o.value("Common").toObject().keys(),
                 (QStringList{"Common_Display", "Common_Fill", "Common_Stroke",
                              "Common_StrokeWidth", "Common_Transform"}));
        QCOMPARE(o.value("Common").toObject().value("Common_Fill").toObject().value("Color").toString(),
                 QStringLiteral("none"));
        // The width stored for the document is its own value, 0.5, not the 1.0 of the setting that
        // paths report.
        QCOMPARE(o.value("Common").toObject().value("Common_StrokeWidth").toDouble(), 0.5);
        QCOMPARE(o.value("ViewBox").toObject().keys(),
                 (QStringList{"ViewBox_H", "ViewBox_W", "ViewBox_X", "ViewBox_Y"}));
        QCOMPARE(o.value("ColorMap").toArray().first().toObject().value("Color").toString(),
                 QStringLiteral("#ff0000"));
        QCOMPARE(o.value("EffectiveAttribute").toArray().size(), 12);
        QCOMPARE(o.value("MadeBy").toInt(), int(MADE_BY_ILLUSTRATOR));
        QCOMPARE(o.value("Dpi").toDouble(), 72.0);
        // 144 dots at 72 dpi are two inches.
        QCOMPARE(o.value("Width").toDouble(), 144.0);
        QCOMPARE(o.value("Unit").toInt(), int(SVG_UNIT_PX));
        QCOMPARE(o.value("KeepAspectRatio").toBool(), true);
    }

    void readDataRules()
    {
        SvgParser a;
        QVERIFY(a.loadFile(fixture(QStringLiteral("inkscape_px.svg"))));
        QJsonObject data = written(a);

        // A stored list of effective tags is read as it stands, and stays that length.
        data.insert("EffectiveAttribute", QJsonArray{"path", "g"});
        // A number for the generator is carried through reading and writing unchanged.
        data.insert("MadeBy", 8);
        QJsonArray colors = data.value("ColorMap").toArray();
        // An entry without a colour is kept in its place as an invalid colour, so the list has two
        // entries after reading.
        colors.append(QJsonObject{{"Color", "none"}});
        data.insert("ColorMap", colors);
        QJsonObject common = data.value("Common").toObject();
        // Zero, negative and missing widths all lead to 1.0. The undefined value only marks the
        // case where the key is to be taken out.
        for (const QJsonValue &width : {QJsonValue(0), QJsonValue(-2), QJsonValue(QJsonValue::Undefined)}) {
            if (width.isUndefined())
                common.remove("Common_StrokeWidth");
            else
                common.insert("Common_StrokeWidth", width);
            // toObject returned a copy, so the changed object has to be put back before the data
            // is read.
            data.insert("Common", common);
            SvgParser b;
            QCOMPARE(b.readData(data), int(RESULT_OK));
            QCOMPARE(b.getCommon().strokeWidth, 1.0);
            QCOMPARE(b.getEffectiveTags(), (QStringList{"path", "g"}));
            QCOMPARE(b.getMadeBy(), 8);
            QCOMPARE(b.getColors().size(), 2);
            QVERIFY(!b.getColors().last().isValid());
            const QJsonObject again = written(b);
            QCOMPARE(again.value("MadeBy").toInt(), 8);
            QCOMPARE(again.value("EffectiveAttribute").toArray().size(), 2);
            // A second round trip shows that the short list of tags is stable and is not filled up
            // with defaults when it is written.
            SvgParser c;
            QCOMPARE(c.readData(again), int(RESULT_OK));
            QCOMPARE(written(c).value("EffectiveAttribute").toArray().size(), 2);

            // A copy holds the default list.
            const SvgParser copy(c);
            // Copying deliberately differs here from reading: the short list is not taken over,
            // and the copy starts with the 12 default tags.
            QCOMPARE(written(copy).value("EffectiveAttribute").toArray().size(), 12);
        }
    }

    void readDataRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("log");

        // The undefined value in some rows means that the key is removed, which has to be refused
        // just like a bad value.
        QTest::newRow("no paths") << "PathList" << QJsonValue(QJsonArray()) << "There is not path.";
        QTest::newRow("paths missing") << "PathList" << QJsonValue(QJsonValue::Undefined)
                                       << "There is not path.";
        // Records without any element count as no path, so the length of the array alone must not
        // decide.
        QTest::newRow("empty records")
            << "PathList" << QJsonValue(QJsonArray{QJsonObject(), QJsonObject()})
            << "There is not path.";
        QTest::newRow("dpi 0") << "Dpi" << QJsonValue(0) << "ImageData holds an invalid number.";
        QTest::newRow("dpi missing") << "Dpi" << QJsonValue(QJsonValue::Undefined)
                                     << "ImageData holds an invalid number.";
        QTest::newRow("dpi negative") << "Dpi" << QJsonValue(-90)
                                      << "ImageData holds an invalid number.";
        // Infinity and the not-a-number value can exist in a QJsonValue in memory, although JSON
        // text has no way to write them.
        QTest::newRow("dpi infinite") << "Dpi" << QJsonValue(std::numeric_limits<double>::infinity())
                                      << "ImageData holds an invalid number.";
        QTest::newRow("width not finite") << "Width"
                                          << QJsonValue(std::numeric_limits<double>::quiet_NaN())
                                          << "ImageData holds an invalid number.";
    }

    void readDataRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, log);
        // Each row starts from data that loads and changes a single key, so the refusal and its
        // message can be traced to that key.
        SvgParser a;
        QVERIFY(a.loadFile(fixture(QStringLiteral("inkscape_px.svg"))));
        QJsonObject data = written(a);
        if (value.isUndefined())
            data.remove(key);
        else
            data.insert(key, value);
        SvgLogCapture capture;
        SvgParser b;
        QCOMPARE(b.readData(data), int(RESULT_LOAD_INVALID_DATA));
        QVERIFY2(capture.contains(log), qPrintable(capture.messages().join('|')));
    }

    void nonFinitePointInData()
    {
        SvgParser a;
        QVERIFY(a.loadFile(fixture(QStringLiteral("inkscape_px.svg"))));
        QJsonObject data = written(a);
        // Each toArray and toObject returns a copy, so the changed point is put back step by step
        // from the inside out. Missing one level would leave the data unchanged and readable.
        QJsonArray paths = data.value("PathList").toArray();
        QJsonObject path = paths.first().toObject();
        QJsonArray elements = path.value("PathElementList").toArray();
        QJsonObject e = elements.first().toObject();
        QJsonObject point = e.value("PathElement_Point").toObject();
        point.insert("Point_X", std::numeric_limits<double>::infinity());
        e.insert("PathElement_Point", point);
        elements.replace(0, e);
        path.insert("PathElementList", elements);
        paths.replace(0, path);
        data.insert("PathList", paths);
        SvgParser b;
        QCOMPARE(b.readData(data), int(RESULT_LOAD_INVALID_DATA));
    }

    void copyAndAssignment()
    {
        SvgParser a;
        QVERIFY(a.loadFile(fixture(QStringLiteral("inkscape_mm.svg"))));
        // A copy has to match in the stored data and in the class rules, which are not part of
        // that data and are compared separately.
        SvgParser copy(a);
        QCOMPARE(written(copy), written(a));
        QCOMPARE(copy.getCommon().classStyles, a.getCommon().classStyles);
        QCOMPARE(copy.getSvgData(), a.getSvgData());

        SvgParser other;
        QVERIFY(other.loadFile(fixture(QStringLiteral("illustrator_classes.svg"))));
        const QJsonObject otherData = written(other);
        // The target already holds another drawing, so assignment has to replace its paths and
        // colours rather than add to them.
        other = a;
        QCOMPARE(written(other), written(a));
        // Changing the source afterwards leaves the copies alone.
        QVERIFY(a.loadFile(fixture(QStringLiteral("illustrator_classes.svg"))));
        // Loading into a parser that was used before gives the same data as loading into a new
        // one, so a load has to clear what the earlier file left.
        QCOMPARE(written(a), otherData);
        QCOMPARE(copy.getMadeBy(), int(MADE_BY_INKSCAPE));
        QCOMPARE(other.getMadeBy(), int(MADE_BY_INKSCAPE));
        // Only the second file has the class st0. Finding it in the source but not in the copy
        // shows that the rules are not shared between them.
        QVERIFY(a.getCommon().classStyles.contains(QStringLiteral("st0")));
        QVERIFY(!copy.getCommon().classStyles.contains(QStringLiteral("st0")));
    }

    // The preview's text, byte for byte: numbers as QString::arg(double)
    // writes them, the attributes in the order the elements set them, the
    // values escaped as the DOM writer escapes them.
    void previewText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // These attributes are the same for an untransformed path without dashes. They are kept in
        // one place because their order is part of the expected text.
        const QByteArray attrs = "stroke-dasharray=\"\" transform=\"matrix(1,0,0,1,0,0)\" "
                                 "vector-effect=\"non-scaling-stroke\" ";
        // The line has no height, but the viewBox is written with 1 so that it does not collapse.
        // Six significant digits turn 1234579.35 into 1.23458e+06.
        QTest::newRow("six digits, an exponent")
                << QByteArray("<path stroke=\"red\" d=\"M 12.3456789 5 L 1234579.3456789 5\"/>")
                << QByteArray("<svg viewBox=\"12.3457 5 1.23457e+06 1\">\n"
                              " <path fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" " + attrs
                              + "d=\"M 12.3457,5 L 1.23458e+06,5\" display=\"true\"/>\n"
                                "</svg>\n");
        // 1234.125 and 123.0625 lie exactly between two values of six digits and are rounded up;
        // rounding to the even digit would give 1234.12 and 123.062. 999999.5 carries over into
        // 1e+06.
        QTest::newRow("ties, carries, small and negative numbers")
                << QByteArray("<path d=\"M 1234.125 -0.0000123456789 L 999999.5 0.1 H -0.00001 V 123.0625 "
                              "L 5e-7 -1e14 Z\"/>")
                << QByteArray("<svg viewBox=\"-1e-05 -1e+14 1e+06 1e+14\">\n"
                              " <path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" " + attrs
                              + "d=\"M 1234.13,-1.23457e-05 L 1e+06,0.1 H -1e-05 V 123.063 L 5e-07,-1e+14 Z\" "
                                "display=\"true\"/>\n"
                                "</svg>\n");
        // Arcs are written as two cubic curves each, while C, S, Q and T keep their letters. The
        // top of the box is -0.5: T mirrors the control point to (3, -1), and the curve reaches
        // half that depth. The first arc's radii are too small for its end point and are enlarged,
        // as SVG requires.
        QTest::newRow("curves and arcs")
                << QByteArray("<path fill=\"#00ff00\" d=\"M0 0 C 1 2 3 4 5 6 S 7.5 8.25 9 10 Q 1 1 2 0 "
                              "T 4 0 A 5 3 30 1 0 20 10 a 2 2 0 0 1 4 0\"/>")
                << QByteArray("<svg viewBox=\"0 -0.5 24 12.3104\">\n"
                              " <path fill=\"#00ff00\" stroke=\"#000000\" stroke-width=\"1\" " + attrs
                              + "d=\"M 0,0 C 1,2 3,4 5,6 S 7.5,8.25 9,10 Q 1,1 2,0 T 4,0 "
                                "C 2.17472,2.55373 4.27676,6.86251 8.69504,9.62393 "
                                "C 13.1133,12.3854 18.1747,12.5537 20,10 C 20,8.89543 20.8954,8 22,8 "
                                "C 23.1046,8 24,8.89543 24,10\" display=\"true\"/>\n"
                                "</svg>\n");
        // The points stay in the path's own coordinates and the matrix is written beside them. The
        // box is that of the transformed local box: its corner (1, 0) lands at 3.5 + 0.866 =
        // 4.366, although the line itself ends at about 3.866.
        QTest::newRow("escaped, non-ASCII and transformed")
                << QByteArray("<g transform=\"translate(3.5 -2) rotate(30)\"><path stroke=\"blue\" "
                              "stroke-dasharray=\"a&amp;b&lt;&quot;&gt;\xc3\xa9\" d=\"M0 0 L1 1\"/></g>"
                              "<path stroke=\"#123456\" d=\"M0 0 L2 2\"/>")
                << QByteArray("<svg viewBox=\"0 -2 4.36603 4\">\n"
                              " <path fill=\"none\" stroke=\"#0000ff\" stroke-width=\"1\" "
                              "stroke-dasharray=\"a&amp;b&lt;&quot;&gt;\xc3\xa9\" "
                              "transform=\"matrix(0.866025,0.5,-0.5,0.866025,3.5,-2)\" "
                              "vector-effect=\"non-scaling-stroke\" d=\"M 0,0 L 1,1\" display=\"true\"/>\n"
                              " <path fill=\"none\" stroke=\"#123456\" stroke-width=\"1\" " + attrs
                              + "d=\"M 0,0 L 2,2\" display=\"true\"/>\n"
                                "</svg>\n");
    }
    void previewText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        SvgParser p;
        QVERIFY(load(p, svgDoc("", body)));
        QCOMPARE(p.getSvgData(), expected);
    }

    // The text is what the DOM writer makes of the same elements.
    void previewTextAsTheDomWritesIt()
    {
        // The text is what the DOM writer makes of the same elements, escaping included.
        SvgParser q;
        QVERIFY(load(q, svgDoc("", "<path stroke-dasharray=\"a&amp;b&lt;&quot;&gt;\" d=\"M0 0 L1 1\"/>"
                                   "<path d=\"M0 0 L2 2\"/>")));
        QDomDocument doc;
        QVERIFY(doc.setContent(q.getSvgData()));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.attribute("viewBox"), QStringLiteral("0 0 2 2"));
        QCOMPARE(root.childNodes().count(), 2);
        // Parsing undoes the escaping, so the plain characters show that they were escaped exactly
        // once.
        QCOMPARE(root.firstChildElement().attribute("stroke-dasharray"), QStringLiteral("a&b<\">"));
        QDomDocument reference;
        QDomElement svg = reference.createElement("svg");
        reference.appendChild(svg);
        svg.setAttribute("viewBox", "0 0 2 2");
        // Builds the same document through the DOM from the paths of the loaded parser, with the
        // viewBox written in by hand.
        for (const SvgPath &path : q.getPaths())
            svg.appendChild(path.createDomElement(reference));
        QDomDocument again;
        QVERIFY(again.setContent(reference.toByteArray(1)));
        // QDom keeps attributes in no particular order, so length and attribute count are compared
        // instead of the text. Both documents go through a parse and the same writer first, which
        // removes differences in layout.
        QCOMPARE(doc.toByteArray(1).size(), again.toByteArray(1).size());
        QVERIFY(doc.documentElement().firstChildElement().attributes().count()
                == again.documentElement().firstChildElement().attributes().count());
    }
};

// An application object is created here, unlike in the colour tests. The moc file below is needed
// because the test class is declared in this source file.
QTEST_MAIN(TestSvgParser)
#include "tst_svgParser.moc"
