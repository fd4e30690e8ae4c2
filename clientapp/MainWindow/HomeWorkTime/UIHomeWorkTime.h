#pragma once
// The homework-help tab. Its question flow and wait page come later; for now
// it is an empty white page that answers the main window's calls.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/OperateAdsType.h"

class UIHomeWorkTime : public QWidget {
    Q_OBJECT
public:
    explicit UIHomeWorkTime(QWidget* parent = nullptr);

    // tab 2: the homework tab is shown; 3: the full-time tutor tab is.
    void refresh(const int& tab);
    void waitPageCommand(OperateAdsType operate);
    void closeListenStudio();
    void closePlayerShow();

    // What the main window last asked for, so its behaviour can be checked
    // before the tab's own requests exist.
    int refreshCount() const { return m_refreshCount; }
    int lastRefreshTab() const { return m_lastRefreshTab; }
    int lastCommand() const { return m_lastCommand; }

signals:
    void sigQuestionInf(bool waiting, SubmitQuestionInf question);

private:
    int m_refreshCount = 0;
    int m_lastRefreshTab = 0;
    int m_lastCommand = -1;
};
