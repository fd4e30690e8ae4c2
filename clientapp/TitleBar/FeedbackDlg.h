/*
 * Declares a dialog that validates and sends its own input. Its slots are public, so a submit or a
 * reply can also be driven by calling them directly, and the accessors hand out the live child
 * widgets, which the dialog keeps owning.
 */
#pragma once
// The feedback form of the title menu: a description of 5 to 255 characters
// and a way to reach the student, posted to the service.

#include <QDialog>
#include <QPoint>

class Bridge;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FeedbackDlg : public QDialog {
    Q_OBJECT
public:
    explicit FeedbackDlg(QWidget* parent = nullptr);

    // Both limits are inclusive and count UTF-16 units of the description.
    static constexpr int kMaxLength = 255;
    static constexpr int kMinLength = 5;

    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QLineEdit* contactEdit() const { return m_contact; }
    QLabel* counterLabel() const { return m_counter; }

public slots:
    void on_requestFeedback_reply(bool ok, QString& status, QString message, int _error_code = 0);
    void on_btnCommit_clicked();
    void on_plainTextEdit_textChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestFeedback();

    QLabel* m_title = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QPlainTextEdit* m_description = nullptr;
    // Child of m_description, laid over its lower right corner.
    QLabel* m_counter = nullptr;
    QLabel* m_contactLabel = nullptr;
    QLineEdit* m_contact = nullptr;
    QPushButton* m_submitButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_dragging = false;
    // In dialog coordinates; meaningful only while m_dragging is true.
    QPoint m_pressPoint;
    Bridge* m_bridge = nullptr;
};
