#pragma once
// The speaker page: a looping test sound on the default playback device and
// the question whether it can be heard.

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSoundEffect>
#include <QStringList>
#include <QWidget>

#include "DevSpeakerSwitch.h"
#include "DevTypes.h"
#include "ProcessNetwork.h"

class TestDevSpeakerUI : public QWidget {
    Q_OBJECT
public:
    explicit TestDevSpeakerUI(QWidget* parent = nullptr);
    ~TestDevSpeakerUI() override;

    void startSpeakerOption();
    // The page is no longer shown: nothing of it keeps playing.
    void leave();
    // The run ended with a failure: nothing scheduled moves on, and the next
    // run offers every device again.
    void cancelPending()
    {
        m_pending.cancel();
        m_tries = 1;
    }

    // For tests and the page host.
    QStringList deviceList() const { return m_vecOutputDevList; }
    int currentIndex() const { return m_curIndex; }
    int tries() const { return m_tries; }
    QString currentDeviceName() const { return m_curDevName; }
    QString statusText() const { return m_status->isHidden() ? QString() : m_status->text(); }
    bool questionShown() const { return !m_question->isHidden(); }
    bool isPlaying() const { return m_soundEffect != nullptr; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    ProcessNetwork* networkBar() const { return m_frame.network; }

signals:
    void sigAbnormalNetwork(ExceptionType, StackType);
    void sigNextStack(ExceptionType, StackType);

public slots:
    void onClickedOkBtn();
    void onClickedCancelBtn();

private:
    void listSpeakerDev();
    void playSound();
    void closePlaySound();
    void saveSpeakerName();
    void switchSpeaker(const QString& name);

    TestPageFrame m_frame;
    QLabel* m_animation;
    QLabel* m_question;
    QLabel* m_status;
    QPushButton* m_ok;
    QPushButton* m_cancel;

    QStringList m_vecOutputDevList;
    quint16 m_curIndex = 0;
    int m_tries = 1;
    DevSpeakerSwitch m_switch;
    QString m_curDevName;
    QSoundEffect* m_soundEffect = nullptr;
    QMovie* m_movie = nullptr;
    PendingStep m_pending;
};

// Names in the order given, without duplicates and without names the system
// could not decode (they begin with U+FFFD).
QStringList uniqueDeviceNames(const QStringList& names);
