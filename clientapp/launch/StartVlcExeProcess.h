#pragma once
// Launcher of the video player. Its caller decides whether a player may be
// started; this only starts it and reports when it is no longer running.

#include "BusinessLogicLayer/Records.h"

#include <QObject>
#include <QProcess>

class StartVlcExeProcess : public QObject {
    Q_OBJECT
public:
    explicit StartVlcExeProcess(QObject* parent = nullptr);
    ~StartVlcExeProcess() override;

    // An address that is neither empty nor http(s) refuses either start, which
    // then reports sigCloseVlc at once, as a start that failed.
    // Two arguments: the title and the video's address.
    void start(QString title, QString url);
    // Five arguments: the title and the four addresses in field order.
    void startWithOptions(QString title, VideoUrlList urls);

    QString programPath() const { return m_path; }

signals:
    // The player has ended, was killed, or could not be started.
    void sigCloseVlc();

private slots:
    void stateChanged(QProcess::ProcessState state);

private:
    void launch(const QString& title, const QStringList& addresses);

    QString m_path;
    QProcess* m_process = nullptr;
};
