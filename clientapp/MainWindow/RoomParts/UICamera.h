#pragma once
// The 260-pixel column on the left of the live rooms: the tutor's camera, a
// painted strip of two tabs over the microphone queue and the online
// students, and the student's own camera, with a name caption floating over
// each video. The rooms reach the players' and the pusher's devices and
// streams only through it.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/LiveView/MsgType.h"
#include "MainWindow/RoomParts/UIMicQueue.h"
#include "MainWindow/RoomParts/UISuperChild.h"
#include "MainWindow/RoomParts/VideoStack.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class UIRenderAreaPlay;
class UIRenderAreaPush;
class UIWatchQueue;

class UICamera : public QWidget {
    Q_OBJECT
public:
    enum Tab { MicTab = 0, WatchTab = 1 };

    // Reads the chosen devices (Perivo's "config/deviceCfg.ini") before it
    // builds anything; the captions are shown as soon as its window is.
    explicit UICamera(QWidget* parent = nullptr);
    ~UICamera() override;

    // Moves each caption to the top-left corner of its video, shows and
    // raises it (while the window is not on screen yet, once it is);
    // hideOverlays hides both.
    void placeOverlays();
    void hideOverlays();
    void setTeacherName(const QString& name); // caption: name + "老师"
    void setStudentName(const QString& name); // caption: name + "同学"

    void playTeacher(const QString& url);
    // Off (a voice-only help) never opens the camera: only the microphone goes out.
    void setCameraOn(bool on);
    void startPush(const QString& url);
    // Shows the pusher page and stops the student's push; the tutor's camera plays on.
    void stopPush();
    // Shows the player and the pusher pages, then stops the push and the play.
    void stopVideo();
    void setSpeakerVolume(int volume);
    void setMicVolume(int volume);
    // Applies the devices read at construction again.
    void refreshDevices();

    void setMicQueue(const std::vector<MicQueueRow>& rows);
    void setWatchQueue(const std::vector<WatchElement>& elements);

    bool cameraFlag() const { return m_cameraFlag; }
    int currentTab() const { return m_tab; }
    VideoStack* playerStack() const { return m_playerStack; }
    UIRenderAreaPlay* playerPage() const { return m_playerPage; }
    QWidget* loadingPage() const;
    QWidget* reloadPage() const;
    QPushButton* reloadButton() const;
    QStackedWidget* ownStack() const { return m_ownStack; }
    UIRenderAreaPush* pusherPage() const { return m_pusherPage; }
    QWidget* voiceOnlyPage() const { return m_voiceOnlyPage; }
    QStackedWidget* queueStack() const { return m_queueStack; }
    QScrollArea* queueScroll() const { return m_scroll; }
    UIMicQueue* micQueue() const { return m_micQueue; }
    UIWatchQueue* watchQueue() const { return m_watchQueue; }
    UISuperChild* teacherCaption() const { return m_teacherCaption.data(); }
    UISuperChild* studentCaption() const { return m_studentCaption.data(); }
    // The height of each video; the tab strip starts there.
    static constexpr int videoHeight = 194;
    static constexpr int tabWidth = 130;
    static constexpr int tabHeight = 35;

signals:
    void sigCloseMic();
    void sigCancelMic();
    void sigPushStatus(MsgType _type, QString _content);
    void sigLabelAndBtn(QString tipLabel, int netFlag);
    void sigCameraFlag(bool flag);

public slots:
    // The tutor's stream: loading, playing, stopped (the reload page).
    void startLoading();
    void stopLoading();
    void on_stop_play();
    // The pusher's status: with the camera off, progress shows the voice-only
    // picture and a stop or an error the pusher again; then it is passed on.
    void on_push_status(MsgType _type, QString _content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPlayerStack();
    void buildQueues();
    void buildOwnStack();
    // Both captions to their videos' corners, shown and raised with `show`.
    void placeCaptions(bool show);
    void placeCaption(UISuperChild* caption, QWidget* video, bool show);
    void raiseOverlays();
    void selectTab(int tab);
    bool onTabStrip(const QPoint& pos) const;

    VideoStack* m_playerStack = nullptr;
    UIRenderAreaPlay* m_playerPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStackedWidget* m_queueStack = nullptr;
    UIMicQueue* m_micQueue = nullptr;
    UIWatchQueue* m_watchQueue = nullptr;
    QStackedWidget* m_ownStack = nullptr;
    UIRenderAreaPush* m_pusherPage = nullptr;
    QWidget* m_voiceOnlyPage = nullptr;
    // Windows of the room: the room may go before the panel.
    QPointer<UISuperChild> m_teacherCaption;
    QPointer<UISuperChild> m_studentCaption;
    int m_tab = MicTab;
    bool m_cameraFlag = false;
    // The captions belong on screen (from construction and placeOverlays until hideOverlays).
    bool m_overlaysWanted = true;
};
