#pragma once
// The engine's application object of the browser process: it prepares the
// engine's command line and environment before the engine starts, and owns the
// program's engine profile (off the record: cache and cookies live in memory only).

#include <QByteArray>
#include <QObject>
#include <QString>

class QWebEngineProfile;

// The engine's command line as far as Pagora adds to it. The engine reads its
// switches from QTWEBENGINE_CHROMIUM_FLAGS when it starts.
class QCefCommandLine {
public:
    void AppendSwitchWithValue(const QString& name, const QString& value);
    QByteArray switches() const { return m_switches; }
    // Adds the switches to what the environment already holds.
    void applyToEnvironment() const;

private:
    QByteArray m_switches;
};

class QCefClientApp {
public:
    void OnBeforeCommandLineProcessing(const QString& processType, QCefCommandLine& commandLine);

    // The profile of every browser of the process; created on first use.
    static QWebEngineProfile* profile();
    // Destroys the profile; every page using it must be gone.
    static void releaseProfile();
};
