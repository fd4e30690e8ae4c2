#pragma once
// How well the GUI thread keeps answering: a 10 ms timer runs while a test
// does its work, and the probe keeps the worst gap between two of its ticks.
// A window that answers within 100 ms shows gaps well below that; a thread
// held for seconds shows the whole hold as one gap.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace standin {

class LatencyProbe : public QObject {
public:
    LatencyProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_worstMs = qMax(m_worstMs, m_sinceTick.restart());
        });
    }
    void start()
    {
        m_worstMs = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    // The worst gap so far, the wait since the last tick included.
    qint64 worstGapMs() const { return qMax(m_worstMs, m_timer.isActive() ? m_sinceTick.elapsed() : 0); }
    qint64 stop()
    {
        const qint64 worst = worstGapMs();
        m_timer.stop();
        return worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_worstMs = 0;
};

} // namespace standin
