/*
 * Carries a signal out of its handler into the event loop: the handler writes one byte to one end
 * of a socket pair, and a notifier on the other end reads it and calls exit(0). install needs the
 * application object to exist already, as the notifier becomes its child.
 */
#include "Application/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// -1 until install has made the pair, which turns a second call into a no-op.
int signalPipe[2] = {-1, -1};

// Only write() is safe here; the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

void TerminationSignals::install()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [](int fd) {
        char byte = 0;
        // The byte has to be taken out, or the notifier would keep firing.
        [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
