// The player window's logic against a scripted media control: progress text and
// slider, end of media, definition switch with position restore, closing.

#include "CinaroMain.h"
#include "CinaroDefinition.h"
#include "CinaroShow.h"
#include "PlayerState.h"
#include "ProgressSlider.h"
#include "SVLCControl.h"
#include "VLCControlBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Stands in for the libvlc player. Tests write time, length and ended to script what the window
// sees; the overrides record what the window asks for. Nothing moves by itself, so the outcome of
// a tick depends on the values just set.
class FakeControl : public SVLCControl {
public:
    using SVLCControl::SVLCControl;
    // A new player starts without the volume the old one had.
    bool openUrl(const QString& url) override { opened << url; volumes.clear(); return true; }
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    bool isEnded() override { return ended; }
    qint64 getTime() override { return time; }
    qint64 getLength() override { return length; }
    void setTime(qint64 ms) override { seeks << ms; }
    void setPosition(float f) override { positions << f; }
    void setVolume(int v) override { volumes << v; }

    QStringList opened;
    int plays = 0;
    int pauses = 0;
    bool ended = false;
    qint64 time = 0;
    qint64 length = 0;
    // Absolute seeks in milliseconds, as used to restore a position. Kept apart from positions,
    // which holds the slider's fractions of the length.
    QList<qint64> seeks;
    QList<float> positions;
    // Emptied by openUrl, so after a switch it holds just what was set on the new player.
    QList<int> volumes;
};

// Set when a window builds its control through the factory and reset before each test, so null
// means that no control was built. Closing the window deletes the control, so this must not be
// used after a close.
FakeControl* g_fake = nullptr;

VideoUrlList threeUrls()
{
    // Order: sd, hd, shd, current. The current one is hd, which is definition index 2.
    return {QStringLiteral("http://127.0.0.1:1/sd.mp4"), QStringLiteral("http://127.0.0.1:1/hd.mp4"),
            QStringLiteral("http://127.0.0.1:1/shd.mp4"), QStringLiteral("http://127.0.0.1:1/hd.mp4")};
}

} // namespace

// The tests call update_label_schedule themselves instead of waiting for the timer, so each call
// is one poll with known input. The fake supplies the times, and the window's labels, slider,
// buttons and timer show what it made of them.
class tst_PlayerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void timeText_data();
    void timeText();
    void tick_data();
    void tick();
    void endStateAndReplay_data();
    void endStateAndReplay();
    void definitionSwitchRestoresPosition_data();
    void definitionSwitchRestoresPosition();
    void heldSliderKeepsUserSeek();
    void pauseStopsPolling();
    void withoutAddressControlsDoNothing();
    void keysSwallowed();
    void fullScreenToggles();
    void closeSavesVolumeAndReleases();
    void argumentForms_data();
    void argumentForms();

private:
    QLabel* timeLabel(CinaroShow& w) { return w.controlBar()->timeLabel(); }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_PlayerWindow::initTestCase()
{
    // The factory is static and serves the windows created afterwards. It has to be in place
    // before the first startPlay, which is where a window builds its control.
    CinaroShow::setControlFactory([](QWidget* video, QWidget* parent) {
        g_fake = new FakeControl(video, parent);
        return g_fake;
    });
}

void tst_PlayerWindow::init()
{
    // An empty settings directory for each test, so the volume starts at 55 and not at what an
    // earlier close saved.
    m_dir.reset(new QTemporaryDir);
    cinaro::setAppDir(m_dir->path());
    cinaro::g_paused = false;
    cinaro::g_seekIssued = false;
    g_fake = nullptr;
}

void tst_PlayerWindow::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // 3725 s is 1 h 2 min 5 s; the text keeps the minutes within the hour and the seconds, so 2:05
    // is left. 59:59 below is the last value before the minutes begin again at 0.
    QTest::newRow("3725 s drops the hour") << qint64(3725000) << "2:05";
    QTest::newRow("65 s") << qint64(65000) << "1:05";
    QTest::newRow("5 s") << qint64(5000) << "0:05";
    QTest::newRow("59:59") << qint64(3599000) << "59:59";
    // Part seconds are cut off, not rounded: 999 ms is still 0:00.
    QTest::newRow("below a second") << qint64(999) << "0:00";
}

void tst_PlayerWindow::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(CinaroShow::timeText(ms), text);
}

void tst_PlayerWindow::tick_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("progress");

    // 65000 of 2700000 is 2.4 percent, shown as 2.
    QTest::newRow("normal") << qint64(65000) << qint64(2700000) << "1:05/45:00" << 2;
    // Both texts lose their hours, 7260 s being 2 h 1 min, but the percentage uses the full
    // values: 3725 of 7260 is 51.
    QTest::newRow("hours dropped") << qint64(3725000) << qint64(7260000) << "2:05/1:00" << 51;
    // The position is held down to the length for the text as well as for the slider, so neither
    // runs past the end.
    QTest::newRow("position above length") << qint64(50000) << qint64(40000) << "0:40/0:40" << 100;
    // A length of 0 cannot be divided by, so the placeholder stays and the slider rests at 0.
    QTest::newRow("length still unknown") << qint64(5000) << qint64(0) << "---/----" << 0;
    QTest::newRow("nothing played yet") << qint64(0) << qint64(40000) << "---/----" << 0;
}

void tst_PlayerWindow::tick()
{
    QFETCH(qint64, time);
    QFETCH(qint64, length);
    QFETCH(QString, label);
    QFETCH(int, progress);

    CinaroShow w;
    w.setUrl(QStringLiteral("http://127.0.0.1:1/a.mp4"));
    // This creates the fake, so its time and length can be set only afterwards.
    QVERIFY(w.startPlay());
    QCOMPARE(w.progressTimer()->interval(), 1000);
    QVERIFY(w.progressTimer()->isActive());
    g_fake->time = time;
    g_fake->length = length;
    w.update_label_schedule();
    QCOMPARE(timeLabel(w)->text(), label);
    QCOMPARE(w.controlBar()->progressSlider()->value(), progress);
    // Even a tick that has nothing to show keeps the timer going, since a later poll may find the
    // length.
    QVERIFY(w.progressTimer()->isActive());
}

void tst_PlayerWindow::endStateAndReplay_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("length");
    QTest::newRow("position equals length") << qint64(40000) << qint64(40000);
    // 39990 of 40000 is 99.975 percent. Cutting that off would leave the slider at 99, but the end
    // has to show 100.
    QTest::newRow("last poll just short, rounded up") << qint64(39990) << qint64(40000);
}

void tst_PlayerWindow::endStateAndReplay()
{
    QFETCH(qint64, time);
    QFETCH(qint64, length);

    CinaroShow w;
    VideoUrlList list = threeUrls();
    w.setUrlList(list);
    QVERIFY(w.startPlay());
    g_fake->time = time;
    g_fake->length = length;
    // The end is taken from this flag, so the second row reaches the end state although its
    // position is below its length.
    g_fake->ended = true;
    w.update_label_schedule();

    QVERIFY(!w.progressTimer()->isActive());
    QCOMPARE(w.controlBar()->progressSlider()->value(), 100);
    QVERIFY(!w.controlBar()->definitionButton()->isEnabled());
    QCOMPARE(w.controlBar()->startButton()->toolTip(), QStringLiteral("播放"));
    QVERIFY(cinaro::g_paused);

    // startPlay has already called play, so the replay is measured as one call more and not as a
    // fixed count.
    const int playsBefore = g_fake->plays;
    w.controlBar()->startButton()->click();
    QCOMPARE(g_fake->plays, playsBefore + 1);
    QVERIFY(w.progressTimer()->isActive());
    QCOMPARE(w.progressTimer()->interval(), 1000);
    QVERIFY(w.controlBar()->definitionButton()->isEnabled());
    QCOMPARE(w.controlBar()->startButton()->toolTip(), QStringLiteral("暂停"));
    QVERIFY(!cinaro::g_paused);
}

void tst_PlayerWindow::definitionSwitchRestoresPosition_data()
{
    QTest::addColumn<qint64>("landsAt");
    QTest::newRow("lands exactly") << qint64(95400);
    // A seek may land before the place asked for. The restore then has to go on waiting until
    // playback passes 95400.
    QTest::newRow("lands on the key frame before, then passes") << qint64(95100);
    QTest::newRow("lands just past") << qint64(95420);
}

void tst_PlayerWindow::definitionSwitchRestoresPosition()
{
    QFETCH(qint64, landsAt);

    CinaroShow w;
    VideoUrlList list = threeUrls();
    w.setUrlList(list);
    QVERIFY(w.startPlay());
    // Exactly one address is opened, the list's current one.
    QCOMPARE(g_fake->opened, QStringList{list.url_hd});
    w.controlBar()->volumeSlider()->setValue(37);

    // 95400 ms is 1 min 35.4 s. This is the position that the switch has to save and restore.
    g_fake->time = 95400;
    g_fake->length = 2700000;
    w.update_label_schedule();
    QCOMPARE(timeLabel(w)->text(), QStringLiteral("1:35/45:00"));

    // Choose super definition in the dialog.
    w.controlBar()->definitionButton()->click();
    CinaroDefinition* dialog = w.controlBar()->definitionDialog();
    dialog->findChild<QRadioButton*>(QStringLiteral("radio_shd"))->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("btn_sure"))->click();

    QCOMPARE(g_fake->opened.last(), list.url_shd);
    QCOMPARE(w.definitionIndex(), 3);
    QCOMPARE(w.controlBar()->definitionIndex(), 3);
    QCOMPARE(w.controlBar()->urlList().url_current, list.url_shd);
    QCOMPARE(w.urlList().url_current, list.url_hd); // the window's own list stays
    QCOMPARE(w.controlBar()->definitionButton()->text(), QStringLiteral("超清"));
    // The fake drops its volumes in openUrl, so this single 37 was set after the new address was
    // opened. Set earlier, it would be lost with the old player.
    QCOMPARE(g_fake->volumes, QList<int>{37});
    QCOMPARE(w.progressTimer()->interval(), 20);
    // From here on the ticks work on the restore and leave the usual progress display alone until
    // it ends.
    QVERIFY(w.isSeekPending());

    // The new stream has not started: no seek yet.
    g_fake->time = 0;
    w.update_label_schedule();
    // A position of 0 means that the stream is not running yet, so the seek is held back.
    QVERIFY(g_fake->seeks.isEmpty());

    // It starts from the beginning: one seek to the saved spot.
    g_fake->time = 400;
    w.update_label_schedule();
    QCOMPARE(g_fake->seeks, QList<qint64>{95400});
    // The flag records that the seek is out, so the following ticks just watch the position and do
    // not seek again.
    QVERIFY(cinaro::g_seekIssued);
    QCOMPARE(w.progressTimer()->interval(), 20);

    g_fake->time = landsAt;
    w.update_label_schedule();
    // At 95100 the saved place is not reached, so the fast tick stays. The poll at 95600 passes it
    // and ends the restore.
    if (landsAt < 95400) {
        QCOMPARE(w.progressTimer()->interval(), 20);
        g_fake->time = 95600;
        w.update_label_schedule();
    }
    // Still one seek after all the polls; repeating it would throw the stream back each time.
    QCOMPARE(g_fake->seeks.size(), 1);
    QCOMPARE(timeLabel(w)->text(), QStringLiteral("1:35/45:00"));
    // 95400 of 2700000 is 3.53 percent, cut to 3.
    QCOMPARE(w.controlBar()->progressSlider()->value(), 3);
    QCOMPARE(w.progressTimer()->interval(), 1000);
    QVERIFY(!cinaro::g_seekIssued);
    // Back to 0, the value for no saved position, so later ticks show progress as usual.
    QCOMPARE(w.savedPosition(), qint64(0));

    // The next showing of the dialog starts from super definition.
    w.controlBar()->definitionButton()->click();
    // The bar reuses the same dialog object, so it has to bring back the last confirmed choice
    // when shown again.
    QCOMPARE(dialog->currentIndex(), 3);
    dialog->findChild<QPushButton*>(QStringLiteral("btn_close"))->click();
    QCOMPARE(dialog->checkedIndex(), 3);
}

void tst_PlayerWindow::heldSliderKeepsUserSeek()
{
    CinaroShow w;
    w.setUrl(QStringLiteral("http://127.0.0.1:1/a.mp4"));
    QVERIFY(w.startPlay());
    w.resize(800, 480);
    w.show();
    // The slider gets its real width from the layout, and the click point below is worked out from
    // that width.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ProgressSlider* slider = w.controlBar()->progressSlider();

    const QPoint right(slider->width() - 3, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, right);
    // Read back instead of fixed, because the value depends on the slider's width. It lies close
    // to 100, far from the 1 percent the tick would set.
    const int held = slider->value();
    g_fake->time = 1000;
    g_fake->length = 100000;
    w.update_label_schedule();
    // While the button is down the tick must leave the slider alone, or it would jump away from
    // under the mouse.
    QCOMPARE(slider->value(), held);
    QCOMPARE(timeLabel(w)->text(), QStringLiteral("0:01/1:40")); // the text still follows

    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, right);
    // The press alone sends nothing that counts here; after the release there is exactly one seek.
    QCOMPARE(g_fake->positions.size(), 1);
    // The slider's percent becomes a fraction of the length: 98 would give 0.98.
    QCOMPARE(g_fake->positions.first(), float(held / 100.0));
    w.update_label_schedule();
    // Once released, the slider follows the player again: 1000 of 100000 is 1.
    QCOMPARE(slider->value(), 1);
}

void tst_PlayerWindow::pauseStopsPolling()
{
    CinaroShow w;
    w.setUrl(QStringLiteral("http://127.0.0.1:1/a.mp4"));
    QVERIFY(w.startPlay());
    // The window is already playing after startPlay, so the first click pauses.
    w.controlBar()->startButton()->click();
    QCOMPARE(g_fake->pauses, 1);
    QVERIFY(!w.progressTimer()->isActive());
    // Seeking while paused still reaches the player.
    emit w.controlBar()->sigSliderMoveProgress(50);
    QCOMPARE(g_fake->positions, QList<float>{0.5f});
}

void tst_PlayerWindow::withoutAddressControlsDoNothing()
{
    {
        // The inner block ends this object's life, which writes the value to the file before the
        // window reads it.
        QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Vlc/volume"), 70);
    }
    CinaroShow w;
    QVERIFY(!w.startPlay());
    QVERIFY(!w.videoLabel());
    QVERIFY(!w.mediaControl());
    // No address means that the factory is not even called, so there is no player for the controls
    // to reach.
    QVERIFY(!g_fake);
    QVERIFY(!w.progressTimer()->isActive());

    VLCControlBar* bar = w.controlBar();
    // Two clicks cover both sides of the button, playing and pausing, with no player behind it.
    bar->startButton()->click();
    bar->startButton()->click();
    emit bar->sigSliderMoveProgress(40);
    // Different from the stored 70, so a close that saved the slider would be noticed.
    bar->volumeSlider()->setValue(10);
    VideoUrlList list = threeUrls();
    emit bar->sig_current_url_switch(3, list);
    QVERIFY(!w.progressTimer()->isActive());
    QVERIFY(!w.mediaControl());
    // The switch asked for index 3, but with nothing playing it is ignored and the starting index
    // 2 stays.
    QCOMPARE(w.definitionIndex(), 2);

    // Closing an empty window must not overwrite the remembered volume.
    w.close();
    QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("Vlc/volume")).toInt(), 70);
}

void tst_PlayerWindow::keysSwallowed()
{
    CinaroShow w;
    // Escape, Control and Alt are stopped by the window; an ordinary letter and Space show that
    // other keys still pass through.
    const struct {
        int key;
        bool swallowed;
    } rows[] = {{Qt::Key_Escape, true}, {Qt::Key_Control, true}, {Qt::Key_Alt, true}, {Qt::Key_A, false},
                {Qt::Key_Space, false}};
    for (const auto& row : rows) {
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        // The base class ignores keys it gets; swallowed keys stay accepted.
        QVERIFY2(press.isAccepted() == row.swallowed, qPrintable(QString::number(row.key)));
    }
}

void tst_PlayerWindow::fullScreenToggles()
{
    CinaroShow w;
    w.show();
    w.controlBar()->fullScreenButton()->click();
    // Polled, because the change of window state may arrive some time after the click.
    QTRY_VERIFY(w.isFullScreen());
    w.controlBar()->fullScreenButton()->click();
    QTRY_VERIFY(!w.isFullScreen());
}

void tst_PlayerWindow::closeSavesVolumeAndReleases()
{
    CinaroShow w;
    w.setUrl(QStringLiteral("http://127.0.0.1:1/a.mp4"));
    QVERIFY(w.startPlay());
    QCOMPARE(w.controlBar()->volumeSlider()->value(), 55);
    QCOMPARE(g_fake->volumes.last(), 55);
    g_fake->time = 5000;
    g_fake->length = 10000;
    w.update_label_schedule();
    // Neither the start value of 55 nor anything set before, so the 40 read at the end must have
    // been saved by the close.
    w.controlBar()->volumeSlider()->setValue(40);
    // A QPointer turns null when its object is deleted, so the release can be checked without
    // touching freed memory.
    QPointer<SVLCControl> control = w.mediaControl();
    QPointer<QLabel> video = w.videoLabel();
    QSignalSpy closeSpy(&w, &CinaroShow::sigCloseVlc);

    w.show();
    w.close();
    QCOMPARE(closeSpy.count(), 1);
    // No events run after close() returns, so null here means that the control was deleted
    // directly and not put off with deleteLater.
    QVERIFY(control.isNull());
    QVERIFY(video.isNull());
    QVERIFY(!w.mediaControl());
    QVERIFY(!w.progressTimer()->isActive());
    // The label held a real time before the close, so the placeholder shows that the display was
    // reset too.
    QCOMPARE(timeLabel(w)->text(), QStringLiteral("---/----"));
    QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("Vlc/volume")).toInt(), 40);
}

void tst_PlayerWindow::argumentForms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("definitionHidden");

    const QString p = QStringLiteral("Cinaro");
    // The program name is the first entry, as in argv, so the row names count the arguments after
    // it. A single one sets neither title nor address.
    QTest::newRow("one") << QStringList{p, "x"} << QString() << QString() << false;
    QTest::newRow("two") << QStringList{p, "课程", "http://h/a.mp4"} << "课程" << "http://h/a.mp4" << true;
    QTest::newRow("three: incomplete list plays the first address")
        << QStringList{p, "t", "http://h/a.mp4", "http://h/b.mp4"} << "t" << "http://h/a.mp4" << true;
    // The fifth argument is the current address; it need not be hd, and here it repeats shd.
    QTest::newRow("five") << QStringList{p, "t", "http://h/sd", "http://h/hd", "http://h/shd", "http://h/shd"} << "t"
                          << "http://h/shd" << false;
    QTest::newRow("six: extra ignored")
        << QStringList{p, "t", "http://h/sd", "http://h/hd", "http://h/shd", "http://h/sd", "more"} << "t"
        << "http://h/sd" << false;
}

void tst_PlayerWindow::argumentForms()
{
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(bool, definitionHidden);

    CinaroShow w;
    // This fills in the window but starts nothing; playing is the separate startPlay call at the
    // end.
    cinaro::applyArguments(w, args);
    QCOMPARE(w.title(), title);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.currentUrl(), url);
    // The window is not shown, so isVisible() would be false in every row. isHidden() tells a
    // button that was hidden on purpose from one that is merely not on screen yet.
    QCOMPARE(w.controlBar()->definitionButton()->isHidden(), definitionHidden);
    QCOMPARE(w.controlBar()->definitionButton()->text(), QStringLiteral("高清"));
    // Six entries are the program name and five arguments, the smallest number that makes a
    // complete list.
    if (args.size() >= 6) {
        // The index begins at 2 even where the current address is shd; it is not worked out from
        // the address.
        QCOMPARE(w.controlBar()->definitionIndex(), 2);
        QCOMPARE(w.controlBar()->urlList().url_shd, args.at(4));
        QCOMPARE(w.urlList().url_current, url);
    }
    QCOMPARE(w.startPlay(), !url.isEmpty());
    // Without an address no control is built and g_fake stays null, so it must not be used then.
    if (!url.isEmpty())
        QCOMPARE(g_fake->opened, QStringList{url});
}

QTEST_MAIN(tst_PlayerWindow)
#include "tst_player_window.moc"
