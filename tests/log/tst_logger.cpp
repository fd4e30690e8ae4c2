/*
 * Logs lines through the logger's own calls, then compares the log files with expected text, byte
 * for byte or line by line. Before a test function or data row runs, init() gives the logger a new
 * temporary folder and a fixed clock, so file names and time columns are known in advance;
 * cleanup() undoes this. Expected columns come from lineColumns(), and readLog() flushes the
 * logger before it reads. Two tests swap standard error for a file or a pipe, and put it back
 * before they check what came out, because descriptor 2 belongs to the whole process.
 */
#include "Logger.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Standard error is redirected to a file to read the logger's debugger output,
// and the line's ids are compared with the system's own.
#include <fcntl.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// Month, day, hour, minute and second are all below ten, so they show up missing zero padding: the
// columns must read 03-05 09:04:02 and the file name 2024_03_05_09_04_02. The milliseconds default
// to 7 because they are written without padding, as ".7".
LogTime fixedTime(unsigned ms = 7)
{
    LogTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 9;
    t.minute = 4;
    t.second = 2;
    t.millisecond = ms;
    return t;
}

// Text longer than the width comes back whole, since leftJustified() does not cut unless told to.
// The logger has to do the same: a column that is too long pushes the later ones to the right.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '));
}

// The general columns of a line written by this thread at fixedTime().
QString lineColumns(const QString& level, const QString& function, const QString& file, unsigned ms = 7)
{
    // The module is looked up by the address of a logger function, so the expected name is that of
    // the program or library the logger is linked into.
    const QString module = QStringLiteral("[#%1#]").arg(platform::moduleFileNameOf(reinterpret_cast<const void*>(&flushLogFiles)));
    const QString ids = QStringLiteral("[%1, %2]").arg(::getpid()).arg(::gettid());
    const QString time = QStringLiteral("[03-05 09:04:02.%1]").arg(ms);
    // With the blanks between them, columns that fit take 20+1+14+1+24+1+8+1+48+1+32 = 151
    // characters, and the level starts at offset 61. scopeTraceAndLogOut() cuts lines at that
    // offset, so a changed width must be carried over there.
    return pad(module, 20) + ' ' + pad(ids, 14) + ' ' + pad(time, 24) + ' ' + pad(level, 8) + ' ' + pad(function, 48)
           + ' ' + pad(file, 32);
}

// The flush comes first because the logger may still hold lines in its buffer. A file that cannot
// be opened gives an empty array, which then fails the caller's comparison.
QByteArray readBytes(const std::wstring& path)
{
    flushLogFiles();
    QFile f(QString::fromStdWString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString readLog(const std::wstring& path)
{
    const QByteArray bytes = readBytes(path);
    // The file holds two bytes per UTF-16 unit, so the length is halved. A character outside the
    // basic plane counts as two units here, as it does in QString::size().
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row when a
// function has a matching _data slot. A row therefore starts with an empty folder and may expect
// the counter in the file name to be 0.
class tst_Logger : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineBytes();
    void columns_data();
    void columns();
    void shortNames_data();
    void shortNames();
    void qualifiedNames_data();
    void qualifiedNames();
    void wideFormats_data();
    void wideFormats();
    void simpleFormatsMatchGeneralFormatter_data();
    void simpleFormatsMatchGeneralFormatter();
    void milliseconds_data();
    void milliseconds();
    void longMessageDropsOnlyTheMessage();
    void overlongColumnsDropTheLine();
    void rawAndEchoLines();
    void scopeTraceAndLogOut();
    void sameSecondGetsNextCounter();
    void updaterFolder();
    void openFailureStillReachesDebugOutput();
    void manyThreadsWholeLines();
    void bufferHoldsWholeLines();
    void callSiteNames_data();
    void callSiteNames();
    void debuggerOutputNeverWaitsForItsReader();

private:
    // Held by pointer because the folder is removed by the destructor of QTemporaryDir, and each
    // test needs a new one.
    QTemporaryDir* m_dir = nullptr;
};

void tst_Logger::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    setLogBaseDir(m_dir->path());
    setLogClock([] { return fixedTime(); });
    setLogVariant(LogVariant::Client);
    // After a reset the next logged line opens a new file, so this comes last, once the folder,
    // clock and variant are set.
    resetLogFiles();
}

void tst_Logger::cleanup()
{
    // The files are reset while their folder still exists; deleting m_dir below removes it with
    // its contents.
    resetLogFiles();
    setLogClock({});
    delete m_dir;
    m_dir = nullptr;
}

void tst_Logger::lineBytes()
{
    logPrint(1, L"NetWorkLayer\\NetWork", L"NetWorkManager::on_net_request_activated", 88, L"%s : begin",
             L"登录");
    const std::wstring path = netLogFilePath();
    QCOMPARE(QString::fromStdWString(path),
             m_dir->path() + "/LogFile/NetRequest/2024_03_05_09_04_02_net_0.log");

    const QString expected = lineColumns("[I]", "NetWorkManager::on_net_request_activated", "NetWork:88")
                             + QStringLiteral(" [登录 : begin]\n");
    // utf16() gives the units in the machine's own byte order, so the comparison with the
    // little-endian file holds on a little-endian machine. The size leaves out the closing zero,
    // which the log must not contain either.
    QByteArray want(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2);
    QCOMPARE(readBytes(path), want);  // UTF-16LE, no byte-order mark, bare LF
}

void tst_Logger::columns_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("functionColumn");
    QTest::addColumn<QString>("fileColumn");

    // The path is cut after its last separator, while an extension stays:
    // "BusinessLogicLayer\BusinessLogicManager" gives "BusinessLogicManager:42" and
    // "/src/clientapp/Utils/Utils.cpp" gives "Utils.cpp:42".
    QTest::newRow("backslash path") << 1 << "BusinessLogicLayer\\BusinessLogicManager"
                                    << "BusinessLogicManager::onLogin"
                                    << "[I]" << "BusinessLogicManager::onLogin" << "BusinessLogicManager:42";
    QTest::newRow("forward slashes") << 3 << "/src/clientapp/Utils/Utils.cpp" << "Utils::appDir"
                                     << "[E]" << "Utils::appDir" << "Utils.cpp:42";
    // Both kinds of slash count, and the later one decides: in "a/b\c/d.cpp" the cut falls after
    // "c/". The function name is shortened to its last two parts as well.
    QTest::newRow("mixed, last wins") << 0 << "a/b\\c/d.cpp" << "ns::A::B::run"
                                      << "[T]" << "B::run" << "d.cpp:42";
    QTest::newRow("bare name") << 2 << "Application" << "main" << "[W]" << "main" << "Application:42";
    // With nothing after the last separator a cut would leave an empty name, so the whole text is
    // kept.
    QTest::newRow("ends with separator") << 4 << "Dump\\" << "f" << "[F]" << "f" << "Dump\\:42";
    QTest::newRow("in") << 5 << "x\\y.cpp" << "A::B" << "[IN]" << "A::B" << "y.cpp:42";
    // Level 6 marks the end of a scope and carries no line number, although 42 is passed in for
    // this row too.
    QTest::newRow("out without line") << 6 << "x\\y.cpp" << "A::B" << "[OUT]" << "A::B" << "y.cpp";
    // An unknown level still gives a line. Its tag is empty, so the column is eight blanks and the
    // later columns keep their places.
    QTest::newRow("unknown level") << 9 << "y.cpp" << "A::B" << "" << "A::B" << "y.cpp:42";
    // "ffff...:42" has 43 characters, more than the 32 of its column. It must come out uncut,
    // followed directly by " [m]".
    QTest::newRow("wide file column") << 1 << QString(40, 'f') << "f" << "[I]" << "f" << QString(40, 'f') + ":42";
}

void tst_Logger::columns()
{
    QFETCH(int, level);
    QFETCH(QString, file);
    QFETCH(QString, function);
    QFETCH(QString, tag);
    QFETCH(QString, functionColumn);
    QFETCH(QString, fileColumn);

    logPrint(level, W(file), W(function), 42, L"m");
    QCOMPARE(readLog(netLogFilePath()), lineColumns(tag, functionColumn, fileColumn) + " [m]\n");
}

void tst_Logger::shortNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Names keep their last two parts. A leading "::" does not count as a part, so "::A::B" gives
    // "A::B", and names with fewer than two full parts, such as "a::" or "::", come back
    // unchanged.
    QTest::newRow("three parts") << "A::B::C" << "B::C";
    QTest::newRow("four parts") << "ns::A::B::C" << "B::C";
    QTest::newRow("two parts") << "Application::run" << "Application::run";
    QTest::newRow("no scope") << "main" << "main";
    QTest::newRow("leading scope") << "::A::B" << "A::B";
    QTest::newRow("trailing scope") << "a::" << "a::";
    QTest::newRow("only scope") << "::" << "::";
    QTest::newRow("empty") << "" << "";
}

void tst_Logger::shortNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdWString(shortFunctionName(W(name))), expected);
}

void tst_Logger::qualifiedNames_data()
{
    QTest::addColumn<QString>("pretty");
    QTest::addColumn<QString>("expected");
    // The input has the form of __PRETTY_FUNCTION__. The return type, the argument list and
    // whatever follows it go, while all scopes stay; cutting down to two parts is left to
    // shortFunctionName().
    QTest::newRow("method") << "int Application::run(int&, char**)" << "Application::run";
    QTest::newRow("const") << "QString Foo::Bar::name() const" << "Foo::Bar::name";
    QTest::newRow("constructor") << "Bridge::Bridge(QObject*)" << "Bridge::Bridge";
    // Blanks and angle brackets occur in the return type, the arguments and the "[with ...]" tail,
    // so a plain cut at the first blank or bracket would not find the name.
    QTest::newRow("template") << "std::vector<int> ns::X<T>::get(const std::map<int, int>&) [with T = int]"
                              << "ns::X<T>::get";
    QTest::newRow("free") << "void waitMs(int)" << "waitMs";
}

void tst_Logger::qualifiedNames()
{
    QFETCH(QString, pretty);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdWString(qualifiedFunctionName(pretty.toUtf8().constData())), expected);
}

void tst_Logger::wideFormats_data()
{
    // A row holds only a number, because the arguments differ in count and type and cannot be kept
    // in a table. The switch in wideFormats() makes the matching call, so a new row needs a new
    // case there.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("%s wide") << 0 << QStringLiteral("对方已退出连麦[close_mic]");
    QTest::newRow("%ls %hs %%") << 1 << QStringLiteral("wide narrow 100%");
    QTest::newRow("width and number") << 2 << QStringLiteral("   ab|-7|x");
    QTest::newRow("%c wide") << 3 << QStringLiteral("[好]");
}

void tst_Logger::wideFormats()
{
    QFETCH(int, row);
    QFETCH(QString, message);
    switch (row) {
    // A bare %s takes a wide string here, unlike in the standard wide printf functions, where it
    // means a narrow one. Narrow text has to be asked for with %hs, as in the next case.
    case 0: logPrint(1, L"f", L"g", 1, L"%s[%s]", L"对方已退出连麦", L"close_mic"); break;
    case 1: logPrint(1, L"f", L"g", 1, L"%ls %hs 100%%", L"wide", "narrow"); break;
    // "%5s" pads "ab" on the left with three blanks, and "%-1s" asks for less width than "x"
    // already fills, which gives "   ab|-7|x".
    case 2: logPrint(1, L"f", L"g", 1, L"%5s|%d|%-1s", L"ab", -7, L"x"); break;
    case 3: logPrint(1, L"f", L"g", 1, L"[%c]", L'好'); break;
    }
    QCOMPARE(readLog(netLogFilePath()), lineColumns("[I]", "g", "f:1") + " [" + message + "]\n");
}

// Formats that only paste strings and whole numbers take a shortcut past
// vswprintf. Each row logs the same arguments twice: with the plain format,
// then with positional conversions ("%1$s"), which only vswprintf handles.
// Both lines must be the same, including the line-size rules.
void tst_Logger::simpleFormatsMatchGeneralFormatter_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("kept");  // whether the message stays on the line
    QTest::newRow("empty string") << 0 << true;
    QTest::newRow("percent signs") << 1 << true;
    QTest::newRow("numbers") << 2 << true;
    QTest::newRow("%ls and %s") << 3 << true;
    QTest::newRow("outside the BMP, invalid") << 4 << true;
    QTest::newRow("null string") << 5 << true;
    QTest::newRow("number just fits") << 6 << true;
    QTest::newRow("number one over") << 7 << false;
    QTest::newRow("%% just fits") << 8 << true;
    QTest::newRow("%% one over") << 9 << false;
    QTest::newRow("literal one over") << 10 << false;
}

void tst_Logger::simpleFormatsMatchGeneralFormatter()
{
    QFETCH(int, row);
    QFETCH(bool, kept);
    const QString head = lineColumns("[I]", "g", "f:1") + " [";
    // The line takes the head, the message, "]" and the line feed, and may have at most 0xE000 - 1
    // = 57,343 units. That leaves 57,341 minus the head for the message.
    const size_t most = 0xE000 - 3 - size_t(head.size());  // longest message that fits
    const std::wstring shorter(most - 2, L'a');
    const std::wstring shortest(most - 1, L'b');
    const std::wstring longest(most, L'c');
    // A typed variable is needed because the lambda deduces its argument types: a bare nullptr
    // would arrive as std::nullptr_t instead of const wchar_t*.
    const wchar_t* const nullString = nullptr;
    auto both = [](const wchar_t* simple, const wchar_t* positional, auto... args) {
        logPrint(1, L"f", L"g", 1, simple, args...);
        logPrint(1, L"f", L"g", 1, positional, args...);
    };
    switch (row) {
    // The "|" after the empty string keeps the message from being empty. Without it a kept message
    // would look just like a dropped one in the last check.
    case 0: both(L"%s|", L"%1$s|", L""); break;
    case 1: both(L"100%% %s%%", L"100%% %1$s%%", L"x"); break;
    case 2:
        // The first number is the smallest int. Its positive counterpart does not fit an int, so a
        // conversion that simply negates the value would go wrong on it.
        both(L"%d|%d|%d|%d|%d", L"%1$d|%2$d|%3$d|%4$d|%5$d", int(0x80000000u), 0x7FFFFFFF, 0, -1, 42);
        break;
    case 3: both(L"%ls-%s", L"%1$ls-%2$s", L"wide", L"宽"); break;
    // The text mixes a character above 0xFFFF, a lone surrogate and a value beyond the Unicode
    // range. No fixed result is expected, only that both ways of formatting write the same.
    case 4: both(L"<%s>", L"<%1$s>", L"\U0001F600 \xD800 \x110000 好"); break;
    case 5: both(L"[%s]", L"[%1$s]", nullString); break;
    // "shorter" leaves two places: "12" fills them exactly, while "-12" in the next case needs
    // three and makes the message one too long.
    case 6: both(L"%s%d", L"%1$s%2$d", shorter.c_str(), 12); break;
    case 7: both(L"%s%d", L"%1$s%2$d", shorter.c_str(), -12); break;
    // "%%" is two characters in the format but one in the output. A size check that counted the
    // format text would drop this message, which fits exactly.
    case 8: both(L"%s%%", L"%1$s%%", shortest.c_str()); break;
    case 9: both(L"%s%%", L"%1$s%%", longest.c_str()); break;
    case 10: both(L"%s!", L"%1$s!", longest.c_str()); break;
    }
    const QStringList lines = readLog(netLogFilePath()).split('\n');
    // Two lines each end in a line feed, so the split gives a third, empty entry.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], lines[1]);
    // A dropped message leaves the brackets empty, so the line equals head + "]" exactly when
    // "kept" is false.
    QCOMPARE(lines[0] != head + "]", kept);
}

void tst_Logger::milliseconds_data()
{
    QTest::addColumn<unsigned>("ms");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("7") << 7u << ".7]";
    QTest::newRow("0") << 0u << ".0]";
    QTest::newRow("70") << 70u << ".70]";
    QTest::newRow("999") << 999u << ".999]";
}

void tst_Logger::milliseconds()
{
    QFETCH(unsigned, ms);
    QFETCH(QString, suffix);
    setLogClock([ms] { return fixedTime(ms); });
    echoLogPrint(1, L"f", L"g", 1, L"%s", L"{}");
    // Echo lines have just the time, the level and the message. "[I]" is padded to eight
    // characters and one blank follows, which makes the six blanks before the bracket.
    QCOMPARE(readLog(echoLogFilePath()), pad("[03-05 09:04:02" + suffix, 24) + " [I]      [{}]\n");
}

void tst_Logger::longMessageDropsOnlyTheMessage()
{
    const std::wstring big(60000, L'x');
    logPrint(1, L"Socket\\SslEchoWebSocket", L"A::b", 5, L"%s", big.c_str());
    logPrint(1, L"Socket\\SslEchoWebSocket", L"A::b", 6, L"next");
    // A message that just fits the 57,344-character line stays whole.
    const QString head = lineColumns("[I]", "A::b", "SslEchoWebSocket:7") + " [";
    // The 1 keeps the line below 0xE000 units and the 2 stands for "]" and the line feed. One more
    // character, as in tooMuch below, and the message is dropped while the columns stay.
    const std::wstring fits(0xE000 - 1 - head.size() - 2, L'y');
    logPrint(1, L"Socket\\SslEchoWebSocket", L"A::b", 7, L"%s", fits.c_str());
    const std::wstring tooMuch(fits.size() + 1, L'z');
    logPrint(1, L"Socket\\SslEchoWebSocket", L"A::b", 7, L"%s", tooMuch.c_str());

    const QStringList lines = readLog(netLogFilePath()).split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], lineColumns("[I]", "A::b", "SslEchoWebSocket:5") + " []");
    QCOMPARE(lines[1], lineColumns("[I]", "A::b", "SslEchoWebSocket:6") + " [next]");
    QCOMPARE(lines[2], head + QString::fromStdWString(fits) + "]");
    QCOMPARE(lines[2].size() + 1, 0xE000 - 1);
    QCOMPARE(lines[3], head + "]");
    QCOMPARE(lines[4], QString());
}

void tst_Logger::overlongColumnsDropTheLine()
{
    // The file column alone is longer than a whole line may be, so no shortened form is possible
    // and nothing is written. The ordinary call afterwards shows that the logger carries on with a
    // clean line.
    const std::wstring hugeFile(60000, L'f');
    logPrint(1, hugeFile, L"A::b", 1, L"lost");
    logPrintRaw(1, hugeFile, L"A::b", 1, L"lost");
    logPrint(1, L"f", L"A::b", 2, L"kept");
    QCOMPARE(readLog(netLogFilePath()), lineColumns("[I]", "A::b", "f:2") + " [kept]\n");
}

void tst_Logger::rawAndEchoLines()
{
    // Raw lines put the message directly after the padded file column, without blank or brackets.
    // An empty message therefore leaves the columns, with their trailing blanks, and the line
    // feed.
    logPrintRaw(1, L"BusinessLogicLayer\\BusinessLogicManager", L"BusinessLogicManager::on_comming_msg", 9, L"");
    logPrintRaw(1, L"x\\y", L"f", 3, L"%d items", 2);
    echoLogPrint(1, L"Socket\\SslEchoWebSocket", L"SslEchoWebSocket::onText", 77, L"%s",
                 L"{\"type\":\"ping\"}");

    QCOMPARE(readLog(netLogFilePath()),
             lineColumns("[I]", "BusinessLogicManager::on_comming_msg", "BusinessLogicManager:9") + "\n"
                 + lineColumns("[I]", "f", "y:3") + "2 items\n");
    QCOMPARE(QString::fromStdWString(echoLogFilePath()),
             m_dir->path() + "/LogFile/Echo/2024_03_05_09_04_02_echo_0.log");
    QCOMPARE(readLog(echoLogFilePath()), pad("[03-05 09:04:02.7]", 24) + " " + pad("[I]", 8)
                                             + " [{\"type\":\"ping\"}]\n");
}

void tst_Logger::scopeTraceAndLogOut()
{
    {
        const LogSite site(L"Application\\Application", L"Application::run");
        LogTrace trace(site, 31);
        // The inner block matters: the [OUT] line is written when trace goes out of scope, so it
        // must end before the file is read. LogOut() writes one line per list entry.
        LogOut(QStringList{"one", "two"});
    }
    const QStringList lines = readLog(netLogFilePath()).split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], lineColumns("[IN]", "Application::run", "Application:31") + " []");
    // Offset 61 is where the level column starts. The line number inside Utils is matched as any
    // number, so edits there do not break the test.
    QVERIFY2(QRegularExpression("^\\[I\\] +LogOut +Utils:\\d+ +\\[one\\]$")
                 .match(lines[1].mid(61)).hasMatch(), qPrintable(lines[1]));
    QVERIFY(lines[2].endsWith(" [two]"));
    QCOMPARE(lines[3], lineColumns("[OUT]", "Application::run", "Application") + " []");
}

void tst_Logger::sameSecondGetsNextCounter()
{
    logPrint(1, L"f", L"g", 1, L"first run");
    const std::wstring first = netLogFilePath();
    resetLogFiles();  // a second run, started within the same second
    logPrint(1, L"f", L"g", 1, L"second run");
    const std::wstring second = netLogFilePath();

    QCOMPARE(QFileInfo(QString::fromStdWString(first)).fileName(), QStringLiteral("2024_03_05_09_04_02_net_0.log"));
    QCOMPARE(QFileInfo(QString::fromStdWString(second)).fileName(), QStringLiteral("2024_03_05_09_04_02_net_1.log"));
    QVERIFY(readLog(first).endsWith(" [first run]\n"));
    QVERIFY(readLog(second).endsWith(" [second run]\n"));
    QCOMPARE(readLog(first).count('\n'), 1);

    // The name of a later try carries the time of that try. Reads: the line's
    // time column, the first name try, then the second one.
    resetLogFiles();
    // The first two readings give second 2. The name tried with the second reading, ..._02_net_0,
    // is already taken, so the next try reads the clock again, gets second 3 and counts on to 1:
    // ..._03_net_1.
    int calls = 0;
    setLogClock([&calls] {
        LogTime t = fixedTime();
        if (++calls > 2)
            t.second = 3;
        return t;
    });
    logPrint(1, L"f", L"g", 1, L"third run");
    QCOMPARE(QFileInfo(QString::fromStdWString(netLogFilePath())).fileName(),
             QStringLiteral("2024_03_05_09_04_03_net_1.log"));
}

void tst_Logger::updaterFolder()
{
    setLogVariant(LogVariant::Updater);
    logPrint(1, L"f", L"g", 1, L"update");
    // The variant is set back before the path is read: a file that is already open keeps the
    // folder it was made in.
    setLogVariant(LogVariant::Client);
    QCOMPARE(QString::fromStdWString(netLogFilePath()),
             m_dir->path() + "/LogFile/UpdateExe/2024_03_05_09_04_02_net_0.log");
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/LogFile/NetRequest"));
}

void tst_Logger::openFailureStillReachesDebugOutput()
{
    // A file in the way of the "LogFile" folder: no log file can be made.
    QFile blocker(m_dir->path() + "/LogFile");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QTemporaryDir captureDir;
    const QString capturePath = captureDir.filePath("stderr.txt");
    // A copy of descriptor 2 is kept, since dup2() closes the old target and standard error could
    // not be restored without it.
    const int saved = ::dup(2);
    const int capture = ::open(QFile::encodeName(capturePath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(saved >= 0 && capture >= 0);
    ::dup2(capture, 2);
    flushLogFiles();  // the logger looks again at where standard error goes
    logPrint(1, L"f", L"g", 1, L"%s", L"无处可写");
    const std::wstring pathWhileBlocked = netLogFilePath();
    QFile::remove(m_dir->path() + "/LogFile");  // the next line tries again
    logPrint(1, L"f", L"g", 2, L"recovered");
    // Lines still waiting must go out while descriptor 2 points at the capture file; after the
    // dup2() below they would land on the real standard error.
    flushLogFiles();
    ::dup2(saved, 2);
    ::close(saved);
    ::close(capture);

    QVERIFY(pathWhileBlocked.empty());
    QFile captured(capturePath);
    QVERIFY(captured.open(QIODevice::ReadOnly));
    const QString err = QString::fromUtf8(captured.readAll());
    QVERIFY2(err.contains(lineColumns("[I]", "g", "f:1") + QStringLiteral(" [无处可写]\n")), qPrintable(err));
    QVERIFY(err.contains(" [recovered]\n"));
    // The line logged while the folder was blocked is not written later. The file starts with the
    // first line logged after the blocker was removed.
    QCOMPARE(readLog(netLogFilePath()), lineColumns("[I]", "g", "f:2") + " [recovered]\n");
}

void tst_Logger::manyThreadsWholeLines()
{
    setLogClock({});
    constexpr int kThreads = 8;
    constexpr int kLines = 3000;
    const std::wstring filler(150, L'-');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &filler] {
            // The counter is passed both as line number and in the message. Matching the two later
            // shows that columns and text of a line come from the same call.
            for (int i = 0; i < kLines; ++i)
                logPrint(1, L"LiveAV\\PushView", L"PushView::onEvent", i, L"t%d-%d %s end", t, i, filler.c_str());
        });
    }
    for (std::thread& th : threads)
        th.join();

    const QStringList lines = readLog(netLogFilePath()).split('\n');
    QCOMPARE(lines.size(), kThreads * kLines + 1);
    QVERIFY(lines.last().isEmpty());
    // The thread number is matched as a single digit, so kThreads can grow to ten before the
    // pattern has to change.
    const QRegularExpression shape(QStringLiteral(
        "^\\[#.+#\\] +\\[\\d+, \\d+\\] +\\[\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+\\] +\\[I\\] +PushView::onEvent +"
        "PushView:(\\d+) +\\[t(\\d)-(\\d+) -{150} end\\]$"));
    QSet<QString> seen;
    for (int i = 0; i < lines.size() - 1; ++i) {
        const QRegularExpressionMatch m = shape.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("line %1: %2").arg(i).arg(lines[i].left(300))));
        QCOMPARE(m.captured(1), m.captured(3));
        seen.insert(m.captured(2) + '-' + m.captured(3));
    }
    // The set removes duplicates, so 8 * 3000 = 24,000 different entries mean that no line was
    // lost or written twice. The order between threads is not checked.
    QCOMPARE(seen.size(), kThreads * kLines);
}

void tst_Logger::bufferHoldsWholeLines()
{
    // Enough lines to spill the buffer a few times without a flush: whatever
    // has reached the file by then ends at a line end.
    const std::wstring filler(333, L'y');
    for (int i = 0; i < 500; ++i)
        logPrint(1, L"f", L"g", i, L"%s", filler.c_str());
    // The file is opened directly because readLog() would flush first. A line here has about 488
    // characters, or 976 bytes, so 500 of them make some 488,000 bytes.
    QFile f(QString::fromStdWString(netLogFilePath()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray early = f.readAll();
    QVERIFY(early.size() > 0);
    // The length is given because the text contains zero bytes; without it the array would end at
    // the first one. The four bytes are "]" and a line feed in UTF-16LE.
    QVERIFY(early.endsWith(QByteArray("]\0\n\0", 4)));
    QCOMPARE(readLog(netLogFilePath()).count('\n'), 500);
}

void tst_Logger::callSiteNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("pretty");
    QTest::addColumn<QString>("columns");
    QTest::newRow("member") << QByteArray("/src/clientapp/Login/UILogin.cpp")
                            << QByteArray("void UILoginModule::on_btn_login_clicked()")
                            << lineColumns("[I]", "UILoginModule::on_btn_login_clicked", "UILogin.cpp:12");
    QTest::newRow("nested, const") << QByteArray("a\\b.cpp") << QByteArray("int ns::Outer::Inner::run(char**) const")
                                   << lineColumns("[I]", "Inner::run", "b.cpp:12");
    QTest::newRow("path ends in a separator") << QByteArray("dir/") << QByteArray("void f()")
                                              << lineColumns("[I]", "f", "dir/:12");
}

// The names the macros work out once per call site give the columns that
// names passed on every call give.
void tst_Logger::callSiteNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, pretty);
    QFETCH(QString, columns);
    // Here the site is built from narrow text, as __FILE__ and __PRETTY_FUNCTION__ supply it, and
    // does the converting and cutting itself.
    const LogSite site(file.constData(), pretty.constData());
    logPrint(1, site, 12, L"%s", L"once");
    logPrint(1, site.file, site.function, 12, L"%s", L"per call");
    QCOMPARE(readLog(netLogFilePath()), columns + " [once]\n" + columns + " [per call]\n");
}

// Standard error into a pipe that nobody reads while the client logs: the
// logging goes on (it would hang here if it waited for the reader), lines
// beyond what can be held are left out with a note, and the file keeps all.
void tst_Logger::debuggerOutputNeverWaitsForItsReader()
{
    setLogClock({});
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const int saved = ::dup(2);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    // The flush makes the logger look again at where standard error goes. The write end was closed
    // above, so descriptor 2 is now the one way into the pipe.
    flushLogFiles();

    constexpr int kLines = 8000;  // several times what the pipe and the held lines take
    const std::wstring filler(200, L'z');
    for (int i = 0; i < kLines; ++i)
        logPrint(1, L"f", L"g", i, L"%d %s", i, filler.c_str());

    QByteArray read;
    // The reader starts only after all lines are logged, but before the flush, so that held lines
    // have somewhere to go. "::read" needs its colons because the array is also called read.
    std::thread reader([&read, fd = ends[0]] {
        char chunk[65536];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            read.append(chunk, int(n));
    });
    flushLogFiles();
    ::dup2(saved, 2);
    ::close(saved);
    // Restoring descriptor 2 closed the last write end, so ::read() returns 0 and the loop ends.
    // The array may be touched by this thread only after the join.
    reader.join();
    ::close(ends[0]);

    const QStringList lines = QString::fromUtf8(read).split('\n');
    QVERIFY(lines.last().isEmpty());
    const QRegularExpression leftOutNote(QStringLiteral("^\\[(\\d+) lines left out: .*\\]$"));
    const QRegularExpression whole(QStringLiteral("^\\[#.+ \\[(\\d+) z{200}\\]$"));
    int shown = 0, leftOut = 0, last = -1;
    for (int i = 0; i < lines.size() - 1; ++i) {
        // A note stands in the place of the lines it counts, so its number is added up and the
        // order check goes on with the next whole line.
        const QRegularExpressionMatch note = leftOutNote.match(lines[i]);
        if (note.hasMatch()) {
            leftOut += note.captured(1).toInt();
            continue;
        }
        const QRegularExpressionMatch m = whole.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i].left(300)));
        QVERIFY(m.captured(1).toInt() > last);  // in order
        last = m.captured(1).toInt();
        ++shown;
    }
    // Without this check the test could pass on a pipe large enough to hold everything, and would
    // show nothing about left-out lines.
    QVERIFY(leftOut > 0);
    QCOMPARE(shown + leftOut, kLines);
    QCOMPARE(readLog(netLogFilePath()).count('\n'), kLines);
}

// No display is needed, as this main creates a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
