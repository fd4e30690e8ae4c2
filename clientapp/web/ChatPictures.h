#pragma once
// What the chat page loads. Its own files come from the client's resources;
// a chat picture, whose address anyone in the room names, reaches the page
// only through the client: the page asks for it under a scheme of the
// client's own, and the client fetches it under its bounds (a web address at
// every step, the reply size limit, the pixel bound of outsidepicture),
// decodes it off the GUI thread and hands the page a copy of the size its
// bubble shows. Nothing else leaves the page: every other request is refused.

#include <QSize>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class ChatPictures : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit ChatPictures(QObject* parent = nullptr);

    static const char* scheme();
    // The engine takes a scheme until its first object is made; this runs
    // when the code is loaded, and once.
    static void registerScheme();
    // The address in the page of the picture at `address`, and back.
    static QString pageAddress(const QString& address);
    static QString pictureAddress(const QUrl& pageAddress);
    // The picture's size in a bubble: 100 x 60, in the screen's pixels.
    static QSize bubbleSize();

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Refuses whatever the chat page asks for outside its resources and its pictures.
class ChatRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
