#include "TitleBar/GammaRamp.h"

#include "Platform.h"

#include <algorithm>

namespace {

// Entry i of a channel whose level is `level`: i * (level + 128), capped.
void fillChannel(std::array<uint16_t, 256>& channel, uint16_t level)
{
    const uint32_t step = static_cast<uint32_t>(level) + 128;
    for (uint32_t i = 0; i < channel.size(); ++i)
        channel[i] = static_cast<uint16_t>(std::min<uint32_t>(i * step, 65535));
}

} // namespace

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
    platform::GammaTable table;
    fillChannel(table.red, red);
    fillChannel(table.green, green);
    fillChannel(table.blue, blue);
    return platform::GammaBackend::instance().setRamp(table) ? 1 : 0;
}
