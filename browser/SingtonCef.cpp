#include "SingtonCef.h"

#include "BrowserSupport.h"
#include "QCefClientApp.h"
#include "QtCef3Demo.h"

#include "Platform.h"

#include <QApplication>
#include <QList>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>

SingtonCef* SingtonCef::instance()
{
    static SingtonCef single;
    return &single;
}

bool isCefSubprocess(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    for (const QByteArray& argument : arguments) {
        if (argument.contains("--type"))
            return true;
    }
    return false;
}

int initCef()
{
    QCefClientApp app;
    QCefCommandLine commandLine;
    app.OnBeforeCommandLineProcessing(QString(), commandLine);

    // Engine settings: its own UI locale and the Accept-Language of every
    // request are Chinese; it runs without its sandbox.
    commandLine.AppendSwitchWithValue(QStringLiteral("--lang"), QStringLiteral("zh-CN"));
    commandLine.applyToEnvironment();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // Creating the profile starts the engine with the switches above.
    QCefClientApp::profile();
    return -1;
}

int SingtonCef::run(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto application = std::make_unique<QApplication>(argc, argv);

    if (isCefSubprocess(argc, argv)) {
        std::fputs("subprocess\n", stdout);
        std::fflush(stdout);
        application.reset();
        // The engine's helper processes are its own program here; asked to act as
        // one, the engine finds no process type it knows, which it answers with -1.
        return -1;
    }

    if (argc != 2)
        return 0;
    // The engine's own dialogs (a file to upload, a page's alert) speak Chinese.
    platform::installQtChineseTexts();

    const int engineCode = initCef();
    if (engineCode >= 0)
        return engineCode;

    const pagora::HandOver handOver =
        pagora::parseHandOver(pagora::readHandOver(platform::standardInput(), kHandOverTimeoutMs));

    auto window = std::make_unique<QtCef3Demo>(handOver.userName, handOver.credential, QString::fromLocal8Bit(argv[1]));
    window->show();
    const int code = application->exec();

    // The engine's pages go before its profile, and both before the application object.
    window.reset();
    QCefClientApp::releaseProfile();
    application.reset();
    return code;
}
