#pragma once
// Page 5 of the homework tab: the submitted question waits for a tutor.
// For now a minimal page: it shows the question's title and can delete the
// question, which is what leads the tab back to its first page. Its other
// actions (view the question, similar questions, related courses, turn it
// into a text question, listen in) do nothing yet; the signals that carry
// their results are declared for the tab, which already handles them.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class Bridge;
class QLabel;
class QPushButton;

class UIWaitPage : public QWidget {
    Q_OBJECT
public:
    explicit UIWaitPage(QWidget* parent = nullptr);

    void setQuestion(SubmitQuestionInf question);
    SubmitQuestionInf question() const { return m_question; }

    void viewQuestion();
    void viewSimilarIssues();
    void viewRelatedCourses();
    void transformToText();
    void listenRoom();
    // Sends "delete_ask" for the question shown.
    void deleteQuestion();
    void closeListenStudio();
    void resetTime();

    QPushButton* deleteButton() const { return m_deleteButton; }

signals:
    void sigViewQuestion(ViewQuestionInf _view_qusetion_info);
    void sigViewSimilarIssues(int _page_index, IssAllData _iss_all_data, int _ask_id);
    void sigViewRelatedCourses(int page, RelatedVideoList _related_video_list, QString _title);
    void sigDeleteQuestion();
    void sigGetUserLastQuestion();

public slots:
    void on_delete_question(bool ok, QString code, QString message, int _error_code = 0);

private:
    SubmitQuestionInf m_question;
    QLabel* m_text;
    QPushButton* m_deleteButton;
    Bridge* m_bridge;
};
