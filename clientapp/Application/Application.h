#pragma once
// The spine of the client: single instance, house-keeping of the application
// folder, the installation check, the watchdog, translation and style, the
// update check at start, the event loop, quit and restart.

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class Bridge;
#include "MainWindow/UIWndManager.h"

class Application : public QObject {
    Q_OBJECT
public:
    static Application* instance();

    int run(int& argc, char** argv);
    // 996 asks for a restart; every other code ends the client.
    void quit(int code);

    UIWndManager* window() const { return m_window; }

    static constexpr int restartCode = 996;
    static constexpr qint64 cleanUpSeconds = 1296000; // 15 days

private slots:
    void on_program_update(bool ok, QString newVersion, QString updateMode, QString info, QString path);

private:
    Application() = default;
    void initWorkDirectories();
    // An installation that a killed Updater left is finished, or rolled back.
    void finishInterruptedUpdate();
    void replaceUpdater();
    bool checkInstallFiles();
    // The window first, then the watchdog and the house-keeping's settings:
    // starting a program costs the first window a fork of the whole client,
    // and saving settings a wait for the disk, when done before it.
    void showWindow();
    void startBackgroundWork();
    static void saveTimestamp(const QString& stamp);

    struct UpdateAnswer {
        bool ok;
        QString newVersion;
        QString updateMode;
        QString info;
        QString path;
    };

    QPointer<UIWndManager> m_window;
    // The update answer when it came before the window was made.
    std::optional<UpdateAnswer> m_earlyUpdate;
    Bridge* m_bridge = nullptr;
    bool m_backgroundWorkStarted = false;
    // The start of the next 15-day period, saved after the window is shown;
    // empty when the period goes on.
    QString m_newTimestamp;
};
