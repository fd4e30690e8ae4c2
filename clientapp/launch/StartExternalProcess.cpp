#include "launch/StartExternalProcess.h"

#include "launch/ChildStart.h"

namespace {
// A child belongs to its launcher: it ends with it. The state slots are cut
// off first so they never run on a launcher that is being destroyed.
void endChild(QObject* launcher, QProcess* process)
{
    QObject::disconnect(process, nullptr, launcher, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
}
} // namespace

StartExternalProcess::StartExternalProcess(QObject* parent)
    : QObject(parent)
    , m_process(new QProcess(this))
{
    connect(m_process, &QProcess::stateChanged, this, &StartExternalProcess::stateChanged);
}

StartExternalProcess::~StartExternalProcess()
{
    endChild(this, m_process);
}

void StartExternalProcess::start(QString user, QString credential, QString url, QString program)
{
    // The flag turns true only once the child runs; the process state also
    // covers the moment between the start request and that.
    if (m_running || m_process->state() != QProcess::NotRunning)
        return;
    launch::startChild(m_process, program, url, user, credential);
}

void StartExternalProcess::stateChanged(QProcess::ProcessState state)
{
    if (state == QProcess::Running)
        m_running = true;
    else if (state == QProcess::NotRunning)
        m_running = false;
}

StartExternalProcessEx* StartExternalProcessEx::instance()
{
    static StartExternalProcessEx launcher;
    return &launcher;
}

StartExternalProcessEx::StartExternalProcessEx() = default;

StartExternalProcessEx::~StartExternalProcessEx()
{
    const auto children = findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly);
    for (QProcess* process : children)
        endChild(this, process);
}

void StartExternalProcessEx::start(QString program, QString url, QString user, QString credential)
{
    if (m_running)
        return;
    auto* process = new QProcess(this);
    connect(process, &QProcess::stateChanged, this, &StartExternalProcessEx::on_state_changed);
    launch::startChild(process, program, url, user, credential);
}

void StartExternalProcessEx::on_state_changed(QProcess::ProcessState state)
{
    if (state == QProcess::NotRunning) {
        m_running = false;
        // A finished child is of no further use; its object goes too.
        if (auto* process = qobject_cast<QProcess*>(sender()))
            process->deleteLater();
    } else {
        m_running = true;
    }
}
