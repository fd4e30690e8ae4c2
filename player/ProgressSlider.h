#pragma once
#include <QSlider>

// Seeks only when the user lets go, so dragging does not flood the player with seeks.
class ProgressSlider : public QSlider {
    Q_OBJECT
public:
    explicit ProgressSlider(QWidget* parent = nullptr);
    bool isPressed() const { return m_pressed; }

signals:
    void sigProgress(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_pressed = false;
};
