/*
 * Runs the general helpers and the image compressor on real files in temporary folders and
 * compares results, files left behind and output arguments. Process control and gamma are replaced
 * by recorders that are installed around the calls under test and withdrawn with a null instance,
 * while one test starts real helper processes. The app dir, the log folder and the installed
 * instances are shared by the whole process, so a test that changes one sets it back before it
 * ends. Table-driven tests take their rows from the function of the same name ending in _data.
 */
#include "Utils/ImageCompressor.h"
#include "Utils/Md5Helper.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

#include "ChildPrograms.h"
#include "Platform.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Succeeds only if every byte was accepted. Opening for writing empties an existing file first,
// and the file is closed when f goes out of scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Flushes the logger first, because some of the files read here are logs it still holds open. A
// file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path)
{
    flushLogFiles();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A photo-like picture: gradients and shapes, so re-encoding has work to do.
QImage fixtureImage(QImage::Format format)
{
    QImage image(320, 240, format);
    // The values wrap at 256, so x = 20 and y = 13 give a blue of 260 % 256 = 4, which makes a
    // busy pattern. The alpha of 200 survives only in a format with an alpha channel; in RGB32 the
    // pixels are opaque.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256, 200));
    QPainter p(&image);
    p.setBrush(Qt::red);
    p.drawEllipse(40, 40, 100, 80);
    return image;
}

// Stands in for the system's process list: a test fills running, and calls and folders then grow
// by one entry per request, so equal indexes belong together.
class RecordingProcessControl : public platform::ProcessControl {
public:
    QStringList calls;
    QStringList running;
    QStringList folders;  // the folder of each call
    QList<qint64> find(const QString& imageName, const QString& folder) override
    {
        calls << "find " + imageName;
        folders << folder;
        // One made-up process id is enough to say that the program runs; an empty list says that
        // it does not.
        return running.contains(imageName) ? QList<qint64>{4242} : QList<qint64>{};
    }
    bool kill(const QString& imageName, int, const QString& folder) override
    {
        // Only noted: no process is touched, and the name stays in running, so a later find would
        // still report it.
        calls << "kill " + imageName;
        folders << folder;
        return true;
    }
};

// Stands in for the display: it keeps each table in the order of the calls and tracks whether the
// backend is loaded.
class RecordingGamma : public platform::GammaBackend {
public:
    bool loaded = false;
    QList<platform::GammaTable> tables;
    bool load() override { return loaded = true; }
    bool unload() override
    {
        // Answers with the state before the call, so unloading twice reports false the second
        // time.
        const bool was = loaded;
        loaded = false;
        return was;
    }
    bool isLoaded() const override { return loaded; }
    bool setRamp(const platform::GammaTable& table) override
    {
        tables << table;
        return true;
    }
};

} // namespace

class tst_Utils : public QObject {
    Q_OBJECT

private slots:
    void urlEncode_data();
    void urlEncode();
    void versionToInt_data();
    void versionToInt();
    void versionText();
    void stdStringToInt_data();
    void stdStringToInt();
    void copyFileWithStamp_data();
    void copyFileWithStamp();
    void copyFileEdges();
    void removeDirKeepsOpenLogAndLinkTargets();
    void removeDirEdges();
    void compressImage_data();
    void compressImage();
    void compressImageFailures();
    void compressInBackgroundKeepsEventsFlowing();
    void imageType_data();
    void imageType();
    void fileName_data();
    void fileName();
    void fileSizeKB();
    void md5_data();
    void md5();
    void loadStyleSheets();
    void killChildPrograms_data();
    void killChildPrograms();
    void companionsOfThisInstallationOnly();
    void eyeCare();
    void waitMsProcessesEvents();
};

void tst_Utils::urlEncode_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // Letters, digits and the four marks - _ . ~ pass through as they are.
    QTest::newRow("kept") << QByteArray("AZaz09-_.~") << QByteArray("AZaz09-_.~");
    // A blank becomes a plus sign, not %20.
    QTest::newRow("blank and ampersand") << QByteArray("a b&c") << QByteArray("a+b%26c");
    // Encoding works on bytes, not characters: one é is two bytes in UTF-8 and so gives two
    // escapes.
    QTest::newRow("utf-8 bytes") << QString::fromUtf8("é").toUtf8() << QByteArray("%C3%A9");
    QTest::newRow("reserved") << QByteArray("{\"k\":\"v/=?\"}") << QByteArray("%7B%22k%22%3A%22v%2F%3D%3F%22%7D");
    // The length is given because the data starts with a zero byte, where the constructor would
    // otherwise stop and leave an empty array.
    QTest::newRow("control and high") << QByteArray("\x00\x7f\xff", 3) << QByteArray("%00%7F%FF");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_Utils::urlEncode()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(QByteArray::fromStdString(Utils::urlEncode(in.toStdString())), out);
}

void tst_Utils::versionToInt_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("value");
    QTest::newRow("1.0.0.6") << "1.0.0.6" << 1006;
    QTest::newRow("1.10.0.6") << "1.10.0.6" << 11006;
    QTest::newRow("1.2.0.16") << "1.2.0.16" << 12016;
    // Joined, this is 2147483647, the largest 32-bit int. The next row is one higher, no longer
    // fits and gives 0, the same answer as for text that is no number.
    QTest::newRow("largest") << "2147.483.64.7" << 2147483647;
    QTest::newRow("one past") << "2147.483.64.8" << 0;
    QTest::newRow("10.20.300.4000") << "10.20.300.4000" << 0;
    QTest::newRow("letters") << "1.a.0.1" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no dots") << "17" << 17;
}

void tst_Utils::versionToInt()
{
    QFETCH(QString, version);
    QFETCH(int, value);
    QCOMPARE(Utils::versionToInt(version), value);
}

void tst_Utils::versionText()
{
    const std::array<int, 4> v = platform::fileVersion();
    const QString text = Utils::getVersion();
    QCOMPARE(text, QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
    // Zero is what a failed conversion returns, so the program's own version must stay within the
    // range of an int once its digits are joined.
    QVERIFY(Utils::versionToInt(text) > 0);
}

void tst_Utils::stdStringToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42abc" gives 42.
    QTest::newRow("leading number") << QByteArray("  42abc") << 42;
    QTest::newRow("negative") << QByteArray("-7") << -7;
    QTest::newRow("plus") << QByteArray("+3") << 3;
    QTest::newRow("not a number") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_Utils::stdStringToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(Utils::stdStringToInt(text.toStdString()), value);
    // The way back starts from the number, not the text, so it yields "42" for the first row.
    QCOMPARE(Utils::intToStdString(value), std::to_string(value));
}

void tst_Utils::copyFileWithStamp_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("removeExisting");
    QTest::newRow("free target") << false << false;
    QTest::newRow("taken target kept") << true << false;
    QTest::newRow("taken target removed") << true << true;
}

void tst_Utils::copyFileWithStamp()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, removeExisting);
    QTemporaryDir dir;
    const QString source = dir.filePath("src.txt");
    QVERIFY(writeFile(source, "new"));
    QVERIFY(QDir(dir.path()).mkdir("out"));
    const QString target = dir.filePath("out/pic.png");
    if (targetExists)
        QVERIFY(writeFile(target, "old"));

    QString out;
    // The stamp is in whole seconds and the clock may move on during the copy, so the test
    // brackets it with a reading before and one after.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The caller's separators are turned into "/".
    QVERIFY(Utils::copyFileWithStamp(source, QString(target).replace('/', '\\'), removeExisting, out));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    if (!targetExists) {
        QCOMPARE(out, target);
    } else {
        // A taken name gets the time put in front within the same folder, for example
        // 1700000000pic.png.
        QCOMPARE(QFileInfo(out).absolutePath(), dir.filePath("out"));
        const QString name = QFileInfo(out).fileName();
        QVERIFY2(name.endsWith("pic.png"), qPrintable(out));
        // Cutting the 7 characters of "pic.png" off the end leaves only the digits of the stamp.
        const qint64 stamp = name.chopped(int(strlen("pic.png"))).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
        // Removing the old file does not free its name for the copy: the new file is stamped in
        // both cases, and the flag only decides whether the old one remains.
        QCOMPARE(QFileInfo::exists(target), !removeExisting);
        if (!removeExisting)
            QCOMPARE(readFile(target), QByteArray("old"));
    }
    QCOMPARE(readFile(out), QByteArray("new"));
}

void tst_Utils::copyFileEdges()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.txt");
    const QString target = dir.filePath("b.txt");
    QVERIFY(writeFile(source, "A"));
    QVERIFY(writeFile(target, "B"));

    // A marker value: neither the failed copy nor the copy of a file onto itself may write to out.
    // The second still counts as success, so a caller cannot rely on out being filled whenever the
    // result is true.
    QString out = "untouched";
    QVERIFY(!Utils::copyFileWithStamp(dir.filePath("missing"), target, false, out));
    QVERIFY(Utils::copyFileWithStamp(source, source, false, out));
    QCOMPARE(out, QStringLiteral("untouched"));

    QVERIFY(!Utils::copyFileOverwrite(source, target, false));  // an existing target stays
    QCOMPARE(readFile(target), QByteArray("B"));
    QVERIFY(Utils::copyFileOverwrite(source, target, true));
    QCOMPARE(readFile(target), QByteArray("A"));
    // Even with overwriting allowed, a missing source must not cost the caller the existing
    // target.
    QVERIFY(!Utils::copyFileOverwrite(dir.filePath("missing"), target, true));
    QCOMPARE(readFile(target), QByteArray("A"));
}

void tst_Utils::removeDirKeepsOpenLogAndLinkTargets()
{
    QTemporaryDir app;
    QTemporaryDir outside;
    const QString appDir = app.path();
    QVERIFY(writeFile(outside.filePath("precious.txt"), "keep"));
    QVERIFY(QDir(outside.path()).mkdir("folder"));
    QVERIFY(writeFile(outside.filePath("folder/inner.txt"), "keep"));

    // This run's general log, open, inside the folder being cleaned.
    setLogBaseDir(appDir);
    // Makes the logger let go of any file from before, so that the next logPrint opens one below
    // the new base folder.
    resetLogFiles();
    logPrint(1, L"f", L"g", 1, L"before clean-up");
    const QString log = QString::fromStdWString(netLogFilePath());
    QVERIFY(log.startsWith(appDir + "/LogFile/NetRequest/"));

    QVERIFY(QDir(appDir).mkpath("LogFile/Old/deep"));
    QVERIFY(writeFile(appDir + "/LogFile/Old/deep/x.log", "x"));
    QVERIFY(writeFile(appDir + "/LogFile/NetRequest/older_net_0.log", "x"));
    // Three kinds of link are planted: to a file, to a folder and to nothing. Following the first
    // two would delete data outside the folder being cleaned.
    QVERIFY(QFile::link(outside.filePath("precious.txt"), appDir + "/LogFile/file-link"));
    QVERIFY(QFile::link(outside.filePath("folder"), appDir + "/LogFile/Old/dir-link"));
    QVERIFY(QFile::link(outside.filePath("gone"), appDir + "/LogFile/dangling"));

    QVERIFY(!Utils::removeDir(appDir + "/LogFile"));  // the open log keeps its folders

    QVERIFY(QFileInfo::exists(log));
    QStringList left;
    // QDir::System is needed for the listing to include dangling links, which would otherwise go
    // unnoticed if they were left behind.
    QDirIterator it(appDir + "/LogFile", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(appDir).relativeFilePath(it.next());
    left.sort();
    // Only the open log and its folder remain. The older log beside it is gone, so files are
    // spared one by one and not by folder.
    QCOMPARE(left, QStringList({"LogFile/NetRequest", QDir(appDir).relativeFilePath(log)}));
    QCOMPARE(readFile(outside.filePath("precious.txt")), QByteArray("keep"));
    QCOMPARE(readFile(outside.filePath("folder/inner.txt")), QByteArray("keep"));

    // The log must still be the same usable file after the clean-up, so a second line has to
    // arrive in it.
    logPrint(1, L"f", L"g", 2, L"after clean-up");
    // The log is read as UTF-16, two bytes to a unit, hence half the byte count as length.
    QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t*>(readFile(log).constData()), readFile(log).size() / 2)
                .contains("[after clean-up]"));

    resetLogFiles();  // the run has ended: nothing holds the folder any more
    QVERIFY(Utils::removeDir(appDir + "/LogFile"));
    QVERIFY(!QFileInfo::exists(appDir + "/LogFile"));
    QVERIFY(QFileInfo::exists(appDir));  // the parent stays
    // The base folder is about to vanish with app, so the logger must not keep pointing at it.
    setLogBaseDir({});
}

void tst_Utils::removeDirEdges()
{
    QTemporaryDir dir;
    // An empty path is refused, whereas a folder that is already missing counts as removed.
    QVERIFY(!Utils::removeDir(QString()));
    QVERIFY(Utils::removeDir(dir.filePath("missing")));

    // A link given as the folder itself is removed as a link.
    QTemporaryDir target;
    QVERIFY(writeFile(target.filePath("f"), "x"));
    QVERIFY(QFile::link(target.path(), dir.filePath("link")));
    QVERIFY(Utils::removeDir(dir.filePath("link")));
    // Asks about the link itself, since an existence check would follow it to the target, which is
    // still there.
    QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
    QVERIFY(QFileInfo::exists(target.filePath("f")));

    QVERIFY(Utils::makePath(dir.filePath("a/b/c")));
    // The second call finds the path in place, which counts as success too.
    QVERIFY(Utils::makePath(dir.filePath("a/b/c")));
    // The check accepts a folder as well as a file.
    QVERIFY(Utils::fileExists(dir.filePath("a/b/c")));
    QVERIFY(writeFile(dir.filePath("a/b/file"), "x"));
    QVERIFY(Utils::removeDir(dir.filePath("a")));
    QVERIFY(!Utils::fileExists(dir.filePath("a")));
}

void tst_Utils::compressImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The output is recognised by its first bytes, which JPEG and PNG files begin with, so a file
    // with the right name but the wrong format would fail.
    QTest::newRow("jpg") << "photo.jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("jpeg") << "photo.jpeg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("png with alpha") << "photo.png" << QByteArray("\x89PNG");
}

void tst_Utils::compressImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QTemporaryDir in;
    QTemporaryDir out;
    const QString source = in.filePath(name);
    // The PNG gets a real alpha channel, so that the later check for its absence proves something.
    const QImage image = fixtureImage(name.endsWith("png") ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QVERIFY(image.save(source, name.endsWith("png") ? "PNG" : "JPEG", 100));

    // Starts as the opposite of the expected outcome, so the call itself has to set it.
    bool done = false;
    const std::string result =
        ImageCompressor::instance().compressImage(source.toStdString(), out.path().toStdString(), done);
    QVERIFY(done);
    // The file keeps its name and only the folder changes.
    QCOMPARE(QString::fromStdString(result), out.path() + "/" + name);
    QVERIFY(readFile(out.path() + "/" + name).startsWith(magic));
    const QImage again(QString::fromStdString(result));
    QCOMPARE(again.size(), image.size());
    QVERIFY(!again.hasAlphaChannel());  // written as three colour channels
    // Only photo.jpg gets the size check: "photo.jpeg" does not end in "jpg", and the PNG row is
    // no JPEG at all.
    if (name.endsWith("jpg"))  // quality 50 is well below the fixture's 100
        QVERIFY(QFileInfo(source).size() > 2 * QFileInfo(QString::fromStdString(result)).size());
}

void tst_Utils::compressImageFailures()
{
    QTemporaryDir dir;
    QVERIFY(fixtureImage(QImage::Format_RGB32).save(dir.filePath("good.jpg")));
    QVERIFY(fixtureImage(QImage::Format_RGB32).save(dir.filePath("shot.bmp")));
    QVERIFY(writeFile(dir.filePath("broken.jpg"), "not a picture"));
    QVERIFY(writeFile(dir.filePath("blocker"), "a file where a folder should be"));
    QVERIFY(QDir(dir.path()).mkdir("out"));

    // Each case breaks one condition, either of the picture or of the folder it should go to.
    struct Case {
        QString source;
        QString outDir;
    };
    const QList<Case> cases = {
        {dir.filePath("broken.jpg"), dir.filePath("out")},       // does not decode
        {dir.filePath("missing.png"), dir.filePath("out")},      // not there
        {dir.filePath("shot.bmp"), dir.filePath("out")},         // neither JPEG nor PNG
        {dir.filePath("good.jpg"), dir.filePath("no/such")},     // folder missing
        {dir.filePath("good.jpg"), dir.filePath("blocker")},     // folder is a file
    };
    for (const Case& c : cases) {
        bool done = true;
        const std::string result =
            ImageCompressor::instance().compressImage(c.source.toStdString(), c.outDir.toStdString(), done);
        QVERIFY2(!done, qPrintable(c.source + " -> " + c.outDir));
        // On failure the caller gets the source path back and can go on with the original picture.
        QCOMPARE(QString::fromStdString(result), c.source);
    }
    // No failed attempt may leave a partial or empty file behind.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList());
}

void tst_Utils::compressInBackgroundKeepsEventsFlowing()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("big.png");
    // Enlarging 320 x 240 to 1600 x 1200 gives 25 times the pixels, so the work lasts long enough
    // for the timer to be served.
    QVERIFY(fixtureImage(QImage::Format_RGB32).scaled(1600, 1200).save(source));
    QVERIFY(QDir(dir.path()).mkdir("out"));

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // A timer of 0 ms fires whenever the event loop comes round, so ticks can only grow if the
    // call runs events while it waits for the result.
    timer.start(0);
    bool done = false;
    const std::string result = ImageCompressor::instance().compressImageInBackground(
        source.toStdString(), dir.filePath("out").toStdString(), done);
    timer.stop();
    QVERIFY(done);
    QCOMPARE(QString::fromStdString(result), dir.filePath("out/big.png"));
    QVERIFY(ticks > 0);

    // Set to true beforehand, so a failure that did not write done would be noticed.
    done = true;
    QCOMPARE(ImageCompressor::instance().compressImageInBackground("/no/such.jpg", dir.path().toStdString(), done),
             std::string("/no/such.jpg"));
    QVERIFY(!done);
}

void tst_Utils::imageType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    // The answer is 1 for JPEG, 2 for PNG and 0 for everything else.
    QTest::newRow("jpg") << "/home/u/photo.jpg" << 1;
    QTest::newRow("jpeg") << "/home/u/photo.jpeg" << 1;
    QTest::newRow("png") << "/home/u/photo.png" << 2;
    // The extension is compared with regard to case, so capitals are not recognised.
    QTest::newRow("upper PNG") << "/home/u/photo.PNG" << 0;
    QTest::newRow("upper JPG") << "photo.JPG" << 0;
    // A second dot anywhere in the path gives 0, even in a folder's name, although the file is an
    // ordinary .jpg.
    QTest::newRow("dot in folder") << "/home/u/my.pics/photo.jpg" << 0;
    QTest::newRow("two dots in name") << "photo.v2.png" << 0;
    QTest::newRow("no dot") << "photo" << 0;
    QTest::newRow("gif") << "a.gif" << 0;
}

void tst_Utils::imageType()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(ImageCompressor::instance().imageType(path.toStdString()), type);
}

void tst_Utils::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withExtension");
    QTest::addColumn<QString>("name");
    // Only the part from the last dot on is cut, so "a.b.jpg" becomes "a.b".
    QTest::newRow("without extension") << "/x/y/a.b.jpg" << false << "a.b";
    QTest::newRow("with extension") << "/x/y/a.b.jpg" << true << "a.b.jpg";
    QTest::newRow("backslashes") << "C:\\pics\\y.png" << true << "y.png";
    // A backslash separates folders only in a path without any slash; here it stays part of the
    // name.
    QTest::newRow("slash wins over backslash") << "a/b\\c.png" << true << "b\\c.png";
    QTest::newRow("bare name") << "name" << false << "name";
    // The folder is stripped before the extension, so a dot in the folder's name does not cut
    // anything.
    QTest::newRow("dot in folder only") << "my.pics/photo" << false << "photo";
    QTest::newRow("trailing slash") << "/x/" << true << "";
}

void tst_Utils::fileName()
{
    QFETCH(QString, path);
    QFETCH(bool, withExtension);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(ImageCompressor::instance().fileName(path.toStdString(), withExtension)), name);
}

void tst_Utils::fileSizeKB()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("small"), QByteArray(1023, 'x')));
    // Sizes are rounded down to whole units of 1024: 2 * 1024 + 1023 = 3071 bytes count as 2, and
    // 1023 bytes as 0.
    QVERIFY(writeFile(dir.filePath("two"), QByteArray(2 * 1024 + 1023, 'x')));
    const ImageCompressor& c = ImageCompressor::instance();
    QCOMPARE(c.fileSizeKB(dir.filePath("small").toStdString()), 0);
    QCOMPARE(c.fileSizeKB(dir.filePath("two").toStdString()), 2);
    // A missing file and a folder both give 0, so the result cannot tell them from a very small
    // file.
    QCOMPARE(c.fileSizeKB(dir.filePath("missing").toStdString()), 0);
    QCOMPARE(c.fileSizeKB(dir.path().toStdString()), 0);
}

void tst_Utils::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    // The hash is taken over the UTF-8 bytes of the text, so another encoding would change this
    // value.
    QTest::newRow("chinese as utf-8") << QStringLiteral("你好") << "7eca689f0d3389d9dea66ae112e5cfd7";
}

void tst_Utils::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(Md5Helper::instance().md5Hex(text), hex);
}

void tst_Utils::loadStyleSheets()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.qss"), "QWidget{color:red;}"));
    QVERIFY(writeFile(dir.filePath("c.qss"), QStringLiteral("/* 标题 */QLabel{}").toUtf8()));
    {
        QSettings ini(dir.filePath("sheets.ini"), QSettings::IniFormat);
        // The keys are read upwards from 1 until one is absent. A key whose file is missing does
        // not end the list: 1, 2 and 3 are visited, and the absent 4 stops the reading before 5.
        ini.setValue("StyleSheet/1", dir.filePath("a.qss"));
        ini.setValue("StyleSheet/2", dir.filePath("missing.qss"));  // adds nothing
        ini.setValue("StyleSheet/3", dir.filePath("c.qss"));
        ini.setValue("StyleSheet/5", dir.filePath("a.qss"));  // after the gap: never read
    }
    // The sheets are joined in the order of their keys with nothing between them.
    QCOMPARE(Utils::loadStyleSheets(dir.filePath("sheets.ini")), QStringLiteral("QWidget{color:red;}/* 标题 */QLabel{}"));
    QCOMPARE(Utils::loadStyleSheets(dir.filePath("none.ini")), QString());
    QVERIFY(Utils::horizontalScrollBarStyle().contains(":/mainwindow/arrow_left"));
    QVERIFY(Utils::verticalScrollBarStyle().contains(":/mainwindow/arrow_bottom"));
}

void tst_Utils::killChildPrograms_data()
{
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QStringList>("kills");
    const QString cinaro = platform::programFileName("Cinaro");
    const QString updater = platform::programFileName("Updater");
    QTest::newRow("none running") << QStringList() << QStringList();
    // The programs are listed as running in the opposite order to the expected kills, which shows
    // that the order comes from the helper and not from the process list.
    QTest::newRow("player and updater") << QStringList{updater, cinaro}
                                        << QStringList{"kill " + cinaro, "kill " + updater};
}

void tst_Utils::killChildPrograms()
{
    QFETCH(QStringList, running);
    QFETCH(QStringList, kills);
    RecordingProcessControl fake;
    fake.running = running;
    platform::ProcessControl::setInstance(&fake);
    Utils::killChildPrograms();
    // The fake is a local object, so it is withdrawn before any check can end the function.
    platform::ProcessControl::setInstance(nullptr);

    QStringList finds;
    for (const char* p : {"Pagora", "Perivo", "Cinaro", "Updater"})
        finds << "find " + platform::programFileName(p);
    // All four programs are looked up, whether or not they run; only those found are killed.
    QCOMPARE(fake.calls.filter("find "), finds);
    QCOMPARE(fake.calls.filter("kill "), kills);
    for (const QString& kill : kills)  // each kill follows its own check
        QCOMPARE(fake.calls.indexOf(kill) - 1, fake.calls.indexOf("find " + kill.mid(5)));
    // Only the programs of this installation.
    QCOMPARE(fake.folders.size(), fake.calls.size());
    for (const QString& folder : qAsConst(fake.folders))
        QCOMPARE(folder, Utils::appDir());
}

// Two copies of one program under one name, this installation's and another
// one's (another session of the same user, say): only the first is ours.
void tst_Utils::companionsOfThisInstallationOnly()
{
    QTemporaryDir ours;
    QTemporaryDir theirs;
    // The process id in the name keeps these copies apart from those of another test run on the
    // same machine.
    const QString name = QStringLiteral("kbcompanion%1").arg(QCoreApplication::applicationPid());
    QProcess our;
    QProcess their;
    for (auto [process, folder] : {std::pair{&our, &ours}, std::pair{&their, &theirs}}) {
        const QString program = childprograms::copyProgram(QStringLiteral(PLATFORM_HELPER), folder->path(), name);
        QVERIFY(!program.isEmpty());
        process->start(program, {QStringLiteral("sleep"), QStringLiteral("30")});
        // Waits for the copy's first output, which shows that the helper is really running and not
        // merely launched.
        QVERIFY(process->waitForReadyRead(5000));
    }
    Utils::setAppDirOverride(ours.path());
    QVERIFY(Utils::isProcessRunning(name));
    Utils::killProcess(name);
    // Waiting also collects the ended child, so it does not linger as a zombie when the name is
    // looked up again.
    QVERIFY(our.waitForFinished(3000));
    QVERIFY(!childprograms::isZombieOrGone(their.processId()));
    QVERIFY(!Utils::isProcessRunning(name));
    Utils::setAppDirOverride(theirs.path());
    // The name is found again once the app dir points at the other folder, so the miss just before
    // came from the folder and not from the name.
    QVERIFY(Utils::isProcessRunning(name));
    Utils::setAppDirOverride(QString());
    // Ended and collected here, before the process object and the folder holding its program are
    // destroyed.
    their.kill();
    their.waitForFinished(3000);
}

void tst_Utils::eyeCare()
{
    RecordingGamma gamma;
    platform::GammaBackend::setInstance(&gamma);
    Utils::setEyeCare(true);
    Utils::setEyeCare(false);
    platform::GammaBackend::setInstance(nullptr);

    QCOMPARE(gamma.tables.size(), 2);
    // The tables arrive in the order of the calls, first the one for switching on.
    const platform::GammaTable& on = gamma.tables[0];
    QCOMPARE(int(on.red[255]), 255 * 256);
    QCOMPARE(int(on.green[255]), 255 * 256);
    // Only blue is dimmed: its top entry is 255 * 178 = 45390, against 255 * 256 = 65280 for red
    // and green.
    QCOMPARE(int(on.blue[255]), 255 * 178);
    const platform::GammaTable& off = gamma.tables[1];
    for (int i = 0; i < 256; ++i) {
        // Switching off restores a straight line through zero, so entry 128 is 256 * 128 = 32768.
        QCOMPARE(int(off.red[i]), 256 * i);
        QCOMPARE(int(off.blue[i]), 256 * i);
    }
    QVERIFY(!gamma.loaded);  // every call frees the backend again
}

void tst_Utils::waitMsProcessesEvents()
{
    bool fired = false;
    // Due well before the 60 ms are over, but it can only fire if waitMs runs the event loop; a
    // plain sleep would leave fired false.
    QTimer::singleShot(10, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    Utils::waitMs(60);
    QVERIFY(clock.elapsed() >= 60);
    QVERIFY(fired);
}

// Starts without a window system, so the tests also run where there is no display; the pictures
// are drawn in memory.
QTEST_GUILESS_MAIN(tst_Utils)
#include "tst_utils.moc"
