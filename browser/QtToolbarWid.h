/*
 * A row of back, forward and refresh buttons that reports clicks as signals and lets its owner
 * enable or disable the first two.
 */
#pragma once

#include <QWidget>

class QPushButton;

class QtToolbarWid : public QWidget {
    Q_OBJECT
public:
    explicit QtToolbarWid(QWidget* parent = nullptr);

    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }
    QPushButton* refreshButton() const { return m_refresh; }

signals:
    void signalBackwardBtn();
    void signalForwardBtn();
    void signalRefreshBtn();

public slots:
    void setNavBackAndForward(bool canGoBack, bool canGoForward);

private:
    void initUi();

    /* Set in initUi() and owned by the toolbar as their Qt parent. */
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_refresh = nullptr;
};
