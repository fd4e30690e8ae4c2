/*
 * Runs a private PulseAudio daemon whose source reads raw samples from a named pipe, and feeds
 * that pipe silence or a sine tone. The constructor writes the daemon's start script into a
 * temporary directory, starts it, waits for its socket and pipe, and connects the pacing timer.
 * deliver() sets the values the timer's callback reads and starts it, while launchLine() describes
 * a GStreamer source that records from this daemon.
 */
#include "PipeMicrophone.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>

// The pipe is written without blocking: once nothing records from the source
// the daemon stops reading, and a full pipe must not stop the test.
#include <fcntl.h>
#include <unistd.h>

namespace standin {

namespace {
constexpr int kRate = 44100;
constexpr int kBytesPerSample = 2;  // s16le, mono
} // namespace

PipeMicrophone::PipeMicrophone()
{
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(dir + QStringLiteral("/default.pa"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral("load-module module-native-protocol-unix socket=%1/native auth-anonymous=1\n"
                                "load-module module-pipe-source source_name=kobalu_pipe_mic file=%1/mic "
                                "format=s16le rate=%2 channels=1\n")
                     .arg(dir)
                     .arg(kRate)
                     .toUtf8());
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing these at the temporary directory keeps the daemon apart from the user's own
    // PulseAudio state and runtime files.
    environment.insert(QStringLiteral("HOME"), dir);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), dir);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {"-n", "-F", config.fileName(), "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                    "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes", "--log-target=file:" + dir + "/pulse.log"});
    const auto ready = [&dir] {
        return QFileInfo::exists(dir + QStringLiteral("/native")) && QFileInfo::exists(dir + QStringLiteral("/mic"));
    };
    const QDeadlineTimer deadline(10000);
    // An early exit of the daemon ends the wait before the ten seconds are up. If it never gets
    // ready, the timer stays unconnected and deliver() produces no sound.
    while (!ready() && !deadline.hasExpired() && m_daemon.state() != QProcess::NotRunning)
        QThread::msleep(20);
    if (!ready())
        return;
    // A non-blocking open for writing fails on a pipe that has no reader, so it has to come after
    // the daemon's start.
    m_pipe = ::open(QFile::encodeName(dir + QStringLiteral("/mic")).constData(), O_WRONLY | O_NONBLOCK);
    QObject::connect(&m_pace, &QTimer::timeout, [this] {
        // Samples owed since deliver(), taken from the total elapsed time so that a late tick
        // catches up. With 10 ms of sound every 20 ms, 1000 ms give 500 ms of sound, or 22050
        // samples.
        const qint64 due = m_since.elapsed() * m_ms / m_everyMs * kRate / 1000;
        QByteArray sound((due - m_written) * kBytesPerSample, '\0');
        auto* samples = reinterpret_cast<qint16*>(sound.data());
        // The phase follows the absolute sample index, so the tone runs on smoothly between
        // buffers. At 0 Hz the loop is skipped and the zeroed buffer is silence.
        for (qint64 i = 0; m_toneHz && m_written + i < due; ++i)
            samples[i] = qint16(32767 / 3 * std::sin(2 * M_PI * m_toneHz * double(m_written + i) / kRate));
        // Advanced whether or not the write succeeds, so lost sound is not sent again later.
        m_written = due;
        if (!sound.isEmpty() && ::write(m_pipe, sound.constData(), size_t(sound.size())) < 0) {
            // Full: the sound is lost, as a microphone's nobody records.
        }
    });
}

PipeMicrophone::~PipeMicrophone()
{
    // Stopped before the pipe is closed, so that no tick writes to a closed descriptor.
    m_pace.stop();
    if (m_pipe >= 0)
        ::close(m_pipe);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
    m_daemon.waitForFinished(1000);
}

QString PipeMicrophone::launchLine() const
{
    return QStringLiteral("pulsesrc server=unix:%1/native device=kobalu_pipe_mic").arg(m_dir.path());
}

void PipeMicrophone::deliver(int ms, int everyMs, int toneHz)
{
    m_ms = ms;
    // Used as a divisor in the timer's callback, hence at least 1.
    m_everyMs = qMax(1, everyMs);
    m_toneHz = toneHz;
    // The count and the clock restart together, since the callback compares them; a new call
    // therefore owes nothing from the previous one.
    m_written = 0;
    m_since.start();
    m_pace.start(everyMs);
}

} // namespace standin
