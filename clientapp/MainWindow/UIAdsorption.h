/*
 * Declares the two forms of the wait display, which know nothing of each other: the main window
 * passes both the same start time and swaps them on their signals. The full panel is switched in
 * two steps, first the request, then the end of the slide.
 */
#pragma once
// The docking wait panel at the main window's right edge while a question waits
// for a tutor, and the narrow strip it slides out to.

#include <QWidget>

#include <functional>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/OperateAdsType.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;

class UIAdsorption : public QWidget {
    Q_OBJECT
public:
    explicit UIAdsorption(QWidget* parent = nullptr);

    // May be called again for each new question; the old buttons and timer are replaced.
    void setQuestion(SubmitQuestionInf question);
    // Reports its end through sigWndHideFinished; the panel does not hide itself.
    void slideOut();
    // Emits nothing at its end. Place the panel first, since its current position is the target.
    void slideIn();

    // Seconds since 1970 for both clocks; tests fix it, an empty function restores the real one.
#ifdef KOBALU_TEST_HOOKS
    static void setClock(std::function<qint64()> now);
#endif
    static qint64 now();

    QLabel* elapsedLabel() const { return m_elapsedLabel; }
    QLabel* estimateLabel() const { return m_estimateLabel; }
    // Null unless the current question was submitted in a peak period.
    QLabel* peakLabel() const { return m_peakLabel; }
    QGridLayout* buttonGrid() const { return m_grid; }
    QPropertyAnimation* animation() const { return m_animation; }
    int elapsed() const { return m_elapsed; }

signals:
    void sigSwitchToMiniWnd();
    // Comes after the outward slide only, when the owner can hide the panel and show the strip.
    void sigWndHideFinished();
    void sigAdsOperate(OperateAdsType operate);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    QPushButton* addButton(const QString& name, const QString& text);

    QHBoxLayout* m_rowLayout;
    QVBoxLayout* m_column;
    QHBoxLayout* m_peakRow;
    QGridLayout* m_grid;
    QLabel* m_promptLabel;
    QLabel* m_peakLabel = nullptr;
    QLabel* m_elapsedLabel;
    QLabel* m_estimateLabel;
    QPushButton* m_switchButton;
    QList<QPushButton*> m_buttons;
    int m_estimateMinutes = 0;
    bool m_similar = false;
    bool m_courses = false;
    bool m_peak = false;
    bool m_listen = false;
    // Seconds waited: taken from the start time once, then raised by one per tick.
    int m_elapsed = 0;
    // Timer id from startTimer; 0 while no timer has been started.
    int m_timer = 0;
    QPropertyAnimation* m_animation;
};

class UIMiniAdsorption : public QWidget {
    Q_OBJECT
public:
    explicit UIMiniAdsorption(QWidget* parent = nullptr);

    // Takes seconds since 1970, like now(), and restarts the count.
    void setStartTime(const int& startTime);
    QLabel* timeLabel() const { return m_contentLabel; }

signals:
    void sigSwitchToNormalWnd();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();

    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
    int m_elapsed = 0;
    int m_timer = 0;
};
