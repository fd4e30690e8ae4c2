#pragma once
// Page 6 of the homework tab: the student's pending question, read-only.
// For now a minimal page that shows the question's title and text.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class QLabel;

class UIQuestionInfPage : public QWidget {
    Q_OBJECT
public:
    explicit UIQuestionInfPage(QWidget* parent = nullptr);

    void setQuestion(ViewQuestionInf question);

private:
    QLabel* m_text;
};
