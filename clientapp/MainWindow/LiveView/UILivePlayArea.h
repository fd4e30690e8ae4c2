#pragma once
// What the live players of the rooms share: one layer player, drawn into a
// native window of the widget; start, stop, speaker choice, and the layer's
// events re-emitted as Qt signals that are handled on the GUI thread. A
// member names its user data, its render window, its connection-failure text
// and the tag of its log lines; UIRenderAreaPlay, UIIllustrate (and the
// listen-in player) derive from it.

#include <QWidget>

#include "LiveAv.h"

class UILivePlayArea : public QWidget, public liveav::LivePlayerCallback {
    Q_OBJECT
public:
    ~UILivePlayArea() override;

    void startPlay(const QString& url);
    // Emits sigStopPlay first when `notify` is set.
    void stopPlay(bool notify);
    void setSpeakerVolume(int volume);
    bool isPlaying() const { return m_playing; }

    // The layer's thread: log, then hand on as update_event / update_connection.
    void onEventCallback(int eventId, int paramCount, const char** paramKeys, const char** paramValues,
                         void* userData) override;

signals:
    void sigStartLoad();
    void sigStartPlay();
    void sigStopPlay();
    void update_connection(int status, int index);
    void update_event(int eventId, QString paramKey, QString paramValue);

public slots:
    void on_update_connection(int status, int index);
    void on_update_event(int eventId, QString paramKey, QString paramValue);

protected:
    // The member's number (also the layer's user data), its failure text and log tag.
    UILivePlayArea(int userData, const QString& failureText, const QString& logTag, QWidget* parent);

    // The widget the layer draws into (the widget itself unless a member says otherwise).
    virtual QWidget* renderWindow() { return this; }
    // Picks the configured speaker: the last device named `selectedSpeakerName`, else the first.
    void chooseSpeaker();
    // Hands the render window's current size to the layer while playing.
    void updateRenderFrame();
    liveav::LivePlayer* player() const { return m_player; }

private:
    liveav::LivePlayer* m_player;
    const int m_userData;
    const QString m_failureText;
    const QString m_logTag;
    bool m_playing = false;
};
