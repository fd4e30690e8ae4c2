// Default audio devices against the private PulseAudio of the test run: the
// device lists, the default switch of the audio pages, and the microphone
// recording and its playback.
#include <QAudioDeviceInfo>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include "AudioDevices.h"
#include "DevSpeakerSwitch.h"
#include "DevTypes.h"
#include "FakeAudioDevices.h"
#include "ProcessMicDetect.h"

using platform::AudioDevices;
using platform::AudioFlow;

Q_DECLARE_METATYPE(AudioFlow)

// QSKIP has to be in the test function itself to end it.
#define REQUIRE_SOUND_SERVER()                                                              \
    if (!AudioDevices::instance().available())                                              \
    QSKIP("no PulseAudio server reachable (scripts/test starts a private one)")

class tst_PerivoAudio : public QObject {
    Q_OBJECT

private:
    static QStringList names(AudioFlow flow)
    {
        QStringList list;
        for (const auto& device : AudioDevices::instance().devices(flow))
            list.append(device.name);
        return list;
    }

private slots:
    void initTestCase()
    {
        devcheck::timings() = devcheck::Timings();
    }

    void listsRealDevicesWithoutMonitors()
    {
        REQUIRE_SOUND_SERVER();
        const QStringList playback = names(AudioFlow::Playback);
        const QStringList recording = names(AudioFlow::Recording);
        for (const char* sink : {"kobalu_sink_a", "kobalu_sink_b", "kobalu_sink_c"})
            QVERIFY2(playback.contains(QLatin1String(sink)), qPrintable(playback.join(',')));
        for (const char* source : {"kobalu_source_a", "kobalu_source_b"})
            QVERIFY2(recording.contains(QLatin1String(source)), qPrintable(recording.join(',')));
        for (const QString& name : recording)
            QVERIFY2(!name.endsWith(QLatin1String(".monitor")), qPrintable(name));

        // The pages offer Qt's names, but only those of real devices: no
        // monitors, no sound-library plug-ins such as "default".
        const QStringList qtIn = devcheck::qtAudioDeviceNames(QAudio::AudioInput);
        const QStringList qtOut = devcheck::qtAudioDeviceNames(QAudio::AudioOutput);
        QVERIFY(qtOut.contains(QStringLiteral("kobalu_sink_b")));
        QVERIFY(qtIn.contains(QStringLiteral("kobalu_source_b")));
        QVERIFY2(!qtIn.contains(QStringLiteral("kobalu_sink_a.monitor")), qPrintable(qtIn.join(',')));
        QVERIFY(!qtOut.contains(QStringLiteral("default")));
        QVERIFY(!qtIn.contains(QStringLiteral("default")));
    }

    void switchDefault_data()
    {
        QTest::addColumn<AudioFlow>("flow");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        const auto play = AudioFlow::Playback;
        const auto rec = AudioFlow::Recording;
        QTest::newRow("exact name") << play << "kobalu_sink_a" << "kobalu_sink_b" << "kobalu_sink_b";
        QTest::newRow("substring") << play << "kobalu_sink_a" << "sink_c" << "kobalu_sink_c";
        QTest::newRow("no match") << play << "kobalu_sink_b" << "no_such_device" << "kobalu_sink_b";
        QTest::newRow("already default") << play << "kobalu_sink_c" << "sink_c" << "kobalu_sink_c";
        QTest::newRow("part of the default") << play << "kobalu_sink_c" << "kobalu_sink" << "kobalu_sink_c";
        QTest::newRow("empty name") << play << "kobalu_sink_b" << "" << "kobalu_sink_b";
        QTest::newRow("recording") << rec << "kobalu_source_a" << "source_b" << "kobalu_source_b";
        // "kobalu_sink_b.monitor" contains the name, but a monitor is no microphone.
        QTest::newRow("recording ignores sinks and monitors") << rec << "kobalu_source_a" << "kobalu_sink_b"
                                                             << "kobalu_source_a";
        QTest::newRow("playback ignores sources") << play << "kobalu_sink_a" << "source_b" << "kobalu_sink_a";
    }

    void switchDefault()
    {
        REQUIRE_SOUND_SERVER();
        QFETCH(AudioFlow, flow);
        QFETCH(QString, initial);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        auto& audio = AudioDevices::instance();
        QVERIFY(audio.setDefaultDevice(AudioFlow::Playback, QStringLiteral("kobalu_sink_a")));
        QVERIFY(audio.setDefaultDevice(AudioFlow::Recording, QStringLiteral("kobalu_source_a")));
        QVERIFY(audio.setDefaultDevice(flow, initial));
        const AudioFlow other = flow == AudioFlow::Playback ? AudioFlow::Recording : AudioFlow::Playback;
        const QString otherBefore = audio.defaultDevice(other);

        DevSpeakerSwitch switcher;
        switcher.setDataFlow(flow == AudioFlow::Playback ? 0 : 1);
        switcher.switchDevice(wanted);

        QCOMPARE(audio.defaultDevice(flow), expected);
        QCOMPARE(audio.defaultDevice(other), otherBefore);
        // What Qt opens as its default follows the switch, once the sound
        // server has told Qt's audio backend about it.
        const auto qtDefault = [flow] {
            return (flow == AudioFlow::Playback ? QAudioDeviceInfo::defaultOutputDevice()
                                                : QAudioDeviceInfo::defaultInputDevice())
                .deviceName();
        };
        QTRY_COMPARE_WITH_TIMEOUT(qtDefault(), expected, 3000);
    }

    void onlyFirstMatchBecomesDefault()
    {
        FakeAudioDevices fake;
        fake.playback = QStringList{QStringLiteral("Speakers (USB)"), QStringLiteral("Speakers (HDMI)"),
                         QStringLiteral("Headphones")};
        fake.playbackDefault = QStringLiteral("Headphones");
        AudioDevices::setInstance(&fake);
        DevSpeakerSwitch switcher;
        switcher.setDataFlow(0);
        switcher.switchDevice(QStringLiteral("Speakers"));
        switcher.switchDevice(QStringLiteral("Speakers"));  // now the default: nothing more
        AudioDevices::setInstance(nullptr);
        QCOMPARE(fake.switches.size(), 1);
        QCOMPARE(fake.switches.first().second, QStringLiteral("Speakers (USB)"));
    }

    void unreachableServerFailsQuietly()
    {
        // A server address with nobody behind it: every call fails, none hangs.
        const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/kobalu-test/native");
        auto& audio = AudioDevices::instance();
        const bool available = audio.available();
        const auto devices = audio.devices(AudioFlow::Playback);
        const QString def = audio.defaultDevice(AudioFlow::Playback);
        const bool set = audio.setDefaultDevice(AudioFlow::Playback, QStringLiteral("kobalu_sink_b"));
        if (hadServer)
            qputenv("PULSE_SERVER", saved);
        else
            qunsetenv("PULSE_SERVER");
        QVERIFY(!available);
        QVERIFY(devices.isEmpty());
        QVERIFY(def.isNull());
        QVERIFY(!set);
    }

    // Without a sound server the rooms find no device ("没有检测到扬声器"); the
    // check then offers none either, so no device of the sound library's
    // own list can pass as 正常.
    void withoutServerNoDeviceIsOffered()
    {
        FakeAudioDevices none;
        none.reachable = false;
        AudioDevices::setInstance(&none);
        const QStringList speakers = devcheck::qtAudioDeviceNames(QAudio::AudioOutput);
        const QStringList microphones = devcheck::qtAudioDeviceNames(QAudio::AudioInput);
        AudioDevices::setInstance(nullptr);
        QCOMPARE(speakers, QStringList());
        QCOMPARE(microphones, QStringList());
    }

    void recordingIsPrivateAndGoneAfterPlayback()
    {
        REQUIRE_SOUND_SERVER();
        QVERIFY(AudioDevices::instance().setDefaultDevice(AudioFlow::Recording, QStringLiteral("kobalu_source_a")));
        devcheck::timings().recording = 2000;
        ProcessMicDetect mic;
        QSignalSpy stopped(&mic, &ProcessMicDetect::signalStopRecord);
        QSignalSpy played(&mic, &ProcessMicDetect::signalPlayEnd);
        mic.startRecording();
        const QString path = mic.recordingPath();
        QVERIFY(!path.isEmpty());
        QVERIFY(!path.endsWith(QLatin1String("/test.raw")));
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 6000);
        // Two seconds at 8000 samples a second, in the format the device
        // recorded (16-bit samples where it can, else its nearest). A null
        // source delivers in bursts, so only the order of magnitude is fixed.
        const QAudioFormat format = mic.recordedFormat();
        QCOMPARE(format.sampleRate(), 8000);
        QCOMPARE(format.channelCount(), 1);
        const qint64 expected = 2 * format.bytesForDuration(1000000);
        QVERIFY2(mic.recordedBytes() >= expected / 2 && mic.recordedBytes() <= expected * 5 / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(mic.recordedBytes()).arg(expected)));
        QVERIFY(QFile::exists(path));
        QVERIFY(mic.startPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(played.count(), 1, 6000);
        QVERIFY(!QFile::exists(path));
        devcheck::timings() = devcheck::Timings();
    }

    void leavingStopsTheRecordingTimer()
    {
        devcheck::timings().recording = 100;
        ProcessMicDetect mic;
        QSignalSpy stopped(&mic, &ProcessMicDetect::signalStopRecord);
        mic.startRecording();
        mic.stopInput();
        mic.stopPlaying();
        QTest::qWait(300); // no stop report comes within this time
        QCOMPARE(stopped.count(), 0);
        QVERIFY(mic.recordingPath().isEmpty());
        devcheck::timings() = devcheck::Timings();
    }
};

QTEST_MAIN(tst_PerivoAudio)
#include "tst_perivo_audio.moc"
