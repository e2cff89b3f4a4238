#include "korvexApi.h"
#include "sysParam.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {
// Kept in the program's INI file, in a group of its own so that it travels with
// an installation without touching the user's other settings.
const char *const KEY_API_BASE_URL = "WEB_SERVICE/ApiBaseUrl";
const char *const DEFAULT_API_BASE_URL = "https://api.korvex.example";
const char *const API_PATH = "/korvex/v1/";
const int REQUEST_TIMEOUT_MS = 3000;
}

KorvexAPIResponse::KorvexAPIResponse(QNetworkReply *reply, QObject *parent)
    : KorvexAPIResponse(reply ? reply->readAll() : QByteArray(), parent)
{
}

KorvexAPIResponse::KorvexAPIResponse(const QByteArray &body, QObject *parent)
    : QObject(parent)
    , valid(false)
{
    // The body counts as text up to its first NUL byte.
    const QString text = QString::fromUtf8(body.constData());
    qDebug() << text;
    if (text.isEmpty()) {
        return;
    }
    valid = true;
    json = QJsonDocument::fromJson(text.toUtf8()).object();
}

KorvexAPI::KorvexAPI(QObject *parent)
    : QObject(parent)
{
}

QString KorvexAPI::defaultBaseUrl()
{
    return QString::fromLatin1(DEFAULT_API_BASE_URL);
}

int KorvexAPI::timeoutMs()
{
    return REQUEST_TIMEOUT_MS;
}

QUrl KorvexAPI::getUrl(int kind)
{
    if (kind != URL_KIND_API) {
        return QUrl();
    }
    const QSettings settings(SysParam::instance()->getIniFilePath(), QSettings::IniFormat);
    const QString text = settings.value(KEY_API_BASE_URL, defaultBaseUrl()).toString().trimmed();
    const QUrl base(text, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qWarning() << QStringLiteral("Invalid web service address: %1").arg(text);
        return QUrl();
    }
    // The setting names the service; the API path is always ours.
    return base.resolved(QUrl(QString::fromLatin1(API_PATH)));
}

KorvexAPIResponse *KorvexAPI::post(const QUrlQuery &query)
{
    const QUrl url = getUrl(URL_KIND_API);
    if (url.isEmpty()) {
        return new KorvexAPIResponse(nullptr);
    }

    // Peer verification stays at Qt's default (on) for HTTPS.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(REQUEST_TIMEOUT_MS);

    QObject::connect(&manager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
    QObject::connect(&timer, SIGNAL(timeout()), &loop, SLOT(quit()));

    QNetworkReply *reply = manager.post(request, query.query(QUrl::FullyEncoded).toUtf8());
    timer.start();
    loop.exec();

    // Not finished: the limit passed (or the application is quitting and ended
    // every loop); a part of a body that may have arrived is not used.
    const bool finished = reply->isFinished();
    if (!finished) {
        QObject::disconnect(&manager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
        reply->abort();
    } else {
        timer.stop();
    }

    KorvexAPIResponse *response = new KorvexAPIResponse(finished ? reply : nullptr);
    delete reply;
    return response;
}

KorvexAPIResponse *KorvexAPI::getLatestVersionInfo()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("request"), QStringLiteral("getLatestKorvexVersionInfo"));
    query.addQueryItem(QStringLiteral("appname"), QStringLiteral("korvexdesktop"));
    return post(query);
}
