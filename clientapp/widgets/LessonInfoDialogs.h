/*
 * Both dialogs report through signals rather than through the result of exec(), so a caller
 * connects to them before showing the dialog. The starting text is given at construction. The
 * background comes through the background_image property, which a style sheet can set as well as
 * code.
 */
#pragma once
// The two small modal dialogs of the lesson information: write it, or view it.

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QTextEdit;

class UIEditControl : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
public:
    // Counted in UTF-16 units, as QString does, so a character outside the basic plane uses up
    // two.
    static constexpr int kMaxLength = 200;

    UIEditControl(const QString& text, QWidget* parent = nullptr);

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& pixmap);

    // The dialog owns the edit, so the pointer is valid only as long as the dialog is.
    QTextEdit* inputEdit() const { return m_inputEdit; }

signals:
    void sigEditOk(QString text);
    void sigEditCancel();

private slots:
    void on_edit_text_changed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_closeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_promptLabel = nullptr;
    QTextEdit* m_inputEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_dragging = false;
    // Where the left button went down, relative to the dialog; meaningful only while m_dragging is
    // set.
    int m_pressX = 0;
    int m_pressY = 0;
    QPixmap m_background;
};

class UIViewControl : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
public:
    UIViewControl(const QString& text, QWidget* parent = nullptr);

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& pixmap);

signals:
    void sigEdit();
    void sigCancel();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_closeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_contentLabel = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    // The text as it was passed in; the label holds the version shownText returned.
    QString m_text;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QPixmap m_background;
};
