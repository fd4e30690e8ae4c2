#pragma once
// The full-time tutor live room as the lesson page uses it: a hidden window
// that is entered for a lesson, joins the lesson's echo-server group, and on
// closing leaves the group and reports that it has closed. The room's own
// camera, microphone-queue and chat panels are not part of this window yet.

#include <QMainWindow>
#include <QString>

class UITutorStudio : public QMainWindow {
    Q_OBJECT
public:
    explicit UITutorStudio(QWidget* parent = nullptr);

    // Keeps the lesson's values, marks the room as entered and joins the
    // channel's group. Does not show the window; the caller places and shows it.
    void enterRoom(QString channel, QString lessonId, QString roomId, QString teacherNickName);

    bool isEntered() const { return m_entered; }
    QString channel() const { return m_channel; }
    QString lessonId() const { return m_lessonId; }
    QString roomId() const { return m_roomId; }
    QString teacherNickName() const { return m_teacherNickName; }

signals:
    // Emitted with false once the room has closed.
    void sigHideMainWnd(bool hide);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_channel;
    QString m_lessonId;
    QString m_roomId;
    QString m_teacherNickName;
    bool m_entered = false;
};
