/*
 * Keeps the replaceable time source and the length of a second in function-local statics, created
 * on first use.
 */
#include "MainWindow/FullTimeTutor/TutorClock.h"

#include <utility>

namespace tutorclock {

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> fn;
    return fn;
}

int& second()
{
    static int ms = 1000;
    return ms;
}
} // namespace

QDateTime now()
{
    const auto& fn = source();
    return fn ? fn() : QDateTime::currentDateTime();
}

#ifdef KOBALU_TEST_HOOKS
void setSource(std::function<QDateTime()> fn)
{
    source() = std::move(fn);
}
#endif

int secondMs()
{
    return second();
}

void setSecondMs(int ms)
{
    // Zero or a negative length falls back to 1000 ms.
    second() = ms > 0 ? ms : 1000;
}

} // namespace tutorclock
