#pragma once
// The window's title bar: its text, the close button, and dragging the frameless window.

#include <QWidget>

class QPushButton;

class TitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit TitleWidget(QWidget* parent = nullptr);

signals:
    void closeSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_dragging = false;
};
