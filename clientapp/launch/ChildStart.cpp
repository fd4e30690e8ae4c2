#include "launch/ChildStart.h"

#include "Utils/Utils.h"
#include "log/Logger.h"

#include <QFileInfo>
#include <QProcess>

namespace launch {

namespace {
// The embedded browser is the one program that gets the log-in hand-over.
bool isBrowserProgram(const QString& program)
{
    QString name = QFileInfo(program).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name == QLatin1String("Pagora");
}
} // namespace

void startChild(QProcess* process, const QString& program, const QString& url,
                const QString& user, const QString& credential)
{
    const QString path = Utils::programPath(program);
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
