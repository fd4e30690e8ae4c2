#pragma once
// Recording fakes of the platform layer's interfaces, header-only; link
// kobalu_platform where they are used. Install one for a scope with
// ScopedPlatformFake, which puts the real implementation back at its end.

#include "Platform.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace fakes {

// Remembers every table it is given; load() answers as told.
class RecordingGammaBackend : public platform::GammaBackend {
public:
    bool loadSucceeds = true;
    bool setSucceeds = true;
    int loadCalls = 0;
    int unloadCalls = 0;
    QList<platform::GammaTable> ramps;

    bool load() override
    {
        ++loadCalls;
        m_loaded = loadSucceeds;
        return m_loaded;
    }
    bool unload() override
    {
        ++unloadCalls;
        const bool was = m_loaded;
        m_loaded = false;
        return was;
    }
    bool isLoaded() const override { return m_loaded; }
    bool setRamp(const platform::GammaTable& table) override
    {
        if (!m_loaded)
            return false;
        ramps.append(table);
        return setSucceeds;
    }

private:
    bool m_loaded = false;
};

// A process table by image name; kill() removes the entries and records the name.
class FakeProcessControl : public platform::ProcessControl {
public:
    QHash<QString, QList<qint64>> running;  // image name (without ".exe") -> pids
    QStringList findCalls;
    QStringList killCalls;

    QList<qint64> find(const QString& imageName, const QString& /*folder*/) override
    {
        const QString image = platform::programFileName(imageName);
        findCalls.append(image);
        return running.value(image);
    }
    bool kill(const QString& imageName, int /*waitMs*/, const QString& /*folder*/) override
    {
        const QString image = platform::programFileName(imageName);
        killCalls.append(image);
        running.remove(image);
        return true;
    }
};

// Installs a fake as the process-wide instance of its interface for a scope:
// ScopedPlatformFake<platform::GammaBackend> guard(&fake);
template <typename Interface>
class ScopedPlatformFake {
public:
    explicit ScopedPlatformFake(Interface* fake) { Interface::setInstance(fake); }
    ~ScopedPlatformFake() { Interface::setInstance(nullptr); }
    ScopedPlatformFake(const ScopedPlatformFake&) = delete;
    ScopedPlatformFake& operator=(const ScopedPlatformFake&) = delete;
};

} // namespace fakes
