#include "GammaRamp.h"

#include "Platform.h"

GammaRamp::GammaRamp() = default;

int GammaRamp::load()
{
    unload();
    m_loaded = platform::GammaBackend::instance().load();
    return m_loaded ? 1 : 0;
}

int GammaRamp::unload()
{
    if (!m_loaded)
        return 0;
    m_loaded = false;
    return platform::GammaBackend::instance().unload() ? 1 : 0;
}

// X11 has no device contexts: the ramp always goes to every CRTC of the screen,
// and deviceContext is ignored.
int GammaRamp::setBrightness(void* deviceContext, uint16_t level)
{
    return setColor(deviceContext, level, level, level);
}

int GammaRamp::setColor(void* /*deviceContext*/, uint16_t red, uint16_t green, uint16_t blue)
{
    if (!m_loaded && !load())
        return 0;
    return platform::GammaBackend::instance().setRamp(platform::gammaTable(red, green, blue)) ? 1 : 0;
}
