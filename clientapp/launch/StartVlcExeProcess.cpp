#include "launch/StartVlcExeProcess.h"

#include "BusinessLogicLayer/Requests.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

#include <QDebug>

StartVlcExeProcess::StartVlcExeProcess(QObject* parent)
    : QObject(parent)
    , m_path(Utils::programPath(QStringLiteral("Cinaro.exe")))
    , m_process(new QProcess(this))
{
    connect(m_process, &QProcess::stateChanged, this, &StartVlcExeProcess::stateChanged);
}

StartVlcExeProcess::~StartVlcExeProcess()
{
    // The owner is going away: no close report to it, but the player goes too.
    disconnect(m_process, nullptr, this, nullptr);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void StartVlcExeProcess::start(QString title, QString url)
{
    launch(title, QStringList{url});
}

void StartVlcExeProcess::startWithOptions(QString title, VideoUrlList urls)
{
    launch(title, QStringList{urls.url_sd, urls.url_hd, urls.url_shd, urls.url_current});
}

void StartVlcExeProcess::launch(const QString& title, const QStringList& addresses)
{
    // A player of this launcher is still on its way or running: nothing changes.
    if (m_process->state() != QProcess::NotRunning)
        return;
    for (const QString& address : addresses) {
        // The player gets web addresses only; a refused start ends like a failed one.
        if (!address.isEmpty() && Requests::webAddressOnly(address).isEmpty()) {
            LOG_INFO(L"not a web address, the player is not started: %s", W(address).c_str());
            emit sigCloseVlc();
            return;
        }
    }
    LOG_INFO(L"start %s", W(m_path).c_str());
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setProgram(m_path);
    m_process->setArguments(QStringList{title} + addresses);
    m_process->start(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void StartVlcExeProcess::stateChanged(QProcess::ProcessState state)
{
    switch (state) {
    case QProcess::NotRunning:
        qDebug() << "NotRunning";
        emit sigCloseVlc();
        break;
    case QProcess::Starting:
        qDebug() << "Starting";
        break;
    case QProcess::Running:
        qDebug() << "Running";
        break;
    default:
        qDebug() << "otherState";
        break;
    }
}
