#pragma once
// A link that stalls, for a client under test. On the host's loopback the
// kernel's socket buffers grow to megabytes and take a stall of many seconds
// without the sender ever noticing; a real uplink's are far smaller. So the
// client runs as a program in a private network namespace of the test's own,
// whose send buffers are capped (128 KB by default), and reaches a server on
// the host's loopback through a relay inside it (127.0.0.1:port() there). The
// test can make the relay stop reading, both ways, as a stalled network does;
// what the client sends then fills its capped send buffer (the relay holds
// little), and its sends block.
//
// The client is a program of its own, not a part of the test process: a
// thread that enters a namespace stays there, and so do the threads it makes,
// which GLib and GStreamer keep in their pools for later work of the process.
//
// Making the namespace needs root (or CAP_NET_ADMIN and CAP_SYS_ADMIN) and
// `ip`; isUp() says whether it was made and whyNot() why not. The programs
// are killed and the namespace goes with the object, and a namespace left by
// a test process that died is removed by the next link made.

#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

namespace standin {

class StallingLink {
public:
    explicit StallingLink(quint16 serverPort, int sendBufferBytes = 128 * 1024);
    ~StallingLink();
    StallingLink(const StallingLink&) = delete;
    StallingLink& operator=(const StallingLink&) = delete;

    bool isUp() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    // The relay's port on the namespace's own 127.0.0.1.
    quint16 port() const { return m_relay.serverPort(); }

    // Starts `program` inside the namespace, its output channels separate and
    // its standard input open; the link owns the process.
    QProcess* start(const QString& program, const QStringList& arguments);
    void stall();   // the relay reads nothing more, either way
    void resume();  // it goes on with what waited

private:
    struct Pair {
        QPointer<QTcpSocket> client;  // in the namespace
        QPointer<QTcpSocket> server;  // on the host's loopback
    };
    bool make(int sendBufferBytes);
    bool listenInside();
    void accept();
    void relay(const Pair& pair);

    QString m_name;
    QString m_whyNot;
    quint16 m_serverPort;
    QTcpServer m_relay;
    QList<Pair> m_pairs;
    bool m_stalled = false;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

} // namespace standin
