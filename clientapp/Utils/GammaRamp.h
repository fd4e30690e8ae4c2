#pragma once
// Warms the screen for the eye-care mode by lowering the blue channel of the
// display's gamma ramp. Loads the display library on demand, like the old
// gdi-based helper did, through platform::GammaBackend.

#include <cstdint>

class GammaRamp {
public:
    GammaRamp();
    // 1 when the backend and both ramp entry points are available, else 0.
    int load();
    // Result of freeing the backend; 0 when nothing was loaded.
    int unload();
    // Every channel's entry i = i * (level + 128), capped at 65535. 128 = identity.
    int setBrightness(void* deviceContext, uint16_t level);
    int setColor(void* deviceContext, uint16_t red, uint16_t green, uint16_t blue);

private:
    bool m_loaded = false;
};
