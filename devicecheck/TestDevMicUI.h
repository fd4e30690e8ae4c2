#pragma once
// The microphone page: records the student, plays the recording back and
// asks whether the microphone works.

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "DevSpeakerSwitch.h"
#include "DevTypes.h"
#include "ProcessMicDetect.h"
#include "ProcessNetwork.h"

class TestDevMicUI : public QWidget {
    Q_OBJECT
public:
    explicit TestDevMicUI(QWidget* parent = nullptr);

    void startMicOption();
    // The page is no longer shown: recording and playback end without a report.
    void leave();
    // The run ended with a failure: nothing scheduled moves on, and the next
    // run offers every device again.
    void cancelPending()
    {
        m_pending.cancel();
        m_tries = 1;
    }

    QStringList deviceList() const { return m_devList; }
    int currentIndex() const { return m_nCurIndex; }
    int tries() const { return m_tries; }
    QString currentMicName() const { return m_curMicName; }
    QString promptText() const { return m_prompt->text(); }
    bool answersShown() const { return !m_yes->isHidden() && !m_no->isHidden(); }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    ProcessMicDetect* recorder() const { return m_recorder; }
    ProcessNetwork* networkBar() const { return m_frame.network; }
    ProcessIcon* header() const { return m_frame.header; }

signals:
    void sigNextStack(ExceptionType, StackType);
    void sigAbnormalNetwork(ExceptionType, StackType);

public slots:
    void micRecordEndSlot();
    void micEndSlot();
    void micPushbuttonSlot();

private:
    void listMicDev();
    void saveMicName();
    void switchMic(const QString& name);
    void setPrompt(const QString& text, int x);

    TestPageFrame m_frame;
    QLabel* m_animationLabel;
    QLabel* m_prompt;
    QPushButton* m_yes;
    QPushButton* m_no;

    QStringList m_devList;
    quint16 m_nCurIndex = 0;
    int m_tries = 1;
    QString m_curMicName;
    DevSpeakerSwitch m_switch;
    ProcessMicDetect* m_recorder;
    QMovie* m_movie;
    PendingStep m_pending;
};
