/*
 * Runs the microphone page as a loop of recording, playback, question and answer. startMicOption
 * begins a round; the recorder's signalStopRecord leads to micRecordEndSlot, and its signalPlayEnd
 * to micEndSlot, which shows the two answers. A click reaches micPushbuttonSlot, which schedules
 * sigNextStack on m_pending: StackCamera after a yes, StackMic for another device, StackResult
 * when the devices are used up. m_nCurIndex and m_tries carry over between rounds, so
 * startMicOption must run again after each switch to pick up the next name.
 */
#include "TestDevMicUI.h"

#include <QDebug>

#include "DeviceFile.h"
#include "TestDevSpeakerUI.h"

namespace {
const char* const kAnswerStyle =
    "QPushButton{font-size:21px; color: #ce3d3a;border-radius: 20px; border:none;"
    "border-image:url(:/window/click_no_pushbutton)}"
    "QPushButton:hover{color: #ffffff;border-image:url(:/window/click_yes_pushbutton)}";
}

TestDevMicUI::TestDevMicUI(QWidget* parent) : QWidget(parent), m_pending(this)
{
    m_frame = buildTestPageFrame(this, true);
    QWidget* box = m_frame.content;

    m_animationLabel = new QLabel(QStringLiteral("麦克风图标"), box);
    m_animationLabel->setGeometry(400, 62, 114, 70);
    auto* title = new QLabel(QStringLiteral("检测麦克风"), box);
    title->setStyleSheet(QStringLiteral("font-size:18px;color:#666666;"));
    title->setGeometry(415, 160, 100, 18);
    m_prompt = new QLabel(QStringLiteral("跟我一起说 Hello"), box);
    m_prompt->setStyleSheet(QStringLiteral("font-size:21px;color:#333333;"));
    m_prompt->setGeometry(382, 208, 240, 21);
    m_yes = new QPushButton(QStringLiteral("是"), box);
    m_yes->setCursor(Qt::PointingHandCursor);
    m_yes->setGeometry(296, 278, 140, 42);
    m_yes->setStyleSheet(QLatin1String(kAnswerStyle));
    m_yes->hide();
    m_no = new QPushButton(QStringLiteral("否"), box);
    m_no->setCursor(Qt::PointingHandCursor);
    m_no->setGeometry(487, 278, 140, 42);
    m_no->setStyleSheet(QLatin1String(kAnswerStyle));
    m_no->hide();

    m_movie = new QMovie(QStringLiteral(":/window/big_mic"), QByteArray(), this);
    m_movie->setScaledSize(QSize(114, 70));
    m_animationLabel->setMovie(m_movie);

    m_recorder = new ProcessMicDetect(box);

    // The device list is read once, here; startMicOption works from this list and does not refresh
    // it.
    listMicDev();

    connect(m_recorder, &ProcessMicDetect::signalStopRecord, this, &TestDevMicUI::micRecordEndSlot);
    connect(m_recorder, &ProcessMicDetect::signalPlayEnd, this, &TestDevMicUI::micEndSlot);
    connect(m_yes, &QPushButton::clicked, this, &TestDevMicUI::micPushbuttonSlot);
    connect(m_no, &QPushButton::clicked, this, &TestDevMicUI::micPushbuttonSlot);
    // Recording, playback and animation end before the signal goes out. A step already scheduled
    // stays in m_pending until cancelPending is called.
    connect(m_frame.network, &ProcessNetwork::sigNetworkAbnormal, this, [this] {
        m_recorder->stopInput();
        m_recorder->stopPlaying();
        m_movie->stop();
        emit sigAbnormalNetwork(ExceptionNetwork, StackResult);
    });
}

void TestDevMicUI::listMicDev()
{
    m_devList = uniqueDeviceNames(devcheck::audioNameSource()(QAudio::AudioInput));
    for (const QString& name : qAsConst(m_devList))
        qDebug() << name;
}

// The label keeps a fixed width of 240 and its text starts at the left, so each caller passes the
// x that suits the length of its text.
void TestDevMicUI::setPrompt(const QString& text, int x)
{
    m_prompt->setText(text);
    m_prompt->setGeometry(x, 208, 240, 21);
}

// Starts a round without resetting m_nCurIndex or m_tries, which is how the device chosen by the
// last "no" gets its turn.
void TestDevMicUI::startMicOption()
{
    m_frame.network->startNetworkCheck();
    qDebug() << "startMicOption";
    m_yes->hide();
    m_no->hide();
    setPrompt(QStringLiteral("跟我一起说 Hello"), 372);
    m_prompt->show();
    m_frame.header->setStep(4);
    m_movie->start();
    m_recorder->stopPlaying();
    m_recorder->startRecording();

    if (!m_devList.isEmpty()) {
        // This is the name saveMicName writes after a yes, so it must be set before the answers
        // can be clicked.
        m_curMicName = m_devList.at(m_nCurIndex % m_devList.size());
    } else {
        // Recording and animation were started above, before the list was looked at, so with no
        // device they are stopped again before the failure is reported.
        m_tries = 1;
        m_recorder->stopInput();
        m_recorder->stopPlaying();
        m_movie->stop();
        emit sigNextStack(ExceptionMic, StackResult);
    }
    qDebug() << "m_nCurIndex: " << m_nCurIndex;
    qDebug() << "m_curMicName : " << m_curMicName;
}

void TestDevMicUI::leave()
{
    m_recorder->stopInput();
    m_recorder->stopPlaying();
    m_movie->stop();
}

void TestDevMicUI::micRecordEndSlot()
{
    setPrompt(QStringLiteral("刚才录入您的声音是这样"), 350);
    // Without playback the student still gets the question.
    if (!m_recorder->startPlaying())
        micEndSlot();
}

// Reached when playback ends, or straight from micRecordEndSlot when playback could not start.
void TestDevMicUI::micEndSlot()
{
    m_movie->stop();
    setPrompt(QStringLiteral("您的麦克风是否正常？"), 360);
    m_yes->show();
    m_no->show();
}

void TestDevMicUI::saveMicName()
{
    DeviceFile::write({{QStringLiteral("Mic/name"), m_curMicName}});
}

void TestDevMicUI::switchMic(const QString& name)
{
    // The direction is set before the switch; the speaker page passes 0 to the same class.
    m_switch.setDataFlow(1);
    m_switch.switchDevice(name);
}

// One slot serves both buttons and tells them apart by sender(). A direct call has no sender and
// so counts as a no.
void TestDevMicUI::micPushbuttonSlot()
{
    m_yes->hide();
    m_no->hide();
    if (sender() == m_yes) {
        saveMicName();
        setPrompt(QStringLiteral("麦克风没有问题"), 372);
        m_pending.schedule(devcheck::timings().micYes, [this] {
            emit sigNextStack(ExceptionNone, StackCamera);
            m_tries = 1;
        });
    } else {
        const int count = m_devList.size();
        // m_tries counts the devices offered so far, the current one included. With three devices,
        // the first two refusals switch (1 < 3, 2 < 3) and the third reports the failure. With an
        // empty list the test fails, so the modulo below never divides by zero.
        if (m_tries < count) {
            m_nCurIndex = static_cast<quint16>((m_nCurIndex + 1) % count);
            switchMic(m_devList.at(m_nCurIndex));
            setPrompt(QStringLiteral("麦克风切换中..."), 370);
            m_pending.schedule(devcheck::timings().micNo, [this] { emit sigNextStack(ExceptionNone, StackMic); });
            ++m_tries;
        } else {
            setPrompt(QStringLiteral("麦克风无法正常工作"), 360);
            m_pending.schedule(devcheck::timings().micNo, [this] { emit sigNextStack(ExceptionMic, StackResult); });
            // Only the count starts over; m_nCurIndex stays, so the next run begins with the
            // device tried last.
            m_tries = 1;
        }
    }
    m_recorder->stopInput();
    m_recorder->stopPlaying();
}
