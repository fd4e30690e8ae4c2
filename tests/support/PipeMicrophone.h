#pragma once
// A microphone whose pace the test sets: a PulseAudio daemon of its own (not
// the suite's shared one) with one source that plays what the test writes
// into its pipe, 44.1 kHz mono: silence, or a tone. Like a real microphone, the source is what
// the capturing pipeline's clock follows; fed too slowly, that clock lags.
// A pusher captures it through its launch line (liveav::setMicrophoneStandIn).

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace standin {

class PipeMicrophone {
public:
    PipeMicrophone();
    ~PipeMicrophone();
    PipeMicrophone(const PipeMicrophone&) = delete;
    PipeMicrophone& operator=(const PipeMicrophone&) = delete;

    bool isUp() const { return m_pipe >= 0; }
    // "pulsesrc" of this microphone, for liveav::setMicrophoneStandIn.
    QString launchLine() const;
    // From now on, every `everyMs` hand over `ms` of silence, or of a tone of
    // `toneHz` at a third of full scale: 100 and 100 is a microphone that
    // keeps pace in tenths of a second, 10 and 100 one ten times too slow.
    // The pace is kept against the time passed, not the timer's ticks.
    void deliver(int ms, int everyMs, int toneHz = 0);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    int m_pipe = -1;
    QTimer m_pace;
    QElapsedTimer m_since;
    qint64 m_written = 0;  // samples
    int m_ms = 0;
    int m_everyMs = 1;
    int m_toneHz = 0;
};

} // namespace standin
