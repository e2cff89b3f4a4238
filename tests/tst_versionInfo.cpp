/*
 * Checks the version query against a stub web service on the loopback: the address built from the
 * ini file, the request sent, the reading of the answer, the comparison with the running version,
 * and what happens when no usable answer comes. The tests share one ini file, where init() writes
 * the stub's address; a test that needs another address overwrites it, and the next init() puts it
 * back. The check blocks its caller but runs an event loop meanwhile, which the test with the
 * deleted owner relies on.
 */
#include "common/korvexApi.h"
#include "common/sysParam.h"
#include "common/versionInfo.h"
#include "webServiceStub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char *const KEY_URL = "WEB_SERVICE/ApiBaseUrl";

QByteArray latestJson(const QByteArray &version)
{
    return "{\"latestVersion\":\"" + version + "\"}";
}

// A loopback port of this process's own that nothing listens on; 0 when none.
struct ReservedPort {
    // The member initialisers run before the constructor body, so the socket exists there or fd is
    // -1. The port stays 0 when the socket, bind or getsockname call fails.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    quint16 port = 0;

    ReservedPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address is zeroed, so sin_port is 0 and the kernel picks a free port at bind.
        // getsockname then writes the chosen port back into the same address, in network byte
        // order, hence ntohs.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~ReservedPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ReservedPort(const ReservedPort &) = delete;
    ReservedPort &operator=(const ReservedPort &) = delete;
};
}

class TestVersionInfo : public QObject
{
    Q_OBJECT

private:
    // An invalid QVariant removes the key, which is how a row asks for the built-in default
    // address. sync() writes the file at once, so a reader that opens it next finds the new value.
    void setBaseUrl(const QVariant &url)
    {
        QSettings settings(SysParam::instance()->getIniFilePath(), QSettings::IniFormat);
        if (url.isValid()) {
            settings.setValue(KEY_URL, url);
        } else {
            settings.remove(KEY_URL);
        }
        settings.sync();
    }

    WebServiceStub m_stub;

private slots:
    void initTestCase()
    {
        QFile::remove(SysParam::instance()->getIniFilePath());
        QVERIFY(m_stub.listen());
    }

    // Runs before each test function and each data row. The stub's answer and mode aren't set
    // here, so a test that expects the stub to act has to set its own.
    void init()
    {
        setBaseUrl(m_stub.baseUrl());
        m_stub.clearRequests();
        m_stub.setDelayMs(0);
    }

    void cleanupTestCase()
    {
        QFile::remove(SysParam::instance()->getIniFilePath());
    }

    void currentVersion()
    {
        // The expected message must be announced before the object exists, in case it is the
        // constructor that logs it; a message announced and not seen fails the test. The quotes
        // belong to the text, as QDebug puts them round a QString.
        QTest::ignoreMessage(QtInfoMsg, "\"Software Version: V1.5.1\"");
        VersionInfo info;
        QCOMPARE(info.getCurrentVersion(), QStringLiteral("1.5.1"));
        QCOMPARE(info.getCurrentVersion(), QCoreApplication::applicationVersion());
    }

    // An empty expected url means that no address is given. The scheme, host and port of the
    // setting are kept, while the row with its own path and query loses both to the fixed service
    // path.
    void serviceUrl_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");

        QTest::newRow("default") << QVariant() << 1 << "https://api.korvex.example/korvex/v1/";
        QTest::newRow("loopback http") << QVariant("http://127.0.0.1:8080") << 1
                                       << "http://127.0.0.1:8080/korvex/v1/";
        QTest::newRow("own path replaced") << QVariant("https://example.org/other/?x=1") << 1
                                           << "https://example.org/korvex/v1/";
        QTest::newRow("other scheme") << QVariant("ftp://example.org") << 1 << QString();
        QTest::newRow("no url") << QVariant("not a url") << 1 << QString();
        QTest::newRow("kind 0") << QVariant() << 0 << QString();
        QTest::newRow("kind 2") << QVariant() << 2 << QString();
    }

    void serviceUrl()
    {
        QFETCH(QVariant, setting);
        QFETCH(int, kind);
        QFETCH(QString, url);
        setBaseUrl(setting);
        if (url.isEmpty() && kind == 1) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid web service address"));
        }
        QCOMPARE(KorvexAPI::getUrl(kind), QUrl(url));
    }

    void requestOnTheWire()
    {
        m_stub.setAnswer(latestJson("1.5.1"));
        QScopedPointer<KorvexAPIResponse> response(KorvexAPI::getLatestVersionInfo());
        QVERIFY(response->valid);
        QCOMPARE(m_stub.requests().size(), 1);
        const WebServiceStub::Request &request = m_stub.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/korvex/v1/"));
        QCOMPARE(request.headers.value("content-type"),
                 QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("request=getLatestKorvexVersionInfo&appname=korvexdesktop"));
        QCOMPARE(response->json.value("latestVersion").toString(), QStringLiteral("1.5.1"));
    }

    // checked says whether the answer could be read as a version, latest whether 1.5.1 is at least
    // as new as it. Where checked is false, versionCheck doesn't look at latest.
    void versionCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("latest");

        const int answer = WebServiceStub::Answer;
        QTest::newRow("same") << answer << 200 << latestJson("1.5.1") << true << true;
        QTest::newRow("newer") << answer << 200 << latestJson("1.6.0") << true << false;
        QTest::newRow("older") << answer << 200 << latestJson("1.4.9") << true << true;
        QTest::newRow("older patch") << answer << 200 << latestJson("1.5.0") << true << true;
        QTest::newRow("newer patch") << answer << 200 << latestJson("1.5.2") << true << false;
        // Parts compare as integers, not by weights 100/10/1.
        QTest::newRow("1.5.10") << answer << 200 << latestJson("1.5.10") << true << false;
        QTest::newRow("1.10.0") << answer << 200 << latestJson("1.10.0") << true << false;
        QTest::newRow("2.0.0") << answer << 200 << latestJson("2.0.0") << true << false;
        // With weights 100/10/1 this would be 0 + 90 + 99 = 189 against 151 for 1.5.1 and pass for
        // newer. Compared part by part, 0 is less than 1 and decides at once.
        QTest::newRow("0.9.99") << answer << 200 << latestJson("0.9.99") << true << true;
        QTest::newRow("1.4.99") << answer << 200 << latestJson("1.4.99") << true << true;
        // The text ends at the first zero byte, so the junk behind it doesn't spoil the JSON. The
        // later row with the zero byte in front is left with an empty text and fails.
        QTest::newRow("body ends at NUL")
            << answer << 200 << QByteArray(latestJson("1.6.0") + QByteArray(1, '\0') + "junk")
            << true << false;
        // Not three integers.
        QTest::newRow("four parts") << answer << 200 << latestJson("1.5.0.1") << false << false;
        QTest::newRow("two parts") << answer << 200 << latestJson("1.6") << false << false;
        QTest::newRow("letters") << answer << 200 << latestJson("a.b.c") << false << false;
        QTest::newRow("one letter") << answer << 200 << latestJson("1.6.x") << false << false;
        QTest::newRow("empty part") << answer << 200 << latestJson("1..0") << false << false;
        QTest::newRow("sign") << answer << 200 << latestJson("-1.6.0") << false << false;
        QTest::newRow("blank") << answer << 200 << latestJson(" 1.6.0") << false << false;
        // 99999999999 is above 2147483647, the largest 32-bit int, so the part can't be read as
        // one.
        QTest::newRow("too large") << answer << 200 << latestJson("99999999999.0.0") << false << false;
        QTest::newRow("empty string") << answer << 200 << latestJson("") << false << false;
        QTest::newRow("number") << answer << 200 << QByteArray("{\"latestVersion\":160}") << false << false;
        QTest::newRow("member missing") << answer << 200 << QByteArray("{\"version\":\"1.6.0\"}") << false << false;
        QTest::newRow("array") << answer << 200 << QByteArray("[\"1.6.0\"]") << false << false;
        // Garbage and failures.
        QTest::newRow("html page") << answer << 404
                                   << QByteArray("<html><body>Not Found</body></html>") << false << false;
        QTest::newRow("garbage") << answer << 200 << QByteArray("\xff\xfe\x01garbage{{") << false << false;
        QTest::newRow("NUL first") << answer << 200
                                   << QByteArray(QByteArray(1, '\0') + latestJson("1.6.0")) << false << false;
        QTest::newRow("empty body") << answer << 200 << QByteArray() << false << false;
        QTest::newRow("closed without answer") << int(WebServiceStub::Close) << 200 << QByteArray()
                                               << false << false;
    }

    void versionCheck()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, checked);
        QFETCH(bool, latest);

        m_stub.setAnswer(body, status);
        m_stub.setMode(WebServiceStub::Mode(mode));
        VersionInfo info;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(info.checkLatestVersion(), checked);
        QVERIFY(clock.elapsed() < KorvexAPI::timeoutMs()); // ended by the answer, not by the limit
        // Qt's network stack may resend once when the peer closes without a word.
        QVERIFY(!m_stub.requests().isEmpty());
        if (checked) {
            QCOMPARE(info.isLatestVersion(), latest);
        }
    }

    // One object is used throughout, as the point is what it remembers: 1.6.0 makes
    // isLatestVersion() false, and neither an unreadable version nor an empty body may turn that
    // back to true.
    void failedCheckKeepsLatest()
    {
        VersionInfo info;
        m_stub.setAnswer(latestJson("1.6.0"));
        QVERIFY(info.checkLatestVersion());
        QVERIFY(!info.isLatestVersion());

        m_stub.setAnswer(latestJson("a.b.c"));
        QVERIFY(!info.checkLatestVersion());
        QVERIFY(!info.isLatestVersion());

        m_stub.setAnswer(QByteArray());
        QVERIFY(!info.checkLatestVersion());
        QVERIFY(!info.isLatestVersion());
    }

    void silentServerTimesOut()
    {
        m_stub.setMode(WebServiceStub::Silent);
        VersionInfo info;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!info.checkLatestVersion());
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(m_stub.requests().size(), 1);
        // The 20 ms below the limit allow for a timer that fires slightly early. The time was
        // taken right after the call, so the check in between doesn't count.
        QVERIFY2(elapsed >= KorvexAPI::timeoutMs() - 20, qPrintable(QString::number(elapsed)));
        // Ended by the limit: well short of twice it, however busy the machine.
        QVERIFY2(elapsed < 2 * KorvexAPI::timeoutMs(), qPrintable(QString::number(elapsed)));
    }

    void answerAfterLimitIsIgnored()
    {
        // Headers and body come only after the limit: nothing of them is used.
        m_stub.setAnswer(latestJson("1.6.0"));
        // The answer falls due about 300 ms after the check has given up; the 500 ms wait at the
        // end leaves it time to arrive inside this test and not in the next one.
        m_stub.setDelayMs(KorvexAPI::timeoutMs() + 300);
        VersionInfo info;
        QVERIFY(!info.checkLatestVersion());
        QTest::qWait(500); // the late answer arrives at a closed connection
    }

    void unreachableService()
    {
        // A port bound and never listened on refuses every connection, and
        // while it is held no test beside this one can be given it.
        const ReservedPort refusing;
        QVERIFY(refusing.port != 0);
        setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(refusing.port));

        VersionInfo info;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!info.checkLatestVersion());
        QVERIFY(clock.elapsed() < KorvexAPI::timeoutMs()); // ended by the refusal, not by the limit
    }

    void invalidAddressAsksNobody()
    {
        setBaseUrl(QStringLiteral("file:///etc/passwd"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid web service address"));
        VersionInfo info;
        QVERIFY(!info.checkLatestVersion());
        QCOMPARE(m_stub.requests().size(), 0);
    }

    void ownerDeletedDuringWait()
    {
        // The window that asked is closed and deleted while the answer is awaited.
        m_stub.setAnswer(latestJson("1.6.0"));
        m_stub.setDelayMs(400);
        QObject *window = new QObject;
        QPointer<VersionInfo> info = new VersionInfo(window);
        // Fires at 100 ms, while the answer is due at 400, so the deletion falls inside the wait.
        // The VersionInfo is a child of window and goes with it; checkLatestVersion() must then
        // return false without touching its own members.
        QTimer::singleShot(100, [window]() { delete window; });
        QVERIFY(!info->checkLatestVersion());
        QVERIFY(info.isNull());
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versionInfo.moc"
