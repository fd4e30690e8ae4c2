#pragma once
// One video as a tile: a cover picture with a play button and, for a course,
// its title below. A course tile asks the service for the video's addresses
// by definition when it is clicked and hands them on (sigVideoCoursePage); a
// tile without a title (an answer's video on the similar-question pages)
// hands on its one address at once (sigVideoSimilarPage). Its play button
// shows pause from the click until the tab reports the player ended.
// Clicks less than 3 s apart count once; a click while Cinaro runs does nothing.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"

class Bridge;
class QLabel;
class QPushButton;

class UIVideoCoursesItem : public QWidget {
    Q_OBJECT
public:
    UIVideoCoursesItem(QString& title, QString& cover, QString& url, QWidget* parent = nullptr);

    // true: the play icon; false: the pause icon.
    void setPlayIcon(bool play);
    bool showsPlayIcon() const { return m_playIcon; }
    // An answer's tile: 153 high, no title area.
    void setTitleHidden(bool hidden);
    // The tab's count of shown pages: an address that arrives after the
    // student moved on starts no player.
    void setVisits(const homework::Visits& visits) { m_visits = visits; }

    QString title() const { return m_title; }
    QString coverAddress() const { return m_cover; }
    VideoUrlList videoUrls() const { return m_urls; }
    QLabel* coverLabel() const { return m_coverLabel; }
    QPushButton* playButton() const { return m_playButton; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* titleArea() const { return m_titleArea; }

signals:
    void sigVideoCoursePage(QString& title, VideoUrlList& urlList);
    void sigVideoSimilarPage(QString& title, QString& url);

public slots:
    void onCoursePic(bool ok, QString text, QByteArray bytes, int _error_code = 0);
    void onCourseVideoUrl(bool ok, QString text, VideoUrlList& urls, int _error_code = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A left press on the cover or the play button; false lets the press go on.
    bool click();
    void showDefaultCover();

    QString m_title;
    QString m_cover;
    QString m_url;
    VideoUrlList m_urls;
    Bridge* m_bridge;
    QLabel* m_coverLabel;
    QPushButton* m_playButton;
    QWidget* m_titleArea;
    QLabel* m_titleLabel;
    homework::Visits m_visits;
    homework::Visits::Stamp m_askedAt = 0;
    qint64 m_lastClick = 0;
    bool m_playIcon = true;
};
