/*
 * Runs one layer player inside a widget and turns its callbacks into Qt signals. startPlay hands
 * over the render window and starts the stream; the layer then calls onEventCallback on its own
 * thread, whose signals are queued to slots on the GUI thread, where logging, message boxes and
 * the stop after a failed connection happen. m_playing is the state shared by these steps: it
 * decides whether a resize reaches the layer and whether a connection failure is still worth
 * reporting.
 */
#include "MainWindow/LiveView/UILivePlayArea.h"

#include <QHash>
#include <QPointer>

#include "widgets/DialogMessage.h"
#include "LiveEvents.h"
#include "MainWindow/LiveView/LiveViewSupport.h"
#include "log/Logger.h"
#include "Utils/Session.h"

namespace {

// The events a player hands on to the GUI thread, with their log texts.
const QHash<int, QString>& playEventTexts()
{
    // Read from the layer's thread and the GUI thread alike; it is built once and stays constant,
    // so no lock is needed.
    static const QHash<int, QString> texts{
        {2001, QStringLiteral("已经连接服务器")},
        {2002, QStringLiteral("已经连接服务器，开始拉流")},
        {2004, QStringLiteral("视频播放开始")},
        {2006, QStringLiteral("视频播放结束")},
        {2007, QStringLiteral("视频播放loading")},
        {2101, QStringLiteral("当前视频帧解码失败")},
        {2102, QStringLiteral("当前音频帧解码失败")},
        {2103, QStringLiteral("络断连, 已启动自动重连 (自动重连连续失败超过三次会放弃)")},
        {2104, QStringLiteral("网络来包不稳：可能是下行带宽不足，或由于主播端出流不均匀")},
        {2105, QStringLiteral("当前视频播放出现卡顿（用户直观感受）")},
        {2106, QStringLiteral("硬解启动失败，采用软解")},
        {2107, QStringLiteral("当前视频帧不连续，可能丢帧")},
        {2108, QStringLiteral("当前流硬解第一个I帧失败，SDK自动切软解")},
        {3001, QStringLiteral("RTMP -DNS解析失败")},
        {3002, QStringLiteral("RTMP服务器连接失败")},
        {3003, QStringLiteral("RTMP服务器握手失败")},
        {3004, QStringLiteral("RTMP服务器主动断开")},
        {-2302, QStringLiteral("获取加速拉流地址失败")},
    };
    return texts;
}

} // namespace

UILivePlayArea::UILivePlayArea(int userData, const QString& failureText, const QString& logTag, QWidget* parent)
    : QWidget(parent),
      m_player(liveav::LivePlayer::create()),
      m_userData(userData),
      m_failureText(failureText),
      m_logTag(logTag)
{
    // The number travels as a pointer-sized value, not as an address; onEventCallback casts it
    // back and must not dereference it.
    m_player->setCallback(this, reinterpret_cast<void*>(intptr_t(m_userData)));
    connect(this, &UILivePlayArea::update_connection, this, &UILivePlayArea::on_update_connection);
    connect(this, &UILivePlayArea::update_event, this, &UILivePlayArea::on_update_event);
}

UILivePlayArea::~UILivePlayArea()
{
    // The layer stops drawing before the native window goes (QWidget's destructor).
    m_player->setCallback(nullptr, nullptr);
    // The callback is cleared before this stop, and the player is deleted last because the steps
    // before still use it.
    m_player->stopPlay();
    m_player->closeRenderFrame();
    delete m_player;
}

void UILivePlayArea::startPlay(const QString& url)
{
    emit sigStartLoad();
    QWidget* target = renderWindow();
    m_player->setRenderYMirror(false);
    m_player->setRenderMode(liveav::LiveRenderModeAdapt);
    // The frame is set before the stream starts, so the layer has a window to draw the first
    // picture into.
    m_player->setRenderFrame(nativeWindowOf(target), {0, 0, target->width(), target->height()});
    m_player->startPlay(url.toLocal8Bit().constData(), liveav::LivePlayTypeLive);
    // Set as soon as the start is requested, so isPlaying() does not mean that a picture is
    // already showing.
    m_playing = true;
    // From here the layer draws into the window; Qt's own painting would cover the picture.
    target->setUpdatesEnabled(false);
}

void UILivePlayArea::stopPlay(bool notify)
{
    // Receivers of sigStopPlay run while the stream is still up and isPlaying() is still true.
    if (notify)
        emit sigStopPlay();
    m_player->stopPlay();
    m_player->closeRenderFrame();
    QWidget* target = renderWindow();
    // Updates must be on again before repaint(), which does nothing while they are disabled; the
    // background then replaces the last picture.
    target->setUpdatesEnabled(true);
    target->repaint();
    m_playing = false;
}

void UILivePlayArea::setSpeakerVolume(int volume)
{
    // Negative volumes become 0 first, because the cast alone would turn -1 into 4294967295.
    m_player->setSpeakerVolume(unsigned(qMax(0, volume)));
}

void UILivePlayArea::updateRenderFrame()
{
    QWidget* target = renderWindow();
    // A stopped player needs no update, since startPlay passes the current size anyway.
    if (m_playing)
        m_player->setRenderFrame(nativeWindowOf(target), {0, 0, target->width(), target->height()});
}

void UILivePlayArea::chooseSpeaker()
{
    const int count = m_player->speakerDeviceCount();
    if (count == 0)
        DialogMessage::showMessage(QStringLiteral("没有检测到扬声器，请退出直播间重新检查设备(T0003)"),
                                   DialogMessage::OkButton);
    const int index = lastDeviceNamed(
        count, [this](int i, char* name) { m_player->speakerDeviceName(i, name); }, selectedSpeakerName);
    m_player->selectSpeakerDevice(index);
    m_player->setSpeakerVolume(keptVolume(m_player->speakerVolume()));
}

void UILivePlayArea::onEventCallback(int eventId, int paramCount, const char** paramKeys, const char** paramValues,
                                     void* userData)
{
    const int target = int(intptr_t(userData));
    if (target == m_userData && eventId != liveav::PlayEvt::NetStatus)
        logLiveEvent("player", eventId, paramCount, paramKeys, paramValues);
    // The table is asked first, so adding the Disconnected code to it would keep update_connection
    // from being emitted.
    if (playEventTexts().contains(eventId))
        emit update_event(eventId, QString::number(target), QString());
    else if (eventId == liveav::PlayEvt::Disconnected)
        emit update_connection(1, target);
}

void UILivePlayArea::on_update_event(int eventId, QString, QString)
{
    LOG_INFO(L"%s", W(QStringLiteral("LiveAv(PlayEvt(%1)_%2)：%3")
                          .arg(eventId)
                          .arg(m_logTag, playEventTexts().value(eventId)))
                        .c_str());
    // sigStartPlay answers the first frame, not the connection, and so closes the wait opened by
    // sigStartLoad.
    if (eventId == liveav::PlayEvt::FirstFrame)
        emit sigStartPlay();
}

void UILivePlayArea::on_update_connection(int status, int)
{
    // A failure that arrives after the stream was stopped (its room left, or
    // an earlier failure already reported) has nothing left to report.
    if (status != 1 || !m_playing)
        return;
    // The box runs a nested event loop in which this widget can be deleted, so members are touched
    // again only after the check.
    QPointer<UILivePlayArea> alive(this);
    DialogMessage::showMessage(m_failureText, DialogMessage::OkButton);
    // The room may have closed while the box was open.
    if (!alive)
        return;
    emit sigStopPlay();
    // Called with false because sigStopPlay has just gone out; true would emit it twice.
    stopPlay(false);
}
