#pragma once
// Page 9 of the homework tab: one answered question with its answers. For now
// a minimal page that shows the question and the answers' texts; pictures
// and answer videos (which emit sigVideoSimilarPage) come later.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class QLabel;

class UISimilarIssueDetail : public QWidget {
    Q_OBJECT
public:
    explicit UISimilarIssueDetail(QWidget* parent = nullptr);

    void setDetail(IssueDetailData& detail);
    void setPlayIcon(bool play);

    QString shownText() const;

signals:
    void sigVideoSimilarPage(QString& title, QString& url);

private:
    QLabel* m_text;
};
