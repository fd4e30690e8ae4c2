#pragma once
// The strip at the bottom of the main window that shows the state of the echo
// server connection, with a reconnect button while it is down.

#include <QWidget>

class QLabel;
class QMovie;
class QPushButton;

class UIStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit UIStatusBar(QWidget* parent = nullptr);

    // 0 text only, 1 connecting, 2 connected, 3 reconnect countdown (text: the
    // seconds left), 4 failed. Other states change nothing.
    void setStatus(const int& state, const QString& text);

    QLabel* connectingLabel() const { return m_connecting; }
    QLabel* connectedLabel() const { return m_connected; }
    QLabel* disconnectedLabel() const { return m_disconnected; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* reconnectButton() const { return m_reconnect; }

signals:
    void sigReConnect();

private:
    void initUi();

    QLabel* m_connecting;
    QLabel* m_connected;
    QLabel* m_disconnected;
    QLabel* m_status;
    QPushButton* m_reconnect;
    QMovie* m_movie;
};
