#pragma once
// Page 5 of the homework tab: the submitted question waits for a tutor. It
// counts the time since the question was submitted, shows the service's
// estimate, and offers up to six actions on the question (view it, similar
// questions, related courses, turn it into a text question, listen in on a
// live room, delete it), which the docked waiting panel also reaches through
// the tab. Replies that lead to another page go to the tab as signals; the
// listen-in room is made once, run modally for each visit and deleted with
// the page.
//
// A reply that would change the page shown is not acted on when it comes
// after the tab has moved on or after the question was replaced or deleted;
// the answers to turning and deleting the question still count as long as
// the question is the one they were sent for.

#include <QHash>
#include <QWidget>

#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"
#include "MainWindow/HomeWorkTime/ListenStudioLink.h"

class Bridge;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;

class UIWaitPage : public QWidget {
    Q_OBJECT
public:
    explicit UIWaitPage(QWidget* parent = nullptr);
    ~UIWaitPage() override;

    void setQuestion(SubmitQuestionInf question);
    SubmitQuestionInf question() const { return m_question; }
    void setVisits(const homework::Visits& visits) { m_visits = visits; }

    void viewQuestion();
    void viewSimilarIssues();
    void viewRelatedCourses();
    void transformToText();
    void listenRoom();
    void deleteQuestion();
    // Closes the listen-in room when it is open.
    void closeListenStudio();
    // Elapsed time and estimate back to 00：00; the timer keeps running.
    void resetTime();

    QLabel* countDownLabel() const { return m_countDown; }
    QLabel* estimateTimeLabel() const { return m_estimate; }
    QLabel* promptSecondLabel() const { return m_promptS; }
    QGridLayout* buttonGrid() const { return m_grid; }
    // The button of that object name, or null when the question has none.
    QPushButton* button(const QString& objectName) const;
    int timerId() const { return m_timerId; }
    QDialog* listenStudio() const { return m_room.dialog; }

signals:
    void sigViewQuestion(ViewQuestionInf _view_qusetion_info);
    void sigViewSimilarIssues(int _page_index, IssAllData _iss_all_data, int _ask_id);
    void sigViewRelatedCourses(int page, RelatedVideoList _related_video_list, QString _title);
    void sigDeleteQuestion();
    void sigGetUserLastQuestion();

public slots:
    void on_view_question(bool ok, QString text, ViewQuestionInf _view_qusetion_info, int _error_code = 0);
    void on_view_related_courses(bool ok, QString code, QString message, QString videoCnt,
                                 RelatedVideoList& vecVideoList, int _error_code = 0);
    void on_view_similar_issues(bool ok, QString code, QString message, IssAllData& data, int _error_code = 0);
    void on_transformto_Text(bool ok, QString text, int _error_code = 0);
    void on_listen(bool ok, QString _content, QString message, QString channel, QString roomId,
                   int _error_code = 0);
    void on_delete_question(bool ok, QString code, QString message, int _error_code = 0);
    void on_request_timeout(QString type);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Asked {
        homework::Visits::Stamp at = 0;
        int question = 0;
    };

    void takeQuestion(const SubmitQuestionInf& question);
    void startCounting(qint64 startTime);
    void clearButtons();
    void addButtons();
    QPushButton* addButton(const QString& text, const char* objectName, int cell);
    void send(NetMessage msg);
    // Whether the reply to the last request of `type` is still to be acted on.
    bool wanted(const QString& type) const;
    void deleteSteps();
    // Shows the text in a box; then, when the question is gone, the delete steps.
    void tell(const QString& text, bool questionGone);
    void openListenStudio(const QString& channel, const QString& roomId);
    void showElapsed();

    Bridge* m_bridge;
    homework::Visits m_visits;
    homework::ListenStudioLink m_room;
    QLabel* m_countDown;
    QLabel* m_estimate;
    QLabel* m_promptF;
    QLabel* m_promptS;
    QGridLayout* m_grid;

    SubmitQuestionInf m_question;
    QString m_grade;
    QString m_course;
    QString m_title;
    int m_estimationMinutes = 0;
    int m_askId = 0;
    bool m_similar = false;
    bool m_similarCourse = false;
    bool m_peakPeriod = false;
    bool m_liveRoom = false;
    qint64 m_elapsed = 0;
    int m_timerId = 0;
    // Moves on when the question is replaced or deleted.
    int m_questionSerial = 0;
    QHash<QString, Asked> m_asked;
};
