/*
 * Checks how ColorParam holds its values and how it turns them into JSON and back. The constructor
 * test covers the defaults and copying. The writing test compares exact bytes, while the reading
 * tests feed hand-made JSON, including wrong types and odd values, so what is written and what is
 * read are pinned separately. The round trip then joins both through JSON text. The tests share no
 * state, since each function builds its own objects.
 */
#include "common/colorParam.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestColorParam : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void writesExactKeys();
    // Qt Test calls a _data slot first and then runs the slot of the same name once for each row
    // it added.
    void readsNumbers_data();
    void readsNumbers();
    void readsColour_data();
    void readsColour();
    void roundTrip_data();
    void roundTrip();
};

void TestColorParam::defaults()
{
    const ColorParam p;
    QCOMPARE(p.getColor(), QColor(Qt::black));
    QCOMPARE(p.getSpeed(), qint16(3000));
    QCOMPARE(p.getLaserPower(), qint16(100));
    QCOMPARE(p.getUseType(), int(USE_TYPE_ENGRAVE));
    QCOMPARE(p.getProcessTimes(), qint16(1));

    // Each value differs from its default, so a field that the copy constructor left out would
    // show. The pass count of 0 must also survive and not be raised to 1.
    const ColorParam q(QColor(Qt::red), 1200, 40, USE_TYPE_CUT, 0);
    const ColorParam copy(q);
    QCOMPARE(copy.getColor(), QColor(Qt::red));
    QCOMPARE(copy.getSpeed(), qint16(1200));
    QCOMPARE(copy.getLaserPower(), qint16(40));
    QCOMPARE(copy.getUseType(), int(USE_TYPE_CUT));
    QCOMPARE(copy.getProcessTimes(), qint16(0));
}

void TestColorParam::writesExactKeys()
{
    QJsonObject obj;
    ColorParam(QColor(0x12, 0xAB, 0xEF), 1500, 55, USE_TYPE_CUT, 2).writeJson(obj);
    // QJsonObject keeps its keys sorted, so the compact text is the same however writeJson()
    // orders its inserts. The bytes pin the double c in "ProccessTimes" and the lower-case colour
    // digits.
    QCOMPARE(QJsonDocument(obj).toJson(QJsonDocument::Compact),
             QByteArray("{\"Color\":\"#12abef\",\"LaserPower\":55,\"ProccessTimes\":2,"
                        "\"Speed\":1500,\"UseType\":1}"));
}

void TestColorParam::readsNumbers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("useType");

    QTest::newRow("plain") << QByteArray("{\"Speed\":1000,\"LaserPower\":80,\"ProccessTimes\":3,\"UseType\":1}")
                           << 1000 << 80 << 3 << 1;
    // Truncation, not rounding: 12.9 gives 12 where rounding would give 13, and -0.5 gives 0.
    QTest::newRow("fraction dropped toward zero")
        << QByteArray("{\"Speed\":12.9,\"LaserPower\":-0.5,\"ProccessTimes\":2,\"UseType\":0}")
        << 12 << 0 << 2 << 0;
    QTest::newRow("missing keys read 0, not the defaults") << QByteArray("{}") << 0 << 0 << 0 << 0;
    QTest::newRow("digits in a string are not a number")
        << QByteArray("{\"Speed\":\"3000\",\"LaserPower\":\"50\",\"ProccessTimes\":\"1\"}")
        << 0 << 0 << 0 << 0;
    QTest::newRow("single c spelling is not read")
        << QByteArray("{\"Speed\":10,\"LaserPower\":10,\"ProcessTimes\":4}") << 10 << 10 << 0 << 0;
    // 40000 must stop at 32767. A plain cast to 16 bits would wrap it to -25536 and turn a high
    // speed into a negative one.
    QTest::newRow("out of 16-bit range saturates")
        << QByteArray("{\"Speed\":40000,\"LaserPower\":-40000,\"ProccessTimes\":100000}")
        << 32767 << -32768 << 32767 << 0;
}

void TestColorParam::readsNumbers()
{
    QFETCH(QByteArray, json);
    QFETCH(int, speed);
    QFETCH(int, power);
    QFETCH(int, passes);
    QFETCH(int, useType);

    ColorParam p; // starts at the defaults; reading overwrites every field
    p.readJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(int(p.getSpeed()), speed);
    QCOMPARE(int(p.getLaserPower()), power);
    QCOMPARE(int(p.getProcessTimes()), passes);
    QCOMPARE(p.getUseType(), useType);
}

void TestColorParam::readsColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("written");

    QTest::newRow("hex") << "#00ff00" << true << "#00ff00";
    QTest::newRow("upper-case hex") << "#FF0000" << true << "#ff0000";
    QTest::newRow("colour name") << "red" << true << "#ff0000";
    // Each digit of the short form is doubled, so a, b, c become aa, bb, cc, and writing uses the
    // long form.
    QTest::newRow("short hex") << "#abc" << true << "#aabbcc";
    QTest::newRow("unknown name") << "notacolour" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
}

void TestColorParam::readsColour()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, written);

    // The object starts out black, which is valid. If unreadable text were skipped instead of
    // stored as an invalid colour, the two rows expecting false would fail.
    ColorParam p;
    QJsonObject in;
    in.insert(QStringLiteral("Color"), text);
    p.readJson(in);
    QCOMPARE(p.getColor().isValid(), valid);
    // Invalid colours have no expected text, so their written form is left unchecked.
    if (valid) {
        QJsonObject out;
        p.writeJson(out);
        QCOMPARE(out.value(QStringLiteral("Color")).toString(), written);
    }
}

void TestColorParam::roundTrip_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("power");
    QTest::addColumn<int>("useType");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QColor>("expectedColor");

    // The two ends of qint16 must pass through JSON's doubles unchanged; the saturation on reading
    // may not touch them.
    QTest::newRow("lowest") << QColor(0, 0, 0) << -32768 << -32768 << 0 << -32768 << QColor(0, 0, 0);
    QTest::newRow("highest") << QColor(255, 255, 255) << 32767 << 32767 << 1 << 32767
                             << QColor(255, 255, 255);
    QTest::newRow("zero passes kept") << QColor(1, 2, 3) << 3000 << 100 << 0 << 0 << QColor(1, 2, 3);
    // The colour is written as #rrggbb, here #0a141e, which has no place for the alpha of 128.
    QTest::newRow("translucent comes back opaque")
        << QColor(10, 20, 30, 128) << 500 << 20 << 0 << 1 << QColor(10, 20, 30);
}

void TestColorParam::roundTrip()
{
    QFETCH(QColor, color);
    QFETCH(int, speed);
    QFETCH(int, power);
    QFETCH(int, useType);
    QFETCH(int, passes);
    QFETCH(QColor, expectedColor);

    QJsonObject obj;
    ColorParam(color, qint16(speed), qint16(power), useType, qint16(passes)).writeJson(obj);
    // Through the file's text form, as a project stores it.
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(obj).toJson()).object();
    ColorParam p;
    p.readJson(back);
    QCOMPARE(p.getColor(), expectedColor);
    QCOMPARE(int(p.getSpeed()), speed);
    QCOMPARE(int(p.getLaserPower()), power);
    QCOMPARE(p.getUseType(), useType);
    QCOMPARE(int(p.getProcessTimes()), passes);
}

// No application object is created; QColor and the JSON classes work without one.
QTEST_APPLESS_MAIN(TestColorParam)
#include "tst_colorParam.moc"
