#pragma once
// The microphone queue of the camera panel: one row per student, in the order
// of the service's reply, with "取消" for a waiting student, "挂断" for the one
// on the microphone, and "查看问题" when the row has a question.

#include <QString>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class QVBoxLayout;

// One row of the microphone queue as the rooms hand it in.
struct MicQueueRow {
    QString userId;
    QString nickName;
    QString agreeTime;  // decimal: 0, empty or unreadable = waiting, above 0 = on the microphone
    QString questionId; // decimal: not 0 = the row has a question to show
    QString clientType; // "pc", "android", "ios", anything else the desktop client
    QString vip;        // "1" = member

    static MicQueueRow fromElement(const MicElement& element);
};

// The rows of a queue reply, in reply order.
std::vector<MicQueueRow> micQueueRows(const std::vector<MicElement>& elements);

class UIMicQueueItem : public QWidget {
    Q_OBJECT
public:
    enum State { Waiting, Connected, Neither };

    explicit UIMicQueueItem(const MicQueueRow& row, QWidget* parent = nullptr);

    const MicQueueRow& row() const { return m_row; }
    State state() const { return m_state; }

signals:
    void sigCloseMic();
    void sigCancelMic();
    void sigViewQuestion(QString questionId);

private:
    QLayout* connectionLine();
    QLayout* buttonLine();

    MicQueueRow m_row;
    State m_state = Waiting;
};

class UIMicQueue : public QWidget {
    Q_OBJECT
public:
    explicit UIMicQueue(QWidget* parent = nullptr);

    // Replaces every row by the rows given.
    void setRows(const std::vector<MicQueueRow>& rows);
    QList<UIMicQueueItem*> items() const;

signals:
    void sigCloseMic();
    void sigCancelMic();
    void sigViewQuestion(QString questionId);

private:
    QVBoxLayout* m_box;
};
