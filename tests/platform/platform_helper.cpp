// A small program the platform tests copy under names of their choice and start.
//   platform_helper sleep [seconds]     prints "ready", then sleeps (default 60 s)
//   platform_helper exit                ends at once with 0
//   platform_helper hold <sem> <seg>    SingleInstance::acquire; prints "held" or "busy", sleeps 60 s
//   platform_helper crash <kind>        installs a crash handler that prints "handled <signal>",
//                                       then crashes: segv, abort, fpe, or nested (the handler crashes too)

#include "Platform.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// A helper process for the platform tests; it sleeps and crashes on request.
#include <unistd.h>

namespace {

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void sleepSeconds(unsigned seconds)
{
    while (seconds > 0)
        seconds = ::sleep(seconds);
}

volatile int* volatile g_nowhere = nullptr;
volatile int g_numerator = 7;
volatile int g_zero = 0;

int crash(const QByteArray& kind)
{
    const bool nested = kind == "nested";
    platform::installCrashHandler([nested](const platform::CrashInfo& info) {
        std::printf("handled %d\n", info.signalNumber);
        std::fflush(stdout);
        if (nested)
            *g_nowhere = 2;  // a crash inside the handler falls through
    });
    if (kind == "abort")
        std::abort();
    if (kind == "fpe")
        return g_numerator / g_zero;
    *g_nowhere = 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "sleep") {
        say("ready");
        sleepSeconds(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 60);
        return 0;
    }
    if (mode == "exit")
        return 0;
    if (mode == "hold" && argc > 3) {
        platform::SingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        say(instance.acquire() ? "held" : "busy");
        sleepSeconds(60);
        return 0;
    }
    if (mode == "crash" && argc > 2)
        return crash(argv[2]);
    std::fprintf(stderr, "usage: platform_helper sleep|exit|hold|crash ...\n");
    return 2;
}
