/*
 * Moves files over the network: downloads written to disk as they arrive, multipart uploads, and
 * PictureFetch, which loads one picture into memory. Requests are made in get and postMultipart,
 * which attach the cookies and put the size limit on the reply; results come later as signals. A
 * download keeps its path and progress as properties on its reply, which the slots find through
 * sender(). m_downloads and m_submitReply hold the replies that can still be abandoned, and
 * abandoning one sends no result signal.
 */
#include "NetWorkLayer/FileTransfer.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <algorithm>

#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/Requests.h"
#include "BusinessLogicLayer/SubmitReply.h"
#include "NetWorkLayer/NetWork.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {
// Names of dynamic properties set on a download's reply. An unset property reads as false through
// toBool(), so the started and failed marks need no initial value.
const char* const kNameProperty = "kobaluFilePath";
const char* const kStartedProperty = "kobaluFileStarted";
const char* const kFailedProperty = "kobaluFileFailed";
} // namespace

FileTransfer::FileTransfer(QObject* parent)
    : QObject(parent)
{
}

FileTransfer::~FileTransfer()
{
    abandonDownloads();
}

void FileTransfer::abandonDownloads()
{
    // The loop runs over a copy with the member already emptied, so nothing can change the list
    // under it. A QPointer in it is null if its reply has been deleted meanwhile.
    const QList<QPointer<QNetworkReply>> downloads = m_downloads;
    m_downloads.clear();
    for (QNetworkReply* reply : downloads) {
        if (!reply)
            continue;
        // Must come before abort(), which emits finished at once: on_download_finished would
        // otherwise report a failure for a download that was given up on purpose.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

// Keeps what follows the last slash, then what follows the last backslash or colon, since those
// also separate path parts on Windows: "a/b/c:d.png" gives "c:d.png" and then "d.png". A missing
// separator gives index -1, so mid(0) keeps the whole text. Empty, "." and ".." come back as an
// empty string, which makes download stop.
QString FileTransfer::safeFileName(const QString& url)
{
    QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    const int cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

void FileTransfer::download(QString url, QString folder)
{
    // Addresses come from replies and from anyone in a room: only web
    // addresses are fetched, never a local file or another protocol.
    url = Requests::pictureAddress(url);
    const QString name = safeFileName(url);
    // Without a file name the call ends here: no request is made and no sigDownLoadFinished
    // follows.
    if (name.isEmpty())
        return;
    // These two hold the target of the latest call only, so the slots read the path from the reply
    // instead.
    m_fileName = name;
    m_folder = folder;

    QNetworkReply* reply = get(url);
    m_downloads.append(reply);
    // Each reply keeps its own target, so two downloads on one object stay apart.
    reply->setProperty(kNameProperty, QDir(folder).filePath(name));
    connect(reply, &QNetworkReply::readyRead, this, &FileTransfer::on_download_readyread);
    connect(reply, &QNetworkReply::finished, this, &FileTransfer::on_download_finished);
}

// Shared with PictureFetch. The cookies are attached before the request is made so that it can
// already carry them. The caller has to dispose of the reply with deleteLater().
QNetworkReply* FileTransfer::get(const QString& url)
{
    QNetworkAccessManager* manager = fileTransferAccessManager();
    NetworkCookie::attachTo(manager);
    QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(url)));
    // Counted as each chunk arrives, so an oversize body stops at the limit.
    limitReplySize(reply);
    return reply;
}

void FileTransfer::on_download_readyread()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // Read even when the chunk will be dropped, so data of a failed or oversize reply does not
    // pile up in its buffer.
    const QByteArray chunk = reply->readAll();
    if (reply->property(kFailedProperty).toBool() || replyTooLarge(reply))
        return;
    QFile file(reply->property(kNameProperty).toString());
    // The first chunk replaces what an earlier download left; later ones append.
    const bool first = !reply->property(kStartedProperty).toBool();
    reply->setProperty(kStartedProperty, true);
    const QIODevice::OpenMode mode = first ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                           : (QIODevice::WriteOnly | QIODevice::Append);
    // A short write counts as a failure too: a chunk of 4096 bytes must report 4096 written, which
    // a full disk would not.
    if (!file.open(mode) || file.write(chunk) != chunk.size()) {
        // Marked before abort(), because that runs on_download_finished at once and the mark is
        // what makes it report a write error.
        reply->setProperty(kFailedProperty, true);
        reply->abort();
    }
}

void FileTransfer::on_download_finished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    m_downloads.removeAll(reply);
    const QString path = reply->property(kNameProperty).toString();
    // Tested before replyFailed, since a reply aborted after a write error looks like a network
    // failure as well.
    if (reply->property(kFailedProperty).toBool()) {
        LogOut(QStringList{QStringLiteral("fun = on_download_finished"),
                           QStringLiteral("cannot write ") + path});
        emit sigDownLoadFinished(false, tr("文件写入失败"));
    } else if (replyFailed(reply)) {
        // Nothing of a body past the limit stays on disk.
        if (replyTooLarge(reply))
            QFile::remove(path);
        LogOut(QStringList{QStringLiteral("fun = on_download_finished"),
                           QStringLiteral("net_reply_network_error_code = ")
                               + QString::number(replyErrorCode(reply))});
        emit sigDownLoadFinished(false, replyErrorText(reply));
    } else {
        if (!reply->property(kStartedProperty).toBool()) {
            // An empty body still yields the (empty) file it names.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                emit sigDownLoadFinished(false, tr("文件写入失败"));
                reply->deleteLater();
                return;
            }
        }
        emit sigDownLoadFinished(true, path);
    }
    // The reply is still emitting finished at this point, so it may only be deleted later, from
    // the event loop.
    reply->deleteLater();
}

// Writes one part for each field and the file part last. With boundary B and the field a=1 the
// lines are "--B", the header naming a, an empty line and "1", then "--B", the file's header, an
// empty line and the data, and finally "--B--". The two leading dashes are not part of the
// boundary itself, and the two trailing ones mark the end of the body.
QByteArray FileTransfer::multipartBody(const QByteArray& boundary, const QMap<QString, QString>& fields,
                                       const QString& fileFieldName, const QString& fileName,
                                       const QByteArray& data)
{
    static const QByteArray crlf("\r\n");
    QByteArray body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) { // QMap: ascending keys
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"" + crlf;
        body += crlf;
        body += it.value().toUtf8() + crlf;
    }
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"" + fileFieldName.toUtf8() + "\"; filename=\""
        + fileName.toUtf8() + "\"" + crlf;
    body += crlf;
    body += data + crlf;
    body += "--" + boundary + "--" + crlf;
    return body;
}

// Returns null, with nothing sent, if there is no device or it cannot be opened or read. The whole
// content is in memory before the request goes out, so the caller may destroy the device as soon
// as this returns; uploadMessageImage does so with its local QFile.
QNetworkReply* FileTransfer::postMultipart(const QString& url, const QMap<QString, QString>& fields,
                                           const QString& fileFieldName, QIODevice* file,
                                           const QString& fileName)
{
    if (!file)
        return nullptr;
    // A device that is already open is read from its current position, not from the start.
    const bool wasOpen = file->isOpen();
    if (!wasOpen && !file->open(QIODevice::ReadOnly))
        return nullptr;
    if (!file->isReadable())
        return nullptr;
    const QByteArray data = file->readAll();

    // A fresh UUID is most unlikely to occur inside the file data, where it would cut the part
    // short. The same bytes, braces included, go into the header and the body, as the two must
    // match.
    const QByteArray boundary = QUuid::createUuid().toString().toLatin1(); // "{8-4-4-4-12}"
    const QByteArray body = multipartBody(boundary, fields, fileFieldName, fileName, data);

    QNetworkAccessManager* manager = fileTransferAccessManager();
    NetworkCookie::attachTo(manager);
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "multipart/form-data;boundary=" + boundary);
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    QNetworkReply* reply = manager->post(request, body);
    limitReplySize(reply);
    return reply;
}

void FileTransfer::upload(QString url, QMap<QString, QString> fields, QString fileFieldName, QIODevice* file,
                          QString fileName)
{
    QNetworkReply* reply = postMultipart(url, fields, fileFieldName, file, fileName);
    if (!reply)
        return;
    const QString host = ServiceConfig::questionHost();
    // The address decides who hears of the result. The comparison is exact, so an address with
    // anything added, such as a query, lands in the last branch and no signal reports its outcome.
    if (url == host + QStringLiteral("/api/user_text_submit.php")) {
        m_submitReply = reply;
        connect(reply, &QNetworkReply::finished, this, &FileTransfer::on_upload_text_finished);
    } else if (url == host + QStringLiteral("/api/user_video_submit.php")) {
        m_submitReply = reply;
        connect(reply, &QNetworkReply::finished, this, &FileTransfer::on_upload_video_finished);
    } else {
        // Nobody reads this reply; it only has to go away once done.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

void FileTransfer::uploadImage(QString url, QMap<QString, QString> fields, QString fileFieldName, QIODevice* file,
                               QString fileName)
{
    QNetworkReply* reply = postMultipart(url, fields, fileFieldName, file, fileName);
    if (reply)
        connect(reply, &QNetworkReply::finished, this, &FileTransfer::on_upload_finished);
}

// Only the part from the last dot on is kept: "cat.png" becomes "A.png", and "cat" becomes "A".
QString FileTransfer::uploadFileName(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("A") + (dot < 0 ? QString() : path.mid(dot));
}

void FileTransfer::uploadMessageImage(QString path, QString channel)
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("channel"), channel);
    fields.insert(QStringLiteral("client_type"), QStringLiteral("client"));
    QFile file(path);
    uploadImage(ServiceConfig::mainWebHost() + QStringLiteral("/kbtv/ask_image_action.php"), fields,
                QStringLiteral("message_image"), &file, uploadFileName(path));
}

void FileTransfer::abandonSubmit()
{
    if (!m_submitReply)
        return;
    QNetworkReply* reply = m_submitReply;
    m_submitReply.clear();
    // Keeps the finished signal that abort() emits from reaching the upload slots, which would
    // announce a failed submit through sigSubmitQuestion.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void FileTransfer::on_upload_finished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // Placed ahead of the early return so that both paths dispose of the reply. It stays valid
    // until control is back in the event loop, so reading it below is fine.
    reply->deleteLater();
    if (replyFailed(reply)) {
        emit sigUpLoadFinished(false, tr("请求失败"));
        return;
    }
    const std::string text = Utils::toStdString(reply->readAll());
    const QString message = QString::fromStdString(JsonParse::instance().getString(text, "message"));
    const QString chinese = QString::fromStdString(JsonParse::instance().getString(text, "chinese_message"));
    // "success" reports true and other values report false, both with the Chinese text; "unLogin"
    // sends no signal.
    if (message == QLatin1String("success"))
        emit sigUpLoadFinished(true, chinese);
    else if (message != QLatin1String("unLogin"))
        emit sigUpLoadFinished(false, chinese);
}

// Depends on sender(), so it has to be called directly from a slot that the reply's own signal has
// started. A network failure is reported with an empty record; otherwise readSubmitReply decides
// the outcome from the body and the kind.
void FileTransfer::onSubmitReply(SubmitKind kind)
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (replyFailed(reply)) {
        emit sigSubmitQuestion(false, tr("网络请求失败"), SubmitQuestionInf(), 0);
        return;
    }
    const SubmitOutcome outcome = readSubmitReply(reply->readAll(), kind);
    emit sigSubmitQuestion(outcome.ok, outcome.message, outcome.info, 0);
}

// The finished signal carries no argument that tells the two kinds apart, so each has its own slot
// to supply it.
void FileTransfer::on_upload_text_finished()
{
    onSubmitReply(SubmitKind::Text);
}

void FileTransfer::on_upload_video_finished()
{
    onSubmitReply(SubmitKind::Video);
}

PictureFetch::PictureFetch(const QString& url, QObject* parent)
    : QObject(parent)
{
    // The request starts in the constructor, but its answer is delivered from the event loop, so
    // the creator can still connect to finished afterwards.
    fetch(QUrl(url));
}

PictureFetch::~PictureFetch()
{
    if (QNetworkReply* reply = m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void PictureFetch::fetch(const QUrl& url)
{
    // The address goes through a QString and back into a QUrl; the encoded form keeps reserved
    // characters from being read differently on the way.
    m_reply = FileTransfer::get(url.toString(QUrl::FullyEncoded));
    connect(m_reply, &QNetworkReply::finished, this, &PictureFetch::onFinished);
}

void PictureFetch::onFinished()
{
    QNetworkReply* reply = m_reply;
    // Cleared first, so that fetch can store the reply of the next redirect step here and the
    // destructor does not abort one that is already done.
    m_reply.clear();
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    // A redirect target may be relative: for a reply from /a/b.png, "c.png" resolves to /a/c.png.
    const QUrl next = reply->url().resolved(target.toUrl());
    // A status outside 300 to 399 delivers the body. A redirect is followed only with a target,
    // with steps left and to a web address; otherwise the fetch ends as failed.
    if (replyFailed(reply)) {
        emit finished(false, QByteArray());
    } else if (status < 300 || status >= 400) {
        emit finished(true, reply->readAll());
    } else if (target.isValid() && m_redirects < kMostRedirects && !Requests::webAddressOnly(next.toString()).isEmpty()) {
        // Each step goes to a web address, with a limit of its own.
        ++m_redirects;
        fetch(next);
    } else {
        emit finished(false, QByteArray());
    }
}
