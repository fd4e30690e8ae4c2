#include "Logger.h"

#include "DebuggerOutput.h"
#include "Platform.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A line never exceeds this many wide characters, terminating zero included.
constexpr size_t kLineChars = 0xE000;

// Lines wait here until the next one does not fit any more, at a flush and at
// process exit, like a buffered file stream; the buffer only ever holds whole
// lines, so a reader of the file never sees half a line.
constexpr size_t kFileBufferBytes = 32 * 1024;

struct Channel {
    std::mutex mutex;
    // A full buffer goes to the file outside `mutex`, so that other threads
    // keep adding lines meanwhile instead of sleeping through the system call;
    // this one, taken while `mutex` is held, keeps those writes in order.
    std::mutex writeMutex;
    int fd = -1;
    std::wstring path;
    std::string pending;
    std::string writing;  // the buffer being written; guarded by writeMutex
    const wchar_t* word;  // name word of the file: "net" or "echo"
    explicit Channel(const wchar_t* w) : word(w) {}
};

// Leaked on purpose: threads may still log while static destructors run.
Channel& generalChannel()
{
    static Channel* channel = new Channel(L"net");
    return *channel;
}

Channel& echoChannel()
{
    static Channel* channel = new Channel(L"echo");
    return *channel;
}

std::mutex& settingsMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}
QString& baseDirOverride()
{
    static QString* dir = new QString;
    return *dir;
}
std::atomic<LogVariant> g_variant{LogVariant::Client};

std::atomic<bool> g_customClock{false};
std::mutex& clockMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}
LogClock& customClock()
{
    static LogClock* clock = new LogClock;
    return *clock;
}

LogTime realNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    thread_local time_t cachedSecond = -1;
    thread_local tm t{};
    if (ts.tv_sec != cachedSecond) {
        localtime_r(&ts.tv_sec, &t);
        cachedSecond = ts.tv_sec;
    }
    LogTime r;
    r.year = unsigned(t.tm_year + 1900);
    r.month = unsigned(t.tm_mon + 1);
    r.day = unsigned(t.tm_mday);
    r.hour = unsigned(t.tm_hour);
    r.minute = unsigned(t.tm_min);
    r.second = unsigned(t.tm_sec);
    r.millisecond = unsigned(ts.tv_nsec / 1000000);
    return r;
}

LogTime now()
{
    if (g_customClock.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(clockMutex());
        if (customClock())
            return customClock()();
    }
    return realNow();
}

// The binary that holds this code: the client here, Updater in Updater's build.
const std::wstring& moduleColumn()
{
    static const std::wstring column = [] {
        const QString name = platform::moduleFileNameOf(reinterpret_cast<const void*>(&moduleColumn));
        return L"[#" + name.toStdWString() + L"#]";
    }();
    return column;
}

const wchar_t* levelTag(int level)
{
    switch (level) {
    case 0: return L"[T]";
    case 1: return L"[I]";
    case 2: return L"[W]";
    case 3: return L"[E]";
    case 4: return L"[F]";
    case 5: return L"[IN]";
    case 6: return L"[OUT]";
    default: return L"";
    }
}

// Appends into a fixed buffer and remembers whether everything fitted.
class LineWriter {
public:
    LineWriter(wchar_t* buf, size_t cap) : m_buf(buf), m_cap(cap) {}

    void append(const wchar_t* s, size_t n)
    {
        if (!m_ok || m_len + n >= m_cap) {  // keep room for the terminating zero
            m_ok = false;
            return;
        }
        std::wmemcpy(m_buf + m_len, s, n);
        m_len += n;
    }
    void append(const std::wstring& s) { append(s.data(), s.size()); }
    void append(const wchar_t* s) { append(s, std::wcslen(s)); }
    void append(wchar_t c)
    {
        if (!m_ok || m_len + 1 >= m_cap) {
            m_ok = false;
            return;
        }
        m_buf[m_len++] = c;
    }
    void appendUnsigned(unsigned long long v, int minDigits = 1)
    {
        wchar_t digits[24];
        int n = 0;
        do {
            digits[n++] = wchar_t(L'0' + v % 10);
            v /= 10;
        } while (v);
        while (n < minDigits)
            digits[n++] = L'0';
        wchar_t text[24];
        for (int i = 0; i < n; ++i)
            text[i] = digits[n - 1 - i];
        append(text, size_t(n));
    }
    // Blanks up to `width` characters counted from `start`; the columns are
    // written in place, so the padding is added after the text.
    void padFrom(size_t start, size_t width)
    {
        if (!m_ok || m_len - start >= width)
            return;
        const size_t blanks = width - (m_len - start);
        if (m_len + blanks >= m_cap) {
            m_ok = false;
            return;
        }
        std::wmemset(m_buf + m_len, L' ', blanks);
        m_len += blanks;
    }
    bool ok() const { return m_ok; }
    size_t length() const { return m_len; }
    void setLength(size_t n) { m_len = n; }
    wchar_t* data() { return m_buf; }
    size_t capacity() const { return m_cap; }

private:
    wchar_t* m_buf;
    size_t m_cap;
    size_t m_len = 0;
    bool m_ok = true;
};

void appendTimeColumn(LineWriter& w, const LogTime& t)
{
    // Everything up to the milliseconds changes once a second at most, so
    // each thread keeps that part from its previous line.
    struct Prefix {
        unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
        bool valid = false;
        wchar_t text[64];  // room for five fields of ten digits
        size_t length = 0;
    };
    thread_local Prefix cached;
    if (!cached.valid || cached.second != t.second || cached.minute != t.minute || cached.hour != t.hour
        || cached.day != t.day || cached.month != t.month) {
        LineWriter p(cached.text, sizeof cached.text / sizeof cached.text[0]);
        p.append(L'[');
        p.appendUnsigned(t.month, 2);
        p.append(L'-');
        p.appendUnsigned(t.day, 2);
        p.append(L' ');
        p.appendUnsigned(t.hour, 2);
        p.append(L':');
        p.appendUnsigned(t.minute, 2);
        p.append(L':');
        p.appendUnsigned(t.second, 2);
        p.append(L'.');
        cached.valid = true;
        cached.length = p.length();
        cached.month = t.month;
        cached.day = t.day;
        cached.hour = t.hour;
        cached.minute = t.minute;
        cached.second = t.second;
    }
    const size_t start = w.length();
    w.append(cached.text, cached.length);
    w.appendUnsigned(t.millisecond);  // unpadded: 7 ms is ".7"
    w.append(L']');
    w.padFrom(start, 24);
}

void appendIdColumn(LineWriter& w)
{
    // The ids only change in a forked child, so the padded column is kept
    // per thread and rebuilt when they differ.
    struct Ids {
        long pid = 0, tid = 0;
        wchar_t text[64];  // room for two numbers of twenty digits
        size_t length = 0;
    };
    thread_local Ids cached;
    const long pid = platform::processId();
    const long tid = platform::threadId();
    if (cached.length == 0 || cached.pid != pid || cached.tid != tid) {
        LineWriter p(cached.text, sizeof cached.text / sizeof cached.text[0]);
        p.append(L'[');
        p.appendUnsigned((unsigned long long)pid);
        p.append(L", ", 2);
        p.appendUnsigned((unsigned long long)tid);
        p.append(L']');
        p.padFrom(0, 14);
        cached.pid = pid;
        cached.tid = tid;
        cached.length = p.length();
    }
    w.append(cached.text, cached.length);
}

// Where the name after the last separator begins; a path that ends in a
// separator is kept whole.
size_t fileNameStart(const std::wstring& file)
{
    size_t from = file.size();
    while (from > 0 && file[from - 1] != L'/' && file[from - 1] != L'\\')
        --from;
    return from == file.size() ? 0 : from;
}

void appendFileColumn(LineWriter& w, const LogSite& site, int level, int line)
{
    const size_t start = w.length();
    w.append(site.file.data() + site.fileNameFrom, site.file.size() - site.fileNameFrom);
    if (level != 6) {
        w.append(L':');
        if (line < 0) {
            w.append(L'-');
            w.appendUnsigned((unsigned long long)(-(long long)line));
        } else {
            w.appendUnsigned((unsigned long long)line);
        }
    }
    w.padFrom(start, 32);
}

size_t shortFunctionStart(const std::wstring& name);

void appendFunctionColumn(LineWriter& w, const LogSite& site)
{
    const size_t start = w.length();
    const std::wstring& function = site.function;
    w.append(function.data() + site.shortFunctionFrom, function.size() - site.shortFunctionFrom);
    w.padFrom(start, 48);
}

// Our formats follow the wide printf convention in which "%s" and "%c" take
// wide arguments; glibc reads those as narrow, so they become "%ls"/"%lc".
// Explicit sizes ("%ls", "%hs") and "%%" are left alone.
void translateFormat(const wchar_t* f, std::wstring& out)
{
    out.clear();
    const wchar_t* p = f;
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    while (*p) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        out.push_back(*p++);
        if (*p == L'%') {
            out.push_back(*p++);
            continue;
        }
        const wchar_t* q = p;
        while (isDigit(*q))
            ++q;
        if (q != p && *q == L'$') {  // positional argument
            while (p <= q)
                out.push_back(*p++);
        }
        while (*p && std::wcschr(L"-+ #0'", *p))
            out.push_back(*p++);
        if (*p == L'*') {
            out.push_back(*p++);
            while (isDigit(*p) || *p == L'$')
                out.push_back(*p++);
        } else {
            while (isDigit(*p))
                out.push_back(*p++);
        }
        if (*p == L'.') {
            out.push_back(*p++);
            if (*p == L'*')
                out.push_back(*p++);
            while (isDigit(*p) || *p == L'$')
                out.push_back(*p++);
        }
        bool sized = false;
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            sized = true;
            out.push_back(*p++);
        }
        if (!sized && (*p == L's' || *p == L'c'))
            out.push_back(L'l');
        if (*p)
            out.push_back(*p++);
    }
}

enum class Pasted { Fits, TooLong, NotSimple };

// glibc's vswprintf costs several times the rest of a line, yet nearly every
// format only pastes wide strings and whole numbers. Those are copied here with
// the very result vswprintf would give; anything else ("%5s", "%hs", "%c", a
// null string...) is NotSimple and goes to vswprintf, which must then get an
// unread argument list, so the caller hands this function a copy.
Pasted pasteSimple(wchar_t* out, size_t room, const wchar_t* f, va_list ap, size_t& length)
{
    const size_t limit = room - 1;  // vswprintf needs room for the zero too
    size_t n = 0;
    for (;;) {
        const wchar_t* literal = f;
        while (*f && *f != L'%')
            ++f;
        const size_t k = size_t(f - literal);
        if (k > limit - n)
            return Pasted::TooLong;
        std::wmemcpy(out + n, literal, k);
        n += k;
        if (!*f)
            break;
        ++f;
        if (*f == L'%') {
            if (n == limit)
                return Pasted::TooLong;
            out[n++] = L'%';
            ++f;
            continue;
        }
        if (f[0] == L'l' && f[1] == L's')
            ++f;
        if (*f == L's') {
            const wchar_t* arg = va_arg(ap, const wchar_t*);
            if (!arg)
                return Pasted::NotSimple;
            const size_t len = std::wcslen(arg);
            if (len > limit - n)
                return Pasted::TooLong;
            std::wmemcpy(out + n, arg, len);
            n += len;
            ++f;
            continue;
        }
        if (*f == L'd') {
            const long long v = va_arg(ap, int);
            unsigned long long magnitude = v < 0 ? (unsigned long long)(-v) : (unsigned long long)v;
            wchar_t digits[24];
            size_t d = 0;
            do {
                digits[d++] = wchar_t(L'0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude);
            if (v < 0)
                digits[d++] = L'-';
            if (d > limit - n)
                return Pasted::TooLong;
            while (d)
                out[n++] = digits[--d];
            ++f;
            continue;
        }
        return Pasted::NotSimple;
    }
    out[n] = L'\0';
    length = n;
    return Pasted::Fits;
}

// Formats into what is left of the line, keeping `reserve` characters free
// behind the message. Returns false (and writes nothing) when it does not fit.
bool appendMessage(LineWriter& w, size_t reserve, const wchar_t* format, va_list ap)
{
    if (!format)
        return true;
    const size_t used = w.length();
    if (used + reserve >= w.capacity())
        return false;
    const size_t room = w.capacity() - used - reserve;  // message + its zero

    va_list simpleArgs;
    va_copy(simpleArgs, ap);
    size_t pasted = 0;
    const Pasted result = pasteSimple(w.data() + used, room, format, simpleArgs, pasted);
    va_end(simpleArgs);
    if (result == Pasted::Fits) {
        w.setLength(used + pasted);
        return true;
    }
    if (result == Pasted::TooLong)
        return false;

    thread_local std::wstring translated;
    translateFormat(format, translated);
    const int n = std::vswprintf(w.data() + used, room, translated.c_str(), ap);
    if (n < 0 || size_t(n) >= room)
        return false;
    w.setLength(used + size_t(n));
    return true;
}

// Per-thread encode storage that only grows: a std::string would zero-fill
// the worst-case size on every resize.
struct ByteBuffer {
    std::unique_ptr<unsigned char[]> bytes;
    size_t capacity = 0;
    size_t length = 0;

    unsigned char* reserve(size_t n)
    {
        if (capacity < n) {
            bytes.reset(new unsigned char[n]);
            capacity = n;
        }
        return bytes.get();
    }
    const char* data() const { return reinterpret_cast<const char*>(bytes.get()); }
};

// Lines are mostly ASCII, and the per-character loop below is the largest
// cost of a line after the system calls; blocks of sixteen ASCII characters
// are narrowed with vector packs instead. Returns how many characters of the
// leading ASCII run it encoded (a multiple of sixteen, or 0 without SSE2).
size_t encodeAsciiRun(const wchar_t* s, size_t n, unsigned char* o8, unsigned char* o16)
{
    size_t i = 0;
#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
    const __m128i nonAscii = _mm_set1_epi32(~0x7F);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 12));
        const __m128i all = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, nonAscii), zero)) != 0xFFFF)
            break;
        // Saturating packs are exact for values below 0x80.
        const __m128i ab = _mm_packs_epi32(a, b);
        const __m128i cd = _mm_packs_epi32(c, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o16 + 2 * i), ab);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o16 + 2 * i + 16), cd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o8 + i), _mm_packus_epi16(ab, cd));
    }
#else
    (void)s;
    (void)n;
    (void)o8;
    (void)o16;
#endif
    return i;
}

// One pass makes both encodings of a line: UTF-8 for the debugger output and
// UTF-16LE for the file. Runs for every line on every thread, so it writes
// through raw pointers into storage sized for the worst case.
void encodeLine(const wchar_t* s, size_t n, ByteBuffer& utf8, ByteBuffer& utf16)
{
    unsigned char* o8 = utf8.reserve(n * 4);
    unsigned char* o16 = utf16.reserve(n * 4);
    unsigned char* const start8 = o8;
    unsigned char* const start16 = o16;
    size_t i = 0;
    while (i < n) {
        const size_t run = encodeAsciiRun(s + i, n - i, o8, o16);
        o8 += run;
        o16 += 2 * run;
        i += run;
        if (i == n)
            break;
        uint32_t c = uint32_t(s[i]);
        if (c < 0x80) {
            *o8++ = (unsigned char)c;
            *o16++ = (unsigned char)c;
            *o16++ = 0;
            ++i;
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x800) {
            *o8++ = (unsigned char)(0xC0 | (c >> 6));
            *o8++ = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o8++ = (unsigned char)(0xE0 | (c >> 12));
            *o8++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o8++ = (unsigned char)(0x80 | (c & 0x3F));
        } else {
            *o8++ = (unsigned char)(0xF0 | (c >> 18));
            *o8++ = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
            *o8++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o8++ = (unsigned char)(0x80 | (c & 0x3F));
        }
        if (c >= 0x10000) {
            const uint32_t v = c - 0x10000;
            const uint32_t high = 0xD800 + (v >> 10);
            *o16++ = (unsigned char)(high & 0xFF);
            *o16++ = (unsigned char)(high >> 8);
            c = 0xDC00 + (v & 0x3FF);
        }
        *o16++ = (unsigned char)(c & 0xFF);
        *o16++ = (unsigned char)(c >> 8);
        ++i;
    }
    utf8.length = size_t(o8 - start8);
    utf16.length = size_t(o16 - start16);
}

bool makeFolder(const QString& path)
{
    return platform::makeDirectory(QFile::encodeName(path).constData());
}

std::wstring fileNameFor(const QString& folder, const wchar_t* word, const LogTime& t, int counter)
{
    wchar_t name[128];
    std::swprintf(name, 128, L"%04u_%02u_%02u_%02u_%02u_%02u_%ls_%d.log", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, word, counter);
    return folder.toStdWString() + name;
}

// Creates this run's file of a channel. A name that exists already (another
// run in the same second) is never reused: the counter goes up instead.
void openChannel(Channel& ch)
{
    QString base;
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        base = baseDirOverride();
    }
    if (base.isEmpty()) {
        const QString program = platform::currentProgramPath();
        if (program.isEmpty()) {
            platform::debugOutput(QStringLiteral("GetModuleFileNameW failed.\n"));
            return;
        }
        const int slash = program.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) {
            platform::debugOutput(QStringLiteral("wcsrchr return wrong.\n"));
            return;
        }
        base = program.left(slash);
    }
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);

    const QString logRoot = base + QStringLiteral("/LogFile/");
    if (!makeFolder(logRoot))
        return;
    QString folder;
    if (&ch == &echoChannel())
        folder = logRoot + QStringLiteral("Echo/");
    else if (g_variant.load() == LogVariant::Updater)
        folder = logRoot + QStringLiteral("UpdateExe/");
    else
        folder = logRoot + QStringLiteral("NetRequest/");
    if (!makeFolder(folder))
        return;

    for (int counter = 0; counter < 100000; ++counter) {
        ch.path = fileNameFor(folder, ch.word, now(), counter);
        const QByteArray native = QFile::encodeName(QString::fromStdWString(ch.path));
        bool nameTaken = false;
        const int fd = platform::createNewFile(native.constData(), nameTaken);
        if (fd >= 0) {
            ch.fd = fd;
            return;
        }
        if (!nameTaken)
            return;
    }
}

// With ch.mutex held; also waits for a buffer still being written.
void flushLocked(Channel& ch)
{
    std::lock_guard<std::mutex> writeLock(ch.writeMutex);
    if (ch.fd >= 0 && !ch.pending.empty())
        platform::writeAll(ch.fd, ch.pending.data(), ch.pending.size());
    ch.pending.clear();
}

void flushAtExit()
{
    flushLogFiles();
}

// Debugger output first, then the channel's file, the line handed over whole
// under the channel's lock, so lines of different threads never mix.
void emitLine(Channel& ch, const wchar_t* line, size_t n)
{
    thread_local ByteBuffer utf8;
    thread_local ByteBuffer bytes;
    encodeLine(line, n, utf8, bytes);
    logdetail::DebuggerOutput& debugger = logdetail::DebuggerOutput::instance();
    if (debugger.wanted())
        debugger.add(utf8.data(), utf8.length);

    std::unique_lock<std::mutex> lock(ch.mutex);
    if (ch.fd < 0) {
        openChannel(ch);
        if (ch.fd < 0)
            return;
        static std::once_flag exitHook;
        std::call_once(exitHook, [] { std::atexit(flushAtExit); });
    }
    if (ch.pending.size() + bytes.length <= kFileBufferBytes) {
        if (ch.pending.capacity() < kFileBufferBytes)
            ch.pending.reserve(kFileBufferBytes);
        ch.pending.append(bytes.data(), bytes.length);
        return;
    }
    if (bytes.length >= kFileBufferBytes) {
        flushLocked(ch);
        platform::writeAll(ch.fd, bytes.data(), bytes.length);
        return;
    }
    std::unique_lock<std::mutex> writeLock(ch.writeMutex);
    ch.writing.swap(ch.pending);
    ch.pending.clear();
    if (ch.pending.capacity() < kFileBufferBytes)
        ch.pending.reserve(kFileBufferBytes);
    ch.pending.append(bytes.data(), bytes.length);
    const int fd = ch.fd;
    lock.unlock();
    platform::writeAll(fd, ch.writing.data(), ch.writing.size());
    ch.writing.clear();
}

wchar_t* lineBuffer()
{
    thread_local std::vector<wchar_t> buffer(kLineChars);
    return buffer.data();
}

enum class LineKind { General, Raw, Echo };

void writeLine(LineKind kind, int level, const LogSite& site, int line, const wchar_t* format, va_list ap)
{
    LineWriter w(lineBuffer(), kLineChars);
    const LogTime time = now();
    const wchar_t* tag = levelTag(level);

    if (kind == LineKind::Echo) {
        appendTimeColumn(w, time);
        w.append(L' ');
        const size_t tagStart = w.length();
        w.append(tag);
        w.padFrom(tagStart, 8);
        w.append(L" [", 2);
    } else {
        const size_t moduleStart = w.length();
        w.append(moduleColumn());
        w.padFrom(moduleStart, 20);
        w.append(L' ');
        appendIdColumn(w);
        w.append(L' ');
        appendTimeColumn(w, time);
        w.append(L' ');
        const size_t tagStart = w.length();
        w.append(tag);
        w.padFrom(tagStart, 8);
        w.append(L' ');
        appendFunctionColumn(w, site);
        w.append(L' ');
        appendFileColumn(w, site, level, line);
        if (kind == LineKind::General)
            w.append(L" [", 2);
    }
    if (!w.ok())
        return;  // the columns alone do not fit: no line at all

    const wchar_t* tail = kind == LineKind::Raw ? L"\n" : L"]\n";
    const size_t tailLength = kind == LineKind::Raw ? 1 : 2;
    const size_t columns = w.length();
    if (!appendMessage(w, tailLength, format, ap))
        w.setLength(columns);  // too long (or unformattable): the line goes without it
    w.append(tail, tailLength);
    if (!w.ok())
        return;

    emitLine(kind == LineKind::Echo ? echoChannel() : generalChannel(), w.data(), w.length());
}

} // namespace

void setLogVariant(LogVariant variant)
{
    g_variant.store(variant);
}

void setLogBaseDir(const QString& dir)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    baseDirOverride() = dir;
}

#ifdef KOBALU_TEST_HOOKS
void setLogClock(LogClock clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    customClock() = std::move(clock);
    g_customClock.store(bool(customClock()), std::memory_order_release);
}
#endif

void flushLogFiles()
{
    for (Channel* ch : {&generalChannel(), &echoChannel()}) {
        std::lock_guard<std::mutex> lock(ch->mutex);
        flushLocked(*ch);
    }
    logdetail::DebuggerOutput::instance().flush();
}

void resetLogFiles()
{
    for (Channel* ch : {&generalChannel(), &echoChannel()}) {
        std::lock_guard<std::mutex> lock(ch->mutex);
        flushLocked(*ch);
        if (ch->fd >= 0)
            platform::closeFile(ch->fd);
        ch->fd = -1;
        ch->path.clear();
    }
    logdetail::DebuggerOutput::instance().flush();
}

#define KOBALU_WRITE_LINE_(kind, site) \
    va_list ap; \
    va_start(ap, format); \
    writeLine(kind, level, site, line, format, ap); \
    va_end(ap)

void logPrint(int level, const LogSite& site, int line, const wchar_t* format, ...)
{
    KOBALU_WRITE_LINE_(LineKind::General, site);
}

void logPrintRaw(int level, const LogSite& site, int line, const wchar_t* format, ...)
{
    KOBALU_WRITE_LINE_(LineKind::Raw, site);
}

void echoLogPrint(int level, const LogSite& site, int line, const wchar_t* format, ...)
{
    KOBALU_WRITE_LINE_(LineKind::Echo, site);
}

void logPrint(int level, const std::wstring& file, const std::wstring& function, int line, const wchar_t* format,
              ...)
{
    KOBALU_WRITE_LINE_(LineKind::General, LogSite(file, function));
}

void logPrintRaw(int level, const std::wstring& file, const std::wstring& function, int line,
                 const wchar_t* format, ...)
{
    KOBALU_WRITE_LINE_(LineKind::Raw, LogSite(file, function));
}

void echoLogPrint(int level, const std::wstring& file, const std::wstring& function, int line,
                  const wchar_t* format, ...)
{
    KOBALU_WRITE_LINE_(LineKind::Echo, LogSite(file, function));
}

#undef KOBALU_WRITE_LINE_

LogSite::LogSite(const char* file, const char* prettyFunction)
    : LogSite(logdetail::widen(file), qualifiedFunctionName(prettyFunction))
{
}

LogSite::LogSite(std::wstring fileName, std::wstring functionName)
    : file(std::move(fileName))
    , function(std::move(functionName))
    , fileNameFrom(fileNameStart(file))
    , shortFunctionFrom(shortFunctionStart(function))
{
}

namespace {
// Start of the last "::" that begins at or before `from`, or npos.
size_t scopeBefore(const std::wstring& name, size_t from)
{
    for (size_t i = std::min(from, name.size() - 2) + 1; i-- > 0;) {
        if (name[i] == L':' && name[i + 1] == L':')
            return i;
    }
    return std::wstring::npos;
}
} // namespace

namespace {
// Where the last two "::" components of `name` begin (0: the whole name).
size_t shortFunctionStart(const std::wstring& name)
{
    if (name.size() <= 2)
        return 0;
    const size_t last = scopeBefore(name, name.size() - 2);
    if (last == std::wstring::npos || last == 0)
        return 0;
    const size_t before = scopeBefore(name, last - 1);
    if (before == std::wstring::npos)
        return 0;
    return before + 2;
}
} // namespace

std::wstring shortFunctionName(const std::wstring& name)
{
    return name.substr(shortFunctionStart(name));
}

std::wstring qualifiedFunctionName(const char* prettyFunction)
{
    std::string s = prettyFunction ? prettyFunction : "";
    const size_t with = s.find(" [with ");
    if (with != std::string::npos)
        s.erase(with);
    // Drop trailing qualifiers after the parameter list.
    size_t end = s.find_last_of(')');
    if (end == std::string::npos)
        return logdetail::widen(s.c_str());
    std::string qualifiers = s.substr(end + 1);
    for (const char* word : {"const", "volatile", "noexcept", "&", " "}) {
        for (size_t at = qualifiers.find(word); at != std::string::npos; at = qualifiers.find(word))
            qualifiers.erase(at, std::strlen(word));
    }
    if (!qualifiers.empty())
        return logdetail::widen(s.c_str());
    // Back to the "(" that opens the parameter list.
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = end + 1; i-- > 0;) {
        if (s[i] == ')')
            ++depth;
        else if (s[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos || open == 0)
        return logdetail::widen(s.c_str());
    // Back to the blank before the name, skipping template arguments.
    size_t start = 0;
    int angle = 0, paren = 0;
    for (size_t i = open; i-- > 0;) {
        const char c = s[i];
        if (c == '>')
            ++angle;
        else if (c == '<')
            --angle;
        else if (c == ')')
            ++paren;
        else if (c == '(')
            --paren;
        else if (c == ' ' && angle == 0 && paren == 0) {
            start = i + 1;
            break;
        }
    }
    return logdetail::widen(s.substr(start, open - start).c_str());
}

std::wstring netLogFilePath()
{
    Channel& ch = generalChannel();
    std::lock_guard<std::mutex> lock(ch.mutex);
    return ch.path;
}

std::wstring echoLogFilePath()
{
    Channel& ch = echoChannel();
    std::lock_guard<std::mutex> lock(ch.mutex);
    return ch.path;
}

void LogOut(const QStringList& lines)
{
    for (const QString& line : lines)
        logPrint(1, L"Utils\\Utils", L"LogOut", __LINE__, L"%s", W(line).c_str());
}

void LogOut(const QString& line)
{
    LogOut(QStringList{line});
}

LogTrace::LogTrace(const LogSite& site, int line) : m_site(site), m_line(line)
{
    logPrint(5, m_site, m_line, L"");
}

LogTrace::~LogTrace()
{
    logPrint(6, m_site, m_line, L"");
}

namespace logdetail {
std::wstring widen(const char* s)
{
    return QString::fromUtf8(s ? s : "").toStdWString();
}
} // namespace logdetail
