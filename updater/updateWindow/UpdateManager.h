#pragma once
// Downloads one address at a time into a folder. Bytes go to "<name>_tmp"
// beside the target and every request asks for the range after the bytes
// already there, so a connection the server closes, or a run that was killed,
// goes on where it stopped. The finished file then takes its final name, and
// only when it holds exactly as many bytes as its length was announced: an
// answer that contradicts that length, or a whole file (200) sent for a part
// that does not come from this download, starts the file over from byte 0.

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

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
    // For the downloads started from now on: a file larger than maxBytes, or
    // one that takes longer than timeoutMs in all, fails (-1 / 0: no limit).
    void setLimits(qint64 maxBytes, int timeoutMs);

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
    void startNewDownload();
    void sendRequest();
    bool checkReply();
    bool checkStatus(int status, const QByteArray& range, const QVariant& length);
    bool checkRoom();
    void startOver(const QString& why);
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
    qint64 m_fileTotal = -1;     // the length first announced in this download, -1 until known
    bool m_checked = false;
    bool m_alreadyComplete = false;
    int m_emptyResumes = 0;
    int m_maxEmptyResumes = 5;
    int m_startsOver = 0;
    qint64 m_maxBytes = -1;
    int m_timeoutMs = 0;
    QTimer m_deadline;
};
