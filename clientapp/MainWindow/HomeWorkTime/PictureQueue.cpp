/*
 * Runs one job at a time round a loop: next() starts the download, onFinished() collects the
 * bytes, prepare() has the picture made by the loader, and deliver() calls back and returns to
 * next(). m_working stays set through all these steps, so a job added meanwhile only joins the
 * list.
 */
#include "MainWindow/HomeWorkTime/PictureQueue.h"

#include <QNetworkReply>

#include "BusinessLogicLayer/Requests.h"
#include "NetWorkLayer/FileTransfer.h"
#include "NetWorkLayer/NetWork.h"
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
    // An override of 0 or less gives the normal 10000 ms.
    return waitOverride() > 0 ? waitOverride() : kWaitMs;
}

#ifdef KOBALU_TEST_HOOKS
void PictureQueue::setWaitMs(int ms)
{
    waitOverride() = ms;
}
#endif

PictureQueue::PictureQueue(QImage fallback, QObject* parent)
    : QObject(parent)
    , m_fallback(std::move(fallback))
    , m_preparing(new outsidepicture::Loader(this))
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
    // abort() emits finished at once, so the connection is cut first; otherwise onFinished() would
    // run on a queue being destroyed.
    if (QNetworkReply* reply = m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

bool PictureQueue::isIdle() const
{
    return !m_working && m_jobs.isEmpty();
}

void PictureQueue::add(const QString& address, const QString& name, Prepare prepare, Done done)
{
    m_jobs.append(Job{address, name, std::move(prepare), std::move(done)});
    next();
}

void PictureQueue::next()
{
    if (m_working || m_jobs.isEmpty())
        return;
    m_working = true;
    m_current = m_jobs.takeFirst();
    const QString url = Requests::pictureAddress(m_current.address);
    // No usable address: empty bytes lead to the fallback without a download.
    if (url.isEmpty()) {
        prepare(QByteArray());
        return;
    }
    m_reply = FileTransfer::get(url);
    connect(m_reply, &QNetworkReply::finished, this, &PictureQueue::onFinished);
    m_bound.start(waitMs());
}

void PictureQueue::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply.clear();
    // The bound covers the download only, not the decoding that follows.
    m_bound.stop();
    QByteArray bytes;
    if (reply && !replyFailed(reply))
        bytes = reply->readAll();
    if (reply)
        reply->deleteLater();
    prepare(bytes);
}

void PictureQueue::prepare(const QByteArray& bytes)
{
    // Copies for the picture thread, which must not read members that the GUI thread may change.
    const QImage fallback = m_fallback;
    const Prepare make = m_current.prepare;
    m_preparing->start(
        [bytes, fallback, make] {
            const QImage picture = bytes.isEmpty() ? QImage() : outsidepicture::fromData(bytes);
            const bool fetched = !picture.isNull();
            return std::make_pair(make(fetched ? picture : fallback), fetched);
        },
        [this](std::pair<Picture, bool> made) { deliver(made.first, made.second); });
}

void PictureQueue::deliver(const Picture& picture, bool fetched)
{
    // The job is copied out and the state reset before the callback, so done() may call add() and
    // start the next download itself; the closing next() then finds m_working set and returns.
    const Job job = m_current;
    m_current = Job();
    m_working = false;
    const QString line = job.name + (fetched ? QStringLiteral(" success!!") : QStringLiteral(" failed!!"));
    if (!fetched)
        platform::debugOutput(line + QLatin1Char('\n'));
    LOG_INFO(L"%s", W(line).c_str());
    job.done(picture, fetched);
    next();
}

} // namespace homework
