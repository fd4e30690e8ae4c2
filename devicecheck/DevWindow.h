/*
 * Keeps one instance of each page for the life of the window, so a page shown again is restarted,
 * not rebuilt. Page changes enter through the public slot on_next_stack_page, which uses setPage
 * and cancelPendingSteps as its private helpers.
 */
#pragma once
// The page host: seven pages in a stack and the one place where pages change.

#include <QStackedWidget>
#include <QWidget>

#include "DevTypes.h"

class StackDetectPre;
class StackDetectBegin;
class TestDevWelcomeUI;
class TestDevSpeakerUI;
class TestDevMicUI;
class TestDevCameraUI;
class StackDetectResult;

class DevWindow : public QWidget {
    Q_OBJECT
public:
    explicit DevWindow(QWidget* parent = nullptr);

    // 1 for the speaker, 2 for the microphone, 3 for the camera, and 0 until one of them is
    // requested. Other pages leave the last value in place.
    int currentStep() const { return m_curStep; }
    // The index equals the StackType value, such as 6 for the result page.
    int currentPage() const { return m_stack->currentIndex(); }

    StackDetectPre* prePage() const { return m_pre; }
    StackDetectBegin* beginPage() const { return m_begin; }
    TestDevWelcomeUI* welcomePage() const { return m_welcome; }
    TestDevSpeakerUI* speakerPage() const { return m_speaker; }
    TestDevMicUI* micPage() const { return m_mic; }
    TestDevCameraUI* cameraPage() const { return m_camera; }
    StackDetectResult* resultPage() const { return m_result; }

public slots:
    void on_next_stack_page(ExceptionType e, StackType s);

private:
    void setPage(int index);
    void cancelPendingSteps();

    int m_curStep = 0;
    QStackedWidget* m_stack;
    StackDetectPre* m_pre;
    StackDetectBegin* m_begin;
    TestDevWelcomeUI* m_welcome;
    TestDevSpeakerUI* m_speaker;
    TestDevMicUI* m_mic;
    TestDevCameraUI* m_camera;
    StackDetectResult* m_result;
};
