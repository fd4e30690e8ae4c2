/*
 * Switches one stacked area between a video, a loading animation and a reload page. The three
 * slots may be called in any order: each sets the movie, the current page and the background
 * together, so no state is left over from the previous page. The reload button is only built here;
 * its click is for the owner to connect through reloadButton().
 */
#include "MainWindow/RoomParts/VideoStack.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

VideoStack::VideoStack(QWidget* video, const QString& playingStyle, QWidget* parent)
    : QStackedWidget(parent), m_video(video), m_playingStyle(playingStyle)
{
    m_loadingPage = new QWidget(this);
    auto* loading = new QLabel(m_loadingPage);
    loading->setFixedSize(78, 31);
    m_loadingMovie = new QMovie(QStringLiteral(":/mianwindow_tutor/loading"), QByteArray(), this);
    m_loadingMovie->setScaledSize(QSize(78, 31));
    loading->setMovie(m_loadingMovie);
    auto* loadingBox = new QVBoxLayout(m_loadingPage);
    loadingBox->addWidget(loading, 0, Qt::AlignCenter);

    m_reloadPage = new QWidget(this);
    m_reloadButton = new QPushButton(QStringLiteral("重新加载"), m_reloadPage);
    m_reloadButton->setFixedSize(90, 30);
    m_reloadButton->setCursor(Qt::PointingHandCursor);
    m_reloadButton->setStyleSheet(QStringLiteral("QPushButton{background-color: #FFFFFF;border: 1px solid #FFFFFF;"
                                                 "border-radius: 5px;font: normal 14px \"微软雅黑\";}"));
    auto* reloadBox = new QVBoxLayout(m_reloadPage);
    reloadBox->addWidget(m_reloadButton, 0, Qt::AlignCenter);

    // The stack takes over the video widget as a child, so it is destroyed with the stack.
    addWidget(m_video);
    addWidget(m_loadingPage);
    addWidget(m_reloadPage);
    setCurrentWidget(m_video);
}

void VideoStack::startLoading()
{
    m_loadingMovie->start();
    setCurrentWidget(m_loadingPage);
    setStyleSheet(QStringLiteral("QStackedWidget{background-color: #000000;}"));
}

void VideoStack::stopLoading()
{
    // The movie runs only while its page shows; otherwise it would go on decoding frames unseen.
    m_loadingMovie->stop();
    setCurrentWidget(m_video);
    setStyleSheet(m_playingStyle);
}

void VideoStack::showReload()
{
    m_loadingMovie->stop();
    setCurrentWidget(m_reloadPage);
    setStyleSheet(QStringLiteral("QStackedWidget{ background-color: #000000; }"));
}
