#pragma once
// How well the GUI thread keeps answering: a 10 ms timer runs while a test
// does its work, and the probe keeps the worst gap between two of its ticks.
// A window that answers within 100 ms shows gaps well below that; a thread
// held for seconds shows the whole hold as one gap.
//
// On a loaded machine (the suite runs several tests at once) the process also
// waits for a CPU now and then, which widens gaps without any fault of the
// code under test. heldMs() is therefore the worst stretch of this thread's
// own CPU time between two ticks: how long it worked without getting back to
// its events. A thread that waits without working (a blocking call) does not
// show there; the tests check such calls by their wall time.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The thread's own CPU time comes from the system clock of that name.
#include <time.h>

namespace standin {

class LatencyProbe : public QObject {
public:
    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_worstMs = m_heldMs = 0;
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_timer.start();
    }
    qint64 stop()
    {
        tick();
        m_timer.stop();
        return m_heldMs;
    }
    // The worst gap between two ticks, whatever caused it.
    qint64 worstGapMs() const { return m_worstMs; }
    // The most CPU time this thread spent between two ticks.
    qint64 heldMs() const { return m_heldMs; }

private:
    static qint64 threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    void tick()
    {
        const qint64 gap = m_sinceTick.restart();
        const qint64 cpu = threadCpuMs();
        m_worstMs = qMax(m_worstMs, gap);
        m_heldMs = qMax(m_heldMs, cpu - m_cpuAtTick);
        m_cpuAtTick = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_cpuAtTick = 0;
    qint64 m_worstMs = 0;
    qint64 m_heldMs = 0;
};

} // namespace standin
