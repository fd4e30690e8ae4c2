#pragma once
// The web engine's sandbox as a test sets it for the client's check, put
// back when the setting goes: the facts the platform reports and the engine's
// two environment variables. An engine that runs already in the test's
// process is not touched by them; the check is, which is what a client asks
// before its first web page.

#include <QByteArray>
#include <QtGlobal>

#include "Platform.h"

namespace standin {

class EngineSandbox {
public:
    // `disable`: the value of QTWEBENGINE_DISABLE_SANDBOX, unset when null.
    EngineSandbox(bool superuser, bool userNamespaces, const QByteArray& disable = QByteArray(),
                  const QByteArray& flags = QByteArray())
        : m_flags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        , m_disable(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ? qgetenv("QTWEBENGINE_DISABLE_SANDBOX")
                                                                               : QByteArray())
    {
        platform::SandboxFacts facts;
        facts.superuser = superuser;
        facts.userNamespaces = userNamespaces;
        platform::setSandboxFacts(&facts);
        setDisable(disable);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    ~EngineSandbox()
    {
        platform::setSandboxFacts(nullptr);
        setDisable(m_disable);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", m_flags);
    }
    EngineSandbox(const EngineSandbox&) = delete;
    EngineSandbox& operator=(const EngineSandbox&) = delete;

private:
    static void setDisable(const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        else
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", value);
    }

    QByteArray m_flags;
    QByteArray m_disable;
};

} // namespace standin
