#ifndef WEBSERVICESTUB_H
#define WEBSERVICESTUB_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 standing in for the maker's web service.
// It serves on the thread that created it, so the client's nested event loop
// drives it.
class WebServiceStub : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Answer,  // status line + body, after delayMs
        Silent,  // read the request, never answer, keep the connection open
        Close    // read the request, close the connection without a word
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit WebServiceStub(QObject *parent = nullptr);
    ~WebServiceStub() override;

    bool listen();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void setMode(Mode mode) { m_mode = mode; }
    void setAnswer(const QByteArray &body, int status = 200,
                   const QByteArray &contentType = "application/json");
    void setDelayMs(int ms) { m_delayMs = ms; }

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private slots:
    void onNewConnection();
    void onReadyRead();

private:
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
    Mode m_mode = Answer;
    QByteArray m_body;
    QByteArray m_contentType;
    int m_status = 200;
    int m_delayMs = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};

#endif // WEBSERVICESTUB_H
