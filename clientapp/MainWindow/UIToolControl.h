#pragma once
// The tab bar across the top of the main window: logo, "官网首页", "作业辅导"
// and "专职家教". It only reports the chosen item; the main window switches pages.

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

class UIToolControl : public QWidget {
    Q_OBJECT
public:
    explicit UIToolControl(QWidget* parent = nullptr);

    // Clicks item 1, 2 or 3 as the student would; other values do nothing.
    void clickItem(const int& item);
    // 1 the homework tab is on screen, 2 the full-time tutor tab.
    int currentItem() const { return m_currentItem; }
    QPushButton* button(int item) const;

signals:
    void sigitemChanged(int item);

public slots:
    void on_tool_type_changed(bool checked);

private:
    void initUi();

    QHBoxLayout* m_rowLayout;
    QHBoxLayout* m_logoLayout;
    QButtonGroup* m_group;
    QLabel* m_logo;
    QPushButton* m_homepageButton;
    QPushButton* m_homeworkButton;
    QPushButton* m_tutorButton;
    int m_currentItem = 1;
};
