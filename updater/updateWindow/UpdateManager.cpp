#include "UpdateManager.h"

#include "UpdaterEnv.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Files that answer every request for their rest with another whole length
// are asked from byte 0 again this many times, then they fail.
constexpr int kMaxStartsOver = 2;
} // namespace

UpdateManager::UpdateManager(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("download of %1 took longer than %2 s").arg(m_url).arg(m_timeoutMs / 1000.0));
    });
}

UpdateManager::~UpdateManager() { stopDownload(); }

void UpdateManager::setLimits(qint64 maxBytes, int timeoutMs)
{
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

void UpdateManager::downloadFile(const QString& url, const QString& folder)
{
    const bool resumed = url == m_url && folder == m_folder;
    m_url = url;
    m_folder = folder;
    if (!resumed)
        startNewDownload();
    sendRequest();
}

void UpdateManager::startNewDownload()
{
    m_emptyResumes = 0;
    m_startsOver = 0;
    m_fileTotal = -1;
    m_deadline.stop();
    if (m_timeoutMs > 0)
        m_deadline.start(m_timeoutMs);
}

void UpdateManager::sendRequest()
{
    const QString name = m_url.mid(m_url.lastIndexOf('/') + 1);
    m_tmpPath = m_folder + name + "_tmp";
    // Whatever an earlier request (or an earlier run) saved is kept.
    m_saved = QFileInfo(m_tmpPath).size();
    m_requestedFrom = m_saved;
    m_replyBase = m_saved;
    m_expectedSize = -1;
    m_replyEnd = -1;
    m_checked = false;
    m_alreadyComplete = false;

    QNetworkRequest request{QUrl(m_url)};
    request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_saved) + "-");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateManager::on_downLoad_progress);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateManager::on_ready_read);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateManager::on_finished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &UpdateManager::on_error);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateManager::on_meta_data);
}

void UpdateManager::stopDownload()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    if (m_reply->error() == QNetworkReply::NoError)
        m_reply->abort(); // one that failed already ends by itself
    m_reply->deleteLater();
    m_reply = nullptr;
}

void UpdateManager::resetDownload()
{
    stopDownload();
    m_received = m_total = m_saved = 0;
    if (!m_tmpPath.isEmpty() && QFileInfo::exists(m_tmpPath))
        QFile::remove(m_tmpPath);
}

void UpdateManager::fail(const QString& text)
{
    m_deadline.stop();
    resetDownload();
    m_url.clear();
    m_folder.clear();
    emit onSignalDownLoadError(text);
}

// What was saved cannot be trusted to continue: the file is asked for again from byte 0.
void UpdateManager::startOver(const QString& why)
{
    if (++m_startsOver > kMaxStartsOver) {
        fail(why);
        return;
    }
    stopDownload();
    QFile::remove(m_tmpPath);
    m_fileTotal = -1;
    sendRequest();
}

// A reply counts only as the whole file (200) or as exactly the part after the
// bytes already saved (206 with a matching Content-Range); anything else would
// splice unrelated bytes into the file. Every answer must agree with the
// length the first one announced.
bool UpdateManager::checkReply()
{
    if (m_checked)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!checkStatus(status, m_reply->rawHeader("Content-Range").trimmed(),
                     m_reply->header(QNetworkRequest::ContentLengthHeader)))
        return false;
    if (m_fileTotal < 0)
        m_fileTotal = m_expectedSize;
    if (!checkRoom())
        return false;
    m_checked = true;
    return true;
}

bool UpdateManager::checkStatus(int status, const QByteArray& range, const QVariant& length)
{
    static const QRegularExpression partial(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    static const QRegularExpression unsatisfied(QStringLiteral("^bytes\\s+\\*/(\\d+)$"));
    const qint64 announced = length.isValid() ? length.toLongLong() : -1;
    const QString changed = QStringLiteral("%1 changes its length between requests").arg(m_url);
    if (status == 200) {
        // A whole file for a ranged request: taken only when it is the length
        // this download already knows; a server may also send just the rest.
        if (m_requestedFrom > 0 && (m_fileTotal < 0 || announced != m_fileTotal)) {
            startOver(changed);
            return false;
        }
        m_replyBase = 0;
        m_expectedSize = announced;
        m_replyEnd = m_expectedSize;
        if (m_saved > 0) {
            QFile::remove(m_tmpPath);
            m_saved = 0;
        }
        return true;
    }
    if (status == 206) {
        const auto m = partial.match(QString::fromLatin1(range));
        if (!m.hasMatch() || m.captured(1).toLongLong() != m_saved) {
            fail(QStringLiteral("Range answer \"%1\" does not continue at byte %2 of %3")
                     .arg(QString::fromLatin1(range), QString::number(m_saved), m_url));
            return false;
        }
        const qint64 total = m.captured(3) == "*" ? -1 : m.captured(3).toLongLong();
        if (m_fileTotal >= 0 && total >= 0 && total != m_fileTotal) {
            startOver(changed);
            return false;
        }
        m_replyBase = m_saved;
        m_expectedSize = total >= 0 ? total : m_fileTotal;
        // Qt hands over Content-Length bytes, so that is what a body that was not cut brings.
        m_replyEnd = announced >= 0 ? m_saved + announced : m.captured(2).toLongLong() + 1;
        return true;
    }
    const auto m = unsatisfied.match(QString::fromLatin1(range));
    if (status == 416 && m.hasMatch() && m.captured(1).toLongLong() == m_saved
        && (m_fileTotal < 0 || m_fileTotal == m_saved)) {
        // Everything was saved before (a run that stopped right before renaming), or the file is empty.
        m_alreadyComplete = true;
        m_expectedSize = m_saved;
        m_replyEnd = m_saved;
        return true;
    }
    if (status == 416 && m_saved > 0) {
        startOver(QStringLiteral("Range not satisfiable for %1").arg(m_url)); // what was saved is too long
        return false;
    }
    fail(QStringLiteral("unexpected HTTP status %1 for %2").arg(status).arg(m_url));
    return false;
}

// A file beyond the size limit, or one the disk has no room for, is refused
// before its bytes are written.
bool UpdateManager::checkRoom()
{
    const qint64 end = qMax(m_replyEnd, m_expectedSize);
    if (m_maxBytes >= 0 && end > m_maxBytes) {
        fail(QStringLiteral("%1 is larger than %2 bytes").arg(m_url).arg(m_maxBytes));
        return false;
    }
    const qint64 free = updater::freeSpace(m_folder);
    if (end > m_saved && free >= 0 && end - m_saved + updater::kFreeSpaceReserve > free) {
        fail(QStringLiteral("not enough free space for %1: %2 bytes needed, %3 free")
                 .arg(m_url).arg(end - m_saved).arg(free));
        return false;
    }
    return true;
}

bool UpdateManager::writeAvailable()
{
    if (m_alreadyComplete) {
        m_reply->readAll();
        return true;
    }
    if (!m_file.isOpen()) {
        m_file.setFileName(m_tmpPath);
        // Unbuffered: what was received is on disk, so a killed run resumes from it.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            fail(QStringLiteral("cannot write %1: %2").arg(m_tmpPath, m_file.errorString()));
            return false;
        }
    }
    // One reusable buffer: a 200 MB update goes through here in small pieces.
    static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = m_reply->read(buffer.data(), buffer.size());
        if (n <= 0)
            return true;
        if (m_file.write(buffer.constData(), n) != n) {
            fail(QStringLiteral("cannot write %1: %2").arg(m_tmpPath, m_file.errorString()));
            return false;
        }
        m_saved += n;
        if (m_maxBytes >= 0 && m_saved > m_maxBytes) {
            fail(QStringLiteral("%1 is larger than %2 bytes").arg(m_url).arg(m_maxBytes));
            return false;
        }
    }
}

void UpdateManager::on_ready_read()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400 && status != 416) {
        m_reply->readAll(); // the error body; on_error reports the failure
        return;
    }
    if (!checkReply())
        return;
    writeAvailable();
}

void UpdateManager::on_downLoad_progress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (m_url.contains(QLatin1String("updateCfg.json")))
        return;
    m_received = bytesReceived;
    m_total = bytesTotal;
    const qint64 base = m_checked ? m_replyBase : m_requestedFrom;
    emit onSignalDownLoadProgress(base + bytesReceived, bytesTotal < 0 ? -1 : base + bytesTotal);
}

void UpdateManager::on_error(QNetworkReply::NetworkError code)
{
    if (!m_reply)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 416)
        return; // on_finished tells whether the file was complete already
    if (code == QNetworkReply::RemoteHostClosedError) {
        resume();
        return;
    }
    fail(m_reply->errorString());
}

// Qt sends a request again by itself when it takes a closed connection for a
// stale one. Its answer would arrive on this reply as a second set of headers
// whose body starts at the range first asked for, not where the file ends now.
void UpdateManager::on_meta_data()
{
    if (!m_reply || !m_checked)
        return;
    m_checked = false;
    if (m_saved > m_requestedFrom)
        resume();
}

bool UpdateManager::endsShort() const
{
    if (m_alreadyComplete)
        return false;
    return (m_replyEnd >= 0 && m_saved < m_replyEnd) || (m_expectedSize >= 0 && m_saved < m_expectedSize);
}

QString UpdateManager::shortText() const
{
    return QStringLiteral("incomplete download of %1: %2 of %3 bytes").arg(m_url).arg(m_saved).arg(m_expectedSize);
}

void UpdateManager::resume()
{
    if (m_checked)
        writeAvailable();
    if (!m_reply)
        return;
    const bool progressed = m_saved > m_requestedFrom;
    m_emptyResumes = progressed ? 0 : m_emptyResumes + 1;
    if (m_emptyResumes > m_maxEmptyResumes) {
        fail(m_reply->error() == QNetworkReply::NoError ? shortText()
                                                        : shortText() + QStringLiteral(" (%1)").arg(m_reply->errorString()));
        return;
    }
    stopDownload();
    const QString url = m_url;
    const QString folder = m_folder;
    if (progressed) {
        downloadFile(url, folder);
        return;
    }
    // A server that closes before sending anything is asked again, a little later each time.
    QTimer::singleShot(100 * m_emptyResumes, this, [this, url, folder] {
        if (!m_reply && m_url == url && m_folder == folder)
            downloadFile(url, folder);
    });
}

void UpdateManager::on_finished()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError && status != 416) {
        fail(m_reply->errorString());
        return;
    }
    if (!checkReply() || !writeAvailable())
        return;
    // Qt may report a connection the server cut as a clean end of the body;
    // only the byte count shows the cut, and it is resumed like any other.
    if (endsShort()) {
        resume();
        return;
    }
    m_file.close();
    if (m_expectedSize >= 0 && m_saved != m_expectedSize) {
        fail(shortText());
        return;
    }
    if (!QFileInfo::exists(m_tmpPath)) {
        QFile empty(m_tmpPath);
        empty.open(QIODevice::WriteOnly);
    }
    const QString finalPath = m_tmpPath.left(m_tmpPath.lastIndexOf(QLatin1String("_tmp")));
    if (QFileInfo::exists(finalPath))
        QFile::remove(finalPath);
    if (!QFile::rename(m_tmpPath, finalPath)) {
        fail(QStringLiteral("cannot rename %1").arg(m_tmpPath));
        return;
    }
    m_tmpPath = finalPath;
    m_deadline.stop();
    m_reply->deleteLater();
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply = nullptr;
    m_received = m_total = m_saved = 0;
    m_url.clear();
    m_folder.clear();
    emit onSignalReplyFinished(finalPath.contains(QLatin1String("updateCfg.json")) ? 1 : 2);
}
