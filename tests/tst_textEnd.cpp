// When a text sent to the machine is over, on the type alone: its moves,
// the answers and the status lines are fed by hand, with the test's times.
#include "machine/textEnd.h"

#include <QtTest>

namespace {

// Events, one a string, times in ms:
//   "a T N"          N lines of the text answered, read at T
//   "p W R X Y [h]"  the answer to a poll written at W, read at R, the head at X, Y (mm)
//   "s R X Y [h]"    a status line with a position that answers no poll
//   "n R [h]"        a status line without a position
//   "w"              text written
// "h": the line shows a letter that stops the head.
void play(TextEnd &end, const QStringList &events)
{
    for (const QString &event : events) {
        const QStringList p = event.split(QLatin1Char(' '));
        const QString kind = p.first();
        if (kind == QLatin1String("w")) {
            end.written();
            continue;
        }
        if (kind == QLatin1String("a")) {
            end.answered(p.at(2).toInt(), p.at(1).toLongLong());
            continue;
        }
        TextEnd::Reading reading;
        reading.held = p.last() == QLatin1String("h");
        int at = 1;
        if (kind == QLatin1String("p")) {
            reading.pollAnswer = true;
            reading.pollWrittenMs = p.at(1).toLongLong();
            at = 2;
        }
        if (kind != QLatin1String("n")) {
            reading.hasPosition = true;
            reading.x = TextEnd::hundredths(p.at(at + 1).toDouble());
            reading.y = TextEnd::hundredths(p.at(at + 2).toDouble());
        }
        end.statusRead(reading, p.at(at).toLongLong());
    }
}

// count polls a little over a second apart from the first, each read at once.
QStringList polls(qint64 first, int count, const QString &at, bool held = false)
{
    QStringList events;
    for (int i = 0; i < count; ++i) {
        const qint64 t = first + i * 1001;
        events << QStringLiteral("p %1 %1 %2%3").arg(t).arg(at, held ? QStringLiteral(" h") : QString());
    }
    return events;
}

// Status lines a second apart from the first to the last, answering no poll.
QStringList lines(qint64 first, qint64 last, const QString &at, bool held = false)
{
    QStringList events;
    for (qint64 t = first; t <= last; t += 1000)
        events << QStringLiteral("s %1 %2%3").arg(t).arg(at, held ? QStringLiteral(" h") : QString());
    return events;
}

QStringList operator+(QStringList a, const QString &b)
{
    a << b;
    return a;
}

// Ten rounds there and back over 10 mm at 10 mm/s from the origin: 20 s of
// moves, passing the end point (0, 0) every other second. 23 lines.
QString thereAndBack()
{
    QString text = QStringLiteral("G90\nG1F600\nG1X0Y0");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("\nG1X10Y0\nG1X0Y0");
    return text;
}

// Raster rows of 100 dots of 0.1 mm at 10 mm/s: each sweep 20 mm with its
// run-up and run-out. 22 lines; the rows start at lines 7, 11 and 15.
QString rasterRows()
{
    QString text = QStringLiteral("G90\nG1F600\nG00X10.00Y10.00\nG08P0.1000\nG08X5.00Z0\nG08N0\nS255");
    for (int row = 0; row < 3; ++row)
        text += QStringLiteral("\nG8 R%1\nG8 D%2\nG8 D%3\nG8 N0")
                    .arg(row % 2)
                    .arg(QString(59, QLatin1Char('1')), QString(41, QLatin1Char('1')));
    return text + QStringLiteral("\nM81\nS0\nG0X0Y0");
}

const char *const kToEnd = "G90\nG1X10Y10\nG1X5.5Y20";

} // namespace

class TestTextEnd : public QObject
{
    Q_OBJECT
private slots:
    void endPoint_data();
    void endPoint();
    void movesCouldHaveRun_data();
    void movesCouldHaveRun();
    void ends_data();
    void ends();
    void standing_data();
    void standing();
};

void TestTextEnd::endPoint_data()
{
    // Where the text leaves the head, in hundredths of a millimetre, when it tells.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::newRow("absolute moves") << kToEnd << true << 550LL << 2000LL;
    QTest::newRow("the program's job")
        << "M96X400Y800\nG0F5500\n~\nG30\nG90\nM80\nS0\nG1F3000\nG1X3Y4\nS255\nM81\nS0\nG0X0Y0" << true << 0LL << 0LL;
    QTest::newRow("no G90 of its own") << "G1X5Y5" << false << 0LL << 0LL;
    QTest::newRow("relative moves last") << "G90\nG1X1Y1\nG91\nG1X1\nG90" << false << 0LL << 0LL;
    QTest::newRow("one axis relative last") << "G90\nG0X1Y2\nG91\nG0Y1\nG90\nG0X4" << false << 0LL << 0LL;
    QTest::newRow("relative, then absolute again") << "G91\nG0X3Y0\nG90\nG0X1Y2" << true << 100LL << 200LL;
    QTest::newRow("one axis never set") << "G90\nG0X1" << false << 0LL << 0LL;
    // A move the reader takes for none leaves the head's place untold.
    QTest::newRow("axes set by two moves") << "G90\nG0X1\nG1Y2\nS0" << false << 0LL << 0LL;
    QTest::newRow("a move in the modal G1") << "G90\nG1F300\nX5Y6" << false << 0LL << 0LL;
    QTest::newRow("comments") << "G90\nG1X5Y6 ; G91 X9\nG1X7Y8 (G91)" << false << 0LL << 0LL;
    QTest::newRow("lower case") << "g90\ng1x5y6" << false << 0LL << 0LL;
    QTest::newRow("raster rows last") << "G90\nG00X10.00Y10.00\nG08P0.2822\nG08X5.00Z0\nG08N0\nG8 R0\nG8 D111\nG8 N0"
                                      << false << 0LL << 0LL;
    QTest::newRow("raster rows, then a move") << "G90\nG8 R0\nG8 D111\nG8 N0\nM81\nS0\nG0X0Y0" << true << 0LL << 0LL;
    QTest::newRow("return to the origin last") << "G90\nG0X5Y5\n~\nG30" << false << 0LL << 0LL;
    QTest::newRow("an arc last") << "G90\nG0X5Y5\nG2X6Y6I1J0" << false << 0LL << 0LL;
    QTest::newRow("the X and Y of M96 are no move") << "G90\nG0X5Y5\nM96X400Y800" << true << 500LL << 500LL;
    QTest::newRow("to the hundredth") << "G90\nG1X0.094Y19.166" << true << 9LL << 1917LL;
    QTest::newRow("a value that does not read") << "G90\nG1X5Y6\nG1X-Y7" << false << 0LL << 0LL;
    QTest::newRow("a jog") << "~\nS0\nG91\nS0\nG0X3Y0\nS0\nG90" << false << 0LL << 0LL;
    QTest::newRow("a move to a point") << "~\nS0\nG90\nS0\nG0X12.5Y30\nS0" << true << 1250LL << 3000LL;
}

void TestTextEnd::endPoint()
{
    QFETCH(QString, text);
    QFETCH(bool, known);
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    TextEnd end;
    end.begin(text);
    QCOMPARE(end.isEndKnown(), known);
    if (known) {
        QCOMPARE(end.endX(), x);
        QCOMPARE(end.endY(), y);
    }
}

void TestTextEnd::movesCouldHaveRun_data()
{
    // How long the moves from a line on take at least: each at its feed,
    // without acceleration, and only where the text tells the head's way.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<double>("ms");
    const QString job = QStringLiteral(
        "M96X400Y800\nG0F5500\n~\nG30\nG90\nM80\nS0\nG1F600\nG0X10Y10\nG1X20Y10\nS255\nG1X20Y20\nM81\nS0\nG0X0Y0");
    const double home = std::hypot(20.0, 20.0) / 5500 * 60000; // the seek back to the origin
    QTest::newRow("the program's job") << job << 0 << 2000 + home;
    QTest::newRow("the program's job, from its last cut") << job << 11 << 1000 + home;
    QTest::newRow("the program's job, from its closing lines") << job << 12 << home;
    QTest::newRow("there and back") << thereAndBack() << 0 << 20000.0;
    QTest::newRow("there and back, the last round") << thereAndBack() << 21 << 2000.0;
    QTest::newRow("raster rows") << rasterRows() << 0 << 4000.0;
    QTest::newRow("raster rows, from the first row's dots") << rasterRows() << 8 << 2000.0;
    QTest::newRow("raster rows, the last row") << rasterRows() << 15 << 0.0;
    QTest::newRow("no feed of its own") << "G90\nG0X0Y0\nG1X10Y0" << 0 << 0.0;
    QTest::newRow("a feed that does not read") << "G90\nG1F1e3\nG1X0Y0\nG1X10Y0" << 0 << 0.0;
    QTest::newRow("the first move starts where the head happens to be") << "G90\nG1F600\nG1X10Y0" << 0 << 0.0;
    QTest::newRow("no G90 of its own") << "G1F600\nG1X0Y0\nG1X10Y0" << 0 << 0.0;
    QTest::newRow("relative moves of both axes") << "G91\nG1F600\nG1X3Y4\nG1X3Y4" << 0 << 1000.0;
    QTest::newRow("relative moves of one axis") << "G91\nG1F600\nG1X5\nG1X5" << 0 << 0.0;
    QTest::newRow("a move of one axis leaves the place untold") << "G90\nG1F600\nG1X0Y0\nG1X5\nG1X5Y5" << 0 << 0.0;
    QTest::newRow("a feed on the move's line") << "G90\nG1F600\nG1X0Y0\nG1X10Y0F600\nG1X20Y0" << 0 << 0.0;
    QTest::newRow("an arc") << "G90\nG1F600\nG1X0Y0\nG2X10Y10I5J5\nG1X20Y10" << 0 << 0.0;
    QTest::newRow("the return to the origin") << "G90\nG1F600\nG1X0Y0\nG30\nG1X10Y0" << 0 << 0.0;
    QTest::newRow("M96 between moves") << "G90\nG1F600\nG1X0Y0\nM96X400Y800\nG1X10Y0" << 0 << 1000.0;
    QTest::newRow("a jog") << "~\nS0\nG91\nS0\nG0X3Y0\nS0\nG90" << 0 << 0.0;
}

void TestTextEnd::movesCouldHaveRun()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(double, ms);
    TextEnd end;
    end.begin(text);
    QCOMPARE(end.lineCount(), text.count(QLatin1Char('\n')) + 1);
    QVERIFY2(qAbs(end.movesFromLineMs(line) - ms) < 0.01, qPrintable(QString::number(end.movesFromLineMs(line))));
}

void TestTextEnd::ends_data()
{
    // The text, what was answered and read; whether the text is over with
    // every line answered, whether answers still owed are given up after
    // 10 s of standing, and the warning of a head taken as done elsewhere.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("givenUp");
    QTest::addColumn<QString>("warning");

    const QString toEnd = QString::fromLatin1(kToEnd);
    const QStringList answered{"a 0 3"};
    const QString atEnd = QStringLiteral("5.5 20");
    QTest::newRow("no poll yet") << toEnd << answered << false << false << "";
    QTest::newRow("two polls alike are not enough") << toEnd << answered + polls(1001, 2, atEnd) << false << false << "";
    QTest::newRow("three polls alike over 2 s") << toEnd << answered + polls(1001, 3, atEnd) << true << false << "";
    QTest::newRow("the first read late: 1.1 s from it to the last poll")
        << toEnd << answered + "p 1001 1900 5.5 20" + polls(2002, 2, atEnd) << false << false << "";
    QTest::newRow("the first read late, and a fourth")
        << toEnd << answered + "p 1001 1900 5.5 20" + polls(2002, 3, atEnd) << true << false << "";
    QTest::newRow("every answer read a second late")
        << toEnd << answered + "p 1001 1990 5.5 20" + "p 2002 2990 5.5 20" + "p 3003 3990 5.5 20" << false << false
        << "";
    QTest::newRow("X0.09 after X0.08 is a move") << "G90\nG1X0.09Y0"
                                                 << QStringList{"a 0 2"} + polls(1001, 1, "0.08 0") + polls(2002, 2, "0.09 0")
                                                 << false << false << "";
    QTest::newRow("X19.17 after X19.16 is a move")
        << "G90\nG1X19.17Y0" << QStringList{"a 0 2"} + polls(1001, 1, "19.16 0") + polls(2002, 2, "19.17 0") << false
        << false << "";
    QTest::newRow("a poll over 2 s after the last starts afresh")
        << toEnd << answered + polls(1001, 2, atEnd) + polls(4500, 2, atEnd) << false << false << "";
    QTest::newRow("an answer over 2 s after its poll starts afresh")
        << toEnd << answered + polls(1001, 2, atEnd) + "p 3003 4010 5.5 20" + polls(4010, 2, atEnd) << false << false
        << "";
    QTest::newRow("a line answered between polls starts afresh")
        << toEnd << answered + polls(1001, 1, atEnd) + "s 1500 5.5 20" + polls(2002, 2, atEnd) << false << false << "";
    QTest::newRow("text written between polls starts afresh")
        << toEnd << answered + polls(1001, 2, atEnd) + "w" + polls(3003, 2, atEnd) << false << false << "";
    QTest::newRow("within 5 hundredths of the end") << toEnd << answered + polls(1001, 3, "5.55 19.95") << true << false
                                                    << "";
    QTest::newRow("6 hundredths away from the end") << toEnd << answered + polls(1001, 3, "5.56 20") << false << false
                                                    << "";

    // A head at rest away from the end: the controller holds it without a
    // letter, or counts positions otherwise.
    QTest::newRow("at rest elsewhere for 59 s") << toEnd << answered + polls(1001, 60, "7 7") << false << false << "";
    QTest::newRow("at rest elsewhere for 60 s")
        << toEnd << answered + polls(1001, 61, "7 7") << true << true
        << "The head stands at X7.00 Y7.00, not at the text's end X5.50 Y20.00; the text is taken as done.";

    // Moves still to run while polls in step with them find the head where
    // the text ends.
    const QString round = thereAndBack();
    const QStringList allAnswered{"a 0 23"};
    QTest::newRow("moves ahead, polls in step at the end")
        << round << allAnswered + polls(1001, 3, "0 0") << false << false << "";
    QTest::newRow("polls once the moves could have run") << round << allAnswered + polls(20001, 3, "0 0") << true
                                                         << false << "";
    QTest::newRow("a poll before the moves could have run starts no row")
        << round << allAnswered + polls(19019, 3, "0 0") << false << false << "";
    QTest::newRow("a poll before the moves could have run, and three after")
        << round << allAnswered + polls(19019, 4, "0 0") << true << false << "";
    QTest::newRow("the last lines taken late: their moves run from then")
        << round << QStringList{"a 0 2", "a 15000 23"} + polls(30000, 3, "0 0") << false << false << "";
    QTest::newRow("the last lines taken late, polls after their moves")
        << round << QStringList{"a 0 2", "a 15000 23"} + polls(35000, 3, "0 0") << true << false << "";
    QTest::newRow("every line taken at once, read late: the first of them counts")
        << round << QStringList{"a 5000 23"} + polls(21000, 3, "0 0") << false << false << "";

    // A held head is no end, and its standing is none.
    QTest::newRow("held with a letter, at the end") << toEnd << answered + polls(1001, 3, atEnd, true) << false << false
                                                    << "";
    QTest::newRow("held, then free: the readings start afresh")
        << toEnd << answered + polls(1001, 3, atEnd, true) + polls(4004, 2, atEnd) << false << false << "";
    QTest::newRow("held, then free for three polls")
        << toEnd << answered + polls(1001, 3, atEnd, true) + polls(4004, 3, atEnd) << true << false << "";
    QTest::newRow("a letter in the last line")
        << toEnd << answered + polls(1001, 3, atEnd) + "n 3500 h" << false << false << "";
    QTest::newRow("held with a letter, elsewhere for 60 s") << toEnd << answered + polls(1001, 61, "7 7", true) << false
                                                            << false << "";

    // The last answer lost: the head has stood long enough where it ends.
    const QStringList twoOfThree{"a 0 2"};
    QTest::newRow("an answer lost, the head 9 s at the end") << toEnd << twoOfThree + lines(0, 9000, atEnd) << false
                                                             << false << "";
    QTest::newRow("an answer lost, the head 10 s at the end") << toEnd << twoOfThree + lines(0, 10000, atEnd) << false
                                                              << true << "";
    QTest::newRow("an answer lost, the head 10 s elsewhere") << toEnd << twoOfThree + lines(0, 10000, "7 7") << false
                                                             << false << "";
    QTest::newRow("an answer lost, the head 60 s elsewhere") << toEnd << twoOfThree + lines(0, 60000, "7 7") << false
                                                             << true << "";
    QTest::newRow("an answer lost, the head held 20 s at the end")
        << toEnd << twoOfThree + lines(0, 20000, atEnd, true) << false << false << "";
    QTest::newRow("an answer lost, 25 s at the end, 5 s since its moves could have run")
        << round << QStringList{"a 0 20"} + lines(0, 25000, "0 0") << false << false << "";
    QTest::newRow("an answer lost, 10 s at the end since its moves could have run")
        << round << QStringList{"a 0 20"} + lines(0, 30000, "0 0") << false << true << "";

    // Jogs and maintenance texts.
    QTest::newRow("a jog: no end to be at")
        << "~\nS0\nG91\nS0\nG0X3Y0\nS0\nG90" << QStringList{"a 0 7"} + polls(1001, 3, "7 3") << true << false << "";
    QTest::newRow("a move to a point, at rest there")
        << "~\nS0\nG90\nS0\nG0X12.5Y30\nS0" << QStringList{"a 0 6"} + polls(1001, 3, "12.5 30") << true << false << "";
    QTest::newRow("a move to a point, at rest elsewhere")
        << "~\nS0\nG90\nS0\nG0X12.5Y30\nS0" << QStringList{"a 0 6"} + polls(1001, 3, "0 0") << false << false << "";
    QTest::newRow("the return to the origin: no end to be at")
        << "~\nS0\n~\nG30" << QStringList{"a 0 4"} + polls(1001, 3, "3 4") << true << false << "";
}

void TestTextEnd::ends()
{
    QFETCH(QString, text);
    QFETCH(QStringList, events);
    QFETCH(bool, over);
    QFETCH(bool, givenUp);
    QFETCH(QString, warning);
    TextEnd end;
    end.begin(text);
    play(end, events);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QLatin1Char('"') + warning + QLatin1Char('"')));
    QCOMPARE(end.isOver(), over);
    QCOMPARE(end.hasStoodFor(10000), givenUp);
    QCOMPARE(end.isOver(), over); // the warning comes once
}

void TestTextEnd::standing_data()
{
    // How long the head has stood still at the end of the lines read.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("standingMs");
    QTest::newRow("the same place each second") << QStringList{"s 0 1 0", "s 1000 1 0", "s 2000 1 0", "s 3000 1 0"}
                                                << 3000;
    QTest::newRow("a hundredth is a move") << QStringList{"s 0 0.08 0", "s 1000 0.09 0", "s 2000 0.09 0"} << 1000;
    QTest::newRow("a hundredth is a move, far out") << QStringList{"s 0 19.16 0", "s 1000 19.17 0", "s 2000 19.17 0"}
                                                    << 1000;
    QTest::newRow("moved") << QStringList{"s 0 1 0", "s 1000 2 0", "s 2000 2 0"} << 1000;
    QTest::newRow("a gap says nothing") << QStringList{"s 0 1 0", "s 3000 1 0", "s 4000 1 0"} << 1000;
    QTest::newRow("text written between") << QStringList{"s 0 1 0", "s 1000 1 0", "w", "s 2000 1 0", "s 3000 1 0"}
                                          << 1000;
    QTest::newRow("held between") << QStringList{"s 0 1 0", "s 1000 1 0 h", "s 2000 1 0", "s 3000 1 0"} << 1000;
    QTest::newRow("held now") << QStringList{"s 0 1 0", "s 1000 1 0", "s 2000 1 0 h"} << 0;
    QTest::newRow("a line without a position changes nothing") << QStringList{"s 0 1 0", "n 500", "s 1000 1 0"}
                                                               << 1000;
    QTest::newRow("no position yet") << QStringList{} << 0;
}

void TestTextEnd::standing()
{
    QFETCH(QStringList, events);
    QFETCH(int, standingMs);
    TextEnd end;
    end.begin(QStringLiteral("G1X1"));
    play(end, events);
    QCOMPARE(end.standingMs(), qint64(standingMs));
}

QTEST_GUILESS_MAIN(TestTextEnd)
#include "tst_textEnd.moc"
