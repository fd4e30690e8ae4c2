#pragma once
// Downloads one file into a folder and posts multipart forms with one file;
// fetches a picture into memory (PictureFetch). All transfers share the
// process-wide cookie jar, so the login's session cookies travel with them.
// No time-out, no retry.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include "BusinessLogicLayer/Records.h"
#include "BusinessLogicLayer/SubmitReply.h"

class QIODevice;
class QNetworkReply;
class QUrl;

class FileTransfer : public QObject {
    Q_OBJECT
public:
    explicit FileTransfer(QObject* parent = nullptr);
    // Downloads still on their way go with the object.
    ~FileTransfer() override;

    // Bodies above the reply size limit fail as a network error.
    void download(QString url, QString folder);
    // Gives up the downloads still on their way: they are aborted, what they
    // wrote stays, and nothing of them is reported.
    void abandonDownloads();
    // The question submit; its reply is read only for the two submit addresses.
    void upload(QString url, QMap<QString, QString> fields, QString fileFieldName, QIODevice* file,
                QString fileName);
    // The same request; the reply always ends in sigUpLoadFinished.
    void uploadImage(QString url, QMap<QString, QString> fields, QString fileFieldName, QIODevice* file,
                     QString fileName);
    void uploadMessageImage(QString path, QString channel);
    // Gives up the question submit still on its way: it is aborted and its
    // reply, should one come, is not reported.
    void abandonSubmit();

    // The name a picture is sent under: "A" and the path's extension from its
    // last "." on ("A.jpg").
    static QString uploadFileName(const QString& path);

    // The multipart body and its boundary, as sent (exposed for tests).
    static QByteArray multipartBody(const QByteArray& boundary, const QMap<QString, QString>& fields,
                                    const QString& fileFieldName, const QString& fileName, const QByteArray& data);
    // The download's file name: the last URL segment reduced to a plain name;
    // empty when nothing safe is left.
    static QString safeFileName(const QString& url);
    // A GET of a file from outside, as every download sends it: on the
    // file-transfer manager with the session's cookies, its body under the
    // reply size limit. A redirect is not followed.
    static QNetworkReply* get(const QString& url);

signals:
    void sigUpLoadFinished(bool, QString);
    void sigDownLoadFinished(bool, QString);
    void sigSubmitQuestion(bool, QString, SubmitQuestionInf _video_question_info, int _error_code = 0);

private slots:
    void on_download_readyread();
    void on_download_finished();
    void on_upload_finished();
    void on_upload_text_finished();
    void on_upload_video_finished();

private:
    QNetworkReply* postMultipart(const QString& url, const QMap<QString, QString>& fields,
                                 const QString& fileFieldName, QIODevice* file, const QString& fileName);
    void onSubmitReply(SubmitKind kind);

    QString m_fileName;
    QString m_folder;
    QList<QPointer<QNetworkReply>> m_downloads;
    QPointer<QNetworkReply> m_submitReply;
};

// One picture from outside fetched into memory. A redirect is followed to a
// web address only, at most kMostRedirects times, each step a GET of its own
// under the reply size limit; anything else ends the fetch as failed. The
// fetch goes with its parent.
class PictureFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int kMostRedirects = 5;

    PictureFetch(const QString& url, QObject* parent);
    ~PictureFetch() override;

signals:
    // `body` is the picture's bytes when `ok`.
    void finished(bool ok, QByteArray body);

private:
    void fetch(const QUrl& url);
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    int m_redirects = 0;
};
