#include "StallingLink.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>

// The relay's listening socket is opened in the namespace by moving this
// thread there and back (setns(2)), which Qt does not offer.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace standin {

namespace {

const QString kPrefix = QStringLiteral("kobalu-stall-");
// The relay stands for the network, which holds little of what a stalled
// sender sent: its receive buffers, and what it takes off a socket into its
// own hands before it waits, are small.
constexpr int kReceiveBuffer = 16 * 1024;
constexpr qint64 kRelayBuffer = 4 * 1024;

// Runs `ip`; empty when it did what was asked, else what it said.
QString ip(const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')), process.errorString());
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QStringLiteral("ip %1: %2")
        .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAllStandardError()).trimmed());
}

// Namespaces of links whose test process is gone (it crashed or was killed).
void removeLeftovers()
{
    QString list;
    if (!ip({QStringLiteral("netns"), QStringLiteral("list")}, &list).isEmpty())
        return;
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        if (!name.startsWith(kPrefix))
            continue;
        const QString pid = name.mid(kPrefix.size()).section(QLatin1Char('-'), 0, 0);
        if (!QFile::exists(QStringLiteral("/proc/") + pid))
            ip({QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
}

QString buffers(int bytes)
{
    return QStringLiteral("4096 %1 %2").arg(qMin(16384, bytes)).arg(bytes);
}

} // namespace

StallingLink::StallingLink(quint16 serverPort, int sendBufferBytes) : m_serverPort(serverPort)
{
    static std::atomic<int> made{0};
    m_name = kPrefix + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
    QObject::connect(&m_relay, &QTcpServer::newConnection, [this] { accept(); });
    if (!make(sendBufferBytes) && m_whyNot.isEmpty())
        m_whyNot = QStringLiteral("the namespace could not be made");
}

bool StallingLink::make(int sendBufferBytes)
{
    removeLeftovers();
    const QList<QStringList> steps{
        {QStringLiteral("netns"), QStringLiteral("add"), m_name},
        // The packets of a real link, not loopback's 64 KB ones.
        {QStringLiteral("-n"), m_name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
         QStringLiteral("mtu"), QStringLiteral("1500"), QStringLiteral("up")},
        {QStringLiteral("netns"), QStringLiteral("exec"), m_name, QStringLiteral("sysctl"), QStringLiteral("-q"),
         QStringLiteral("-w"), QStringLiteral("net.ipv4.tcp_wmem=") + buffers(sendBufferBytes),
         QStringLiteral("net.ipv4.tcp_rmem=") + buffers(kReceiveBuffer)},
    };
    for (const QStringList& step : steps) {
        m_whyNot = ip(step);
        if (!m_whyNot.isEmpty())
            return false;
    }
    return listenInside();
}

// Only the listening socket is made inside: the relay runs on this thread,
// which makes no other thread meanwhile, and its sockets to the server are
// the host's.
bool StallingLink::listenInside()
{
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + m_name).constData(),
                              O_RDONLY | O_CLOEXEC);
    bool listening = false;
    if (home >= 0 && inside >= 0 && ::setns(inside, CLONE_NEWNET) == 0) {
        listening = m_relay.listen(QHostAddress::LocalHost);
        if (::setns(home, CLONE_NEWNET) != 0)
            qFatal("StallingLink: this thread cannot return to its network namespace");
        if (!listening)
            m_whyNot = QStringLiteral("the relay cannot listen in the namespace: ") + m_relay.errorString();
    } else {
        m_whyNot = QStringLiteral("this thread cannot enter the namespace");
    }
    for (const int fd : {home, inside})
        if (fd >= 0)
            ::close(fd);
    return listening;
}

StallingLink::~StallingLink()
{
    for (const auto& program : m_programs) {
        program->kill();
        program->waitForFinished(5000);
    }
    for (const Pair& pair : qAsConst(m_pairs)) {
        if (pair.server)
            pair.server->abort();
        if (pair.client)
            pair.client->abort();
    }
    m_relay.close();
    ip({QStringLiteral("netns"), QStringLiteral("delete"), m_name});
}

QProcess* StallingLink::start(const QString& program, const QStringList& arguments)
{
    m_programs.push_back(std::make_unique<QProcess>());
    QProcess* process = m_programs.back().get();
    process->start(QStringLiteral("ip"),
                   QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_name, program} + arguments);
    return process;
}

void StallingLink::accept()
{
    while (QTcpSocket* client = m_relay.nextPendingConnection()) {
        client->setReadBufferSize(kRelayBuffer);
        auto* server = new QTcpSocket(client);
        server->setReadBufferSize(kRelayBuffer);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        const Pair pair{client, server};
        m_pairs.append(pair);
        QObject::connect(client, &QTcpSocket::readyRead, server, [this, pair] { relay(pair); });
        QObject::connect(server, &QTcpSocket::readyRead, client, [this, pair] { relay(pair); });
        QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
    }
}

void StallingLink::stall()
{
    m_stalled = true;
}

void StallingLink::resume()
{
    m_stalled = false;
    for (const Pair& pair : qAsConst(m_pairs))
        relay(pair);
}

void StallingLink::relay(const Pair& pair)
{
    if (m_stalled || !pair.client || !pair.server)
        return;
    if (pair.client->bytesAvailable() > 0)
        pair.server->write(pair.client->readAll());
    if (pair.server->bytesAvailable() > 0)
        pair.client->write(pair.server->readAll());
}

} // namespace standin
