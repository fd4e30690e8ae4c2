#pragma once
// Page 4 of the homework tab, "第三步：填写详情": a title of at most 15
// characters, the question text with an optional photo and the symbol palette,
// the service's notice and "提交". Without a photo the question goes as a form
// POST, with one as a multipart upload. An accepted question goes to the tab;
// a question the service already answered can be opened from the refusal.
//
// The submit button is disabled only while a submission is on its way, and
// every way that submission can end (an answer, a refusal, a network failure,
// a photo that cannot be read, no answer to the upload within
// uploadAnswerBoundMs) enables it again with a message.

#include <QTimer>
#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class Bridge;
class FileTransfer;
class QLabel;
class QLineEdit;
class QPushButton;
class UIDetailsInput;
class UISpecialSymbols;

class UIDetailsPage : public QWidget {
    Q_OBJECT
public:
    explicit UIDetailsPage(QWidget* parent = nullptr);

    void setSummary(const QString& text);
    void setSelection(const QString& coachType, const QString& stage, const QString& grade,
                      const QString& subject);
    // Empties title, text and photo, hides the palette and enables "提交"
    // (unless a submission is still on its way: its end enables it).
    void reset();
    void setNotice(const QString& text);

    void submitQuestionWithImg();
    void submitQuestionWithoutImg();
    // Asks for the already answered question that a refusal named.
    void sameQuestionRequest(SubmitQuestionInf refused);

    bool isSubmitting() const { return m_submitting; }
    QLineEdit* titleEdit() const { return m_titleEdit; }
    QLabel* counterLabel() const { return m_counter; }
    QLabel* noticeLabel() const { return m_notice; }
    UIDetailsInput* input() const { return m_input; }
    QPushButton* submitButton() const { return m_submitButton; }
    UISpecialSymbols* symbols() const { return m_symbols; }

    // How long an upload may go without an answer before it is given up.
    static constexpr int kUploadAnswerMs = 60000;
    static int uploadAnswerBoundMs();
#ifdef KOBALU_TEST_HOOKS
    // Tests shorten the bound; 0 restores kUploadAnswerMs.
    static void setUploadAnswerBoundMs(int ms);
#endif

signals:
    void sigSubmitQuestionSuccessed(SubmitQuestionInf _submit_question_inf);
    void sigDetailQuestionCommit(IssueDetailData& _issDetail);

public slots:
    void on_text_changed(QString text);
    void on_special_symbols_add();
    void on_special_symbols_selected(QString symbol);
    void on_submit_question(bool ok, QString text, SubmitQuestionInf _submit_question_inf, int _error_code = 0);
    void on_detail_question(bool ok, QString text, IssueDetailData& detail, int _error_code = 0);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void submitCheck();
    void finishSubmit();
    void onUploadUnanswered();
    void placeSymbols();
    void setShadow(QWidget* widget);

    QLineEdit* m_titleEdit;
    QLabel* m_counter;
    QLabel* m_summary = nullptr;
    UIDetailsInput* m_input;
    QLabel* m_notice;
    QPushButton* m_submitButton;
    UISpecialSymbols* m_symbols = nullptr;
    QString m_coachType;
    QString m_stage;
    QString m_grade;
    QString m_subject;
    Bridge* m_bridge;
    FileTransfer* m_fileTransfer;
    QTimer m_uploadBound;
    bool m_submitting = false;
};
