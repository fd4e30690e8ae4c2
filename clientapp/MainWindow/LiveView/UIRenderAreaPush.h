#pragma once
// The student's own camera: previews it and pushes camera and microphone to
// the room's push address through a layer pusher. Reports push progress and
// failures (sigPushStatus), the camera's availability (sigCameraFlag) and
// the level of the upstream network (sigLabelAndBtn).

#include <QWidget>

#include "LiveAv.h"
#include "MainWindow/LiveView/MsgType.h"

class UIRenderAreaPush : public QWidget, public liveav::LivePusherCallback {
    Q_OBJECT
public:
    explicit UIRenderAreaPush(QWidget* parent = nullptr);
    ~UIRenderAreaPush() override;

    // The room's camera choice for this push: on starts the preview, off
    // (voice only) chooses the microphone alone and leaves the camera closed.
    void setCameraOn(bool on);
    void startPreview();
    // Chooses the microphone again ("Mic/name" of the device file).
    void refreshDevices();
    // 0 turns the microphone off; any other value turns it on at that volume.
    void setMicVolume(int volume);
    void startPush(const QString& url);
    // Stops capture, preview and push; always ends with sigPushStatus(1, "").
    void stopPush();

    void onEventCallback(int eventId, int paramCount, const char** paramKeys, const char** paramValues,
                         void* userData) override;

signals:
    void sigPushStatus(MsgType _type, QString _content);
    void update_connection(int status, int index);
    void update_event(int eventId, QString paramKey, QString paramValue);
    void sigLabelAndBtn(QString tipLabel, int netFlag);
    void sigCameraFlag(bool cameraFlag);

public slots:
    void on_update_connection(int status, int index);
    void on_update_event(int eventId, QString paramKey, QString paramValue);

private:
    void selectMic();
    int cameraIndex();
    void netSpeed(const QString& key, const QString& value);
    // Lets Qt paint the background again once no picture is drawn.
    void showBackground();

    liveav::LivePusher* m_pusher;
    quint16 m_netSpeedSum = 0;
};
