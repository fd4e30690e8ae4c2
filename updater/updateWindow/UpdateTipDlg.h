/*
 * A dialog that reports the user's choice through one signal, sent for cancel and download alike,
 * and keeps its own state for being dragged by the mouse.
 */
#pragma once
// The failure dialog: the update did not work, go and download the client.

#include <QDialog>

class QLabel;
class QPushButton;

class UpdateTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit UpdateTipDlg(QWidget* parent = nullptr);

signals:
    void sigClose();

private slots:
    void onDownloadClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_download = nullptr;
    bool m_dragging = false;
    // Last cursor position in screen coordinates; meaningful only while m_dragging is true.
    int m_lastX = 0;
    int m_lastY = 0;
};
