// The chat view in the real web engine: lines of the three kinds in order,
// the header of members and others, the terminal icons, own lines on the
// right, lines handed in before the page is up and after a reload, a picture
// click, the navigation rule, the templates and the page's outside scripts;
// and when the engine, which ends the process where its sandbox cannot run,
// must not be started at all.
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QWebChannel>
#include <QtTest>
#include <memory>

#include "ChatPage.h"
#include "ClientTestEnv.h"
#include "FloodServer.h"
#include "HostilePictures.h"
#include "MemoryPeak.h"
#include "StandinHttpServer.h"
#include "EngineSandbox.h"
#include "web/CtrlHtmlObj.h"
#include "web/CtrlWebView.h"

using chatpage::eval;
using chatpage::lines;

namespace {

const QString kQrc = QStringLiteral("qrc:/mainwindow_tutor_msghtml/");
const QString kTerminal = QStringLiteral("qrc:/mianwindow_tutor/terminal_");

// The body of a message as rich text: one span per line of page markup.
QString body(const QStringList& lines)
{
    QString html = QStringLiteral("<html><body>");
    for (const QString& line : lines)
        html += QStringLiteral("<p><span>") + line.toHtmlEscaped() + QStringLiteral("</span></p>");
    return html + QStringLiteral("</body></html>");
}

// Records the addresses handed to the desktop's handler.
class Desktop : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// A small red picture saved as "local.png" in `dir`; its PNG bytes returned
// (none when it could not be saved).
QByteArray localPicture(const QTemporaryDir& dir)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(dir.filePath("local.png")))
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class tst_ChatView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void linesHandedInBeforeThePageIsUp();
    void header_data();
    void header();
    void bodyLinesSkipEmptyOnes();
    void pictureClickGivesTheDecodedAddress();
    void navigation_data();
    void navigation();
    void reloadDropsTheLinesAndKeepsLaterOnes();
    void clearEmptiesThePage();
    void templateWrittenLaterIsUsed();
    void pageScriptsAreTheLibrariesOwn();
    void remoteDebuggingStaysOffByDefault();
    void keepsTheNewestLines_data();
    void keepsTheNewestLines();
    void burstOfLinesShowsSoon();
    void picturesOnlyFromTheWeb();
    void manyLargePicturesKeepThePageSmall();
    void aRedirectChainToAHugeBodyIsRefused();
    void redirectsLeadToTheWebOnly_data();
    void redirectsLeadToTheWebOnly();
    void thePageFetchesNothingFromOutside();
    void latinTextInTheChatFace();
    void engineRefusal_data();
    void engineRefusal();

private:
    // An application folder of its own: no "config.ini" turns debugging on.
    standin::ClientTestEnv m_env{QStringLiteral("http://127.0.0.1:9")};
    CtrlWebView* m_view = nullptr;
    Desktop m_desktop;
};

void tst_ChatView::initTestCase()
{
    // No address ever reaches the real desktop here.
    for (const char* scheme : {"http", "https", "file", "data", "javascript", "mailto", "kobalutest"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_desktop, "open");
    m_view = new CtrlWebView;
    m_view->resize(240, 500);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY(chatpage::waitReady(m_view));
}

void tst_ChatView::init()
{
    m_view->clearMsg();
    QVERIFY(chatpage::waitLines(m_view, 0));
    m_desktop.opened.clear();
}

void tst_ChatView::cleanupTestCase()
{
    delete m_view;
}

// The page takes a while to load and to connect its channel; what came before
// is shown once it is up, in the order it came.
void tst_ChatView::linesHandedInBeforeThePageIsUp()
{
    CtrlWebView view;
    view.resize(240, 500);
    view.show();
    QVERIFY(!view.isPageReady());
    view.appendMsg(true, "pc", true, false, QStringLiteral("王老师"), body({QStringLiteral("大家好")}));
    view.appendSysMsg(QStringLiteral("系统消息："), QStringLiteral("登录成功"));
    view.appendMsg(false, "client", false, true, QStringLiteral("演示同学"), body({QStringLiteral("老师好")}));
    QVERIFY(chatpage::waitReady(&view));
    QVERIFY(chatpage::waitLines(&view, 3));
    const QList<chatpage::Line> shown = lines(&view);
    QCOMPARE(shown[0].side, QStringLiteral("left"));
    QCOMPARE(shown[0].text, QStringLiteral("大家好"));
    QCOMPARE(shown[1].name, QStringLiteral(" 系统消息： 登录成功"));
    QCOMPARE(shown[1].text, QString());
    QCOMPARE(shown[2].side, QStringLiteral("right"));
    QCOMPARE(shown[2].text, QStringLiteral("老师好"));
    // The system line's caption is red, its text grey.
    QCOMPARE(eval(&view, "Array.from(document.querySelectorAll('.name font')).slice(-2)"
                         ".map(function (f) { return f.getAttribute('color'); }).join(',')")
                 .toString(),
             QStringLiteral("#FF0000,#444444"));
}

void tst_ChatView::header_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<bool>("vip");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("header");
    QTest::newRow("member tutor on a pc")
        << true << "pc" << true << false << QStringLiteral("王老师")
        << QStringList{kQrc + "teacher_head", kTerminal + "pc", kQrc + "vip_chat"} << QStringLiteral(" 王老师");
    QTest::newRow("student on the desktop client")
        << false << "client" << false << false << QStringLiteral("小明")
        << QStringList{kQrc + "student_head", kTerminal + "client"} << QStringLiteral("  小明");
    QTest::newRow("ios") << false << "ios" << false << false << "a"
                         << QStringList{kQrc + "student_head", kTerminal + "ios"} << "  a";
    QTest::newRow("android") << false << "android" << false << false << "a"
                             << QStringList{kQrc + "student_head", kTerminal + "android"} << "  a";
    QTest::newRow("upper-case PC") << false << "PC" << false << false << "a"
                                   << QStringList{kQrc + "student_head", kTerminal + "android"} << "  a";
    QTest::newRow("no terminal") << false << "" << true << false << "a"
                                 << QStringList{kQrc + "student_head", kTerminal + "android", kQrc + "vip_chat"}
                                 << " a";
    QTest::newRow("name with a tag") << false << "pc" << false << false << QStringLiteral("<i>小</i>&amp;")
                                     << QStringList{kQrc + "student_head", kTerminal + "pc"}
                                     << QStringLiteral("  <i>小</i>&amp;");
    QTest::newRow("own line, whatever the header") << true << "ios" << true << true << QStringLiteral("我")
                                                   << QStringList{kQrc + "student_head"} << QString();
}

void tst_ChatView::header()
{
    QFETCH(bool, teacher);
    QFETCH(QString, terminal);
    QFETCH(bool, vip);
    QFETCH(bool, own);
    QFETCH(QString, name);
    QFETCH(QStringList, images);
    QFETCH(QString, header);
    m_view->appendMsg(teacher, terminal, vip, own, name, body({"text"}));
    QVERIFY(chatpage::waitLines(m_view, 1));
    const chatpage::Line line = lines(m_view).at(0);
    QCOMPARE(line.side, own ? QStringLiteral("right") : QStringLiteral("left"));
    QCOMPARE(line.images, images);
    QCOMPARE(line.name, header);
    QCOMPARE(line.text, QStringLiteral("text"));
    if (!own) {
        const QString colour = eval(m_view, "document.querySelector('.name font').getAttribute('color')").toString();
        QCOMPARE(colour, QStringLiteral("#4C4C4C"));
    }
}

// Three lines whose middle one is empty give the first and the third, each
// followed by a break.
void tst_ChatView::bodyLinesSkipEmptyOnes()
{
    QTextDocument typed;
    QTextCharFormat format;
    format.setBackground(Qt::transparent);
    QTextCursor(&typed).insertText(QStringLiteral("第一行\n\n第三行"), format);
    m_view->appendMsg(false, "pc", false, false, "a", typed.toHtml());
    m_view->appendMsg(false, "pc", false, false, "b", QStringLiteral("<p>not xml"));
    QVERIFY(chatpage::waitLines(m_view, 2));
    const QList<chatpage::Line> shown = lines(m_view);
    QVERIFY2(shown[0].html.startsWith(QStringLiteral("第一行<br>第三行<br><span")), qPrintable(shown[0].html));
    QCOMPARE(shown[1].text, QString());
}

void tst_ChatView::pictureClickGivesTheDecodedAddress()
{
    QSignalSpy clicked(m_view, &CtrlWebView::signalImageView);
    const QString address = QStringLiteral("http://127.0.0.1:9/a%20b/%E4%B8%AD.png?x=1&y=2");
    m_view->appendMsg(false, "pc", false, false, "a", body({CtrlWebView::pictureElement(address)}));
    QVERIFY(chatpage::waitLines(m_view, 1));
    QCOMPARE(eval(m_view, "var i = document.querySelector('.msg img');"
                          "i.getAttribute('width') + 'x' + i.getAttribute('height')").toString(),
             QStringLiteral("100x60"));
    eval(m_view, "document.querySelector('.msg img').click(); true");
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("http://127.0.0.1:9/a b/中.png?x=1&y=2"));
    QVERIFY(m_desktop.opened.isEmpty());
}

void tst_ChatView::navigation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handedOut");
    QTest::newRow("http") << "http://127.0.0.1:9/page" << true;
    QTest::newRow("https") << "https://127.0.0.1:9/page?a=1" << true;
    QTest::newRow("file") << "file:///etc/hostname" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("javascript") << "javascript:void(0)" << false;
    QTest::newRow("mailto") << "mailto:someone@127.0.0.1" << false;
    QTest::newRow("custom scheme") << "kobalutest://open/x" << false;
}

// Only web addresses leave the page, for the desktop's handler; the page
// itself stays with its lines. The user clicks the link: the engine hands
// other schemes on only for a click of the user's own.
void tst_ChatView::navigation()
{
    QFETCH(QString, address);
    QFETCH(bool, handedOut);
    m_view->appendSysMsg("a", "b");
    QVERIFY(chatpage::waitLines(m_view, 1));
    // The link counts the clicks that reach it and takes no second one.
    eval(m_view, QStringLiteral("var a = document.createElement('a'); a.id = 'probe'; a.href = '%1';"
                                "a.textContent = 'link'; a.style.cssText = 'position:fixed;left:0;top:0;width:120px;"
                                "height:40px;display:block;z-index:9;background:#fff';"
                                "a.addEventListener('click', function () { window.__clicks = (window.__clicks || 0) + 1;"
                                "  a.style.pointerEvents = 'none'; });"
                                "window.__clicks = 0; document.body.appendChild(a); true")
                     .arg(address));
    QTRY_VERIFY(m_view->focusProxy());
    QElapsedTimer clicking;
    clicking.start();
    while (eval(m_view, "window.__clicks").toInt() == 0 && clicking.elapsed() < 10000) {
        QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(200); // a pause before the next click
    }
    QCOMPARE(eval(m_view, "window.__clicks").toInt(), 1);
    eval(m_view, "document.getElementById('probe').remove(); true");
    // A web address followed afterwards marks that the click was decided.
    eval(m_view, "var m = document.createElement('a'); m.href = 'http://127.0.0.1:9/marker'; m.click(); true");
    QTRY_VERIFY(!m_desktop.opened.isEmpty() && m_desktop.opened.last() == QUrl("http://127.0.0.1:9/marker"));
    QCOMPARE(m_desktop.opened.size(), handedOut ? 2 : 1);
    if (handedOut)
        QCOMPARE(m_desktop.opened.first(), QUrl(address));
    QVERIFY(m_view->url().toString().endsWith("msgTmpl.html"));
    QCOMPARE(lines(m_view).size(), 1);
}

void tst_ChatView::reloadDropsTheLinesAndKeepsLaterOnes()
{
    m_view->appendSysMsg(QStringLiteral("系统消息："), "before");
    QVERIFY(chatpage::waitLines(m_view, 1));
    m_view->reload();
    m_view->appendSysMsg(QStringLiteral("系统消息："), "after 1");
    m_view->appendMsg(false, "pc", false, false, "a", body({"after 2"}));
    QVERIFY(chatpage::waitReady(m_view));
    QVERIFY(chatpage::waitLines(m_view, 2));
    const QList<chatpage::Line> shown = lines(m_view);
    QCOMPARE(shown[0].name, QStringLiteral(" 系统消息： after 1"));
    QCOMPARE(shown[1].text, QStringLiteral("after 2"));
}

void tst_ChatView::clearEmptiesThePage()
{
    m_view->appendSysMsg("a", "1");
    m_view->appendMsg(false, "pc", false, true, "b", body({"2"}));
    QVERIFY(chatpage::waitLines(m_view, 2));
    m_view->clearMsg();
    QVERIFY(chatpage::waitLines(m_view, 0));
    m_view->appendSysMsg("a", "3");
    QVERIFY(chatpage::waitLines(m_view, 1));
}

void tst_ChatView::templateWrittenLaterIsUsed()
{
    CtrlHtmlObj* object = m_view->htmlObject();
    QVERIFY(object->msgSysHtmlTmpl().contains("{{NAME}}"));
    QVERIFY(object->msgLHtmlTmpl().contains("{{MSG}}"));
    QVERIFY(!object->msgRHtmlTmpl().contains("{{NAME}}"));
    QCOMPARE(CtrlHtmlObj::loadHtmlTemplate("noSuchTmpl"), QString());

    const QString original = object->msgSysHtmlTmpl();
    QSignalSpy changed(object, &CtrlHtmlObj::signalMsgHtml);
    const QString custom = QStringLiteral("<div class=\"msg-wrap left custom\"><div class=\"name\">[{{NAME}}]</div></div>");
    object->setMsgSysHtmlTmpl(custom);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), custom);
    QTRY_COMPARE(eval(m_view, "external.msgSysHtmlTmpl").toString(), custom);
    m_view->appendSysMsg("a", "b");
    QVERIFY(chatpage::waitLines(m_view, 1));
    QCOMPARE(lines(m_view).at(0).name, QStringLiteral("[ a b]"));
    object->setMsgSysHtmlTmpl(original);
    QTRY_COMPARE(eval(m_view, "external.msgSysHtmlTmpl").toString(), original);
}

// The page loads jQuery 3.3.1 and the web channel's script of the very
// library the client links, whose protocol it speaks.
void tst_ChatView::pageScriptsAreTheLibrariesOwn()
{
    QCOMPARE(eval(m_view, "jQuery.fn.jquery").toString(), QStringLiteral("3.3.1"));
    QWebChannel linked;
    QFile library(":/qtwebchannel/qwebchannel.js");
    QFile ours(":/mainwindow_tutor_msghtml/Resources/Skins/MainWindow/Tutor/MsgHtml/qwebchannel.js");
    QVERIFY(library.open(QIODevice::ReadOnly) && ours.open(QIODevice::ReadOnly));
    QCOMPARE(ours.readAll(), library.readAll());
}

void tst_ChatView::remoteDebuggingStaysOffByDefault()
{
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
}

void tst_ChatView::keepsTheNewestLines_data()
{
    QTest::addColumn<bool>("pageUp");
    QTest::addColumn<int>("count");
    QTest::newRow("on the page") << true << CtrlHtmlObj::maxLines + 700;
    QTest::newRow("waiting for the page") << false << CtrlHtmlObj::maxLines + 100;
}

// A long lesson's chat keeps the newest lines, the oldest going first, also
// of the lines that wait for the page.
void tst_ChatView::keepsTheNewestLines()
{
    QFETCH(bool, pageUp);
    QFETCH(int, count);
    std::unique_ptr<CtrlWebView> fresh;
    CtrlWebView* view = m_view;
    if (!pageUp) {
        fresh = std::make_unique<CtrlWebView>();
        view = fresh.get();
        view->resize(240, 500);
        view->show();
    }
    for (int i = 0; i < count; ++i)
        view->appendSysMsg("a", QString::number(i));
    QVERIFY(chatpage::waitReady(view));
    QTRY_COMPARE_WITH_TIMEOUT(lines(view).value(CtrlHtmlObj::maxLines - 1).name, QStringLiteral(" a %1").arg(count - 1),
                              30000);
    const QList<chatpage::Line> shown = lines(view);
    QCOMPARE(shown.size(), CtrlHtmlObj::maxLines);
    QCOMPARE(shown.first().name, QStringLiteral(" a %1").arg(count - CtrlHtmlObj::maxLines));
}

// A burst of other members' lines is on the page within seconds: a line
// brings no style of its own that would restyle all the others.
void tst_ChatView::burstOfLinesShowsSoon()
{
    QElapsedTimer showing;
    showing.start();
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        m_view->appendMsg(false, "pc", false, false, "a", body({QString::number(i)}));
    QTRY_COMPARE_WITH_TIMEOUT(lines(m_view).value(CtrlHtmlObj::maxLines - 1).text, QString::number(count - 1), 60000);
    qInfo("%d lines shown in %lld ms", count, showing.elapsed());
    QVERIFY2(showing.elapsed() < 10000, qPrintable(QString::number(showing.elapsed())));
    QCOMPARE(eval(m_view, "document.querySelectorAll('#placeholder style').length").toInt(), 0);
}

// A chat picture shows from a web address only, fetched by the client and
// handed to the page at its bubble's size; never a local file, nor one of
// the client's resources.
void tst_ChatView::picturesOnlyFromTheWeb()
{
    QTemporaryDir dir;
    const QByteArray png = localPicture(dir);
    QVERIFY(!png.isEmpty());
    standin::StandinHttpServer web;
    web.on("GET", "/web.png", [&](const standin::HttpRequest&) { return standin::HttpResponse::text(png, "image/png"); });
    QVERIFY(web.listen());

    const QStringList sources{kQrc + "student_head", web.baseUrl() + "/web.png",
                              QUrl::fromLocalFile(dir.filePath("local.png")).toString()};
    for (const QString& source : sources)
        m_view->appendMsg(false, "pc", false, false, "a", body({CtrlWebView::pictureElement(source)}));
    QVERIFY(chatpage::waitLines(m_view, 3));
    const QString widths = "Array.from(document.querySelectorAll('.msg img')).map(function (i) {"
                           "  return i.complete ? String(i.naturalWidth) : 'loading'; }).join(' ')";
    QTRY_VERIFY(!eval(m_view, widths).toString().contains("loading"));
    QCOMPARE(eval(m_view, widths).toString(), QStringLiteral("0 100 0"));
}

// Many large pictures: the client fetches and decodes them itself, and the
// page gets each only at the size its bubble shows, so the page's renderer
// holds next to nothing of them.
void tst_ChatView::manyLargePicturesKeepThePageSmall()
{
    const int pictures = 10;
    const QByteArray photo = standin::pictureDeclaring("png", QSize(6000, 4000));
    standin::StandinHttpServer web;
    web.onPrefix("GET", "/photo/", [&](const standin::HttpRequest&) { return standin::HttpResponse::text(photo, "image/png"); });
    QVERIFY(web.listen());
    // Tall enough that every bubble shows at once.
    m_view->resize(240, 1050);
    const auto restore = qScopeGuard([this] { m_view->resize(240, 500); });
    const qint64 renderer = m_view->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    standin::PeakSinceReset memory(renderer);
    QVERIFY(memory.wasReset());

    for (int i = 0; i < pictures; ++i) {
        const QString address = web.baseUrl() + QStringLiteral("/photo/%1.png").arg(i);
        m_view->appendMsg(false, "pc", false, false, "a", body({CtrlWebView::pictureElement(address)}));
    }
    QVERIFY(chatpage::waitLines(m_view, pictures));
    const QString widths = "Array.from(document.querySelectorAll('.msg img')).map(function (i) {"
                           "  return i.complete ? String(i.naturalWidth) : 'loading'; }).join(' ')";
    QTRY_VERIFY_WITH_TIMEOUT(!eval(m_view, widths).toString().contains("loading"), 180000);
    // Drawn as well: a frame after the pictures have come.
    eval(m_view, "window.__drawn = false; requestAnimationFrame(function () {"
                 "  requestAnimationFrame(function () { window.__drawn = true; }); }); true");
    QTRY_VERIFY(eval(m_view, "window.__drawn").toBool());
    QCOMPARE(eval(m_view, widths).toString(), QStringList(QVector<QString>(pictures, "100").toList()).join(' '));
    const qint64 grown = memory.grownBy();
    QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QStringLiteral("the renderer grew by %1 MB").arg(grown >> 20)));
    QCOMPARE(web.requests().size(), pictures);
    for (const standin::HttpRequest& request : web.requests())
        QVERIFY2(!request.header("User-Agent").contains("QtWebEngine"), request.target.constData());
}

// A picture's address may redirect, over http or https at every step; the
// body at the end counts against the reply limit like any other and is
// refused long before its end, even where it starts as a small picture.
void tst_ChatView::aRedirectChainToAHugeBodyIsRefused()
{
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    standin::FloodOptions endless;
    endless.bodyBytes = 1024LL * 1024 * 1024;
    endless.announceLength = false;
    endless.contentType = "image/png";
    endless.prefix = buffer.data();
    standin::FloodServer huge(endless);
    QVERIFY(huge.listen());
    standin::StandinHttpServer first;
    standin::StandinHttpServer second;
    QVERIFY(first.listen() && second.listen());
    first.on("GET", "/start.png", [&](const standin::HttpRequest&) {
        return standin::HttpResponse::text("moved", "text/plain", 302).setHeader("Location", (second.baseUrl() + "/hop.png").toUtf8());
    });
    second.on("GET", "/hop.png", [&](const standin::HttpRequest&) {
        return standin::HttpResponse::text("moved", "text/plain", 302).setHeader("Location", (huge.baseUrl() + "/huge.png").toUtf8());
    });
    m_view->appendMsg(false, "pc", false, false, "a", body({CtrlWebView::pictureElement(first.baseUrl() + "/start.png")}));
    QVERIFY(chatpage::waitLines(m_view, 1));
    QTRY_VERIFY_WITH_TIMEOUT(eval(m_view, "document.querySelector('.msg img').complete").toBool(), 60000);
    QCOMPARE(eval(m_view, "document.querySelector('.msg img').naturalWidth").toInt(), 0);
    QCOMPARE(second.requests().size(), 1);
    QCOMPARE(huge.requestCount(), 1);
    QVERIFY2(huge.bytesSent() < 64 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes sent").arg(huge.bytesSent())));
}

void tst_ChatView::redirectsLeadToTheWebOnly_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("shown"); // the picture's natural width; 0: none
    QTest::newRow("five steps") << "/hop/5" << 100;
    QTest::newRow("six steps") << "/hop/6" << 0;
    QTest::newRow("to a local picture") << "/local" << 0;
}

// A picture's address may lead on a few times, to web addresses only.
void tst_ChatView::redirectsLeadToTheWebOnly()
{
    QFETCH(QString, start);
    QTemporaryDir dir;
    const QByteArray png = localPicture(dir);
    QVERIFY(!png.isEmpty());
    standin::StandinHttpServer web;
    web.onPrefix("GET", "/hop/", [&](const standin::HttpRequest& request) {
        const int left = request.path.mid(5).toInt();
        if (left == 0)
            return standin::HttpResponse::text(png, "image/png");
        return standin::HttpResponse::text("moved", "text/plain", 302).setHeader("Location", "/hop/" + QByteArray::number(left - 1));
    });
    web.on("GET", "/local", [&](const standin::HttpRequest&) {
        return standin::HttpResponse::text("moved", "text/plain", 302)
            .setHeader("Location", QUrl::fromLocalFile(dir.filePath("local.png")).toEncoded());
    });
    QVERIFY(web.listen());
    m_view->appendMsg(false, "pc", false, false, "a", body({CtrlWebView::pictureElement(web.baseUrl() + start)}));
    QVERIFY(chatpage::waitLines(m_view, 1));
    QTRY_VERIFY_WITH_TIMEOUT(eval(m_view, "document.querySelector('.msg img').complete").toBool(), 30000);
    QTEST(eval(m_view, "document.querySelector('.msg img').naturalWidth").toInt(), "shown");
}

// Whatever markup the page holds, it reaches no address outside the client.
void tst_ChatView::thePageFetchesNothingFromOutside()
{
    standin::StandinHttpServer web;
    web.setFallback([](const standin::HttpRequest&) { return standin::HttpResponse::text("x", "text/plain"); });
    QVERIFY(web.listen());
    m_view->appendSysMsg("a", "b");
    QVERIFY(chatpage::waitLines(m_view, 1));
    eval(m_view, QStringLiteral("var i = document.createElement('img'); i.id = 'direct'; i.src = '%1/direct.png';"
                                "document.body.appendChild(i);"
                                "var l = document.createElement('link'); l.rel = 'stylesheet'; l.href = '%1/style.css';"
                                "document.head.appendChild(l);"
                                "window.__fetched = 'waiting';"
                                "fetch('%1/fetch').then(function () { window.__fetched = 'answered'; },"
                                "                       function () { window.__fetched = 'refused'; }); true")
                     .arg(web.baseUrl()));
    QTRY_VERIFY(eval(m_view, "document.getElementById('direct').complete").toBool());
    QTRY_VERIFY(eval(m_view, "window.__fetched").toString() != QStringLiteral("waiting"));
    QCOMPARE(eval(m_view, "document.getElementById('direct').naturalWidth").toInt(), 0);
    QCOMPARE(eval(m_view, "window.__fetched").toString(), QStringLiteral("refused"));
    QCOMPARE(web.requests().size(), 0);
    eval(m_view, "document.getElementById('direct').remove(); true");
}

// Latin text in a bubble is drawn in the client's face, the CJK sans face
// standing in for it, not in the engine's default serif.
void tst_ChatView::latinTextInTheChatFace()
{
    const QString sample = QStringLiteral("Homework question 42, page iii");
    m_view->appendMsg(false, "pc", false, false, "a", body({sample}));
    QVERIFY(chatpage::waitLines(m_view, 1));
    const QString widthIn = "(function (face) { var s = document.createElement('span'); s.textContent = '%1';"
                            "  if (face) s.style.fontFamily = face; document.querySelector('.msg').appendChild(s);"
                            "  var w = s.getBoundingClientRect().width; s.remove(); return w; })(%2)";
    const double bubble = eval(m_view, widthIn.arg(sample, "''")).toDouble();
    const double sans = eval(m_view, widthIn.arg(sample, "'Noto Sans CJK SC'")).toDouble();
    const double serif = eval(m_view, widthIn.arg(sample, "'serif'")).toDouble();
    QVERIFY2(qAbs(sans - serif) > 1, qPrintable(QStringLiteral("%1 %2").arg(sans).arg(serif)));
    QCOMPARE(bubble, sans);
}

void tst_ChatView::engineRefusal_data()
{
    QTest::addColumn<bool>("superuser");
    QTest::addColumn<bool>("userNamespaces");
    QTest::addColumn<QByteArray>("disable"); // QTWEBENGINE_DISABLE_SANDBOX, unset when null
    QTest::addColumn<QByteArray>("flags");   // QTWEBENGINE_CHROMIUM_FLAGS
    QTest::addColumn<bool>("refused");
    QTest::newRow("root, sandbox on") << true << true << QByteArray() << QByteArray("--disable-gpu") << true;
    QTest::newRow("root, variable 1") << true << true << QByteArray("1") << QByteArray() << false;
    // The engine asks only whether the variable is there.
    QTest::newRow("root, variable 0") << true << true << QByteArray("0") << QByteArray() << false;
    QTest::newRow("root, variable empty") << true << true << QByteArray("") << QByteArray() << false;
    QTest::newRow("root, switch among flags")
        << true << true << QByteArray() << QByteArray("--disable-gpu  --no-sandbox") << false;
    QTest::newRow("root, switch misspelt") << true << true << QByteArray() << QByteArray("--no-sandboxes") << true;
    QTest::newRow("user without namespaces") << false << false << QByteArray() << QByteArray() << true;
    QTest::newRow("user, sandbox off") << false << false << QByteArray("1") << QByteArray() << false;
    QTest::newRow("user with namespaces") << false << true << QByteArray() << QByteArray() << false;
}

void tst_ChatView::engineRefusal()
{
    QFETCH(bool, superuser);
    QFETCH(bool, userNamespaces);
    QFETCH(QByteArray, disable);
    QFETCH(QByteArray, flags);
    const standin::EngineSandbox sandbox(superuser, userNamespaces, disable, flags);
    QFETCH(bool, refused);
    QCOMPARE(!CtrlWebView::engineRefusal().isEmpty(), refused);
}

QTEST_MAIN(tst_ChatView)
#include "tst_chat_view.moc"
