#pragma once
// The lower part of the Updater window: the offer, then the update run itself
// (manifest, comparison, downloads, verification, installation with a
// progress bar) and the completion button. Every failure is reported to the
// service and ends in the failure dialog.

#include "NetUpdateErrLog.h"

#include <QHash>
#include <QSet>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class UpdateManager;
class UpdateTipDlg;

class BodyWidget : public QWidget {
    Q_OBJECT
public:
    BodyWidget(QString* manifestUrl, QWidget* parent = nullptr);

    void startUpdate();
    void showCompletion();
    void startClient(const QString& mode);

    // Where the bar, the dot and the percentage stand while file `fileNumber`
    // of `fileCount` has `received` of `total` bytes (total <= 0: unknown).
    struct BarPosition {
        int x = 0;
        int percent = 0;
    };
    static BarPosition downloadBarPosition(int fileNumber, int fileCount, qint64 received, qint64 total);
    static BarPosition installBarPosition(int fileIndex, int fileCount);

    // Pause per installed file (500 ms); tests and benchmarks shorten it.
    void setInstallDelayMs(int ms) { m_installDelayMs = ms; }
    // This start of Updater finished an installation a killed run left: a
    // service manifest equal to the installed one is then that update,
    // installed, not a run with nothing to do.
    void setInstalledAtStart(bool installed) { m_installedAtStart = installed; }
#ifdef KOBALU_TEST_HOOKS
    // Time the manifest may take in all (a minute); tests shorten it for
    // every later run, and 0 restores the minute.
    static void setManifestTimeoutMs(int ms);
#endif
    // Replaces the modal run of the failure dialog (tests answer it).
    static void setTipDialogHook(std::function<void(UpdateTipDlg*)> hook);

    QString percentText() const;
    int barWidth() const;

signals:
    void cancelSignal();
    void updateSignal();
    void finishedDlFileSignal();
    void updateFinishedSignal();

public slots:
    void on_downLoad_progress(qlonglong bytesReceived, qlonglong bytesTotal);
    void on_reply_finished(int kind);
    void on_error(QString strError);

private:
    void downloadConfig();
    int compare2JsonFile();
    void downloadNextFile();
    QString makeLocalDir(const QString& fname);
    bool installFiles(const QVector<QString>& list, QString* error);
    bool clearDir(const QString& folder);
    void waitMs(int ms);
    void showUpdateTipDlg();
    bool verifyArrived(const QString& name);
    bool verifyFiles(QString* error);
    void finishDownloads();
    void completeInstalledAtStart();
    void reportFailure(const QString& description);
    void moveBar(int x, int percent);
    void keepStagingFor(const QString& manifestPath);

    // offer page
    QLabel* m_offerLabel = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_notUpdateButton = nullptr;
    // progress page
    QLabel* m_grayBar = nullptr;
    QLabel* m_redBar = nullptr;
    QLabel* m_dot = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_doneLabel = nullptr;
    QLabel* m_installedLabel = nullptr;
    QLabel* m_marker1 = nullptr;
    QLabel* m_marker2 = nullptr;
    // completion page
    QPushButton* m_completeButton = nullptr;

    UpdateManager* m_downloader = nullptr;
    QString m_appDir;
    QString m_tempDir;
    QString m_baseUrl;
    QVector<QString> m_downloadList;
    QVector<QString> m_deleteList;
    qint16 m_fileNumber = 0;
    QString m_manifestUrl;
    qint16 m_fileCount = 0;
    double m_step = 0.0;
    NetUpdateErrLog m_errLog;

    QHash<QString, QString> m_digests;
    QSet<QString> m_fetchedAgain;
    bool m_reuseStaged = false;
    bool m_failed = false;
    bool m_installedAtStart = false;
    int m_installDelayMs = 500;
};
