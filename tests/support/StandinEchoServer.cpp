/*
 * Runs a WebSocket server on the loopback address inside the test's own event loop, so nothing
 * moves unless that loop runs. The two listen methods store the port and TLS settings and go
 * through one start routine, which opens either a real WebSocket server or a plain TCP listener
 * that hangs up. An accepted client joins a shared list; its text is recorded, answered if it is a
 * login or a group change, and then signalled. The push methods build JSON and write it to the
 * clients in that list.
 */
#include "StandinEchoServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace standin {

namespace {
// Handles events while it waits, because the sockets it waits for are served by this same thread.
// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. The 20 ms cap on a pass brings control back to the clock when events keep coming.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

StandinEchoServer::StandinEchoServer(QObject* parent) : QObject(parent) {}

StandinEchoServer::~StandinEchoServer()
{
    stopListening();
}

// Port 0 keeps the port already in m_port. On the first call that is 0 and the system picks one,
// say 40001; after stopListening(), listen() opens 40001 again.
bool StandinEchoServer::listen(quint16 port)
{
    m_secure = false;
    if (port)
        m_port = port;
    return startServer();
}

bool StandinEchoServer::listenSecure(const QString& certificatePem, const QString& keyPem, quint16 port)
{
    QFile certFile(certificatePem);
    QFile keyFile(keyPem);
    // Both files are opened before a member changes, so a missing file leaves the earlier settings
    // as they were.
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    // Kept in a member, not a local, so that a restart by setRefuseHandshake() comes back with the
    // same certificate. The key is read as RSA in PEM form, and clients are not asked for a
    // certificate of their own.
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    m_ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_secure = true;
    if (port)
        m_port = port;
    return startServer();
}

// Expects the previous listener to be stopped, since it overwrites the pointer to it. The port
// actually bound goes back into m_port, which is what url() and the next start use.
bool StandinEchoServer::startServer()
{
    if (m_refuse) {
        m_refuser = new QTcpServer(this);
        connect(m_refuser, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_refuser->nextPendingConnection()) {
                // Refused attempts count too, so connectionCount() can show how often a client
                // retried.
                ++m_connections;
                // Let the client's handshake request arrive, then hang up without answering it.
                connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); s->disconnectFromHost(); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        if (!m_refuser->listen(QHostAddress::LocalHost, m_port))
            return false;
        m_port = m_refuser->serverPort();
        return true;
    }
    m_server = new QWebSocketServer(QStringLiteral("kobalu-standin-echo"),
                                    m_secure ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode, this);
    // The certificate has to be in place before listen(), or the first client could arrive without
    // one to be shown.
    if (m_secure)
        m_server->setSslConfiguration(m_ssl);
    connect(m_server, &QWebSocketServer::newConnection, this, &StandinEchoServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

// Closes the listener alone: clients already accepted stay in m_clients, and dropClients() is what
// cuts them off. The pointers are cleared because setRefuseHandshake() reads them to tell whether
// a listener is open.
void StandinEchoServer::stopListening()
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_refuser) {
        m_refuser->close();
        m_refuser->deleteLater();
        m_refuser = nullptr;
    }
}

QString StandinEchoServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_secure ? "wss" : "ws").arg(m_port);
}

// The flag changes between the stop and the start, because startServer() reads it to choose the
// kind of listener. The port stays the same, so a client retrying one address meets the new
// behaviour. With no listener open, the flag waits for the next listen.
void StandinEchoServer::setRefuseHandshake(bool refuse)
{
    if (refuse == m_refuse)
        return;
    const bool wasListening = m_server || m_refuser;
    stopListening();
    m_refuse = refuse;
    if (wasListening)
        startServer();
}

void StandinEchoServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        ++m_connections;
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { onFrame(client, text); });
        // The close code is read while the socket still exists, and deletion is deferred because
        // the socket is the one emitting this signal. Its memberships go with it, but m_groups
        // keeps the groups it joined.
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_lastCloseCode = int(client->closeCode());
            m_clients.removeAll(client);
            m_memberships.remove(client);
            client->deleteLater();
        });
        // Emitted once the client is in the list, so a test's handler can already send to it.
        emit clientConnected();
    }
}

// Text that is not a JSON object parses to an empty one: it gets no answer but is still recorded
// and signalled.
void StandinEchoServer::onFrame(QWebSocket* client, const QString& text)
{
    m_received.append(text);
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value("type").toString();
    auto state = [client](const char* description) {
        QJsonObject answer{{"type", "state"}, {"description", description}};
        client->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    };
    // With login answers switched off, a login frame matches no branch and the client is left
    // waiting.
    if (type == "login" && m_answerLogin) {
        state("login_success");
    } else if (type == "join_group") {
        // m_groups is one list for the whole server, while m_memberships is kept by client and
        // decides who gets a group command.
        m_groups.append(frame.value("group").toString());
        m_memberships[client].append(frame.value("group").toString());
        state("join_success");
    } else if (type == "leave_group") {
        m_groups.removeAll(frame.value("group").toString());
        m_memberships[client].removeAll(frame.value("group").toString());
        state("leave_success");
    }
    // Comes after the answer is queued, so what a test sends from its handler follows that answer.
    emit frameReceived(text);
}

void StandinEchoServer::sendToAll(const QString& text)
{
    for (QWebSocket* c : m_clients)
        c->sendTextMessage(text);
}

void StandinEchoServer::sendToAll(const QString& text, quint64 frameBytes)
{
    for (QWebSocket* c : m_clients) {
        // The socket's own frame size is put back afterwards, so later sends are not split. With
        // frameBytes 4, a text of 10 UTF-8 bytes goes out as frames of 4, 4 and 2.
        const quint64 before = c->outgoingFrameSize();
        c->setOutgoingFrameSize(frameBytes);
        c->sendTextMessage(text);
        c->setOutgoingFrameSize(before);
    }
}

void StandinEchoServer::sendJson(const QJsonObject& frame)
{
    sendToAll(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void StandinEchoServer::sendPing()
{
    sendJson(QJsonObject{{"type", "ping"}});
}

// The sender travels as one string, so "7" and "Ann" become "7@Ann", and the details sit in an
// array holding a single object.
void StandinEchoServer::sendInvitation(const QString& fromId, const QString& fromName, const QString& coach,
                                       const QString& stream, const QString& questionId, const QString& status)
{
    QJsonObject message{{"coach", coach}, {"stream", stream}, {"questionId", questionId}, {"status", status}};
    sendJson(QJsonObject{{"type", "message"}, {"from", fromId + "@" + fromName}, {"messages", QJsonArray{message}}});
}

void StandinEchoServer::sendAnswered(const QString& fromId, const QString& fromName, const QString& question,
                                     const QString& questionId, const QString& questionTitle)
{
    QJsonObject message{{"question", question}, {"questionId", questionId}, {"questionTitle", questionTitle}};
    sendJson(QJsonObject{{"type", "message"}, {"from", fromId + "@" + fromName}, {"messages", QJsonArray{message}}});
}

void StandinEchoServer::sendChat(const QString& fromId, const QString& fromName, const QString& value,
                                 const QString& description, const QString& teacher, const QString& vip,
                                 const QString& clientType)
{
    QJsonObject message{{"value", value}, {"description", description}};
    // The sender's details stand beside the messages, not inside them, and flags such as "0" are
    // strings, not numbers or booleans.
    QJsonObject state{{"client_type", clientType}, {"vip", vip}, {"teacher", teacher}};
    sendJson(QJsonObject{{"type", "message"},
                         {"from", fromId + "@" + fromName},
                         {"state", state},
                         {"messages", QJsonArray{message}}});
}

// A null string, the default in the callers, leaves the key out, while an empty but non-null one
// sends the key with an empty value.
QJsonObject StandinEchoServer::commandFrame(const QString& command, const QString& data, const QString& from)
{
    QJsonObject frame{{"type", "command"}, {"commands", command}};
    if (!data.isNull())
        frame.insert("data", data);
    if (!from.isNull())
        frame.insert("from", from);
    return frame;
}

void StandinEchoServer::sendCommand(const QString& command, const QString& data, const QString& from)
{
    sendJson(commandFrame(command, data, from));
}

void StandinEchoServer::sendGroupCommand(const QString& group, const QString& command, const QString& data,
                                         const QString& from)
{
    const QJsonDocument frame(commandFrame(command, data, from));
    const QString text = QString::fromUtf8(frame.toJson(QJsonDocument::Compact));
    // value() gives an empty list for a client that joined nothing, so it is skipped without an
    // entry being made for it.
    for (QWebSocket* c : qAsConst(m_clients))
        if (m_memberships.value(c).contains(group))
            c->sendTextMessage(text);
}

void StandinEchoServer::dropClients()
{
    // Iterates over a copy, because abort() emits disconnected at once and that handler removes
    // the client from m_clients.
    const QList<QWebSocket*> clients = m_clients;
    for (QWebSocket* c : clients)
        c->abort();
}

// Counts from the last clearReceived(), not from this call: with 3 frames recorded, a wait for 4
// ends at the next one.
bool StandinEchoServer::waitForFrames(int count, int timeoutMs)
{
    return waitUntil([&] { return m_received.size() >= count; }, timeoutMs);
}

// Counts clients connected now; one that has left no longer helps to reach the number.
bool StandinEchoServer::waitForClients(int count, int timeoutMs)
{
    return waitUntil([&] { return m_clients.size() >= count; }, timeoutMs);
}

} // namespace standin
