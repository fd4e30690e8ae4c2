#pragma once
// A stream as a tutor's encoder publishes it: ffmpeg encoding its own test
// sources (lavfi: a moving picture, a tone) in real time, to an RTMP address
// or, as an HTTP-FLV server of one viewer, at an http address. Stopped when
// the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace standin {

class FfmpegPublisher {
public:
    // `picture`: a testsrc2 size and rate with the H.264 options, e.g.
    // {"640x480", 15, "-profile:v baseline -g 30"}; no size: no picture.
    struct Picture {
        QString size;
        int fps = 15;
        QString options;
    };
    // `sound`: a tone of `frequency` Hz with the codec options, e.g.
    // {1000, "-c:a aac -ar 44100 -ac 1"}; frequency 0: no sound.
    struct Sound {
        int frequency = 0;
        QString options;
    };

    FfmpegPublisher(const Picture& picture, const Sound& sound, const QString& target)
    {
        QStringList inputs;
        QStringList outputs;
        if (!picture.size.isEmpty()) {
            inputs << "-f" << "lavfi" << "-i"
                   << QStringLiteral("testsrc2=size=%1:rate=%2").arg(picture.size).arg(picture.fps);
            outputs << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p"
                    << picture.options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (sound.frequency > 0) {
            inputs << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(sound.frequency);
            outputs << sound.options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        if (target.startsWith(QLatin1String("http")))
            outputs << "-listen" << "1";
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-re"}
                                                      + inputs + outputs + QStringList{"-f", "flv", target});
    }
    ~FfmpegPublisher() { stop(); }
    FfmpegPublisher(const FfmpegPublisher&) = delete;
    FfmpegPublisher& operator=(const FfmpegPublisher&) = delete;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // As an encoder that is closed: it ends its stream and leaves.
    void stop()
    {
        if (!isRunning())
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QProcess m_process;
};

} // namespace standin
