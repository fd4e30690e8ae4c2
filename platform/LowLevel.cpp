// Process and thread ids, plain files, time, standard input, termination
// signals, private folders and file-system entries: the system calls that the
// logger, the crash guard, the start-up, the browser and the updater need
// beyond Qt.

#include "Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QElapsedTimer>

namespace platform {

namespace {

// Holds 0 until the id is read, and again in a freshly forked child; getpid() does not return 0,
// so the mark is unambiguous.
std::atomic<long> g_pid{0};
// The signal handler writes to end 0 and the socket notifier watches end 1; -1 means the pair has
// not been made yet.
int g_terminationPipe[2] = {-1, -1};

// Only write() is safe here; the event loop does the rest.
void onTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[0], &byte, 1);
}

// Call it straight after the failing call, since later system or library calls may overwrite
// errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// ---- Process and thread ------------------------------------------------------

long processId()
{
    long pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static std::once_flag forkHook;
        // Registered once, before the first id is stored. The hook runs in the child after fork()
        // and clears the copied cache, which would otherwise go on giving the parent's id.
        std::call_once(forkHook, [] { ::pthread_atfork(nullptr, nullptr, [] { g_pid.store(0); }); });
        pid = long(::getpid());
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

long threadId()
{
    thread_local long tid = long(::syscall(SYS_gettid));
    return tid;
}

void nameThisThread(const char* name)
{
    // The kernel's limit is 16 bytes with the terminator, and pthread_setname_np rejects a longer
    // name outright. Copying at most 15 bytes into a zeroed buffer keeps it terminated, so a
    // 20-byte name loses its last 5.
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

// ---- Plain files -------------------------------------------------------------

bool makeDirectory(const char* path)
{
    return ::mkdir(path, 0755) == 0 || errno == EEXIST;
}

int createNewFile(const char* path, bool& nameTaken)
{
    // O_EXCL makes the check for an existing name and the creation one step, so two processes
    // cannot both get the same file.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // errno means something only after a failure, hence the test of fd first.
    nameTaken = fd < 0 && errno == EEXIST;
    return fd;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0) {
            // A signal arrived before anything was written; data and size are unchanged, so the
            // same write is repeated.
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take less than asked: of 100 bytes with 60 taken, the next round offers the
        // remaining 40.
        data += w;
        size -= size_t(w);
    }
    return true;
}

void closeFile(int fd)
{
    ::close(fd);
}

// ---- Time ------------------------------------------------------------------------

void loadTimeZone()
{
    ::tzset();
}

std::tm localTime(std::time_t moment)
{
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

void armDeadline(unsigned seconds)
{
    struct sigaction action {};
    // A handler or an ignored SIGALRM would let the process outlive the deadline, so the default
    // action is restored before the alarm is set.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
}

void disarmDeadline()
{
    ::alarm(0);
}

// ---- Standard input and termination -------------------------------------------

int standardInput()
{
    return STDIN_FILENO;
}

// Bytes are taken in blocks of up to 4096, so the result may hold more than the wanted lines, and
// that surplus is gone from fd.
QByteArray readLines(int fd, int lines, int timeoutMs)
{
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    while (data.count('\n') < lines) {
        // Worked out afresh each round, so timeoutMs bounds the whole call: after 300 of 1000 ms,
        // the next poll waits at most 700. A timeout of 0 returns without reading.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the input; what was gathered until then is still returned.
        if (n <= 0)
            break;
        data.append(buffer, int(n));
    }
    return data;
}

void endEventLoopOnTermination()
{
    // A first end that is already open marks an earlier successful call. If the pair cannot be
    // made, the signals keep their present actions.
    if (g_terminationPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_terminationPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_terminationPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [](int fd) {
        char byte = 0;
        // Takes the byte out, as the notifier would fire again for as long as it stayed unread.
        [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
        QCoreApplication::exit(0);
    });
    // Installed last, so that a signal finds the pair open and the notifier listening. SA_RESTART
    // lets system calls that support it resume after the handler instead of failing with EINTR.
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void ignoreClosedOutput()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

// ---- Private folders -------------------------------------------------------------

bool makePrivateFolder(const QString& path, QString* error)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (error)
        *error = systemError();
    return false;
}

FolderCheck checkPrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (error)
            *error = systemError();
        return FolderCheck::Unreadable;
    }
    // lstat describes a link itself, so a link to a folder is turned down here, before owner and
    // mode are looked at.
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return FolderCheck::NotPlainFolder;
    if (st.st_uid != ::getuid())
        return FolderCheck::OtherOwner;
    // Any difference counts, not just looser modes: 0755 and 0500 both become 0700. The owner was
    // checked first, so another user's folder is not changed.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = systemError();
        return FolderCheck::CannotTighten;
    }
    return FolderCheck::Ok;
}

// Unlike checkPrivateFolder this follows a link, and judges the folder it leads to.
bool isSafeParentFolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool trustedOwner = st.st_uid == ::getuid() || st.st_uid == 0;
    // In a sticky folder, users may rename or remove just their own entries. So a superuser's
    // folder of mode 1777 passes, while 0777 or 0775 without the sticky bit fails.
    return trustedOwner && (!othersWrite || (st.st_mode & S_ISVTX));
}

// ---- Entries of the file system ----------------------------------------------

EntryKind entryKind(const QString& path, QString* error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // Just ENOENT counts as Missing; other failures, such as a parent that may not be
        // searched, leave the question open.
        if (errno == ENOENT)
            return EntryKind::Missing;
        if (error)
            *error = systemError();
        return EntryKind::Unreadable;
    }
    if (S_ISLNK(st.st_mode))
        return EntryKind::SymbolicLink;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

bool moveEntry(const QString& from, const QString& to, QString* error)
{
    // rename() does not cross file systems; such a move fails and leaves `from` in place.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = systemError();
    return false;
}

namespace {
std::atomic<bool> g_refuseHardLinks{false};
}

bool linkEntry(const QString& from, const QString& to, QString* error)
{
    if (g_refuseHardLinks) {
        // EPERM is what link() reports on a file system without hard links, so callers see the
        // same text as in the real case.
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(EPERM));
        return false;
    }
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = systemError();
    return false;
}

#ifdef KOBALU_TEST_HOOKS
void refuseHardLinks(bool refuse) { g_refuseHardLinks = refuse; }
#endif

bool canWriteIn(const QString& folder, QString* error)
{
    // access() judges by the real user id, the one the folder checks above compare with.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return true;
    if (error)
        *error = systemError();
    return false;
}

} // namespace platform
