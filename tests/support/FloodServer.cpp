/*
 * Accepts connections on a worker thread, collects each request up to the blank line that ends its
 * headers, then writes a generated body at full speed or in timed portions. FloodServer owns the
 * thread and passes start-up and teardown to it as blocking calls, while FloodWorker owns the
 * listening socket and the connections. The two share three atomic counters, which the worker
 * updates and FloodServer's getters read. A connection goes from accept() to answer(), whose feed
 * lambda is then driven by a timer or by bytesWritten until the length is used up or the socket is
 * no longer connected.
 */
#include "FloodServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace standin {

// Lives in the server's thread; one request per connection.
class FloodWorker : public QObject {
public:
    FloodWorker(const FloodOptions& options, QAtomicInteger<int>* requests, QAtomicInteger<qint64>* sent,
                QAtomicInteger<int>* open)
        : m_options(options), m_requests(requests), m_sent(sent), m_open(open)
    {
        const int chunk = 64 * 1024;
        // The filler must not be empty, or this loop never ends. The 16-byte default fits exactly
        // 4096 times, so the cut below removes nothing; other lengths may lose the end of their
        // last copy.
        while (m_chunk.size() < chunk)
            m_chunk += m_options.filler;
        m_chunk.truncate(chunk);
    }

    quint16 start()
    {
        // Created in start(), which runs in the worker's thread, so that the event loop there
        // delivers its connections.
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port. A bound port is never 0, so returning 0 can
        // stand for failure.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                accept(socket);
        });
        return m_server->serverPort();
    }

private:
    void accept(QTcpSocket* socket)
    {
        socket->setParent(this);
        m_open->fetchAndAddOrdered(1);
        // Both handlers below use this buffer, which lives as long as the connection; the
        // disconnect handler frees it.
        auto* request = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, request] {
            m_open->fetchAndAddOrdered(-1);
            delete request;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->endsWith("\r\n\r\n"))
                return; // answered already
            request->append(socket->readAll());
            if (request->contains("\r\n\r\n")) {
                // The request is copied first, because the buffer is then cut down to the bare
                // terminator. That marks the connection as answered, so later input, such as a
                // client's WebSocket frames, starts no second answer.
                const QByteArray whole = *request;
                *request = "\r\n\r\n";
                answer(socket, whole);
            }
        });
    }

    static QByteArray handshakeAnswer(const QByteArray& request)
    {
        // Header names are matched in any case, and trimming removes the carriage return that
        // splitting at line feeds leaves. The accept value is the base64 SHA-1 of the key followed
        // by the WebSocket protocol's fixed GUID.
        QByteArray key;
        for (const QByteArray& line : request.split('\n')) {
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
    }

    // A final text frame's header, unmasked as a server sends it.
    static QByteArray textFrameHeader(quint64 length)
    {
        // 0x81 is the final-frame bit with the text opcode. Lengths up to 125 fit the second byte;
        // 126 and 127 announce a 16-bit or 64-bit big-endian length. A length of 300 gives 81 7E
        // 01 2C.
        QByteArray header(1, char(0x81));
        if (length <= 125) {
            header += char(length);
        } else if (length <= 0xFFFF) {
            header += char(126);
            for (int shift = 8; shift >= 0; shift -= 8)
                header += char((length >> shift) & 0xFF);
        } else {
            header += char(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                header += char((length >> shift) & 0xFF);
        }
        return header;
    }

    // A WebSocket stays open after its frame, as a server's would.
    void endFrame(QTcpSocket* socket)
    {
        // The property keeps the trailer to one per socket: feed can reach the end repeatedly,
        // since writing the trailer itself causes another bytesWritten.
        if (m_options.trailer.isEmpty() || socket->property("trailerSent").toBool())
            return;
        socket->setProperty("trailerSent", true);
        socket->write(textFrameHeader(quint64(m_options.trailer.size())) + m_options.trailer);
    }

    void answer(QTcpSocket* socket, const QByteArray& request)
    {
        m_requests->fetchAndAddOrdered(1);
        QByteArray head;
        if (m_options.webSocket) {
            head = handshakeAnswer(request) + textFrameHeader(quint64(qMax<qint64>(0, m_options.bodyBytes)));
        } else {
            head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_options.contentType + "\r\n";
            // Without a Content-Length, the client learns where the body ends from the connection
            // closing.
            if (m_options.announceLength && m_options.bodyBytes >= 0)
                head += "Content-Length: " + QByteArray::number(m_options.bodyBytes) + "\r\n";
            head += "Connection: close\r\n\r\n";
        }
        socket->write(head);
        // Shared, so that the copies of feed held by the handlers count down the same number. A
        // negative value is never reduced and means no end. With 1000 body bytes and a 200-byte
        // prefix, 800 remain; a prefix longer than the body is still sent whole.
        auto left = std::make_shared<qint64>(m_options.bodyBytes);
        if (!m_options.prefix.isEmpty()) {
            socket->write(m_options.prefix);
            m_sent->fetchAndAddOrdered(m_options.prefix.size());
            if (*left >= 0)
                *left = qMax<qint64>(0, *left - m_options.prefix.size());
        }
        QPointer<QTcpSocket> guard(socket);
        auto feed = [this, guard, left](qint64 most) {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return false;
            // For 100000 bytes left at full speed, successive calls write 65536 and 34464, and the
            // next finds 0 and ends the body.
            qint64 n = qMin<qint64>(most, m_chunk.size());
            if (*left >= 0)
                n = qMin(n, *left);
            if (n <= 0) {
                if (m_options.webSocket)
                    endFrame(guard);
                else
                    guard->disconnectFromHost();
                return false;
            }
            guard->write(m_chunk.constData(), n);
            // Counts body bytes queued on the socket, not those the client has received; headers
            // and the trailer are left out.
            m_sent->fetchAndAddOrdered(n);
            if (*left >= 0)
                *left -= n;
            return true;
        };
        if (m_options.trickleBytes > 0) {
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [feed, timer, this] {
                if (!feed(m_options.trickleBytes))
                    timer->stop();
            });
            timer->start(m_options.trickleMs);
            return;
        }
        // Full speed: keep a few chunks queued, refilled as they go out.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [feed, guard] {
            while (guard && guard->bytesToWrite() < 256 * 1024 && feed(64 * 1024)) {
            }
        });
        // The first fill, after which bytesWritten keeps the queue going. Stopping at 256 KiB
        // keeps an endless body from piling up in memory: a 64 KiB step from just below the limit
        // leaves less than 320 KiB.
        while (socket->bytesToWrite() < 256 * 1024 && feed(64 * 1024)) {
        }
    }

    FloodOptions m_options;
    QAtomicInteger<int>* m_requests;
    QAtomicInteger<qint64>* m_sent;
    QAtomicInteger<int>* m_open;
    QByteArray m_chunk;
    QTcpServer* m_server = nullptr;
};

FloodServer::FloodServer(const FloodOptions& options)
    : m_options(options)
{
}

FloodServer::~FloodServer()
{
    if (!m_thread)
        return;
    // Sockets and timers must be destroyed in the thread they live in, and the blocking call makes
    // sure that is done before quit() ends its event loop.
    QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool FloodServer::listen()
{
    m_thread = new QThread;
    m_worker = new FloodWorker(m_options, &m_requests, &m_bytesSent, &m_open);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Blocking, so that m_port is set before it is read below.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->start(); }, Qt::BlockingQueuedConnection);
    return m_port != 0;
}

QString FloodServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace standin
