#pragma once
// The homework tab's title bar: "辅导记录", which opens the student's help
// record in Pagora, and the home and back buttons, which the tab shows, hides
// and answers.

#include <QWidget>

#include "launch/StartExternalProcess.h"

class QLabel;
class QPushButton;

class UIHomeWorkTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit UIHomeWorkTitleBar(QWidget* parent = nullptr);

    void setHomeButtonHidden(bool hidden);
    // Showing the button also gives it back its tool tip "返回上一页".
    void setBackButtonHidden(bool hidden);
    void setBackToolTip(const QString& text);

    QLabel* recordLabel() const { return m_recordLabel; }
    QPushButton* homeButton() const { return m_homeButton; }
    QPushButton* backButton() const { return m_backButton; }

signals:
    void sigGoHomePage();
    void sigGoBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_recordLabel;
    QPushButton* m_homeButton;
    QPushButton* m_backButton;
    StartExternalProcess m_browser;
};
