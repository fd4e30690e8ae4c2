#include "UpdateManager.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

UpdateManager::UpdateManager(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

UpdateManager::~UpdateManager() { stopDownload(); }

void UpdateManager::downloadFile(const QString& url, const QString& folder)
{
    if (url != m_url || folder != m_folder)
        m_emptyResumes = 0;
    m_url = url;
    m_folder = folder;
    const QString name = url.mid(url.lastIndexOf('/') + 1);
    m_tmpPath = folder + name + "_tmp";
    // Whatever an earlier request (or an earlier run) saved is kept.
    m_saved = QFileInfo(m_tmpPath).size();
    m_requestedFrom = m_saved;
    m_replyBase = m_saved;
    m_expectedSize = -1;
    m_replyEnd = -1;
    m_checked = false;
    m_alreadyComplete = false;

    QNetworkRequest request{QUrl(url)};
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
    resetDownload();
    emit onSignalDownLoadError(text);
}

// A reply counts only as the whole file (200) or as exactly the part after the
// bytes already saved (206 with a matching Content-Range); anything else would
// splice unrelated bytes into the file.
bool UpdateManager::checkReply()
{
    if (m_checked)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray range = m_reply->rawHeader("Content-Range");
    static const QRegularExpression partial(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    static const QRegularExpression unsatisfied(QStringLiteral("^bytes\\s+\\*/(\\d+)$"));
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (status == 200) {
        m_replyBase = 0;
        m_expectedSize = length.isValid() ? length.toLongLong() : -1;
        m_replyEnd = m_expectedSize;
        if (m_saved > 0) {
            // The server sent the whole file again: start the file over.
            QFile::remove(m_tmpPath);
            m_saved = 0;
        }
    } else if (status == 206) {
        const auto m = partial.match(QString::fromLatin1(range.trimmed()));
        if (!m.hasMatch() || m.captured(1).toLongLong() != m_saved) {
            fail(QStringLiteral("Range answer \"%1\" does not continue at byte %2 of %3")
                     .arg(QString::fromLatin1(range), QString::number(m_saved), m_url));
            return false;
        }
        m_replyBase = m_saved;
        m_expectedSize = m.captured(3) == "*" ? -1 : m.captured(3).toLongLong();
        // Qt hands over Content-Length bytes, so that is what a body that was not cut brings.
        m_replyEnd = length.isValid() ? m_saved + length.toLongLong() : m.captured(2).toLongLong() + 1;
    } else if (status == 416 && m_saved > 0) {
        // Everything was saved before (a run that stopped right before renaming).
        const auto m = unsatisfied.match(QString::fromLatin1(range.trimmed()));
        if (!m.hasMatch() || m.captured(1).toLongLong() != m_saved) {
            fail(QStringLiteral("Range not satisfiable for %1").arg(m_url));
            return false;
        }
        m_alreadyComplete = true;
        m_expectedSize = m_saved;
        m_replyEnd = m_saved;
    } else if (status == 416 && m_saved == 0 && unsatisfied.match(QString::fromLatin1(range.trimmed())).captured(1) == "0") {
        m_alreadyComplete = true; // an empty file
        m_expectedSize = 0;
        m_replyEnd = 0;
    } else {
        fail(QStringLiteral("unexpected HTTP status %1 for %2").arg(status).arg(m_url));
        return false;
    }
    m_checked = true;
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
        fail(m_reply->error() == QNetworkReply::NoError ? shortText() : m_reply->errorString());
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
    m_reply->deleteLater();
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply = nullptr;
    m_received = m_total = m_saved = 0;
    m_url.clear();
    m_folder.clear();
    emit onSignalReplyFinished(finalPath.contains(QLatin1String("updateCfg.json")) ? 1 : 2);
}
