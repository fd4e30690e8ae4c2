// The HTTP layer and the file transfer against the stand-in service: the
// time-out and its signal order, methods that send nothing, HTTP errors, the
// shared cookie jar, log masking, downloads and multipart uploads.

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "NetWorkLayer/FileTransfer.h"
#include "log/LogMask.h"
#include "NetWorkLayer/NetWork.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "StandinHttpServer.h"

using namespace standin;

namespace {

// The NetWorkManager's three signals in arrival order.
struct Trace {
    // The lambdas hold the address of this object, so a Trace must stay where it was built and not
    // be copied or moved. An entry looks like "data:t1:{...}", "error:t2:5" or "timeout:t2"; the
    // error text is left out, so tests compare only type and code.
    explicit Trace(NetWorkManager* m)
    {
        QObject::connect(m, &NetWorkManager::sigReplyData, [this](QString t, QByteArray b) {
            events << "data:" + t + ":" + QString::fromUtf8(b);
        });
        QObject::connect(m, &NetWorkManager::sigReplyError, [this](QString t, int code, QString) {
            events << QStringLiteral("error:%1:%2").arg(t).arg(code);
        });
        QObject::connect(m, &NetWorkManager::sigTimeOut, [this](QString t) { events << "timeout:" + t; });
    }
    QStringList events;
};

// The default method is lower case on purpose of the tests that expect an answer:
// methodsThatSendNothing() shows that "GET" sends nothing.
NetMessage message(const QString& type, const QString& url, const QString& method = "get")
{
    NetMessage msg;
    msg.type = type;
    msg.url = url;
    msg.method = method;
    return msg;
}

} // namespace

// One server and one client environment serve all tests, and the cookie jar is shared by the whole
// process. init() therefore has to clear whatever a test could leave behind for the next one.
class tst_Network : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void maskForLog_data();
    void maskForLog();
    void maskStreamAddress_data();
    void maskStreamAddress();
    void cookieReader();

    void replyInTimeAndLate();
    void methodsThatSendNothing_data();
    void methodsThatSendNothing();
    void httpErrorStatus();
    void replyBodyMaskedInLogOnly();
    void loginCookiesRideOnRequestsAndTransfers();
    void deletingAManagerKeepsTheJar();

    void safeFileName_data();
    void safeFileName();
    void downloadRewritesAndReplaces();
    void downloadNothingForEmptyName();
    void downloadOnlyWebAddresses_data();
    void downloadOnlyWebAddresses();
    void downloadWriteFailureIsReported();

    void multipartBodyIsExact();
    void uploadSendsHeadersAndBody();
    void uploadUnopenableFileSendsNothing();
    void submitReplies_data();
    void submitReplies();
    void chatPictureUpload();

private:
    // Requests enter as they do in the client, through the business manager's signal. The outcome
    // comes back later through the signals of the same bridge's NetWorkManager, so callers have to
    // wait for it with a Trace.
    void send(Bridge& bridge, NetMessage msg) { emit bridge.businessLogicManager()->sigNetRequest(msg); }

    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

void tst_Network::initTestCase()
{
    // The order counts: the server must be listening before its address is handed to the
    // environment. The demo service's answers are installed once and stay for all tests, next to
    // those that single tests add with on().
    m_server = new StandinHttpServer(this);
    QVERIFY(m_server->listen());
    installDemoService(*m_server);
    m_env = new ClientTestEnv(m_server->baseUrl());
}

void tst_Network::init()
{
    // Tests compare the number of recorded requests with 0 or 1, so the list must start empty, and
    // this runs before each data row too.
    m_server->clearRequests();
    // methodsThatSendNothing() shortens the time-out to 100 ms. replyInTimeAndLate() relies on the
    // 3000 ms set here.
    NetWork::setTimeoutMs(3000);
    // A session cookie left by the login test would make the demo service accept the picture in
    // chatPictureUpload(), which expects to be refused.
    for (const QNetworkCookie& c : NetworkCookie::instance()->allCookies())
        NetworkCookie::instance()->deleteCookie(c);
}

// ---- Masking and cookies -------------------------------------------------

void tst_Network::maskForLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // In JSON the quotes go together with the value, so the masked text does not show whether it
    // was a string or a number.
    QTest::newRow("json string") << R"({"phone":"13800000000","nick":"a"})" << R"({"phone":***,"nick":"a"})";
    QTest::newRow("json number and blanks") << R"({"phone" : 13800000000})" << R"({"phone" : ***})";
    // The quote after the backslash belongs to the value. If masking stopped there, the rest of
    // the token, b", would stay in the log.
    QTest::newRow("json escaped quote") << R"({"token":"a\"b","x":1})" << R"({"token":***,"x":1})";
    // A query value ends at the next "&", so the pairs after it stay readable.
    QTest::newRow("query") << "http://h/a.php?username=u&userpwd=abc&type=json" << "http://h/a.php?username=***&userpwd=***&type=json";
    // The account name may be a phone number: every user name is masked.
    QTest::newRow("user name in a query") << "http://h/c.php?user_name=13800000000&get_the_type=index"
                                          << "http://h/c.php?user_name=***&get_the_type=index";
    QTest::newRow("user names in json") << R"({"stu_userName":"13800000000","teach_userName":"t1","user_name":"x"})"
                                        << R"({"stu_userName":***,"teach_userName":***,"user_name":***})";
    // A key has to match to its end: "userNameTip" begins like a masked key but is not one, and
    // "nick_name" merely shares its ending with "user_name".
    QTest::newRow("nick name stays") << R"({"nick_name":"小明","userNameTip":"a"})" << R"({"nick_name":"小明","userNameTip":"a"})";
    QTest::newRow("first pair of a form") << "pwd=1234&x=1" << "pwd=***&x=1";
    QTest::newRow("tokens") << "?token=t1&access_token=t2" << "?token=***&access_token=***";
    QTest::newRow("push key") << "?url=rtmp://x&key=s3cr3t" << "?url=rtmp://x&key=***";
    // These keys contain "key" or "phone" as a part. Prefixed forms such as "access_token" and
    // "stu_userName" are masked, so a prefix alone does not decide whether a value is hidden.
    QTest::newRow("look-alike keys stay") << "?monkey=1&ask_key=2&phone_type=3" << "?monkey=1&ask_key=2&phone_type=3";
    // Here the address sits inside a sentence, and the value ends at the blank. The text after it
    // is needed to understand the error.
    QTest::newRow("error text") << "Error transferring http://h/x?userpwd=abc - server replied: Not Found"
                                << "Error transferring http://h/x?userpwd=*** - server replied: Not Found";
    QTest::newRow("cookie") << "PHPSESSID=abc; path=/" << "PHPSESSID=***; path=/";
    QTest::newRow("nothing to mask") << "plain text" << "plain text";
}

void tst_Network::maskForLog()
{
    QFETCH(QString, text);
    // The leading "::" is needed because the test slot has the same name and would be found first.
    // QTEST compares with the row's "masked" column.
    QTEST(::maskForLog(text), "masked");
}

// The push address's stream name carries the service's key, its query the signature.
void tst_Network::maskStreamAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("masked");
    // Whatever follows the application name, the first part of the path, becomes "***", query
    // included. Host and application stay, so the log still shows where the stream goes.
    QTest::newRow("stream and query") << "rtmp://127.0.0.1:1935/live/room_7_10001?txSecret=ab&txTime=5f"
                                      << "rtmp://127.0.0.1:1935/live/***";
    QTest::newRow("stream alone") << "rtmp://host/live/key123" << "rtmp://host/live/***";
    QTest::newRow("deeper path") << "rtmp://host/live/a/b?s=1" << "rtmp://host/live/***";
    // Cutting at the last slash would fail here: it lies in the query, and the stream name "k"
    // would remain visible.
    QTest::newRow("a slash in the query") << "rtmp://host/live/k?u=/x" << "rtmp://host/live/***";
    // Without a stream name there is nothing to hide, so the application name must not be taken
    // for one.
    QTest::newRow("application alone") << "rtmp://host/live" << "rtmp://host/live";
    QTest::newRow("empty") << "" << "";
}

void tst_Network::maskStreamAddress()
{
    QFETCH(QString, address);
    QTEST(maskStreamAddressForLog(address), "masked");
}

void tst_Network::cookieReader()
{
    QNetworkCookie plain("a", "1");
    QNetworkCookie withEquals("b", "x=y");
    // The path gives this cookie a raw form with an attribute, "b=x=y; path=/". The value ends at
    // the ";" and only the first "=" separates name from value, which leaves "x=y".
    withEquals.setPath("/");
    QNetworkCookie dup1("a", "first"), dup2("a", "second");
    Cookie* reader = Cookie::instance();
    const std::vector<CookiePair> pairs = reader->cookiePairs({plain, withEquals, dup2});
    QCOMPARE(int(pairs.size()), 3);
    QCOMPARE(pairs[0], CookiePair("a", "1")); // raw form without ";"
    QCOMPARE(pairs[1], CookiePair("b", "x=y"));
    QCOMPARE(reader->value(pairs, "a"), QStringLiteral("1")); // the first of two wins
    // Cookie names are compared with regard to case, so "A" does not find "a".
    QCOMPARE(reader->value(pairs, "A"), QString());
    // QCOMPARE treats a null and an empty string as equal, so isNull() is asked separately: a
    // missing cookie gives a null string.
    QVERIFY(reader->value(pairs, "missing").isNull());
    Q_UNUSED(dup1);
}

// ---- HTTP layer ----------------------------------------------------------

void tst_Network::replyInTimeAndLate()
{
    // With the time-out at 3000 ms, one answer comes 500 ms before it and the other 500 ms after
    // it. Both requests run side by side, which keeps the test short.
    for (const auto& [path, delay] : {std::pair<QByteArray, int>{"/in-time", 2500}, {"/late", 3500}}) {
        // The copy is needed because C++17 does not let a lambda capture a name from a structured
        // binding.
        const int d = delay;
        m_server->on("GET", path, [d](const HttpRequest&) {
            HttpResponse r = HttpResponse::json("{\"ok\":1}");
            r.delayMs = d;
            return r;
        });
    }
    Bridge inTime, late;
    Trace a(inTime.netWorkManager()), b(late.netWorkManager());
    QElapsedTimer clock;
    clock.start();
    send(inTime, message("t1", m_server->baseUrl() + "/in-time"));
    send(late, message("t2", m_server->baseUrl() + "/late"));
    QTRY_COMPARE_WITH_TIMEOUT(b.events.size(), 2, 6000);
    // The time-out is due at 3000 ms; the 100 ms of slack allow for timers that are not exact to
    // the millisecond.
    QVERIFY2(clock.elapsed() >= 2900, "the time-out fired early");
    // The two events come at about 3000 ms, so this wait lasts until about 4200 ms. The answer
    // sent at 3500 ms has passed by then and must not have added a "data" entry.
    QTest::qWait(1200); // past the late answer
    QCOMPARE(a.events, QStringList{"data:t1:{\"ok\":1}"});
    // Code 5 is QNetworkReply::OperationCanceledError, the error of an aborted request. It has to
    // arrive before the time-out signal.
    QCOMPARE(b.events, (QStringList{"error:t2:5", "timeout:t2"}));
}

void tst_Network::methodsThatSendNothing_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("upper case") << "POST";
    QTest::newRow("GET") << "GET";
    QTest::newRow("empty") << "";
}

void tst_Network::methodsThatSendNothing()
{
    QFETCH(QString, method);
    // The wait below is four times this time-out, so a request that was started after all would
    // show up in the trace as well as on the server.
    NetWork::setTimeoutMs(100);
    Bridge bridge;
    Trace trace(bridge.netWorkManager());
    send(bridge, message("x", m_server->baseUrl() + "/api/log.php", method));
    QTest::qWait(400); // nothing is sent within this time
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(trace.events, QStringList());
}

void tst_Network::httpErrorStatus()
{
    Bridge bridge;
    Trace trace(bridge.netWorkManager());
    send(bridge, message("x", m_server->baseUrl() + "/no/such/page"));
    QTRY_COMPARE(trace.events.size(), 1);
    // The 404 status arrives as Qt's ContentNotFoundError. The event count of 1 also says that the
    // error page is not delivered as data.
    QCOMPARE(trace.events.first(), QStringLiteral("error:x:%1").arg(int(QNetworkReply::ContentNotFoundError)));
}

void tst_Network::replyBodyMaskedInLogOnly()
{
    const QByteArray body = R"({"phone":"13712345678","PHPSESSID":"s1","n":"ok"})";
    // The handler keeps its own copy of the body, because it stays registered with the server
    // after this function has returned.
    m_server->on("GET", "/phone.php", [body](const HttpRequest&) { return HttpResponse::json(body); });
    Bridge bridge;
    Trace trace(bridge.netWorkManager());
    send(bridge, message("ph", m_server->baseUrl() + "/phone.php"));
    QTRY_COMPARE(trace.events.size(), 1);
    // The receiver gets the body exactly as sent. Masking applies to the log text alone, which the
    // checks below look at.
    QCOMPARE(trace.events.first(), "data:ph:" + QString::fromUtf8(body));
    const QString log = ClientTestEnv::logText();
    QVERIFY(log.contains(R"(ph : net_reply_source_data = {"phone":***,"PHPSESSID":***,"n":"ok"})"));
    QVERIFY(!log.contains("13712345678"));
}

void tst_Network::loginCookiesRideOnRequestsAndTransfers()
{
    Bridge bridge;
    Trace trace(bridge.netWorkManager());
    send(bridge, message("login", m_server->baseUrl() + "/api/login.php?username=demo&userpwd="
                                      + demoCredential("demo123") + "&type=json&actor=stu"));
    QTRY_COMPARE(trace.events.size(), 1);
    // The login answer's cookie is read from the shared jar, and its value is then looked for in
    // the requests of both access managers.
    const QString session =
        Cookie::instance()->value(Cookie::instance()->cookiePairs(NetworkCookie::instance()->allCookies()), "PHPSESSID");
    QVERIFY(!session.isEmpty());

    send(bridge, message("echo_server", m_server->baseUrl() + "/kbtv/get_message_server.php"));
    // The trace keeps the login event, so the second answer brings the count to 2.
    QTRY_COMPARE(trace.events.size(), 2);
    QVERIFY(m_server->requestsTo("/kbtv/get_message_server.php").first().header("Cookie").contains(
        "PHPSESSID=" + session.toUtf8()));

    QTemporaryDir dir;
    FileTransfer transfer;
    QSignalSpy done(&transfer, &FileTransfer::sigDownLoadFinished);
    // The transfer works with an access manager of its own. The session reaches this request only
    // because both managers use the same jar.
    transfer.download(m_server->baseUrl() + "/files/a.txt", dir.path());
    QTRY_COMPARE(done.size(), 1);
    QVERIFY(m_server->requestsTo("/files/a.txt").first().header("Cookie").contains("PHPSESSID=" + session.toUtf8()));

    QSignalSpy up(&transfer, &FileTransfer::sigUpLoadFinished);
    QTemporaryDir picDir;
    QFile pic(picDir.filePath("p.png"));
    QVERIFY(pic.open(QIODevice::WriteOnly) && pic.write("PNG") == 3);
    // Closing writes the buffered bytes to disk, where the upload, which gets just the file's
    // name, reads them.
    pic.close();
    transfer.uploadMessageImage(pic.fileName(), "ch1");
    QTRY_COMPARE(up.size(), 1);
    QCOMPARE(up.first().at(0).toBool(), true); // the demo service accepts it only with the session
}

void tst_Network::deletingAManagerKeepsTheJar()
{
    NetworkCookie::attachTo(requestAccessManager());
    NetworkCookie::attachTo(fileTransferAccessManager());
    // A QNetworkAccessManager becomes the parent of a jar given to it and would delete the jar
    // with itself. attachTo() must leave the jar without a parent, or deleting "extra" below would
    // destroy the one the other managers still use.
    QCOMPARE(NetworkCookie::instance()->parent(), nullptr);
    QNetworkAccessManager* extra = new QNetworkAccessManager;
    NetworkCookie::attachTo(extra);
    delete extra; // must not take the jar with it
    NetworkCookie::instance()->insertCookie(QNetworkCookie("k", "v"));
    // init() emptied the jar, so the cookie just added is the only one. Reading it back also shows
    // that the jar is still alive.
    QCOMPARE(NetworkCookie::instance()->allCookies().size(), 1);
    QCOMPARE(requestAccessManager()->cookieJar(), NetworkCookie::instance());
}

// ---- Downloads -----------------------------------------------------------

void tst_Network::safeFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    // The result is a bare name or nothing, and an empty result makes download() do nothing.
    // Backslashes and a drive colon count as separators on every platform, so "..\..\evil.txt" and
    // "C:evil.txt" both give "evil.txt".
    QTest::newRow("plain") << "http://h/files/a.png" << "a.png";
    QTest::newRow("trailing slash") << "http://h/files/" << "";
    QTest::newRow("dot dot") << "http://h/files/.." << "";
    QTest::newRow("dot") << "http://h/files/." << "";
    QTest::newRow("backslashes") << "http://h/files/..\\..\\evil.txt" << "evil.txt";
    QTest::newRow("drive letter") << "http://h/files/C:evil.txt" << "evil.txt";
    // This row fixes the order of the steps: the cut at the backslash comes first and leaves "..",
    // which is then refused. A check for dot names before the cut would let it through.
    QTest::newRow("backslash then dot dot") << "http://h/files/x\\.." << "";
}

void tst_Network::safeFileName()
{
    QFETCH(QString, url);
    QTEST(FileTransfer::safeFileName(url), "name");
}

void tst_Network::downloadRewritesAndReplaces()
{
    QTemporaryDir dir;
    QFile old(dir.filePath("b.txt"));
    // The old text has 26 bytes and the new one 23. If the file were overwritten without being
    // emptied first, three old bytes would remain at its end.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content that is longer") > 0);
    old.close();

    FileTransfer transfer;
    QSignalSpy done(&transfer, &FileTransfer::sigDownLoadFinished);
    QString url = m_server->baseUrl() + "/files/httpsdir/b.txt";
    // Only the scheme changes here, as "httpsdir" is not followed by "://". The server speaks
    // plain HTTP, so the download works only if the transfer turns the address back.
    url.replace("http://", "https://");
    transfer.download(url, dir.path());
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(done.first().at(1).toString(), dir.filePath("b.txt"));
    QCOMPARE(m_server->requestsTo("/files/httpdir/b.txt").size(), 1); // "https" in the path rewritten too
    QFile file(dir.filePath("b.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("demo file httpdir/b.txt"));
}

void tst_Network::downloadNothingForEmptyName()
{
    QTemporaryDir dir;
    FileTransfer transfer;
    QSignalSpy done(&transfer, &FileTransfer::sigDownLoadFinished);
    transfer.download(m_server->baseUrl() + "/files/", dir.path());
    transfer.download(m_server->baseUrl() + "/files/..", dir.path());
    // Both addresses give an empty file name, so there is no signal to wait for. A fixed wait
    // gives a wrongly started download time to show up.
    QTest::qWait(300); // nothing is fetched or reported within this time
    QCOMPARE(done.size(), 0);
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_Network::downloadOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address"); // %1: the stand-in's address, %2: a folder of local files
    QTest::addColumn<bool>("fetched");
    QTest::newRow("web address") << "%1/files/pic.png" << true;
    QTest::newRow("local file") << "file://%2/pic.png" << false;
    QTest::newRow("resource") << "qrc:/mainwindow/main_logo" << false;
    QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("other protocol") << "ftp://127.0.0.1:9/pic.png" << false;
}

// A picture address from a room member is fetched only when it is a web
// address; anything else leaves no file and no report.
void tst_Network::downloadOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, fetched);
    QTemporaryDir local;
    QFile secret(local.filePath("pic.png"));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("local bytes") > 0);
    secret.close();
    QTemporaryDir target;
    FileTransfer transfer;
    QSignalSpy done(&transfer, &FileTransfer::sigDownLoadFinished);
    // The server's address and the folder are known only at run time, so the rows carry place
    // holders that are filled in here.
    address.replace("%1", m_server->baseUrl()).replace("%2", local.path());
    transfer.download(address, target.path());
    // A download after it marks the time by which the first would have been reported.
    transfer.download(m_server->baseUrl() + "/files/marker.txt", target.path());
    // Argument 1 of the signal is the path of the written file; its ending tells which of the two
    // downloads a report belongs to.
    auto reported = [&](const QString& name) {
        return std::any_of(done.cbegin(), done.cend(),
                           [&](const QList<QVariant>& args) { return args.at(1).toString().endsWith(name); });
    };
    QTRY_VERIFY(reported("marker.txt"));
    // The two downloads may finish in either order, so the marker's report alone does not mean
    // that the picture is there.
    if (fetched)
        QTRY_VERIFY(reported("pic.png"));
    QCOMPARE(done.size(), fetched ? 2 : 1);
    // entryList() sorts by name, which puts "marker.txt" before "pic.png" whatever order they were
    // written in.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files),
             fetched ? QStringList({"marker.txt", "pic.png"}) : QStringList{"marker.txt"});
}

void tst_Network::downloadWriteFailureIsReported()
{
    QTemporaryDir dir;
    FileTransfer transfer;
    QSignalSpy done(&transfer, &FileTransfer::sigDownLoadFinished);
    // The target folder does not exist, so the fetched bytes cannot be saved. The caller still
    // gets its one report, with false as the first argument.
    transfer.download(m_server->baseUrl() + "/files/c.txt", dir.filePath("no-such-folder"));
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), false);
}

// ---- Uploads -------------------------------------------------------------

void tst_Network::multipartBodyIsExact()
{
    QMap<QString, QString> fields;
    // The fields go in as b, a but come out as a, b, because QMap runs through its keys in order.
    // The expected body depends on that.
    fields.insert("b", "2");
    fields.insert("a", "一");
    const QByteArray body = FileTransfer::multipartBody("{B}", fields, "PreviewImage", "A.png", "\x01\x02");
    // A part starts with two dashes and the boundary, and a blank line separates its header from
    // its data. The file comes after the fields, the closing line has two more dashes, and text is
    // sent as UTF-8: "一" is e4 b8 80.
    const QByteArray expected = "--{B}\r\n"
                                "Content-Disposition: form-data; name=\"a\"\r\n\r\n"
                                "\xe4\xb8\x80\r\n"
                                "--{B}\r\n"
                                "Content-Disposition: form-data; name=\"b\"\r\n\r\n"
                                "2\r\n"
                                "--{B}\r\n"
                                "Content-Disposition: form-data; name=\"PreviewImage\"; filename=\"A.png\"\r\n\r\n"
                                "\x01\x02\r\n"
                                "--{B}--\r\n";
    QCOMPARE(body, expected);
}

void tst_Network::uploadSendsHeadersAndBody()
{
    m_server->on("POST", "/upload-any.php", [](const HttpRequest&) { return HttpResponse::json("{\"message\":\"success\"}"); });
    FileTransfer transfer;
    QSignalSpy up(&transfer, &FileTransfer::sigUpLoadFinished);
    // The buffer is handed over closed, so uploadImage() has to open it before it can read the
    // bytes.
    QBuffer file;
    file.setData("photo-bytes");
    QMap<QString, QString> fields{{"title", "1+1 & 2"}, {"grade", "7"}};
    transfer.uploadImage(m_server->baseUrl() + "/upload-any.php", fields, "PreviewImage", &file, "A.jpg");
    QTRY_COMPARE(up.size(), 1);
    const HttpRequest req = m_server->requestsTo("/upload-any.php").first();
    const QByteArray type = req.header("Content-Type");
    QVERIFY(type.startsWith("multipart/form-data;boundary={"));
    // The boundary differs from one upload to the next, so it is taken from the header and used to
    // build the body that is expected.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // This is the length of a UUID in its braced form: 32 hex digits, 4 dashes and 2 braces.
    QCOMPARE(boundary.size(), 38);
    QCOMPARE(req.header("Content-Length").toInt(), req.body.size());
    QCOMPARE(req.body, FileTransfer::multipartBody(boundary, fields, "PreviewImage", "A.jpg", "photo-bytes"));
    QVERIFY(req.body.endsWith("--" + boundary + "--\r\n"));
}

void tst_Network::uploadUnopenableFileSendsNothing()
{
    FileTransfer transfer;
    QSignalSpy up(&transfer, &FileTransfer::sigUpLoadFinished);
    // uploadImage() gets a device that cannot be opened and uploadMessageImage() a path that does
    // not exist. Both give up silently, so a caller must not wait for a finished signal.
    QFile missing("/nonexistent/dir/x.png");
    transfer.uploadImage(m_server->baseUrl() + "/api/log.php", {}, "f", &missing, "A.png");
    transfer.uploadMessageImage("/nonexistent/dir/y.png", "c");
    QTest::qWait(300); // nothing is sent or reported within this time
    QCOMPARE(up.size(), 0);
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_Network::submitReplies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("askId");
    // The id is read from the digits at the front of the text, so "42x" gives 42. State "0" is the
    // one that counts as success in this table.
    QTest::newRow("text 0") << "/api/user_text_submit.php"
                            << QByteArray(R"({"state":"0","message":"好","data":{"ask_id":"42x","title":"t"}})") << 1 << true << "好" << 42;
    // The two addresses know different states. For a text question 100002 is known and the message
    // passes unchanged; for a video it is not, and "php error?" is added to "m".
    QTest::newRow("text 100002 known") << "/api/user_text_submit.php" << QByteArray(R"({"state":"100002","message":"m"})")
                                       << 1 << false << "m" << 0;
    QTest::newRow("video 100002 unknown") << "/api/user_video_submit.php" << QByteArray(R"({"state":"100002","message":"m"})")
                                          << 1 << false << "mphp error?" << 0;
    // A failed submission can still carry an id, here as a number under "id" and not as text under
    // "ask_id".
    QTest::newRow("video 100004 keeps id") << "/api/user_video_submit.php"
                                           << QByteArray(R"({"state":"100004","message":"m","data":{"id":123}})") << 1 << false << "m" << 123;
    // A reply that cannot be parsed is reported as a failure with "php error?" alone, as there is
    // no message to put in front.
    QTest::newRow("not json") << "/api/user_text_submit.php" << QByteArray("<html>") << 1 << false << "php error?" << 0;
    // For an address that belongs to neither kind of question no signal comes, even with state
    // "0". The last three columns are then not looked at.
    QTest::newRow("other address") << "/api/other_submit.php" << QByteArray(R"({"state":"0"})") << 0 << false << "" << 0;
}

void tst_Network::submitReplies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(int, emitted);
    m_server->on("POST", path.toUtf8(), [reply](const HttpRequest&) { return HttpResponse::json(reply); });
    FileTransfer transfer;
    QList<QVariantList> seen;
    connect(&transfer, &FileTransfer::sigSubmitQuestion, this, [&](bool ok, QString text, SubmitQuestionInf info, int code) {
        seen << QVariantList{ok, text, info.ask_id, code};
    });
    QBuffer file;
    file.setData("x");
    transfer.upload(m_server->baseUrl() + path, {{"status", "1"}}, "PreviewImage", &file, "A.png");
    // Waiting for the request first makes the short wait for "no signal" start when the server has
    // the upload, and not while it is still on its way.
    QVERIFY(m_server->waitForRequests(path.toUtf8(), 1));
    if (emitted > 0)
        QTRY_COMPARE(seen.size(), emitted);
    else
        QTest::qWait(200); // no signal comes within this time
    QCOMPARE(seen.size(), emitted);
    // With no signal the list is empty, and first() must not be called on an empty list.
    if (emitted) {
        QTEST(seen.first().at(0).toBool(), "ok");
        QTEST(seen.first().at(1).toString(), "text");
        QTEST(seen.first().at(2).toInt(), "askId");
        QCOMPARE(seen.first().at(3).toInt(), 0);
    }
}

void tst_Network::chatPictureUpload()
{
    // Without a session the demo service answers "unLogin", which gives no signal.
    QTemporaryDir dir;
    QFile pic(dir.filePath("shot.jpeg"));
    QVERIFY(pic.open(QIODevice::WriteOnly) && pic.write("JPG") == 3);
    pic.close();
    FileTransfer transfer;
    QSignalSpy up(&transfer, &FileTransfer::sigUpLoadFinished);
    transfer.uploadMessageImage(pic.fileName(), "room7");
    QVERIFY(m_server->waitForRequests("/kbtv/ask_image_action.php", 1));
    QTest::qWait(200); // no signal comes within this time
    QCOMPARE(up.size(), 0);
    // The whole request is passed on because the boundary that splits the body stands in its
    // Content-Type header.
    const QList<MultipartPart> parts = parseMultipart(m_server->requestsTo("/kbtv/ask_image_action.php").first());
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0).name, QByteArray("channel"));
    QCOMPARE(parts.at(0).data, QByteArray("room7"));
    QCOMPARE(parts.at(1).name, QByteArray("client_type"));
    QCOMPARE(parts.at(2).name, QByteArray("message_image"));
    // The picture's own name is not sent: "shot.jpeg" goes out as "A" with the suffix kept.
    QCOMPARE(parts.at(2).fileName, QByteArray("A.jpeg"));
    QCOMPARE(parts.at(2).data, QByteArray("JPG"));
}

// QTEST_MAIN creates the application object, and with it the event loop that the network replies
// and the waits in these tests depend on.
QTEST_MAIN(tst_Network)
#include "tst_network.moc"
