#pragma once
// A small scripted HTTP/1.1 server on 127.0.0.1 that stands in for the
// tutoring service. Tests (and tools/kobalu-standin) register handlers per
// path; every request is recorded. Answers can be delayed, dropped, stalled,
// cut after N bytes, or served from a file with Range support.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace standin {

struct HttpRequest {
    QByteArray method;   // "GET", "POST", ...
    QByteArray target;   // raw request target, e.g. "/api/login.php?username=a"
    QByteArray path;     // target without the query, still percent-encoded
    QByteArray rawQuery; // text after '?', undecoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive, first match
    QUrlQuery query() const;                          // decoded query items
    QUrlQuery form() const;                           // body as x-www-form-urlencoded
    // Value of a query item, fully decoded ("+" counts as a blank).
    QString queryValue(const QString& key) const;
    QString formValue(const QString& key) const;
};

struct MultipartPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};
// Splits a multipart/form-data body by the boundary of its Content-Type header.
QList<MultipartPart> parseMultipart(const HttpRequest& request);

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;              // answer after this delay
    bool dropConnection = false;  // close the connection without an answer
    bool stall = false;           // never answer (the connection stays open)
    qint64 closeAfterBytes = -1;  // send headers and only this many body bytes, then close
    QString filePath;             // serve this file (Range honoured unless ignoreRange)
    bool ignoreRange = false;
    bool rangeAs200 = false;      // serve the range asked for, but as a whole file (200, no Content-Range)
    qint64 cutShortBy = 0;        // announce the whole body, send this many bytes fewer, then close

    static HttpResponse json(const QByteArray& body, int status = 200);
    static HttpResponse text(const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8",
                             int status = 200);
    static HttpResponse notFound();
    static HttpResponse file(const QString& path);
    HttpResponse& setHeader(const QByteArray& name, const QByteArray& value);
    HttpResponse& setCookie(const QByteArray& name, const QByteArray& value, const QByteArray& path = "/");
};

using Handler = std::function<HttpResponse(const HttpRequest&)>;

class StandinHttpServer : public QObject {
    Q_OBJECT
public:
    explicit StandinHttpServer(QObject* parent = nullptr);
    ~StandinHttpServer() override;

    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    void close();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Exact path match ("/api/login.php"); method "*" matches every method.
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    // What `on` set for this exact route (empty when nothing), for a test that wraps it.
    Handler handler(const QByteArray& method, const QByteArray& path) const;
    // Longest matching prefix wins after exact matches.
    void onPrefix(const QByteArray& method, const QByteArray& pathPrefix, Handler handler);
    // Serves files below `dir` under `urlPrefix` (with Range), refusing paths that leave it.
    void serveDirectory(const QByteArray& urlPrefix, const QString& dir);
    void setFallback(Handler handler);

    QList<HttpRequest> requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }
    // Waits (processing events) until `count` requests to `path` were recorded.
    bool waitForRequests(const QByteArray& path, int count, int timeoutMs = 5000);

signals:
    void requestReceived(const standin::HttpRequest& request);

private:
    struct Route {
        QByteArray method;
        QByteArray path;
        bool prefix = false;
        Handler handler;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, const HttpRequest& request);
    void sendResponse(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);
    HttpResponse route(const HttpRequest& request);

    QTcpServer* m_server = nullptr;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<HttpRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace standin

Q_DECLARE_METATYPE(standin::HttpRequest)
