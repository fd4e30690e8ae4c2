/*
 * Shown by the window manager once a login succeeds, this page holds the tab strip, a page stack
 * and the connection strip. Login, echo-server and question results come in through slots as an ok
 * flag with text or a record, and a tab choice as an item number. What must outlast one slot call
 * is kept in the members at the end: the page on screen, the ring timer and the pending
 * invitation.
 */
#pragma once
// Page 1 of the top-level window after a login: tab bar, the homework and the
// full-time tutor tabs, the status bar of the echo-server connection, tutor
// invitations, answered-question notices and the docking wait panel.

#include <functional>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/MainPage.h"
#include "MainWindow/OperateAdsType.h"
#include "Socket/EchoFormats.h"

class Bridge;
class HomeWorkTimeStudio;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class UIAdsorption;
class UIFullTimeTutor;
class UIHomeWorkTime;
class UIMiniAdsorption;
class UIStatusBar;
class UIToolControl;

class UIMainWindow : public MainPage {
    Q_OBJECT
public:
    explicit UIMainWindow(QWidget* parent = nullptr);
    ~UIMainWindow() override;

    // UIWndManager::onLoginSuccess calls this after making the page the stack's current widget.
    // The manager keeps the page it built, so a second login success would call it again on the
    // same object.
    void start() override;
    void onGetEchoServer();
    void connectEchoServer(QString url);
    void loginCheck();
    void loginAccount();
    void placeAdsorption();
    void setShadow(QWidget* widget, int offset);

    // Plays the ring once; tests count the rings instead of hearing them.
    using RingPlayer = std::function<void()>;
#ifdef KOBALU_TEST_HOOKS
    static void setRingPlayer(RingPlayer player);
#endif
    // Milliseconds here but seconds in the next constant: 60 s are 60000 ms, or 30 of these
    // intervals.
    static constexpr int ringIntervalMs = 2000;
    static constexpr int inviteSeconds = 60;

    UIToolControl* toolControl() const { return m_toolControl; }
    UIStatusBar* statusBar() const { return m_statusBar; }
    QStackedWidget* pageStack() const { return m_stack; }
    UIHomeWorkTime* homeWorkTime() const { return m_homeWorkTime; }
    UIFullTimeTutor* fullTimeTutor() const { return m_fullTimeTutor; }
    HomeWorkTimeStudio* room() const { return m_room; }
    UIAdsorption* adsorption() const { return m_adsorption; }
    UIMiniAdsorption* miniAdsorption() const { return m_miniAdsorption; }
    Bridge* bridge() const { return m_bridge; }
    int currentPage() const { return m_currentPage; }
    QString currentPageName() const { return m_currentPageName; }
    QString lastInviter() const { return m_lastInviter; }
    // Qt timer ids are never 0 for a running timer, so the id doubles as the flag. Code that kills
    // the timer must also set the field back to 0, or this goes on reporting a ring.
    bool ringing() const { return m_ringTimer != 0; }

public slots:
    void on_login_check(bool ok, QString text, int _error_code = 0);
    void on_login_account(bool ok, QString text, int _error_code = 0);
    // UIToolControl::sigitemChanged sends 1 for the web site, 2 for homework and 3 for the tutor
    // tab. UIToolControl::currentItem counts differently: 1 is homework and 2 the tutor.
    void on_item_changed(int item);
    void on_echo_server(bool ok, QString url, int _error_code = 0);
    void on_echo_server_success();
    void on_echo_server_disconnect();
    void on_echo_server_reconnect();
    void on_echo_server_sec(QString seconds);
    void on_echo_server_reconnect_failed();
    void on_echo_server_coach(CoachFormat coach);
    void on_echo_server_answered(AnsweredFormat answered);
    void on_adsorb_normal_switched();
    void on_adsorb_mini_switched();
    void on_adsorb_normal_hide();
    void on_adsorb_normal_operate(OperateAdsType operate);
    void on_question_inf(bool ok, SubmitQuestionInf _submit_question_inf);

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initUi();
    void stopRing();
    void acceptInvitation(const CoachFormat& coach);
    void openInBrowser(const QString& target);

    Bridge* m_bridge = nullptr;
    QScrollArea* m_scrollArea;
    QVBoxLayout* m_outerLayout;
    QHBoxLayout* m_toolRow;
    QHBoxLayout* m_statusRow;
    QVBoxLayout* m_contentLayout;
    UIToolControl* m_toolControl;
    QStackedWidget* m_stack;
    UIStatusBar* m_statusBar;
    UIHomeWorkTime* m_homeWorkTime;
    UIFullTimeTutor* m_fullTimeTutor;
    // Goes with the main window, though no child widget of it (see HomeWorkTimeStudio).
    HomeWorkTimeStudio* m_room = nullptr;
    UIAdsorption* m_adsorption;
    UIMiniAdsorption* m_miniAdsorption;
    bool m_skipRefresh = false;
    int m_currentPage = 0;
    // Matches the tab that UIToolControl checks at start, so a change of the first tab has to be
    // made in both places.
    QString m_currentPageName = QStringLiteral("作业辅导");
    int m_ringTimer = 0;
    QString m_lastInviter;
    bool m_topHint = true;
    // The one invitation the open dialog stands for; a newer one replaces it.
    bool m_inviting = false;
    CoachFormat m_pendingCoach;
};
