/*
 * Keeps the three line templates as properties for page script and turns the page's picture clicks
 * and ready call into signals for C++ listeners. Construction sets the debugging variable first,
 * then fills the templates from the resources. After that a template changes only through its
 * setter, and all three setters go through one store-and-notify step.
 */
#include "web/CtrlHtmlObj.h"

#include "Utils/ServiceConfig.h"

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QtGlobal>

namespace {
const char* const kTemplateFolder = ":/mainwindow_tutor_msghtml/Resources/Skins/MainWindow/Tutor/MsgHtml/";
const int kDefaultDebugPort = 6453;
} // namespace

CtrlHtmlObj::CtrlHtmlObj(QObject* parent)
    : QObject(parent)
{
    applyRemoteDebuggingSetting();
    m_left = loadHtmlTemplate(QStringLiteral("msgleftTmpl"));
    m_right = loadHtmlTemplate(QStringLiteral("msgrightTmpl"));
    m_system = loadHtmlTemplate(QStringLiteral("msgsysTmpl"));
}

void CtrlHtmlObj::applyRemoteDebuggingSetting()
{
    const QSettings config(ServiceConfig::configFilePath(), QSettings::IniFormat);
    if (!config.value(QStringLiteral("ChatView/RemoteDebugging"), false).toBool())
        return;
    bool ok = false;
    // A missing or non-numeric entry leaves ok false and a number outside 1 to 65535 fails the
    // range test, so 70000 falls back to 6453.
    int port = config.value(QStringLiteral("ChatView/RemoteDebuggingPort")).toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        port = kDefaultDebugPort;
    // Named with its address, the port is bound to the loopback whatever the
    // engine would choose for a bare port number.
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(port));
}

QString CtrlHtmlObj::loadHtmlTemplate(const QString& name)
{
    QFile file(QLatin1String(kTemplateFolder) + name + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

void CtrlHtmlObj::setTemplate(QString& slot, const QString& html)
{
    // Stored before the signal, so a listener that reads the property back gets the new text. The
    // three properties share this signal, which doesn't tell which one changed.
    slot = html;
    emit signalMsgHtml(html);
}

void CtrlHtmlObj::setMsgLHtmlTmpl(const QString& html)
{
    setTemplate(m_left, html);
}

void CtrlHtmlObj::setMsgRHtmlTmpl(const QString& html)
{
    setTemplate(m_right, html);
}

void CtrlHtmlObj::setMsgSysHtmlTmpl(const QString& html)
{
    setTemplate(m_system, html);
}

void CtrlHtmlObj::console(QString content)
{
    qDebug().noquote() << content;
}

void CtrlHtmlObj::showImage(QString image_url)
{
    emit signalImageView(image_url);
}

void CtrlHtmlObj::pageReady()
{
    emit signalPageReady();
}
