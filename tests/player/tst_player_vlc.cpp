// Real playback under X: clips made with ffmpeg, served over loopback with
// Range, played by libvlc into the window.

#include "CinaroDefinition.h"
#include "CinaroShow.h"
#include "ClipFeed.h"
#include "PlayerState.h"
#include "ProgressSlider.h"
#include "SVLCControl.h"
#include "StandinHttpServer.h"
#include "VLCControlBar.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using standin::ClipNames;

namespace {
// Whole seconds of the position in a "m:ss/m:ss" label; -1 for "---/----".
int labelSeconds(const QLabel* label)
{
    // Anchored at both ends, so a placeholder or a half-formed text does not match. "1:05/45:00"
    // gives 1 * 60 + 5 = 65.
    static const QRegularExpression re(QStringLiteral("^(\\d+):(\\d\\d)/\\d+:\\d\\d$"));
    const QRegularExpressionMatch m = re.match(label->text());
    // With -1 for the placeholder, a wait such as labelSeconds(label) >= 2 simply goes on until a
    // real time is shown.
    return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
}
} // namespace

// SVLCControl is tested alone first, then inside the whole CinaroShow window. The times come from
// a real player, so the tests poll with timeouts and compare positions with a margin instead of
// exactly.
class tst_PlayerVlc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void withoutPlayerEverythingIsInert();
    void addressIsNormalisedAndUtf8_data();
    void addressIsNormalisedAndUtf8();
    void pauseOnlyWhilePlaying();
    void playsToTheEndAndReplaysFromStart();
    void definitionSwitchRestoresPosition();

private:
    QString url(const QString& name) const { return standin::clipUrl(m_server, name); }
    VideoUrlList clipList() const
    {
        // Order: sd, hd, shd, current. Playback therefore starts with hd, and choosing shd later
        // is a real change of stream.
        return {url(ClipNames::sd()), url(ClipNames::hd()), url(ClipNames::shd()), url(ClipNames::hd())};
    }
    void saveScreenshot(CinaroShow& w, const QString& fileName);

    QTemporaryDir m_clips;
    QScopedPointer<QTemporaryDir> m_appDir;
    standin::StandinHttpServer m_server;
};

void tst_PlayerVlc::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QVERIFY(m_clips.isValid());
    // The clips last 8 seconds; the "/0:08" and the percentages expected below rest on this.
    QVERIFY2(standin::makeClips(m_clips.path(), 8), "ffmpeg could not make the clips");
    QVERIFY(m_server.listen());
    standin::installClipFeed(m_server, m_clips.path());
}

void tst_PlayerVlc::init()
{
    // A new settings directory for each test: closing a window saves its volume, and a volume left
    // by one test would break the start value of 55 expected in another.
    m_appDir.reset(new QTemporaryDir);
    cinaro::setAppDir(m_appDir->path());
    // These flags are global and outlive a window, so each test has to start them from the same
    // state.
    cinaro::g_paused = false;
    cinaro::g_seekIssued = false;
    m_server.clearRequests();
}

void tst_PlayerVlc::withoutPlayerEverythingIsInert()
{
    // Declared before the control, so it is destroyed after it and the control does not outlive
    // the widget it was given.
    QLabel video;
    SVLCControl control(&video, nullptr);
    QCOMPARE(control.getTime(), qint64(0));
    QCOMPARE(control.getLength(), qint64(0));
    QVERIFY(!control.isEnded());
    // With no address opened the setters must be harmless and leave no trace: the volume still
    // reads -1 after setVolume(30).
    control.setVolume(30);
    control.setTime(1000);
    control.setPosition(0.5f);
    control.play();
    control.pause();
    QCOMPARE(control.volume(), -1);
    QVERIFY(!control.hasPlayer());
}

void tst_PlayerVlc::addressIsNormalisedAndUtf8_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("mrl");
    // The doubled backslashes are single ones in the string. The test opens this address without
    // playing it, so no server has to answer there.
    QTest::newRow("backslashes") << "http://127.0.0.1:9\\clips\\a.mp4" << QByteArray("http://127.0.0.1:9/clips/a.mp4");
    QTest::newRow("non-ASCII") << "http://127.0.0.1:9/课程/视频.mp4"
                               << QString("http://127.0.0.1:9/课程/视频.mp4").toUtf8();
}

void tst_PlayerVlc::addressIsNormalisedAndUtf8()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, mrl);
    QLabel video;
    SVLCControl control(&video, nullptr);
    QVERIFY(control.openUrl(given));
    QCOMPARE(control.mrl(), mrl);
    // A second address replaces the first player.
    QVERIFY(control.openUrl(url(ClipNames::sd())));
    // The address is read from the control again, so a player kept from the first openUrl would
    // show up here.
    QCOMPARE(control.mrl(), url(ClipNames::sd()).toUtf8());
}

void tst_PlayerVlc::pauseOnlyWhilePlaying()
{
    QLabel video;
    video.resize(320, 180);
    video.show();
    SVLCControl control(&video, nullptr);
    QVERIFY(control.openUrl(url(ClipNames::sd())));
    control.pause(); // not playing yet: nothing to pause
    QVERIFY(!control.isPlaying());
    control.play();
    // play() returns before anything runs. A position past 300 ms proves that the clip is moving,
    // so the pause that follows has something to stop.
    QTRY_VERIFY_WITH_TIMEOUT(control.getTime() > 300, 10000);
    control.pause();
    QTRY_VERIFY_WITH_TIMEOUT(!control.isPlaying(), 5000);
    // Read once the pause has taken effect, otherwise the last moments of playing would count as
    // drift.
    const qint64 at = control.getTime();
    // libvlc's own pause call is a toggle, so passing this second call straight on would start the
    // clip again.
    control.pause(); // already paused: stays paused
    QTest::qWait(600); // nothing plays within this time
    QVERIFY(!control.isPlaying());
    // A clip that had resumed would have moved by about 600 ms during the wait, well over the 100
    // ms allowed.
    QVERIFY(qAbs(control.getTime() - at) < 100);
}

// A QVERIFY that fails in here marks the test as failed but returns only from this helper; the
// calling test goes on.
void tst_PlayerVlc::saveScreenshot(CinaroShow& w, const QString& fileName)
{
    const QString dir = QDir(QStringLiteral(KOBALU_TEST_BIN_DIR)).filePath(QStringLiteral("../../screenshots"));
    QDir().mkpath(dir);
    // Grabbed from the screen, so the video that libvlc draws is in the picture.
    const QRect g = w.frameGeometry();
    // Window id 0 means the whole screen, so the rectangle is given in screen coordinates, frame
    // included.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
    QVERIFY(shot.save(QDir(dir).filePath(fileName)));
}

void tst_PlayerVlc::playsToTheEndAndReplaysFromStart()
{
    CinaroShow w;
    w.setTitle(QStringLiteral("一元二次方程"));
    w.setUrl(url(ClipNames::hd()));
    QVERIFY(w.startPlay());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLabel* label = w.controlBar()->timeLabel();

    QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith(QStringLiteral("/0:08")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(labelSeconds(label) >= 2, 10000);
    // The slider counts in percent: 2 of 8 seconds is 25.
    QVERIFY(w.controlBar()->progressSlider()->value() >= 25);
    // 55 is the volume a window starts with when the settings directory is empty.
    QCOMPARE(w.mediaControl()->volume(), 55);
    QVERIFY(!m_server.requestsTo("/clips/" + ClipNames::hd().toUtf8()).isEmpty());
    saveScreenshot(w, QStringLiteral("cinaro-playing.png"));

    // The end is found by polling: play icon, definition off, timer stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!w.progressTimer()->isActive(), 15000);
    QVERIFY(w.mediaControl()->isEnded());
    // libvlc's last position before the end lies a frame or two short of the length.
    QVERIFY(w.controlBar()->progressSlider()->value() >= 95);
    QCOMPARE(w.controlBar()->startButton()->toolTip(), QStringLiteral("播放"));
    QVERIFY(!w.controlBar()->definitionButton()->isEnabled());
    QVERIFY(cinaro::g_paused);
    // Kept both to show that the label stands still and to tell the replay's text from this one
    // later.
    const QString endText = label->text();
    QTest::qWait(1200); // the time shown does not move within this time
    QCOMPARE(label->text(), endText);

    // The start button plays it again from the beginning.
    w.controlBar()->startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.mediaControl()->isPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.mediaControl()->getTime() > 0, 10000);
    // Playing on from the old place would give a time near 8000; below 3000 it must have begun
    // again.
    QVERIFY(w.mediaControl()->getTime() < 3000);
    // The end text also begins with "0:0", so the first condition alone would pass on the old
    // label.
    QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QStringLiteral("0:0")) && label->text() != endText, 5000);
    // Under 60 percent, which is 4.8 seconds here, the slider cannot still be at its end value of
    // 95 or more.
    QVERIFY(w.controlBar()->progressSlider()->value() < 60);
    QVERIFY(w.progressTimer()->isActive());
    w.close();
}

void tst_PlayerVlc::definitionSwitchRestoresPosition()
{
    CinaroShow w;
    VideoUrlList list = clipList();
    w.setTitle(QStringLiteral("课程"));
    w.setUrlList(list);
    QVERIFY(w.startPlay());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Differs from the starting 55, so finding 33 after the switch shows that the volume was
    // handed to the new player.
    w.controlBar()->volumeSlider()->setValue(33);
    QLabel* label = w.controlBar()->timeLabel();

    QTRY_VERIFY_WITH_TIMEOUT(labelSeconds(label) >= 3, 15000);
    // No events run between this read and the click, so the label cannot move on before the
    // position is saved.
    const QString textAtSwitch = label->text();

    w.controlBar()->definitionButton()->click();
    CinaroDefinition* dialog = w.controlBar()->definitionDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->findChild<QRadioButton*>(QStringLiteral("radio_shd"))->setChecked(true);
    QTest::qWait(200); // let the new choice paint before the picture is taken; nothing reports it
    saveScreenshot(w, QStringLiteral("cinaro-definition.png"));
    // The switch happens inside this click, so the saved position, the fast tick and the new
    // address can be checked right after it, before the restore ends.
    dialog->findChild<QPushButton*>(QStringLiteral("btn_sure"))->click();
    const qint64 saved = w.savedPosition();
    QVERIFY(saved >= 3000);
    // While a position waits to be restored the timer polls every 20 ms instead of every second,
    // so that the restore is noticed quickly.
    QCOMPARE(w.progressTimer()->interval(), 20);
    QCOMPARE(w.mediaControl()->mrl(), url(ClipNames::shd()).toUtf8());
    QCOMPARE(w.mediaControl()->volume(), 33);

    // Restored: back to the 1 s tick with the saved texts, and the new stream
    // stands at least where the old one stopped.
    QTRY_VERIFY_WITH_TIMEOUT(w.progressTimer()->interval() == 1000, 15000);
    QCOMPARE(label->text(), textAtSwitch);
    QVERIFY2(w.mediaControl()->getTime() >= saved,
             qPrintable(QStringLiteral("%1 < %2").arg(w.mediaControl()->getTime()).arg(saved)));
    // The upper margin leaves room for loading and polling. With 3100 saved, times from 3100 to
    // 5599 pass.
    QVERIFY(w.mediaControl()->getTime() < saved + 2500);
    QVERIFY(!cinaro::g_seekIssued);
    QVERIFY(!m_server.requestsTo("/clips/" + ClipNames::shd().toUtf8()).isEmpty());
    QCOMPARE(w.controlBar()->definitionButton()->text(), QStringLiteral("超清"));
    w.close();
}

QTEST_MAIN(tst_PlayerVlc)
#include "tst_player_vlc.moc"
