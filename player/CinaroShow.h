#pragma once
#include "VideoUrlList.h"

#include <QWidget>
#include <functional>

class QLabel;
class QMovie;
class QTimer;
class QVBoxLayout;
class SVLCControl;
class VLCControlBar;

// The player window: the video above its control bar, progress polled every second.
class CinaroShow : public QWidget {
    Q_OBJECT
public:
    explicit CinaroShow(QWidget* parent = nullptr);
    ~CinaroShow() override;

    void setTitle(const QString& title);
    void setUrl(const QString& url);
    void setUrlList(VideoUrlList& list);
    bool startPlay();

    // "m:ss" of a millisecond count; hours are dropped (3725 s read "2:05").
    static QString timeText(qint64 ms);

    // Where the media control comes from; tests put a scripted one here.
    using ControlFactory = std::function<SVLCControl*(QWidget* videoWidget, QWidget* parent)>;
    static void setControlFactory(ControlFactory factory);

    QString title() const { return m_title; }
    QString currentUrl() const { return m_currentUrl; }
    const VideoUrlList& urlList() const { return m_list; }
    int definitionIndex() const { return m_definitionIndex; }
    VLCControlBar* controlBar() const { return m_controlBar; }
    SVLCControl* mediaControl() const { return m_control; }
    QLabel* videoLabel() const { return m_videoLabel; }
    QTimer* progressTimer() const { return m_progressTimer; }
    qint64 savedPosition() const { return m_savedPosition; }
    bool isSeekPending() const { return m_seekPending; }

signals:
    void sigCloseVlc();

public slots:
    void start_btn_control(bool check);
    void full_screen_slot();
    void set_volume(int vol);
    void update_label_schedule();
    void onEndPlaying();
    void playCurrentVideo(int iFlag, VideoUrlList& list);
    void on_slicermove_progress(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initUi();
    // The 1 s tick must not pull the handle away from a user who is holding it.
    void setProgressValue(int value);
    void coverLabelWithVideo();

    bool m_seekPending = false;
    int m_definitionIndex = 2;
    VideoUrlList m_list;
    VLCControlBar* m_controlBar = nullptr;
    SVLCControl* m_control = nullptr;
    QString m_title;
    QString m_currentUrl;
    qint64 m_length = 0;
    qint64 m_position = 0;
    QString m_positionText;
    QString m_lengthText;
    qint64 m_savedPosition = 0;
    QString m_savedPositionText;
    QString m_savedLengthText;
    QTimer* m_progressTimer = nullptr;
    QMovie* m_loading = nullptr;
    QLabel* m_videoLabel = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
