/*
 * Lists the sound server's devices and reads or changes its defaults through blocking calls to
 * PulseAudio. Each call of PulseAudioDevices builds a PulseSession on its stack, which connects
 * and drives a main loop of its own. Calls that need more than the connection then start one
 * operation and hand it to wait(), which runs that loop until the reply is in. The callbacks
 * therefore run on the calling thread, inside wait(), and write into locals of the waiting method.
 * Connecting and waiting share one time budget, so ready() has to be checked before context() is
 * used.
 */
#include "AudioDevices.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <QElapsedTimer>

namespace platform {
namespace {

// One short-lived connection per call: the device check asks rarely, and a
// fresh connection always sees the server's current state.
class PulseSession {
public:
    // The budget starts here and is not renewed: if connecting takes 2000 of the 3000 ms, wait()
    // has about 1000 ms left. Every early return leaves m_ready false, and the destructor releases
    // whatever was created.
    explicit PulseSession(int timeoutMs = 3000) : m_timeoutMs(timeoutMs)
    {
        m_timer.start();
        m_loop = pa_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Perivo");
        if (!m_context)
            return;
        // The server comes from PULSE_SERVER or the usual places; starting a
        // daemon of our own would only hide a missing one.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        // The connection only makes progress while the loop runs, so each pass is followed by a
        // look at the state. A failed or terminated context ends the wait before the time is up.
        while (step()) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                m_ready = true;
                return;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                return;
        }
    }

    ~PulseSession()
    {
        // The context works through the loop's API, so it has to go before the loop does.
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    bool ready() const { return m_ready; }
    pa_context* context() const { return m_context; }

    // Runs the loop until the operation is done; false on time-out or a lost connection.
    bool wait(pa_operation* op)
    {
        // PulseAudio returns null for an operation it could not start; accepting that here lets
        // callers pass the result on unchecked.
        if (!op)
            return false;
        bool done = false;
        while (step()) {
            if (pa_operation_get_state(op) != PA_OPERATION_RUNNING) {
                // A cancelled operation has stopped running too, but only a completed one counts.
                done = pa_operation_get_state(op) == PA_OPERATION_DONE;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
                break;
        }
        // Cancelling keeps the callback from running later, for example during the disconnect,
        // with a pointer to a local that is gone.
        if (!done)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return done;
    }

private:
    // One bounded pass of the main loop; false once the time is up.
    bool step()
    {
        const qint64 left = m_timeoutMs - m_timer.elapsed();
        if (left <= 0)
            return false;
        // Microseconds, at most 50 ms a pass: with 3000 ms left the slice is 50000, with 20 ms
        // left it is 20000. The callers thus get to check states and time even when the server is
        // silent.
        const pa_usec_t slice = static_cast<pa_usec_t>(qMin<qint64>(left, 50)) * 1000;
        if (pa_mainloop_prepare(m_loop, static_cast<int>(slice)) < 0)
            return false;
        if (pa_mainloop_poll(m_loop) < 0)
            return false;
        return pa_mainloop_dispatch(m_loop) >= 0;
    }

    int m_timeoutMs;
    QElapsedTimer m_timer;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
};

struct ListResult {
    QList<AudioDevice> devices;
};

void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    // The list ends with a call that has eol set and no info; an error is reported in the same
    // way.
    if (eol || !info)
        return;
    auto* result = static_cast<ListResult*>(userdata);
    result->devices.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description)});
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    if (eol || !info)
        return;
    // A real input has no sink here; a monitor carries the index of the sink it listens to.
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    auto* result = static_cast<ListResult*>(userdata);
    result->devices.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description)});
}

struct ServerDefaults {
    QString sink;
    QString source;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    if (!info)
        return;
    auto* defaults = static_cast<ServerDefaults*>(userdata);
    // The server may have no default; the string then stays null.
    if (info->default_sink_name)
        defaults->sink = QString::fromUtf8(info->default_sink_name);
    if (info->default_source_name)
        defaults->source = QString::fromUtf8(info->default_source_name);
}

// A completed operation only means that the server answered; whether it agreed is in this flag.
void onSuccess(pa_context*, int success, void* userdata)
{
    *static_cast<bool*>(userdata) = success != 0;
}

class PulseAudioDevices : public AudioDevices {
public:
    bool available() override
    {
        PulseSession session;
        return session.ready();
    }

    QList<AudioDevice> devices(AudioFlow flow) override
    {
        PulseSession session;
        ListResult result;
        if (!session.ready())
            return {};
        pa_operation* op = flow == AudioFlow::Playback
            ? pa_context_get_sink_info_list(session.context(), onSink, &result)
            : pa_context_get_source_info_list(session.context(), onSource, &result);
        // A list cut short by a time-out is dropped, not returned in part.
        if (!session.wait(op))
            return {};
        return result.devices;
    }

    QString defaultDevice(AudioFlow flow) override
    {
        PulseSession session;
        ServerDefaults defaults;
        if (!session.ready())
            return {};
        if (!session.wait(pa_context_get_server_info(session.context(), onServerInfo, &defaults)))
            return {};
        return flow == AudioFlow::Playback ? defaults.sink : defaults.source;
    }

    bool setDefaultDevice(AudioFlow flow, const QString& name) override
    {
        PulseSession session;
        if (!session.ready() || name.isEmpty())
            return false;
        const QByteArray utf8 = name.toUtf8();
        bool success = false;
        pa_operation* op = flow == AudioFlow::Playback
            ? pa_context_set_default_sink(session.context(), utf8.constData(), onSuccess, &success)
            : pa_context_set_default_source(session.context(), utf8.constData(), onSuccess, &success);
        // wait() has to come first: success is written while it runs.
        return session.wait(op) && success;
    }
};

// Not owned; null selects the real devices.
AudioDevices* g_replacement = nullptr;

} // namespace

AudioDevices& AudioDevices::instance()
{
    if (g_replacement)
        return *g_replacement;
    static PulseAudioDevices real;
    return real;
}

#ifdef KOBALU_TEST_HOOKS
void AudioDevices::setInstance(AudioDevices* replacement)
{
    g_replacement = replacement;
}
#endif

} // namespace platform
