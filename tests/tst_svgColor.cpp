/*
 * Feeds colour text to SvgColor and compares what parse returns with the colour that is left
 * behind: its validity, its name and whether it is usable. Table rows drive the text forms, and
 * the remaining slots cover the JSON round trip and the state before and after a failed parse. The
 * slots share no state, since each builds its own SvgColor, so they can run in any order.
 */
#include <QJsonObject>
#include <QtTest>

#include "transfer/svgColor.h"

class TestSvgColor : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void hexForms_data();
    void hexForms();
    void noneForms();
    void alphaDroppedByName();
    void readJsonMissingKey();
    void defaultIsBlack();
};

void TestSvgColor::parse_data()
{
    // The result and valid columns differ on purpose: text such as none or url(#grad1) is accepted
    // by parse yet leaves no valid colour. False in result is kept for malformed rgb and rgba
    // text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");

    QTest::newRow("rgb") << "rgb(255,0,0)" << true << true << "#ff0000" << true;
    QTest::newRow("rgb blanks") << "  rgb( 255 , 0 , 0 ) " << true << true << "#ff0000" << true;
    // The expected percentages fit a factor of 2.54 with the fraction cut off: 100% gives 254 or
    // fe, 50% gives 127 or 7f, and 50.9% gives 129.29, so 129 or 81.
    QTest::newRow("percent") << "rgb(100%,50%,0%)" << true << true << "#fe7f00" << true;
    QTest::newRow("percent full is not white") << "rgb(100%,100%,100%)" << true << true << "#fefefe" << true;
    QTest::newRow("fractional percent") << "rgb(12.5%, 50%, 0%)" << true << true << "#1f7f00" << true;
    QTest::newRow("fractional percent blank") << "rgb(50.9% ,0.4%,.5%)" << true << true << "#810101" << true;
    QTest::newRow("one part") << "rgb(255 0 0)" << false << false << "none" << false;
    // Numbers are rounded and clamped to 0..255.
    QTest::newRow("fraction rounds") << "rgb(12.5,0,0)" << true << true << "#0d0000" << true;
    QTest::newRow("fractions") << "rgb(25.5,25.5,25.5)" << true << true << "#1a1a1a" << true;
    // 300.7 is clamped to 255, -0.6 rounds to -1 and is clamped to 0, and 127.49 rounds down to
    // 127 or 7f.
    QTest::newRow("fractions out of range") << "rgb(300.7, -0.6 ,127.49)" << true << true << "#ff007f" << true;
    QTest::newRow("clamped to white") << "rgb(256,255.5,1e3)" << true << true << "#ffffff" << false;
    QTest::newRow("exponent and signs") << "rgb(1e2,+.5,-3)" << true << true << "#640100" << true;
    QTest::newRow("beyond int") << "rgb(99999999999,0,0)" << true << true << "#ff0000" << true;
    QTest::newRow("rgba fractions") << "rgba(0.4,127.5,0,0.5)" << true << true << "#008000" << true;
    QTest::newRow("number garbage") << "rgb(1.2.3,0,0)" << false << false << "none" << false;
    QTest::newRow("lone dot") << "rgb(.,0,0)" << false << false << "none" << false;
    QTest::newRow("empty component") << "rgb(,0,0)" << false << false << "none" << false;
    QTest::newRow("number overflows") << "rgb(1e999,0,0)" << false << false << "none" << false;
    QTest::newRow("percent garbage") << "rgb(1.2.3%,0,0)" << false << false << "none" << false;
    QTest::newRow("rgba three parts") << "rgba(255,0,0)" << false << false << "none" << false;
    QTest::newRow("rgba ignores alpha") << "rgba(255,0,0,0.5)" << true << true << "#ff0000" << true;
    QTest::newRow("out of range") << "rgb(300,0,-1)" << true << true << "#ff0000" << true;
    // Percentages are not clamped as plain numbers are: 300% is accepted but yields no colour,
    // while rgb(300,0,-1) above becomes pure red.
    QTest::newRow("percent out of range") << "rgb(300%,0,0)" << true << false << "none" << false;
    QTest::newRow("huge percent") << "rgb(1e300%,0,0)" << false << false << "none" << false;
    QTest::newRow("percent beyond int") << "rgb(99999999999%,0,0)" << false << false << "none" << false;
    // This is the largest 32-bit int, so it still parses; the two rows above exceed that range and
    // make parse fail.
    QTest::newRow("large percent in int") << "rgb(2147483647%,0,0)" << true << false << "none" << false;
    QTest::newRow("capital RGB") << "RGB(1,2,3)" << true << false << "none" << false;
    QTest::newRow("none") << "none" << true << false << "none" << false;
    QTest::newRow("empty") << "" << true << false << "none" << false;
    QTest::newRow("gradient") << "url(#grad1)" << true << false << "none" << false;
    // White is a valid colour but not a usable one, in whichever notation it is written.
    QTest::newRow("white") << "white" << true << true << "#ffffff" << false;
    QTest::newRow("short white") << "#FFF" << true << true << "#ffffff" << false;
    QTest::newRow("hex white") << "#ffffff" << true << true << "#ffffff" << false;
    QTest::newRow("rgb white") << "rgb(255,255,255)" << true << true << "#ffffff" << false;
    // Full transparency makes a colour unusable too, although it stays valid and its name shows no
    // trace of the alpha.
    QTest::newRow("transparent") << "transparent" << true << true << "#000000" << false;
    QTest::newRow("hex alpha 00") << "#00ff0000" << true << true << "#00ff00" << false;
    QTest::newRow("eight digits, opaque") << "#00ff00ff" << true << true << "#00ff00" << true;
    QTest::newRow("four digits, opaque") << "#f00f" << true << true << "#ff0000" << true;
    QTest::newRow("four digits, alpha 0") << "#fff0" << true << true << "#ffffff" << false;
    QTest::newRow("eight digits, opaque white") << "#FFFFFFFF" << true << true << "#ffffff" << false;
    QTest::newRow("keyword") << "blue" << true << true << "#0000ff" << true;
}

void TestSvgColor::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(bool, usable);

    SvgColor c;
    QCOMPARE(c.parse(text), result);
    QCOMPARE(c.isValid(), valid);
    QCOMPARE(c.name(), name);
    QCOMPARE(c.isUsable(), usable);
}

// Eight and four digits end with the alpha, as in CSS; the other lengths are
// read as before.
void TestSvgColor::hexForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    QTest::newRow("#rrggbbaa") << "#ff000080" << QColor(255, 0, 0, 128);
    QTest::newRow("#rrggbbaa capitals") << "#00FF00FF" << QColor(0, 255, 0, 255);
    QTest::newRow("#rgba") << "#f00f" << QColor(255, 0, 0, 255);
    // Short digits are doubled: a becomes aa or 170, and 8 becomes 88 or 136.
    QTest::newRow("#rgba half") << "#0a08" << QColor(0, 170, 0, 136);
    QTest::newRow("#rgb") << "#f00" << QColor(255, 0, 0, 255);
    QTest::newRow("#rrggbb") << "#123456" << QColor(0x12, 0x34, 0x56, 255);
    QTest::newRow("#rrrgggbbb") << "#fff000000" << QColor(255, 0, 0, 255);
    QTest::newRow("#rrrrggggbbbb") << "#0000ffff0000" << QColor(0, 255, 0, 255);
    QTest::newRow("not a digit") << "#ff00zz00" << QColor();
    // Qt's toInt in base 16 would read +f as 15, so each pair has to be checked for real digits
    // first.
    QTest::newRow("sign in a pair") << "#+f00ff00" << QColor();
    QTest::newRow("five digits") << "#f00ff" << QColor();
}

void TestSvgColor::hexForms()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    SvgColor c;
    // Bad hexadecimal text still makes parse return true; only the resulting colour is invalid.
    QVERIFY(c.parse(text));
    QCOMPARE(c.getColor().isValid(), color.isValid());
    if (color.isValid())
        QCOMPARE(c.getColor().rgba(), color.rgba());
}

void TestSvgColor::noneForms()
{
    SvgColor c;
    c.parse(QStringLiteral("none"));
    QJsonObject obj;
    c.writeJson(obj);
    // No colour is written out as the word none rather than by leaving the key away.
    QCOMPARE(obj.size(), 1);
    QCOMPARE(obj.value(QStringLiteral("Color")).toString(), QStringLiteral("none"));

    SvgColor back;
    back.readJson(obj);
    QVERIFY(!back.isValid());
    QVERIFY(!back.isUsable());
}

void TestSvgColor::alphaDroppedByName()
{
    // The name holds red, green and blue only, and JSON stores that name, so alpha 128 comes back
    // as 255.
    SvgColor c(QColor(10, 20, 30, 128));
    QCOMPARE(c.getColor().alpha(), 128);
    QVERIFY(c.isUsable());
    QCOMPARE(c.name(), QStringLiteral("#0a141e"));

    QJsonObject obj;
    c.writeJson(obj);
    SvgColor back;
    back.readJson(obj);
    QCOMPARE(back.getColor(), QColor(10, 20, 30, 255));
}

void TestSvgColor::readJsonMissingKey()
{
    // A new SvgColor is valid black, so the checks below prove that reading an object without the
    // key replaces the colour.
    SvgColor c;
    c.readJson(QJsonObject());
    QVERIFY(!c.isValid());
    QCOMPARE(c.name(), QStringLiteral("none"));
}

void TestSvgColor::defaultIsBlack()
{
    SvgColor c;
    QCOMPARE(c.getColor(), QColor(0, 0, 0, 255));
    QVERIFY(c.isUsable());
    // An earlier colour never leaks into a failed parse.
    c.parse(QStringLiteral("red"));
    QVERIFY(!c.parse(QStringLiteral("rgb(1,2)")));
    QVERIFY(!c.isValid());
}

// No application object is created, as nothing here needs one. The moc file has to be included
// below because the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestSvgColor)
#include "tst_svgColor.moc"
