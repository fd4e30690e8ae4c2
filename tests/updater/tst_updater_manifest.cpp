// The manifest comparison, the manifest reader on malformed input, file-name
// checks, version numbers, the progress bar arithmetic and the staging folder.

#include "BodyWidget.h"
#include "DealJsonFile.h"
#include "StagingDir.h"
#include "UpdateKobalu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Folder modes and links are set up with the system calls the checks read.
#include <sys/stat.h>

using Names = QVector<QString>;
// Test columns carry their values through Qt's metatype system, so the list type is declared to it
// here for use by addColumn<Names> and QFETCH.
Q_DECLARE_METATYPE(Names)

namespace {
// Manifest text from "fkey=fname" pairs, in the order given.
QByteArray manifest(const QStringList& entries)
{
    // The text is joined without any JSON escaping, so pairs must not contain quotes or
    // backslashes. Each pair splits at its first '=': "k1=/a.dll" gives fkey "k1" and fname
    // "/a.dll". An empty list still yields a valid manifest whose data array is empty, which is a
    // different case from having no manifest at all.
    QByteArray data;
    for (const QString& e : entries) {
        const int eq = e.indexOf('=');
        if (!data.isEmpty())
            data += ",";
        data += "{\"fkey\":\"" + e.left(eq).toUtf8() + "\",\"fname\":\"" + e.mid(eq + 1).toUtf8() + "\"}";
    }
    return "{\"Info\":{\"appName\":\"Kobalu\",\"version\":\"1.0.0.2\"},\"data\":[" + data + "]}";
}

// QVERIFY returns from this helper only: a failed open marks the running test as failed, but the
// caller goes on. The file is closed and flushed when f goes out of scope, so the content is on
// disk by the time the code under test reads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

// Qt Test pairs each slot with the one of the same name plus "_data" and runs it once per row, so
// a pair must be renamed together. The two folder tests have no rows and run once.
class tst_UpdaterManifest : public QObject {
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
    void malformedManifest_data();
    void malformedManifest();
    void safeNames_data();
    void safeNames();
    void versionToInt_data();
    void versionToInt();
    void barPositions_data();
    void barPositions();
    void stagingFolderIsPrivate();
    void clearingNeverFollowsLinks();
};

// The rc column also decides which lists can be filled: 0 means both manifests were read and are
// compared, -2 that the installed one was unusable and every downloaded name is wanted, -1 that
// the downloaded one was unusable and both lists stay empty.
void tst_UpdaterManifest::compare_data()
{
    QTest::addColumn<QByteArray>("downloaded");
    QTest::addColumn<QByteArray>("installed"); // "-" : no installed manifest file
    QTest::addColumn<int>("rc");
    QTest::addColumn<Names>("download");
    QTest::addColumn<Names>("remove");

    QTest::newRow("new and dropped") << manifest({"k1=/a.dll", "k2=/b.dll"}) << manifest({"k1=/a.dll", "k0=/old.dll"}) << 0
                                     << Names{"/b.dll"} << Names{"/old.dll"};
    // Files are matched by key and not by name, so a new key under an old name puts that name in
    // both lists: k2 is new, so /a.dll is downloaded, and k1 is gone, so /a.dll is removed.
    QTest::newRow("changed under the same name") << manifest({"k2=/a.dll"}) << manifest({"k1=/a.dll"}) << 0
                                                 << Names{"/a.dll"} << Names{"/a.dll"};
    // Keys r1 and r2 differ, yet neither list mentions them: names under a resources folder are
    // left out of the comparison. This holds only while an installed manifest can be read, as the
    // row for a missing one shows.
    QTest::newRow("resources never compared")
        << manifest({"k1=/a.dll", "r2=/x/resources/new.png"}) << manifest({"k1=/a.dll", "r1=/x/resources/old.png"}) << 0
        << Names{} << Names{};
    QTest::newRow("identical") << manifest({"k1=/a.dll", "k2=/b.dll"}) << manifest({"k1=/a.dll", "k2=/b.dll"}) << 0
                               << Names{} << Names{};
    // The lists come out sorted by key, here aa, mm, zz, whatever the order in the data array.
    // QCOMPARE checks element order too, so the expected lists must be written in key order.
    QTest::newRow("key order, not data order") << manifest({"zz=/z.dll", "aa=/a.dll", "mm=/m.dll"}) << manifest({})
                                               << 0 << Names{"/a.dll", "/m.dll", "/z.dll"} << Names{};
    QTest::newRow("later entry with the same key wins") << manifest({"k1=/a.dll", "k1=/b.dll"}) << manifest({})
                                                        << 0 << Names{"/b.dll"} << Names{};
    // Two keys may lead to one file, but a name is listed once, so the file is not fetched twice.
    // The next two rows hold the removal list and the full list to the same rule.
    QTest::newRow("one name under two new keys") << manifest({"k1=/a.dll", "k2=/a.dll", "k3=/b.dll"})
                                                 << manifest({}) << 0 << Names{"/a.dll", "/b.dll"} << Names{};
    QTest::newRow("one dropped name under two keys") << manifest({}) << manifest({"k1=/old.dll", "k2=/old.dll"})
                                                     << 0 << Names{} << Names{"/old.dll"};
    QTest::newRow("installed missing, one name under two keys") << manifest({"k1=/a.dll", "k2=/a.dll"})
                                                                << QByteArray("-") << -2 << Names{"/a.dll"} << Names{};
    QTest::newRow("installed missing: everything, resources too")
        << manifest({"k2=/b.dll", "r1=/resources/x.png"}) << QByteArray("-") << -2
        << Names{"/b.dll", "/resources/x.png"} << Names{};
    QTest::newRow("installed corrupt") << manifest({"k2=/b.dll"}) << QByteArray("{\"data\":[") << -2
                                       << Names{"/b.dll"} << Names{};
    // An empty file does exist, unlike the "-" case, but holds no JSON; both end as -2 and lead to
    // a full download.
    QTest::newRow("installed empty file") << manifest({"k2=/b.dll"}) << QByteArray("") << -2 << Names{"/b.dll"}
                                          << Names{};
    QTest::newRow("downloaded corrupt") << QByteArray("<html>502</html>") << manifest({"k1=/a.dll"}) << -1 << Names{}
                                        << Names{};
}

void tst_UpdaterManifest::compare()
{
    QFETCH(QByteArray, downloaded);
    QFETCH(QByteArray, installed);
    QFETCH(int, rc);
    QFETCH(Names, download);
    QFETCH(Names, remove);

    QTemporaryDir dir;
    writeFile(dir.filePath("new.json"), downloaded);
    // For "-" nothing is written, so the path handed over below names a file that does not exist.
    if (installed != "-")
        writeFile(dir.filePath("old.json"), installed);
    DealJsonFile files;
    files.setFilePaths(dir.filePath("new.json"), dir.filePath("old.json"));
    QCOMPARE(files.readBothFiles(), rc);
    // Both lists start empty and are filled only in the branch that fits the return code. After -1
    // neither branch runs, so the comparisons at the end prove nothing more than that the row
    // expects empty lists.
    Names gotDownload, gotRemove;
    if (rc == 0) {
        QCOMPARE(files.compareFiles(), 0);
        files.takeLists(gotDownload, gotRemove);
    } else if (rc == -2) {
        files.allFiles(gotDownload);
    }
    QCOMPARE(gotDownload, download);
    QCOMPARE(gotRemove, remove);
}

void tst_UpdaterManifest::malformedManifest_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("rc");
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("cut short") << QByteArray("{\"Info\":{\"appName\":") << -1;
    QTest::newRow("array root") << QByteArray("[1,2]") << -1;
    QTest::newRow("null root") << QByteArray("null") << -1;
    QTest::newRow("number root") << QByteArray("42") << -1;
    QTest::newRow("string root") << QByteArray("\"updateCfg\"") << -1;
    QTest::newRow("data is an object") << QByteArray("{\"data\":{\"fkey\":\"a\"}}") << -1;
    QTest::newRow("data holds a number") << QByteArray("{\"data\":[1]}") << -1;
    QTest::newRow("data holds null") << QByteArray("{\"data\":[null]}") << -1;
    QTest::newRow("fkey is a number") << QByteArray("{\"data\":[{\"fkey\":1,\"fname\":\"/a\"}]}") << -1;
    QTest::newRow("fname is an array") << QByteArray("{\"data\":[{\"fkey\":\"a\",\"fname\":[\"/a\"]}]}") << -1;
    // 1e400 lies beyond the range of a double, so this row covers a number that cannot be
    // represented as well as one of the wrong type.
    QTest::newRow("fkey huge number") << QByteArray("{\"data\":[{\"fkey\":1e400,\"fname\":\"/a\"}]}") << -1;
    QTest::newRow("Info is an array") << QByteArray("{\"Info\":[]}") << -1;
    QTest::newRow("version is a number") << QByteArray("{\"Info\":{\"version\":3}}") << -1;
    // A hundred thousand open brackets would exhaust the stack of a parser that recurses without a
    // limit; the reader has to answer with an ordinary -1.
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << -1;
    // The explicit length of 4 is needed because the data starts with a zero byte; without it the
    // array would be empty and repeat the first row.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << -1;
    QTest::newRow("missing members read as empty") << QByteArray("{\"data\":[{\"fname\":\"/a\"}]}") << 0;
    QTest::newRow("comments accepted") << QByteArray("// made by hand\n{\"data\":[]}") << 0;
}

void tst_UpdaterManifest::malformedManifest()
{
    QFETCH(QByteArray, text);
    QFETCH(int, rc);
    QTemporaryDir dir;
    writeFile(dir.filePath("m.json"), text);
    DealJsonFile files;
    // The entry put in beforehand shows whether a failed read touches the caller's map. Both
    // accepted rows lack an Info object, so on success appName and version must be present as keys
    // even when the manifest does not supply them.
    QMap<QString, QString> map{{"keep", "me"}};
    QCOMPARE(files.readJsonFile(dir.filePath("m.json"), map, 1), rc);
    if (rc != 0)
        QCOMPARE(map.value("keep"), QString("me")); // filled only on success
    else
        QVERIFY(map.contains("appName") && map.contains("version"));
}

void tst_UpdaterManifest::safeNames_data()
{
    QTest::addColumn<QString>("fname");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "/Kobalu" << true;
    QTest::newRow("nested") << "/plugins/platforms/libq.so" << true;
    // Only a whole path component of ".." is refused; two dots inside a longer name are legal.
    QTest::newRow("dots in a name") << "/a..b/c.d" << true;
    QTest::newRow("parent") << "/../evil" << false;
    QTest::newRow("parent inside") << "/a/../../evil" << false;
    // Dropping the one expected leading slash would leave /etc/passwd, an absolute path outside
    // the application folder.
    QTest::newRow("absolute after the slash") << "//etc/passwd" << false;
    QTest::newRow("no leading slash") << "evil" << false;
    QTest::newRow("backslash") << "/a\\..\\evil" << false;
    QTest::newRow("drive letter") << "/C:/Windows/evil.dll" << false;
    QTest::newRow("current folder") << "/./a" << false;
    QTest::newRow("trailing slash") << "/a/" << false;
    QTest::newRow("control character") << QString("/a\nb") << false;
    QTest::newRow("just a slash") << "/" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UpdaterManifest::safeNames()
{
    QFETCH(QString, fname);
    QFETCH(bool, safe);
    QCOMPARE(updater::isSafeManifestName(fname), safe);
}

void tst_UpdaterManifest::versionToInt_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("value");
    QTest::newRow("1.0.0.6") << "1.0.0.6" << 1006;
    QTest::newRow("1.2.0.16") << "1.2.0.16" << 12016;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("not a number") << "1.a.0.1" << 0;
    QTest::newRow("negative") << "-1.0.0.1" << 0;
    QTest::newRow("too large") << "9.9999.9999.9999" << 0;
}

void tst_UpdaterManifest::versionToInt()
{
    QFETCH(QString, version);
    QFETCH(int, value);
    QCOMPARE(UpdateKobalu::versionToInt(version), value);
}

// Downloads fill the bar up to 80 percent and installation the rest. Fractions are dropped: one
// file of three is 80 / 3 = 26.67, expected as 26. For installation rows the received and total
// columns are only placeholders, since installBarPosition does not take them.
void tst_UpdaterManifest::barPositions_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("percent");
    QTest::newRow("file 1 of 3 done") << false << 1 << 3 << qint64(10) << qint64(10) << 151 << 26;
    QTest::newRow("file 2 of 3 done") << false << 2 << 3 << qint64(10) << qint64(10) << 302 << 53;
    QTest::newRow("file 3 of 3 done") << false << 3 << 3 << qint64(10) << qint64(10) << 453 << 80;
    QTest::newRow("half of file 1") << false << 1 << 2 << qint64(50) << qint64(100) << 113 << 20;
    // With an unknown size the bar waits where the previous file ended, so file 2 of 3 stands at
    // 151 and 26 percent, the same as file 1 when done.
    QTest::newRow("unknown total") << false << 2 << 3 << qint64(5000) << qint64(-1) << 151 << 26;
    QTest::newRow("zero total") << false << 1 << 3 << qint64(0) << qint64(0) << 0 << 0;
    // Receiving 300 of 100 announced bytes counts as a finished file, so the bar never runs into
    // the installation part.
    QTest::newRow("more than announced") << false << 1 << 1 << qint64(300) << qint64(100) << 454 << 80;
    // A count of zero must give position 0 and not a division by zero.
    QTest::newRow("no files") << false << 1 << 0 << qint64(1) << qint64(1) << 0 << 0;
    // Installation continues from 80 percent: 80 + 20 / 3 = 86.67, expected as 86, and the last
    // file reaches exactly 100.
    QTest::newRow("install 1 of 3") << true << 1 << 3 << qint64(0) << qint64(0) << 491 << 86;
    QTest::newRow("install 2 of 3") << true << 2 << 3 << qint64(0) << qint64(0) << 529 << 93;
    QTest::newRow("install 3 of 3") << true << 3 << 3 << qint64(0) << qint64(0) << 568 << 100;
}

void tst_UpdaterManifest::barPositions()
{
    QFETCH(bool, install);
    QFETCH(int, file);
    QFETCH(int, count);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, x);
    QFETCH(int, percent);
    const auto pos = install ? BodyWidget::installBarPosition(file, count)
                             : BodyWidget::downloadBarPosition(file, count, received, total);
    QCOMPARE(pos.x, x);
    QCOMPARE(pos.percent, percent);
}

void tst_UpdaterManifest::stagingFolderIsPrivate()
{
    QTemporaryDir root;
    const QString staging = root.filePath("Kobalu/UpdateTemp");
    QString error;
    QVERIFY2(updater::preparePrivateDir(staging, &error), qPrintable(error));
    // lstat reports on the entry itself, where stat would follow a link and describe its target.
    // st_mode also holds the file type, so a private folder reads as 040700 and the mask 0777
    // leaves 0700.
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(staging).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
    // The parent did not exist either and was created by the same call, so it must be just as
    // private.
    QCOMPARE(::lstat(QFile::encodeName(root.filePath("Kobalu")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // An existing folder with loose rights is tightened.
    ::chmod(QFile::encodeName(staging).constData(), 0777);
    QVERIFY(updater::preparePrivateDir(staging, &error));
    QCOMPARE(::lstat(QFile::encodeName(staging).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // A link put in its place is refused, not followed.
    QDir().mkpath(root.filePath("elsewhere"));
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken.
    QVERIFY(QDir(staging).removeRecursively());
    QVERIFY(QFile::link(root.filePath("elsewhere"), staging));
    QVERIFY(!updater::preparePrivateDir(staging, &error));
    QVERIFY(error.contains("not a plain directory"));

    // A parent that anybody may rename things in is refused.
    const QString open = root.filePath("open");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    QVERIFY(!updater::preparePrivateDir(open + "/UpdateTemp", &error));
}

void tst_UpdaterManifest::clearingNeverFollowsLinks()
{
    QTemporaryDir root;
    const QString staging = root.filePath("staging");
    const QString outside = root.filePath("outside");
    // The tree mixes nested folders, dot names and links to a file and to a folder, so a walk that
    // skips hidden entries or enters links fails one of the checks below.
    QDir().mkpath(staging + "/deep/er/.hidden");
    QDir().mkpath(outside);
    writeFile(outside + "/keep.txt", "keep");
    writeFile(staging + "/a.dll", "a");
    writeFile(staging + "/deep/er/.hidden/.x", "x");
    // Following this link would delete keep.txt in the outside folder; only the link itself may
    // go.
    QVERIFY(QFile::link(outside, staging + "/deep/linkdir"));
    QVERIFY(QFile::link(outside + "/keep.txt", staging + "/linkfile"));

    QVERIFY(updater::clearDirNoFollow(staging));
    QVERIFY(QDir(staging).exists());
    // Hidden and System are both needed here: without them leftover dot files or dangling links
    // would not be listed and the folder would look empty.
    QCOMPARE(QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(QFile::exists(outside + "/keep.txt"));
    // A folder that does not exist is reported as a failure and not as already cleared.
    QVERIFY(!updater::clearDirNoFollow(root.filePath("missing")));
}

QTEST_MAIN(tst_UpdaterManifest)
#include "tst_updater_manifest.moc"
