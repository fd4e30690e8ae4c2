#pragma once
// The Updater window: offers the update (or starts it at once), stops the
// client, runs the update, records the installed version and starts the
// client again with its mode.

#include <QString>
#include <QWidget>
#include <functional>

class TitleWidget;
class BodyWidget;
class TipMessageBox;

class UpdateKobalu : public QWidget {
    Q_OBJECT
public:
    enum State { Offer = 1, Updating = 2, Installed = 3 };

    UpdateKobalu(QString manifestUrl, QString mode, QWidget* parent = nullptr);

    int state() const { return m_state; }
    BodyWidget* body() const { return m_body; }
    TipMessageBox* exitConfirmation() const { return m_tipBox; }

    static bool isProcessRunning(const QString& imageName);
    static void killProcess(const QString& imageName);
    // "%d.%d.%d.%d" of a program file, empty when the file has no version.
    static QString fileVersion(const QString& path);
    // Tests give files a version of their choice.
    static void setFileVersionReader(std::function<QString(const QString&)> reader);
    static int versionToInt(const QString& version);
    static const char* registryKey();

    void writeRegistryVersion();
    void writeSelectUpdate();
    void updateSelectStartKobalu();

private slots:
    void onTitleClose();
    void onNotUpdated();
    void onUpdateImmediately();
    void onFilesInstalled();
    void onUpdateCompleted();
    void onExitUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitGui();
    void applyStartMode(const QString& mode);
    // An installation that a killed run left is finished, or rolled back;
    // true when it was finished.
    bool finishInterruptedInstall();

    TitleWidget* m_title = nullptr;
    BodyWidget* m_body = nullptr;
    TipMessageBox* m_tipBox = nullptr;
    QString m_manifestUrl;
    QString m_mode;
    int m_state = Offer;
};
