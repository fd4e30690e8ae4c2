#pragma once
// The customer-service box of the title bar's contact button: hotline, service
// hours and a button that opens the web chat in Pagora. One per click; it
// deletes itself when closed.

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QLabel;
class QPushButton;
class QVBoxLayout;

class ContactDlg : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
public:
    explicit ContactDlg(QWidget* parent = nullptr);

    void openOnlineConsulting();

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& pixmap);

    // "Service/ServicePhone" and "Service/ServiceHours" of "config.ini", with defaults.
    static QString servicePhone();
    static QString serviceHours();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_onlineButton = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_info = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPixmap m_background;
};
