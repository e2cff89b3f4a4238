/*
 * Accepts HTTP requests on a loopback port, records them and replies as the current mode says.
 * onReadyRead() gathers bytes per socket until headers and body are complete, and appends the
 * request to m_requests before any reply, so a test sees it in the silent and closing modes too.
 * The work hangs on signals, so the event loop of this thread must run.
 */
#include "webServiceStub.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

WebServiceStub::WebServiceStub(QObject *parent)
    : QObject(parent)
    , m_contentType("application/json")
{
    connect(&m_server, &QTcpServer::newConnection, this, &WebServiceStub::onNewConnection);
}

WebServiceStub::~WebServiceStub()
{
    // The sockets belong to m_server, which is destroyed after m_buffers. They are closed here
    // because their disconnected signal would otherwise reach the lambda below with m_buffers
    // gone. Entries whose socket has already deleted itself are null.
    for (const QPointer<QTcpSocket> &socket : qAsConst(m_sockets)) {
        if (socket) {
            socket->abort();
            delete socket.data();
        }
    }
}

bool WebServiceStub::listen()
{
    // Port 0 lets the system pick a free port, so port() and baseUrl() mean something after this
    // call.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 WebServiceStub::port() const
{
    return m_server.serverPort();
}

QString WebServiceStub::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void WebServiceStub::setAnswer(const QByteArray &body, int status, const QByteArray &contentType)
{
    // Also ends Silent or Close, so a test that sets an answer needs no setMode(); the delay stays
    // as it was.
    m_mode = Answer;
    m_body = body;
    m_status = status;
    m_contentType = contentType;
}

void WebServiceStub::onNewConnection()
{
    // One signal may stand for several waiting connections.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, &WebServiceStub::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void WebServiceStub::onReadyRead()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !m_buffers.contains(socket)) {
        return;
    }
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();

    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
        }
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // With the blank line at 60 and a Content-Length of 5, the request is complete at 60 + 4 + 5 =
    // 69 bytes; until then the buffer waits for the next readyRead.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    m_requests.append(request);

    switch (m_mode) {
    case Answer:
        if (m_delayMs > 0) {
            // The client may hang up during the delay, and the socket is then deleted; the guard
            // turns null and no answer is tried.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(m_delayMs, this, [this, guarded]() {
                if (guarded) {
                    answer(guarded);
                }
            });
        } else {
            answer(socket);
        }
        break;
    case Silent:
        break;
    case Close:
        socket->disconnectFromHost();
        break;
    }
}

void WebServiceStub::answer(QTcpSocket *socket)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n";
    if (!m_contentType.isEmpty()) {
        reply += "Content-Type: " + m_contentType + "\r\n";
    }
    reply += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += m_body;
    socket->write(reply);
    // Closes after the written bytes have gone out, unlike abort().
    socket->disconnectFromHost();
}
