#include "DevTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QUrl>

#include "AudioDevices.h"

namespace devcheck {

Timings& timings()
{
    static Timings t;
    return t;
}

QStringList qtAudioDeviceNames(QAudio::Mode mode)
{
    // The sound server's own devices (no monitors, no sound-library plug-ins
    // such as "default"), the names Qt gives them too: the rooms look the
    // stored name up in the same list. Without a server the rooms find no
    // device, so none is offered here either: a device the rooms cannot use
    // must not pass the check.
    const auto real = platform::AudioDevices::instance().devices(
        mode == QAudio::AudioOutput ? platform::AudioFlow::Playback : platform::AudioFlow::Recording);
    QStringList names;
    for (const auto& device : real)
        names.append(device.name);
    return names;
}

AudioNameSource& audioNameSource()
{
    static AudioNameSource source = qtAudioDeviceNames;
    return source;
}

QString pingHost()
{
    QSettings config(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config.ini")),
                     QSettings::IniFormat);
    const QString value = config.value(QStringLiteral("Service/MainWebHost")).toString().trimmed();
    if (value.isEmpty())
        return QStringLiteral("127.0.0.1");
    // The setting is a base address ("http://host:port"); a bare host is taken as it is.
    const QUrl url(value.contains(QLatin1String("://")) ? value : QStringLiteral("//") + value);
    const QString host = url.host();
    return host.isEmpty() ? value : host;
}

PingCommandFactory& pingCommandFactory()
{
    static PingCommandFactory factory = [] { return platform::pingCommand(pingHost()); };
    return factory;
}

} // namespace devcheck

PendingStep::PendingStep(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    });
}

void PendingStep::schedule(int ms, std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(ms);
}

void PendingStep::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}
