#pragma once
// A hostile HTTP server on 127.0.0.1, in a thread of its own so that the GUI
// thread under test does not carry its work: it answers every request with a
// body far larger than any real reply, one that never ends, or one that
// trickles in a few bytes at a time; a body may start with bytes of the
// test's own, such as a small picture that the rest then trails. As a
// WebSocket server it takes the handshake and sends the body as one text
// frame, whose header declares it whole before its payload comes.

#include <QAtomicInteger>
#include <QByteArray>
#include <QString>

class QThread;

namespace standin {

class FloodWorker;

struct FloodOptions {
    qint64 bodyBytes = 100LL * 1024 * 1024;    // -1: the body never ends
    bool announceLength = true;                // send Content-Length (never for an endless body)
    QByteArray prefix;                         // the body's first bytes (a whole picture, say)
    QByteArray filler = "0123456789abcdef";    // repeated to make the rest of the body
    int trickleBytes = 0;                      // > 0: this many bytes per tick instead of full speed
    int trickleMs = 100;
    QByteArray contentType = "application/json";
    bool webSocket = false;                    // the body is one text frame (bodyBytes >= 0)
    QByteArray trailer;                        // WebSocket: a text frame sent after the body's
};

class FloodServer {
public:
    explicit FloodServer(const FloodOptions& options = FloodOptions());
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    bool listen();
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    int requestCount() const { return m_requests.loadAcquire(); }
    qint64 bytesSent() const { return m_bytesSent.loadAcquire(); }
    // Connections the clients have not closed yet.
    int openConnections() const { return m_open.loadAcquire(); }

private:
    FloodOptions m_options;
    QThread* m_thread = nullptr;
    FloodWorker* m_worker = nullptr;
    quint16 m_port = 0;
    QAtomicInteger<int> m_requests{0};
    QAtomicInteger<qint64> m_bytesSent{0};
    QAtomicInteger<int> m_open{0};
};

} // namespace standin
