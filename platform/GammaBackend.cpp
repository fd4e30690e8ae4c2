// The display's gamma ramp through XRandR CRTC gamma, loaded at run time.

#include "Platform.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <dlfcn.h>

// The X11 headers define macros (None, Bool, Status, ...) that clash with Qt:
// they come last, and only their types and prototypes are used.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

// Level 128 gives a step of 256 and so a plain ramp ending at 255 * 256 = 65280. Level 0 still
// gives half of that, 32640. Level 256 steps by 384, reaches 65280 at entry 170 and is capped from
// 171 on.
GammaTable gammaTable(uint16_t red, uint16_t green, uint16_t blue)
{
    // Entry i of a channel whose level is `level`: i * (level + 128), capped.
    const auto fill = [](std::array<uint16_t, 256>& channel, uint16_t level) {
        // 32 bits, because the products pass 65535 before they are capped; the largest, 255 *
        // 65663, fits easily.
        const uint32_t step = static_cast<uint32_t>(level) + 128;
        for (uint32_t i = 0; i < channel.size(); ++i)
            channel[i] = static_cast<uint16_t>(std::min<uint32_t>(i * step, 65535));
    };
    GammaTable table;
    fill(table.red, red);
    fill(table.green, green);
    fill(table.blue, blue);
    return table;
}

// Stretches or shrinks the table to the size a CRTC wants by linear interpolation. For 1024
// entries, entry 1 lies at 255 / 1023 = 0.249; between table values 0 and 256 that gives 64. A
// size of 256 returns the table unchanged.
std::vector<uint16_t> resampleGammaChannel(const std::array<uint16_t, 256>& channel, int size)
{
    if (size < 1)
        return {};
    // Handled apart because the position below divides by size - 1.
    if (size == 1)
        return {channel.front()};
    std::vector<uint16_t> out(static_cast<size_t>(size));
    const int last = static_cast<int>(channel.size()) - 1;
    for (int j = 0; j < size; ++j) {
        // Position of entry j on the 256-entry scale, exact for the end points.
        const double position = static_cast<double>(j) * last / (size - 1);
        const int below = static_cast<int>(position);
        // The last entry has no neighbour above and uses itself.
        const int above = below < last ? below + 1 : last;
        const double fraction = position - below;
        // The difference is taken as int, so a falling ramp works too. The result lies between two
        // table entries and fits 16 bits.
        const double value = channel[below] + (channel[above] - channel[below]) * fraction;
        out[static_cast<size_t>(j)] = static_cast<uint16_t>(std::lround(value));
    }
    return out;
}

namespace {

// Five attempts mean at most four pauses, 80 ms in all.
constexpr int kOpenAttempts = 5;
constexpr unsigned long kOpenRetryMs = 20;

// Errors that the X server reports while a ramp is set; Xlib's default handler
// would end the process.
std::atomic<bool> g_xErrorSeen{false};

// Xlib passes no user data to an error handler, hence the global flag. It ignores the returned
// value.
int recordXError(Display*, XErrorEvent*)
{
    g_xErrorSeen = true;
    return 0;
}

// The type of the entry comes from the pointer passed in; a missing symbol leaves that pointer
// null.
template <typename Function>
bool resolve(void* library, const char* name, Function*& entry)
{
    entry = reinterpret_cast<Function*>(dlsym(library, name));
    return entry != nullptr;
}

// Uses X11 only through pointers looked up in load(). An open m_display is what marks the backend
// as loaded: setRamp() refuses to work without it, and unload() also clears up after a load that
// stopped halfway.
class XRandrGammaBackend : public GammaBackend {
public:
    ~XRandrGammaBackend() override { unload(); }

    bool load() override
    {
        if (isLoaded())
            return true;
        // Without DISPLAY there is no server to open, so the libraries and the retries are
        // skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        // openDisplay() calls through the pointers that openLibraries() fills, so this order is
        // fixed.
        if (!openLibraries() || !openDisplay()) {
            unload();
            return false;
        }
        return true;
    }

    bool unload() override
    {
        const bool wasLoaded = m_display != nullptr;
        // Closing the display calls into libX11, so it must come before dlclose().
        if (m_display)
            m_XCloseDisplay(m_display);
        m_display = nullptr;
        if (m_xrandr)
            dlclose(m_xrandr);
        if (m_x11)
            dlclose(m_x11);
        // The function pointers keep their old values but are invalid from here on; load() looks
        // them up again before they are used.
        m_xrandr = nullptr;
        m_x11 = nullptr;
        return wasLoaded;
    }

    bool isLoaded() const override { return m_display != nullptr; }

    bool setRamp(const GammaTable& table) override
    {
        if (!isLoaded())
            return false;
        // Cleared so that an error from an earlier ramp does not fail this one.
        g_xErrorSeen = false;
        // The handler belongs to the whole process, so the previous one is put back at the end.
        auto* const previousHandler = m_XSetErrorHandler(recordXError);
        const Window root = m_XDefaultRootWindow(m_display);
        XRRScreenResources* resources = m_XRRGetScreenResourcesCurrent
            ? m_XRRGetScreenResourcesCurrent(m_display, root)
            : m_XRRGetScreenResources(m_display, root);
        int applied = 0;
        if (resources) {
            // Every CRTC gets the same table, each resampled to its own size.
            for (int i = 0; i < resources->ncrtc; ++i)
                applied += applyToCrtc(resources->crtcs[i], table) ? 1 : 0;
            m_XRRFreeScreenResources(resources);
        }
        // Requests are buffered and their errors arrive later. Waiting for the server here brings
        // them in while recordXError is still installed; without it they could reach the previous
        // handler.
        m_XSync(m_display, False);
        m_XSetErrorHandler(previousHandler);
        // One error fails the whole call, even if other CRTCs took the ramp.
        return applied > 0 && !g_xErrorSeen;
    }

private:
    bool openLibraries()
    {
        // If just one library opens, its handle stays set for unload() to close.
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xrandr)
            return false;
        // Only XRandR 1.3 has the cheap "current" query; 1.2 polls the outputs.
        resolve(m_xrandr, "XRRGetScreenResourcesCurrent", m_XRRGetScreenResourcesCurrent);
        // All of these are required; the first one missing ends the chain and makes load() fail.
        return resolve(m_x11, "XOpenDisplay", m_XOpenDisplay)
            && resolve(m_x11, "XCloseDisplay", m_XCloseDisplay)
            && resolve(m_x11, "XDefaultRootWindow", m_XDefaultRootWindow)
            && resolve(m_x11, "XSync", m_XSync)
            && resolve(m_x11, "XSetErrorHandler", m_XSetErrorHandler)
            && resolve(m_xrandr, "XRRQueryExtension", m_XRRQueryExtension)
            && resolve(m_xrandr, "XRRQueryVersion", m_XRRQueryVersion)
            && resolve(m_xrandr, "XRRGetScreenResources", m_XRRGetScreenResources)
            && resolve(m_xrandr, "XRRFreeScreenResources", m_XRRFreeScreenResources)
            && resolve(m_xrandr, "XRRGetCrtcGammaSize", m_XRRGetCrtcGammaSize)
            && resolve(m_xrandr, "XRRAllocGamma", m_XRRAllocGamma)
            && resolve(m_xrandr, "XRRSetCrtcGamma", m_XRRSetCrtcGamma)
            && resolve(m_xrandr, "XRRFreeGamma", m_XRRFreeGamma);
    }

    bool openDisplay()
    {
        // An X server may reset a connection opened right after another one
        // closed (seen with Xvfb); a few tries a moment apart get through.
        for (int attempt = 0; attempt < kOpenAttempts && !m_display; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kOpenRetryMs);
            m_display = m_XOpenDisplay(nullptr);
        }
        // A display that opens but fails the version check below stays in m_display; load() then
        // closes it through unload().
        if (!m_display)
            return false;
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        // CRTC gamma came with RandR 1.2.
        return m_XRRQueryExtension(m_display, &eventBase, &errorBase)
            && m_XRRQueryVersion(m_display, &major, &minor)
            && (major > 1 || (major == 1 && minor >= 2));
    }

    // True means that the request was issued, not that the server accepted it; a refusal shows up
    // only at the XSync in setRamp().
    bool applyToCrtc(RRCrtc crtc, const GammaTable& table)
    {
        const int size = m_XRRGetCrtcGammaSize(m_display, crtc);
        // A CRTC without a usable gamma table is skipped and does not count as applied.
        if (size < 2)
            return false;
        XRRCrtcGamma* gamma = m_XRRAllocGamma(size);
        if (!gamma)
            return false;
        const std::vector<uint16_t> red = resampleGammaChannel(table.red, size);
        const std::vector<uint16_t> green = resampleGammaChannel(table.green, size);
        const std::vector<uint16_t> blue = resampleGammaChannel(table.blue, size);
        // XRRAllocGamma gives each channel `size` entries, exactly what resampleGammaChannel
        // returns.
        std::copy(red.begin(), red.end(), gamma->red);
        std::copy(green.begin(), green.end(), gamma->green);
        std::copy(blue.begin(), blue.end(), gamma->blue);
        m_XRRSetCrtcGamma(m_display, crtc, gamma);
        // Xlib has already copied the values into its request, so the table can go at once.
        m_XRRFreeGamma(gamma);
        return true;
    }

    void* m_x11 = nullptr;
    void* m_xrandr = nullptr;
    Display* m_display = nullptr;

    // decltype only reads the prototypes, so the program needs no link to the X libraries.
    decltype(&XOpenDisplay) m_XOpenDisplay = nullptr;
    decltype(&XCloseDisplay) m_XCloseDisplay = nullptr;
    decltype(&XDefaultRootWindow) m_XDefaultRootWindow = nullptr;
    decltype(&XSync) m_XSync = nullptr;
    decltype(&XSetErrorHandler) m_XSetErrorHandler = nullptr;
    decltype(&XRRQueryExtension) m_XRRQueryExtension = nullptr;
    decltype(&XRRQueryVersion) m_XRRQueryVersion = nullptr;
    decltype(&XRRGetScreenResources) m_XRRGetScreenResources = nullptr;
    // May stay null with an older library; setRamp() then uses the slower query.
    decltype(&XRRGetScreenResourcesCurrent) m_XRRGetScreenResourcesCurrent = nullptr;
    decltype(&XRRFreeScreenResources) m_XRRFreeScreenResources = nullptr;
    decltype(&XRRGetCrtcGammaSize) m_XRRGetCrtcGammaSize = nullptr;
    decltype(&XRRAllocGamma) m_XRRAllocGamma = nullptr;
    decltype(&XRRSetCrtcGamma) m_XRRSetCrtcGamma = nullptr;
    decltype(&XRRFreeGamma) m_XRRFreeGamma = nullptr;
};

GammaBackend* g_replacement = nullptr;

} // namespace

GammaBackend& GammaBackend::instance()
{
    // Creating the real backend opens nothing until load() is called, so it costs little even when
    // a replacement is in use.
    static XRandrGammaBackend real;
    return g_replacement ? *g_replacement : real;
}

#ifdef KOBALU_TEST_HOOKS
void GammaBackend::setInstance(GammaBackend* replacement)
{
    // The caller keeps ownership; null brings the real backend back.
    g_replacement = replacement;
}
#endif

} // namespace platform
