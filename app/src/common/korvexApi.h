#ifndef KORVEXAPI_H
#define KORVEXAPI_H

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

class QNetworkReply;

// The parsed answer of the web service.
class KorvexAPIResponse : public QObject
{
public:
    explicit KorvexAPIResponse(QNetworkReply *reply, QObject *parent = nullptr);
    // The answer made of a body as it arrived.
    explicit KorvexAPIResponse(const QByteArray &body, QObject *parent = nullptr);

    QJsonObject json; // top-level object of the body; empty when the body is empty or no object
    bool valid;       // the body was not empty
};

// Client of the maker's web service: form-encoded POST requests answered by JSON.
class KorvexAPI : public QObject
{
    Q_OBJECT
public:
    enum EN_URL_KIND {
        URL_KIND_API = 1
    };

    explicit KorvexAPI(QObject *parent = nullptr);

    // kind 1: the service URL (setting "WEB_SERVICE/ApiBaseUrl" + "/korvex/v1/"); else empty.
    static QUrl getUrl(int kind);
    // Both wait in a nested event loop for at most 3000 ms; the caller owns the result.
    static KorvexAPIResponse *post(const QUrlQuery &query);
    static KorvexAPIResponse *getLatestVersionInfo();

    static QString defaultBaseUrl();
    static int timeoutMs();
};

#endif // KORVEXAPI_H
