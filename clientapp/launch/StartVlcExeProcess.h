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
    void launch(const QStringList& arguments);

    QString m_path;
    QProcess* m_process = nullptr;
};
