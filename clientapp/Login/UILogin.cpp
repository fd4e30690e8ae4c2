/*
 * Shows the login form on a background picture and carries a login from the input fields to the
 * saved settings. UILoginModule fills its fields from LoginCfgInfo, sends the name and the hashed
 * password through the bridge, and on success saves them, sets the session globals and emits
 * sigLoginSuccess, which UILogin passes on. A remembered credential is a hash, so the password
 * field shows a placeholder for it, and m_storedCredential tells the two cases apart. UILogin
 * decodes its picture on a pool thread and takes the result back on the GUI thread.
 */
#include "Login/UILogin.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "Login/LoginCfgInfo.h"
#include "Utils/Md5Helper.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "log/Logger.h"
#include "widgets/FittedLabel.h"
#include "widgets/WidgetStyle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Whatever scheme the host string brings along is replaced by http after parsing.
QUrl plainHttp(const QString& host, const QString& path)
{
    QUrl url(host + path);
    url.setScheme(QStringLiteral("http"));
    return url;
}
} // namespace

UILoginModule::UILoginModule(QWidget* parent)
    : QWidget(parent)
    , m_promptImgLabel(new QLabel(this))
    , m_promptLabel(new QLabel(this))
    , m_titleLabel(new QLabel(QStringLiteral("学生登录"), this))
    , m_nameLabel(new QLabel(this))
    , m_passWordLabel(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_passWordEdit(new QLineEdit(this))
    , m_rememberButton(new QRadioButton(QStringLiteral("记住密码"), this))
    , m_loginButton(new QPushButton(QStringLiteral("登录"), this))
    , m_forgetLabel(new FittedLabel(QStringLiteral("忘记密码？"), this))
    , m_registerLabel(new FittedLabel(QStringLiteral("新用户注册"), this))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // An alpha of 230 out of 255 lets a little of the page's background through the form.
    palette.setColor(QPalette::All, QPalette::Window, QColor(255, 255, 255, 230));
    setPalette(palette);
    setFixedSize(400, 320);
    // The widgets must be named, placed and connected before the stored login is put into them.
    initUi();
    initLoginInfo();
}

void UILoginModule::initUi()
{
    m_promptImgLabel->setObjectName(QStringLiteral("promptImgLabel"));
    m_promptImgLabel->setFixedSize(20, 20);
    m_promptLabel->setObjectName(QStringLiteral("promptLabel"));
    m_promptLabel->setFixedHeight(23);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_passWordLabel->setObjectName(QStringLiteral("passWordLabel"));
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_passWordEdit->setObjectName(QStringLiteral("passWordEdit"));
    m_rememberButton->setObjectName(QStringLiteral("remember_pwButton"));
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_forgetLabel->setObjectName(QStringLiteral("forget_pwLabel"));
    m_registerLabel->setObjectName(QStringLiteral("registerLabel"));

    m_titleLabel->setGeometry(160, 30, 80, 20);
    m_nameLabel->setGeometry(70, 90, 20, 22);
    m_nameEdit->setGeometry(100, 90, 230, 25);
    m_nameEdit->setPlaceholderText(QStringLiteral("请输入用户名或手机号"));
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_passWordLabel->setGeometry(70, 140, 18, 22);
    m_passWordEdit->setGeometry(100, 140, 230, 25);
    m_passWordEdit->setPlaceholderText(QStringLiteral("请输入登录密码"));
    m_passWordEdit->setEchoMode(QLineEdit::Password);
    m_passWordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_rememberButton->setGeometry(70, 195, 80, 16);
    // A lone radio button must be able to go back to unchecked.
    m_rememberButton->setAutoExclusive(false);
    m_rememberButton->setChecked(false);
    m_loginButton->setGeometry(70, 235, 265, 35);
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_forgetLabel->setGeometry(70, 280, 80, 13);
    m_forgetLabel->setCursor(Qt::PointingHandCursor);
    m_registerLabel->setGeometry(270, 280, 80, 13);
    m_registerLabel->setCursor(Qt::PointingHandCursor);

    // This layout manages just the two prompt widgets; the others keep the geometry set above.
    // With the form fixed at 320 high, the bottom margin of 297 leaves a strip of 23 at the top,
    // the height of the prompt label and of the band drawn in paintEvent.
    auto* promptRow = new QHBoxLayout(this);
    promptRow->addStretch();
    promptRow->addWidget(m_promptImgLabel);
    promptRow->addWidget(m_promptLabel);
    promptRow->addStretch();
    promptRow->setContentsMargins(0, 0, 0, 297);
    m_promptImgLabel->hide();
    m_promptLabel->hide();

    // The labels' mouse presses are handled in eventFilter, which makes them act as links.
    m_forgetLabel->installEventFilter(this);
    m_registerLabel->installEventFilter(this);
    connect(m_loginButton, &QPushButton::clicked, this, &UILoginModule::on_btn_login_clicked);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &UILoginModule::on_edit_text_changed);
    connect(m_passWordEdit, &QLineEdit::textChanged, this, &UILoginModule::on_edit_pwtext_changed);
}

void UILoginModule::initLoginInfo()
{
    m_bridge = new Bridge(this);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigLoginVerification, this,
            &UILoginModule::on_login_verification);
    LoginCfgInfo* info = LoginCfgInfo::instance();
    // Connected before load(), because the secret store may answer later. An answer that comes
    // during load() itself is ignored by the slot, as m_initialised is not set yet, but is picked
    // up by passWord() below.
    connect(info, &LoginCfgInfo::sigPassWordLoaded, this, &UILoginModule::showStoredCredential);
    info->load();
    m_userName = info->userName();
    m_passWord = info->passWord();
    // m_userName is already set here, so on_edit_text_changed sees an equal text and does not
    // clear the password.
    if (!m_userName.isEmpty())
        m_nameEdit->setText(m_userName);
    if (!m_passWord.isEmpty()) {
        m_storedCredential = true;
        m_passWordEdit->setText(placeholderText());
    }
    if (info->rememberPwd()) {
        m_rememberButton->setChecked(true);
    } else {
        // The settings file can hold a credential although remembering is off; it is dropped here
        // and not used for a login.
        m_passWord.clear();
        m_passWordEdit->clear();
        m_storedCredential = false;
        m_rememberButton->setChecked(false);
    }
    // Until this point on_edit_pwtext_changed does nothing, which lets the placeholder be set
    // while m_storedCredential is already true.
    m_initialised = true;
}

// Takes over a credential that arrives late from the secret store, provided the user has not begun
// something else: the name must still be the loaded one, the password field empty and the box
// checked.
void UILoginModule::showStoredCredential(const QString& credential)
{
    if (!m_initialised || m_storedCredential || !m_rememberButton->isChecked() || m_nameEdit->text() != m_userName
        || !m_passWordEdit->text().isEmpty())
        return;
    m_passWord = credential;
    // The text is set before the flag. The other way round, on_edit_pwtext_changed would take the
    // placeholder for an edit by the user and clear it.
    m_passWordEdit->setText(placeholderText());
    m_storedCredential = true;
}

void UILoginModule::showPrompt(const QString& text)
{
    m_promptLabel->setVisible(true);
    m_promptImgLabel->setVisible(true);
    m_promptLabel->setText(widgets::shownText(text));
    m_promptShown = true;
    update();
}

void UILoginModule::on_btn_login_clicked()
{
    if (m_nameEdit->text().isEmpty()) {
        showPrompt(QStringLiteral("请你输入账号后再登录"));
        return;
    }
    if (m_passWordEdit->text().isEmpty()) {
        showPrompt(QStringLiteral("请你输入密码后再登录"));
        return;
    }
    LOG_INFO(L"login : begin");
    m_userName = m_nameEdit->text();
    // A stored credential is already the hash and is sent as it is; hashing the field would hash
    // the placeholder. Typed text is lower-cased first, so "Abc1" and "abc1" log in alike.
    if (!m_storedCredential)
        m_passWord = Md5Helper::instance().md5Hex(m_passWordEdit->text().toLower());

    NetMessage msg = Requests::login(m_userName, m_passWord);
    m_bridge->businessLogicManager()->netRequest(msg);
}

// A different name makes the remembered password meaningless, so it is forgotten along with the
// check mark. The flag goes first, so that clearing the field does not set off the password slot's
// own clearing.
void UILoginModule::on_edit_text_changed(QString text)
{
    if (text == m_userName)
        return;
    m_storedCredential = false;
    m_passWordEdit->clear();
    m_rememberButton->setChecked(false);
}

void UILoginModule::on_edit_pwtext_changed(QString text)
{
    // The first edit of the placeholder empties the whole field, so that a mix of placeholder and
    // typed characters is not hashed as a password. The flag is reset before clear(), whose own
    // textChanged signal then finds nothing to do.
    if (text != m_passWord && m_storedCredential && m_initialised) {
        m_storedCredential = false;
        m_passWordEdit->clear();
    }
}

void UILoginModule::on_forget_password_clicked()
{
    QDesktopServices::openUrl(plainHttp(ServiceConfig::mainWebHost(), QStringLiteral("/login/retpwd/")));
}

void UILoginModule::on_register_clicked()
{
    QDesktopServices::openUrl(plainHttp(ServiceConfig::loginRedirectHost(), QStringLiteral("/login/")));
}

void UILoginModule::on_login_verification(bool ok, QString text, int)
{
    if (!ok) {
        showPrompt(text);
        return;
    }
    LoginCfgInfo* info = LoginCfgInfo::instance();
    const bool remember = m_rememberButton->isChecked();
    // The name and hash are the members set at the click, not the present field contents, which
    // may have been edited while the request ran.
    info->setUserName(m_userName);
    info->setRememberPwd(remember);
    // Without the check mark an empty credential is saved, which makes save() remove the one in
    // the secret store.
    info->setPassWord(remember ? m_passWord : QString());
    info->save();
    // Set before the signal, so that directly connected receivers find the new user in place.
    currentUserName = m_userName;
    currentUserPwdHash = m_passWord;
    emit sigLoginSuccess();
}

bool UILoginModule::eventFilter(QObject* watched, QEvent* event)
{
    // A press of whichever mouse button counts, and returning true keeps the label from handling
    // it as well.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_forgetLabel) {
            on_forget_password_clicked();
            return true;
        }
        if (watched == m_registerLabel) {
            on_register_clicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UILoginModule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0xE4, 0xE2, 0xE1);
    if (m_promptShown) {
        painter.setPen(QPen(grey, 1));
        painter.setBrush(QColor("#FFFBE6"));
        painter.drawRect(0, 0, 400, 23);
    }
    painter.setPen(QPen(QColor("#c62f2f"), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The title's underline is centred on the form: (140 + 260) / 2 = 200, half of 400. The two
    // grey lines lie 5 pixels below the input fields, which end at 90 + 25 = 115 and 140 + 25 =
    // 165.
    painter.drawLine(140, 60, 260, 60);
    painter.setPen(QPen(grey, 1));
    painter.drawLine(70, 120, 335, 120);
    painter.drawLine(70, 170, 335, 170);
}

UILogin::UILogin(QWidget* parent)
    : QWidget(parent)
    , m_logoLabel(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
    , m_form(new UILoginModule(this))
{
    setAutoFillBackground(true);
    initUi();
}

void UILogin::initUi()
{
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_logoLabel->setGeometry(30, 30, 97, 44);
    m_layout->addWidget(m_form, 0, Qt::AlignCenter);
    // One signal is connected to the other, so users of the page need not know the form.
    connect(m_form, &UILoginModule::sigLoginSuccess, this, &UILogin::sigLoginSuccess);
    auto* shadow = new QGraphicsDropShadowEffect(m_form);
    shadow->setColor(Qt::gray);
    // With no offset the blur spreads evenly, as a soft edge on all four sides.
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(8);
    m_form->setGraphicsEffect(shadow);
}

void UILogin::setBackgroundImage(const QPixmap& pixmap)
{
    // A picture handed in directly has no file to be decoded from again, so paintEvent must not
    // release its source. backgroundDecoded sets the flag back after this call.
    m_backgroundDecoded = false;
    m_background.setSource(pixmap);
    update();
}

void UILogin::setBackgroundSource(const QString& path)
{
    if (path == m_backgroundSource)
        return;
    m_backgroundSource = path;
    decodeBackground();
}

void UILogin::decodeBackground()
{
    m_decoding = true;
    const QPointer<UILogin> page(this);
    // The task works on its own copy of the path, as m_backgroundSource may change meanwhile. It
    // produces a QImage, since a QPixmap belongs to the GUI thread.
    const QString path = m_backgroundSource;
    QThreadPool::globalInstance()->start([page, path] {
        QImage image(path);
        // Handed over on the page's thread, where the page may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [page, path, image = std::move(image)]() mutable {
                if (page)
                    page->backgroundDecoded(path, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void UILogin::backgroundDecoded(const QString& path, QImage&& image)
{
    // If A is replaced by B while A is being decoded, A's result ends here, and m_decoding stays
    // true until B arrives.
    if (path != m_backgroundSource)
        return;  // a later source is on its way
    m_decoding = false;
    const bool decoded = !image.isNull();
    // Taken over rather than copied: the picture is the size of the window.
    setBackgroundImage(QPixmap::fromImage(std::move(image)));
    // Stays false for an unreadable file, so a resize does not try it again and again.
    m_backgroundDecoded = decoded;
}

void UILogin::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        return;
    QPainter painter(this);
    // The picture covers the page and its overhang is cut off evenly: 800x400 on a page of
    // 1000x800 becomes 1600x800 and is drawn at x = (1000 - 1600) / 2 = -300.
    const QPixmap& scaled = m_background.at(size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    // The scaled copy is enough for further painting at this size; the full picture can be decoded
    // from its file again when the size changes.
    if (m_backgroundDecoded)
        m_background.releaseSource();
}

// Until the picture, decoded again, comes for the new size, the copy for the
// old one is drawn centred.
void UILogin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // While the source is still held, painting can scale from it directly. During a decode no
    // second one is needed, as its result is scaled to the size the page has when painted.
    if (m_backgroundDecoded && !m_background.hasSource() && !m_decoding)
        decodeBackground();
}
