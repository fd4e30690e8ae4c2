#pragma once
// The listen-in room: while a student waits for a tutor, the wait page lets
// him follow a live homework-help room as a listener. The dialog joins the
// room's echo group and its listener queue, plays the room's recording
// stream and offers the speaker alone. One dialog serves every visit of its
// wait page: enterRoom starts a visit, the page runs the dialog modally, and
// every leaving ends the stream, the listener place and the group and is
// reported once with sigCloseListenStudio.
//
// Each visit sends through a Bridge of its own. Leaving cuts the visit's
// bridge off the room, so replies and echo frames of a visit that is over
// (the student left, or the room is leaving inside a message box's nested
// loop) change nothing and open nothing; only the logout's reply still
// leaves the group of its own visit, and then the bridge goes.

#include <QDialog>

#include "BusinessLogicLayer/Records.h"

class Bridge;
class QMovie;
class QStackedWidget;
class UIListenAreaPlay;
class UIListenToolBar;

class UIListenStudio : public QDialog {
    Q_OBJECT
public:
    explicit UIListenStudio(QWidget* parent = nullptr);

    // Starts a visit of the room; the caller then runs the dialog with exec().
    void enterRoom(const QString& channel, const QString& roomId);

    bool isInRoom() const { return m_inRoom; }
    UIListenAreaPlay* player() const { return m_player; }
    UIListenToolBar* toolBar() const { return m_toolBar; }
    QStackedWidget* stack() const { return m_stack; }
    QWidget* loadingPage() const { return m_loadingPage; }

signals:
    void sigCloseListenStudio();

public slots:
    void on_join_watch_queue(bool _ok, QString _text, int _error_code);
    void on_get_room_info(bool _ok, QString _text, RoomInfo _room_info, int _error_code);
    void on_command(QString _commands, QString _param_f, QString _param_s);
    // Escape leaves the room as the close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void showLoading();
    void showPlayer();
    void leave();

    void joinWatchQueue();
    void getRoomInfo();
    void logoutWatchQueue();
    // The logout's reply, success or not: the service has the listener out.
    void leaveGroupOf(const QString& channel);

    Bridge* m_bridge = nullptr; // the visit's; null between visits
    QStackedWidget* m_stack = nullptr;
    UIListenAreaPlay* m_player = nullptr;
    QWidget* m_loadingPage = nullptr;
    QMovie* m_loadingMovie = nullptr;
    UIListenToolBar* m_toolBar = nullptr;

    QString m_channel;
    QString m_roomId;
    bool m_closeMic = false;
    bool m_inRoom = false;
};
