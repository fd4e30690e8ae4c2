#pragma once
// Page 3 of the homework tab, "第二步：选择科目": nine subject tiles, each with
// an "提问" button. Asking first lets the service check whether a question of
// this kind, stage and subject may be submitted now; the page shows what the
// service says and tells the tab when the student may go on.

#include <QStringList>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkTypes.h"
#include "widgets/UICommon.h"

class Bridge;
class QLabel;
class QPushButton;

class UISubjectItem : public UICommon {
    Q_OBJECT
public:
    UISubjectItem(SubjectType type, const QString& name, QWidget* parent = nullptr);

    SubjectType type() const { return m_type; }
    bool isHovered() const { return m_hovered; }
    QPushButton* questionButton() const { return m_button; }

signals:
    void sigQuestion(SubjectType type);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SubjectType m_type;
    QString m_name;
    bool m_hovered = false;
    QString m_normalBackground;
    QString m_hoverBackground;
    QPushButton* m_button;
};

class UISubjectSelectPage : public QWidget {
    Q_OBJECT
public:
    explicit UISubjectSelectPage(QWidget* parent = nullptr);

    void setSummary(const QString& text);
    void setSelection(const QString& coachType, const QString& stage);
    // Three subjects (a primary-school grade) leave only 语文, 数学 and 英语.
    void setSubjectList(std::vector<SubjectList>& subjects);
    QString subjectName() const { return m_subjectName; }

    UISubjectItem* tile(int index) const { return m_tiles.value(index); }
    QLabel* summaryLabel() const { return m_summary; }

    // The server's message as the boxes show it: a line break after its first "，".
    static QString boxText(QString message);

signals:
    void sigSubjectTypeSelected(SubjectType type);

public slots:
    void on_question_clicked(SubjectType type);
    void on_verify_submit(bool ok, QString message, QString code, int _error_code = 0);

private:
    void verifySubmit();

    QList<UISubjectItem*> m_tiles;
    QStringList m_names;
    SubjectType m_subjectType = SubjectChinese;
    QString m_subjectName;
    QString m_coachType;
    QString m_stage;
    QLabel* m_summary = nullptr;
    Bridge* m_bridge = nullptr;
};
