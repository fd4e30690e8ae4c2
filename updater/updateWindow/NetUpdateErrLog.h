#pragma once
// Tells the service that an update run failed: one POST to its debug-log page.

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class NetUpdateErrLog : public QObject {
    Q_OBJECT
public:
    explicit NetUpdateErrLog(QObject* parent = nullptr);

    void postErrLog(const QUrl& url, const QByteArray& body);
    // "client_type:client, type:student, program:Updater.exe, description: " + description, as UTF-8.
    static QByteArray reportBody(const QString& description);

private slots:
    void on_reply_finished();

private:
    QNetworkReply* m_reply = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
};
