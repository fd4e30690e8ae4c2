#pragma once
// The live videos under test: a private application folder and log, the
// scripted layer installed (unless the test runs the real one), and every
// message box answered at once with its text recorded (or handed to a test's
// own hook first).

#include <QSettings>
#include <QStringList>
#include <functional>

#include "ClientTestEnv.h"
#include "widgets/DialogMessage.h"
#include "ScriptedBackend.h"
#include "Utils/Session.h"

class LiveViewFixture {
public:
    explicit LiveViewFixture(bool scripted = true) : m_logStart((env(), standin::ClientTestEnv::logText().size()))
    {
        if (scripted)
            liveav::LiveBackend::setInstance(&backend);
        selectedCameraName.clear();
        selectedMicName.clear();
        selectedSpeakerName.clear();
        DialogMessage::setModalHook([this](DialogMessage* box) {
            boxes.append(box->text());
            if (onBox)
                onBox(box);
            box->done(1);
        });
    }
    ~LiveViewFixture()
    {
        DialogMessage::setModalHook({});
        liveav::LiveBackend::setInstance(nullptr);
    }

    // Log lines written since the fixture started that contain `part`.
    QStringList logLines(const QString& part) const
    {
        QStringList lines;
        for (const QString& line : standin::ClientTestEnv::logText().mid(m_logStart).split(QLatin1Char('\n')))
            if (line.contains(part))
                lines.append(line);
        return lines;
    }

    // Points the client's service hosts at a stand-in server.
    static void useService(const QString& baseUrl)
    {
        QSettings settings(env().dir() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
            settings.setValue(QStringLiteral("Service/") + QLatin1String(key), baseUrl);
    }

    liveav::ScriptedBackend backend;
    QStringList boxes;
    std::function<void(DialogMessage*)> onBox;

private:
    // One application folder and log for the whole test program.
    static standin::ClientTestEnv& env()
    {
        static standin::ClientTestEnv shared(QStringLiteral("http://127.0.0.1:9"));
        return shared;
    }
    const int m_logStart;
};
