/*
 * Collects the helpers shared across the client: paths and file operations, companion processes,
 * versions, text conversion, style sheets, the desktop policy and the screen tint. Much of it
 * rests on appDir(), which anchors program paths, limits process control to this installation and
 * decides what isInAppDir() accepts. Platform-specific work is handed to the platform namespace.
 * The functions keep almost no state; the folder override is the one value held here between
 * calls.
 */
#include "Utils/Utils.h"

#include "Utils/GammaRamp.h"
#include "log/Logger.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

QString& appDirOverride()
{
    // A function-local static exists from its first use, so appDir() does not depend on the
    // initialisation order of globals. Empty means no override.
    static QString dir;
    return dir;
}

// This run's open log files must survive a clean-up of their folder: on Linux
// an open file could be unlinked and the rest of the run's lines would be lost.
QStringList openLogFiles()
{
    QStringList files;
    for (const std::wstring& path : {netLogFilePath(), echoLogFilePath()}) {
        if (path.empty())
            continue;
        // The canonical path is empty for a file that does not exist, so such a log is left out.
        // Links are resolved, which makes the comparison in removeDirRecursive() work whichever
        // way the folder was reached.
        const QString canonical = QFileInfo(QString::fromStdWString(path)).canonicalFilePath();
        if (!canonical.isEmpty())
            files << canonical;
    }
    return files;
}

bool removeDirRecursive(const QString& dir, const QStringList& keep)
{
    QDir folder(dir);
    // Hidden entries are not listed and therefore stay; System lists the
    // dangling symbolic links, which are removed as links like any other.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs | QDir::System);
    for (const QFileInfo& entry : entries) {
        // This test has to come first: isDir() follows links, so a link to a folder would
        // otherwise be descended into and the contents of its target deleted.
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());  // the link, never its target
        } else if (entry.isDir()) {
            removeDirRecursive(entry.absoluteFilePath(), keep);
        } else if (!keep.contains(entry.canonicalFilePath())) {
            QFile::remove(entry.absoluteFilePath());
        }
    }
    // The result is that of the last step alone. rmdir refuses a folder that still holds
    // something, so a kept log or a hidden entry makes this false although the other files are
    // gone.
    return QDir().rmdir(dir);
}

} // namespace

namespace Utils {

// ---- Paths and files -----------------------------------------------------

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    // applicationDirPath() needs an application object; before one exists, the folder is taken
    // from the path of the running program.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(platform::currentProgramPath()).absolutePath();
}

#ifdef KOBALU_TEST_HOOKS
void setAppDirOverride(const QString& dir)
{
    // cleanPath() drops a trailing slash, so callers can append "/..." to appDir(). An empty dir
    // removes the override.
    QString clean = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
    appDirOverride() = clean;
}
#endif

QString programPath(const QString& program)
{
    return appDir() + QLatin1Char('/') + platform::programFileName(program);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool isInAppDir(const QString& path)
{
    const QString folder = QFileInfo(appDir()).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    // The added slash keeps "/opt/app2/x" from matching the folder "/opt/app". The folder itself
    // does not count as inside, and neither does a path that does not exist, since its canonical
    // form is empty.
    return !folder.isEmpty() && target.startsWith(folder + QLatin1Char('/'));
}

bool makePath(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    return QDir().mkpath(dir);
}

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

bool removeDir(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    const QFileInfo info(dir);
    // A folder that is already gone counts as success. exists() follows links, so a dangling link
    // needs the second test to reach its removal below.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink())
        return QFile::remove(info.absoluteFilePath());
    return removeDirRecursive(info.absoluteFilePath(), openLogFiles());
}

bool copyFileOverwrite(const QString& source, QString target, bool overwrite)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Has to precede the removal below, which would otherwise delete the source itself.
    if (source == target)
        return true;
    if (!QFileInfo::exists(source))
        return false;
    if (QFileInfo::exists(target) && overwrite)
        QFile::remove(target);
    // QFile::copy() never replaces a file, so an existing target makes this return false unless it
    // was removed above.
    return QFile::copy(source, target);
}

bool copyFileWithStamp(const QString& source, QString target, bool removeExisting, QString& outPath)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == target)
        return true;
    if (!QFileInfo::exists(source))
        return false;
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists()) {
        outPath = target;
        return QFile::copy(source, target);
    }
    if (removeExisting)
        QFile::remove(target);
    // The stamp goes in front of the file name: "/d/a.png" copied at second 1000 becomes
    // "/d/1000a.png". outPath is set before the copy, so it is filled even when the copy fails.
    outPath = targetInfo.absolutePath() + QLatin1Char('/')
              + QString::number(QDateTime::currentSecsSinceEpoch()) + targetInfo.fileName();
    return QFile::copy(source, outPath);
}

// ---- Companion processes -------------------------------------------------

// Another installation, or another session of this user, may run programs of
// the same names: only those started from this application folder are ours.
bool isProcessRunning(const QString& imageName)
{
    return platform::ProcessControl::instance().isRunning(imageName, appDir());
}

void killProcess(const QString& imageName)
{
    platform::ProcessControl::instance().kill(imageName, platform::ProcessControl::killWaitMs, appDir());
}

void killChildPrograms()
{
    for (const char* program : {"Pagora", "Perivo", "Cinaro", "Updater"}) {
        const QString image = platform::programFileName(QLatin1String(program));
        if (isProcessRunning(image))
            killProcess(image);
    }
}

// ---- Version -------------------------------------------------------------

QString getVersion()
{
    const std::array<int, 4> v = platform::fileVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const qlonglong x = left.value(i).trimmed().toLongLong();
        const qlonglong y = right.value(i).trimmed().toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int versionToInt(const QString& version)
{
    const int first = version.indexOf(QLatin1Char('.'));
    const int last = version.lastIndexOf(QLatin1Char('.'));
    QString digits;
    if (first < 0) {
        digits = version;
    } else {
        const QString middle = first < last ? version.mid(first + 1, last - first - 1) : QString();
        const int split = middle.indexOf(QLatin1Char('.'));
        const QString second = split < 0 ? middle : middle.left(split);
        const QString third = split < 0 ? QString() : middle.mid(split + 1);
        digits = version.left(first) + second + third + version.mid(last + 1);
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    // Text that is not a plain number, such as the "123.45" left from five parts, and a number too
    // large for int both give 0.
    return ok ? value : 0;
}

// ---- Text conversion and URL encoding ------------------------------------

std::string urlEncode(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // In the worst case each byte turns into three characters.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0xE4 would be negative and c >> 4 would index
        // before the table. As unsigned it gives "%E4".
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            // A plus sign for a blank is the form encoding, so the result suits query strings and
            // form bodies, not path segments.
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string toStdString(const QByteArray& bytes)
{
    // The round trip replaces invalid sequences, so the result is valid UTF-8 whatever came in.
    return QString::fromUtf8(bytes).toUtf8().toStdString();
}

std::string toLocal8BitStdString(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

QString fromLocal8BitStdString(const std::string& bytes)
{
    // Passing the length keeps the conversion independent of a terminating zero.
    return QString::fromLocal8Bit(bytes.data(), int(bytes.size()));
}

std::string intToStdString(int value)
{
    return std::to_string(value);
}

int stdStringToInt(const std::string& text)
{
    errno = 0;
    // Reads the leading number only: "12ab" gives 12 and text without one gives 0. strtoll stops
    // at its own limits on overflow, so huge values end up at INT_MAX or INT_MIN below.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// ---- Style sheets --------------------------------------------------------

QString loadStyleSheets(const QString& iniPath)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    QString result;
    // Sheets are numbered from 1 without gaps, because the first missing or empty entry ends the
    // search. A listed file that cannot be opened is skipped. The order matters, since later rules
    // win over equally specific earlier ones.
    for (int i = 1;; ++i) {
        const QString sheet = settings.value(QStringLiteral("StyleSheet/%1").arg(i)).toString();
        if (sheet.isEmpty())
            break;
        QFile file(sheet);
        if (file.open(QIODevice::ReadOnly))
            result += QString::fromUtf8(file.readAll());
    }
    return result;
}

QString horizontalScrollBarStyle()
{
    // The arrow buttons have zero size, so only the handle is visible on a transparent track.
    return QStringLiteral(
        "QScrollBar:horizontal{height:10px;background:transparent;margin:0px;border:none;}"
        "QScrollBar::handle:horizontal{background:rgba(0,0,0,25%);border-radius:4px;min-width:20px;}"
        "QScrollBar::handle:horizontal:hover{background:rgba(0,0,0,50%);}"
        "QScrollBar::sub-line:horizontal{width:0px;height:0px;border:none;"
        "image:url(:/mainwindow/arrow_left);subcontrol-position:left;}"
        "QScrollBar::add-line:horizontal{width:0px;height:0px;border:none;"
        "image:url(:/mainwindow/arrow_right);subcontrol-position:right;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent;}");
}

QString verticalScrollBarStyle()
{
    return QStringLiteral(
        "QScrollBar:vertical{width:10px;background:transparent;margin:0px;border:none;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,25%);border-radius:4px;min-height:20px;}"
        "QScrollBar::handle:vertical:hover{background:rgba(0,0,0,50%);}"
        "QScrollBar::sub-line:vertical{width:0px;height:0px;border:none;"
        "image:url(:/mainwindow/arrow_top);subcontrol-position:top;}"
        "QScrollBar::add-line:vertical{width:0px;height:0px;border:none;"
        "image:url(:/mainwindow/arrow_bottom);subcontrol-position:bottom;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}");
}

// ---- The no-games lock's desktop policy ----------------------------------

namespace {
QString restrictRunKey()
{
    // Relies on explorerPolicyKey ending in a backslash.
    return explorerPolicyKey + QStringLiteral("RestrictRun\\");
}
// The one program the desktop may still start: the client, by its file name in lower case.
QString allowedProgram()
{
    return platform::programFileName(QStringLiteral("kobalu.exe")).toLower();
}
} // namespace

void setRestrictRun()
{
    // The switch goes under the Explorer key and the list of permitted programs under its subkey,
    // with the file name as both value name and data. The broadcast comes last, so that whoever
    // reacts to it finds both in place.
    platform::PolicyStore& store = platform::PolicyStore::instance();
    store.setValue(explorerPolicyKey, QStringLiteral("RestrictRun"), quint32(1));
    store.setValue(restrictRunKey(), allowedProgram(), allowedProgram());
    store.broadcastSettingChange();
}

void removeRestrictRun()
{
    // Has to name the same keys and values as setRestrictRun(), or part of the lock would remain.
    platform::PolicyStore& store = platform::PolicyStore::instance();
    store.removeValue(explorerPolicyKey, QStringLiteral("RestrictRun"));
    store.removeKey(restrictRunKey());
    store.removeValue(restrictRunKey(), allowedProgram());
    store.broadcastSettingChange();
}

// ---- Other ---------------------------------------------------------------

int setEyeCare(bool on)
{
    GammaRamp ramp;
    // Entry i of a channel is i * (level + 128). At 128 the last entry is 255 * 256 = 65280; blue
    // at 50 gets 255 * 178 = 45390, about 70 percent of that, which warms the picture.
    if (on)
        ramp.setColor(nullptr, 128, 128, 50);
    else
        ramp.setBrightness(nullptr, 128);
    // GammaRamp has no destructor that would free the backend. The result is 0 when loading had
    // failed; whether the ramp was accepted is not part of it.
    return ramp.unload();
}

void waitMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Keeps the interface alive by polling without sleeping, so it occupies a processor core for
    // the whole time. Slots can run in here and call back into the caller, and a slow one can
    // stretch the wait beyond ms. Zero or less returns at once.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace Utils
