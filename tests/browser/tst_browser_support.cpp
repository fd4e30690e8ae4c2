/*
 * Checks the browser's helper functions: reading and splitting a user name and credential from a
 * descriptor, escaping text for JavaScript, matching addresses against the service hosts, loading
 * those hosts from a settings file, and building the error page. Table-driven tests come in pairs,
 * where the _data slot fills the rows and the slot of the same name runs once for each row. The
 * pipe tests feed the result of readHandOver() into parseHandOver(), as both halves must agree on
 * line ends. Tests share no state; each makes its own pipe or temporary directory.
 */
#include "BrowserSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// A pipe stands in for the browser's standard input.
#include <unistd.h>

using namespace pagora;

class tst_BrowserSupport : public QObject {
    Q_OBJECT
private slots:
    void handOver_data();
    void handOver();
    void handOverFromPipe();
    void handOverWaitIsBounded();
    void escape_data();
    void escape();
    void serviceUrl_data();
    void serviceUrl();
    void serviceHostsFromConfig();
    void errorPage();
};

// The first line is the user name, the second the credential. Missing lines give empty strings,
// not an error.
void tst_BrowserSupport::handOver_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("credential");
    QTest::newRow("two lines") << QByteArray("alice\nsecret\n") << "alice" << "secret";
    QTest::newRow("CRLF dropped") << QByteArray("alice\r\nsecret\r\n") << "alice" << "secret";
    // Just the CR directly before a LF belongs to the line end, so "c\r\rd\r\n" keeps two of its
    // three CRs.
    QTest::newRow("inner CR kept") << QByteArray("a\rb\nc\r\rd\r\n") << "a\rb" << "c\r\rd";
    QTest::newRow("no trimming") << QByteArray(" alice \n\tsecret \n") << " alice " << "\tsecret ";
    QTest::newRow("user line only") << QByteArray("alice\n") << "alice" << "";
    QTest::newRow("nothing") << QByteArray() << "" << "";
    QTest::newRow("last line without LF") << QByteArray("alice\nsecret") << "alice" << "secret";
    QTest::newRow("utf-8") << QByteArray("\xe5\xbc\xa0\xe4\xb8\x89\np\xc3\xa4ss\n") << QString::fromUtf8("张三")
                           << QString::fromUtf8("päss");
    QTest::newRow("third line ignored") << QByteArray("a\nb\nc\n") << "a" << "b";
}

void tst_BrowserSupport::handOver()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, user);
    QFETCH(QString, credential);
    const HandOver h = parseHandOver(input);
    QCOMPARE(h.userName, user);
    QCOMPARE(h.credential, credential);
}

void tst_BrowserSupport::handOverFromPipe()
{
    // Lines arriving in pieces are joined; reading stops at the second line even
    // though the writer keeps the pipe open.
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // The pieces cut through both words, and the middle one carries the first line end, so a
    // reader that took one write for one line would fail here.
    QVERIFY(::write(fds[1], "ali", 3) == 3);
    QVERIFY(::write(fds[1], "ce\r\nsec", 7) == 7);
    QVERIFY(::write(fds[1], "ret\r\n", 5) == 5);
    QElapsedTimer clock;
    clock.start();
    const HandOver h = parseHandOver(readHandOver(fds[0], 10000));
    // Half of the 10000 ms limit: passing shows that the second line end stopped the reading, not
    // the timeout.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(h.userName, QStringLiteral("alice"));
    QCOMPARE(h.credential, QStringLiteral("secret"));

    // A closed pipe ends the wait at once.
    QVERIFY(::write(fds[1], "bob\n", 4) == 4);
    ::close(fds[1]);
    // The same pipe is used again, so "bob" comes out as the user name only if the first read left
    // nothing behind. The closed write end stands in for the missing second line.
    clock.restart();
    const HandOver closed = parseHandOver(readHandOver(fds[0], 10000));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(closed.userName, QStringLiteral("bob"));
    QCOMPARE(closed.credential, QString());
    ::close(fds[0]);
}

void tst_BrowserSupport::handOverWaitIsBounded()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QVERIFY(::write(fds[1], "alice\n", 6) == 6);
    QElapsedTimer clock;
    clock.start();
    const HandOver h = parseHandOver(readHandOver(fds[0], 300));
    // The writer stays open and sends one line, so just the 300 ms limit can end the wait. The
    // lower bound allows for coarse timers, the upper one for a slow machine.
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(clock.elapsed() < 3000);
    // A line that came in before the timeout is kept.
    QCOMPARE(h.userName, QStringLiteral("alice"));
    QCOMPARE(h.credential, QString());
    ::close(fds[0]);
    ::close(fds[1]);
}

void tst_BrowserSupport::escape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "alice" << "alice";
    QTest::newRow("quote") << "O'Brien" << "O\\'Brien";
    QTest::newRow("backslash") << "a\\b" << "a\\\\b";
    // Without the C++ escaping, the input is the two characters \' and the result the four
    // characters \\\'. A backslash added for the quote must not be escaped a second time.
    QTest::newRow("backslash before quote") << "\\'" << "\\\\\\'";
    QTest::newRow("line breaks") << "a\nb\rc" << "a\\u000ab\\u000dc";
    // The NUL needs a QChar, since a plain literal would end there. 0x1f is the last control
    // character escaped; the space, 0x20, passes unchanged.
    QTest::newRow("control chars") << QString(QChar(0)) + QChar(0x1f) + QChar(0x20) << "\\u0000\\u001f ";
    // Older JavaScript treats these two characters as line ends, which may not stand inside a
    // string literal.
    QTest::newRow("line separators") << QString(QChar(0x2028)) + QChar(0x2029) << "\\u2028\\u2029";
    // Double quotes stay as they are, so the result belongs between single quotes.
    QTest::newRow("double quote and chinese") << QString::fromUtf8("\"张三\"") << QString::fromUtf8("\"张三\"");
    QTest::newRow("script end") << "</script>" << "</script>";
}

void tst_BrowserSupport::escape()
{
    QFETCH(QString, input);
    QFETCH(QString, escaped);
    QCOMPARE(escapeJsString(input), escaped);
}

// An address matches when scheme, host and port all equal those of one entry in the list in
// serviceUrl(); path and query do not count.
void tst_BrowserSupport::serviceUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("service");
    QTest::newRow("login redirect host") << "http://127.0.0.1:8080/login/v/?url=x" << true;
    QTest::newRow("main host, upper case") << "HTTP://WWW.Example.test/a" << true;
    // Port 80 for http, like 443 for https below, equals an entry that names no port.
    QTest::newRow("default port spelled out") << "http://www.example.test:80/" << true;
    QTest::newRow("https host") << "https://m.example.test/" << true;
    QTest::newRow("https default port") << "https://m.example.test:443/x" << true;
    QTest::newRow("other port") << "http://127.0.0.1:8081/" << false;
    QTest::newRow("scheme differs") << "https://127.0.0.1:8080/" << false;
    QTest::newRow("http where https is set") << "http://m.example.test/" << false;
    // From here on, a known host appears as part of a longer name, in the query or before the @.
    // The host must match as a whole: in the @ row it is evil.test.
    QTest::newRow("suffix of host") << "http://evilwww.example.test/" << false;
    QTest::newRow("host as prefix") << "http://www.example.test.evil.test/" << false;
    QTest::newRow("subdomain") << "http://a.www.example.test/" << false;
    QTest::newRow("host in query") << "http://evil.test/?h=http://www.example.test/" << false;
    QTest::newRow("host as user info") << "http://www.example.test@evil.test/" << false;
    QTest::newRow("other host") << "http://localhost:8080/" << false;
    QTest::newRow("data url") << "data:text/html,x" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_BrowserSupport::serviceUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, service);
    const QList<QUrl> hosts = {QUrl("http://127.0.0.1:8080"), QUrl("http://www.example.test"),
                               QUrl("https://m.example.test")};
    QCOMPARE(isServiceUrl(QUrl(url), hosts), service);
}

void tst_BrowserSupport::serviceHostsFromConfig()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QUrl fallback("http://127.0.0.1:8080");
    // Without a config.ini all four entries fall back to the same local address.
    QCOMPARE(serviceHosts(dir.path()), (QList<QUrl>{fallback, fallback, fallback, fallback}));

    {
        // QSettings writes its file at the latest when destroyed, so the block has to close before
        // serviceHosts() reads the directory.
        QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
        ini.beginGroup("Service");
        ini.setValue("MainWebHost", "http://main.test:81");
        ini.setValue("QuestionHost", "http://question.test");
        ini.setValue("MobileHost", "https://mobile.test");
        ini.setValue("LoginRedirectHost", "http://login.test");
    }
    const QList<QUrl> hosts = serviceHosts(dir.path());
    QCOMPARE(hosts.size(), 4);
    for (const char* url : {"http://main.test:81/x", "http://question.test/", "https://mobile.test/", "http://login.test/"})
        QVERIFY2(isServiceUrl(QUrl(url), hosts), url);
    // Once all four hosts are set, the fallback address no longer counts as a service.
    QVERIFY(!isServiceUrl(QUrl("http://127.0.0.1:8080/"), hosts));
}

void tst_BrowserSupport::errorPage()
{
    // The address is escaped for HTML, so its <, >, & and quotes show as text.
    QCOMPARE(loadErrorPage("http://a.test/?x=<b>&y=\"1\"", "net::ERR_NAME_NOT_RESOLVED", -105),
             QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL "
                            "http://a.test/?x=&lt;b&gt;&amp;y=&quot;1&quot; with error "
                            "net::ERR_NAME_NOT_RESOLVED (-105).</h2></body></html>"));
    QCOMPARE(netErrorCode("ERR_CONNECTION_REFUSED"), -102);
    // Unknown error names map to -2.
    QCOMPARE(netErrorCode("ERR_SOMETHING_NEW"), -2);
}

// Runs the tests without an application object, so nothing here may depend on an event loop.
QTEST_APPLESS_MAIN(tst_BrowserSupport)
#include "tst_browser_support.moc"
