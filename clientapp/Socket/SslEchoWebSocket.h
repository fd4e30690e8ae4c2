#pragma once
// The client's one signalling connection to the echo server. Logs in on every
// connection, answers pings, joins and leaves room groups, and turns received
// frames into signals. A dropped connection is retried every 10 s, at most
// 5 times in a row, before the failure is reported.

#include <QAbstractSocket>
#include <QObject>
#include <QUrl>

#include "Socket/EchoFormats.h"

class QWebSocket;

class SslEchoWebSocket : public QObject {
    Q_OBJECT
public:
    static SslEchoWebSocket* instance();

    // The largest frame read. The service's frames are a few hundred bytes (a
    // chat line is at most 80 characters); a larger one is dropped unread,
    // with a line in the log, and the connection stays, so that nothing sent
    // after it is lost.
    static constexpr quint64 maxFrameBytes = 64 * 1024;
    // A frame far beyond any real one closes the connection, which is then
    // made again as after any drop. The socket assembles a frame before it
    // hands it over, so this bounds what one frame can hold: a single
    // WebSocket frame past it is refused by its header, before its payload
    // is read, and a frame sent in pieces once its pieces add up past it.
    static constexpr quint64 closeFrameBytes = 2 * 1024 * 1024;

    void open(QUrl url);
    void joinGroup(QString group);
    void leaveGroup(QString group);
    void refuseInvitation(QString to);
    void loginEchoServer();
    // One reconnection attempt at once; the countdown and the attempt count stay as they are.
    void reconnect();
    // Closes the connection with code 1000 (normal closure).
    void closeConnection();

    // The countdown's tick; one second in the client, shorter in tests.
    void setTickInterval(int ms) { m_tickMs = ms; }
    int countdown() const { return m_countdown; }
    int attempts() const { return m_attempts; }
    bool timerRunning() const { return m_timerId != 0; }
    QAbstractSocket::SocketState state() const;

    // Dispatches one received frame (also used by tests to feed frames directly).
    void dispatchFrame(const QString& frame);

    // Owned by instance(); public only so tests can build their own.
    explicit SslEchoWebSocket(QObject* parent = nullptr);
    ~SslEchoWebSocket() override;

signals:
    void sigLoginSuccess();
    void sigJoinSuccess();
    void sigLeaveSuccess();
    void sigEchoMessage(MessageFormat& _message);
    void sigEchoCoach(CoachFormat _coach);
    void sigEchoAnswered(AnsweredFormat _answered);
    void sigEchoCommand(QString _commands, QString _param_f = QString(), QString _param_s = QString());
    void sigEchoDisConnect();
    void sigEchoConnectSuccess();
    void sigEchoReconnect();
    void sigTimerSec(QString _sec);
    void sigReconnectFailed();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void on_connected();
    void on_disconnected();
    void on_textMessageReceived(QString _msg);

private:
    void connectSocket();
    void disconnectSocket();
    void sendFrame(const char* action, const QByteArray& frame);
    void resetCounts();
    void restartCountdown();
    void stopTimer();

    QWebSocket* m_socket = nullptr;
    QUrl m_url;
    int m_timerId = 0;
    int m_countdown = 10;
    int m_attempts = 6;
    int m_tickMs = 1000;
    // Set by reconnect() until the attempt connects: a disconnection meanwhile
    // ends that attempt and must not give the failing server a fresh count.
    bool m_attemptPending = false;
};
