/*
 * Pins the vector G-code by checksum: gcodeAsItWas_data names a row for each chosen mix of
 * drawing, frame, dpi and settings, and gcodeAsItWas builds that row's output and looks its name
 * up in kExpected. A row loads the drawing into an SvgParser, may pass it through JSON to change
 * the dpi, makes a ColorParam per colour and calls createGCode. The row name is the only link to
 * the expected values, so labels, frame names and dpi names must match the table's keys letter for
 * letter.
 */
#include "common/colorParam.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "testSupport.h"
#include "transfer/svgParser.h"
#include "vectorDrawings.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <iterator>
#include <memory>

// The vector G-code of the fixture documents and of generated drawings, under
// several frames, at the loaded dpi and as stored at other dpis, byte for byte
// as it was written when these values were taken. A change here means the
// output changed: any rework of the vector road must leave it as it is.
//
// An expected value is the number of entries and the SHA-1 of their text
// (TestSupport::gcodeChecksum). A row without a value fails and prints what
// it got.

namespace {

// An affine frame with the name used in row names; the six numbers go to createGCode in the order
// they stand here. Rows refer to a frame by its index in kFrames, so a new one belongs at the end:
// addDocumentRows takes the first two for the fixtures, and the hand-written rows use 0, 1 and 2.
struct ST_FRAME {
    const char *name;
    qreal m11, m12, m21, m22, dx, dy;
};

// 30 degrees in radians, about 0.5236, as std::cos and std::sin expect. With the scale of 1.7 the
// turned frame's m11 comes to about 1.472 and its m12 to 0.85. The sheared frame has the
// determinant -0.6 * 2.2 - 0.1 * 0.25 = -1.345; the negative sign is what makes it a mirroring
// one.
const double kTurn = 30 * 3.141592653589793 / 180;

// Unscaled and moved; turned by 30 degrees and scaled by 1.7; mirrored and sheared.
const ST_FRAME kFrames[] = {
    {"placed", 1, 0, 0, 1, 10, 10},
    {"turned", 1.7 * std::cos(kTurn), 1.7 * std::sin(kTurn), -1.7 * std::sin(kTurn),
     1.7 * std::cos(kTurn), 200, 50},
    {"sheared", -0.6, 0.1, 0.25, 2.2, 300, 5},
};

// The fixture documents that reach the G-code (the others fail to load).
const char *const kFixtures[] = {
    "vector/all_shapes.svg",      "vector/coreldraw_cdata.svg", "vector/dash_long_1e6.svg",
    "vector/dash_long_1e7.svg",   "vector/illustrator_classes.svg", "vector/inkscape_mm.svg",
    "vector/inkscape_px.svg",     "vector/nested_use.svg",      "vector/plate.dxf",
    "document/star.svg",          "document/box.dxf",           "dxf/all_entities.dxf",
};

// Taken from the road as it was before its rework, by running this test with
// an empty table.
// The DXF rows were taken again when the DXF text began to keep every digit
// of its numbers; with the numbers cut back to six digits they give the
// earlier values. The mixed drawing's were taken again when dash lengths came
// to be read in user units and transparent paint as none (its dashes and
// transparent paths).
const QHash<QString, QString> kExpected{
    {"vector/all_shapes.svg / placed / loaded", "73:ba230df1f5e45c66d708e0337ca48b33fd0ee569"},
    {"vector/all_shapes.svg / placed / 300", "46:085037abf494028129a72ce220b8498ea3f17051"},
    {"vector/all_shapes.svg / placed / 1200", "27:3a4f72d9fa2329502207d2c28cfabef664c87080"},
    {"vector/all_shapes.svg / turned / loaded", "97:e1fdc45f0e709c05facfd589d6ffecdd5096c763"},
    {"vector/all_shapes.svg / turned / 300", "50:bb09e865745019e1d31a1c5a9c72c5af98da1802"},
    {"vector/all_shapes.svg / turned / 1200", "35:c1e18f61d5a2b2fc255bc4948f7230494b9b300c"},
    {"vector/coreldraw_cdata.svg / placed / loaded", "53:367d901023ee33b10d4434f7a31d72a2aec5efc6"},
    {"vector/coreldraw_cdata.svg / placed / 300", "25:3120fe57e080ca1aac6179a06e8d022fa7d07622"},
    {"vector/coreldraw_cdata.svg / placed / 1200", "17:4683ced23a02e3e81907bde6a0f5b09347c6b845"},
    {"vector/coreldraw_cdata.svg / turned / loaded", "95:c2d24ea381a17a6842bcaa2358e91876eb62ce66"},
    {"vector/coreldraw_cdata.svg / turned / 300", "39:68cfbd2d094fce2d85c8a4f040305b4f0cd9b03b"},
    {"vector/coreldraw_cdata.svg / turned / 1200", "21:38731488cddede919a05c85ee1c3932a91bbdc51"},
    {"vector/dash_long_1e6.svg / placed / loaded", "4:e616695780ebf389174a24240fad80c5ac5db290"},
    {"vector/dash_long_1e6.svg / placed / 300", "4:a0e681d28a3f27b6c7823e7f91778118671a0635"},
    {"vector/dash_long_1e6.svg / placed / 1200", "4:1d785cd8721a2b86833497b99fd13aaa83724f4a"},
    {"vector/dash_long_1e6.svg / turned / loaded", "4:ead7a3f14b79cced3a1492cdabd36f8fa9e54cbb"},
    {"vector/dash_long_1e6.svg / turned / 300", "4:bce564a5bdc66bc62145f2cacc4c7d00a43d402c"},
    {"vector/dash_long_1e6.svg / turned / 1200", "4:c5f4b43696eb08422c91f293a4b3f15f8cb3c2a1"},
    {"vector/dash_long_1e7.svg / placed / loaded", "4:fe226489618d79f1121a38650eca7640c07618b0"},
    {"vector/dash_long_1e7.svg / placed / 300", "4:10f2df352e440914b24bfa5a4267f212075464e7"},
    {"vector/dash_long_1e7.svg / placed / 1200", "4:1d15f4694c409ab940b0571a6494ef0316ccb738"},
    {"vector/dash_long_1e7.svg / turned / loaded", "4:7bc97325fec2e0ea28934795e5994a37bbc1af16"},
    {"vector/dash_long_1e7.svg / turned / 300", "4:f1a0b771d2e3c1cf24425ca58a88137cb331c2ee"},
    {"vector/dash_long_1e7.svg / turned / 1200", "4:75aaa6eb15048d916977fcdeba5e610072e824db"},
    {"vector/illustrator_classes.svg / placed / loaded", "75:7076b368cb59df581f6f5469002bb87989eca59e"},
    {"vector/illustrator_classes.svg / placed / 300", "27:c6818beb538641dfb03175b5dd1eca87d3496c85"},
    {"vector/illustrator_classes.svg / placed / 1200", "15:60ec3171dc69584fe58f70452aa0684cadc13ce7"},
    {"vector/illustrator_classes.svg / turned / loaded", "213:c7ceca11fcf69893237bb0e872b542d6c1bd6557"},
    {"vector/illustrator_classes.svg / turned / 300", "61:7663c4d8001f3e91059dc3c0bab7a488b0fd038f"},
    {"vector/illustrator_classes.svg / turned / 1200", "25:123771fc1f7505ea67ad7d1d960450c52df59dcc"},
    {"vector/inkscape_mm.svg / placed / loaded", "86:0505f95853bdf161d4ec0550b96a5d2d9c1851b8"},
    {"vector/inkscape_mm.svg / placed / 300", "42:ce5b086933248505fde75902e723ac700f17f0c4"},
    {"vector/inkscape_mm.svg / placed / 1200", "22:0ef739ac200524aa6f11d9d504834a5371d6d9e7"},
    {"vector/inkscape_mm.svg / turned / loaded", "128:22f350508da37d14a1584fc427c840f00b8f98f9"},
    {"vector/inkscape_mm.svg / turned / 300", "54:21d550e83bc62fba53c2da741cf7a786e0cb5275"},
    {"vector/inkscape_mm.svg / turned / 1200", "26:f7597ddb616e99d9bb0e78f36551b18e13afa9be"},
    {"vector/inkscape_px.svg / placed / loaded", "7:8d90e54b798aa0dcc935183c451e411b9db27263"},
    {"vector/inkscape_px.svg / placed / 300", "7:f0b7245e964a4309798e3ac6fed204959ab08b2a"},
    {"vector/inkscape_px.svg / placed / 1200", "7:9551c8239e5458752102e8393c821c9c045ca464"},
    {"vector/inkscape_px.svg / turned / loaded", "7:71e6e7762fee9d6dddbbbeb41f8a28db3f300108"},
    {"vector/inkscape_px.svg / turned / 300", "7:8e63179d66e660ec7646461084c5c9beb85e28e2"},
    {"vector/inkscape_px.svg / turned / 1200", "7:2fc90a7dce9cd61c601a72aa371619d80839d2a9"},
    {"vector/nested_use.svg / placed / loaded", "17:d980b39d48ec1f683870fa549b127903ae69a7f4"},
    {"vector/nested_use.svg / placed / 300", "17:544cc400199ef5e52d8ef6a6e31644794553aed2"},
    {"vector/nested_use.svg / placed / 1200", "17:2fdd9cd0d6ce5061e9ac1eee645ec5b14883ffb8"},
    {"vector/nested_use.svg / turned / loaded", "17:afdd9787fb334ca4117817835fa86e86a2ccb9fb"},
    {"vector/nested_use.svg / turned / 300", "17:b15d030edfe3d72812305fb771f0b3fd34da4970"},
    {"vector/nested_use.svg / turned / 1200", "17:90e624f8f23f6f4da82d5f4f0d57c33cdd1a1ff6"},
    {"vector/plate.dxf / placed / loaded", "32:3a115cd247e42b08c0e0a9833159b9ffde2e7985"},
    {"vector/plate.dxf / placed / 300", "24:2c2a0fa0729fda99b996e59355f593bad505dee5"},
    {"vector/plate.dxf / placed / 1200", "16:c76d5bc3f3d46cbc382b5e64f95992f549219d2b"},
    {"vector/plate.dxf / turned / loaded", "40:e59e058edcd21878119587061d420a9fb7486300"},
    {"vector/plate.dxf / turned / 300", "24:c19ba6f84fbd2a998a6964df19980bb87d95dfb9"},
    {"vector/plate.dxf / turned / 1200", "16:fb1a3740621e751815e2565930ac5149fb66df4d"},
    {"document/star.svg / placed / loaded", "13:b0a9fa5a2e36f709e13e839db97b934ee241dd8f"},
    {"document/star.svg / placed / 300", "13:723effeae66a8f45a2acc53f6136939acb7615b6"},
    {"document/star.svg / placed / 1200", "13:b16a91af2d98379164ef63d43b906abdbe459981"},
    {"document/star.svg / turned / loaded", "13:b6ee24e9f6526367456c71d5b859a77d03cfaf79"},
    {"document/star.svg / turned / 300", "13:b64a59adc3fa323b04eebfc4a965eebbaf8e2f6d"},
    {"document/star.svg / turned / 1200", "13:905043662603135679404044e38e6cfa1dbfcccd"},
    {"document/box.dxf / placed / loaded", "5:f80cf11d3ff71a6721708438805106a38a0c574b"},
    {"document/box.dxf / placed / 300", "5:53064b59ebc5b5989210c748212e6cec112a527e"},
    {"document/box.dxf / placed / 1200", "5:ebbd449401e2e4b03a3f425aedd2a394f3bc5364"},
    {"document/box.dxf / turned / loaded", "5:550f93d0f8559332f60475e0d6849e9375700ed5"},
    {"document/box.dxf / turned / 300", "5:1b49a067ae7ecc00655adec6ac3c71bd30c9bfae"},
    {"document/box.dxf / turned / 1200", "5:350b813c4f7174803fab2cac2c0236a15563f184"},
    {"dxf/all_entities.dxf / placed / loaded", "183:8704d5f1779cb18c05583d97b99999e3dced4727"},
    {"dxf/all_entities.dxf / placed / 300", "109:f63f142b271841a185c902dbad57154b9e7c8412"},
    {"dxf/all_entities.dxf / placed / 1200", "65:050f4270a0157aa6d421cc3457e87ced17fa7b4b"},
    {"dxf/all_entities.dxf / turned / loaded", "218:85e0812b628c4087e36bb3a8fda02ec72954134b"},
    {"dxf/all_entities.dxf / turned / 300", "140:979438630a94fa1589b13353c04f57fecb33fca0"},
    {"dxf/all_entities.dxf / turned / 1200", "90:e89f3d3d035c3166807537535b5f9eea7baee0ee"},
    {"mixed 1500 / placed / loaded", "36592:be047fbf446e84daaf10590a109d9ebbf75cd5a8"},
    {"mixed 1500 / placed / 300", "19519:19e6c598a84bbb0ceb80e39cf1176c42bed3b2bb"},
    {"mixed 1500 / placed / 1200", "10704:6fa7b39ae67aea7d2fb8665d6f7935679391ab2b"},
    {"mixed 1500 / turned / loaded", "57391:6058b11a5a05036ca6e2ae7e6baa972e1232b0bd"},
    {"mixed 1500 / turned / 300", "27886:641b616dff79723f9d194a98da499325a9ccec93"},
    {"mixed 1500 / turned / 1200", "13802:490c8df800abfc6cf3797a3f16803b4cef0b946c"},
    {"mixed 1500 / sheared / loaded", "50640:9465af246094b84dceb424349c4fba0dcb1f4b69"},
    {"mixed 1500 / sheared / 300", "23883:666ddb12be7df24ff59159cd5b7fbd1adba10ae1"},
    {"mixed 1500 / sheared / 1200", "11613:3ed9c7abbf00664ff98d9407e855f7f215f590b2"},
    {"mixed 1500 / placed / loaded / first colour only", "18413:8933bc6533832e64b868996a9537e43d36382c3f"},
    {"mixed 1500 / turned / 1200 / first colour only", "8733:fe3fdd30b3ca65af692532c6098cb33b5f2ee990"},
    {"mixed 1500 / placed / loaded / no fill", "26732:0dfb5c1161c9dda308b7d7c12dca6a81940edd45"},
    {"relative 1250 / placed / loaded", "152547:ea1ee5d4053c47c9747fbee2e79e4347aad29394"},
    {"relative 1250 / turned / 1200", "33021:b667dd6664912a9eaf2e468bef709e043660d34f"},
    {"absolute 1250 / placed / loaded", "64937:1e280eeb656ebbc09a84e3f5717af521ec3b17c5"},
    {"absolute 1250 / sheared / 300", "27769:aafa7e923675489af70d5d92f05a9421720b520f"},
};

// Owns the ColorParam records through raw pointers and deletes them when the row ends, also when a
// QVERIFY or QCOMPARE returns early. A copy would delete the same records twice, so it is handed
// on by pointer.
struct Params {
    QList<ColorParam *> list;
    ~Params() { qDeleteAll(list); }
};

// One record per colour of the artwork at 3000 mm/min and full power, one pass;
// with firstOnly, two passes of the first colour and none of the others.
void fillParams(const SvgParser &parser, bool firstOnly, Params *params)
{
    const QList<QColor> colors = parser.getColors();
    for (int i = 0; i < colors.size(); ++i) {
        // With three colours this gives 1, 1, 1 passes, or 2, 0, 0 when firstOnly is set, so that
        // one row covers both a repeated colour and colours with no pass.
        const int passes = firstOnly ? (i == 0 ? 2 : 0) : 1;
        params->list.append(new ColorParam(colors.at(i), 3000, 100, USE_TYPE_ENGRAVE, qint16(passes)));
    }
}

// The parser of a project that stored the artwork, with its dpi replaced.
std::unique_ptr<SvgParser> storedAt(const SvgParser &loaded, qreal dpi)
{
    // A round trip through the JSON form: writeData fills the object, the Dpi entry is
    // overwritten, and a fresh parser reads the result. The loaded parser stays as it is, being
    // const.
    QJsonObject data;
    loaded.writeData(data);
    data.insert(QStringLiteral("Dpi"), dpi);
    auto parser = std::make_unique<SvgParser>();
    // A refused object gives a null pointer, which the caller's QVERIFY reports as a failed row.
    if (parser->readData(data) != RESULT_OK)
        return nullptr;
    return parser;
}

} // namespace

// The temporary directory is a member because the data function writes drawings there that the
// rows open later; it is removed with the test object.
class TestVectorOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Both values sit in the shared SysParam and outlast a row. Setting them for each row keeps
    // the no fill row from changing those after it, and lets a single row be run alone with the
    // same result.
    static void useSettings(bool fill)
    {
        SysParam::instance()->setEffectiveFill(fill);
        SysParam::instance()->setFillPitch(0.4);
    }

    // Writes a generated drawing into the temporary directory and returns its path, or an empty
    // string when the file can't be opened; the row then fails on its path check in gcodeAsItWas.
    // The expected values hold only as long as the generator gives the same drawing for the same
    // kind and count.
    QString writeDrawing(TestSupport::EN_VECTOR_DRAWING kind, int paths, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(TestSupport::makeVectorDrawing(kind, paths));
        return path;
    }

    // Every variant of one document: the frames at its loaded dpi and as
    // stored at 300 and 1200 dpi (where the join of touching polylines is
    // finer than the gap a record's own joining bridges).
    static void addDocumentRows(const QString &label, const QString &path, bool allFrames)
    {
        // Without allFrames only placed and turned are used, giving 2 * 3 = 6 rows for a document;
        // with it the sheared frame is added, giving 9. The twelve fixtures thus make 72 rows and
        // the mixed drawing 9 more.
        const int frames = allFrames ? int(std::size(kFrames)) : 2;
        for (int f = 0; f < frames; ++f) {
            for (int dpi : {0, 300, 1200}) {
                // 0 is not a resolution but marks the drawing as loaded, and is spelled so in the
                // row name: dpi 0 in frame 0 of vector/plate.dxf gives "vector/plate.dxf / placed
                // / loaded".
                const QString dpiName = dpi == 0 ? QStringLiteral("loaded") : QString::number(dpi);
                QTest::newRow(qPrintable(label + " / " + kFrames[f].name + " / " + dpiName))
                    << path << f << dpi << false << true;
            }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program logs what it drops from the broken parts of the drawings.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }

    // The columns have to be added before the first row, and each row streams its values in this
    // order and with these types. Each name must be unique and needs an entry in kExpected.
    void gcodeAsItWas_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("dpi"); // 0: as loaded
        QTest::addColumn<bool>("firstOnly");
        QTest::addColumn<bool>("fill");

        for (const char *name : kFixtures)
            addDocumentRows(QLatin1String(name), TestSupport::dataDir() + "/" + name, false);

        // The label repeats the path count only as text: another count here needs a new label and
        // newly taken values for its rows.
        const QString mixed = writeDrawing(TestSupport::VECTOR_DRAWING_MIXED, 1500, "mixed.svg");
        addDocumentRows(QStringLiteral("mixed 1500"), mixed, true);
        QTest::newRow("mixed 1500 / placed / loaded / first colour only")
            << mixed << 0 << 0 << true << true;
        QTest::newRow("mixed 1500 / turned / 1200 / first colour only")
            << mixed << 1 << 1200 << true << true;
        // The counterpart with fill has 36592 entries against 26732 here, so 9860 entries of it
        // come from filling.
        QTest::newRow("mixed 1500 / placed / loaded / no fill") << mixed << 0 << 0 << false << false;

        const QString relative =
            writeDrawing(TestSupport::VECTOR_DRAWING_RELATIVE, 1250, "relative.svg");
        QTest::newRow("relative 1250 / placed / loaded") << relative << 0 << 0 << false << true;
        QTest::newRow("relative 1250 / turned / 1200") << relative << 1 << 1200 << false << true;
        const QString absolute =
            writeDrawing(TestSupport::VECTOR_DRAWING_ABSOLUTE, 1250, "absolute.svg");
        QTest::newRow("absolute 1250 / placed / loaded") << absolute << 0 << 0 << false << true;
        QTest::newRow("absolute 1250 / sheared / 300") << absolute << 2 << 300 << false << true;
    }

    void gcodeAsItWas()
    {
        QFETCH(QString, path);
        QFETCH(int, frame);
        QFETCH(int, dpi);
        QFETCH(bool, firstOnly);
        QFETCH(bool, fill);
        QVERIFY2(!path.isEmpty() && QFile::exists(path), qPrintable(path));
        useSettings(fill);

        SvgParser loaded;
        QVERIFY2(loaded.loadFile(path), qPrintable(path));
        // Stays null for a row at the loaded dpi. It is declared here, not inside the if, as
        // parser below may refer to what it owns.
        std::unique_ptr<SvgParser> stored;
        if (dpi != 0) {
            stored = storedAt(loaded, dpi);
            QVERIFY(stored);
        }
        // Both operands are lvalues of the same type, so the reference binds to one of the two
        // parsers and no copy is made.
        const SvgParser &parser = stored ? *stored : loaded;
        Params params;
        // The colours come from the parser that makes the G-code, so a stored row uses the colours
        // as they were read back.
        fillParams(parser, firstOnly, &params);
        const ST_FRAME &f = kFrames[frame];
        // The result reads count:checksum, so a value starting with 73: stands for 73 entries. A
        // different count means that the output grew or shrank, while the same count with another
        // checksum means that the text or order of the entries changed.
        const QString actual = TestSupport::gcodeChecksum(
            parser.createGCode(f.m11, f.m12, f.m21, f.m22, f.dx, f.dy, params.list));

        const QString row = QString::fromUtf8(QTest::currentDataTag());
        const auto expected = kExpected.constFind(row);
        // The checksum is made before the lookup so that a row without an entry can print it as a
        // line ready for the table. The two-argument arg() replaces both markers in one pass, so a
        // percent sign in the name can't disturb the second.
        QVERIFY2(expected != kExpected.constEnd(),
                 qPrintable(QStringLiteral("no expected value: {\"%1\", \"%2\"},").arg(row, actual)));
        QCOMPARE(actual, expected.value());
    }
};

QTEST_MAIN(TestVectorOutput)
#include "tst_vectorOutput.moc"
