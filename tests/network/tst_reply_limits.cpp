// Replies far larger than any real one, from a hostile server: each is cut off
// as a network failure once past the size limit, the memory stays bounded and
// the window keeps answering meanwhile. A reply at the limit still arrives.

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "ClientTestEnv.h"
#include "FloodServer.h"
#include "LatencyProbe.h"
#include "MemoryPeak.h"
#include "MainWindow/HomeWorkTime/PictureQueue.h"
#include "NetWorkLayer/FileTransfer.h"
#include "NetWorkLayer/NetWork.h"
#include "Utils/ApiLog.h"

using namespace standin;

namespace {

struct Outcome {
    bool ok = false;
    QString text;
    qint64 size = -1;
    qint64 heldMs = 0;
};

} // namespace

class tst_ReplyLimits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void largeRepliesAreRefused_data();
    void largeRepliesAreRefused();
    void replyAtTheLimitArrives();

private:
    Outcome request(const QString& channel, const QString& url);

    ClientTestEnv* m_env = nullptr;
    QWidget* m_window = nullptr;
};

void tst_ReplyLimits::initTestCase()
{
    m_env = new ClientTestEnv(QStringLiteral("http://127.0.0.1:9"));
    m_window = new QWidget;
    m_window->resize(400, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_ReplyLimits::cleanupTestCase()
{
    delete m_window;
    delete m_env;
}

// One request or upload to `url`, watched by a latency probe until its outcome.
Outcome tst_ReplyLimits::request(const QString& channel, const QString& url)
{
    Outcome outcome;
    bool done = false;
    LatencyProbe probe;
    Bridge bridge;
    FileTransfer transfer;
    QBuffer photo;
    photo.setData("photo");
    homework::PictureQueue pictures(QImage(1, 1, QImage::Format_RGB32), nullptr);
    QObject::connect(bridge.businessLogicManager(), &BusinessLogicManager::sigCoursePicture,
                     [&](bool ok, QString text, QByteArray body, int) {
                         outcome = {ok, text, body.size(), 0};
                         done = true;
                     });
    QObject::connect(&transfer, &FileTransfer::sigUpLoadFinished, [&](bool ok, QString text) {
        outcome = {ok, text, -1, 0};
        done = true;
    });
    // A chat picture refused leaves nothing of its body on disk; its text is what the room shows.
    const QString imagesFolder = m_env->dir() + QStringLiteral("/TempFiles/Images");
    QObject::connect(&transfer, &FileTransfer::sigDownLoadFinished, [&](bool ok, QString text) {
        const QFileInfo file(imagesFolder + QStringLiteral("/chat.png"));
        outcome = {ok, ok ? QString() : file.exists() ? QStringLiteral("file kept") : text,
                   file.exists() ? file.size() : -1, 0};
        done = true;
    });
    probe.start();
    if (channel == QLatin1String("lookup")) {
        const QString page = Utils::httpGetSync(url + "/ip/lookup", 20000);
        outcome = {!page.isEmpty(), page.isEmpty() ? QStringLiteral("empty") : QString(), page.size(), 0};
        done = true;
    } else if (channel == QLatin1String("picture")) {
        pictures.add(
            url + "/ask.png", QStringLiteral("downloadQuestionPicture"),
            [](const QImage& picture) { return homework::PictureQueue::Picture{picture, QString()}; },
            [&](const homework::PictureQueue::Picture&, bool fetched) {
                outcome = {fetched, fetched ? QString() : QStringLiteral("fallback"), -1, 0};
                done = true;
            });
    } else if (channel == QLatin1String("chat picture")) {
        QDir().mkpath(imagesFolder);
        transfer.download(url + "/chat.png", imagesFolder);
    } else if (channel == QLatin1String("upload")) {
        transfer.uploadImage(url + "/kbtv/ask_image_action.php", {}, "message_image", &photo, "A.png");
    } else {
        NetMessage msg;
        msg.type = QStringLiteral("get_course_picture");
        msg.url = url + "/upload/course.png";
        msg.method = QStringLiteral("get");
        bridge.businessLogicManager()->netRequest(msg);
    }
    if (!QTest::qWaitFor([&] { return done; }, 60000))
        outcome.text = QStringLiteral("<no outcome>");
    outcome.heldMs = probe.stop();
    return outcome;
}

void tst_ReplyLimits::largeRepliesAreRefused_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<qint64>("bodyBytes"); // -1: never ends
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QString>("failure");

    const qint64 hundredMb = 100LL * 1024 * 1024;
    const QString network = QStringLiteral("网络请求异常");
    QTest::newRow("request, 100 MB announced") << "request" << hundredMb << true << network;
    QTest::newRow("request, 100 MB unannounced") << "request" << hundredMb << false << network;
    QTest::newRow("request, endless") << "request" << qint64(-1) << false << network;
    QTest::newRow("request, one byte over") << "request" << kMaxReplyBytes + 1 << false << network;
    QTest::newRow("upload reply, 100 MB unannounced") << "upload" << hundredMb << false << "请求失败";
    const QString tooLarge = QStringLiteral("网络请求异常，返回的数据过大");
    QTest::newRow("chat picture, 100 MB announced") << "chat picture" << hundredMb << true << tooLarge;
    QTest::newRow("chat picture, 100 MB unannounced") << "chat picture" << hundredMb << false << tooLarge;
    QTest::newRow("chat picture, endless") << "chat picture" << qint64(-1) << false << tooLarge;
    // A detail's picture gets the fallback, as for any picture that fails.
    // The address lookup has nothing to show then, as when it fails.
    QTest::newRow("address lookup, 100 MB unannounced") << "lookup" << hundredMb << false << "empty";
    QTest::newRow("question picture, 100 MB unannounced") << "picture" << hundredMb << false << "fallback";
}

void tst_ReplyLimits::largeRepliesAreRefused()
{
    QFETCH(QString, channel);
    QFETCH(qint64, bodyBytes);
    QFETCH(bool, announced);
    QFETCH(QString, failure);

    FloodOptions options;
    options.bodyBytes = bodyBytes;
    options.announceLength = announced;
    FloodServer server(options);
    QVERIFY(server.listen());

    // The window answers within 100 ms throughout: its thread never works
    // that long without getting back to its events.
    const qint64 memoryBefore = peakMemory();
    const Outcome outcome = request(channel, server.baseUrl());
    QCOMPARE(outcome.ok, false);
    QCOMPARE(outcome.text, failure);
    QVERIFY2(outcome.heldMs < 100, qPrintable(QStringLiteral("held for %1 ms").arg(outcome.heldMs)));
    // What is held stays far below the body (Qt reads a little ahead of the abort).
    QVERIFY2(peakMemory() - memoryBefore < 64 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(peakMemory() - memoryBefore)));
}

void tst_ReplyLimits::replyAtTheLimitArrives()
{
    FloodOptions options;
    options.bodyBytes = kMaxReplyBytes;
    FloodServer server(options);
    QVERIFY(server.listen());
    const Outcome outcome = request(QStringLiteral("request"), server.baseUrl());
    QCOMPARE(outcome.ok, true);
    QCOMPARE(outcome.size, kMaxReplyBytes);
}

QTEST_MAIN(tst_ReplyLimits)
#include "tst_reply_limits.moc"
