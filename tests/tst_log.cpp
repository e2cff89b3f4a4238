/*
 * Feeds messages to the log handler, mostly by calling it directly and twice through qWarning, and
 * reads the day's file back to check filtering, line format, clean-up and behaviour under threads
 * and failure. The log directory, the handler's state and the log level are shared, so init()
 * resets all three before each test and data row. After that no log directory exists, and level 1
 * lets warnings through.
 */
#include "main.h"
#include "common/sysParam.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {
// The name is the local date as eight digits, year first, so sorting by name is sorting by day.
QString todayFile()
{
    return logDirectoryPath() + QDate::currentDate().toString("yyyyMMdd") + ".log";
}

QString readLog()
{
    // A file that cannot be opened reads as empty text. Tests of dropped messages rely on this,
    // since a filtered message may leave no file at all.
    QFile f(todayFile());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

void logAs(QtMsgType type, const QString &text, const char *function = "void Caller::run()", int line = 42)
{
    // The context keeps the pointers it is given, so file and function texts must outlive the
    // call, as literals do. Calling the handler directly also allows fatal messages to be tested,
    // because the abort belongs to Qt's own fatal path.
    QMessageLogContext context("caller.cpp", line, function, "default");
    logMessageHandler(type, context, text);
}
} // namespace

class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The clean-up of old files runs once until this reset. Without it an earlier test would
        // have used it up, and cleanUpKeepsLastSevenDays() would find nothing removed.
        resetLogHandlerState();
        QDir(logDirectoryPath()).removeRecursively();
        SysParam::instance()->setLogLevelSelector(1);
    }
    void cleanupTestCase()
    {
        resetLogHandlerState();
        QDir(logDirectoryPath()).removeRecursively();
    }

    void directoryIsBesideExecutable()
    {
        QCOMPARE(logDirectoryPath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/log/");
    }

    void filter_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("written");
        // level, then for each type: debug, warning, critical, fatal, info, other (5)
        const int types[] = {0, 1, 2, 3, 4, 5};
        // Type numbers are Qt's, where info is 4. Level 0 writes all, 4 drops debug, 1 drops info
        // as well, 2 drops warnings too, and 3 leaves only fatal and the unknown type. Levels
        // outside 0 to 4, such as 5, 99 and -1, act like 3.
        const struct { int level; bool w[6]; } table[] = {
            {0, {true, true, true, true, true, true}},
            {4, {false, true, true, true, true, true}},
            {1, {false, true, true, true, false, true}},
            {2, {false, false, true, true, false, true}},
            {3, {false, false, false, true, false, true}},
            {5, {false, false, false, true, false, true}},
            {99, {false, false, false, true, false, true}},
            {-1, {false, false, false, true, false, true}},
        };
        // Eight levels with six types each give 48 rows.
        for (const auto &row : table)
            for (int i = 0; i < 6; ++i)
                QTest::addRow("level %d type %d", row.level, types[i]) << row.level << types[i] << row.w[i];
    }
    void filter()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(bool, written);
        SysParam::instance()->setLogLevelSelector(level);
        logAs(QtMsgType(type), "\"probe\"");
        QCOMPARE(readLog().contains("\"probe\""), written);
        // Type 5 is no Qt message type; it passes at every level and is tagged as a warning.
        if (written && type > 4)
            QVERIFY(readLog().contains("[WARN]"));
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tag");
        QTest::newRow("debug") << 0 << "DEBUG";
        QTest::newRow("warning") << 1 << "WARN";
        QTest::newRow("critical") << 2 << "ERR";
        QTest::newRow("fatal") << 3 << "FATAL";
        QTest::newRow("info") << 4 << "INFO";
    }
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, tag);
        // Level 0, since the debug row would be dropped at the level init() sets.
        SysParam::instance()->setLogLevelSelector(0);
        logAs(QtMsgType(type), "\"Failed to open project.\"", "int DataManager::saveProject()", 179);
        // Milliseconds follow the seconds after a colon, as in 12:34:56:789, and two spaces stand
        // before the text. The anchors require this to be the file's whole content.
        const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d \\[" + tag
                                    + "\\] int DataManager::saveProject\\(\\) Line:179  \"Failed to open project.\"\n$");
        QVERIFY2(re.match(readLog()).hasMatch(), qPrintable(readLog()));
    }

    void emptyFunctionText()
    {
        logAs(QtWarningMsg, "x", nullptr, 7);
        // A null function name becomes empty text, but the spaces on both sides of it stay, hence
        // the two spaces before "Line:".
        QVERIFY2(readLog().contains("[WARN]  Line:7  x\n"), qPrintable(readLog()));
    }

    void streamFormQuotesText()
    {
        qInstallMessageHandler(logMessageHandler);
        qWarning() << QStringLiteral("Hello log.");
        // Passing null brings back Qt's default handler before the checks, so that later messages
        // do not go to the log file. The quotes in the expected text come from QDebug, which
        // quotes a QString.
        qInstallMessageHandler(nullptr);
        QVERIFY2(readLog().contains("Line:") && readLog().contains("  \"Hello log.\"\n"), qPrintable(readLog()));
        QVERIFY(readLog().contains("TestLog::streamFormQuotesText"));
    }

    void cleanUpKeepsLastSevenDays()
    {
        QDir().mkpath(logDirectoryPath());
        const QDate today = QDate::currentDate();
        // Ten files are made, for today and the nine days before. Those for i = 0 to 6 must stay
        // and those for 7 to 9 must go; with notes.txt, which is no log file, that leaves 8.
        for (int i = 0; i < 10; ++i) {
            QFile f(logDirectoryPath() + today.addDays(-i).toString("yyyyMMdd") + ".log");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile other(logDirectoryPath() + "notes.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        logAs(QtWarningMsg, "first");
        const QStringList left = QDir(logDirectoryPath()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left.size(), 8);
        QVERIFY(left.contains("notes.txt"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(left.contains(today.addDays(-i).toString("yyyyMMdd") + ".log"));

        // The clean-up runs once per run only.
        QFile late(logDirectoryPath() + today.addDays(-20).toString("yyyyMMdd") + ".log");
        // At 20 days old this file would be deleted by a second clean-up, so its survival shows
        // that none ran.
        QVERIFY(late.open(QIODevice::WriteOnly));
        late.close();
        logAs(QtWarningMsg, "second");
        QVERIFY(QFile::exists(late.fileName()));
    }

    void droppedMessagesTouchNothing()
    {
        // Level 3 drops all four types sent here. init() removed the directory, so it would exist
        // now only if a dropped message had created it.
        SysParam::instance()->setLogLevelSelector(3);
        logAs(QtDebugMsg, "a");
        logAs(QtInfoMsg, "b");
        logAs(QtWarningMsg, "c");
        logAs(QtCriticalMsg, "d");
        QVERIFY(!QDir(logDirectoryPath()).exists());
    }

    void threadsWriteWholeLines()
    {
        // 4 threads with 300 messages each must give exactly 1200 lines; a lost or split message
        // changes the count.
        const int threads = 4, perThread = 300;
        QList<QThread *> list;
        for (int t = 0; t < threads; ++t) {
            list << QThread::create([t]() {
                for (int i = 0; i < perThread; ++i)
                    logAs(QtWarningMsg, QStringLiteral("thread %1 message %2 %3").arg(t).arg(i).arg(QString(40, 'x')));
            });
        }
        for (QThread *th : list)
            th->start();
        for (QThread *th : list) {
            // wait() gives false if the thread is still running after 30 seconds, which ends the
            // test instead of blocking it. A thread object is deleted only once its thread has
            // finished.
            QVERIFY(th->wait(30000));
            delete th;
        }
        const QStringList lines = readLog().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), threads * perThread);
        // Anchored at both ends with the exact run of 40 x, so a line that mixes the text of two
        // threads does not match.
        const QRegularExpression re("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d \\[WARN\\] void Caller::run\\(\\) Line:42  "
                                    "thread \\d message \\d+ x{40}$");
        for (const QString &line : lines)
            QVERIFY2(re.match(line).hasMatch(), qPrintable(line));
    }

    void unopenableFileDropsMessage()
    {
        // A directory of that name makes opening the file for writing fail, whatever rights the
        // user has.
        QVERIFY(QDir().mkpath(todayFile())); // a directory where the file should be
        QElapsedTimer timer;
        timer.start();
        qInstallMessageHandler(logMessageHandler);
        for (int i = 0; i < 20; ++i)
            qWarning() << QStringLiteral("lost");
        qInstallMessageHandler(nullptr);
        QVERIFY(timer.elapsed() < 5000); // hang guard
        // The handler must leave the obstacle alone; the directory is still there after 20 lost
        // messages.
        QVERIFY(QFileInfo(todayFile()).isDir());

        // Once the obstacle is gone the next message gets through.
        QDir(todayFile()).removeRecursively();
        logAs(QtWarningMsg, "back");
        QVERIFY(readLog().contains("back"));
    }
};

// No window is needed, but a QCoreApplication is: the log directory is expected beside the path
// that applicationFilePath() gives.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
