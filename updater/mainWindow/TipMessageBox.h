/*
 * The dialog reports a confirmation by signal and keeps only its widgets and drag state, so the
 * owner decides what confirming does.
 */
#pragma once
// "是否要退出更新": the confirmation behind the title bar's close button.

#include <QDialog>

class QLabel;
class QPushButton;

class TipMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TipMessageBox(QWidget* parent = nullptr);

signals:
    void sureExeSignal();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_title = nullptr;
    bool m_dragging = false;
    // Where the left button went down, in the dialog's own coordinates.
    int m_offsetX = 0;
    int m_offsetY = 0;
};
