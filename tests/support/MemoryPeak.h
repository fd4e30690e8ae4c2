#pragma once
// The most resident memory a process has held, as the kernel records it: this
// process, or another one of the same user (the web engine's renderer, say).
// The record can be started afresh, so that a step of a test sees its own
// peak and not one left by an earlier step.

#include <QFile>

namespace standin {

namespace detail {
inline QString procFile(qint64 pid, const char* name)
{
    return pid > 0 ? QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name))
                   : QStringLiteral("/proc/self/%1").arg(QLatin1String(name));
}
} // namespace detail

// A value of /proc/<pid>/status in bytes ("VmHWM" the peak, "VmRSS" now); 0
// when unknown. A pid of 0 is this process.
inline qint64 memoryStatus(const QByteArray& key, qint64 pid = 0)
{
    QFile status(detail::procFile(pid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

inline qint64 peakMemory(qint64 pid = 0)
{
    return memoryStatus("VmHWM", pid);
}

// Lowers the recorded peak to the memory held now (Linux 4.0 and later).
inline bool resetPeakMemory(qint64 pid = 0)
{
    QFile refs(detail::procFile(pid, "clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// How far the peak rose above the memory held when it was last reset.
class PeakSinceReset {
public:
    explicit PeakSinceReset(qint64 pid = 0)
        : m_pid(pid)
        , m_reset(resetPeakMemory(pid))
        , m_base(m_reset ? memoryStatus("VmRSS", pid) : peakMemory(pid))
    {
    }
    qint64 grownBy() const { return peakMemory(m_pid) - m_base; }
    bool wasReset() const { return m_reset; }

private:
    qint64 m_pid;
    bool m_reset;
    qint64 m_base;
};

} // namespace standin
