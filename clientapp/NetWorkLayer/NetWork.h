#pragma once
// The HTTP layer of one Bridge: NetWorkManager turns each request into one
// NetWork (one request, no retry) on the process-wide request manager and hands
// the body, the error or the time-out back as signals, tagged with the request's
// type word.

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkCookieJar;

// Replies above this size are aborted as a network failure. A JSON reply of
// the service is at most tens of kilobytes and a picture a few hundred; a
// larger body would be held, logged and parsed whole on the GUI thread.
constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

// Aborts `reply` as soon as its announced length or the bytes received pass
// maxBytes; replyTooLarge then tells such a refusal from any other failure.
void limitReplySize(QNetworkReply* reply, qint64 maxBytes = kMaxReplyBytes);
bool replyTooLarge(const QNetworkReply* reply);
// An error, or a body past the limit (its last bytes can arrive with the end
// of the reply, too late for the abort): what readers of a limited reply check.
bool replyFailed(const QNetworkReply* reply);
// A failed reply's code and text: a body past the limit counts as cancelled,
// and its text, which may reach the student, is Chinese like the client's
// other failures.
int replyErrorCode(const QNetworkReply* reply);
QString replyErrorText(const QNetworkReply* reply);

// Aborts the reply it watches when it is still running after `ms`.
class QReplyTimeout : public QObject {
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply* reply, int ms);

signals:
    void sigTimeOut();

private slots:
    void on_timeout();
};

class NetWork : public QObject {
    Q_OBJECT
public:
    explicit NetWork(QObject* parent = nullptr);

    void setType(const QString& type) { m_type = type; }
    QString type() const { return m_type; }
    void setCookieJar(QNetworkCookieJar* jar);

    void get(const QUrl& url);
    void post(const QUrl& url, const QByteArray& body);

    // The time-out of every request (3000 ms); tests shorten it.
    static int timeoutMs();
#ifdef KOBALU_TEST_HOOKS
    static void setTimeoutMs(int ms);
#endif

signals:
    void sigNetError();
    void sigTimeOut(QString _type_net);
    void sigRequestReply(QString _type_net, QByteArray _byte_array);
    void sigRequestNetError(QString _type_net, int _error_code, QString _error_string);

private slots:
    void on_finished();
    void on_error(QNetworkReply::NetworkError code);
    void on_timeOut();

private:
    void watch(QNetworkReply* reply);

    QString m_type;
};

class NetWorkManager : public QObject {
    Q_OBJECT
public:
    explicit NetWorkManager(QObject* parent = nullptr);

signals:
    void sigReplyData(QString _type, QByteArray _byte_array);
    void sigReplyError(QString _type, int _error_code, QString _error_string);
    void sigTimeOut(QString _type);

public slots:
    // method "post" sends body as a form, "get" sends nothing else; any other
    // method sends nothing.
    void on_net_request_activated(const QString& type, const QString& method, const QString& url,
                                  const QByteArray& body);
};
