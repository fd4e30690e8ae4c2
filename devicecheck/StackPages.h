/*
 * Each page names its successor through sigNextStack and leaves the switching to the receiver.
 * Pages that move on by themselves keep the delay in a PendingStep, which cancelPending drops when
 * the page is left early.
 */
#pragma once
// The pages that test nothing: the wait page, the introduction and the welcome page.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "DevTypes.h"

class StackDetectPre : public QWidget {
    Q_OBJECT
public:
    explicit StackDetectPre(QWidget* parent = nullptr);
    void startTimers();
    void resetTick() { m_tick = 1; }
    void cancelPending();
    QString dotText() const { return m_dotLabel->text(); }

signals:
    void sigNextStack(ExceptionType, StackType);

public slots:
    void updateTipLabelSlot();

private:
    QString m_dots;
    // Counts the dots shown next; above 3 the label is emptied and the count starts over.
    int m_tick = 1;
    QLabel* m_animation;
    QLabel* m_textLabel;
    QLabel* m_dotLabel;
    // Replaced on each startTimers call; the page is its parent.
    QTimer* m_dotTimer = nullptr;
    PendingStep m_pending;
};

class StackDetectBegin : public QWidget {
    Q_OBJECT
public:
    explicit StackDetectBegin(QWidget* parent = nullptr);
    QPushButton* startButton() const { return m_start; }

signals:
    void sigNextStack(ExceptionType, StackType);

private:
    QPushButton* m_start;
};

class TestDevWelcomeUI : public QWidget {
    Q_OBJECT
public:
    explicit TestDevWelcomeUI(QWidget* parent = nullptr);
    void startTimer();
    void cancelPending() { m_pending.cancel(); }

signals:
    void sigNextStack(ExceptionType, StackType);

private:
    PendingStep m_pending;
};
