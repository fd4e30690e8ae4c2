// The resumable download against the stand-in update feed.

#include "StandinHttpServer.h"
#include "UpdateFeed.h"
#include "UpdateManager.h"
#include "UpdaterFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace standin;
using namespace updaterfixture;

class tst_UpdaterDownload : public QObject {
    Q_OBJECT
private slots:
    void init();
    void resumesWhereTheCutConnectionStopped();
    void serverIgnoringRangeStillGivesTheWholeFile();
    void failures_data();
    void failures();
    void manifestHasNoProgressAndReportsKindOne();
    void partialFromAnEarlierRunIsContinued();

private:
    struct Feed {
        StandinHttpServer server;
        UpdateFeedOptions options;
        QString manifestUrl;
    };
    void start(Feed& feed);

    QTemporaryDir m_dir;
    QString m_served;
    QString m_target;
    QByteArray m_content;
    int m_round = 0;
};

void tst_UpdaterDownload::init()
{
    QVERIFY(m_dir.isValid());
    m_served = m_dir.filePath("served");
    m_target = m_dir.filePath("target-" + QString::number(++m_round)) + "/";
    QDir().mkpath(m_served);
    QDir().mkpath(m_target);
    m_content = pattern(100000, 1);
    QFile f(m_served + "/x.dll");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(m_content);
}

void tst_UpdaterDownload::start(Feed& feed)
{
    QVERIFY(feed.server.listen());
    feed.options.files = {{"/x.dll", m_served + "/x.dll", {}}};
    feed.manifestUrl = installUpdateFeed(feed.server, feed.options);
}

namespace {
// The Range of every request a QNetworkAccessManager was given, in order. A
// request Qt sends again by itself makes no new reply, so it is not here.
class RequestLog : public QObject {
public:
    explicit RequestLog(QObject* manager) { manager->installEventFilter(this); }
    QList<QByteArray> ranges;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // A reply joins its manager before its request is set: read it once the event loop runs,
            // which is before any deleteLater() the downloader can have asked for by then.
            const QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto* reply = qobject_cast<QNetworkReply*>(child.data()))
                        ranges.append(reply->request().rawHeader("Range"));
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void tst_UpdaterDownload::resumesWhereTheCutConnectionStopped()
{
    Feed feed;
    feed.options.closeAfterBytes = 40000;
    start(feed);
    UpdateManager downloader;
    QSignalSpy finished(&downloader, &UpdateManager::onSignalReplyFinished);
    QSignalSpy failed(&downloader, &UpdateManager::onSignalDownLoadError);
    QSignalSpy progress(&downloader, &UpdateManager::onSignalDownLoadProgress);

    // Qt may send the first request again by itself when it takes the cut
    // connection for a stale one; the stand-in then sees a request the
    // downloader never made. The downloader's own requests are its replies.
    auto* manager = downloader.findChild<QNetworkAccessManager*>();
    QVERIFY(manager);
    RequestLog asked(manager);
    // How far the partial file reached when each request came in.
    QList<QPair<QByteArray, qint64>> seen;
    const QString partial = m_target + "x.dll_tmp";
    connect(&feed.server, &StandinHttpServer::requestReceived, this, [&seen, partial](const HttpRequest& r) {
        if (r.path == "/update/x.dll")
            seen.append({r.header("Range"), QFileInfo(partial).size()});
    });

    downloader.downloadFile(feed.server.baseUrl() + "/update/x.dll", m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.first().first().toInt(), 2);

    QString trace;
    for (const auto& s : seen)
        trace += QStringLiteral(" [%1 with %2 saved]").arg(QString::fromLatin1(s.first)).arg(s.second);
    QCOMPARE(asked.ranges, (QList<QByteArray>{"bytes=0-", "bytes=40000-"}));
    // Each request of the downloader asks for the bytes after the end of the
    // partial file, so none is fetched twice; a repeat of the first request
    // is Qt's, at most once, and its answer must stay out of the file.
    QVERIFY2(seen.size() == 2 || seen.size() == 3, qPrintable(trace));
    QVERIFY2(seen.first() == qMakePair(QByteArray("bytes=0-"), qint64(0)), qPrintable(trace));
    int resumed = 0;
    for (int i = 1; i < seen.size(); ++i) {
        if (seen[i].first == "bytes=0-")
            continue;
        QVERIFY2(seen[i] == qMakePair(QByteArray("bytes=40000-"), qint64(40000)), qPrintable(trace));
        ++resumed;
    }
    QVERIFY2(resumed == 1, qPrintable(trace));
    QCOMPARE(readAll(m_target + "x.dll"), m_content);
    QVERIFY(!QFile::exists(m_target + "x.dll_tmp"));

    // Progress counts each byte once and ends at the whole size.
    qint64 last = 0;
    for (const auto& p : progress) {
        QVERIFY(p.at(0).toLongLong() <= p.at(1).toLongLong() || p.at(1).toLongLong() < 0);
        QVERIFY(p.at(0).toLongLong() >= last);
        last = p.at(0).toLongLong();
    }
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(m_content.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(m_content.size()));
}

void tst_UpdaterDownload::serverIgnoringRangeStillGivesTheWholeFile()
{
    // Cut once, then the whole file again with 200: it must not be appended.
    Feed feed;
    feed.options.closeAfterBytes = 40000;
    feed.options.ignoreRange = true;
    start(feed);
    UpdateManager downloader;
    QSignalSpy finished(&downloader, &UpdateManager::onSignalReplyFinished);
    QSignalSpy failed(&downloader, &UpdateManager::onSignalDownLoadError);
    downloader.downloadFile(feed.server.baseUrl() + "/update/x.dll", m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(feed.server.requestsTo("/update/x.dll").size(), 2);
    QCOMPARE(feed.server.requestsTo("/update/x.dll").at(1).header("Range"), QByteArray("bytes=40000-"));
    QCOMPARE(readAll(m_target + "x.dll"), m_content);
}

void tst_UpdaterDownload::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("status");   // what the route answers
    QTest::addColumn<QString>("error");       // part of the reported text

    QTest::newRow("404") << "/update/missing.dll" << QByteArray("404") << "server replied: Not Found";
    QTest::newRow("206 at the wrong place") << "/update/wrong-range" << QByteArray("206-wrong")
                                            << "does not continue at byte 0";
    QTest::newRow("206 without Content-Range") << "/update/no-range" << QByteArray("206-none")
                                               << "does not continue at byte 0";
    QTest::newRow("204") << "/update/nothing" << QByteArray("204") << "unexpected HTTP status 204";
    QTest::newRow("closes before any byte, every time") << "/update/closes" << QByteArray("drop") << "";
    QTest::newRow("shorter than announced") << "/update/short" << QByteArray("short") << "";
}

void tst_UpdaterDownload::failures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, status);
    QFETCH(QString, error);
    StandinHttpServer server;
    QVERIFY(server.listen());
    server.setFallback([status](const HttpRequest&) {
        if (status == "206-wrong")
            return HttpResponse::text("abc", "application/octet-stream", 206).setHeader("Content-Range", "bytes 5-7/8");
        if (status == "206-none")
            return HttpResponse::text("abc", "application/octet-stream", 206);
        if (status == "204")
            return HttpResponse::text("", "text/plain", 204);
        if (status == "drop") {
            HttpResponse r;
            r.dropConnection = true;
            return r;
        }
        if (status == "short") {
            HttpResponse r = HttpResponse::text("abcdef", "application/octet-stream");
            r.closeAfterBytes = 0;
            return r;
        }
        return HttpResponse::notFound();
    });
    UpdateManager downloader;
    downloader.setMaxEmptyResumes(2);
    QSignalSpy finished(&downloader, &UpdateManager::onSignalReplyFinished);
    QSignalSpy failed(&downloader, &UpdateManager::onSignalDownLoadError);
    downloader.downloadFile(server.baseUrl() + path, m_target);
    QVERIFY(failed.wait(10000));
    QCOMPARE(finished.count(), 0);
    QVERIFY2(failed.first().first().toString().contains(error), qPrintable(failed.first().first().toString()));
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    QVERIFY(!QFile::exists(m_target + name));
    QVERIFY(!QFile::exists(m_target + name + "_tmp"));
    if (status == "drop" || status == "short")
        // The first answer and two resumptions, then it gives up (Qt may retry a dropped request once itself).
        QVERIFY2(server.requests().size() >= 3 && server.requests().size() <= 6, qPrintable(QString::number(server.requests().size())));
}

void tst_UpdaterDownload::manifestHasNoProgressAndReportsKindOne()
{
    Feed feed;
    start(feed);
    UpdateManager downloader;
    QSignalSpy finished(&downloader, &UpdateManager::onSignalReplyFinished);
    QSignalSpy progress(&downloader, &UpdateManager::onSignalDownLoadProgress);
    downloader.downloadFile(feed.manifestUrl, m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(readAll(m_target + "updateCfg.json"), buildManifest(feed.options));
    QCOMPARE(feed.server.requests().first().header("Range"), QByteArray("bytes=0-"));

    // A file whose name merely ends in ".json" is a file (2).
    QFile f(m_served + "/other.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();
    feed.server.serveDirectory("/plain/", m_served);
    downloader.downloadFile(feed.server.baseUrl() + "/plain/other.json", m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().toInt(), 2);
}

void tst_UpdaterDownload::partialFromAnEarlierRunIsContinued()
{
    Feed feed;
    start(feed);
    QFile partial(m_target + "x.dll_tmp");
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write(m_content.left(40000));
    partial.close();
    UpdateManager downloader;
    QSignalSpy finished(&downloader, &UpdateManager::onSignalReplyFinished);
    downloader.downloadFile(feed.server.baseUrl() + "/update/x.dll", m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(feed.server.requestsTo("/update/x.dll").first().header("Range"), QByteArray("bytes=40000-"));
    QCOMPARE(readAll(m_target + "x.dll"), m_content);

    // Everything saved already, only the rename was missing: 416 means done.
    QVERIFY(QFile::rename(m_target + "x.dll", m_target + "x.dll_tmp"));
    downloader.downloadFile(feed.server.baseUrl() + "/update/x.dll", m_target);
    QVERIFY(finished.wait(10000));
    QCOMPARE(readAll(m_target + "x.dll"), m_content);
}

QTEST_MAIN(tst_UpdaterDownload)
#include "tst_updater_download.moc"
