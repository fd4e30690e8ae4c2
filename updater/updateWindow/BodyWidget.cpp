/*
 * Downloads an update, checks it and has it installed, while moving the progress bar.
 * startUpdate() prepares the staging folder and requests the manifest; its reply leads to a
 * comparison with the installed one and a list of files. These are fetched one at a time,
 * on_reply_finished() checking the last and requesting the next, until finishDownloads() installs
 * them together and emits finishedDlFileSignal. m_fileNumber ties the steps together. Failures
 * meet in reportFailure(), which sets m_failed so that later replies and errors are ignored.
 */
#include "BodyWidget.h"

#include "DealJsonFile.h"
#include "InstallJournal.h"
#include "StagingDir.h"
#include "UpdateManager.h"
#include "UpdateTipDlg.h"
#include "UpdaterEnv.h"

#include "Logger.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

const char* kNowStyle =
    "QPushButton{font-size:20px;color:#000000;border-radius: 4px;border:2px solid #323232;}"
    "QPushButton:hover{color:#ffffff;background-color:#323232;}"
    "QPushButton::pressed{color:#ffffff;background-color:#323232;}";
const char* kOtherStyle =
    "QPushButton{font-size:20px;color:#000000;border-radius: 4px 4px;border:2px solid #323232;}"
    "QPushButton::hover{color:#ffffff;background-color:#323232;}"
    "QPushButton::pressed{color:#ffffff;background-color:#323232;}";

const QString kManifestName = QStringLiteral("updateCfg.json");
// Together these make 568 pixels, the bar's full travel: downloads fill the first 454 and the
// installation the remaining 114.
constexpr int kDownloadWidth = 454;
constexpr int kInstallWidth = 114;
// The manifest lists at most 32,767 files (what a run handles), a few hundred
// bytes each: 16 MiB is far beyond any real one, and a longer one is refused.
constexpr qint64 kMaxManifestBytes = 16LL * 1024 * 1024;
// A real manifest comes in seconds even on a slow line; one that never ends
// or barely trickles is given up after a minute.
constexpr int kManifestTimeoutMs = 60 * 1000;

// Held in a variable so that a build with test hooks can shorten it through
// setManifestTimeoutMs().
int& manifestTimeoutMs()
{
    static int ms = kManifestTimeoutMs;
    return ms;
}

std::function<void(UpdateTipDlg*)>& tipDialogHook()
{
    static std::function<void(UpdateTipDlg*)> hook;
    return hook;
}

QLabel* pictureLabel(QWidget* parent, const char* picture, int x, int y, int w, int h)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(QString::fromLatin1(picture)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(x, y, w, h);
    label->hide();
    return label;
}

QString md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is hashed straight from the device, not loaded whole. A file that cannot be opened
    // or read gives empty text, which never equals a digest that is present.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

BodyWidget::BodyWidget(QString* manifestUrl, QWidget* parent)
    : QWidget(parent)
    , m_manifestUrl(manifestUrl ? *manifestUrl : QString())
{
    updater::initResources();

    m_offerLabel = new QLabel(QStringLiteral("发现新版本"), this);
    m_offerLabel->setGeometry(157, 50, 120, 20);
    m_offerLabel->setStyleSheet(QStringLiteral("font: 20px; 微软雅黑;"));
    m_updateButton = new QPushButton(QStringLiteral("立即更新"), this);
    m_updateButton->setObjectName("updateNowButton");
    m_updateButton->setGeometry(234, 125, 132, 44);
    m_updateButton->setStyleSheet(QString::fromUtf8(kNowStyle));
    m_notUpdateButton = new QPushButton(QStringLiteral("暂不更新"), this);
    m_notUpdateButton->setObjectName("notUpdateButton");
    m_notUpdateButton->setGeometry(47, 125, 132, 44);
    m_notUpdateButton->setStyleSheet(QString::fromUtf8(kOtherStyle));
    m_completeButton = new QPushButton(QStringLiteral("更新完成"), this);
    m_completeButton->setObjectName("completeButton");
    m_completeButton->setGeometry(142, 57, 132, 44);
    m_completeButton->setStyleSheet(QString::fromUtf8(kOtherStyle));
    m_completeButton->hide();
    for (QPushButton* b : {m_updateButton, m_notUpdateButton, m_completeButton})
        b->setCursor(Qt::PointingHandCursor);

    m_grayBar = pictureLabel(this, ":/UpdateKobalu/gray_bar", 12, 92, 590, 10);
    m_redBar = pictureLabel(this, ":/UpdateKobalu/move_red_bar", 12, 92, 0, 10);
    m_dot = pictureLabel(this, ":/UpdateKobalu/move_dot", 12, 86, 22, 22);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setGeometry(12, 68, 40, 16);
    m_percent->hide();
    m_doneLabel = new QLabel(QStringLiteral("更新完成"), this);
    m_doneLabel->setGeometry(443, 118, 70, 16);
    m_doneLabel->hide();
    m_installedLabel = new QLabel(QStringLiteral("安装完成"), this);
    m_installedLabel->setGeometry(556, 118, 70, 16);
    m_installedLabel->hide();
    m_marker1 = pictureLabel(this, ":/UpdateKobalu/line_dot", 461, 99, 10, 18);
    m_marker2 = pictureLabel(this, ":/UpdateKobalu/line_dot", 573, 99, 10, 18);

    // The buttons only pass their clicks on. The owner answers by calling startUpdate() or
    // closing, so the body never starts an update by itself.
    connect(m_notUpdateButton, &QPushButton::clicked, this, &BodyWidget::cancelSignal);
    connect(m_updateButton, &QPushButton::clicked, this, &BodyWidget::updateSignal);
    connect(m_completeButton, &QPushButton::clicked, this, &BodyWidget::updateFinishedSignal);
}

void BodyWidget::setTipDialogHook(std::function<void(UpdateTipDlg*)> hook) { tipDialogHook() = std::move(hook); }

#ifdef KOBALU_TEST_HOOKS
// Zero or a negative value brings back the default.
void BodyWidget::setManifestTimeoutMs(int ms) { manifestTimeoutMs() = ms > 0 ? ms : kManifestTimeoutMs; }
#endif

QString BodyWidget::percentText() const { return m_percent->text(); }
int BodyWidget::barWidth() const { return m_redBar->width(); }

BodyWidget::BarPosition BodyWidget::downloadBarPosition(int fileNumber, int fileCount, qint64 received, qint64 total)
{
    BarPosition pos;
    // Progress of the manifest itself arrives before a file has its number, so it gets the default
    // position.
    if (fileCount <= 0 || fileNumber < 1)
        return pos;
    // Each file has an equal share of the bar, whatever its size, and downloads make up 80
    // percent. File 2 of 4, half received: step is 113.5, so x is 113.5 + 56, cut to 169, and the
    // percentage is 150 * 0.8 / 4 = 30.
    const double step = double(kDownloadWidth) / fileCount;
    // A reply without a known size shows the files done so far.
    int p = total > 0 ? int(received * 100.0 / total) : 0;
    // Keeps a reply that delivers more than its stated size from running into the next file's
    // share.
    p = qBound(0, p, 100);
    pos.x = int((fileNumber - 1) * step + int(p * step / 100.0));
    pos.percent = int(((fileNumber - 1) * 100 + p) * 0.8 / fileCount);
    return pos;
}

BodyWidget::BarPosition BodyWidget::installBarPosition(int fileIndex, int fileCount)
{
    BarPosition pos;
    // Continues where the downloads end, at 454 pixels and 80 percent. File 3 of 4 gives w = 75, x
    // = 539 and 95 percent; an empty list counts as complete.
    const int w = fileCount > 0 ? int(fileIndex * 100.0 / fileCount) : 100;
    pos.x = int(w * kInstallWidth / 100.0 + double(kDownloadWidth));
    pos.percent = int(w * 0.2 + 80);
    return pos;
}

void BodyWidget::moveBar(int x, int percent)
{
    m_redBar->resize(x, 10);
    m_dot->move(x, m_dot->y());
    m_percent->move(x, m_percent->y());
    m_percent->setText(QString::number(percent) + "%");
}

void BodyWidget::startUpdate()
{
    m_offerLabel->hide();
    m_updateButton->hide();
    m_notUpdateButton->hide();
    for (QLabel* l : {m_grayBar, m_redBar, m_dot, m_percent, m_doneLabel, m_installedLabel, m_marker1, m_marker2})
        l->show();
    m_dot->move(0, m_dot->y());

    m_tempDir = updater::tempDir();
    m_appDir = updater::appDir();
    // What stands before "/config/" is the base for the files; without that part the whole address
    // is used. Names are appended with no separator, here and to the folders, so they must bring
    // their own leading slash.
    const int config = m_manifestUrl.indexOf(QLatin1String("/config/"));
    m_baseUrl = config < 0 ? m_manifestUrl : m_manifestUrl.left(config);

    QString error;
    // Nothing is written or requested until the staging folder is ready.
    if (!updater::preparePrivateDir(m_tempDir, &error)) {
        on_error(error);
        return;
    }
    // The last run's manifest stays aside: when the new one is the same, what
    // that run downloaded is kept and its downloads resume.
    const QString configDir = m_tempDir + "/config";
    QDir().mkpath(configDir);
    const QString staged = configDir + "/" + kManifestName;
    // QFile::rename() does not overwrite, so an older ".previous" has to go first. Otherwise the
    // new manifest would be compared with one from an earlier run.
    QFile::remove(staged + ".previous");
    QFile::remove(staged + "_tmp");
    if (QFileInfo::exists(staged))
        QFile::rename(staged, staged + ".previous");
    downloadConfig();
}

void BodyWidget::downloadConfig()
{
    // The downloader is created and connected once; connecting it again would deliver each signal
    // twice.
    if (!m_downloader) {
        m_downloader = new UpdateManager(this);
        connect(m_downloader, &UpdateManager::onSignalDownLoadProgress, this, &BodyWidget::on_downLoad_progress);
        connect(m_downloader, &UpdateManager::onSignalReplyFinished, this, &BodyWidget::on_reply_finished);
        connect(m_downloader, &UpdateManager::onSignalDownLoadError, this, &BodyWidget::on_error);
    }
    const QString folder = m_tempDir + "/config/";
    QDir().mkpath(folder);
    // These limits are for the manifest; downloadNextFile() sets others on the same downloader
    // before it fetches a file.
    m_downloader->setLimits(kMaxManifestBytes, manifestTimeoutMs());
    m_downloader->downloadFile(m_manifestUrl, folder);
}

void BodyWidget::keepStagingFor(const QString& manifestPath)
{
    QFile current(manifestPath);
    QFile previous(manifestPath + ".previous");
    QByteArray now;
    if (current.open(QIODevice::ReadOnly))
        now = current.readAll();
    current.close();
    // The manifests must match byte for byte. If there is no previous one, nothing staged is
    // reused.
    m_reuseStaged = previous.open(QIODevice::ReadOnly) && previous.readAll() == now;
    previous.close();
    QFile::remove(manifestPath + ".previous");
    if (m_reuseStaged)
        return;
    // Clearing the folder also removes the manifest that just arrived, so it is written back from
    // memory. Both the comparison and the installation read it from there.
    clearDir(m_tempDir);
    QDir().mkpath(m_tempDir + "/config");
    QFile out(manifestPath);
    if (out.open(QIODevice::WriteOnly))
        out.write(now);
}

void BodyWidget::on_reply_finished(int kind)
{
    if (m_failed)
        return;
    // The manifest's reply makes this 1, the number of the first file to fetch. Afterwards it is
    // already one ahead of the file that arrived.
    ++m_fileNumber;
    if (kind == 1) {
        keepStagingFor(m_tempDir + "/config/" + kManifestName);
        const int rc = compare2JsonFile();
        if (rc == -1) {
            reportFailure(QStringLiteral("download json file to temp dir to read failed!"));
            return;
        }
        if (rc == -3)
            return; // already reported
        // Must come before the check for an empty download list, which treats the same situation
        // as a failure. After a recovery that finished the installation, having nothing left to do
        // means success.
        if (m_downloadList.isEmpty() && m_deleteList.isEmpty() && m_installedAtStart) {
            completeInstalledAtStart();
            return;
        }
        if (m_downloadList.isEmpty()) {
            LOG_INFO(L"m_vecDLUrl.size() == 0, 下载文件为空");
            reportFailure(QStringLiteral("read local json file failed! local json file and download json file are the same."));
            return;
        }
        downloadNextFile();
        return;
    }
    // With m_fileNumber at 2, the file that arrived is number 1, at index 0. A false result means
    // that a new fetch is under way or the run has failed, so nothing more may be started here.
    if (!verifyArrived(m_downloadList.at(m_fileNumber - 2)))
        return;
    // With three files the last reply raises the number to 4, and the installation begins.
    if (m_fileNumber > m_downloadList.size()) {
        finishDownloads();
        return;
    }
    downloadNextFile();
}

// Returns 0 when the lists are ready, -1 when the new manifest cannot be read and the caller has
// to report it, and -3 when the failure has been reported already.
int BodyWidget::compare2JsonFile()
{
    const QString downloaded = m_tempDir + "/config/" + kManifestName;
    const QString installed = m_appDir + "/config/" + kManifestName;
    DealJsonFile manifests;
    manifests.setFilePaths(downloaded, installed);
    const int rc = manifests.readBothFiles();
    if (rc == -1) {
        LOG_INFO(L"%s", L"下载json文件读取失败！ ");
        return -1;
    }
    m_downloadList.clear();
    m_deleteList.clear();
    if (rc == -2) {
        // No usable record of what is installed: take every file of the new one.
        // The record itself is replaced only once everything is installed.
        manifests.allFiles(m_downloadList);
    } else {
        manifests.compareFiles();
        manifests.takeLists(m_downloadList, m_deleteList);
    }
    m_digests.clear();
    // Names to be deleted and the entries of the new manifest are checked together before one of
    // them becomes part of a path. One refused name ends the run, even if its file would not be
    // downloaded.
    QVector<QString> names = m_deleteList;
    for (auto it = manifests.downloadedMap().cbegin(); it != manifests.downloadedMap().cend(); ++it) {
        // These two keys describe the program and do not name files.
        if (it.key() != QLatin1String("appName") && it.key() != QLatin1String("version"))
            names.append(it.value());
    }
    for (const QString& name : qAsConst(names)) {
        if (!updater::isSafeManifestName(name)) {
            const QString text = QStringLiteral("manifest file name refused: %1").arg(name);
            LOG_INFO(L"%s", W("on_error: " + text).c_str());
            reportFailure(text);
            return -3;
        }
    }
    // m_fileCount is filled through a qint16, whose largest value is 32767; a longer list would
    // turn the count negative.
    if (m_downloadList.size() > 32767) {
        on_error(QStringLiteral("manifest lists too many files: %1").arg(m_downloadList.size()));
        return -3;
    }
    for (const QString& name : qAsConst(m_downloadList))
        m_digests.insert(name, manifests.digestOf(name));
    return 0;
}

QString BodyWidget::makeLocalDir(const QString& fname)
{
    // Keeps the name's folders under the staging folder: "/res/a.png" gives m_tempDir + "/res/". A
    // name without a slash leaves just m_tempDir.
    const QString folder = m_tempDir + fname.left(fname.lastIndexOf('/') + 1);
    QDir().mkpath(folder);
    return folder;
}

void BodyWidget::downloadNextFile()
{
    if (m_fileNumber < 1 || m_fileNumber > m_downloadList.size())
        return;
    const QString name = m_downloadList.at(m_fileNumber - 1);
    const QString url = m_baseUrl + name;
    const QString folder = makeLocalDir(name);
    m_fileCount = qint16(m_downloadList.size());
    m_step = double(kDownloadWidth) / m_fileCount;
    const QString staged = m_tempDir + name;
    if (m_reuseStaged && QFileInfo(staged).isFile()) {
        if (!m_digests.value(name).isEmpty()) {
            // Finished by the last run for this same manifest; its digest is
            // checked like that of any file that arrives.
            on_downLoad_progress(1, 1);
            // Goes through the event loop instead of calling directly. A long row of kept files
            // would otherwise nest one call inside another for every file.
            QTimer::singleShot(0, this, [this] { on_reply_finished(2); });
            return;
        }
        // Without a digest the server tells by its length whether the file is
        // whole; what is missing, if anything, is fetched.
        QFile::remove(staged + "_tmp");
        QFile::rename(staged, staged + "_tmp");
    }
    // Replaces the size and time limits that were set for the manifest.
    m_downloader->setLimits(-1, 0);
    m_downloader->downloadFile(url, folder);
}

void BodyWidget::on_downLoad_progress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    const BarPosition pos = downloadBarPosition(m_fileNumber, m_fileCount, bytesReceived, bytesTotal);
    moveBar(pos.x, pos.percent);
}

// A file that fails its digest is dropped and fetched once more; when it
// fails again the run ends, and the next run fetches it anew.
bool BodyWidget::verifyArrived(const QString& name)
{
    const QString path = m_tempDir + name;
    const QString expected = m_digests.value(name);
    // A file without a digest in the manifest is accepted as it arrived.
    if (expected.isEmpty() || md5Of(path) == expected)
        return true;
    // Has to go before the new attempt, or downloadNextFile() could find it staged and take it for
    // a finished file again.
    QFile::remove(path);
    if (m_fetchedAgain.contains(name)) {
        on_error(QStringLiteral("verification failed, md5 mismatch: %1").arg(name));
        return false;
    }
    m_fetchedAgain.insert(name);
    // on_reply_finished() has already moved on, so the number steps back: from 3 to 2, which
    // fetches index 1 again.
    --m_fileNumber;
    downloadNextFile();
    return false;
}

// Every file was verified as it arrived (or before it was taken over from
// the last run); here only what has gone missing since is caught.
bool BodyWidget::verifyFiles(QString* error)
{
    for (const QString& name : qAsConst(m_downloadList)) {
        if (!QFileInfo(m_tempDir + name).isFile()) {
            *error = QStringLiteral("verification failed, file missing: %1").arg(name);
            return false;
        }
    }
    return true;
}

// Installs only when the whole list is present, and emits the signal only after the installation
// succeeded. The window relies on that when it switches to its installed state.
void BodyWidget::finishDownloads()
{
    QString error;
    if (!verifyFiles(&error)) {
        on_error(error);
        return;
    }
    if (!installFiles(m_downloadList, &error)) {
        on_error(error);
        return;
    }
    m_fileNumber = 0;
    emit finishedDlFileSignal();
}

// Nothing to download because the installation finished at this start was
// this update: the run ends as one that installed it.
void BodyWidget::completeInstalledAtStart()
{
    LOG_INFO(L"%s", L"the update was installed by the interrupted installation finished at start");
    // One of one puts the bar at its end, 568 pixels and 100 percent.
    const BarPosition pos = installBarPosition(1, 1);
    moveBar(pos.x, pos.percent);
    clearDir(m_tempDir);
    m_fileNumber = 0;
    emit finishedDlFileSignal();
}

// All or nothing: the installation checks every target, stages the new files
// in the application folder and records itself in a journal before the first
// target changes, so that a failure puts the old files back and a killed run
// is finished at the next start.
bool BodyWidget::installFiles(const QVector<QString>& list, QString* error)
{
    // A name that is both deleted and newly installed is left out here, so the new file is not
    // removed again.
    QVector<QString> dropped;
    for (const QString& name : qAsConst(m_deleteList))
        if (!list.contains(name))
            dropped.append(name);
    updater::Installation installation(
        {m_appDir, m_tempDir, list, dropped, m_tempDir + "/config/" + kManifestName});
    const qint64 free = updater::freeSpace(m_appDir);
    // The reserve is added to what the installation needs. A negative free value skips the check
    // instead of stopping the update.
    if (free >= 0 && installation.bytesNeeded() + updater::kFreeSpaceReserve > free) {
        *error = QStringLiteral("install failed, not enough free space: %1 bytes needed, %2 free")
                     .arg(installation.bytesNeeded())
                     .arg(free);
        return false;
    }
    // The callback moves the bar and lets waitMs() handle events, so the window keeps repainting
    // while files are prepared.
    const bool prepared = installation.prepare(error, [this](int file, int count) {
        const BarPosition pos = installBarPosition(file, count);
        moveBar(pos.x, pos.percent);
        waitMs(m_installDelayMs);
    });
    // commit() runs only after a successful prepare(). When either fails, the staging folder is
    // not cleared, so the downloads remain for a later run.
    if (!prepared || !installation.commit(error))
        return false;
    clearDir(m_tempDir);
    return true;
}

bool BodyWidget::clearDir(const QString& folder) { return updater::clearDirNoFollow(folder); }

void BodyWidget::waitMs(int ms)
{
    // Without a delay, pending events are still handled once so that the bar gets painted.
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    const QDateTime end = QDateTime::currentDateTime().addMSecs(ms);
    const QDate day = QDate::currentDate();
    // Handles events in slices of at most 100 ms until the time is up. It also stops when the date
    // changes, so a wait that crosses midnight ends early.
    while (QDateTime::currentDateTime() < end && QDate::currentDate() == day)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

void BodyWidget::showCompletion()
{
    for (QLabel* l : {m_grayBar, m_redBar, m_dot, m_percent, m_doneLabel, m_installedLabel, m_marker1, m_marker2})
        l->hide();
    m_completeButton->show();
}

void BodyWidget::startClient(const QString& mode)
{
    const QString program = updater::appDir() + "/" + platform::programFileName(QStringLiteral("Kobalu"));
    // Started detached, so that the client lives on when the updater closes; the mode is its only
    // argument.
    if (!QProcess::startDetached(program, {mode}))
        LOG_INFO(L"%s", W("cannot start " + program).c_str());
}

void BodyWidget::on_error(QString strError)
{
    // Errors that follow the first are neither logged nor reported.
    if (m_failed)
        return;
    LOG_INFO(L"%s", W("on_error: " + strError).c_str());
    reportFailure(strError);
}

void BodyWidget::reportFailure(const QString& description)
{
    if (m_failed)
        return;
    // Set before the download is stopped, so that signals caused by the stop find the run already
    // failed and do not open a second dialog.
    m_failed = true;
    if (m_downloader)
        m_downloader->stopDownload();
    // Posted before the dialog opens, because showUpdateTipDlg() normally returns only after the
    // user has closed it.
    m_errLog.postErrLog(QUrl(updater::mainWebHost() + "/kbtv/global_debug.php"),
                        NetUpdateErrLog::reportBody(description));
    showUpdateTipDlg();
}

void BodyWidget::showUpdateTipDlg()
{
    auto* dialog = new UpdateTipDlg(this);
    connect(dialog, &UpdateTipDlg::sigClose, this, [this, dialog] {
        dialog->close();
        // Closing the dialog counts as a cancel, and the window answers that by closing too.
        emit cancelSignal();
    });
    if (tipDialogHook()) {
        // With a hook set, the dialog is shown without blocking, so that the hook can work with
        // it.
        dialog->show();
        tipDialogHook()(dialog);
        return;
    }
    // Runs its own event loop until the dialog is closed. Callers therefore return right after
    // reporting a failure and do not continue the update.
    dialog->exec();
}
