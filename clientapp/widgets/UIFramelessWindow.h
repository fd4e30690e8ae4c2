/*
 * The mouse handlers share the position fields: a press fills them, moves compute the window's
 * place from them.
 */
#pragma once
// A frameless, shadowed, draggable window around another widget.

#include <QWidget>

class UIFramelessWindow : public QWidget {
    Q_OBJECT
public:
    UIFramelessWindow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_content = nullptr;
    // Pointer position at the press, in global coordinates; both zero between drags.
    int m_pressGlobalX = 0;
    int m_pressGlobalY = 0;
    int m_pressWindowX = 0;
    int m_pressWindowY = 0;
};
