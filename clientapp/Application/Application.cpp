#include "Application/Application.h"

#ifdef KOBALU_TEST_HOOKS
#include "Application/ScriptedSession.h"
#endif
#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "Dump/Daemon.h"
#include "InstallJournal.h"
#include "MainWindow/MainPage.h"
#include "MainWindow/UIWndManager.h"
#include "TitleBar/UITitleBar.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/WidgetStyle.h"
#include "Platform.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QThreadPool>

namespace {
QString inAppDir(const QString& name)
{
    return Utils::appDir() + QLatin1Char('/') + name;
}

const char* endLine = "--------------------------Update End-----------------------------";
} // namespace

Application* Application::instance()
{
    static Application application;
    return &application;
}

int Application::run(int& argc, char** argv)
{
    LOG_TRACE_SCOPE();
    int result = 0;
    {
        // The client paints with the raster engine only, yet the display
        // plugin loads the GL driver when the first window is made: over a
        // hundred milliseconds of start-up with a software driver. The choice
        // is made once, on the first question about OpenGL; the programs the
        // client starts get the environment as it was. A value the user set counts.
        const bool glChosen = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
        if (!glChosen)
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        QApplication app(argc, argv);
        QOpenGLContext::supportsThreadedOpenGL();
        if (!glChosen)
            qunsetenv("QT_XCB_GL_INTEGRATION");
        platform::SingleInstance single(QStringLiteral("KobaluKey"), QStringLiteral("KobaluObject"));
        if (!single.acquire())
            return 0;
        // From the installation check's message box on, Qt's buttons speak Chinese.
        widgets::installTranslations();

        finishInterruptedUpdate();
        initWorkDirectories();
        replaceUpdater();
        if (!checkInstallFiles()) {
            if (!m_newTimestamp.isEmpty())
                saveTimestamp(m_newTimestamp);
            return 0;
        }

        widgets::installFontSubstitutions();
        app.setStyleSheet(Utils::loadStyleSheets(QStringLiteral(":/qss/Resources/Skins/stylesheet.ini"))
                          + widgets::commonStyleSheet());
        // A request to terminate ends the loop like any other end of the run.
        platform::endEventLoopOnTermination();

        // The update check goes out before the window is built, so the service
        // answers while it is being made; the window is still shown only from
        // the handling of that answer.
        m_bridge = new Bridge(this);
        connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigUpdate, this,
                &Application::on_program_update);
        NetMessage msg = Requests::update();
        m_bridge->businessLogicManager()->netRequest(msg);
        UITitleBar::setQuitHandler([this](int code) { quit(code); });
        m_window = new UIWndManager;
        if (m_earlyUpdate) {
            // An event loop run while the window was made delivered the answer:
            // it is handled from the main loop, where ending the client works.
            const UpdateAnswer answer = *m_earlyUpdate;
            m_earlyUpdate.reset();
            QMetaObject::invokeMethod(
                this,
                [this, answer] {
                    on_program_update(answer.ok, answer.newVersion, answer.updateMode, answer.info, answer.path);
                },
                Qt::QueuedConnection);
        }
#ifdef KOBALU_TEST_HOOKS
        ScriptedSession::startIfRequested(m_window);
#endif

        const int code = app.exec();
        // Whatever ended the loop (a request to terminate when the session
        // ends, too), the companions go with the client and the display
        // leaves with its normal gamma.
        Utils::killChildPrograms();
        Utils::setEyeCare(false);
        if (code == restartCode) {
            single.release();
            QProcess::startDetached(platform::currentProgramPath(), QStringList());
            result = 0;
        } else {
            Daemon::instance().sendExit();
            result = code;
        }
        delete m_bridge;
        m_bridge = nullptr;
        delete m_window;
    }
    return result;
}

void Application::initWorkDirectories()
{
    const QString stored = QSettings(ServiceConfig::createConfigFile(), QSettings::IniFormat)
                               .value(QStringLiteral("Common/timestamp"))
                               .toString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool cleanUp = true;
    if (stored.isEmpty()) {
        // The first start only starts the 15-day period.
        m_newTimestamp = QString::number(quint32(now));
        cleanUp = false;
    } else {
        bool ok = false;
        const quint32 last = stored.toUInt(&ok, 10);
        // A signed 32-bit difference of unsigned stamps: a time in the future stays negative.
        const qint32 age = qint32(quint32(now) - (ok ? last : 0u));
        cleanUp = age >= cleanUpSeconds;
    }
    if (cleanUp) {
        Utils::removeDir(inAppDir(QStringLiteral("dumpFile")));
        Utils::removeDir(inAppDir(QStringLiteral("LogFile")));
        m_newTimestamp = QString::number(quint32(QDateTime::currentSecsSinceEpoch()));
    }
    Utils::removeDir(inAppDir(QStringLiteral("TempFiles")));
    Utils::makePath(inAppDir(QStringLiteral("dumpFile")));
    Utils::makePath(inAppDir(QStringLiteral("TempFiles/Images")));
}

void Application::finishInterruptedUpdate()
{
    // A running Updater finishes its own installation. Looking for it goes
    // through every process, so only when there is something to finish.
    if (!updater::installationLeftOver(Utils::appDir())
        || Utils::isProcessRunning(platform::programFileName(QStringLiteral("Updater"))))
        return;
    QString error;
    const QString text = updater::recoveryText(updater::recoverInstallation(Utils::appDir(), &error), error);
    if (!text.isEmpty())
        LOG_INFO(L"%s", W(text).c_str());
}

void Application::replaceUpdater()
{
    const QString source = inAppDir(QStringLiteral("config/") + platform::programFileName(QStringLiteral("Updater")));
    if (!QFile::exists(source))
        return;
    // The copy is made beside the installed Updater and renamed over it in one
    // step: a start killed halfway leaves the old Updater or the new one, never
    // none, and the next start copies again while the source waits.
    const QString target = Utils::programPath(QStringLiteral("Updater"));
    const QString copy = target + QStringLiteral(".new");
    QString error;
    if (!Utils::copyFileOverwrite(source, copy, true)
        || !QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner | QFile::ExeUser)
        || !platform::moveEntry(copy, target, &error)) {
        LOG_INFO(L"waiting Updater not installed: %s", W(error).c_str());
        Utils::removeFile(copy);
        return;
    }
    Utils::removeFile(source);
}

bool Application::checkInstallFiles()
{
    // The pages module is part of the program here: without it no login could
    // ever get past the login page.
    QStringList files;
    for (const char* program : {"Updater", "Wardel", "Perivo", "Pagora"})
        files << Utils::programPath(QLatin1String(program));
    files << MainPage::modulePath();
    for (const QString& file : qAsConst(files)) {
        if (!QFile::exists(file)) {
            LOG_INFO(L"checkInstallFiles : %s missing", W(QFileInfo(file).fileName()).c_str());
            flushLogFiles();
            QMessageBox::critical(nullptr, QStringLiteral("警告"),
                                  QStringLiteral("安装文件已经遭到破坏，请重新下载Windows学生客户端！"),
                                  QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

void Application::on_program_update(bool ok, QString newVersion, QString updateMode, QString info, QString path)
{
    if (!m_window) {
        m_earlyUpdate = UpdateAnswer{ok, newVersion, updateMode, info, path};
        return;
    }
    if (!ok) {
        LOG_INFO(L"Update : request fail");
        showWindow();
        LOG_INFO(L"%s", W(QLatin1String(endLine)).c_str());
        return;
    }
    const QString local = Utils::getVersion();
    LOG_INFO(L"Update(new version) : %s", W(newVersion).c_str());
    LOG_INFO(L"Update(local version) : %s", W(local).c_str());
    LOG_INFO(L"Update(update url) : %s", W(path).c_str());
    if (Utils::compareVersions(newVersion, local) <= 0) {
        LOG_INFO(L"Update : no update file");
        showWindow();
        LOG_INFO(L"%s", W(QLatin1String(endLine)).c_str());
        return;
    }
    LOG_INFO(L"Update : update file");
    const bool forced = updateMode.contains(QLatin1String("yes"));
    const QString mode = forced ? QStringLiteral("handleSelectUpdate") : QStringLiteral("loginSelectUpdate");
    if (!forced)
        showWindow();
    else
        startBackgroundWork();

    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    const bool postponed = settings.value(QStringLiteral("Update/selectUpdate"), false).toBool();
    // A postponed update cannot postpone a forced one: the client would end
    // on every start without ever being updated.
    if (!postponed || forced) {
        QProcess::startDetached(Utils::programPath(QStringLiteral("Updater")),
                                QStringList{QStringLiteral("http://") + path + QStringLiteral("/config/updateCfg.json"),
                                            mode},
                                Utils::appDir());
        LOG_INFO(L"%s", W(QLatin1String(endLine)).c_str());
    }
    if (forced)
        QCoreApplication::exit(0);
}

void Application::showWindow()
{
    m_window->show();
    startBackgroundWork();
}

void Application::startBackgroundWork()
{
    if (m_backgroundWorkStarted)
        return;
    m_backgroundWorkStarted = true;
    // Off the event loop, which is about to draw the window just shown.
    QThreadPool::globalInstance()->start([program = Utils::programPath(QStringLiteral("Wardel")),
                                          folder = Utils::appDir()] {
        QProcess::startDetached(program, QStringList{QString()}, folder);
    });
    // Saving settings takes a lock file and waits for the disk (fdatasync),
    // most of a second on a busy one. The global pool finishes it before the
    // client ends.
    if (!m_newTimestamp.isEmpty())
        QThreadPool::globalInstance()->start([stamp = m_newTimestamp] { saveTimestamp(stamp); });
}

void Application::saveTimestamp(const QString& stamp)
{
    QSettings(ServiceConfig::configFilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("Common/timestamp"), stamp);
}

void Application::quit(int code)
{
    Utils::setOnceDetect();
    Utils::killChildPrograms();
    Utils::setEyeCare(false);
    delete m_bridge;
    m_bridge = nullptr;
    {
        LOG_TRACE_SCOPE();
        QCoreApplication::exit(code);
    }
}
