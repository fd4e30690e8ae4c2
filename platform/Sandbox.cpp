// What the browser engine's sandbox needs from the system, asked before the
// engine starts: the engine ends the whole process when its sandbox cannot run.

#include "Platform.h"

#include <cerrno>
#include <optional>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<SandboxFacts>& replacedFacts()
{
    static std::optional<SandboxFacts> facts;
    return facts;
}

// The child only calls unshare() and _exit(): safe after a fork of a process
// with threads, which may not make a user namespace itself.
bool canMakeUserNamespace()
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

SandboxFacts sandboxFacts()
{
    if (replacedFacts())
        return *replacedFacts();
    static const bool userNamespaces = canMakeUserNamespace();
    SandboxFacts facts;
    facts.superuser = ::getuid() == 0;
    facts.userNamespaces = userNamespaces;
    return facts;
}

#ifdef KOBALU_TEST_HOOKS
void setSandboxFacts(const SandboxFacts* facts)
{
    if (facts)
        replacedFacts() = *facts;
    else
        replacedFacts().reset();
}
#endif

} // namespace platform
