/*
 * Hosts the pages of the check and decides which one is visible. Pages do not switch each other:
 * their signals bring a failure kind and a target page to on_next_stack_page, which shows the
 * target and starts its work where it has any. A failure overrides the target and leads to the
 * result page. The step number is remembered so that a network failure can be reported for the
 * device step it interrupted.
 */
#include "DevWindow.h"

#include <QVBoxLayout>

#include "StackDetectResult.h"
#include "StackPages.h"
#include "TestDevCameraUI.h"
#include "TestDevMicUI.h"
#include "TestDevSpeakerUI.h"

DevWindow::DevWindow(QWidget* parent) : QWidget(parent)
{
    // Queued connections can only carry these enums once they are registered under the names used
    // in the signals.
    qRegisterMetaType<ExceptionType>("ExceptionType");
    qRegisterMetaType<StackType>("StackType");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_stack = new QStackedWidget(this);
    m_pre = new StackDetectPre(m_stack);
    m_begin = new StackDetectBegin(m_stack);
    m_welcome = new TestDevWelcomeUI(m_stack);
    m_speaker = new TestDevSpeakerUI(m_stack);
    m_mic = new TestDevMicUI(m_stack);
    m_camera = new TestDevCameraUI(m_stack);
    m_result = new StackDetectResult(m_stack);
    // The order must follow StackType, whose values serve as stack indexes: m_speaker is added
    // fourth and so gets index 3, which is StackSpeaker.
    for (QWidget* page : {static_cast<QWidget*>(m_pre), static_cast<QWidget*>(m_begin),
                          static_cast<QWidget*>(m_welcome), static_cast<QWidget*>(m_speaker),
                          static_cast<QWidget*>(m_mic), static_cast<QWidget*>(m_camera),
                          static_cast<QWidget*>(m_result)})
        m_stack->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    // Set directly, so the first page appears without the resetTick and startTimers calls that a
    // StackPre request makes.
    m_stack->setCurrentIndex(StackPre);

    connect(m_pre, &StackDetectPre::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_begin, &StackDetectBegin::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_welcome, &TestDevWelcomeUI::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_speaker, &TestDevSpeakerUI::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_speaker, &TestDevSpeakerUI::sigAbnormalNetwork, this, &DevWindow::on_next_stack_page);
    connect(m_mic, &TestDevMicUI::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_mic, &TestDevMicUI::sigAbnormalNetwork, this, &DevWindow::on_next_stack_page);
    connect(m_camera, &TestDevCameraUI::sigNextStack, this, &DevWindow::on_next_stack_page);
    connect(m_camera, &TestDevCameraUI::sigAbnormalNetwork, this, &DevWindow::on_next_stack_page);
    connect(m_result, &StackDetectResult::sigNextStack, this, &DevWindow::on_next_stack_page);
}

void DevWindow::setPage(int index)
{
    const int previous = m_stack->currentIndex();
    // A page that is left stops what it plays or records; the camera stays open.
    if (previous != index) {
        // leave() runs before the switch and only on a real change: a StackSpeaker request while
        // that page is showing goes straight to startSpeakerOption.
        if (previous == StackSpeaker)
            m_speaker->leave();
        else if (previous == StackMic)
            m_mic->leave();
    }
    m_stack->setCurrentIndex(index);
}

void DevWindow::cancelPendingSteps()
{
    // Cancelled whichever page is visible, so the caller need not know where a request was
    // scheduled.
    m_pre->cancelPending();
    m_welcome->cancelPending();
    m_speaker->cancelPending();
    m_mic->cancelPending();
}

void DevWindow::on_next_stack_page(ExceptionType e, StackType s)
{
    // The target is ignored on failure: (ExceptionMic, StackCamera) ends on the result page with
    // showResult(ExceptionMic).
    if (e != ExceptionNone) {
        // A failure ends this run: a page change scheduled before it must not
        // lead away from the result.
        cancelPendingSteps();
        setPage(StackResult);
        // The other kinds name the failed device themselves; a network failure does not, so the
        // current step goes along with it.
        if (e == ExceptionNetwork)
            m_result->showNetworkError(m_curStep);
        else
            m_result->showResult(e);
        return;
    }
    switch (s) {
    case StackPre:
        setPage(StackPre);
        m_pre->resetTick();
        m_pre->startTimers();
        break;
    case StackBegin:
        setPage(StackBegin);
        break;
    case StackWelcome:
        setPage(StackWelcome);
        m_welcome->startTimer();
        break;
    case StackSpeaker:
        // Set before the page starts, so a network failure reported during the start already
        // counts for this step. Steps are not page indexes: the speaker is step 1 on page 3.
        m_curStep = 1;
        setPage(StackSpeaker);
        m_speaker->startSpeakerOption();
        break;
    case StackMic:
        m_curStep = 2;
        setPage(StackMic);
        m_mic->startMicOption();
        break;
    case StackCamera:
        m_curStep = 3;
        setPage(StackCamera);
        m_camera->startCameraOption();
        break;
    case StackResult:
        setPage(StackResult);
        // Failures have returned above, so this request always means a run without one.
        m_result->showResult(ExceptionNone);
        break;
    default:
        break;
    }
}
