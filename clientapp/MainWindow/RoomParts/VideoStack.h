#pragma once
// A live video with its two stand-ins, as the camera panel shows the tutor's
// camera and the rooms the document camera: the video, a loading animation
// until the first picture, and a "重新加载" page once the stream stopped.

#include <QStackedWidget>

class QMovie;
class QPushButton;

class VideoStack : public QStackedWidget {
    Q_OBJECT
public:
    // `playingStyle` is the stack's style while the video shows.
    VideoStack(QWidget* video, const QString& playingStyle, QWidget* parent = nullptr);

    QWidget* video() const { return m_video; }
    QWidget* loadingPage() const { return m_loadingPage; }
    QWidget* reloadPage() const { return m_reloadPage; }
    QPushButton* reloadButton() const { return m_reloadButton; }

public slots:
    void startLoading();
    void stopLoading();
    void showReload();

private:
    QWidget* m_video;
    QString m_playingStyle;
    QWidget* m_loadingPage = nullptr;
    QMovie* m_loadingMovie = nullptr;
    QWidget* m_reloadPage = nullptr;
    QPushButton* m_reloadButton = nullptr;
};
