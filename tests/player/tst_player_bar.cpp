// The control bar on its own: the remembered volume, mute, start/pause and the
// definition dialog.

#include "CinaroDefinition.h"
#include "PlayerState.h"
#include "ProgressSlider.h"
#include "VLCControlBar.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

// Each case builds its own bar. What outlives a bar is the ini file in the application folder and
// the global cinaro::g_paused, and init() resets both.
class tst_PlayerBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void volumeLoad_data();
    void volumeLoad();
    void muteAndUnmute();
    void dragToZeroDisablesMute();
    void startButtonToggles();
    void definitionDialog_data();
    void definitionDialog();
    void progressSliderSeeksOnReleaseOnly();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// The mute state is read off the picture named in the style sheet, so the text has to match the
// picture's name letter for letter.
static bool showsMuted(QPushButton* b)
{
    return b->styleSheet().contains(QLatin1String("sound_forbiden_normal"));
}

void tst_PlayerBar::init()
{
    // Replacing the folder deletes the previous one together with the volume saved in it.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    cinaro::setAppDir(m_dir->path());
    // startButtonToggles() flips this global and expects to begin in the playing state.
    cinaro::g_paused = false;
}

void tst_PlayerBar::volumeLoad_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("playerGets");
    QTest::addColumn<bool>("muted");

    QTest::newRow("no file: default 55") << false << QString() << 55 << 55 << false;
    QTest::newRow("empty value: default 55") << true << QString() << 55 << 55 << false;
    QTest::newRow("stored 40") << true << QStringLiteral("40") << 40 << 40 << false;
    // A stored 0 is a valid volume and must not be taken for a missing one, which would bring back
    // the default 55.
    QTest::newRow("stored 0: muted start") << true << QStringLiteral("0") << 0 << 0 << true;
    QTest::newRow("stored 150 is limited") << true << QStringLiteral("150") << 100 << 100 << false;
}

void tst_PlayerBar::volumeLoad()
{
    QFETCH(bool, writeFile);
    QFETCH(QString, stored);
    QFETCH(int, slider);
    QFETCH(int, playerGets);
    QFETCH(bool, muted);

    // The inner block matters: QSettings writes its changes out when it is destroyed, so the file
    // is complete before the bar reads it.
    if (writeFile) {
        QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Vlc/volume"), stored);
    }

    VLCControlBar bar;
    // Connected before loadVolume(), because the volume is announced during that call.
    QSignalSpy volumeSpy(&bar, &VLCControlBar::volume_value_sig);
    bar.loadVolume(55);

    QCOMPARE(bar.volumeSlider()->value(), slider);
    QVERIFY(!volumeSpy.isEmpty());
    QCOMPARE(volumeSpy.last().at(0).toInt(), playerGets);
    QCOMPARE(showsMuted(bar.volumeButton()), muted);
    // A stored 0 came from the mute button, so the button must be able to undo it.
    QVERIFY(bar.volumeButton()->isEnabled());

    bar.saveVolume();
    QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
    // What is saved is the slider's value and not the text read before: the row with 150 leaves
    // 100 in the file, and the row without a file leaves 55.
    QCOMPARE(s.value(QStringLiteral("Vlc/volume")).toString(), QString::number(slider));
}

void tst_PlayerBar::muteAndUnmute()
{
    VLCControlBar bar;
    bar.loadVolume(55);
    // Differs from the loaded 55 on purpose, so that unmuting shows which value is remembered: the
    // last one set, 40, and not the one loaded.
    bar.volumeSlider()->setValue(40);
    QSignalSpy volumeSpy(&bar, &VLCControlBar::volume_value_sig);

    bar.volumeButton()->click();
    QCOMPARE(bar.volumeSlider()->value(), 0);
    // The slider is at 0 but the button stays usable, as it is the way back to 40. Compare
    // dragToZeroDisablesMute(), where 0 comes from the slider.
    QVERIFY(bar.volumeButton()->isEnabled());
    QVERIFY(showsMuted(bar.volumeButton()));
    QCOMPARE(volumeSpy.last().at(0).toInt(), 0);

    bar.volumeButton()->click();
    QCOMPARE(bar.volumeSlider()->value(), 40);
    QVERIFY(!showsMuted(bar.volumeButton()));
    QCOMPARE(volumeSpy.last().at(0).toInt(), 40);

    // Closing while muted stores the silence.
    bar.volumeButton()->click();
    bar.saveVolume();
    QSettings s(cinaro::configIniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("Vlc/volume")).toInt(), 0);
}

void tst_PlayerBar::dragToZeroDisablesMute()
{
    VLCControlBar bar;
    bar.loadVolume(55);
    // Reaching 0 through the slider and not through the button disables the button; any value
    // above 0 enables it again.
    bar.volumeSlider()->setValue(0);
    QVERIFY(!bar.volumeButton()->isEnabled());
    QVERIFY(showsMuted(bar.volumeButton()));
    bar.volumeSlider()->setValue(20);
    QVERIFY(bar.volumeButton()->isEnabled());
    QVERIFY(!showsMuted(bar.volumeButton()));
}

void tst_PlayerBar::startButtonToggles()
{
    VLCControlBar bar;
    QSignalSpy startSpy(&bar, &VLCControlBar::btn_start_sig);

    bar.startButton()->click(); // playing -> pause
    // The signal carries the new state, true for playing. The tool tip names what the next click
    // will do, so it reads "play" while paused and "pause" while playing.
    QCOMPARE(startSpy.last().at(0).toBool(), false);
    QVERIFY(cinaro::g_paused);
    QCOMPARE(bar.startButton()->toolTip(), QStringLiteral("播放"));

    bar.startButton()->click(); // paused -> play
    QCOMPARE(startSpy.last().at(0).toBool(), true);
    QVERIFY(!cinaro::g_paused);
    QCOMPARE(bar.startButton()->toolTip(), QStringLiteral("暂停"));
}

// The indexes are 1 for standard, 2 for high and 3 for super. The case starts at 2, so confirming
// "radio_hd" changes nothing and must not emit.
void tst_PlayerBar::definitionDialog_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("emittedIndex"); // 0: nothing emitted
    QTest::addColumn<QString>("label");

    QTest::newRow("current one, OK") << "radio_hd" << "btn_sure" << 0 << "高清";
    QTest::newRow("other one, cancel") << "radio_sd" << "btn_cancel" << 0 << "高清";
    QTest::newRow("other one, close") << "radio_shd" << "btn_close" << 0 << "高清";
    QTest::newRow("standard, OK") << "radio_sd" << "btn_sure" << 1 << "标清";
    QTest::newRow("super, OK") << "radio_shd" << "btn_sure" << 3 << "超清";
}

void tst_PlayerBar::definitionDialog()
{
    QFETCH(QString, radio);
    QFETCH(QString, button);
    QFETCH(int, emittedIndex);
    QFETCH(QString, label);

    VLCControlBar bar;
    // "u-hd" appears twice, as the high-definition address and as the current one, in agreement
    // with the index 2 set below.
    VideoUrlList list{QStringLiteral("u-sd"), QStringLiteral("u-hd"), QStringLiteral("u-shd"), QStringLiteral("u-hd")};
    bar.setDefinitionIndex(2);
    bar.setUrlList(list);

    int gotIndex = 0;
    VideoUrlList gotList;
    // The list arrives by reference, so it is copied here for the checks after the dialog has
    // closed.
    connect(&bar, &VLCControlBar::sig_current_url_switch, this, [&](int index, VideoUrlList& l) {
        gotIndex = index;
        gotList = l;
    });

    // The click returns with the dialog open instead of blocking until it closes, so the test can
    // go on to operate its buttons.
    bar.definitionButton()->click();
    CinaroDefinition* dialog = bar.definitionDialog();
    QVERIFY(dialog->isVisible());
    dialog->findChild<QRadioButton*>(radio)->setChecked(true);
    dialog->findChild<QPushButton*>(button)->click();

    QVERIFY(!dialog->isVisible());
    QCOMPARE(gotIndex, emittedIndex);
    QCOMPARE(bar.definitionButton()->text(), label);
    // After a switch the list that was sent has the chosen address as its current one, "u-shd" for
    // index 3, and keeps the others. Without a switch the dialog must drop the unconfirmed choice.
    if (emittedIndex != 0) {
        QCOMPARE(gotList.url_current, list.urlOf(emittedIndex));
        QCOMPARE(gotList.url_sd, list.url_sd);
    } else {
        // Nothing changed: the dialog shows the definition that plays.
        QCOMPARE(dialog->checkedIndex(), 2);
    }
}

void tst_PlayerBar::progressSliderSeeksOnReleaseOnly()
{
    VLCControlBar bar;
    // The slider needs a real size, since the press position below is worked out from its width.
    bar.resize(600, 30);
    bar.show();
    ProgressSlider* slider = bar.progressSlider();
    QSignalSpy seekSpy(&bar, &VLCControlBar::sigSliderMoveProgress);

    // One wheel notch upwards (120 units). It must neither move the slider nor ask for a seek.
    QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(seekSpy.count(), 0);

    const QPoint right(slider->width() - 3, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, right);
    QVERIFY(slider->isPressed());
    // While the button is down there is no seek yet; the release sends a single one, carrying the
    // slider's final value.
    QCOMPARE(seekSpy.count(), 0);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, right);
    QCOMPARE(seekSpy.count(), 1);
    QCOMPARE(seekSpy.at(0).at(0).toInt(), slider->value());
    // Makes sure the press really moved the slider; otherwise the comparison above could pass with
    // 0 on both sides.
    QVERIFY(slider->value() > 0);
}

// The bar and its dialog are widgets, so this test needs the full application object, unlike the
// platform tests with their GUI-less main.
QTEST_MAIN(tst_PlayerBar)
#include "tst_player_bar.moc"
