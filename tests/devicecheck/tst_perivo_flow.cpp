// The page flow of the device check: audio pages over several devices, the
// camera page, failures, the result page with its device file, and
// screenshots of the window.
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "DevDetect.h"
#include "DevWindow.h"
#include "DeviceFile.h"
#include "FakeAudioDevices.h"
#include "Resources.h"
#include "StackDetectResult.h"
#include "StackPages.h"
#include "TestDevCameraUI.h"
#include "TestDevMicUI.h"
#include "TestDevSpeakerUI.h"

namespace {

// A camera without hardware: the test decides when it becomes ready and can see whether the page
// stopped it.
class FakeCamera : public CameraHandle {
public:
    bool ready = false;
    bool stopped = false;
    bool isReady() const override { return ready; }
    void stop() override { stopped = true; }
    // The flag changes before the signal goes out, so a slot that asks isReady() already gets
    // true.
    void becomeReady()
    {
        ready = true;
        emit readyChanged(true);
    }
};

// Hands out FakeCamera objects and remembers each one with the index it was opened for, so tests
// can check which camera the page chose and what became of it.
class FakeCameraBackend : public CameraBackend {
public:
    QStringList names;
    // Read at the moment of opening. Changing it later affects the next camera, not one already
    // handed out.
    bool readyAtOnce = true;
    // A QPointer turns null when its object is deleted, so the list shows which cameras the page
    // has released and never dangles.
    QList<QPointer<FakeCamera>> opened;
    QList<int> openedIndexes;
    QStringList cameras() override { return names; }
    // The new camera has no parent and the backend never deletes it, so releasing it is up to the
    // caller. The viewfinder is not used, as there is no picture to show.
    CameraHandle* open(int index, QCameraViewfinder*) override
    {
        auto* camera = new FakeCamera;
        // Set without a signal, because nobody can be connected to the object before it is
        // returned.
        camera->ready = readyAtOnce;
        opened.append(camera);
        openedIndexes.append(index);
        return camera;
    }
};

// Numbered from 0: a count of 3 and the stem "sink" give sink_0, sink_1 and sink_2. A count of 0
// gives an empty list, the case without devices.
QStringList devices(int count, const QString& stem)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1_%2").arg(stem).arg(i));
    return list;
}

} // namespace

class tst_PerivoFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // This and the camera backend are registered globally by address in initTestCase(), so they
    // have to stay members that live as long as the test object.
    FakeAudioDevices m_audio;
    FakeCameraBackend m_cameras;
    QStringList m_outputs;
    QStringList m_inputs;

    // Looks a key up in the device file. A missing key or file gives an empty string, which
    // compares equal to QString(), and the tests use that to check that a name was cleared.
    QString value(const QString& key)
    {
        QSettings file(DeviceFile::path(), QSettings::IniFormat);
        return file.value(key).toString();
    }
    // Puts known old names into the file, so a test can tell a name that was kept from one that
    // was cleared or replaced.
    void writeNames()
    {
        DeviceFile::write({{QStringLiteral("Speaker/name"), QStringLiteral("old speaker")},
                           {QStringLiteral("Mic/name"), QStringLiteral("old mic")},
                           {QStringLiteral("Camera/name"), QStringLiteral("old camera")}});
    }
    // Saves the window's current look, replacing a picture of the same name. A failing QVERIFY
    // marks the test as failed but returns only from this helper, so the remaining pictures are
    // still taken.
    static void saveScreenshot(QWidget& window, const QString& name)
    {
        const QString folder = QDir(QStringLiteral(KOBALU_TEST_BIN_DIR)).filePath(QStringLiteral("../../screenshots"));
        QDir().mkpath(folder);
        QVERIFY(window.grab().save(QDir(folder).filePath(name)));
    }

private slots:
    // Everything the pages would take from the machine (device file, sound, cameras, ping) is
    // replaced here, before the first window exists.
    void initTestCase()
    {
        perivoInitResources();
        QVERIFY(m_dir.isValid());
        // Points into the temporary folder, so the tests neither read nor change a real
        // configuration.
        DeviceFile::setPathOverride(m_dir.filePath(QStringLiteral("config/deviceCfg.ini")));
        platform::AudioDevices::setInstance(&m_audio);
        CameraBackend::setInstance(&m_cameras);
        // The lists are read at each call and not copied, so a test can change m_outputs or
        // m_inputs and the next page that asks sees the new devices.
        devcheck::audioNameSource() = [this](QAudio::Mode mode) {
            return mode == QAudio::AudioOutput ? m_outputs : m_inputs;
        };
        // A network bar that neither passes nor fails on its own.
        devcheck::pingCommandFactory() = [] {
            // Runs for a minute without printing anything, so no verdict comes from it during a
            // short test. Tests that need a network failure emit the signal themselves.
            return platform::PingCommand{QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, {}};
        };
    }

    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with no device file, fresh devices and the same timings.
    void init()
    {
        QFile::remove(DeviceFile::path());
        // Assigns new content to the same object. The address registered in initTestCase() stays
        // valid, while the recorded switches of the previous test are gone.
        m_audio = FakeAudioDevices();
        m_cameras.names = QStringList{QStringLiteral("Front Camera"), QStringLiteral("Document Camera")};
        m_cameras.readyAtOnce = true;
        m_cameras.opened.clear();
        m_cameras.openedIndexes.clear();
        m_outputs = devices(3, QStringLiteral("sink"));
        m_inputs = devices(2, QStringLiteral("source"));
        auto& t = devcheck::timings();
        // Back to the defaults first, then the short values. This way a test may change a timing,
        // such as the recording time, without passing it on to the next one.
        t = devcheck::Timings();
        t.waitPage = 60;
        t.waitDots = 10;
        t.welcome = 20;
        t.speakerAnswer = 20;
        t.micYes = 20;
        t.micNo = 20;
        t.recording = 400;
        t.networkReportHold = 10;
        t.cameraReady = 150;
    }

    // The fakes die with the test object, so the global pointers are cleared while both still
    // exist.
    void cleanupTestCase()
    {
        platform::AudioDevices::setInstance(nullptr);
        CameraBackend::setInstance(nullptr);
    }

    void deviceListDropsDuplicatesAndUndecodable()
    {
        // The empty name, the second "a" and the name with U+FFFD, the character that replaces
        // undecodable bytes, are dropped. "A" stays because the comparison respects case, and the
        // order of first appearance is kept.
        const QStringList raw{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("a"),
                              QString(QChar(0xFFFD)) + QStringLiteral("x"), QStringLiteral("A")};
        QCOMPARE(uniqueDeviceNames(raw), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("A")}));
    }

    void waitPageDots()
    {
        StackDetectPre page;
        // Stops what the new page has scheduled, so only the direct calls below advance the dots.
        page.cancelPending();
        QStringList shown;
        for (int i = 0; i < 5; ++i) {
            page.updateTipLabelSlot();
            shown.append(page.dotText());
        }
        // The fourth tick clears the text and the fifth begins again with one dot.
        QCOMPARE(shown, (QStringList{".", "..", "...", "", "."}));
        // Re-entry restarts the count but keeps the dots.
        page.resetTick();
        page.updateTipLabelSlot();
        page.updateTipLabelSlot();
        page.updateTipLabelSlot();
        // One dot was left from the fifth tick. With the count back at zero, three more ticks only
        // append: 1 + 3 = 4 dots.
        QCOMPARE(page.dotText(), QStringLiteral("...."));
        page.cancelPending();
    }

    void wholeRunToSuccess()
    {
        DevWindow window;
        QCOMPARE(window.currentPage(), int(StackPre));
        // The wait page moves on by its own timer, so this polls until the change has happened.
        // Pages that change on a click alone are compared directly.
        QTRY_COMPARE(window.currentPage(), int(StackBegin));
        QTest::mouseClick(window.beginPage()->startButton(), Qt::LeftButton);
        QCOMPARE(window.currentPage(), int(StackWelcome));
        QTRY_COMPARE(window.currentPage(), int(StackSpeaker));
        QVERIFY(window.speakerPage()->isPlaying());
        QTest::mouseClick(window.speakerPage()->okButton(), Qt::LeftButton);
        // The sound has to stop with the answer itself, before the scheduled change to the
        // microphone page.
        QVERIFY(!window.speakerPage()->isPlaying());
        QTRY_COMPARE(window.currentPage(), int(StackMic));
        // The answers appear only after the microphone check has run its course, hence the longer
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(window.micPage()->answersShown(), 15000);
        QTest::mouseClick(window.micPage()->yesButton(), Qt::LeftButton);
        QTRY_COMPARE(window.currentPage(), int(StackCamera));
        QCOMPARE(window.cameraPage()->statusText(), QStringLiteral("摄像头没有问题"));
        QTest::mouseClick(window.cameraPage()->nextButton(), Qt::LeftButton);
        QCOMPARE(window.currentPage(), int(StackResult));
        QCOMPARE(window.resultPage()->button()->text(), QStringLiteral("好的"));
        // The first device of each list was accepted, so these are the names the run must store.
        QCOMPARE(value(QStringLiteral("Speaker/name")), QStringLiteral("sink_0"));
        QCOMPARE(value(QStringLiteral("Mic/name")), QStringLiteral("source_0"));
        QCOMPARE(value(QStringLiteral("Camera/name")), QStringLiteral("Front Camera"));
        QCOMPARE(value(QStringLiteral("Other/flag")), QStringLiteral("true"));
        // Answering yes to the first device must leave the system's default devices untouched.
        QVERIFY(m_audio.switches.isEmpty());
    }

    void audioPages_data()
    {
        QTest::addColumn<bool>("mic");
        QTest::addColumn<int>("count");
        // Two pages with 0, 1 and 3 devices give six rows, named for instance "speaker, 3
        // devices".
        for (bool mic : {false, true})
            for (int count : {0, 1, 3})
                QTest::addRow("%s, %d devices", mic ? "microphone" : "speaker", count) << mic << count;
    }

    // Each device is offered once per run, "no" moves on to the next (wrapping
    // round), the last "no" ends in the device's failure; a new run starts
    // with the device used last.
    void audioPages()
    {
        QFETCH(bool, mic);
        QFETCH(int, count);
        const QString stem = mic ? QStringLiteral("source") : QStringLiteral("sink");
        (mic ? m_inputs : m_outputs) = devices(count, stem);
        m_audio.playback = m_outputs;
        m_audio.recording = m_inputs;
        // value(0) gives an empty string for an empty list, where first() would not be allowed, so
        // the row without devices needs no special case.
        m_audio.playbackDefault = m_outputs.value(0);
        m_audio.recordingDefault = m_inputs.value(0);
        DevWindow window;
        // Without this the wait page's timer would move the window to the begin page in the middle
        // of the test. Other tests that jump straight to a page do the same.
        window.prePage()->cancelPending();
        const StackType page = mic ? StackMic : StackSpeaker;
        const platform::AudioFlow flow = mic ? platform::AudioFlow::Recording : platform::AudioFlow::Playback;
        auto current = [&] {
            return mic ? window.micPage()->currentMicName() : window.speakerPage()->currentDeviceName();
        };
        // The microphone's buttons come only after its recording, so that branch waits, while the
        // speaker asks at once. A failed check returns from the lambda only, and the checks after
        // the call still run.
        auto answer = [&](bool yes) {
            if (mic) {
                QTRY_VERIFY_WITH_TIMEOUT(window.micPage()->answersShown(), 15000);
                QTest::mouseClick(yes ? window.micPage()->yesButton() : window.micPage()->noButton(), Qt::LeftButton);
            } else {
                QVERIFY(window.speakerPage()->questionShown());
                QTest::mouseClick(yes ? window.speakerPage()->okButton() : window.speakerPage()->cancelButton(),
                                  Qt::LeftButton);
            }
        };
        auto status = [&] {
            return mic ? window.micPage()->promptText() : window.speakerPage()->statusText();
        };
        const QString switching = mic ? QStringLiteral("麦克风切换中...") : QStringLiteral("扬声器切换中...");
        const QString broken = mic ? QStringLiteral("麦克风无法正常工作") : QStringLiteral("扬声器无法正常工作");

        // Old names in the file make it visible that a failure clears them.
        writeNames();
        window.on_next_stack_page(ExceptionNone, page);
        if (count == 0) {
            // Nothing to offer: the failure wins over the page being entered.
            QCOMPARE(window.currentPage(), int(StackResult));
            QCOMPARE(window.resultPage()->button()->text(), QStringLiteral("已解决，重新检查"));
            QCOMPARE(value(QStringLiteral("Other/flag")), QStringLiteral("false"));
            QCOMPARE(value(QStringLiteral("Speaker/name")), QString());
            return;
        }
        QCOMPARE(current(), stem + QStringLiteral("_0"));
        // With 3 devices this answers no twice and expects switches to _1 and then _2. The step
        // after that would lead back to _0, which this run has already offered.
        for (int i = 1; i < count; ++i) {
            answer(false);
            QCOMPARE(status(), switching);
            // Exactly one switch per no, made as soon as the answer is given; the name on the page
            // follows later, which is why only that one is polled.
            QCOMPARE(m_audio.switches.size(), i);
            QCOMPARE(m_audio.switches.last().first, flow);
            QCOMPARE(m_audio.switches.last().second, stem + QStringLiteral("_%1").arg(i));
            QTRY_COMPARE(current(), stem + QStringLiteral("_%1").arg(i));
            QCOMPARE(window.currentPage(), int(page));
        }
        // This no concerns the last device left. It must not switch again, so the count stays at
        // count - 1: 2 for three devices and 0 for a single one.
        answer(false);
        QCOMPARE(status(), broken);
        QCOMPARE(m_audio.switches.size(), count - 1);
        QTRY_COMPARE(window.currentPage(), int(StackResult));
        // The microphone's title has a blank before the tag when the microphone is the failing
        // step. Texts are compared character for character, so it has to be there.
        QCOMPARE(window.resultPage()->rowTitle(mic ? StackDetectResult::MicRow : StackDetectResult::SpeakerRow),
                 mic ? QStringLiteral("麦克风 <font color=\"#898989\">（未检测）</font>")
                     : QStringLiteral("扬声器<font color=\"#898989\">（未检测）</font>"));
        QCOMPARE(value(QStringLiteral("Other/flag")), QStringLiteral("false"));

        // The second run starts with the device used last, and "no" wraps round to the first.
        window.on_next_stack_page(ExceptionNone, page);
        // Three devices start on _2 and a single one on _0, because the failed run left the last
        // device in use.
        QCOMPARE(current(), stem + QStringLiteral("_%1").arg(count - 1));
        if (count > 1) {
            answer(false);
            QCOMPARE(m_audio.switches.last().second, stem + QStringLiteral("_0"));
            QTRY_COMPARE(current(), stem + QStringLiteral("_0"));
        }
        answer(true);
        // Read before the page changes, so it is the device that was actually on show when yes was
        // clicked.
        const QString stored = current();
        QTRY_COMPARE(window.currentPage(), int(mic ? StackCamera : StackMic));
        QCOMPARE(value(mic ? QStringLiteral("Mic/name") : QStringLiteral("Speaker/name")), stored);
        // Both paths end on _0: with several devices by wrapping round, with one because there is
        // no other.
        QCOMPARE(stored, stem + QStringLiteral("_0"));
    }

    void failureRequests_data()
    {
        QTest::addColumn<int>("exception");
        QTest::addColumn<int>("stack");
        QTest::addColumn<int>("page");
        QTest::newRow("mic failure, any page index") << int(ExceptionMic) << int(StackPre) << int(StackResult);
        // The failure decides alone, so an index that names no page must not keep the result page
        // from showing.
        QTest::newRow("mic failure, index out of range") << int(ExceptionMic) << 42 << int(StackResult);
        QTest::newRow("no failure, index 7") << int(ExceptionNone) << 7 << int(StackBegin);
        QTest::newRow("no failure, index -1") << int(ExceptionNone) << -1 << int(StackBegin);
    }

    void failureRequests()
    {
        QFETCH(int, exception);
        QFETCH(int, stack);
        QFETCH(int, page);
        DevWindow window;
        window.prePage()->cancelPending();
        // Starts from the begin page. The rows with index 7 and -1 and no failure must end there
        // as well, not on a blank or unrelated page.
        window.on_next_stack_page(ExceptionNone, StackBegin);
        window.on_next_stack_page(static_cast<ExceptionType>(exception), static_cast<StackType>(stack));
        QCOMPARE(window.currentPage(), page);
    }

    void networkFailureNamesTheCurrentStep()
    {
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackSpeaker);
        QVERIFY(window.speakerPage()->isPlaying());
        // Emitted from outside in place of the network check, which never reports here. The window
        // has to stop the sound and show the result before emit returns, as nothing below waits.
        emit window.speakerPage()->networkBar()->sigNetworkAbnormal();
        QVERIFY(!window.speakerPage()->isPlaying());
        QCOMPARE(window.currentPage(), int(StackResult));
        QCOMPARE(window.resultPage()->rowTitle(StackDetectResult::SpeakerRow),
                 QStringLiteral("扬声器<font color=\"#898989\">（未检测）</font>"));
        QCOMPARE(window.resultPage()->rowNote(StackDetectResult::NetworkRow),
                 QStringLiteral("<font color=\"#000000\"> 没有网络 </font>"));

        // The speaker page's check still runs while the camera page is shown.
        window.on_next_stack_page(ExceptionNone, StackMic);
        window.on_next_stack_page(ExceptionNone, StackCamera);
        emit window.speakerPage()->networkBar()->sigNetworkAbnormal();
        // The failure belongs to the page on show, not to the page whose network bar reported it.
        // The speaker's bar reports here, yet the step is 3, the camera.
        QCOMPARE(window.currentStep(), 3);
        // Steps before the current one count as passed and the current one as untested: with step
        // 3, speaker and microphone are fine and the camera is open.
        QCOMPARE(window.resultPage()->rowTitle(StackDetectResult::SpeakerRow),
                 QStringLiteral("扬声器<font color=\"#72d72e\">（正常）</font>"));
        QCOMPARE(window.resultPage()->rowTitle(StackDetectResult::MicRow),
                 QStringLiteral("麦克风<font color=\"#72d72e\">（正常）</font>"));
        QCOMPARE(window.resultPage()->rowTitle(StackDetectResult::CameraRow),
                 QStringLiteral("摄像头<font color=\"#898989\">（未检测）</font>"));
        QCOMPARE(window.resultPage()->rowNote(StackDetectResult::CameraRow),
                 QStringLiteral("<font color=\"#000000\"> 没有测试 </font>"));
        QCOMPARE(window.resultPage()->rowTitle(StackDetectResult::NetworkRow),
                 QStringLiteral("网络<font color=\"#ff3300\">（异常）</font>"));
    }

    // Each row leaves a page change waiting on a timer when the network fails: two by an answer,
    // two merely by entering a page that moves on by itself.
    void failureDropsAScheduledPageChange_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("speaker answered yes") << int(StackSpeaker);
        QTest::newRow("microphone answered yes") << int(StackMic);
        QTest::newRow("welcome page") << int(StackWelcome);
        QTest::newRow("wait page") << int(StackPre);
    }

    void failureDropsAScheduledPageChange()
    {
        QFETCH(int, from);
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackSpeaker);  // a running network check
        window.on_next_stack_page(ExceptionNone, static_cast<StackType>(from));
        // The welcome and wait pages need no click, since entering them has already scheduled the
        // change.
        if (from == StackSpeaker) {
            QTest::mouseClick(window.speakerPage()->okButton(), Qt::LeftButton);
        } else if (from == StackMic) {
            QTRY_VERIFY_WITH_TIMEOUT(window.micPage()->answersShown(), 15000);
            QTest::mouseClick(window.micPage()->yesButton(), Qt::LeftButton);
        }
        emit window.speakerPage()->networkBar()->sigNetworkAbnormal();
        QCOMPARE(window.currentPage(), int(StackResult));
        // Three times 60 ms is 180 ms, longer than the 20 to 60 ms of the scheduled changes, so
        // one that was not dropped would have shown by now.
        QTest::qWait(devcheck::timings().waitPage * 3); // the result page stays this long and longer
        QCOMPARE(window.currentPage(), int(StackResult));
    }

    void networkFailureMidSwitchingLeavesEveryDeviceForTheNextRun()
    {
        m_audio.playback = m_outputs;
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackSpeaker);
        // Asks for the switch from sink_0 to sink_1. The failure follows at once, before the page
        // has come back with the new device.
        QTest::mouseClick(window.speakerPage()->cancelButton(), Qt::LeftButton);
        emit window.speakerPage()->networkBar()->sigNetworkAbnormal();
        QCOMPARE(window.currentPage(), int(StackResult));
        // The new run starts on the device switched to and still offers the two others.
        window.on_next_stack_page(ExceptionNone, StackSpeaker);
        QCOMPARE(window.speakerPage()->currentDeviceName(), QStringLiteral("sink_1"));
        // From sink_1 the order is sink_2 and then, wrapping round, sink_0. If the broken-off run
        // still counted, sink_0 would already be used up.
        for (const char* next : {"sink_2", "sink_0"}) {
            QTest::mouseClick(window.speakerPage()->cancelButton(), Qt::LeftButton);
            QTRY_COMPARE(window.speakerPage()->currentDeviceName(), QLatin1String(next));
        }
        // The third no of the new run finds all three devices offered, and only now does the
        // speaker fail.
        QTest::mouseClick(window.speakerPage()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(window.currentPage(), int(StackResult));
    }

    void leavingTheMicrophonePageStopsRecording()
    {
        devcheck::timings().recording = 200;
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackMic);
        // Accepts either sign that the recorder has begun, a running input or a file already
        // assigned, so the test does not depend on which of the two this machine shows.
        QVERIFY(window.micPage()->recorder()->isRecording() || !window.micPage()->recorder()->recordingPath().isEmpty());
        QSignalSpy recorded(window.micPage()->recorder(), &ProcessMicDetect::signalStopRecord);
        emit window.speakerPage()->networkBar()->sigNetworkAbnormal();
        // Twice the recording time of 200 ms, so a timer that was still running would have
        // reported by now.
        QTest::qWait(400); // no recording ends within this time
        QCOMPARE(recorded.count(), 0);
        QVERIFY(!window.micPage()->answersShown());
    }

    // Titles and notes are listed in row order: speaker, microphone, camera, network. The test
    // reads them by row number, so the order must match the page.
    void resultAndDeviceFile_data()
    {
        QTest::addColumn<int>("exception");
        QTest::addColumn<int>("networkStep");  // 0: no network failure
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("flag");
        const QString spOk = QStringLiteral("扬声器<font color=\"#72d72e\">（正常）</font>");
        const QString micOk = QStringLiteral("麦克风<font color=\"#72d72e\">（正常）</font>");
        const QString camOk = QStringLiteral("摄像头<font color=\"#72d72e\">（正常）</font>");
        const QString netOk = QStringLiteral("网络<font color=\"#72d72e\">（良好）</font>");
        const QString spNo = QStringLiteral("扬声器<font color=\"#898989\">（未检测）</font>");
        const QString micNo = QStringLiteral("麦克风<font color=\"#898989\">（未检测）</font>");
        // Used in the rows where the microphone is the failing step, by itself or through the
        // network. When an earlier step fails, the title comes without the blank.
        const QString micNoBlank = QStringLiteral("麦克风 <font color=\"#898989\">（未检测）</font>");
        const QString camNo = QStringLiteral("摄像头<font color=\"#898989\">（未检测）</font>");
        const QString netBad = QStringLiteral("网络<font color=\"#ff3300\">（异常）</font>");
        const QString untested = QStringLiteral("<font color=\"#000000\"> 没有测试 </font>");
        const QString offline = QStringLiteral("<font color=\"#000000\"> 没有网络 </font>");
        QTest::newRow("success") << int(ExceptionNone) << 0 << QStringList{spOk, micOk, camOk, netOk}
                                 << QStringList{"", "", "", ""} << true;
        // The failing step and those after it are shown as untested and earlier ones as passed; a
        // failed device never appears as broken. Only the network row has a red state.
        QTest::newRow("speaker") << int(ExceptionSpeaker) << 0 << QStringList{spNo, micNo, camNo, netOk}
                                 << QStringList{untested, untested, untested, ""} << false;
        QTest::newRow("microphone") << int(ExceptionMic) << 0 << QStringList{spOk, micNoBlank, camNo, netOk}
                                    << QStringList{"", untested, untested, ""} << false;
        QTest::newRow("camera") << int(ExceptionCamera) << 0 << QStringList{spOk, micOk, camNo, netOk}
                                << QStringList{"", "", untested, ""} << false;
        // The network step names the page reached: 1 speaker, 2 microphone, 3 camera. For the
        // device rows the outcome equals a failure of that device.
        QTest::newRow("network on speaker") << int(ExceptionNetwork) << 1 << QStringList{spNo, micNo, camNo, netBad}
                                            << QStringList{untested, untested, untested, offline} << false;
        QTest::newRow("network on microphone") << int(ExceptionNetwork) << 2
                                               << QStringList{spOk, micNoBlank, camNo, netBad}
                                               << QStringList{"", untested, untested, offline} << false;
        QTest::newRow("network on camera") << int(ExceptionNetwork) << 3 << QStringList{spOk, micOk, camNo, netBad}
                                           << QStringList{"", "", untested, offline} << false;
    }

    void resultAndDeviceFile()
    {
        QFETCH(int, exception);
        QFETCH(int, networkStep);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, notes);
        QFETCH(bool, flag);
        StackDetectResult page;
        // An earlier network failure shows through nowhere.
        page.showNetworkError(2);
        // Has to follow the call above: a shown failure clears the names, so writing them earlier
        // would leave nothing to tell success from failure.
        writeNames();
        // A network failure needs to know the step it struck, so it has its own entry point; the
        // other results follow from the exception alone.
        if (exception == ExceptionNetwork)
            page.showNetworkError(networkStep);
        else
            page.showResult(static_cast<ExceptionType>(exception));
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(page.rowTitle(row), titles.at(row));
            QCOMPARE(page.rowNote(row), notes.at(row));
        }
        QCOMPARE(page.button()->text(), flag ? QStringLiteral("好的") : QStringLiteral("已解决，重新检查"));
        QCOMPARE(page.headline(), flag ? QStringLiteral("当前没有任何问题，可以继续上课")
                                       : QStringLiteral("存在以下问题，可能会影响正常上课"));
        QCOMPARE(value(QStringLiteral("Other/flag")), flag ? QStringLiteral("true") : QStringLiteral("false"));
        // Success keeps the names stored before, and any failure clears all three, even those of
        // devices that passed.
        QCOMPARE(value(QStringLiteral("Speaker/name")), flag ? QStringLiteral("old speaker") : QString());
        QCOMPARE(value(QStringLiteral("Mic/name")), flag ? QStringLiteral("old mic") : QString());
        QCOMPARE(value(QStringLiteral("Camera/name")), flag ? QStringLiteral("old camera") : QString());
    }

    void checkAgainLeavesTheFileUntilTheNewRunWrites()
    {
        DevWindow window;
        window.prePage()->cancelPending();
        // Showing a failure writes the device file, and that state is read right after as the
        // reference.
        window.on_next_stack_page(ExceptionCamera, StackResult);
        const QByteArray before = [] {
            QFile f(DeviceFile::path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // After a failure this button starts over on the wait page instead of closing the check.
        QTest::mouseClick(window.resultPage()->button(), Qt::LeftButton);
        QCOMPARE(window.currentPage(), int(StackPre));
        QTRY_COMPARE(window.currentPage(), int(StackBegin));
        QFile f(DeviceFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte after two page changes, so neither the click nor the way to the
        // begin page may rewrite the file.
        QCOMPARE(f.readAll(), before);
    }

    void cameraChoice()
    {
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackCamera);
        TestDevCameraUI* page = window.cameraPage();
        // Entering the page opens the first camera without any choice by the user.
        QCOMPARE(m_cameras.openedIndexes, QList<int>{0});
        page->comboBox()->setCurrentIndex(1);
        QCOMPARE(m_cameras.openedIndexes, (QList<int>{0, 1}));
        // The first camera must be deleted by the time the second is open, as there is no return
        // to the event loop in between. This is what the QPointer list is for.
        QVERIFY(m_cameras.opened.at(0).isNull());
        QCOMPARE(page->statusText(), QStringLiteral("摄像头没有问题"));
        QSignalSpy next(page, &TestDevCameraUI::sigNextStack);
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        QCOMPARE(next.count(), 1);
        // The file receives the camera chosen in the box, not the one opened first.
        QCOMPARE(value(QStringLiteral("Camera/name")), QStringLiteral("Document Camera"));
    }

    // Three courses for a camera that is not ready at once: it reports later, it never reports, or
    // there is none to open.
    void cameraReadiness_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<bool>("becomesReady");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("result");
        QTest::newRow("ready later") << QStringList{"Cam"} << true << QString("摄像头没有问题") << int(ExceptionNone);
        QTest::newRow("never ready") << QStringList{"Cam"} << false
                                     << QString("<font color=\"#FF0000\" >摄像头被占用，无法正常工作</font>")
                                     << int(ExceptionCamera);
        QTest::newRow("no camera") << QStringList{} << false << QString("摄像头无法正常工作") << int(ExceptionCamera);
    }

    void cameraReadiness()
    {
        QFETCH(QStringList, cameras);
        QFETCH(bool, becomesReady);
        QFETCH(QString, status);
        QFETCH(int, result);
        m_cameras.names = cameras;
        m_cameras.readyAtOnce = false;
        DevWindow window;
        window.prePage()->cancelPending();
        window.on_next_stack_page(ExceptionNone, StackCamera);
        TestDevCameraUI* page = window.cameraPage();
        // Without cameras nothing is opened, so opened.last() may only be used in this branch, and
        // the verdict must be there immediately.
        if (!cameras.isEmpty()) {
            // Starting is asynchronous: no verdict yet, and "next" now would not pass.
            QVERIFY(!page->statusText().contains(QStringLiteral("没有问题")));
            if (becomesReady)
                m_cameras.opened.last()->becomeReady();
            // Either the ready signal brings the verdict or the 150 ms limit set in init() does,
            // so the text is polled.
            QTRY_COMPARE(page->statusText(), status);
            // A camera that missed its limit is stopped, while a ready one keeps running. Reading
            // the flag also needs the handle to be still there, so stopping must not delete it.
            QCOMPARE(m_cameras.opened.last()->stopped, !becomesReady);
        } else {
            QCOMPARE(page->statusText(), status);
        }
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        QCOMPARE(window.currentPage(), int(StackResult));
        QCOMPARE(value(QStringLiteral("Other/flag")), result == ExceptionNone ? QStringLiteral("true") : QStringLiteral("false"));
        // first() is reached only when the result is a success, so the row with the empty list
        // never calls it.
        QCOMPARE(value(QStringLiteral("Camera/name")), result == ExceptionNone ? cameras.first() : QString());
    }

    void screenshots()
    {
        // The braces matter: with QString() in their place the line would declare a function
        // instead of a window.
        DevDetect window(QString{});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DevWindow* pages = window.devWindow();
        pages->prePage()->cancelPending();
        pages->on_next_stack_page(ExceptionNone, StackWelcome);
        // Keeps the welcome page from moving on by itself before its picture is taken.
        pages->welcomePage()->cancelPending();
        // Pictures for people: each page gets a moment for its first frames
        // (animations, GIFs), which report nothing; no assertion reads them.
        QTest::qWait(50);
        saveScreenshot(window, QStringLiteral("perivo-welcome.png"));
        pages->on_next_stack_page(ExceptionNone, StackSpeaker);
        QTest::qWait(300);
        saveScreenshot(window, QStringLiteral("perivo-speaker.png"));
        pages->on_next_stack_page(ExceptionNone, StackCamera);
        QTest::qWait(50);
        saveScreenshot(window, QStringLiteral("perivo-camera.png"));
        // Coming from the camera page, this shows the network failure; the call further down shows
        // the same page without one, for the second result picture.
        pages->on_next_stack_page(ExceptionNetwork, StackResult);
        QTest::qWait(50);
        saveScreenshot(window, QStringLiteral("perivo-result.png"));
        pages->on_next_stack_page(ExceptionNone, StackResult);
        QTest::qWait(50);
        saveScreenshot(window, QStringLiteral("perivo-result-ok.png"));
    }
};

// Widgets need a full QApplication, which this macro creates because the test links the widgets
// module.
QTEST_MAIN(tst_PerivoFlow)
#include "tst_perivo_flow.moc"
