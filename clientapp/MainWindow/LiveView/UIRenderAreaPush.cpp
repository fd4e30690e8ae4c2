/*
 * Drives one layer pusher that previews the camera in this widget and sends camera and microphone
 * to an address. setCameraOn prepares the devices, startPush begins sending, and stopPush ends
 * both and restores the background. Layer events arrive in onEventCallback and pass as signals to
 * the slots here, which report status, camera availability and network level or open message
 * boxes. Qt painting is switched off while the layer draws and on again when the picture is gone,
 * so each path that ends the picture goes through showBackground.
 */
#include "MainWindow/LiveView/UIRenderAreaPush.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <vector>

#include "widgets/DialogMessage.h"
#include "MainWindow/LiveView/LiveViewSupport.h"
#include "LiveEvents.h"
#include "log/Logger.h"
#include "Utils/Session.h"

namespace {

constexpr int kUserData = 1;
// How long the boxes for camera removal (1009) and return (1010) stay open; the other boxes here
// have no time limit.
constexpr int kCameraBoxMs = 3000;

// The events the pusher hands on to the GUI thread, with their log texts.
const QHash<int, QString>& pushEventTexts()
{
    static const QHash<int, QString> texts{
        {1001, QStringLiteral("已经连接推流服务器")},
        {1002, QStringLiteral("已经与服务器握手完毕,开始推流")},
        {1003, QStringLiteral("打开摄像头成功")},
        {1009, QStringLiteral("摄像头设备已被移出")},
        {1010, QStringLiteral("摄像头设备重新可用")},
        {1011, QStringLiteral("关闭摄像头完成")},
        {1101, QStringLiteral("网络状况不佳：上行带宽太小，上传数据受阻")},
        {1102, QStringLiteral("网络断连, 已启动自动重连 (自动重连连续失败超过三次会放弃)")},
        {1103, QStringLiteral("硬编码启动失败，采用软编码")},
        {1104, QStringLiteral("视频编码失败,非致命错,内部会重启编码器")},
        {1105, QStringLiteral("视频编码码率异常，警告")},
        {1106, QStringLiteral("视频编码码率异常，警告")},
        {3001, QStringLiteral("RTMP -DNS解析失败")},
        {3002, QStringLiteral("RTMP服务器连接失败")},
        {3003, QStringLiteral("RTMP服务器握手失败")},
        {3004, QStringLiteral("RTMP服务器主动断开，请检查推流地址的合法性或防盗链有效期")},
        {3005, QStringLiteral("超过30s没有数据发送，主动断开连接")},
        {-1301, QStringLiteral("打开摄像头失败")},
        {-1302, QStringLiteral("打开麦克风失败")},
        {-1303, QStringLiteral("视频编码失败")},
        {-1304, QStringLiteral("音频编码失败")},
        {-1305, QStringLiteral("不支持的视频分辨率")},
        {-1306, QStringLiteral("不支持的音频采样率")},
        {-1308, QStringLiteral("摄像头正在被占用中，可尝试打开其他摄像头（PC版SDK专用）")},
    };
    return texts;
}

} // namespace

UIRenderAreaPush::UIRenderAreaPush(QWidget* parent) : QWidget(parent), m_pusher(liveav::LivePusher::create())
{
    // Registering the type by name lets sigPushStatus carry it through queued connections.
    qRegisterMetaType<MsgType>("MsgType");
    // The size is fixed before setCameraBackground, which scales its picture to the widget's
    // current size.
    setFixedSize(260, 194);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);
    setCameraBackground(this);
    m_pusher->setCallback(this, reinterpret_cast<void*>(intptr_t(kUserData)));
    connect(this, &UIRenderAreaPush::update_connection, this, &UIRenderAreaPush::on_update_connection);
    connect(this, &UIRenderAreaPush::update_event, this, &UIRenderAreaPush::on_update_event);
}

UIRenderAreaPush::~UIRenderAreaPush()
{
    // The layer stops drawing before the native window goes (QWidget's destructor).
    m_pusher->setCallback(nullptr, nullptr);
    // The stop calls are repeated here instead of using stopPush(), which would also repaint and
    // emit sigPushStatus from a widget being destroyed.
    m_pusher->stopAudioCapture();
    m_pusher->stopPreview();
    m_pusher->stopPush();
    delete m_pusher;
}

void UIRenderAreaPush::setCameraOn(bool on)
{
    // A voice-only help never opens the camera: the push then carries the
    // microphone and no picture of the student.
    if (on)
        startPreview();
    else
        selectMic();
}

void UIRenderAreaPush::startPreview()
{
    // Quality, frame rate, mirroring and render mode are all set before the preview starts.
    m_pusher->setVideoQualityParamPreset(liveav::LiveVideoPresetStandard, liveav::LiveVideoRatio4x3);
    m_pusher->setVideoFPS(15);
    m_pusher->setRenderYMirror(false);
    m_pusher->setOutputYMirror(false);
    m_pusher->setRenderMode(liveav::LiveRenderModeAdapt);
    selectMic();
    const int camera = cameraIndex();
    m_pusher->startPreview(nativeWindowOf(this), {0, 0, width(), height()}, camera);
    // The layer now draws into this window, so Qt must not paint the background over the picture.
    setUpdatesEnabled(false);
}

void UIRenderAreaPush::refreshDevices()
{
    // Only the microphone is chosen again; a running preview keeps its camera.
    selectMic();
}

void UIRenderAreaPush::selectMic()
{
    const int count = m_pusher->micDeviceCount();
    // With no microphone the user is told and the selection and volume stay untouched; the caller
    // carries on, so a preview still starts.
    if (count == 0) {
        DialogMessage::showMessage(QStringLiteral("没有检测到麦克风，请退出直播间重新检查设备(T0003)"),
                                   DialogMessage::OkButton);
        return;
    }
    const int index = lastDeviceNamed(
        count, [this](int i, char* name) { m_pusher->micDeviceName(i, name); }, selectedMicName);
    m_pusher->selectMicDevice(index);
    // The volume is read back after the selection and written again, with a reading above 65535
    // replaced by 32767.
    m_pusher->setMicVolume(keptVolume(m_pusher->micVolume()));
}

int UIRenderAreaPush::cameraIndex()
{
    // The first call passes no buffers and only asks for the count; the second one fills the
    // names.
    const int count = liveav::LivePusher::enumCameras(nullptr, 0);
    if (count <= 0)
        return 0;
    // The buffers own the memory and names only points into it, so buffers must not be resized or
    // dropped before the comparison below. They start zero-filled, so a short name ends in a zero.
    std::vector<std::vector<wchar_t>> buffers(size_t(count), std::vector<wchar_t>(liveav::kCameraNameChars, 0));
    std::vector<wchar_t*> names;
    for (auto& buffer : buffers)
        names.push_back(buffer.data());
    const int filled = liveav::LivePusher::enumCameras(names.data(), count);
    // As with the other devices, the last camera with the wanted name wins and index 0 stands in
    // when none matches.
    int index = 0;
    for (int i = 0; i < filled; ++i)
        if (QString::fromWCharArray(names[size_t(i)]) == selectedCameraName)
            index = i;
    return index;
}

void UIRenderAreaPush::setMicVolume(int volume)
{
    // Zero switches the microphone off instead of setting a level, so the pusher's last volume is
    // not overwritten.
    if (volume == 0) {
        m_pusher->enableMic(false);
        return;
    }
    m_pusher->enableMic(true);
    // qMax comes before the cast, which would otherwise turn a negative number into a huge volume.
    m_pusher->setMicVolume(unsigned(qMax(0, volume)));
}

void UIRenderAreaPush::startPush(const QString& url)
{
    m_pusher->startPush(url.toLocal8Bit().constData());
    m_pusher->startAudioCapture(liveav::LiveAudioSourceMicrophone);
    m_pusher->closeSystemVoiceInput();
}

void UIRenderAreaPush::stopPush()
{
    m_pusher->stopAudioCapture();
    m_pusher->stopPreview();
    m_pusher->stopPush();
    showBackground();
    // Sent last, so receivers hear of the stop once the pusher is stopped and the background is
    // back.
    emit sigPushStatus(MsgPushStopped, QString());
}

void UIRenderAreaPush::showBackground()
{
    setUpdatesEnabled(true);
    // Has no effect while updates are disabled, hence the order of these two lines.
    repaint();
}

void UIRenderAreaPush::onEventCallback(int eventId, int paramCount, const char** paramKeys,
                                       const char** paramValues, void* userData)
{
    const int target = int(intptr_t(userData));
    if (target == kUserData && eventId != liveav::PushEvt::NetStatus)
        logLiveEvent("pusher", eventId, paramCount, paramKeys, paramValues);
    // Codes in the table take this branch first; a code added there no longer reaches the
    // Disconnected or NetStatus branches below.
    if (pushEventTexts().contains(eventId)) {
        emit update_event(eventId, QString::number(target), QString());
    } else if (eventId == liveav::PushEvt::Disconnected) {
        emit update_connection(2, target);
    } else if (eventId == liveav::PushEvt::NetStatus && target == kUserData) {
        // Each parameter becomes a signal of its own, so netSpeed sees one key and value at a time
        // and picks out the one it needs.
        for (int i = 0; i < paramCount; ++i)
            emit update_event(eventId, QString::fromUtf8(paramKeys[i]), QString::fromUtf8(paramValues[i]));
    }
}

void UIRenderAreaPush::on_update_event(int eventId, QString paramKey, QString paramValue)
{
    // Several cases open a box, whose nested event loop may delete this widget; members are used
    // afterwards only if alive still holds.
    QPointer<UIRenderAreaPush> alive(this);
    const QString text = pushEventTexts().value(eventId);
    switch (eventId) {
    case 1001:
        emit sigPushStatus(MsgProgress, text);
        break;
    case 1002:
        emit sigPushStatus(MsgProgress, QStringLiteral("连接成功"));
        break;
    case 1009:
        // The flag goes out before the box, so receivers learn of the lost camera at once and not
        // when the box closes.
        emit sigCameraFlag(false);
        DialogMessage::showTimedMessage(text, DialogMessage::OkButton, kCameraBoxMs);
        if (alive)
            showBackground();
        break;
    case 1010:
        emit sigCameraFlag(true);
        DialogMessage::showTimedMessage(text, DialogMessage::OkButton, kCameraBoxMs);
        if (alive)
            setUpdatesEnabled(false);
        break;
    case -1301:
    case -1302:
        DialogMessage::showMessage(text, DialogMessage::OkButton);
        break;
    case -1308:
        emit sigCameraFlag(false);
        // This box tells the user what to do, while the log line below keeps the table's text.
        DialogMessage::showMessage(QStringLiteral("摄像头正在被占用！请先关闭被占用的设备，然后重新进入直播间。"),
                                   DialogMessage::OkButton);
        if (alive)
            showBackground();
        break;
    case liveav::PushEvt::NetStatus:
        netSpeed(paramKey, paramValue);
        break;
    default:
        break;
    }
    // The room may have closed while a box was open; the log line needs nothing of it.
    LOG_INFO(L"%s", W(QStringLiteral("LiveAv(PushEvt(%1)_StudentHead)：%2").arg(eventId).arg(text)).c_str());
}

void UIRenderAreaPush::netSpeed(const QString& key, const QString& value)
{
    if (key != QLatin1String("NET_SPEED"))
        return;
    // Unreadable text counts as 0; the sum keeps 16 bits.
    m_netSpeedSum = quint16(m_netSpeedSum + quint16(value.toLongLong()));
    if (m_netSpeedSum == 0)
        emit sigLabelAndBtn(QStringLiteral("无服务"), 0);
    // A report of 300 gives q = 100 and level 5, 150 gives 50 and level 3, 3 gives 1 and level 2.
    // For 1 or 2, q is 0 and no signal is sent, so the shown level stays.
    const int q = m_netSpeedSum / 3;
    if (q >= 100)
        emit sigLabelAndBtn(QStringLiteral("良好"), 5);
    else if (q >= 50)
        emit sigLabelAndBtn(QStringLiteral("一般"), 3);
    else if (q >= 1)
        emit sigLabelAndBtn(QStringLiteral("较差"), 2);
    // Cleared on every call that gets this far, so each NET_SPEED report is judged by itself.
    m_netSpeedSum = 0;
}

void UIRenderAreaPush::on_update_connection(int status, int)
{
    // 2 is the status onEventCallback sends for a lost push connection.
    if (status != 2)
        return;
    const QString text = QStringLiteral("摄像头推流连接失败!");
    // The error is reported before the box blocks; stopPush later adds MsgPushStopped, so
    // receivers get the error first and the stop second.
    emit sigPushStatus(MsgError, text);
    QPointer<UIRenderAreaPush> alive(this);
    DialogMessage::showMessage(text, DialogMessage::OkButton);
    if (alive)
        stopPush();
}
