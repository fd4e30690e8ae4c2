#pragma once
// Launcher of the device check or the embedded browser for one page: it starts
// nothing while the child it started still runs.

#include <QObject>
#include <QProcess>

class StartExternalProcess : public QObject {
    Q_OBJECT
public:
    explicit StartExternalProcess(QObject* parent = nullptr);
    ~StartExternalProcess() override;

    // `program` is a file name in the application folder ("Pagora.exe",
    // "Perivo.exe"); user, credential and url are used for the browser only.
    void start(QString user, QString credential, QString url, QString program);

    bool isRunning() const { return m_running; }

private slots:
    void stateChanged(QProcess::ProcessState state);

private:
    bool m_running = false;
    QProcess* m_process = nullptr;
};

// The process-wide launcher of the embedded browser.
class StartExternalProcessEx : public QObject {
    Q_OBJECT
public:
    static StartExternalProcessEx* instance();
    ~StartExternalProcessEx() override;

    void start(QString program, QString url, QString user, QString credential);

    bool isRunning() const { return m_running; }

private slots:
    void on_state_changed(QProcess::ProcessState state);

private:
    StartExternalProcessEx();

    bool m_running = false;
};
