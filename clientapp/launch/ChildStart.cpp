#include "launch/ChildStart.h"

#include "launch/LaunchFolder.h"
#include "log/Logger.h"

#include <QProcess>

namespace launch {

void startChild(QProcess* process, const QString& program, const QString& url,
                const QString& user, const QString& credential)
{
    const QString path = programPath(program);
    // The child's output goes where ours goes: an unread pipe would fill up
    // and stall a chatty child.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setProgram(path);
    if (isBrowserProgram(program)) {
        LOG_INFO(L"start %s : %s", W(path).c_str(), W(url).c_str());
        process->setArguments(QStringList{url});
        process->start(QIODevice::ReadWrite | QIODevice::Unbuffered);
        QByteArray handOver = user.toUtf8();
        handOver += '\n';
        handOver += credential.toUtf8();
        handOver += '\n';
        // Queued until the child is up; the channel closes once it is written.
        process->write(handOver);
        process->closeWriteChannel();
    } else {
        LOG_INFO(L"start %s", W(path).c_str());
        process->setArguments(QStringList{QString()});
        process->start(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
}

} // namespace launch
