#pragma once
// The next-start option of the no-games lock, opened from the menu's "设  置"
// while the lock is on: whether the account is locked again at the next login.

#include <QDialog>
#include <QPoint>

class Bridge;
class QCheckBox;
class QLabel;
class QPushButton;

class UIForbidGameMode : public QDialog {
    Q_OBJECT
public:
    explicit UIForbidGameMode(QWidget* parent = nullptr);

    // Shows "Lock/nextStartStatus" in the check box.
    void loadNextStart();

    int nextStartValue() const { return m_nextStart; }
    bool changed() const { return m_changed; }
    QCheckBox* checkBox() const { return m_checkBox; }

public slots:
    void on_checkBox_stateChanged(int state);
    void on_nextLoginLock_reply(bool success, QString& status, QString message, int _error_code = 0);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void saveNextStart(int state);
    void nextLockRequest();

    QLabel* m_title = nullptr;
    QPushButton* m_closeButton = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_checkLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    Bridge* m_bridge = nullptr;
    int m_nextStart = 0;
    bool m_changed = false;
    int m_fileValue = 0;
    bool m_dragging = false;
    QPoint m_pressPoint;
};
