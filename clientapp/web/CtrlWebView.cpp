#include "web/CtrlWebView.h"

#include "web/ChatPictures.h"
#include "web/CtrlHtmlObj.h"
#include "web/CtrlWebPage.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>

namespace {

const char* const kPage = "qrc:/mainwindow_tutor_msghtml/Resources/Skins/MainWindow/Tutor/MsgHtml/msgTmpl.html";
const char* const kNoDrag = " ondragstart=\"return false; \" onselectstart=\"return false; \""
                            " onselect=\"document.selection.empty();\"";

// The chat pages keep nothing on disk, and load nothing but their own files
// and the pictures the client hands them.
QWebEngineProfile* chatProfile()
{
    static QWebEngineProfile* profile = [] {
        ChatPictures::registerScheme();
        auto* made = new QWebEngineProfile;
        made->installUrlSchemeHandler(ChatPictures::scheme(), new ChatPictures(made));
        made->setUrlRequestInterceptor(new ChatRequestFilter(made));
        return made;
    }();
    return profile;
}

// The text of every "span" of the body, depth-first in document order.
void collectSpans(const QDomNode& node, QStringList& parts)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        if (child.toElement().tagName() == QLatin1String("span"))
            parts << child.toElement().text();
        collectSpans(child, parts);
    }
}

QString bodyMarkup(const QString& html)
{
    QDomDocument document;
    if (!document.setContent(CtrlWebView::xmlCharactersOnly(html)))
        return QString();
    QStringList parts;
    collectSpans(document.documentElement().firstChildElement(QStringLiteral("body")), parts);
    QString markup;
    for (const QString& part : parts)
        markup += part + QStringLiteral("<br/>");
    return markup;
}

QString terminalIcon(const QString& clientType)
{
    if (clientType == QLatin1String("client") || clientType == QLatin1String("pc")
        || clientType == QLatin1String("ios"))
        return QStringLiteral("qrc:/mianwindow_tutor/terminal_") + clientType;
    return QStringLiteral("qrc:/mianwindow_tutor/terminal_android");
}

QString headerHtml(bool teacher, const QString& clientType, bool vip, bool own, const QString& name)
{
    const QString noDrag = QLatin1String(kNoDrag);
    QString html = QStringLiteral("<img src=\"qrc:/mainwindow_tutor_msghtml/%1\" width=\"32\" height=\"32\" "
                                  "border=\"0\" style=\"border-radius:50%;\" align=\"top\"%2/>")
                       .arg(teacher ? QStringLiteral("teacher_head") : QStringLiteral("student_head"), noDrag);
    html += QStringLiteral("<b> </b>");
    html += QStringLiteral("<img src=\"%1\" width=\"18\" height=\"18\" align=\"top\"%2/>")
                .arg(terminalIcon(clientType), noDrag);
    if (vip)
        html += QStringLiteral("<img src=\"qrc:/mainwindow_tutor_msghtml/vip_chat\" width=\"18\" height=\"18\" "
                               "align=\"top\"%1/>")
                    .arg(noDrag);
    html += QStringLiteral("<font size=\"2\" color=\"%1\" text-align=\"top\">%2%3</font>")
                .arg(own ? QStringLiteral("#FFC125") : QStringLiteral("#4C4C4C"),
                     vip ? QString() : QStringLiteral(" "), name.toHtmlEscaped());
    return html;
}

// The engine's own ways to run without its sandbox: the variable set to any
// value, or the switch among its flags or the program's arguments.
bool sandboxTurnedOff()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(noSandbox)
        || QCoreApplication::arguments().contains(noSandbox);
}

QString call(const char* function, const QJsonObject& line)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(function),
                                        QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
}

} // namespace

CtrlWebView::CtrlWebView(QWidget* parent)
    : QWebEngineView(parent)
    // Made before the page: it applies the remote-debugging setting, which
    // only counts before the process's first web page.
    , m_htmlObj(new CtrlHtmlObj(this))
    , m_page(new CtrlWebPage(chatProfile(), this))
    , m_channel(new QWebChannel(this))
{
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setPage(m_page);
    m_channel->registerObject(QStringLiteral("external"), m_htmlObj);
    m_page->setWebChannel(m_channel);
    connect(m_htmlObj, &CtrlHtmlObj::signalImageView, this, &CtrlWebView::signalImageView);
    connect(m_htmlObj, &CtrlHtmlObj::signalPageReady, this, &CtrlWebView::onPageReady);
    m_page->load(QUrl(QLatin1String(kPage)));
}

QString CtrlWebView::pictureElement(const QString& address)
{
    // The page asks the client for the picture; it never fetches one itself.
    return QStringLiteral("<img onclick= onClickon(this) src=\"%1\" width=\"100\" height=\"60\"  ondragstart=\"return "
                          "false; \" onselectstart=\"return false; \" onselect=\"document.selection.empty();\"   />")
        .arg(ChatPictures::pageAddress(address).toHtmlEscaped());
}

QString CtrlWebView::xmlCharactersOnly(const QString& text)
{
    const auto refused = [&text](int i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate())
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !text.at(i - 1).isHighSurrogate();
        const ushort u = c.unicode();
        return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF;
    };
    QString kept;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!refused(i))
            continue;
        kept += text.midRef(from, i - from);
        from = i + 1;
    }
    return from == 0 ? text : kept + text.midRef(from);
}

QString CtrlWebView::engineRefusal()
{
    if (sandboxTurnedOff())
        return QString();
    const platform::SandboxFacts facts = platform::sandboxFacts();
    if (facts.superuser)
        return QStringLiteral("its sandbox refuses the superuser");
    if (!facts.userNamespaces)
        return QStringLiteral("its sandbox finds no user namespace");
    return QString();
}

void CtrlWebView::appendMsg(bool teacher, const QString& clientType, bool vip, bool own, const QString& name,
                            const QString& html)
{
    const QJsonObject line{{QStringLiteral("NAME"), headerHtml(teacher, clientType, vip, own, name)},
                           {QStringLiteral("MSG"), bodyMarkup(html)}};
    run(call(own ? "appendRHtml" : "appendLHtml", line));
}

void CtrlWebView::appendSysMsg(const QString& caption, const QString& text)
{
    const QString name =
        QStringLiteral("<font size = '2' color = '#FF0000' text-align = 'top'> %1</font>").arg(caption.toHtmlEscaped())
        + QStringLiteral("<font size = '2' color = '#444444' text-align = 'top'> %1</font>").arg(text.toHtmlEscaped());
    run(call("appendSysHtml", QJsonObject{{QStringLiteral("NAME"), name}}));
}

void CtrlWebView::clearMsg()
{
    // What waits would be cleared with the page; a page not up yet comes up empty.
    m_waiting.clear();
    if (!m_ready)
        return;
    m_clearFirst = true;
    sendWaiting();
}

void CtrlWebView::reload()
{
    m_waiting.clear();
    m_clearFirst = false;
    m_ready = false;
    m_sending = false;
    ++m_pageLoads;
    QWebEngineView::reload();
}

void CtrlWebView::run(const QString& script)
{
    // The page would drop the oldest of these anyway.
    m_waiting << script;
    if (m_waiting.size() > CtrlHtmlObj::maxLines)
        m_waiting.removeFirst();
    sendWaiting();
}

// Each call into the page costs the engine far more than the line it
// carries: lines go in batches, one on its way at a time, and what comes
// meanwhile goes with the next.
void CtrlWebView::sendWaiting()
{
    if (!m_ready || m_sending || (m_waiting.isEmpty() && !m_clearFirst))
        return;
    QString batch = m_clearFirst ? QStringLiteral("clear();") : QString();
    batch += m_waiting.join(QLatin1Char(';'));
    m_waiting.clear();
    m_clearFirst = false;
    m_sending = true;
    const QPointer<CtrlWebView> self(this);
    const int load = m_pageLoads;
    m_page->runJavaScript(batch, [self, load](const QVariant&) {
        if (!self || load != self->m_pageLoads)
            return;
        self->m_sending = false;
        self->sendWaiting();
    });
}

// Each page the view loads (the first and every reload) says so once its
// channel is up. Refused navigations never leave the page, so nothing else
// makes it unready.
void CtrlWebView::onPageReady()
{
    m_ready = true;
    sendWaiting();
    emit signalPageReady();
}
