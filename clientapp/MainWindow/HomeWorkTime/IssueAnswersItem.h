#pragma once
// One similar question on the similar-questions page: its title and question
// picture, the answer's text and picture, and the answer's video as a tile.
// The entry fetches its own thumbnails; a click fetches the question's full
// detail (clicks less than 3 s apart count once), which the page hands to the
// tab; a press on a picture saves it and opens it in the picture viewer.

#include <QFrame>
#include <QImage>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"

class Bridge;
class QLabel;
class UIVideoCoursesItem;

class IssueAnswersItem : public QFrame {
    Q_OBJECT
public:
    explicit IssueAnswersItem(const SimilarIssueItem& entry, QWidget* parent = nullptr);

    // An entry whose detail the student has seen is drawn grey.
    void setOpened(bool opened);
    bool isOpened() const { return m_opened; }
    // A detail that arrives after the student moved on is not handed on.
    void setVisits(const homework::Visits& visits) { m_visits = visits; }

    const SimilarIssueItem& entry() const { return m_entry; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* answerLabel() const { return m_answer; }
    QLabel* questionPicture() const { return m_askPic; }
    QLabel* answerPicture() const { return m_ansPic; }
    UIVideoCoursesItem* videoTile() const { return m_video; }

signals:
    void sigClickedIssue(IssueDetailData& detail);
    void sigVideoSimilarPage(UIVideoCoursesItem* curVideoItem, QString& title, QString& url);

public slots:
    void on_similar_url(bool _success, QString _msg, IssueDetailData& _issDetail, int _error_code = 0);
    void on_similar_ask_sphoto(bool ok, QString text, QByteArray bytes, int _error_code = 0);
    void on_similar_answer_sphoto(bool ok, QString text, QByteArray bytes, int _error_code = 0);
    void on_VideoSimilarPage_clicked(QString& title, QString& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* textLabel(const QString& text);
    QLabel* pictureLabel();
    QLabel* markLabel(const QString& resource);
    void showThumbnail(QLabel* label, QImage* keep, bool ok, const QByteArray& bytes);
    // Saves the picture as TempFiles/Images/<pattern with the next number> and opens it.
    void openPicture(const QImage& picture, const QString& pattern, int& counter);

    SimilarIssueItem m_entry;
    Bridge* m_bridge;
    QLabel* m_title;
    QLabel* m_askPic;
    QLabel* m_answer;
    QLabel* m_ansPic;
    UIVideoCoursesItem* m_video = nullptr;
    QImage m_askPicture;
    QImage m_ansPicture;
    homework::Visits m_visits;
    homework::Visits::Stamp m_askedAt = 0;
    qint64 m_lastClick = 0;
    bool m_opened = false;
};
