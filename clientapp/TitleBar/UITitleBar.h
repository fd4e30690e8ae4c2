#pragma once
// The 32-pixel strip across the top of the frameless top-level window: version
// and window buttons, and after the login the no-games lock, contact, device
// check, eye care, menu and nick name. It keeps the lock state and decides
// whether closing, logging out or switching the user needs the PIN first.

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "TitleBar/UITitleNoGames.h"
#include "launch/StartExternalProcess.h"

class Bridge;
class UITitleMenuAction;
class UITitleUserInfo;

class UITitleBar : public QWidget {
    Q_OBJECT
public:
    // 0 unlocked, 1 locked, 2 undetermined (the last status request failed).
    enum LockState { Unlocked = 0, Locked = 1, Undetermined = 2 };

    explicit UITitleBar(QWidget* parent = nullptr);
    ~UITitleBar() override;

    void afterLogin();
    void showUpdateSucceeded(const QString& version);

    // Read by the top-level window when it is closed: while locked it opens the
    // lock dialog on PageUnlockQuit instead of closing.
    int lockState() const { return m_lockState; }
    // The lock dialog, made by the first call.
    UITitleNoGames* noGamesDialog();
    // The pop-up menu, made by the first call.
    UITitleMenuAction* menu();
    UITitleUserInfo* userInfo() const { return m_userInfo; }
    bool eyeCareOn() const { return !m_eyeCareOff; }

    // How the bar ends the client (0) or restarts it (996). The program sets
    // its own quit, which also tidies up; without one the event loop just
    // ends with the code. Tests set theirs.
    using QuitHandler = std::function<void(int)>;
    static void setQuitHandler(QuitHandler handler);

public slots:
    void on_btnGameMode_clicked();
    void on_switchUser_clicked();
    void on_quitLogout_clicked();
    void on_UISetting_clicked();

private slots:
    void on_button_clicked();
    void on_btnDetection_clicked();
    void on_btnEyeHelpMode_clicked();
    void on_btnContact_clicked();
    void on_btnMenu_clicked();
    void on_personal_center_code(bool ok, QStringList values);
    void on_userTutorInfo_enter(bool ok, QString text, std::vector<UserTutorTime> _vec_tutorTime);
    void on_gameCheckLockStatus_reply(bool ok, QString& status, QString message, int _error_code = 0);
    void on_gameLockStatus_reply(bool ok, QString& status, QString message, int _error_code = 0);
    void on_noGameDlg_unlock(StackedType type);
    void on_noGameDlg_lock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    void getPersonlaCenterCode();
    void sendCheckLockStatusRequest();
    void requestLockStatus();
    void getUserTutorTime();
    void applyLockState();
    void toggleMaximized();
    void quitWith(int code);

    QLabel* m_versionLabel = nullptr;
    QPushButton* m_gameButton = nullptr;
    QPushButton* m_eyeHelpButton = nullptr;
    QPushButton* m_contactButton = nullptr;
    QPushButton* m_detectionButton = nullptr;
    QPushButton* m_menuButton = nullptr;
    UITitleMenuAction* m_menu = nullptr;
    QLabel* m_userLabel = nullptr;
    UITitleUserInfo* m_userInfo = nullptr;
    QLabel* m_separator = nullptr;
    QPushButton* m_minButton = nullptr;
    QPushButton* m_maxButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    UITitleNoGames* m_noGames = nullptr;
    int m_lockState = Unlocked;
    Bridge* m_bridge = nullptr;
    bool m_dragging = false;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_eyeCareOff = true;
    bool m_menuHidden = true;
    StartExternalProcess m_detection;
};
