#pragma once
// What the tutor room and the homework-help room share: the window (camera
// panel, document camera with its loading and reload pages, chat, toolbar),
// the request sequence of a visit, the echo-server wiring, the chat and its
// pictures, the session loss and the leave protocol. The rooms name their
// requests' flavour and the few reactions in which they differ.
//
// A visit ends exactly once: while the room is leaving, and after it has
// left, replies and echo frames change nothing and open nothing (its boxes
// run nested event loops that still deliver them), the players and the
// pusher are stopped before the room lets go, the student's push before any
// box of the ending, and sigHideMainWnd(false) is emitted once, when the
// window has closed. A visit that the next one replaces ends as a leave, in
// the window that stays; the next one begins once that leave has its answer,
// from the answer's slot. No reply and no pause is waited for in an event
// loop of the room's own: a state and a slot do it, so that no visit can be
// entered halfway through another's beginning or end.

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <vector>

#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Records.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/LiveView/MsgType.h"
#include "MainWindow/RoomParts/VideoStack.h"
#include "Socket/EchoFormats.h"

class Bridge;
class FileTransfer;
class QTimer;
class UICamera;
class UIChat;
class UIIllustrate;
class UIToolBar;

class LiveStudio : public QMainWindow {
    Q_OBJECT
public:
    ~LiveStudio() override;

    // True from entering until the room ends, also while the visit entered
    // waits for the leave of the one before; while set, a close asks first.
    bool isInRoom() const { return m_inRoom || m_nextPending; }
    // Set while the room has decided to close (a failed queue join, "homeworkClose").
    bool isClosing() const { return m_closingFlag; }
    QString channel() const { return m_channel; }
    QString roomId() const { return m_roomId; }
    QString teacherName() const { return m_teacherName; }
    QString pushAddress() const { return m_pushAddress; }

    UICamera* camera() const { return m_camera; }
    UIChat* chat() const { return m_chat; }
    UIToolBar* toolBar() const { return m_toolBar; }
    UIIllustrate* illustrate() const { return m_illustrate; }
    VideoStack* centreStack() const { return m_centre; }
    // The running visit's: each visit asks on a bridge of its own.
    Bridge* bridge() const { return m_bridge; }

#ifdef KOBALU_TEST_HOOKS
    // What answers the picture dialog in tests (none: the dialog itself).
    using PictureChooser = std::function<QString()>;
    static void setPictureChooser(PictureChooser chooser);
#endif

signals:
    void sigHideMainWnd(bool hide);

protected slots:
    void on_login_websocket();
    void on_join_group();
    void on_message(MessageFormat& _message);
    void on_command(QString _commands, QString _param_f, QString _param_s);
    void on_websocket_disconnect();
    void on_websocket_reconnect();
    void on_echo_server_sec(QString);
    void on_echo_server_reconnect_failed();
    void on_relogin();
    void on_login_check(bool, QString, int _error_code);
    void on_login_account(bool, QString, int _error_code);
    void on_join_mic_queue(bool, QString, int _error_code);
    void on_get_mic_queue(bool, QString, std::vector<MicElement>&, int _error_code);
    void on_is_mic_queue(bool, QString, std::vector<MicElement>&, int _error_code);
    void on_get_watch_queue(bool, QString, std::vector<WatchElement>&, int _error_code);
    void on_get_message(bool, QString, QString, int _error_code);
    void on_get_room_info(bool, QString, RoomInfo _room_info, int _error_code);
    void on_ask_action(bool, QString, int _error_code);
    void on_close_mic(bool, QString, int _error_code);
    void on_unreg_mic(bool, QString, int _error_code);
    void on_upload_finished(bool, QString);
    void on_download_readyread(QByteArray);
    void on_download_finished(bool, QString);
    void startLoading();
    void stopLoading();
    void on_stop_play();

protected:
    LiveStudio(const QString& title, Requests::Room room, QWidget* parent);

    // ---- What a room adds or does differently --------------------------------
    // Just before a visit begins, once nothing of the visit before is running.
    virtual void prepareVisit() {}
    // The queue join of this room.
    virtual NetMessage joinMicQueueRequest() const = 0;
    // The request that ends the visit when the student confirms leaving.
    virtual NetMessage leaveRequest() const { return Requests::closeMic(m_room, m_channel); }
    // A failure that ends the visit: a box here, a toast in the homework-help room.
    virtual void showEndingNotice(const QString& text) = 0;
    virtual void beforeJoinGroup() {}
    virtual void afterJoinMicQueueSent() {}
    virtual void onGroupJoined() {}
    // The student waits in the queue (own row without an agree time).
    virtual void onWaiting() {}
    virtual void onJoinedMicQueue(bool ok, const QString& text) = 0;
    virtual void onAgreeMic(bool own) = 0;
    // The tutor ended the own microphone; the room has just closed.
    virtual void afterTutorEnded() {}
    virtual bool quietCloseMicFailure(const QString& text) const;
    virtual bool cameraOnForPush() const { return true; }
    virtual void onPushStatus(MsgType type, const QString& text);
    virtual bool checksDownloadedPicture() const { return true; }
    // After the clean-up of a confirmed leave.
    virtual void afterCleanup() {}

    // ---- For the rooms -------------------------------------------------------
    // Begins the visit the room's fields now name (flags, captions, chat, echo
    // connections, the group): at once, or, while the leave of the visit
    // before is on its way, from its answer. A visit entered meanwhile takes
    // the waiting one's place; nothing of that one ever began.
    void beginVisit();
    void send(NetMessage msg);
    void getMicQueue();
    void getWatchQueue();
    void getRoomInfo();
    void getMessage();
    // The room ends the visit itself: the student goes off air before anything
    // waits for him, is told why (when `tell`), then the window closes.
    void endVisit(const QString& notice, bool tell = true);
    // A visit still running when the next one is entered (another invitation
    // accepted) ends as the student's leave would, the window staying open:
    // called before the fields change, as its leave names its channel.
    void endRunningVisit();
    // Shows a modal box; false when the visit ended while it was open.
    bool showBox(const QString& text);
    // In the room and not yet cleaned up: replies and frames still count.
    bool visitAlive() const { return m_state == State::InRoom && !m_cleanedUp; }
    // Tells visits apart across a wait: each entry counts one up.
    int visitNumber() const { return m_visit; }
    void statusLine(MsgType type, const QString& text);

    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    Requests::Room m_room;
    QString m_channel;
    QString m_roomId;
    QString m_teacherName;
    QString m_teacherCameraAddress;
    QString m_documentAddress;
    QString m_pushAddress;
    bool m_inRoom = true;
    bool m_closingFlag = false;

private:
    enum class State { Closed, InRoom, Leaving };

    // One refresh of a queue on its way at a time: a burst of commands asks
    // once more when its reply is in, not once per command.
    struct QueueRefresh {
        bool onItsWay = false;
        bool again = false;
        // True when the request is to be sent now.
        bool ask();
        // The reply is in; true when someone asked meanwhile.
        bool answered();
    };

    // The room decides to close (a reply or a command): nothing more of this
    // visit is handled from here on.
    void closeRoom();
    void startVisit();
    // Each visit asks on a bridge of its own.
    void renewBridge();
    // Marks the visit as leaving before a box that precedes closeRoom.
    void beginLeaving();
    // In the room, or entered and waiting for its turn: a close asks first.
    bool asksBeforeClosing() const { return (m_state == State::InRoom && m_inRoom) || m_nextPending; }
    void buildWindow(const QString& title);
    QWidget* buildCentre();
    void connectWidgets();
    void connectReplies();
    void connectEcho();
    void dropEcho();
    void refuseVisit();
    void cleanUp();
    void stopMedia();
    void askLeave(const QString& question, const NetMessage& request);
    // The student has confirmed leaving: he goes off air at once, and the
    // answer decides the rest. The tutor's streams play on until then, as a
    // refusal keeps him in the room.
    void leave(const NetMessage& request);
    void startPush();
    // Each leave asks on a bridge of its own: whatever comes back on it (the
    // reply, its network error or time-out, a lost session) is this leave's
    // answer, and an answer to a leave the room has let go of changes nothing.
    void sendLeave(NetMessage request);
    // True when the answer is this room's to act on.
    bool isLeaveAnswer(Bridge* bridge);
    // The leave on its way has its answer. True when the room is done with
    // it: a visit entered meanwhile begins, whatever the answer said.
    bool takeLeaveAnswer();
    void on_leave_session_lost();
    void endVisitOnReply(bool quiet, const QString& text);
    // The student closes the room, or the room itself: after the clean-up the
    // window goes once the 500 ms are over, unless a visit began meanwhile.
    void closeAfterWait();
    void logRequest(const NetMessage& msg);
    void sendPicture();
    void viewPicture(const QString& url);

    Bridge* m_bridge;
    FileTransfer* m_fileTransfer;
    UICamera* m_camera = nullptr;
    UIIllustrate* m_illustrate = nullptr;
    UIChat* m_chat = nullptr;
    UIToolBar* m_toolBar = nullptr;
    VideoStack* m_centre = nullptr;
    std::vector<QMetaObject::Connection> m_echo;
    State m_state = State::Closed;
    int m_visit = 0;
    bool m_cleanedUp = false;
    // This visit's streams are stopped for its ending, which stops them once.
    bool m_offAir = false;
    // The leave on its way (its own bridge); only its answer may close the room now.
    Bridge* m_leave = nullptr;
    // The fields name a visit that begins once the leave on its way has its answer.
    bool m_nextPending = false;
    bool m_hideEmitted = false;
    bool m_closeRunning = false;
    // The close the room's own wait asks for: it goes ahead.
    bool m_closeDue = false;
    int m_closeVisit = 0;
    QTimer* m_closeWait;
    QueueRefresh m_micRefresh;
    QueueRefresh m_watchRefresh;
};
