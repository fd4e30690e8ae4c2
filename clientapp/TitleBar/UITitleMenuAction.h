#pragma once
// The title bar's drop-down menu: update check and feedback are handled here;
// switching the user, the lock settings and logging out go to the title bar,
// which knows whether the no-games lock is on.

#include <QString>
#include <QWidget>

class Bridge;
class FeedbackDlg;
class QPushButton;
class QVBoxLayout;
class UIForbidGameMode;
class UITitleUpdateVersion;

class UITitleMenuAction : public QWidget {
    Q_OBJECT
public:
    explicit UITitleMenuAction(QWidget* parent = nullptr);

    void showForbidGameMode();
    void showUpdateSucceeded(const QString& version);

    UITitleUpdateVersion* updateDialog() const { return m_updateDialog; }
    FeedbackDlg* feedbackDialog() const { return m_feedback; }
    UIForbidGameMode* forbidGameModeDialog() const { return m_forbidGameMode; }

signals:
    void sigGameModeUnlock();
    void sigBtnLogoutClicked();
    void sigBtnSettingClicked();

public slots:
    void on_btnUpgrade_clicked();
    void on_btnFeedback_clicked();
    void on_btnUser_clicked();
    void on_btnSetting_clicked();
    void on_btnLogout_clicked();
    void on_program_update(bool ok, QString version, QString updateMode, QString info, QString path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout = nullptr;
    QPushButton* m_upgradeButton = nullptr;
    QPushButton* m_feedbackButton = nullptr;
    QPushButton* m_userButton = nullptr;
    QPushButton* m_settingButton = nullptr;
    QPushButton* m_logoutButton = nullptr;
    Bridge* m_bridge = nullptr;
    UITitleUpdateVersion* m_updateDialog = nullptr;
    FeedbackDlg* m_feedback = nullptr;
    UIForbidGameMode* m_forbidGameMode = nullptr;
};
