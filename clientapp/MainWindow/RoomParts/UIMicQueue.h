#pragma once
// The microphone queue of the camera panel: one row per student, in the order
// of the service's reply, with "查看问题" when the row has a question. The
// student's own row also has "取消" while waiting, "挂断" on the microphone:
// both act on the student's own place. A row on the microphone shows the
// connection animation, one for the whole queue, running while it is shown.

#include <QString>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class QMovie;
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
    // The row of the logged-in student.
    bool isOwn() const;
};

// The rows of a queue reply, in reply order.
std::vector<MicQueueRow> micQueueRows(const std::vector<MicElement>& elements);

class UIMicQueueItem : public QWidget {
    Q_OBJECT
public:
    enum State { Waiting, Connected, Neither };

    // `link` is the queue's connection animation; a row on its own plays one of its own.
    explicit UIMicQueueItem(const MicQueueRow& row, QWidget* parent = nullptr, QMovie* link = nullptr);

    const MicQueueRow& row() const { return m_row; }
    State state() const { return m_state; }
    bool isOwn() const { return m_row.isOwn(); }

signals:
    void sigCloseMic();
    void sigCancelMic();
    void sigViewQuestion(QString questionId);

private:
    QLayout* connectionLine(QMovie* link);
    QLayout* buttonLine();

    MicQueueRow m_row;
    State m_state = Waiting;
};

class UIMicQueue : public QWidget {
    Q_OBJECT
public:
    explicit UIMicQueue(QWidget* parent = nullptr);

    // Replaces every row by the rows given: the first queuerows::maxRows, and
    // the student's own row wherever it stands.
    void setRows(const std::vector<MicQueueRow>& rows);
    QList<UIMicQueueItem*> items() const;

signals:
    void sigCloseMic();
    void sigCancelMic();
    void sigViewQuestion(QString questionId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addRow(const MicQueueRow& row);
    void animateWhile(bool shown);

    QVBoxLayout* m_box;
    QMovie* m_link;
    bool m_anyConnected = false;
};
