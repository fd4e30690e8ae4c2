#pragma once
// Page 2 of the homework tab, "第一步：选择年级": twelve grade buttons in three
// school stages. A click asks the service which subjects the grade may ask
// about for the chosen kind of help; the answer goes to the tab.

#include <QStringList>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkTypes.h"

class Bridge;
class QButtonGroup;
class QLabel;

class UIGradeSelectPage : public QWidget {
    Q_OBJECT
public:
    explicit UIGradeSelectPage(QWidget* parent = nullptr);

    void setSummary(const QString& text);
    // The caption of the chosen help card; it decides the kind of courses asked for.
    void setCoachType(const QString& text);
    QString gradeName() const { return m_gradeName; }
    // "小学", "初中" or "高中" for the grade chosen last; empty before the first click.
    QString stageName() const;

    QButtonGroup* buttons() const { return m_buttons; }
    QLabel* summaryLabel() const { return m_summary; }

signals:
    void sigGradeTypeSelected(QString _working_hours, QString _notice, std::vector<SubjectList>& _vec_json,
                              GradeType grade);

public slots:
    void on_btn_clicked(int id);
    void on_get_subject_list(bool ok, QString text, QString workingHours, QString notice,
                             std::vector<SubjectList>& subjects, int _error_code = 0);
    void on_request_timeout(QString type);

private:
    void getSubjectList(int gradeCode);

    QStringList m_gradeNames;
    QButtonGroup* m_buttons;
    int m_gradeType = -1;
    QString m_gradeName;
    QString m_coachType;
    QLabel* m_summary = nullptr;
    Bridge* m_bridge = nullptr;
};
