#include "MainWindow/HomeWorkTime/PictureQueue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "BusinessLogicLayer/Requests.h"
#include "NetWorkLayer/NetWork.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "Platform.h"
#include "log/Logger.h"
#include "widgets/OutsidePicture.h"

namespace homework {

namespace {
int& waitOverride()
{
    static int ms = 0;
    return ms;
}
} // namespace

int PictureQueue::waitMs()
{
    return waitOverride() > 0 ? waitOverride() : kWaitMs;
}

#ifdef KOBALU_TEST_HOOKS
void PictureQueue::setWaitMs(int ms)
{
    waitOverride() = ms;
}
#endif

PictureQueue::PictureQueue(QPixmap fallback, QObject* parent)
    : QObject(parent)
    , m_fallback(std::move(fallback))
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        // Counts as failed: abort() finishes the reply at once.
        if (m_reply)
            m_reply->abort();
    });
}

PictureQueue::~PictureQueue()
{
    if (QNetworkReply* reply = m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void PictureQueue::add(const QString& address, const QString& name, Done done)
{
    m_jobs.append(Job{address, name, std::move(done)});
    next();
}

void PictureQueue::next()
{
    while (!m_reply && !m_jobs.isEmpty()) {
        const QString url = Requests::pictureAddress(m_jobs.first().address);
        if (url.isEmpty()) {
            deliver(m_jobs.takeFirst(), QPixmap());
            continue;
        }
        QNetworkAccessManager* manager = fileTransferAccessManager();
        NetworkCookie::attachTo(manager);
        m_reply = manager->get(QNetworkRequest(QUrl(url)));
        limitReplySize(m_reply);
        connect(m_reply, &QNetworkReply::finished, this, &PictureQueue::onFinished);
        m_bound.start(waitMs());
    }
}

void PictureQueue::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply.clear();
    m_bound.stop();
    QPixmap picture;
    if (reply && !replyFailed(reply))
        picture = QPixmap::fromImage(outsidepicture::fromData(reply->readAll()));
    if (reply)
        reply->deleteLater();
    if (!m_jobs.isEmpty())
        deliver(m_jobs.takeFirst(), picture);
    next();
}

void PictureQueue::deliver(const Job& job, const QPixmap& picture)
{
    const bool fetched = !picture.isNull();
    const QString line = job.name + (fetched ? QStringLiteral(" success!!") : QStringLiteral(" failed!!"));
    if (!fetched)
        platform::debugOutput(line + QLatin1Char('\n'));
    LOG_INFO(L"%s", W(line).c_str());
    job.done(fetched ? picture : m_fallback, fetched);
}

} // namespace homework
