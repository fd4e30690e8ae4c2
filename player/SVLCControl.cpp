#include "SVLCControl.h"

#include <QElapsedTimer>
#include <QThread>
#include <vlc/vlc.h>
#include <vector>

namespace {

// libvlc's value for a media that has played to its end (libvlc_Ended).
constexpr int kStateEnded = 6;
// Upper bound for the synchronous parse, so a stuck parser cannot freeze the window.
constexpr int kParseWaitMs = 5000;

libvlc_instance_t* newInstance()
{
    // Tests and headless runs pick their outputs (for example a dummy audio
    // output) here; a normal start leaves every choice to libvlc.
    const QByteArray extra = qgetenv("CINARO_VLC_ARGS").simplified();
    if (extra.isEmpty())
        return libvlc_new(0, nullptr);
    const QList<QByteArray> parts = extra.split(' ');
    std::vector<const char*> argv;
    argv.reserve(parts.size());
    for (const QByteArray& p : parts)
        argv.push_back(p.constData());
    return libvlc_new(static_cast<int>(argv.size()), argv.data());
}

} // namespace

SVLCControl::SVLCControl(QWidget* videoWidget, QWidget* parent)
    : QWidget(parent)
    , m_videoWidget(videoWidget)
{
    // A child of the window outside any layout: shown, it would cover a corner of the video.
    hide();
}

SVLCControl::~SVLCControl()
{
    release();
}

bool SVLCControl::openUrl(const QString& url)
{
    if (m_instance)
        release();

    m_instance = newInstance();
    if (!m_instance)
        return false;

    QString location = url;
    location.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray encoded = location.toUtf8();

    m_media = libvlc_media_new_location(m_instance, encoded.constData());
    if (!m_media) {
        release();
        return false;
    }
    m_player = libvlc_media_player_new_from_media(m_media);
    if (!m_player) {
        release();
        return false;
    }

    // The caller waits for the parse, as the window expects the media ready afterwards.
    if (libvlc_media_parse_with_options(m_media, libvlc_media_parse_local, -1) == 0) {
        QElapsedTimer waited;
        waited.start();
        while (libvlc_media_get_parsed_status(m_media) == 0 && waited.elapsed() < kParseWaitMs)
            QThread::msleep(5);
    }

    if (m_videoWidget)
        libvlc_media_player_set_xwindow(m_player, static_cast<uint32_t>(m_videoWidget->winId()));
    return true;
}

void SVLCControl::play()
{
    if (!m_player)
        return;
    // An ended media must be stopped first, or play() would do nothing.
    if (m_media && libvlc_media_get_state(m_media) == kStateEnded)
        libvlc_media_player_stop(m_player);
    libvlc_media_player_play(m_player);
}

void SVLCControl::pause()
{
    if (!m_player)
        return;
    if (libvlc_media_player_is_playing(m_player))
        libvlc_media_player_set_pause(m_player, 1);
}

bool SVLCControl::isEnded()
{
    if (!m_player || !m_media)
        return false;
    return libvlc_media_get_state(m_media) == kStateEnded;
}

qint64 SVLCControl::getTime()
{
    if (!m_player)
        return 0;
    // libvlc answers -1 while no input runs.
    return qMax<qint64>(0, libvlc_media_player_get_time(m_player));
}

qint64 SVLCControl::getLength()
{
    if (!m_player)
        return 0;
    return qMax<qint64>(0, libvlc_media_player_get_length(m_player));
}

void SVLCControl::setTime(qint64 ms)
{
    if (m_player)
        libvlc_media_player_set_time(m_player, ms);
}

void SVLCControl::setPosition(float fraction)
{
    if (m_player)
        libvlc_media_player_set_position(m_player, fraction);
}

void SVLCControl::setVolume(int volume)
{
    if (!m_player)
        return;
    libvlc_audio_set_volume(m_player, volume);
    m_volume = volume;
}

void SVLCControl::release()
{
    if (m_media) {
        libvlc_media_release(m_media);
        m_media = nullptr;
    }
    if (m_player) {
        libvlc_media_player_pause(m_player);
        libvlc_media_player_stop(m_player);
        libvlc_media_player_release(m_player);
        m_player = nullptr;
    }
    if (m_instance) {
        libvlc_release(m_instance);
        m_instance = nullptr;
    }
    m_volume = -1;
}

bool SVLCControl::isPlaying() const
{
    return m_player && libvlc_media_player_is_playing(m_player);
}

QByteArray SVLCControl::mrl() const
{
    if (!m_media)
        return QByteArray();
    char* raw = libvlc_media_get_mrl(m_media);
    const QByteArray out(raw ? raw : "");
    libvlc_free(raw);
    return out;
}
