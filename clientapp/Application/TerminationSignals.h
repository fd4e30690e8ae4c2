#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop with 0 instead of killing the
// client on the spot, so its normal end still runs (gamma, watchdog record).

namespace TerminationSignals {
void install();
}
