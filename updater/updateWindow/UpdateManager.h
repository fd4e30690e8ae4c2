#pragma once
// Downloads one address at a time into a folder. Bytes go to "<name>_tmp"
// beside the target and every request asks for the range after the bytes
// already there, so a connection the server closes, or a run that was killed,
// goes on where it stopped. The finished file then takes its final name.

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

class UpdateManager : public QObject {
    Q_OBJECT
public:
    explicit UpdateManager(QObject* parent = nullptr);
    ~UpdateManager() override;

    // `folder` must exist and end with "/".
    void downloadFile(const QString& url, const QString& folder);
    void stopDownload();
    void resetDownload();

    // Closed connections that bring no new byte are resumed at most this many
    // times in a row before the download fails.
    void setMaxEmptyResumes(int count) { m_maxEmptyResumes = count; }

signals:
    void onSignalDownLoadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onSignalReplyFinished(int kind);
    void onSignalDownLoadError(QString error);

private slots:
    void on_downLoad_progress(qlonglong bytesReceived, qlonglong bytesTotal);
    void on_error(QNetworkReply::NetworkError code);
    void on_meta_data();
    void on_ready_read();
    void on_finished();

private:
    bool checkReply();
    bool writeAvailable();
    void fail(const QString& text);
    void resume();
    bool endsShort() const;
    QString shortText() const;

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QString m_tmpPath;
    QString m_folder;
    QString m_url;
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_saved = 0;

    QFile m_file;
    qint64 m_requestedFrom = 0;  // the range start this reply was asked for
    qint64 m_replyBase = 0;      // where this reply's body lands in the file
    qint64 m_expectedSize = -1;  // the whole file's size as the server tells it
    qint64 m_replyEnd = -1;      // where the file ends once this reply's body is all there
    bool m_checked = false;
    bool m_alreadyComplete = false;
    int m_emptyResumes = 0;
    int m_maxEmptyResumes = 5;
};
