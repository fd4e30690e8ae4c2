/*
 * Serves HTTP/1.1 from the test's event loop, with answers supplied by handlers the test
 * registers. Bytes gather in a buffer for their socket until a whole request is there; it is then
 * recorded, signalled and matched to a handler. The handler returns a description of the answer,
 * which may be a body or a file and may ask for a delay, silence, a dropped connection or a body
 * cut short. The last step turns that description into bytes, and the connection stays open for
 * more requests unless the answer ends it.
 */
#include "StandinHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace standin {

namespace {

// A status without an entry still gets a filler phrase, so a handler may return whatever code it
// likes.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QString decodeFormValue(QByteArray v)
{
    // Plus signs are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc"
    // becomes "a b+c".
    v.replace('+', ' ');
    return QUrl::fromPercentEncoding(v);
}

// Splits first and decodes afterwards, so "%26" or "%3D" inside a value does not break the pair.
// The first matching key wins, and a key without "=" gives the same null string as a missing key.
QString valueOf(const QByteArray& encoded, const QString& key)
{
    for (const QByteArray& pair : encoded.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        if (decodeFormValue(k) == key)
            return eq < 0 ? QString() : decodeFormValue(pair.mid(eq + 1));
    }
    return QString();
}

} // namespace

// Names compare without regard to case, and the first match wins. A missing header gives an empty
// array, which the callers here read as a length of 0 or as no range.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QUrlQuery HttpRequest::query() const
{
    QByteArray q = rawQuery;
    // QUrlQuery does not take "+" for a space, so it is rewritten as "%20" first; a "%2B" in the
    // input is left alone.
    q.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(q));
}

QUrlQuery HttpRequest::form() const
{
    QByteArray q = body;
    q.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(q));
}

QString HttpRequest::queryValue(const QString& key) const { return valueOf(rawQuery, key); }
QString HttpRequest::formValue(const QString& key) const { return valueOf(body, key); }

// Walks from one delimiter to the next, with pos at the start of a delimiter on entry to the loop.
// A part without a blank line after its headers, or without a delimiter after its data, ends the
// walk, and the parts found before it are still returned.
QList<MultipartPart> parseMultipart(const HttpRequest& request)
{
    QList<MultipartPart> parts;
    const QByteArray type = request.header("Content-Type");
    const int b = type.indexOf("boundary=");
    if (b < 0)
        return parts;
    QByteArray boundary = type.mid(b + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const int headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // and stays out of the data. Line breaks within the data are kept.
        const int next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            break;
        MultipartPart part;
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                // The character required before "name" keeps this from matching inside
                // "filename=", where an "e" stands there.
                QRegularExpression nameRe(QStringLiteral("[; ]name=\"([^\"]*)\""));
                QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString s = QString::fromUtf8(l);
                auto m = nameRe.match(s);
                if (m.hasMatch())
                    part.name = m.captured(1).toUtf8();
                m = fileRe.match(s);
                if (m.hasMatch())
                    part.fileName = m.captured(1).toUtf8();
            }
        }
        // With headerEnd at 100 and next at 150, the data starts at 104 and is 46 bytes long. pos
        // then becomes 152, past the line break and on the delimiter, where the loop expects it.
        part.data = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(part);
        pos = next + 2;
    }
    return parts;
}

HttpResponse HttpResponse::json(const QByteArray& body, int status)
{
    return text(body, "application/json; charset=utf-8", status);
}

HttpResponse HttpResponse::text(const QByteArray& body, const QByteArray& contentType, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

HttpResponse HttpResponse::notFound()
{
    return text("not found", "text/plain", 404);
}

// Stores just the path. The file is opened when the answer is sent, so the request's Range can be
// applied and a file that cannot be opened turns into a 404.
HttpResponse HttpResponse::file(const QString& path)
{
    HttpResponse r;
    r.filePath = path;
    return r;
}

// Replaces a header of the same name in whatever case, so a handler can override the content type
// set by text(). Returns the response itself so calls can be chained.
HttpResponse& HttpResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return *this;
        }
    }
    headers.append({name, value});
    return *this;
}

HttpResponse& HttpResponse::setCookie(const QByteArray& name, const QByteArray& value, const QByteArray& path)
{
    // Appended directly, since setHeader() would replace an earlier cookie and each cookie needs a
    // header line of its own.
    headers.append({"Set-Cookie", name + "=" + value + "; path=" + path});
    return *this;
}

StandinHttpServer::StandinHttpServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    // Registered so the request can be carried by a queued connection or captured by a signal spy.
    qRegisterMetaType<standin::HttpRequest>();
    connect(m_server, &QTcpServer::newConnection, this, &StandinHttpServer::onNewConnection);
}

StandinHttpServer::~StandinHttpServer() = default;

bool StandinHttpServer::listen(quint16 port, const QHostAddress& address)
{
    return m_server->listen(address, port);
}

void StandinHttpServer::close()
{
    // The listener closes first so no new connection comes in meanwhile. keys() is a separate
    // list, which matters because abort() makes the disconnected handler remove the socket from
    // m_buffers.
    m_server->close();
    for (QTcpSocket* s : m_buffers.keys())
        s->abort();
}

quint16 StandinHttpServer::port() const { return m_server->serverPort(); }

QString StandinHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Registering the same method and path again swaps the handler in place, so a test can change an
// answer midway.
void StandinHttpServer::on(const QByteArray& method, const QByteArray& path, Handler handler)
{
    for (Route& r : m_routes) {
        if (!r.prefix && r.method == method && r.path == path) {
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.append({method, path, false, std::move(handler)});
}

// Looks at exact routes and compares the method literally, so a "*" route is found by asking for
// "*". An empty handler comes back when there is none.
Handler StandinHttpServer::handler(const QByteArray& method, const QByteArray& path) const
{
    for (const Route& r : m_routes)
        if (!r.prefix && r.method == method && r.path == path)
            return r.handler;
    return {};
}

void StandinHttpServer::onPrefix(const QByteArray& method, const QByteArray& pathPrefix, Handler handler)
{
    m_routes.append({method, pathPrefix, true, std::move(handler)});
}

void StandinHttpServer::serveDirectory(const QByteArray& urlPrefix, const QString& dir)
{
    const QString root = QDir(dir).canonicalPath();
    // Links and ".." are resolved before the path is compared with the root, so a file that ends
    // up outside the directory gets a 404. The slash added to the root matters: without it
    // "/tmp/site2/a" would pass for "/tmp/site". A file that does not exist has an empty canonical
    // path and is refused by the same test.
    onPrefix("GET", urlPrefix, [root, urlPrefix](const HttpRequest& req) {
        const QString rel = QUrl::fromPercentEncoding(req.path.mid(urlPrefix.size()));
        const QString full = QDir(root).absoluteFilePath(rel);
        const QString canonical = QFileInfo(full).canonicalFilePath();
        if (canonical.isEmpty() || !canonical.startsWith(root + '/') || !QFileInfo(canonical).isFile())
            return HttpResponse::notFound();
        return HttpResponse::file(canonical);
    });
}

void StandinHttpServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

// Compares the path without its query and still percent-encoded, as it came over the wire.
QList<HttpRequest> StandinHttpServer::requestsTo(const QByteArray& path) const
{
    QList<HttpRequest> out;
    for (const HttpRequest& r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

// The count covers the requests recorded so far as well as new ones. Events are handled while
// waiting, because this thread also has to receive the requests.
bool StandinHttpServer::waitForRequests(const QByteArray& path, int count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (requestsTo(path).size() < count) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void StandinHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // An entry in m_buffers marks the socket as connected: it is made here, removed on
        // disconnect, and checked by onReadyRead() after each answer.
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void StandinHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // One read may bring part of a request or several at once. The loop takes complete requests
    // off the front and leaves an unfinished rest in the buffer for the next readyRead.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        if (lines.isEmpty())
            return;
        HttpRequest req;
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        // A start line without both a method and a target cannot be routed, so the connection is
        // dropped.
        if (start.size() < 2) {
            socket->abort();
            return;
        }
        req.method = start[0];
        req.target = start[1];
        const int q = req.target.indexOf('?');
        req.path = q < 0 ? req.target : req.target.left(q);
        req.rawQuery = q < 0 ? QByteArray() : req.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // Without a Content-Length header this is 0, and the request ends at the blank line.
        const qint64 length = req.header("Content-Length").toLongLong();
        // The body has to be complete too: with headerEnd at 200 and a length of 50, nothing
        // happens until 254 bytes are there.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        req.body = buffer.mid(headerEnd + 4, int(length));
        // Taken out before dispatch(), which may close the socket and so remove this very buffer.
        buffer.remove(0, headerEnd + 4 + int(length));
        dispatch(socket, req);
        // When the answer closed the connection, the buffer reference no longer refers to
        // anything, so the loop must stop before touching it.
        if (!m_buffers.contains(socket))
            return;
    }
}

// Exact routes come first in the order they were registered, then the longest matching prefix,
// then the fallback, then a 404. With prefixes "/api/" and "/api/video/", a request for
// "/api/video/7" goes to the second. The strict comparison lets the earlier of two equally long
// prefixes win.
HttpResponse StandinHttpServer::route(const HttpRequest& request)
{
    for (const Route& r : m_routes)
        if (!r.prefix && (r.method == "*" || r.method == request.method) && r.path == request.path)
            return r.handler(request);
    const Route* best = nullptr;
    for (const Route& r : m_routes)
        if (r.prefix && (r.method == "*" || r.method == request.method) && request.path.startsWith(r.path)
            && (!best || r.path.size() > best->path.size()))
            best = &r;
    if (best)
        return best->handler(request);
    if (m_fallback)
        return m_fallback(request);
    return HttpResponse::notFound();
}

void StandinHttpServer::dispatch(QTcpSocket* socket, const HttpRequest& request)
{
    // Recorded before the handler runs, so requests that are stalled or dropped also count in
    // requestsTo() and waitForRequests().
    m_requests.append(request);
    emit requestReceived(request);
    const HttpResponse response = route(request);
    // The socket stays open without an answer, which leaves the client to its own timeout.
    if (response.stall)
        return;
    if (response.dropConnection && response.delayMs <= 0) {
        socket->abort();
        return;
    }
    if (response.delayMs > 0) {
        // The client may hang up during the delay and its socket be deleted, so the timer holds a
        // guarded pointer. Request and response are captured by value because the originals are
        // gone by then. The event loop keeps running, so other connections are served meanwhile.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, request, response] {
            if (!guard)
                return;
            if (response.dropConnection) {
                guard->abort();
                return;
            }
            sendResponse(guard, request, response);
        });
        return;
    }
    sendResponse(socket, request, response);
}

void StandinHttpServer::sendResponse(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response)
{
    int status = response.status;
    QByteArray body = response.body;
    QList<QPair<QByteArray, QByteArray>> headers = response.headers;

    // A file path takes precedence over a body set in the response.
    if (!response.filePath.isEmpty()) {
        QFile f(response.filePath);
        if (!f.open(QIODevice::ReadOnly)) {
            // The 404 has no file path, so this second call goes no deeper.
            sendResponse(socket, request, HttpResponse::notFound());
            return;
        }
        const qint64 size = f.size();
        qint64 from = 0;
        qint64 to = size - 1;
        const QByteArray range = request.header("Range");
        bool partial = false;
        // Understands "bytes=start-" and "bytes=start-end". For a file of 1000 bytes,
        // "bytes=900-2000" gives from 900 and to 999, so 100 bytes go out as "bytes 900-999/1000".
        // Where no number stands before the dash, the whole file is sent as if no range was asked
        // for.
        if (!response.ignoreRange && range.startsWith("bytes=")) {
            const QList<QByteArray> bounds = range.mid(6).split('-');
            bool ok = false;
            const qint64 start = bounds.value(0).toLongLong(&ok);
            if (ok) {
                // The last valid start is size - 1. From size on there is nothing to send, and the
                // 416 tells the client the real size.
                if (start >= size) {
                    HttpResponse r = HttpResponse::text("", "text/plain", 416);
                    r.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
                    sendResponse(socket, request, r);
                    return;
                }
                from = start;
                const QByteArray end = bounds.value(1).trimmed();
                if (!end.isEmpty())
                    to = qMin(size - 1, end.toLongLong());
                partial = true;
            }
        }
        f.seek(from);
        body = f.read(to - from + 1);
        // With rangeAs200 the client gets the requested slice but a status that does not say so,
        // whereas ignoreRange above sends the whole file.
        if (partial && !response.rangeAs200) {
            status = 206;
            headers.append({"Content-Range", "bytes " + QByteArray::number(from) + "-" + QByteArray::number(to) + "/"
                                                 + QByteArray::number(size)});
        }
        // A content type chosen by the handler is kept; the generic one fills in when there is
        // none.
        bool hasType = false;
        for (const auto& h : headers)
            hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        if (!hasType)
            headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) + "\r\n";
    for (const auto& h : headers)
        head += h.first + ": " + h.second + "\r\n";
    // Announces the full body even when less will be sent, which is how the client can notice a
    // broken transfer. With a body of 1000 and cutShortBy 200, the header says 1000 and 800 bytes
    // follow.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    qint64 cutAfter = response.closeAfterBytes;
    // cutShortBy overrides closeAfterBytes and stops at 0, where the headers go out alone. A
    // negative cutAfter means no cut.
    if (response.cutShortBy > 0)
        cutAfter = qMax<qint64>(0, body.size() - response.cutShortBy);
    if (cutAfter >= 0)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    // A HEAD request gets the same headers, including the length of the body it is not sent.
    if (request.method != "HEAD") {
        if (cutAfter >= 0) {
            socket->write(body.left(int(cutAfter)));
            socket->flush();
            // Closes after the pending bytes are written; abort() would throw away what is still
            // queued and make the cut come too early.
            socket->disconnectFromHost();
            return;
        }
        socket->write(body);
    }
}

} // namespace standin
