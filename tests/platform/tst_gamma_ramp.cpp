// The eye-care gamma ramp: its arithmetic through a recording
// backend, the resampling, and the real XRandR backend.

#include "PlatformFakes.h"
#include "Utils/GammaRamp.h"
#include "Utils/Utils.h"

#include <QtTest>

namespace {

using Channel = std::array<uint16_t, 256>;

// Builds the channel a test expects: entry i holds i * step, capped at 65535. With step 256 the
// last entry is 255 * 256 = 65280, so the cap does not come into play; a step of 258 would reach
// 65790 and be stored as 65535.
Channel steps(uint32_t step)
{
    Channel channel{};
    for (uint32_t i = 0; i < channel.size(); ++i)
        channel[i] = static_cast<uint16_t>(std::min<uint32_t>(i * step, 65535));
    return channel;
}

} // namespace

// The cases with a ScopedPlatformFake read back what reached m_backend; the fake has to be in
// place before the ramp code is called. The last two cases talk to GammaBackend::instance()
// without a fake.
class tst_GammaRamp : public QObject {
    Q_OBJECT

private:
    fakes::RecordingGammaBackend m_backend;

private slots:
    // Runs before each case. A fresh backend drops the recorded ramps, the call counts and the
    // loadSucceeds and setSucceeds switches that an earlier case turned off.
    void init() { m_backend = fakes::RecordingGammaBackend(); }

    void eyeCareOnLowersOnlyTheBlueChannel()
    {
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        QCOMPARE(Utils::setEyeCare(true), 1);
        QCOMPARE(m_backend.ramps.size(), 1);
        const platform::GammaTable& ramp = m_backend.ramps.first();
        QCOMPARE(ramp.red, steps(256));
        QCOMPARE(ramp.green, steps(256));
        // A channel's step is its level plus 128, as the setColor and setBrightness cases show, so
        // 178 corresponds to level 50 and 256 to level 128. The last blue entry is 255 * 178 =
        // 45390 against 65280 for the others.
        QCOMPARE(ramp.blue, steps(178));
        QCOMPARE(int(ramp.blue[255]), 255 * 178);
        QCOMPARE(int(ramp.red[255]), 255 * 256);
        QCOMPARE(int(ramp.green[255]), 255 * 256);
        QVERIFY(!m_backend.isLoaded());  // each call loads and frees afresh
    }

    void eyeCareOnThenOffLeavesTheIdentityRamp()
    {
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        QCOMPARE(Utils::setEyeCare(true), 1);
        QCOMPARE(Utils::setEyeCare(false), 1);
        QCOMPARE(m_backend.ramps.size(), 2);
        const platform::GammaTable& ramp = m_backend.ramps.last();
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(int(ramp.red[size_t(i)]), 256 * i);
            QCOMPARE(int(ramp.green[size_t(i)]), 256 * i);
            QCOMPARE(int(ramp.blue[size_t(i)]), 256 * i);
        }
        // Two calls to setEyeCare make two complete load and unload pairs; a missing unload would
        // leave the backend loaded between them.
        QCOMPARE(m_backend.loadCalls, 2);
        QCOMPARE(m_backend.unloadCalls, 2);
    }

    // Level 65535 gives a step of 65663, so entry 1 is already past the 16-bit range and must stop
    // at 65535 instead of wrapping to 127. Entry 0 is 0 times the step and stays 0.
    void theHighestLevelCapsEveryEntryFromIndexOneOn()
    {
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        GammaRamp ramp;
        // No load() comes first: setColor loads the backend on demand and keeps it loaded, which
        // is why the unload() at the end returns 1.
        QCOMPARE(ramp.setColor(nullptr, 65535, 128, 128), 1);
        const platform::GammaTable& table = m_backend.ramps.first();
        QCOMPARE(int(table.red[0]), 0);
        for (size_t i = 1; i < 256; ++i)
            QCOMPARE(int(table.red[i]), 65535);
        QCOMPARE(table.green, steps(256));
        QCOMPARE(ramp.unload(), 1);
    }

    // Level 0 still leaves a step of 128, so the darkest setting is half the identity ramp (last
    // entry 32640) and not a black screen.
    void setBrightnessUsesOneStepForAllChannels()
    {
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        GammaRamp ramp;
        QCOMPARE(ramp.setBrightness(nullptr, 0), 1);
        const platform::GammaTable& table = m_backend.ramps.first();
        QCOMPARE(table.red, steps(128));
        QCOMPARE(table.green, steps(128));
        QCOMPARE(table.blue, steps(128));
    }

    void withoutABackendNothingChanges()
    {
        // Has to be set before the first call, as GammaRamp tries to load on demand. A failed load
        // makes setColor return 0 without a ramp being recorded, and leaves unload() nothing to
        // free.
        m_backend.loadSucceeds = false;
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        GammaRamp ramp;
        QCOMPARE(ramp.load(), 0);
        QCOMPARE(ramp.setColor(nullptr, 128, 128, 50), 0);
        QCOMPARE(ramp.unload(), 0);
        QVERIFY(m_backend.ramps.isEmpty());
        QCOMPARE(Utils::setEyeCare(true), 0);
    }

    // Here the load works and just the ramp is refused, so setBrightness gives 0 while unload()
    // still gives 1.
    void aRefusedRampReportsFailure()
    {
        m_backend.setSucceeds = false;
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        GammaRamp ramp;
        QCOMPARE(ramp.setBrightness(nullptr, 128), 0);
        QCOMPARE(ramp.unload(), 1);
    }

    void unloadWithNothingLoadedGivesZero()
    {
        fakes::ScopedPlatformFake<platform::GammaBackend> scope(&m_backend);
        GammaRamp ramp;
        QCOMPARE(ramp.unload(), 0);
        // The backend is not even asked: GammaRamp answers 0 by itself when nothing is loaded.
        QCOMPARE(m_backend.unloadCalls, 0);
    }

    void resamplingKeepsTheEndsAndTheShape()
    {
        const Channel identity = steps(256);
        QCOMPARE(platform::resampleGammaChannel(identity, 256), std::vector<uint16_t>(identity.begin(), identity.end()));
        QVERIFY(platform::resampleGammaChannel(identity, 0).empty());
        // A single entry has no span to spread over, so it takes the first entry of the source.
        QCOMPARE(platform::resampleGammaChannel(identity, 1), std::vector<uint16_t>{0});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(platform::resampleGammaChannel(identity, 2), (std::vector<uint16_t>{0, 65280}));

        // Target entry i of n lies at source position i * 255 / (n - 1). For entry 512 of 1024 the
        // expected value is 65280 * 512 / 1023 = 32671, and a difference of one is allowed for
        // rounding.
        const std::vector<uint16_t> wide = platform::resampleGammaChannel(identity, 1024);
        QCOMPARE(wide.size(), size_t(1024));
        QCOMPARE(int(wide.front()), 0);
        QCOMPARE(int(wide.back()), 65280);
        QVERIFY(std::is_sorted(wide.begin(), wide.end()));
        // Halfway along the ramp is halfway up it.
        QVERIFY(qAbs(int(wide[512]) - 256 * 255 * 512 / 1023) <= 1);

        const std::vector<uint16_t> narrow = platform::resampleGammaChannel(steps(178), 16);
        QCOMPARE(int(narrow.back()), 255 * 178);
        QCOMPARE(int(narrow[5]), 178 * 85);  // entry 5 of 16 is entry 85 of 256
    }

    void theRealBackendDoesNothingWithoutADisplay()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        platform::GammaBackend& real = platform::GammaBackend::instance();
        // The results are kept and checked after DISPLAY is restored. A failing QVERIFY returns
        // from the function at once and would leave the variable unset for the next case.
        const bool loaded = real.load();
        const bool set = real.setRamp(platform::GammaTable{});
        const bool unloaded = real.unload();
        if (!display.isEmpty())
            qputenv("DISPLAY", display);
        QVERIFY(!loaded);
        QVERIFY(!real.isLoaded());
        QVERIFY(!set);
        QVERIFY(!unloaded);
    }

    void theRealBackendSurvivesTheVirtualDisplay()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display (the suite runs under Xvfb)");
        platform::GammaBackend& real = platform::GammaBackend::instance();
        // Whether gamma control is available depends on the X server, so both answers are
        // accepted; the rest of the case checks that everything else agrees with this one.
        const bool loaded = real.load();
        qInfo() << "XRandR gamma backend loaded:" << loaded;
        if (loaded) {
            QVERIFY(real.isLoaded());
            QVERIFY(real.load());  // already loaded
            platform::GammaTable identity;
            identity.red = identity.green = identity.blue = steps(256);
            qInfo() << "identity ramp applied:" << real.setRamp(identity);
            QVERIFY(real.unload());
        }
        QVERIFY(!real.isLoaded());
        // And the client's own path, whatever the display offers.
        const int on = Utils::setEyeCare(true);
        const int off = Utils::setEyeCare(false);
        QCOMPARE(on, loaded ? 1 : 0);
        QCOMPARE(off, loaded ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_GammaRamp)
#include "tst_gamma_ramp.moc"
