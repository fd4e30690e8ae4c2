// The live videos on the real layer, against the private RTMP server: the
// test-pattern camera pushed through UIRenderAreaPush and played back through
// UIRenderAreaPlay and UIIllustrate (events in order, the window shows the
// picture), stop and start again, an unreachable server, and a server that
// goes away during a push; streams as a tutor's encoder publishes them (ffmpeg)
// with their picture and sound, a server that restarts or stalls and a
// publisher that leaves under a playing player; what the pusher publishes as
// ffmpeg reads it, and a microphone that falls behind.
#include <gst/gst.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "DemoFamilies.h"
#include "DemoService.h"
#include "DemoStreams.h"
#include "FfmpegPublisher.h"
#include "LiveBackend.h"
#include "RtmpServer.h"
#include "Screenshots.h"
#include "StandinHttpServer.h"
#include "TestDevCameraUI.h"
#include "LiveDevices.h"
#include "LiveViewFixture.h"
#include "PipeMicrophone.h"
#include "StallingLink.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"

namespace {

constexpr int kStreamTimeoutMs = 20000;

// A loopback relay in front of the RTMP server that the test can pull away.
class Relay : public QObject {
public:
    explicit Relay(quint16 target) : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* in = m_server.nextPendingConnection()) {
                auto* out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::abort);
                m_sockets.append(in);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The server is gone: no listener, every connection cut.
    void cut()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& socket : qAsConst(m_sockets))
            if (socket)
                socket->abort();
    }

private:
    quint16 m_target;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};

QStringList statuses(const QSignalSpy& spy)
{
    QStringList list;
    for (const auto& args : spy)
        list << QStringLiteral("%1:%2").arg(args.at(0).toInt()).arg(args.at(1).toString());
    return list;
}

QList<int> eventIds(const QSignalSpy& spy)
{
    QList<int> ids;
    for (const auto& args : spy)
        ids << args.at(0).toInt();
    return ids;
}

// Distinct colours in the window as the X server has it.
int coloursOnScreen(QWidget* window)
{
    return screenshots::distinctColours(screenshots::grabFromScreen(window));
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The amplitude (1: full scale) of `frequency` in 16-bit mono samples at `rate`.
double toneIn(const QByteArray& s16, int rate, double frequency)
{
    const int count = int(s16.size() / 2);
    const auto* samples = reinterpret_cast<const qint16*>(s16.constData());
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0;
    double s2 = 0;
    for (int i = 0; i < count; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return count ? 2 * std::sqrt(qMax(0.0, power)) / count / 32768 : 0;
}

// What the speaker kobalu_sink_c plays, read back from its monitor: how loud
// one tone is in the last moments of it. Each stream of a test has a tone of
// its own, so whatever else plays there does not count.
class ToneMeter {
public:
    ToneMeter()
    {
        m_recorder.start(QStringLiteral("parec"), {"-d", "kobalu_sink_c.monitor", "--rate=16000", "--channels=1",
                                                   "--format=s16le", "--raw", "--latency-msec=50"});
    }
    ~ToneMeter()
    {
        m_recorder.kill();
        m_recorder.waitForFinished();
    }
    // The amplitude (1: full scale) of `frequency` in the last `ms` recorded.
    double amplitude(double frequency, int ms)
    {
        m_samples += m_recorder.readAllStandardOutput();
        m_samples = m_samples.right(kRate * 2 * 5).left(m_samples.size() & ~1);
        return toneIn(m_samples.right(qMin(kRate * ms / 1000, int(m_samples.size() / 2)) * 2), kRate, frequency);
    }

private:
    static constexpr int kRate = 16000;
    QProcess m_recorder;
    QByteArray m_samples;
};

// The longest time (ms) the window showed one picture while it was watched.
qint64 longestStill(QWidget* window, int forMs)
{
    QElapsedTimer clock;
    clock.start();
    QImage shown = screenshots::grabFromScreen(window);
    qint64 changedAt = 0;
    qint64 longest = 0;
    while (clock.elapsed() < forMs) {
        QTest::qWait(100);  // a look ten times a second
        const QImage now = screenshots::grabFromScreen(window);
        if (now != shown) {
            shown = now;
            changedAt = clock.elapsed();
        }
        longest = qMax(longest, clock.elapsed() - changedAt);
    }
    return longest;
}

// True when something on this machine listens on the loopback port (an HTTP-FLV
// server of one viewer: a connection to it would be that viewer).
bool listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.contains(local.toLatin1()) && line.simplified().split(' ').value(3) == "0A")
            return true;
    return false;
}

// The body of an HTTP address (empty when it cannot be had).
QString fetched(const QString& url)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString body = reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
    reply->deleteLater();
    return body;
}

// True when `expected` occur in `ids` in this order (others may come between).
bool inOrder(const QList<int>& ids, const QList<int>& expected)
{
    int next = 0;
    for (int id : ids)
        if (next < expected.size() && id == expected.at(next))
            ++next;
    return next == expected.size();
}

QString joined(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(' '));
}

// The packets of a stream as ffmpeg's reader sees them: presentation and
// decoding times in seconds, per track, in the order they came.
struct Packets {
    QVector<double> audioPts, audioDts, videoPts;
};

Packets readPackets(const QString& url, int seconds)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "packet=codec_type,pts_time,dts_time", "-of", "csv=p=0",
                 "-read_intervals", QStringLiteral("%+%1").arg(seconds), url});
    const QDeadlineTimer deadline((seconds + 30) * 1000);
    while (probe.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(100);  // the players and pushers under test go on meanwhile
    Packets packets;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(','));  // type, pts, dts
        if (fields.size() < 3)
            continue;
        if (fields.at(0) == QLatin1String("audio")) {
            packets.audioPts << fields.at(1).toDouble();
            packets.audioDts << fields.at(2).toDouble();
        } else if (fields.at(0) == QLatin1String("video")) {
            packets.videoPts << fields.at(1).toDouble();
        }
    }
    return packets;
}

// What a viewer of `url` gets from the server in `seconds` of its stream:
// how loud `frequency` is in its sound (1: full scale), and how many pictures.
struct Relayed {
    double tone = 0;
    int pictures = 0;
};

Relayed relayed(const QString& url, int seconds, int frequency)
{
    constexpr int kRate = 16000;
    QTemporaryDir dir;
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-nostdin", "-t", QString::number(seconds), "-i", url,
                  "-map", "0:a", "-ac", "1", "-ar", QString::number(kRate), "-f", "s16le", "pipe:1",
                  "-map", "0:v", "-c", "copy", "-f", "framecrc", pictures});
    const QDeadlineTimer deadline((seconds + 30) * 1000);
    QByteArray sound;
    while (ffmpeg.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QTest::qWait(100);  // the pusher under test goes on meanwhile
        sound += ffmpeg.readAllStandardOutput();
    }
    ffmpeg.kill();
    ffmpeg.waitForFinished(1000);
    sound += ffmpeg.readAllStandardOutput();
    Relayed got;
    got.tone = toneIn(sound.left(sound.size() & ~1), kRate, frequency);
    QFile frames(pictures);
    if (frames.open(QIODevice::ReadOnly))
        for (const QByteArray& line : frames.readAll().split('\n'))
            got.pictures += !line.isEmpty() && !line.startsWith('#') ? 1 : 0;
    return got;
}

// How far (seconds) the audio timestamps stray from the clock of the samples
// they carry (AAC: 1024 a packet), around their mean offset.
double strayFromSamples(const QVector<double>& pts, int rate)
{
    double low = 1e9;
    double high = -1e9;
    for (int i = 0; i < pts.size(); ++i) {
        const double offset = pts.at(i) - pts.first() - i * 1024.0 / rate;
        low = qMin(low, offset);
        high = qMax(high, offset);
    }
    return high - low;
}

// How far (seconds) picture and sound drift apart: the offset of each picture
// from the sound's sample clock at its time, highest less lowest.
double avDrift(const Packets& packets, int rate)
{
    double low = 1e9;
    double high = -1e9;
    int a = 0;
    for (double v : packets.videoPts) {
        while (a + 1 < packets.audioPts.size() && packets.audioPts.at(a + 1) <= v)
            ++a;
        const double offset = v - (packets.audioPts.first() + a * 1024.0 / rate);
        low = qMin(low, offset);
        high = qMax(high, offset);
    }
    return high - low;
}

QString schemeInCapitals(const QString& address)
{
    const int colon = address.indexOf(QLatin1Char(':'));
    return address.left(colon).toUpper() + address.mid(colon);
}

} // namespace

class tst_LiveStream : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LiveViewFixture> m_fx;
    QString m_base;

private slots:
    void initTestCase()
    {
        m_base = qEnvironmentVariable("KOBALU_RTMP_URL");
        if (m_base.isEmpty())
            QSKIP("needs the private RTMP server of scripts/test");
        if (!liveav::cameraNames().contains(QString::fromLatin1(liveav::kTestCameraName)))
            QSKIP("needs the test-pattern camera (GST_PLUGIN_PATH)");
    }

    void init()
    {
        m_fx = std::make_unique<LiveViewFixture>(false);
        selectedCameraName = QString::fromLatin1(liveav::kTestCameraName);
        liveav::setReconnectPolicy({});
    }
    void cleanup()
    {
        liveav::setMicrophoneStandIn({});
        m_fx.reset();
    }

    void pushAndPlayBack()
    {
        UIRenderAreaPush push;
        push.show();
        QVERIFY(QTest::qWaitForWindowExposed(&push));
        QSignalSpy status(&push, &UIRenderAreaPush::sigPushStatus);
        QSignalSpy level(&push, &UIRenderAreaPush::sigLabelAndBtn);
        push.setCameraOn(true);
        push.startPush(m_base + QStringLiteral("/pattern"));
        QTRY_VERIFY_WITH_TIMEOUT(statuses(status).contains(QStringLiteral("0:连接成功")), kStreamTimeoutMs);
        QCOMPARE(statuses(status).first(), QStringLiteral("0:已经连接推流服务器"));
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("pattern")), kStreamTimeoutMs);
        // Once a second, from the bytes really sent: never "no service" while the picture flows.
        level.clear();
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(level.size(), 3, 5000);
        QVERIFY2(clock.elapsed() > 1500, qPrintable(QString::number(clock.elapsed())));
        for (const auto& args : level)
            QVERIFY(args.at(1).toInt() >= 2);
        // The preview, not the background; a loaded machine may draw it late.
        QTRY_VERIFY_WITH_TIMEOUT(coloursOnScreen(&push) > 20, 15000);

        std::unique_ptr<UILivePlayArea> players[] = {std::make_unique<UIRenderAreaPlay>(),
                                                     std::make_unique<UIIllustrate>()};
        for (auto& area : players) {
            area->show();
            QVERIFY(QTest::qWaitForWindowExposed(area.get()));
            QWidget* window = qobject_cast<UIIllustrate*>(area.get())
                                  ? static_cast<UIIllustrate*>(area.get())->renderArea()
                                  : area.get();
            const int background = coloursOnScreen(window);
            QSignalSpy loads(area.get(), &UILivePlayArea::sigStartLoad);
            QSignalSpy starts(area.get(), &UILivePlayArea::sigStartPlay);
            QSignalSpy events(area.get(), &UILivePlayArea::update_event);
            for (int round = 1; round <= 2; ++round) {
                // The second time with the scheme in capitals, which names the same stream.
                const QString address = m_base + QStringLiteral("/pattern");
                area->startPlay(round == 1 ? address : schemeInCapitals(address));
                QCOMPARE(loads.count(), round);
                QTRY_COMPARE_WITH_TIMEOUT(starts.count(), round, kStreamTimeoutMs);
                const QList<int> ids = eventIds(events);
                QVERIFY2(ids.indexOf(2001) < ids.indexOf(2002) && ids.indexOf(2002) < ids.indexOf(2004),
                         qPrintable(QString::number(ids.size())));
                QTRY_VERIFY_WITH_TIMEOUT(coloursOnScreen(window) > qMax(20, background), 5000);
                area->stopPlay(false);
                events.clear();
            }
        }
        // The same stream as HLS, which the address says by its playlist.
        UIRenderAreaPlay hls;
        hls.show();
        QSignalSpy hlsStarts(&hls, &UILivePlayArea::sigStartPlay);
        hls.startPlay(qEnvironmentVariable("KOBALU_RTMP_HLS_URL") + QStringLiteral("/pattern.m3u8"));
        QTRY_COMPARE_WITH_TIMEOUT(hlsStarts.count(), 1, kStreamTimeoutMs);

        push.stopPush();
        QCOMPARE(statuses(status).constLast(), QStringLiteral("1:"));
    }

    // Streams as tutors' encoders publish them, with when their picture must
    // come (from the start of the player, or of a publisher that comes after
    // it) and that their tone plays. Sound and picture join the player each
    // when it arrives: a server sends a new viewer the sound at once and the
    // picture from the next key frame.
    void publishers_data()
    {
        QTest::addColumn<QString>("size");       // of the picture; empty: none
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("h264");
        QTest::addColumn<int>("tone");           // Hz; 0: no sound
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("form");       // rtmp, http-flv or hls
        QTest::addColumn<bool>("before");        // published before the player starts
        QTest::addColumn<int>("joinAfterMs");    // the player starts this long after the publisher
        QTest::addColumn<int>("pictureMs");      // 0: the picture never comes, and the room hears of it
        QTest::addColumn<bool>("smooth");        // no picture stands for a second

        const QString aacMono = QStringLiteral("-c:a aac -ar 44100 -ac 1");
        const QString gop2 = QStringLiteral("-g 30");  // at 15 frames a second
        QTest::newRow("baseline 480p15, AAC 44.1 kHz mono")
            << "640x480" << 15 << "-profile:v baseline -g 30" << 1100 << aacMono << "rtmp" << true << 0 << 6000 << false;
        QTest::newRow("main 720p30, AAC 48 kHz stereo")
            << "1280x720" << 30 << "-profile:v main -g 60" << 1250 << "-c:a aac -ar 48000 -ac 2" << "rtmp" << true
            << 0 << 6000 << false;
        QTest::newRow("high 1080p30, AAC 44.1 kHz stereo")
            << "1920x1080" << 30 << "-profile:v high -g 60" << 1400 << "-c:a aac -ar 44100 -ac 2" << "rtmp" << true
            << 0 << 8000 << false;
        QTest::newRow("high with B-frames, MP3 44.1 kHz stereo")
            << "640x360" << 25 << "-profile:v high -bf 2 -g 50" << 1550 << "-c:a libmp3lame -ar 44100 -ac 2"
            << "rtmp" << true << 0 << 6000 << false;
        QTest::newRow("picture only") << "640x480" << 15 << "-g 15" << 0 << "" << "rtmp" << true << 0 << 4000 << false;
        QTest::newRow("sound only") << "" << 0 << "" << 1700 << aacMono << "rtmp" << true << 0 << 0 << false;
        // Joined after the first key frame went by: the next one is 8 s away,
        // more than a demuxer for both waits for a picture beside the sound.
        QTest::newRow("key frame every 10 s")
            << "640x480" << 15 << "-g 150 -keyint_min 150 -sc_threshold 0" << 1850 << aacMono << "rtmp" << true
            << 2000 << 12000 << false;
        QTest::newRow("published after the player")
            << "640x480" << 15 << gop2 << 2000 << aacMono << "rtmp" << false << 0 << 6000 << false;
        QTest::newRow("HTTP-FLV") << "640x480" << 15 << gop2 << 2150 << aacMono << "http-flv" << true << 0 << 8000 << true;
        QTest::newRow("HLS") << "640x480" << 15 << gop2 << 2300 << aacMono << "hls" << true << 0 << 10000 << true;
        // A running stream: the player starts some fragments into the
        // playlist, where the demuxer's segment begins before the first frame.
        QTest::newRow("HLS joined 6 s after it started")
            << "640x480" << 30 << "-g 60" << 2450 << aacMono << "hls" << true << 6000 << 10000 << true;
    }

    void publishers()
    {
        QFETCH(QString, size);
        QFETCH(int, fps);
        QFETCH(QString, h264);
        QFETCH(int, tone);
        QFETCH(QString, sound);
        QFETCH(QString, form);
        QFETCH(bool, before);
        QFETCH(int, joinAfterMs);
        QFETCH(int, pictureMs);
        QFETCH(bool, smooth);
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private PulseAudio of scripts/test");
        static int row = 0;
        const QString name = QStringLiteral("form%1").arg(++row);
        const quint16 port = closedPort();
        QString target = m_base + QLatin1Char('/') + name;
        QString url = target;
        if (form == QLatin1String("http-flv"))
            target = url = QStringLiteral("http://127.0.0.1:%1/%2.flv").arg(port).arg(name);
        else if (form == QLatin1String("hls"))
            url = qEnvironmentVariable("KOBALU_RTMP_HLS_URL") + QLatin1Char('/') + name + QStringLiteral(".m3u8");
        std::unique_ptr<standin::FfmpegPublisher> publisher;
        const auto publish = [&] {
            publisher = std::make_unique<standin::FfmpegPublisher>(standin::FfmpegPublisher::Picture{size, fps, h264},
                                                                   standin::FfmpegPublisher::Sound{tone, sound}, target);
        };
        ToneMeter meter;
        selectedSpeakerName = QStringLiteral("kobalu_sink_c");
        UIRenderAreaPlay area;
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy events(&area, &UILivePlayArea::update_event);
        if (before) {
            publish();
            if (form == QLatin1String("http-flv"))
                QTRY_VERIFY_WITH_TIMEOUT(listening(port), kStreamTimeoutMs);
            else
                QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(name), kStreamTimeoutMs);
            if (form == QLatin1String("hls"))
                QTRY_VERIFY_WITH_TIMEOUT(fetched(url).count(QStringLiteral("#EXTINF")) >= 2, kStreamTimeoutMs);
            QTest::qWait(joinAfterMs);
        }
        QElapsedTimer clock;
        clock.start();
        area.startPlay(url);
        if (!before) {
            QTest::qWait(1000);  // the player waits on a stream nobody publishes yet
            publish();
            QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(name), kStreamTimeoutMs);
            clock.restart();
        }
        if (pictureMs) {
            QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(2004), pictureMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(2105), kStreamTimeoutMs);
            QVERIFY(!eventIds(events).contains(2004));
        }
        const qint64 firstPicture = clock.elapsed();
        // Watched from the first picture on, through the start of the sound:
        // a picture that stands while the sound joins is what a viewer sees.
        const qint64 still = smooth ? longestStill(&area, 5000) : 0;
        if (tone)
            QTRY_VERIFY_WITH_TIMEOUT(meter.amplitude(tone, 1000) > 0.03, 5000);
        QVERIFY2(still < 1000, qPrintable(QString::number(still)));
        const QList<int> ids = eventIds(events);
        for (int failure : {2101, 2102, 2103, 3004})
            QVERIFY2(!ids.contains(failure), qPrintable(joined(ids)));
        qInfo("first picture after %lld ms", firstPicture);
    }

    // What the room hears when a server or a publisher fails under a playing
    // player, in order after the first picture (other events may come between),
    // and that the picture comes back.
    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("server restarted after 3 s") << "restart" << QList<int>{3004, 2103, 2001, 2002, 2004};
        QTest::newRow("publisher back after 2 s") << "republish" << QList<int>{3004, 2103, 2001, 2002, 2004};
        QTest::newRow("server stalls for 5 s") << "pause" << QList<int>{2105};
        QTest::newRow("stream not published") << "unpublished" << QList<int>{3004, 2103, 3004, -2301};
    }

    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, expected);
        standin::PrivateRtmpServer server;
        QVERIFY(server.isUp());
        const QString url = server.url() + QStringLiteral("/fault");
        std::unique_ptr<standin::FfmpegPublisher> publisher;
        const auto publish = [&] {
            publisher = std::make_unique<standin::FfmpegPublisher>(
                standin::FfmpegPublisher::Picture{"640x480", 15, "-g 15"},
                standin::FfmpegPublisher::Sound{1000, "-c:a aac -ar 44100 -ac 1"}, url);
        };
        UIRenderAreaPlay area;
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy events(&area, &UILivePlayArea::update_event);
        QSignalSpy failures(&area, &UILivePlayArea::update_connection);
        if (fault == QLatin1String("unpublished")) {
            liveav::setReconnectPolicy({1, 300, 2});
            area.startPlay(url);
            QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, kStreamTimeoutMs);
            QList<int> ids = eventIds(events);
            ids << -2301;
            QVERIFY2(inOrder(ids, expected), qPrintable(joined(ids)));
            return;
        }
        publish();
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("fault"), server.statUrl()), kStreamTimeoutMs);
        area.startPlay(url);
        QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(2004), kStreamTimeoutMs);
        events.clear();
        if (fault == QLatin1String("restart")) {
            QVERIFY(server.stop());
            publisher.reset();
            QTest::qWait(3000);  // the server is down
            QVERIFY(server.start());
            publish();
        } else if (fault == QLatin1String("republish")) {
            publisher.reset();
            QTest::qWait(2000);  // the tutor's encoder reconnects
            publish();
        } else {
            QVERIFY(server.pause());
            QTest::qWait(5000);  // the server answers nothing
            QVERIFY(server.resume());
        }
        if (expected.contains(2004))
            QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(2004), kStreamTimeoutMs);
        else
            QVERIFY2(longestStill(&area, 3000) < 1000, "the picture moves again");
        const QList<int> ids = eventIds(events);
        QVERIFY2(inOrder(ids, expected), qPrintable(joined(ids)));
        QVERIFY2(failures.isEmpty(), qPrintable(joined(ids)));
        if (!expected.contains(2103))
            QVERIFY2(!ids.contains(2103), qPrintable(joined(ids)));
    }

    void unreachableServer()
    {
        liveav::setReconnectPolicy({1, 200});
        UIRenderAreaPlay area;
        area.show();
        QSignalSpy stopped(&area, &UILivePlayArea::sigStopPlay);
        QSignalSpy events(&area, &UILivePlayArea::update_event);
        area.startPlay(QStringLiteral("rtmp://127.0.0.1:%1/live/none").arg(closedPort()));
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, kStreamTimeoutMs);
        QCOMPARE(m_fx->boxes, QStringList{"老师摄像头播放连接失败，请尝试点击刷新!"});
        QCOMPARE(eventIds(events), (QList<int>{3002, 2103, 3002}));
        QVERIFY(!area.isPlaying());
    }

    void serverGoesAwayDuringPush()
    {
        liveav::setReconnectPolicy({2, 300});
        Relay relay(quint16(qEnvironmentVariableIntValue("KOBALU_RTMP_PORT")));
        UIRenderAreaPush push;
        push.show();
        QSignalSpy status(&push, &UIRenderAreaPush::sigPushStatus);
        QSignalSpy events(&push, &UIRenderAreaPush::update_event);
        push.setCameraOn(true);
        push.startPush(QStringLiteral("rtmp://127.0.0.1:%1/live/relayed").arg(relay.port()));
        QTRY_VERIFY_WITH_TIMEOUT(statuses(status).contains(QStringLiteral("0:连接成功")), kStreamTimeoutMs);
        relay.cut();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(status).constLast(), QStringLiteral("1:"), kStreamTimeoutMs);
        QCOMPARE(statuses(status).mid(statuses(status).size() - 2),
                 (QStringList{"3:摄像头推流连接失败!", "1:"}));
        QCOMPARE(m_fx->boxes, QStringList{"摄像头推流连接失败!"});
        const QList<int> ids = eventIds(events);
        QVERIFY(ids.contains(3004) && ids.contains(1102));
        QVERIFY(m_fx->logLines(QStringLiteral("receive sdk event: target: pusher, event:-1307")).size() == 1);
    }

    // The pusher's stream as ffmpeg reads it: the sound keeps the timestamps of
    // its own samples, rising, and stays with the picture; also when the push
    // starts while the preview has run for a while (as after a reconnect).
    void pushedStreamTimestamps_data()
    {
        QTest::addColumn<int>("pushAfterMs");  // after the preview started
        QTest::addColumn<int>("seconds");      // read from the published stream
        QTest::newRow("push with the preview") << 0 << 30;
        QTest::newRow("push a second after the preview") << 1000 << 10;
    }

    void pushedStreamTimestamps()
    {
        QFETCH(int, pushAfterMs);
        QFETCH(int, seconds);
        const QString stream = QStringLiteral("stamps%1").arg(pushAfterMs);
        UIRenderAreaPush push;
        push.show();
        QSignalSpy status(&push, &UIRenderAreaPush::sigPushStatus);
        QSignalSpy events(&push, &UIRenderAreaPush::update_event);
        push.setCameraOn(true);
        QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(1003), kStreamTimeoutMs);
        QTest::qWait(pushAfterMs);
        push.startPush(m_base + QLatin1Char('/') + stream);
        QTRY_VERIFY_WITH_TIMEOUT(statuses(status).contains(QStringLiteral("0:连接成功")), kStreamTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(stream), kStreamTimeoutMs);
        const Packets packets = readPackets(m_base + QLatin1Char('/') + stream, seconds);
        QVERIFY2(packets.audioPts.size() > seconds * 30 && packets.videoPts.size() > seconds * 10,
                 qPrintable(QStringLiteral("%1 %2").arg(packets.audioPts.size()).arg(packets.videoPts.size())));
        int repeated = 0;
        for (int i = 1; i < packets.audioDts.size(); ++i)
            repeated += packets.audioDts.at(i) <= packets.audioDts.at(i - 1) ? 1 : 0;
        QCOMPARE(repeated, 0);
        const double stray = strayFromSamples(packets.audioPts, 44100);
        QVERIFY2(stray < 0.05, qPrintable(QString::number(stray)));
        const double drift = avDrift(packets, 44100);
        QVERIFY2(drift < 0.05 + 1024.0 / 44100, qPrintable(QString::number(drift)));
    }

    // A microphone that delivers ten times too slowly: the picture goes on
    // without it, and the room is told that the microphone failed.
    void microphoneThatStalls()
    {
        standin::PipeMicrophone microphone;
        QVERIFY(microphone.isUp());
        microphone.deliver(10, 100);
        liveav::setMicrophoneStandIn(microphone.launchLine().toStdString());
        UIRenderAreaPush push;
        push.show();
        QSignalSpy level(&push, &UIRenderAreaPush::sigLabelAndBtn);
        push.setCameraOn(true);
        push.startPush(m_base + QStringLiteral("/slowmic"));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->boxes.contains(QStringLiteral("打开麦克风失败")), kStreamTimeoutMs);
        level.clear();
        QTRY_COMPARE_WITH_TIMEOUT(level.size(), 3, 10000);
        for (const auto& args : level)
            QVERIFY2(args.at(1).toInt() >= 2, qPrintable(args.at(0).toString()));
        const Packets packets = readPackets(m_base + QStringLiteral("/slowmic"), 3);
        QVERIFY2(packets.videoPts.size() >= 20, qPrintable(QString::number(packets.videoPts.size())));
    }

    // The network stalls for 10 s under a push, with a send buffer as small as
    // a real uplink's: the push waits for it and then goes on, picture and
    // sound. The microphone kept its pace all along and is not taken for a
    // failed one. The pusher runs in a namespace with that buffer, as a
    // program of its own.
    void pushThroughStalledNetwork()
    {
        constexpr int kTone = 700;
        standin::StallingLink link(quint16(qEnvironmentVariableIntValue("KOBALU_RTMP_PORT")));
        if (!link.isUp())
            QSKIP(qPrintable(QStringLiteral("needs a network namespace of its own: ") + link.whyNot()));
        standin::PipeMicrophone microphone;
        QVERIFY(microphone.isUp());
        microphone.deliver(100, 100, kTone);
        QProcess* pusher = link.start(QStringLiteral(LIVE_PUSH_CHILD),
                                      {QStringLiteral("rtmp://127.0.0.1:%1/live/stalled").arg(link.port()),
                                       microphone.launchLine()});
        QStringList events;  // as the pusher printed them: the id, then its parameters
        const QObject reading;  // goes before `events`, while the link still runs the pusher
        QObject::connect(pusher, &QProcess::readyReadStandardOutput, &reading, [&] {
            while (pusher->canReadLine())
                events << QString::fromUtf8(pusher->readLine()).trimmed();
        });
        const auto reported = [&events](const QString& event) { return events.contains(event); };
        QTRY_VERIFY_WITH_TIMEOUT(reported(QStringLiteral("1002")), kStreamTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("stalled")), kStreamTimeoutMs);
        // What the server relays, once sound and picture both come (or the time is up).
        const auto relayedWhole = [this] {
            Relayed got;
            const QDeadlineTimer deadline(kStreamTimeoutMs);
            do
                got = relayed(m_base + QStringLiteral("/stalled"), 3, kTone);
            while ((got.tone < 0.05 || got.pictures < 20) && !deadline.hasExpired());
            return got;
        };
        const Relayed before = relayedWhole();
        QVERIFY2(before.tone > 0.05 && before.pictures >= 20,
                 qPrintable(QStringLiteral("%1 %2").arg(before.tone).arg(before.pictures)));

        const int stallStart = events.size();
        link.stall();
        QTest::qWait(10000);  // as long as the network stalls
        link.resume();
        // The sink was held up: a second passed without a byte sent.
        QVERIFY2(events.mid(stallStart).contains(QStringLiteral("200001 NET_SPEED=0")),
                 qPrintable(events.mid(stallStart).join(QLatin1Char(','))));
        // On the same connection, or on a new one when the stall outlasted the
        // sink's time-out.
        const Relayed after = relayedWhole();
        QStringList besideNetSpeed;
        for (const QString& event : qAsConst(events))
            if (!event.startsWith(QLatin1String("200001")))
                besideNetSpeed << event;
        qInfo("tone %.3f before the stall, %.3f after; %d pictures in 3 s after; events but net speed: %s",
              before.tone, after.tone, after.pictures, qPrintable(besideNetSpeed.join(QLatin1Char(' '))));
        QVERIFY2(after.tone > 0.05, qPrintable(QString::number(after.tone)));
        QVERIFY2(after.pictures >= 20, qPrintable(QString::number(after.pictures)));
        QVERIFY2(!reported(QStringLiteral("-1302")), qPrintable(events.join(QLatin1Char(','))));
    }

    // A room closes while its streams start, draw, or a failure box is open:
    // the layer has stopped drawing before each native window goes (an X error
    // in the layer's own connection would end this process).
    void closingWhileStreamsRun()
    {
        auto room = std::make_unique<QWidget>();
        auto* push = new UIRenderAreaPush(room.get());
        room->show();
        QSignalSpy status(push, &UIRenderAreaPush::sigPushStatus);
        push->setCameraOn(true);
        push->startPush(m_base + QStringLiteral("/closing"));
        QTRY_VERIFY_WITH_TIMEOUT(statuses(status).contains(QStringLiteral("0:连接成功")), kStreamTimeoutMs);
        for (int delayMs : {0, 30, 150, 600, 1500}) {
            auto viewer = std::make_unique<QWidget>();
            auto* area = new UIIllustrate(viewer.get());
            viewer->show();
            area->startPlay(m_base + QStringLiteral("/closing"));
            QTest::qWait(delayMs);  // somewhere between connecting and drawing
            viewer.reset();
        }
        room.reset();  // the preview was drawing into it

        liveav::setReconnectPolicy({0, 0});
        auto viewer = std::make_unique<QWidget>();
        auto* area = new UIRenderAreaPlay(viewer.get());
        viewer->show();
        m_fx->onBox = [&](DialogMessage*) { viewer.reset(); };
        area->startPlay(QStringLiteral("rtmp://127.0.0.1:%1/live/none").arg(closedPort()));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer, kStreamTimeoutMs);
        QCOMPARE(m_fx->boxes.size(), 1);
        QTest::qWait(200); // late events of the closed player come within this time and reach nothing
    }

    // The test-pattern camera is unplugged and plugged in again during a push.
    void cameraGoneAndBack()
    {
        UIRenderAreaPush push;
        push.show();
        QSignalSpy flags(&push, &UIRenderAreaPush::sigCameraFlag);
        QSignalSpy events(&push, &UIRenderAreaPush::update_event);
        push.setCameraOn(true);
        QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(1003), kStreamTimeoutMs);

        GstDeviceProvider* provider = gst_device_provider_factory_get_by_name("kobalutestcamera");
        QVERIFY(provider);
        GList* devices = gst_device_provider_get_devices(provider);
        QVERIFY(devices);
        auto* camera = GST_DEVICE(gst_object_ref(devices->data));
        g_list_free_full(devices, gst_object_unref);
        gst_device_provider_device_remove(provider, camera);
        QTRY_COMPARE_WITH_TIMEOUT(flags.count(), 1, 5000);
        QCOMPARE(flags.at(0).at(0).toBool(), false);
        QVERIFY(push.updatesEnabled());  // the background shows again

        events.clear();
        gst_device_provider_device_add(provider, camera);
        QTRY_COMPARE_WITH_TIMEOUT(flags.count(), 2, 5000);
        QCOMPARE(flags.at(1).at(0).toBool(), true);
        QCOMPARE(m_fx->boxes, (QStringList{"摄像头设备已被移出", "摄像头设备重新可用"}));
        QTRY_VERIFY_WITH_TIMEOUT(eventIds(events).contains(1003), kStreamTimeoutMs);  // the picture is back
        gst_object_unref(provider);
    }

    // The device check opens the test-pattern camera (which Qt cannot open)
    // through the layer's preview and finds it ready.
    void deviceCheckOpensTheTestCamera()
    {
        QCameraViewfinder viewfinder;
        viewfinder.resize(200, 100);
        viewfinder.show();
        CameraBackend& cameras = CameraBackend::instance();
        const int index = cameras.cameras().indexOf(QString::fromLatin1(liveav::kTestCameraName));
        QVERIFY(index >= 0);
        std::unique_ptr<CameraHandle> camera(cameras.open(index, &viewfinder));
        QVERIFY(camera);
        QTRY_VERIFY_WITH_TIMEOUT(camera->isReady(), kStreamTimeoutMs);
    }

    // The stand-in service's demo room: its information names the demo streams,
    // which are live on the server and play in the tutor's camera.
    void demoRoomStreams()
    {
        standin::StandinHttpServer server;
        QVERIFY(server.listen());
        standin::DemoOptions options;
        options.streamBase = m_base;
        standin::installDemoService(server, options);
        standin::DemoStreams streams(m_base);
        LiveViewFixture::useService(server.baseUrl());

        Bridge bridge;
        QSignalSpy rooms(bridge.businessLogicManager(), &BusinessLogicManager::sigGetRoomInfo);
        NetMessage request = Requests::getRoomInfo(QStringLiteral("30001"));
        bridge.businessLogicManager()->netRequest(request);
        QTRY_COMPARE(rooms.count(), 1);
        QVERIFY(rooms.at(0).at(0).toBool());
        const auto room = rooms.at(0).at(2).value<RoomInfo>();
        QCOMPARE(room.aliyun_rtmp_video_url, standin::demoTeacherStream(m_base));
        QCOMPARE(room.aliyun_rtmp_url, standin::demoDocumentStream(m_base));
        QCOMPARE(room.aliyun_rtmp_record_url, standin::demoTeacherStream(m_base));
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("demo_teacher")) && standin::rtmpPublishing(QStringLiteral("demo_document")),
                                 kStreamTimeoutMs);

        UIRenderAreaPlay teacher;
        teacher.show();
        QSignalSpy starts(&teacher, &UILivePlayArea::sigStartPlay);
        teacher.startPlay(room.aliyun_rtmp_video_url);
        QTRY_COMPARE_WITH_TIMEOUT(starts.count(), 1, kStreamTimeoutMs);
    }
};

QTEST_MAIN(tst_LiveStream)
#include "tst_live_stream.moc"
