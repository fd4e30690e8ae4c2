/*
 * Runs the speaker page: startSpeakerOption plays a looping sound with an animation and shows the
 * question, and the two click slots end the round. Each answer stops the sound, shows a status
 * text and schedules sigNextStack on m_pending: StackMic after a yes, StackSpeaker to try another
 * device, StackResult when none is left. m_curIndex and m_tries survive from round to round, while
 * the sound and the movie are made anew in each. The name filter here is also used by the
 * microphone page.
 */
#include "TestDevSpeakerUI.h"

#include <QDebug>
#include <QUrl>

#include "DeviceFile.h"

namespace {
const char* const kAnswerStyle =
    "QPushButton{font-size:21px; color: #ce3d3a;border-radius: 20px; border:none;"
    "border-image:url(:/window/click_no_pushbutton)}"
    "QPushButton:hover{color: #ffffff;border-image:url(:/window/click_yes_pushbutton)}";
}

// For example, "A", "", "B", "A" gives "A", "B". The comparison is case-sensitive, so "usb" and
// "USB" both stay. Positions in the result are what the pages use as device index, not positions
// in the system's list.
QStringList uniqueDeviceNames(const QStringList& names)
{
    QStringList list;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        if (name.startsWith(QChar(0xFFFD)))
            continue;
        if (list.contains(name, Qt::CaseSensitive))
            continue;
        list.append(name);
    }
    return list;
}

TestDevSpeakerUI::TestDevSpeakerUI(QWidget* parent) : QWidget(parent), m_pending(this)
{
    m_frame = buildTestPageFrame(this, true);
    QWidget* box = m_frame.content;

    m_animation = new QLabel(box);
    m_animation->setGeometry(412, 58, 98, 77);
    auto* title = new QLabel(QStringLiteral("检测扬声器"), box);
    title->setStyleSheet(QStringLiteral("font-size:18px;color:#666666;"));
    title->setGeometry(415, 165, 92, 18);
    m_question = new QLabel(QStringLiteral("能听到我的声音么？"), box);
    m_question->setStyleSheet(QStringLiteral("font-size:21px;color:#333333;"));
    m_question->setGeometry(372, 223, 186, 21);
    m_status = new QLabel(box);
    m_status->setStyleSheet(QStringLiteral("font-size:21px;color:#333333;"));
    m_status->setGeometry(372, 253, 186, 21);
    // The status takes turns with the question: startSpeakerOption hides it, and the click slots
    // show it.
    m_status->hide();
    m_ok = new QPushButton(QStringLiteral("能"), box);
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setGeometry(296, 278, 140, 42);
    m_ok->setStyleSheet(QLatin1String(kAnswerStyle));
    m_cancel = new QPushButton(QStringLiteral("不能"), box);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setGeometry(487, 278, 140, 42);
    m_cancel->setStyleSheet(QLatin1String(kAnswerStyle));

    // Read once per page object; later rounds index into this same list.
    listSpeakerDev();

    connect(m_ok, &QPushButton::clicked, this, &TestDevSpeakerUI::onClickedOkBtn);
    connect(m_cancel, &QPushButton::clicked, this, &TestDevSpeakerUI::onClickedCancelBtn);
    connect(m_frame.network, &ProcessNetwork::sigNetworkAbnormal, this, [this] {
        closePlaySound();
        emit sigAbnormalNetwork(ExceptionNetwork, StackResult);
    });
}

TestDevSpeakerUI::~TestDevSpeakerUI()
{
    // The sound effect is created without a parent, so Qt does not delete it with the page. The
    // pointer is null when nothing plays, and deleting null does nothing.
    delete m_soundEffect;
}

void TestDevSpeakerUI::listSpeakerDev()
{
    qDebug() << "listSpeakerDev()";
    const QStringList raw = devcheck::audioNameSource()(QAudio::AudioOutput);
    qDebug() << "audioDeviceList: " << raw.size();
    m_vecOutputDevList = uniqueDeviceNames(raw);
    for (const QString& name : qAsConst(m_vecOutputDevList))
        qDebug() << name;
}

// Begins the first round and each one after a switch. It leaves m_curIndex and m_tries alone, so
// the device picked by the last refusal is the one asked about.
void TestDevSpeakerUI::startSpeakerOption()
{
    m_frame.network->startNetworkCheck();
    m_question->show();
    m_ok->show();
    m_cancel->show();
    m_status->hide();

    // Must come before the new movie and sound are made: both pointers are overwritten below, and
    // an earlier sound would loop on with nothing left to stop it.
    closePlaySound();
    m_movie = new QMovie(QStringLiteral(":/window/big_speaker"));
    m_movie->setScaledSize(QSize(98, 77));
    m_animation->setMovie(m_movie);
    m_movie->start();
    playSound();

    qDebug() << "m_vecOutputDevList: " << m_vecOutputDevList.size();
    if (!m_vecOutputDevList.isEmpty()) {
        // saveSpeakerName writes this name after a yes.
        m_curDevName = m_vecOutputDevList.at(m_curIndex % m_vecOutputDevList.size());
    } else {
        // The sound is already playing at this point, so it is closed before the failure is
        // reported.
        m_tries = 1;
        closePlaySound();
        emit sigNextStack(ExceptionSpeaker, StackResult);
    }
}

void TestDevSpeakerUI::leave()
{
    closePlaySound();
}

// Expects m_soundEffect to be null, which closePlaySound ensures.
void TestDevSpeakerUI::playSound()
{
    m_soundEffect = new QSoundEffect();
    m_soundEffect->setSource(QUrl(QStringLiteral("qrc:/window/speaker.wav")));
    // The sound does not end by itself; it runs until closePlaySound or the destructor.
    m_soundEffect->setLoopCount(QSoundEffect::Infinite);
    m_soundEffect->setVolume(0.7);
    m_soundEffect->play();
}

// Can be called at any time, and again: whatever is already gone is skipped.
void TestDevSpeakerUI::closePlaySound()
{
    qDebug() << "closePlaySound";
    if (m_soundEffect) {
        m_soundEffect->stop();
        // The object is deleted later, from the event loop, but the pointer is cleared at once, so
        // isPlaying() is false as soon as this returns.
        m_soundEffect->deleteLater();
        m_soundEffect = nullptr;
        qDebug() << "m_soundEffect";
    }
    if (m_movie) {
        m_movie->stop();
        // The label lets go of the movie before the movie is handed over for deletion.
        m_animation->setMovie(nullptr);
        m_movie->deleteLater();
        m_movie = nullptr;
        qDebug() << "m_movie";
    }
}

void TestDevSpeakerUI::saveSpeakerName()
{
    DeviceFile::write({{QStringLiteral("Speaker/name"), m_curDevName}});
}

void TestDevSpeakerUI::switchSpeaker(const QString& name)
{
    // The direction is set before the switch; the microphone page passes 1 to the same class.
    m_switch.setDataFlow(0);
    m_switch.switchDevice(name);
}

void TestDevSpeakerUI::onClickedOkBtn()
{
    m_question->hide();
    m_ok->hide();
    m_cancel->hide();
    m_status->show();
    closePlaySound();
    saveSpeakerName();
    m_status->setGeometry(392, 253, 186, 21);
    m_status->setText(QStringLiteral("扬声器没有问题"));
    // The status text stays visible for the delay. m_tries goes back to 1 only after the signal
    // has been emitted.
    m_pending.schedule(devcheck::timings().speakerAnswer, [this] {
        emit sigNextStack(ExceptionNone, StackMic);
        m_tries = 1;
    });
}

void TestDevSpeakerUI::onClickedCancelBtn()
{
    const int count = m_vecOutputDevList.size();
    m_question->hide();
    m_ok->hide();
    m_cancel->hide();
    m_status->setGeometry(372, 253, 186, 21);
    m_status->show();
    // m_tries includes the device just refused. With two devices, the first refusal passes (1 <
    // 2), moves m_curIndex from 0 to 1 and makes m_tries 2; the second (2 < 2) reports the
    // failure. An empty list also goes to the failure branch, so the modulo never sees zero.
    if (m_tries < count) {
        m_curIndex = static_cast<quint16>((m_curIndex + 1) % count);
        m_status->setText(QStringLiteral("扬声器切换中..."));
        switchSpeaker(m_vecOutputDevList.at(m_curIndex));
        m_pending.schedule(devcheck::timings().speakerAnswer,
                           [this] { emit sigNextStack(ExceptionNone, StackSpeaker); });
        ++m_tries;
    } else {
        m_status->setText(QStringLiteral("扬声器无法正常工作"));
        m_pending.schedule(devcheck::timings().speakerAnswer,
                           [this] { emit sigNextStack(ExceptionSpeaker, StackResult); });
        // m_curIndex is kept, so the next run starts with the last device tried.
        m_tries = 1;
    }
    closePlaySound();
}
