#pragma once
// Page 9 of the homework tab: one similar question with all its teachers'
// answers, shown for a detail from the similar-questions list or from the
// details page's offer to look at an answer. Each detail gets a frame of its
// own: the question with its picture, a dotted rule, and one block per answer
// (avatar, name, text, picture, video tile). The pictures arrive one after
// another without blocking the page, each within a bound; one that fails
// shows the teacher-head picture instead. A new detail replaces the frame
// with everything in it and drops its pictures still on their way.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/PictureQueue.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"

class QFrame;
class QLabel;
class QVBoxLayout;
class ShowPicture;

class UISimilarIssueDetail : public QWidget {
    Q_OBJECT
public:
    explicit UISimilarIssueDetail(QWidget* parent = nullptr);

    void setDetail(IssueDetailData& detail);
    void setPlayIcon(bool play);

    // A null picture stays null; any other is scaled into a circle of the radius.
    static QPixmap roundPixmap(const QPixmap& picture, int radius);

    QFrame* frame() const { return m_frame; }
    QString questionPicturePath() const { return m_questionPicturePath; }
    // True while pictures of the detail shown are still on their way.
    bool picturesLoading() const;
    UIVideoCoursesItem* currentVideoTile() const { return m_currentTile; }

signals:
    void sigVideoSimilarPage(QString& title, QString& url);

public slots:
    void on_VideoSimilarPage_clicked(QString& title, QString& url);

private:
    QLabel* textLabel(const QString& text, const char* style, int width = 0);
    void buildQuestion(IssueDetailData& detail);
    void addAnswer(IssueAnswerData& answer, bool last);
    void downloadQuestionPicture(ShowPicture* label, const QString& url);
    void downloadTeacherAnswerPicture(ShowPicture* label, const QString& url);
    // Saves the picture at `path` and scales it to the label's size, off the GUI thread.
    static homework::PictureQueue::Prepare savedPicture(const QString& path);
    // Shows the picture on the label, which opens its saved file when pressed.
    static void placePicture(ShowPicture* label, const homework::PictureQueue::Picture& picture);

    QVBoxLayout* m_frameSlot;
    QPointer<QFrame> m_frame;
    QVBoxLayout* m_column = nullptr;
    QPointer<homework::PictureQueue> m_pictures;
    QPointer<UIVideoCoursesItem> m_currentTile;
    QString m_questionPicturePath;
};
