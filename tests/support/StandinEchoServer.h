#pragma once
// The stand-in echo server: a WebSocket server on 127.0.0.1 (ws://, or wss://
// with a certificate the test supplies) that answers login frames with
// "login_success", joins and leaves groups, and lets a test push frames,
// drop clients, refuse handshakes or stop listening.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>

class QWebSocket;
class QWebSocketServer;
class QTcpServer;

namespace standin {

class StandinEchoServer : public QObject {
    Q_OBJECT
public:
    explicit StandinEchoServer(QObject* parent = nullptr);
    ~StandinEchoServer() override;

    // Plain ws:// server; port 0 picks a free one. The port is kept across
    // stopListening()/listen() so a client can reconnect to the same address.
    bool listen(quint16 port = 0);
    // wss:// server with the given certificate and key (PEM files).
    bool listenSecure(const QString& certificatePem, const QString& keyPem, quint16 port = 0);
    void stopListening();
    quint16 port() const { return m_port; }
    QString url() const;

    // Accept TCP connections but close each before the WebSocket handshake completes.
    void setRefuseHandshake(bool refuse);
    // Answer login frames with "login_success" (default true).
    void setAnswerLogin(bool answer) { m_answerLogin = answer; }

    // Frames received from clients, in order, as text.
    QStringList received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    int clientCount() const { return m_clients.size(); }
    int connectionCount() const { return m_connections; }
    QStringList groups() const { return m_groups; }
    // Close code of the last client that went away (-1 before any).
    int lastCloseCode() const { return m_lastCloseCode; }

    // Sends a text frame to every connected client.
    void sendToAll(const QString& text);
    // The same, in WebSocket frames of at most `frameBytes` each (one frame
    // when it holds the whole text); sendToAll uses the socket's default.
    void sendToAll(const QString& text, quint64 frameBytes);
    void sendJson(const QJsonObject& frame);
    void sendPing();
    void sendInvitation(const QString& fromId, const QString& fromName, const QString& coach,
                        const QString& stream, const QString& questionId, const QString& status = "1");
    void sendAnswered(const QString& fromId, const QString& fromName, const QString& question,
                      const QString& questionId, const QString& questionTitle);
    void sendChat(const QString& fromId, const QString& fromName, const QString& value,
                  const QString& description = "text", const QString& teacher = "0", const QString& vip = "0",
                  const QString& clientType = "pc");
    void sendCommand(const QString& command, const QString& data = QString(), const QString& from = QString());
    // A room command to the clients in `group` only, as the service sends what
    // happens in a room to that room's group.
    void sendGroupCommand(const QString& group, const QString& command, const QString& data = QString(),
                          const QString& from = QString());
    // Closes every client connection abruptly (no close frame).
    void dropClients();

    // Waits (processing events) until `count` frames were received in total.
    bool waitForFrames(int count, int timeoutMs = 5000);
    bool waitForClients(int count, int timeoutMs = 5000);

signals:
    void frameReceived(const QString& text);
    void clientConnected();

private:
    void onNewConnection();
    void onFrame(QWebSocket* client, const QString& text);
    static QJsonObject commandFrame(const QString& command, const QString& data, const QString& from);
    bool startServer();

    QWebSocketServer* m_server = nullptr;
    QTcpServer* m_refuser = nullptr;
    QList<QWebSocket*> m_clients;
    QStringList m_received;
    QStringList m_groups;
    QHash<QWebSocket*, QStringList> m_memberships;  // the groups each client is in
    quint16 m_port = 0;
    bool m_secure = false;
    bool m_refuse = false;
    bool m_answerLogin = true;
    int m_connections = 0;
    int m_lastCloseCode = -1;
    QSslConfiguration m_ssl;
};

} // namespace standin
