#pragma once
// The login page: background, logo and the 400 x 320 form that sends "login".

#include "widgets/ScaledPixmap.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class Bridge;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class UILoginModule : public QWidget {
    Q_OBJECT
public:
    explicit UILoginModule(QWidget* parent = nullptr);

    void showPrompt(const QString& text);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* passWordEdit() const { return m_passWordEdit; }
    QRadioButton* rememberButton() const { return m_rememberButton; }
    QPushButton* loginButton() const { return m_loginButton; }
    QLabel* promptLabel() const { return m_promptLabel; }
    QLabel* forgetLabel() const { return m_forgetLabel; }
    QLabel* registerLabel() const { return m_registerLabel; }
    bool promptShown() const { return m_promptShown; }
    bool storedCredential() const { return m_storedCredential; }

    // What the password field shows for a remembered credential.
    static QString placeholderText() { return QStringLiteral("00000000000"); }

signals:
    void sigLoginSuccess();

public slots:
    void on_btn_login_clicked();
    void on_edit_text_changed(QString text);
    void on_edit_pwtext_changed(QString text);
    void on_forget_password_clicked();
    void on_register_clicked();
    void on_login_verification(bool ok, QString text, int _error_code = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    void initLoginInfo();
    // A remembered credential that the secret store delivers after the form
    // was filled; taken while the student has not started typing.
    void showStoredCredential(const QString& credential);

    Bridge* m_bridge = nullptr;
    QLabel* m_promptImgLabel;
    QLabel* m_promptLabel;
    QLabel* m_titleLabel;
    QLabel* m_nameLabel;
    QLabel* m_passWordLabel;
    QLineEdit* m_nameEdit;
    QLineEdit* m_passWordEdit;
    QRadioButton* m_rememberButton;
    QPushButton* m_loginButton;
    QLabel* m_forgetLabel;
    QLabel* m_registerLabel;
    QString m_userName;
    QString m_passWord;
    bool m_storedCredential = false;
    bool m_initialised = false;
    bool m_promptShown = false;
};

class UILogin : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
    // The style sheet names the picture rather than handing over a decoded
    // one: decoding it is the largest single cost before the first show, so it
    // is decoded on another thread meanwhile and drawn once it is there.
    Q_PROPERTY(QString background_source READ backgroundSource WRITE setBackgroundSource)
public:
    explicit UILogin(QWidget* parent = nullptr);

    // The picture as set or decoded; once the page has drawn a picture it
    // decoded itself at another size, only the copy at the page's size.
    QPixmap backgroundImage() const { return m_background.picture(); }
    void setBackgroundImage(const QPixmap& pixmap);
    QString backgroundSource() const { return m_backgroundSource; }
    void setBackgroundSource(const QString& path);
    UILoginModule* form() const { return m_form; }

signals:
    void sigLoginSuccess();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initUi();
    void decodeBackground();
    void backgroundDecoded(const QString& path, QImage&& image);

    QLabel* m_logoLabel;
    QVBoxLayout* m_layout;
    UILoginModule* m_form;
    ScaledPixmap m_background;
    QString m_backgroundSource;
    // The picture is m_backgroundSource's, so it can be decoded again for
    // another size rather than kept at its own size beside the scaled copy.
    bool m_backgroundDecoded = false;
    bool m_decoding = false;
};
