#pragma once
// The most resident memory this process has held, as the kernel records it.
// The record can be started afresh, so that a step of a test sees its own
// peak and not one left by an earlier step.

#include <QFile>

namespace standin {

// A value of /proc/self/status in bytes ("VmHWM" the peak, "VmRSS" now); 0 when unknown.
inline qint64 memoryStatus(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

inline qint64 peakMemory()
{
    return memoryStatus("VmHWM");
}

// Lowers the recorded peak to the memory held now (Linux 4.0 and later).
inline bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// How far the peak rose above the memory held when it was last reset.
class PeakSinceReset {
public:
    PeakSinceReset()
        : m_reset(resetPeakMemory())
        , m_base(m_reset ? memoryStatus("VmRSS") : peakMemory())
    {
    }
    qint64 grownBy() const { return peakMemory() - m_base; }
    bool wasReset() const { return m_reset; }

private:
    bool m_reset;
    qint64 m_base;
};

} // namespace standin
