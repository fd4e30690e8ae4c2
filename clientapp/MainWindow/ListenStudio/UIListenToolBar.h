#pragma once
// The listen-in room's bar under the video: one speaker switch with its
// volume popup. A listener has no microphone or camera. The volume it
// reports (0 while switched off) goes to the room's player.

#include <QWidget>

class QPushButton;
class UISliderVolume;

class UIListenToolBar : public QWidget {
    Q_OBJECT
public:
    explicit UIListenToolBar(QWidget* parent = nullptr);

    QPushButton* speakerButton() const { return m_speakerButton; }
    UISliderVolume* volumePopup() const { return m_popup; }
    bool isMuted() const { return m_muted; }

signals:
    void sigSpeakerVolume(int volume);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void onSpeakerClicked();
    void onSpeakerVolume(int previous, int current);
    void setMuted(bool muted);
    void updateSpeakerStyle();

    QPushButton* m_speakerButton = nullptr;
    UISliderVolume* m_popup = nullptr;
    bool m_muted = false;
    int m_hideTimer = -1;
};
