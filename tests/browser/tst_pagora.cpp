// The real Pagora under Xvfb, started the way the client's launcher starts it:
// one address argument, user name and credential on standard input.

#include "BrowserPages.h"
#include "DevTools.h"
#include "StandinHttpServer.h"
#include "XClose.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using standin::StandinHttpServer;

namespace {

// This is an upper limit for polling, not a delay: the QTRY macros below go on as soon as their
// condition holds. It has to cover the start of the process and its engine as well as the page
// loads.
const int kLoadTimeoutMs = 30000;

// One Pagora in an application folder of its own, with the service hosts set to
// the stand-in server.
class Pagora {
public:
    // The debugging port is fixed here because start() has to put it into the environment before
    // the program runs. Tests reach the same port again through devtools().
    Pagora() : m_devtools(DevTools::freePort()) {}
    // A failed QVERIFY returns from the test function early, so the destructor is what ends the
    // browser then. Its body runs before the members go, so the process has been stopped before
    // m_dir removes the folder it runs from.
    ~Pagora() { stop(); }

    // True means that the process started and its input was handed over, not that a page has
    // loaded; callers poll the server or DevTools for that. An object can be started once, since
    // the copy below does not overwrite a program already in the folder.
    bool start(const QStringList& arguments, const QByteArray& input, const QString& serviceBase = QString())
    {
        if (!m_dir.isValid())
            return false;
        const QString program = m_dir.filePath("Pagora");
        if (!QFile::copy(QStringLiteral(KOBALU_APP_DIR "/Pagora"), program))
            return false;
        if (!serviceBase.isEmpty()) {
            // QSettings writes the file at the latest when it is destroyed at the end of this
            // block, which is before the program starts. Moving the object to the function's scope
            // would let the program start before the hosts are on disk.
            QSettings ini(m_dir.filePath("config.ini"), QSettings::IniFormat);
            ini.beginGroup("Service");
            for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
                ini.setValue(key, serviceBase);
        }
        // setProcessEnvironment() replaces the whole environment, so the copy of the system's one
        // keeps entries such as DISPLAY, without which no window could open on the X server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(m_devtools.port()));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write(input);
        // The channel closes after the pending bytes have gone out, so a program given just
        // "alice\n" sees the end of input instead of waiting for a second line. Writing is done by
        // the event loop or a waitFor call, and the tests enter one of these right after start().
        m_process.closeWriteChannel();
        return true;
    }

    void stop()
    {
        // This covers both a process that was never started and one that a test has already seen
        // finish.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The polite request comes first so that the program can shut its engine down. kill()
        // follows after ten seconds, and the last wait collects the dead process before QProcess
        // is destroyed.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess& process() { return m_process; }
    const DevTools& devtools() const { return m_devtools; }

private:
    // Members are destroyed in reverse order, so declaring the folder first makes it the last to
    // go, after the process object.
    QTemporaryDir m_dir;
    QProcess m_process;
    DevTools m_devtools;
};

// One login call as the test page reported it: the arguments its script function received and the
// address of the page it ran in.
struct ClientCall {
    QStringList args;
    QUrl page;
};

// Each request to the record address gives one entry, even if its body is not a JSON object; such
// an entry has no arguments and an empty page. The size of the list is therefore the number of
// reports received, which the tests compare with exact counts.
QList<ClientCall> clientCalls(const StandinHttpServer& server)
{
    QList<ClientCall> calls;
    for (const standin::HttpRequest& request : server.requestsTo("/browser/record")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        ClientCall call;
        // An argument that is not a JSON string becomes an empty one, so a wrong type shows up as
        // a wrong value in the comparison and the positions of the others stay right.
        for (const QJsonValue& arg : body.value("args").toArray())
            call.args << arg.toString();
        call.page = QUrl(body.value("page").toString());
        calls << call;
    }
    return calls;
}

// The whole target must be equal after one round of decoding. An address that merely carries the
// wanted one inside its "next" item does not match, so a page further down a chain counts once it
// is itself asked for.
bool wasRequested(const StandinHttpServer& server, const QString& pathAndQuery)
{
    for (const standin::HttpRequest& request : server.requests()) {
        if (QUrl::fromPercentEncoding(request.target) == pathAndQuery)
            return true;
    }
    return false;
}

// A page address of the server whose query holds the given items.
QString pageUrl(const StandinHttpServer& server, const QString& path, const QList<QPair<QString, QString>>& items = {})
{
    // The query set below replaces one written in the path, so query items belong in the list.
    QUrl url(server.baseUrl() + path);
    QUrlQuery query;
    // Encoding the value first keeps an address inside an address in one piece. With "next" set to
    // "/browser/client.html?n=2&reloadOnce=1", the "&" goes in as %26 and the "=" as %3D;
    // otherwise reloadOnce would become an item of the outer page.
    for (const auto& item : items)
        query.addQueryItem(item.first, QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The line of `xwininfo -root -tree` for the top-level window with this title:
// captures the window id, then width, height, x and y.
QRegularExpressionMatch findWindow(const QString& title)
{
    // If the tool does not start or the window is not there yet, the output gives no match, and
    // the caller can simply poll again.
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-root", "-tree"});
    xwininfo.waitForFinished(10000);
    // A line such as 0x600007 "Title": ("a" "b")  768x432+256+144  +256+144 gives 0x600007, 768,
    // 432, 256 and 144. The title is escaped so that its characters are taken literally, and the
    // minus signs are optional because a window may lie left of or above the screen's origin.
    const QRegularExpression line("(0x[0-9a-f]+) \"" + QRegularExpression::escape(title)
                                  + "\":.*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s");
    return line.match(QString::fromUtf8(xwininfo.readAllStandardOutput()));
}

} // namespace

// The tests watch the browser from outside. They start a Pagora of their own on a page of m_server
// and wait for the reports that the page's script posts back, which clientCalls() decodes; where
// the shown page itself matters they also ask it through DevTools. The server is shared by all
// tests, so its request list has to be empty when one begins.
class tst_Pagora : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void exitCodes_data();
    void exitCodes();
    void loginCallWithEscapedValues_data();
    void loginCallWithEscapedValues();
    void everyLoadGetsTheCall();
    void noCallWithoutCredential();
    void noCallOnOutsideHost();
    void popupsOpenInTheSameView_data();
    void popupsOpenInTheSameView();
    void popupWithoutWebAddressDoesNothing();
    void errorPageForClosedPort();
    void abortedLoadShowsNoErrorPage();
    void engineEnvironment();
    void geometryTitleAndScreenshot();

private:
    StandinHttpServer m_server;
};

// The pages are installed before the server listens, so no request can find it without them. A
// failure here makes Qt Test skip the test functions.
void tst_Pagora::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(KOBALU_APP_DIR "/Pagora")));
    standin::installBrowserPages(m_server);
    QVERIFY(m_server.listen());
}

// Qt Test calls this before every test function and every data row, so the exact counts below
// refer to the current row alone.
void tst_Pagora::init()
{
    m_server.clearRequests();
}

void tst_Pagora::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("subprocess");
    QTest::newRow("no argument") << QStringList() << 0 << false;
    QTest::newRow("two arguments") << QStringList{"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"} << 0 << false;
    // The three rows with 255 show that "--type" counts anywhere in an argument and with any of
    // these argument counts: as a switch, inside an address, and as the second of two. Without it,
    // zero or two arguments end the program with 0.
    QTest::newRow("engine switch") << QStringList{"--type=renderer"} << 255 << true;
    QTest::newRow("--type inside the address") << QStringList{"http://127.0.0.1:1/?x=--type"} << 255 << true;
    QTest::newRow("--type among two") << QStringList{"a", "--type=gpu-process"} << 255 << true;
}

void tst_Pagora::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, subprocess);
    Pagora pagora;
    // No service address is given, so no config.ini is written. These runs have to end by
    // themselves; a browser that opened a page would run into the timeout below.
    QVERIFY(pagora.start(arguments, "alice\nsecret\n"));
    QVERIFY(pagora.process().waitForFinished(20000));
    // An exit code has a meaning only after a normal exit, so the kind of exit is checked first.
    QCOMPARE(pagora.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(pagora.process().exitCode(), exitCode);
    // Both sides are booleans: rows with true need exactly this output, and the others need
    // anything but it.
    QCOMPARE(pagora.process().readAllStandardOutput() == "subprocess\n", subprocess);
    QVERIFY(m_server.requests().isEmpty());
}

void tst_Pagora::loginCallWithEscapedValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("credential");
    QTest::newRow("plain") << QByteArray("alice\n5ebe2294ecd0e0f08eab7690d2a6ee69\n") << "alice"
                           << "5ebe2294ecd0e0f08eab7690d2a6ee69";
    // The carriage return right before a line feed belongs to the line end and is dropped, while
    // the one inside the credential has to arrive. The bytes e2 80 a8 are U+2028, which older
    // JavaScript takes as a line end inside a string literal. The rest would close the literal and
    // run alert(1) if quotes or backslashes were not escaped.
    QTest::newRow("quotes, backslashes, CR, separators")
        << QByteArray("O'Br\\ien'\r\nse'c\\\\r\ret\xe2\x80\xa8x\"');alert(1);//\r\n") << "O'Br\\ien'"
        << QString::fromUtf8("se'c\\\\r\ret\u2028x\"');alert(1);//");
    QTest::newRow("chinese") << QByteArray("\xe5\xbc\xa0\xe4\xb8\x89\n\xe5\xaf\x86\n") << QString::fromUtf8("张三")
                             << QString::fromUtf8("密");
}

void tst_Pagora::loginCallWithEscapedValues()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, user);
    QFETCH(QString, credential);
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/client.html")}, input, m_server.baseUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!clientCalls(m_server).isEmpty(), kLoadTimeoutMs);
    const ClientCall call = clientCalls(m_server).first();
    // The first two arguments come from standard input, and the third is the same in every row.
    QCOMPARE(call.args, (QStringList{user, credential, "net_one"}));
    QCOMPARE(call.page.path(), QStringLiteral("/browser/client.html"));

    // The engine asks for Chinese pages.
    const auto pages = m_server.requestsTo("/browser/client.html");
    QVERIFY(!pages.isEmpty());
    // Just the start is compared, so further languages or weights may follow in the header.
    QVERIFY2(pages.first().header("Accept-Language").startsWith("zh-CN"), pages.first().header("Accept-Language"));
}

void tst_Pagora::everyLoadGetsTheCall()
{
    // The first page, the page it goes on to, and that page once more after a reload.
    const QString second = "/browser/client.html?n=2&reloadOnce=1";
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/client.html", {{"n", "1"}, {"next", second}})}, "alice\nsecret\n",
                         m_server.baseUrl()));
    // Polling for at least three and then comparing with exactly three makes a surplus call fail
    // at once with its count, instead of being waited on until the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(clientCalls(m_server).size() >= 3, kLoadTimeoutMs);
    const QList<ClientCall> calls = clientCalls(m_server);
    QCOMPARE(calls.size(), 3);
    QCOMPARE(QUrlQuery(calls[0].page).queryItemValue("n"), QStringLiteral("1"));
    QCOMPARE(QUrlQuery(calls[1].page).queryItemValue("n"), QStringLiteral("2"));
    // The reload keeps the address, so the second and third calls both report n=2; the count is
    // what tells them apart.
    QCOMPARE(QUrlQuery(calls[2].page).queryItemValue("n"), QStringLiteral("2"));
    for (const ClientCall& call : calls)
        QCOMPARE(call.args, (QStringList{"alice", "secret", "net_one"}));
}

void tst_Pagora::noCallWithoutCredential()
{
    // Three loads in a row; the third is only asked for once the second has finished.
    const QString third = "/browser/client.html?step=3";
    // The third address is encoded into the second here, and pageUrl() encodes the second again
    // into the first. Each page then decodes one level and finds a complete address in "next".
    const QString second = "/browser/client.html?step=2&next=" + QString::fromUtf8(QUrl::toPercentEncoding(third));
    Pagora pagora;
    // The input ends after the user name, so there is no credential line.
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/client.html", {{"next", second}})}, "alice\n",
                         m_server.baseUrl()));
    // The third request proves that two loads have finished without a call. Checking for an empty
    // list right after the start would pass before any page had loaded.
    QTRY_VERIFY_WITH_TIMEOUT(wasRequested(m_server, third), kLoadTimeoutMs);
    QVERIFY(clientCalls(m_server).isEmpty());
}

void tst_Pagora::noCallOnOutsideHost()
{
    // Same machine, another port: not one of the service's hosts.
    StandinHttpServer outside;
    standin::installBrowserPages(outside);
    QVERIFY(outside.listen());
    // The outside page leads back to the service's host. The call made there shows that login
    // works in this run, so its absence on the outside server is not just a matter of time.
    const QString back = pageUrl(m_server, "/browser/client.html", {{"from", "outside"}});
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(outside, "/browser/client.html", {{"next", back}})}, "alice\nsecret\n",
                         m_server.baseUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!clientCalls(m_server).isEmpty(), kLoadTimeoutMs);
    // The first call recorded is already the one from the page returned to.
    QCOMPARE(QUrlQuery(clientCalls(m_server).first().page).queryItemValue("from"), QStringLiteral("outside"));
    QVERIFY(!outside.requestsTo("/browser/client.html").isEmpty());
    QVERIFY(outside.requestsTo("/browser/record").isEmpty());
}

void tst_Pagora::popupsOpenInTheSameView_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("via");
    QTest::newRow("target=_blank link") << "/browser/target-blank.html" << "blank";
    QTest::newRow("window.open") << "/browser/window-open.html" << "open";
}

void tst_Pagora::popupsOpenInTheSameView()
{
    QFETCH(QString, opener);
    QFETCH(QString, via);
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, opener)}, "alice\nsecret\n", m_server.baseUrl()));
    // This is evaluated anew at each poll, because the opener's own call may arrive before the
    // popup's.
    auto popupCall = [&]() {
        for (const ClientCall& call : clientCalls(m_server)) {
            if (QUrlQuery(call.page).queryItemValue("via") == via)
                return true;
        }
        return false;
    };
    // The popup's page logged in means the view itself showed it: nothing else can run script.
    QTRY_VERIFY_WITH_TIMEOUT(popupCall(), kLoadTimeoutMs);
    // The call shows that the page ran, and this shows that the debugged view is now on it, for
    // example at "?via=blank". A fresh DevTools object is made at each attempt.
    QTRY_COMPARE_WITH_TIMEOUT(DevTools(pagora.devtools().port())
                                  .evaluate("location.search")
                                  .toString(),
                              "?via=" + via, 10000);
    // A second request would mean that the popup's address had also been loaded somewhere else.
    QCOMPARE(m_server.requestsTo("/browser/client.html").size(), 1);
}

void tst_Pagora::popupWithoutWebAddressDoesNothing()
{
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/window-open-empty.html")}, "alice\nsecret\n",
                         m_server.baseUrl()));
    // The opener stays until its own timer moves it on; any popup replacing it would have stopped that.
    QTRY_VERIFY_WITH_TIMEOUT(wasRequested(m_server, "/browser/client.html?after=empty"), kLoadTimeoutMs);
    // The opener lies on a service host and so gets a call too, followed by the page its timer
    // goes to. A popup that loaded a page with a call would raise the count.
    QTRY_COMPARE_WITH_TIMEOUT(clientCalls(m_server).size(), 2, kLoadTimeoutMs);
    const QList<ClientCall> calls = clientCalls(m_server);
    QCOMPARE(calls[0].page.path(), QStringLiteral("/browser/window-open-empty.html"));
    QCOMPARE(calls[1].page.query(), QStringLiteral("after=empty"));
}

void tst_Pagora::errorPageForClosedPort()
{
    // Port 0 lets the system choose a free port. Closing the listener leaves a port on which
    // connections are refused, which is the error expected below.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    const QString failed = QStringLiteral("http://127.0.0.1:%1/missing?a=1&b=2").arg(closedPort);

    Pagora pagora;
    QVERIFY(pagora.start({failed}, "alice\nsecret\n", m_server.baseUrl()));
    const DevTools devtools(pagora.devtools().port());
    // The address has an "&" in its query on purpose. textContent gives the text after HTML
    // decoding, so it must equal the raw address with both items intact.
    const QString expected = "Failed to load URL " + failed + " with error net::ERR_CONNECTION_REFUSED (-102).";
    // Until the error page is there the script returns an empty string instead of failing on a
    // missing heading, so the comparison can be polled.
    QTRY_COMPARE_WITH_TIMEOUT(
        devtools.evaluate("(function(){var h=document.querySelector('h2');return h?h.textContent:'';})()").toString(),
        expected, kLoadTimeoutMs);
    QCOMPARE(devtools.evaluate("document.body.getAttribute('bgcolor')").toString(), QStringLiteral("white"));
    QCOMPARE(devtools.evaluate("document.body.children.length").toInt(), 1);
}

void tst_Pagora::abortedLoadShowsNoErrorPage()
{
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/client.html")}, "alice\nsecret\n", m_server.baseUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!clientCalls(m_server).isEmpty(), kLoadTimeoutMs);
    const DevTools devtools(pagora.devtools().port());

    // A slow page is asked for and, while it has not answered, another one replaces it.
    // (The navigation starts after the evaluation has answered.)
    auto navigate = [&](const QString& target) {
        // The trailing 1 is the value of the evaluation and tells that the script was accepted.
        // The target is put into a string in single quotes, so it must not contain one.
        return devtools.evaluate("setTimeout(function(){location.href='" + target + "';},0);1").toInt() == 1;
    };
    QVERIFY(navigate("/browser/slow.html?ms=4000"));
    // The server must have received the slow request before the next navigation starts; otherwise
    // there might be no load under way to abort.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requestsTo("/browser/slow.html").isEmpty(), kLoadTimeoutMs);
    QVERIFY(navigate("/browser/client.html?after=abort"));
    // The last call is looked at, because the first page's call is already in the list.
    auto lastCallIsAfterAbort = [&]() {
        const QList<ClientCall> calls = clientCalls(m_server);
        return !calls.isEmpty() && calls.last().page.query() == QLatin1String("after=abort");
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastCallIsAfterAbort(), kLoadTimeoutMs);

    // Past the slow page's answer the view still shows the page that replaced
    // it: nothing changes within this time.
    QTest::qWait(4500);
    // Address and heading are read in one evaluation, so both belong to the same page at the same
    // moment.
    QCOMPARE(devtools.evaluate("location.search+'|'+(document.querySelector('h2')===null)").toString(),
             QStringLiteral("?after=abort|true"));
    QVERIFY(lastCallIsAfterAbort());
    QCOMPARE(m_server.requestsTo("/browser/slow.html").size(), 1);
}

void tst_Pagora::engineEnvironment()
{
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/client.html")}, "alice\nsecret\n", m_server.baseUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!clientCalls(m_server).isEmpty(), kLoadTimeoutMs);

    // The engine's helper processes inherit what the program set up for the engine.
    const QString parent = QString::number(pagora.process().processId());
    const QString expectedComSpec = QFileInfo(pagora.process().program()).absolutePath() + "/dummy_cmd";
    int helpers = 0;
    // Entries that are not processes, and processes that end while the list is read, fail to open
    // and are skipped.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The second field of stat is the program name in brackets, which may itself hold spaces
        // or brackets, so splitting starts after the last one. From "42 (a b) S 40 ..." this
        // leaves "S" as field 0 and the parent's id "40" as field 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1] != parent.toLatin1())
            continue;
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        QHash<QByteArray, QByteArray> env;
        // Entries are separated by NUL bytes and split at their first "=", so values such as the
        // flags keep their own equals signs. The empty piece after the last NUL has none and is
        // left out.
        for (const QByteArray& entry : environ.readAll().split('\0')) {
            const int eq = entry.indexOf('=');
            if (eq > 0)
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        ++helpers;
        QCOMPARE(QString::fromUtf8(env.value("ComSpec")), expectedComSpec);
        const QByteArray flags = env.value("QTWEBENGINE_CHROMIUM_FLAGS");
        QVERIFY2(flags.contains("--ppapi-flash-path=ppflash/pepflashplayer32_32_0_0_171.dll "
                                "--ppapi-flash-version=32.0.0.171"),
                 flags);
        QVERIFY2(flags.contains("--lang=zh-CN"), flags);
    }
    // Without this check the test would pass when no child process was found and nothing had been
    // compared.
    QVERIFY(helpers > 0);
}

void tst_Pagora::geometryTitleAndScreenshot()
{
    Pagora pagora;
    QVERIFY(pagora.start({pageUrl(m_server, "/browser/title.html")}, "alice\nsecret\n", m_server.baseUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!clientCalls(m_server).isEmpty(), kLoadTimeoutMs);

    // Without a window manager the window's own geometry is what X reports.
    QRegularExpressionMatch match;
    // The assignment inside the condition keeps the match of the successful poll; its geometry and
    // window id are used further down.
    QTRY_VERIFY_WITH_TIMEOUT((match = findWindow("Kobalu title changed")).hasMatch(), kLoadTimeoutMs);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = available.width();
    const int h = available.height();
    // The captures are width, height, x, y, while QRect takes x, y, width, height. On an area of
    // 1024x768 the result is 204,153 and 614x460. Multiplying before dividing matters: 1024 / 5 *
    // 3 would give 612.
    QCOMPARE(QRect(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(2).toInt(),
                   match.captured(3).toInt()),
             QRect(w / 5, h / 5, w * 3 / 5, h * 3 / 5));

    // Give the compositor a moment to paint the page before taking the picture;
    // it reports no paint, and the picture is only looked at by people.
    QTest::qWait(1000);
    const QString folder = QDir(QStringLiteral(KOBALU_TEST_BIN_DIR "/../../screenshots")).absolutePath();
    QDir().mkpath(folder);
    // Window 0 stands for the whole screen, so the picture is cut to the rectangle checked above.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.copy(QRect(w / 5, h / 5, w * 3 / 5, h * 3 / 5)).save(folder + "/pagora.png"));

    // Closing the window ends the program in order.
    QVERIFY(askWindowToClose(match.captured(1).toULong(nullptr, 16)));
    QVERIFY(pagora.process().waitForFinished(kLoadTimeoutMs));
    QCOMPARE(pagora.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(pagora.process().exitCode(), 0);
}

int main(int argc, char** argv)
{
    // The tests use QPixmap and the primary screen, which need a GUI application connected to the
    // same display as the browser.
    QApplication app(argc, argv);
    tst_Pagora test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagora.moc"
