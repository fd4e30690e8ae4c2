#pragma once
// The client's frameless modal message box. Results: 1 OK; 0 Cancel, the close
// button, Escape or closing the window; 2 the countdown or auto-close ran out.

#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QPushButton;

class DialogMessage : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
public:
    enum ButtonMask { OkButton = 1, CancelButton = 2 };
    // How the show variants label and place the buttons.
    enum class Variant { Plain, OwnTexts, Swapped, Large };

    explicit DialogMessage(QWidget* parent = nullptr);
    ~DialogMessage() override;

    static int showMessage(QString text, int mask);
    static int showTimedMessage(QString text, int mask, int ms);
    static int showMessageEx(QString text, int mask, QString okText, QString cancelText);
    static int showMessageSwapped(QString text, int mask, QString okText, QString cancelText);
    static int showCountdownMessage(QString text, int mask, QString okText, QString cancelText, int seconds);
    static int showLargeMessage(QString text, int mask, QString okText, QString cancelText, bool flag = false);

    void setText(const QString& text);
    QString text() const;
    void startCountdown(int seconds);
    void startAutoClose(int ms);
    int countdownLeft() const { return m_countdownLeft; }

    // Sets texts, visibility and places of the buttons for a variant.
    void arrange(Variant variant, int mask, const QString& okText, const QString& cancelText);

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& pixmap);

    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QLabel* contentLabel() const { return m_contentLabel; }

    void done(int result) override;

    // Test seams. The hook is called with every box once it runs its modal
    // loop, so a test can read it and answer it; an empty hook removes it.
    using ModalHook = std::function<void(DialogMessage* box)>;
#ifdef KOBALU_TEST_HOOKS
    static void setModalHook(ModalHook hook);
    // Length of one countdown second (1000 ms unless a test shortens it).
    static void setCountdownTickMs(int ms);
#endif

public slots:
    void on_btn_close_clicked();
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static int runNew(Variant variant, const QString& text, int mask, const QString& okText,
                      const QString& cancelText, int autoCloseMs, int countdownSeconds);
    void stopTimers();

    QPushButton* m_closeButton = nullptr;
    QLabel* m_contentLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_dragging = false;
    QPoint m_pressPoint;
    int m_autoCloseTimer = 0;
    int m_countdownTimer = 0;
    int m_countdownLeft = 0;
    QPixmap m_background;
};

// The one persistent box on which tutor invitations are shown.
class SingletonInviteDlg : public QObject {
    Q_OBJECT
public:
    static SingletonInviteDlg* instance();

    // Swapped layout with a countdown on the OK button; 1 accepted, 0 refused,
    // 2 not answered in time.
    int show(QString text, int mask, QString okText, QString cancelText, int seconds);

    // The persistent box, built on first use and kept until the application ends.
    DialogMessage* box();

private:
    SingletonInviteDlg();
};
