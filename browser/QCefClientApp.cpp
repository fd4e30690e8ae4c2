/*
 * Collects the engine's start switches, sets the environment it inherits and holds the one profile
 * shared through profile(). The switches take effect through applyToEnvironment, which has to run
 * before the engine starts.
 */
#include "QCefClientApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>

namespace {
QWebEngineProfile* g_profile = nullptr;
}

void QCefCommandLine::AppendSwitchWithValue(const QString& name, const QString& value)
{
    if (!m_switches.isEmpty())
        m_switches += ' ';
    m_switches += name.toUtf8() + '=' + value.toUtf8();
}

void QCefCommandLine::applyToEnvironment() const
{
    // Flags set from outside are kept and come first; the space is added just when both parts have
    // content, so neither side gains a stray separator.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!flags.isEmpty() && !m_switches.isEmpty())
        flags += ' ';
    flags += m_switches;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void QCefClientApp::OnBeforeCommandLineProcessing(const QString&, QCefCommandLine& commandLine)
{
    // Every process the program or the engine starts from now on inherits it.
    qputenv("ComSpec", QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dummy_cmd")).toUtf8());
    commandLine.AppendSwitchWithValue(QStringLiteral("--ppapi-flash-path"),
                                      QStringLiteral("ppflash/pepflashplayer32_32_0_0_171.dll"));
    commandLine.AppendSwitchWithValue(QStringLiteral("--ppapi-flash-version"), QStringLiteral("32.0.0.171"));
}

QWebEngineProfile* QCefClientApp::profile()
{
    if (!g_profile) {
        g_profile = new QWebEngineProfile(); // no storage name: off the record
        g_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN"));
    }
    return g_profile;
}

// Clearing the pointer makes a second call do nothing, and a later profile() call would build a
// new profile instead of returning a dangling one.
void QCefClientApp::releaseProfile()
{
    delete g_profile;
    g_profile = nullptr;
}
