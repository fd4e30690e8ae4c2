#pragma once
// The 48-pixel bar along the bottom of the live rooms: network quality, the
// speaker and microphone switches with their volume popups, and the push
// status line. It holds no room logic: the room feeds it the push status, the
// network quality and the camera state, and takes the volumes it reports
// (0 means switched off) to the camera panel.

#include <QEvent>
#include <QWidget>

#include "MainWindow/LiveView/MsgType.h"

class NetStatusUi;
class QLabel;
class QPushButton;
class UISliderVolume;

class UIToolBar : public QWidget {
    Q_OBJECT
public:
    explicit UIToolBar(QWidget* parent = nullptr);

    void setStatusText(const MsgType& type, const QString& text);
    // An empty text with the flag 1 resets the icon and clears the text;
    // anything else shows the icon of that flag ("netspeed_0" .. "netspeed_5").
    void setNetSpeed(const QString& text, int flag);
    void showStatusPopup(bool show);

    NetStatusUi* statusPopup() const { return m_statusPopup; }
    QPushButton* netButton() const { return m_netButton; }
    QLabel* netText() const { return m_netText; }
    QPushButton* speakerButton() const { return m_speaker.button; }
    QPushButton* micButton() const { return m_mic.button; }
    QPushButton* cameraButton() const { return m_cameraButton; }
    QLabel* statusLabel() const { return m_statusLabel; }
    UISliderVolume* speakerSlider() const { return m_speaker.slider; }
    UISliderVolume* micSlider() const { return m_mic.slider; }
    bool isSpeakerOff() const { return m_speaker.off; }
    bool isMicOff() const { return m_mic.off; }

public slots:
    // Every camera switch pops the status up.
    void setCameraFlag(bool flag);

signals:
    void sigSpeakerVolume(int volume);
    void sigMicVolume(int volume);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The speaker or the microphone: its button, volume popup, hover timer
    // and switched-off state.
    struct Device {
        QPushButton* button = nullptr;
        UISliderVolume* slider = nullptr;
        QString tip;
        int timer = 0;
        bool off = false;
    };

    void buildDevice(Device& device, int kind, const char* name, const QString& tip);
    bool deviceHover(Device& device, QEvent::Type type);
    void toggleDevice(Device& device);
    void sliderMoved(Device& device, int previous, int current);
    void setDeviceOff(Device& device, bool off);
    void emitVolume(const Device& device, int volume);
    void applyLooks();
    void fillAndShowPopup();
    void placePopup();
    QPoint popupAnchor() const;

    NetStatusUi* m_statusPopup = nullptr;
    QPushButton* m_netButton = nullptr;
    QLabel* m_netText = nullptr;
    Device m_speaker;
    Device m_mic;
    QPushButton* m_cameraButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    bool m_cameraFlag = true;
    bool m_cameraOff = false;
};
