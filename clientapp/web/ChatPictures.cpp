#include "web/ChatPictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtMath>

#include "BusinessLogicLayer/Requests.h"
#include "NetWorkLayer/FileTransfer.h"
#include "widgets/OutsidePicture.h"

namespace {

const char* const kScheme = "kobalu-picture";

// Before the application object where a program links this code, and where
// the code comes with the pages module, as it loads: either way before the
// engine's first object, after which the engine takes no scheme.
const bool kRegisteredAtLoad = (ChatPictures::registerScheme(), true);

// The picture as its bubble shows it, as a PNG; empty when it does not decode.
QByteArray bubblePicture(const QByteArray& bytes, const QSize& bubble)
{
    const QImage picture =
        outsidepicture::fromData(bytes, outsidepicture::Shown{bubble, Qt::IgnoreAspectRatio, Qt::SmoothTransformation});
    QByteArray png;
    if (picture.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

void answer(QWebEngineUrlRequestJob* job, const QByteArray& png)
{
    if (png.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The engine reads it on a thread of its own until the job is done.
    auto* body = new QBuffer(job);
    body->setData(png);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("image/png"), body);
}

} // namespace

ChatPictures::ChatPictures(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

const char* ChatPictures::scheme()
{
    return kScheme;
}

void ChatPictures::registerScheme()
{
    static const bool registered = [] {
        // An opaque path holds the picture's address as it is; the page may
        // show what it gets, and nothing more.
        QWebEngineUrlScheme picture(kScheme);
        picture.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        picture.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
        QWebEngineUrlScheme::registerScheme(picture);
        return true;
    }();
    Q_UNUSED(registered)
}

QString ChatPictures::pageAddress(const QString& address)
{
    return QLatin1String(kScheme) + QLatin1Char(':') + address;
}

QString ChatPictures::pictureAddress(const QUrl& pageAddress)
{
    const QString prefix = QLatin1String(kScheme) + QLatin1Char(':');
    const QString whole = pageAddress.toString(QUrl::FullyEncoded);
    return whole.startsWith(prefix) ? whole.mid(prefix.size()) : QString();
}

QSize ChatPictures::bubbleSize()
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return QSize(qCeil(100 * ratio), qCeil(60 * ratio));
}

void ChatPictures::requestStarted(QWebEngineUrlRequestJob* job)
{
    // The rule of every picture from outside: a web address, over http.
    const QString url = Requests::pictureAddress(pictureAddress(job->requestUrl()));
    if (url.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    // Made a child of the job: a page that drops the picture (its line gone,
    // a reload) ends its fetch.
    auto* fetch = new PictureFetch(url, job);
    connect(fetch, &PictureFetch::finished, job, [job](bool ok, const QByteArray& bytes) {
        if (!ok) {
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        const QSize bubble = bubbleSize();
        outsidepicture::later(
            job, [bytes, bubble] { return bubblePicture(bytes, bubble); },
            [job](QByteArray png) { answer(job, png); });
    });
}

void ChatRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    info.block(scheme != QLatin1String("qrc") && scheme != QLatin1String(kScheme));
}
