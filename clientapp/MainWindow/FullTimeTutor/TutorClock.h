#pragma once
// The time the full-time tutor pages go by: the booking form's days and hours,
// the enter-classroom countdown and the delay before a tutor picture is
// fetched. Tests pin the wall clock and shorten the second.

#include <QDateTime>
#include <functional>

namespace tutorclock {

// The local date and time now (or what the test source gives).
QDateTime now();
#ifdef KOBALU_TEST_HOOKS
// An empty function goes back to the system clock.
void setSource(std::function<QDateTime()> source);
#endif

// Length of one second of the countdown and of the picture delay, 1000 ms.
int secondMs();
void setSecondMs(int ms);

} // namespace tutorclock
