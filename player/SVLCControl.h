#pragma once
#include <QByteArray>
#include <QWidget>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;

// The one place that talks to libvlc: one network stream rendered into the
// native window of a given widget. Polled by the player window; no libvlc
// events are used. Operations are virtual so tests can script the clock.
class SVLCControl : public QWidget {
    Q_OBJECT
public:
    SVLCControl(QWidget* videoWidget, QWidget* parent);
    ~SVLCControl() override;

    // Replaces the current stream (the old instance, media and player go first).
    // True when a player exists afterwards; playback does not start here.
    virtual bool openUrl(const QString& url);
    virtual void play();
    virtual void pause();
    virtual bool isEnded();
    virtual qint64 getTime();
    virtual qint64 getLength();
    virtual void setTime(qint64 ms);
    virtual void setPosition(float fraction);
    virtual void setVolume(int volume);
    void release();

    bool hasPlayer() const { return m_player != nullptr; }
    bool isPlaying() const;
    // The location libvlc was given for the current media; empty without media.
    QByteArray mrl() const;
    // The volume last accepted by the current player; -1 before any.
    int volume() const { return m_volume; }

private:
    QWidget* m_videoWidget = nullptr;
    libvlc_instance_t* m_instance = nullptr;
    libvlc_media_t* m_media = nullptr;
    libvlc_media_player_t* m_player = nullptr;
    int m_volume = -1;
};
