// The chat view's remote-debugging setting in "config.ini": off unless set;
// when on, the engine's debugging port answers on the loopback address only.
// The engine reads the setting once per process, so this test has its own.
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "ChatPage.h"
#include "ClientTestEnv.h"
#include "web/CtrlHtmlObj.h"
#include "web/CtrlWebView.h"

namespace {

// Listening on no given port makes the system pick an unused one. The probe closes as it goes out
// of scope, and that frees the port for the engine to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The local addresses (hex, as the kernel lists them) that listen on `port`.
QStringList listeners(quint16 port)
{
    QStringList out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Four hex digits in upper case, as in the kernel's table: 7000 gives ":1B58" and 80 gives
        // ":0050". The colon and the leading zeros make the suffix match the whole port, not just
        // its tail.
        const QString suffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& line : file.readAll().split('\n')) {
            // simplified() folds the column padding into single spaces, so the field numbers hold.
            // The empty piece after the last newline gives one field and fails the size check.
            const QList<QByteArray> fields = line.simplified().split(' ');
            // fields: sl, local address, remote address, state (0A = listening)
            if (fields.size() > 3 && fields[3] == "0A" && fields[1].endsWith(suffix.toLatin1()))
                out << QString::fromLatin1(fields[1]);
        }
    }
    return out;
}

} // namespace

class tst_ChatDebug : public QObject {
    Q_OBJECT

private slots:
    void debuggingPortListensOnTheLoopbackOnly();
    void setting_data();
    void setting();

private:
    void configure(const QVariant& on, const QVariant& port);

    standin::ClientTestEnv m_env{QStringLiteral("http://127.0.0.1:9")};
};

// An invalid QVariant leaves its key out of the file, which is how a row says "not set". The old
// group goes first, so no value of an earlier call remains, and the file is written when `config`
// is destroyed at the end.
void tst_ChatDebug::configure(const QVariant& on, const QVariant& port)
{
    QSettings config(m_env.dir() + QStringLiteral("/config.ini"), QSettings::IniFormat);
    config.remove(QStringLiteral("ChatView"));
    if (on.isValid())
        config.setValue(QStringLiteral("ChatView/RemoteDebugging"), on);
    if (port.isValid())
        config.setValue(QStringLiteral("ChatView/RemoteDebuggingPort"), port);
}

void tst_ChatDebug::debuggingPortListensOnTheLoopbackOnly()
{
    const quint16 port = freePort();
    configure(true, port);
    // The setting must be in the file before this line: the variable is compared right after the
    // view is made, before it is shown.
    CtrlWebView view;
    QCOMPARE(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), QByteArray("127.0.0.1:") + QByteArray::number(port));
    view.show();
    QVERIFY(chatpage::waitReady(&view));
    QTRY_VERIFY_WITH_TIMEOUT(!listeners(port).isEmpty(), 10000);
    QCOMPARE(listeners(port), QStringList(QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper()));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /json/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    // The reply may come in pieces, so each try adds what has arrived and searches the whole.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("Browser"), 10000);
}

void tst_ChatDebug::setting_data()
{
    QTest::addColumn<QVariant>("on");
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<QByteArray>("variable");
    // A port is given in the two rows that stay off, to show that a port alone turns nothing on.
    QTest::newRow("not set") << QVariant() << QVariant(7000) << QByteArray();
    QTest::newRow("off") << QVariant(false) << QVariant(7000) << QByteArray();
    QTest::newRow("on, default port") << QVariant(true) << QVariant() << QByteArray("127.0.0.1:6453");
    QTest::newRow("on, own port") << QVariant(true) << QVariant(7000) << QByteArray("127.0.0.1:7000");
    QTest::newRow("on, no number") << QVariant(true) << QVariant("abc") << QByteArray("127.0.0.1:6453");
    QTest::newRow("on, out of range") << QVariant(true) << QVariant(70000) << QByteArray("127.0.0.1:6453");
}

// Off leaves the environment as it was.
void tst_ChatDebug::setting()
{
    QFETCH(QVariant, on);
    QFETCH(QVariant, port);
    QFETCH(QByteArray, variable);
    // The test before and the earlier rows leave the variable set, and it would pass for this
    // row's result.
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    configure(on, port);
    CtrlHtmlObj::applyRemoteDebuggingSetting();
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so being set
    // is compared on its own.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"), !variable.isEmpty());
    QCOMPARE(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), variable);
}

QTEST_MAIN(tst_ChatDebug)
#include "tst_chat_debug.moc"
