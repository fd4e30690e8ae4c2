/*
 * Runs the dialog that sets and lifts the no-games lock with a four-digit PIN. UITitleNoGames
 * stacks three pages and picks one by StackedType: the introduction leads to PIN entry, an
 * accepted lock leads to the success page, and an accepted unlock is passed on through sigUnlock
 * with the page type it started from. StackedPassword checks the entry, sends it encoded and moves
 * on only when the reply signal reports ok. The nogames helpers keep the choice for the next start
 * in the settings file and also send it to the service.
 */
#include "TitleBar/UITitleNoGames.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/UIToast.h"
#include "widgets/WidgetStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// One letter per digit value; setting and lifting the lock use the same table,
// so the service only ever compares letters.
const char kPinLetters[11] = "xkmqtfbhzr";

// Overwrites the characters before dropping them, so the PIN does not linger
// in a freed buffer.
void wipe(QString& text)
{
    text.fill(QLatin1Char(' '));
    text.clear();
}
} // namespace

// ---- Settings and URLs -----------------------------------------------------

namespace nogames {

// Gives the stored number, or 0 when the key is missing or its text is not a whole number, so a
// fresh settings file means no lock at the next start.
int readNextStartStatus()
{
    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(QStringLiteral("Lock/nextStartStatus")).toString().toInt(&ok);
    return ok ? value : 0;
}

void writeNextStartStatus(int value)
{
    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Lock/nextStartStatus"), value);
    settings.sync();
}

QString nextStartLabelText()
{
    return QStringLiteral("<font style='font-size:13px;font-family:微软雅黑;' color=#333333>下次启动Kobalu开启</font> "
                          "<font style='font-size:13px;font-family:微软雅黑;' color=#CE3D3A>\"禁止游戏模式\"</font>");
}

QString nextStartBoxStyle(bool checked)
{
    return checked ? QStringLiteral("QCheckBox::indicator::checked{image: url(:/titlebar/success_checkBox);}")
                   : QStringLiteral("QCheckBox::indicator::unchecked{}");
}

// Keeps three things in step: the settings file, the look of the box and the returned number,
// which the caller stores for its later request. Only Qt::Checked (2) gives 1; Qt::Unchecked (0)
// and Qt::PartiallyChecked (1) both give 0.
int saveNextStart(QCheckBox* box, int state)
{
    const int nextStart = state == Qt::Checked ? 1 : 0;
    writeNextStartStatus(nextStart);
    box->setStyleSheet(nextStartBoxStyle(nextStart == 1));
    return nextStart;
}

void requestNextLock(Bridge* bridge, int nextStart)
{
    LOG_INFO(L"%s", L"nextLockRequest - 下次是否带锁: begin");
    NetMessage msg = Requests::gameNextLock(nextStart);
    bridge->businessLogicManager()->netRequest(msg);
}

QPushButton* newCloseButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("close_button"));
    button->setFixedSize(16, 16);
    button->setToolTip(QStringLiteral("关闭"));
    // Without focus the button cannot take the keyboard away from the PIN field, neither by a
    // click nor by Tab.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{border: none;border-image: url(:/titlebar/game_close_button);}"));
    return button;
}

// The row is returned without a parent. The caller has to add it to a layout, which then owns it.
QHBoxLayout* titleRow(QLabel* title, QPushButton* closeButton)
{
    auto* row = new QHBoxLayout;
    row->addSpacing(10);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(closeButton);
    row->addSpacing(10);
    return row;
}

} // namespace nogames

// ---- Introduction ----------------------------------------------------------

StackedSetting::StackedSetting(QWidget* parent)
    : QWidget(parent)
{
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("tip_info_label"));
    m_tipLabel->setFixedSize(330, 80);
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setStyleSheet(QStringLiteral("QLabel{font: 12px \"微软雅黑\";color: #333333;}"));
    // Each part becomes a paragraph of its own, so the lines break where the parts end. The parts
    // are cut in mid-sentence on purpose of the layout: changing one means checking that it still
    // fits the 330-pixel label.
    QString tip;
    for (const QString& part : {QStringLiteral("为了孩子能在学习的时候不受其他应用的影响，Kobalu特"),
                                QStringLiteral("别推出禁止游戏模式，该模式下其他软件及应用无法正常"),
                                QStringLiteral("使用，请监护人主动选择，并设置监护密码。")})
        tip += QStringLiteral("<p style='margin:5px'>") + part + QStringLiteral("</p>");
    m_tipLabel->setText(tip);

    m_button = new QPushButton(QStringLiteral("设置禁止游戏模式"), this);
    m_button->setObjectName(QStringLiteral("no_game_button"));
    m_button->setFixedSize(235, 32);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton{color: #FFFFFF;font: 14px \"微软雅黑\";border: none;border-image: url(:/titlebar/game_settings_button);}"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_tipLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addSpacing(15);

    connect(m_button, &QPushButton::clicked, this, &StackedSetting::on_btnSetNoGame_clicked);
}

void StackedSetting::on_btnSetNoGame_clicked()
{
    emit sigSetNoGame();
}

// ---- PIN entry ---------------------------------------------------------------

StackedPassword::StackedPassword(QWidget* parent)
    : QWidget(parent)
{
    m_bridge = new Bridge(this);

    m_inputLabel = new QLabel(this);
    m_inputLabel->setObjectName(QStringLiteral("input_label"));
    m_inputLabel->setStyleSheet(QStringLiteral("QLabel{font: 14px \"微软雅黑\";color: #333333;}"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("inter_lineEdit"));
    m_field->setFixedSize(157, 40);
    m_field->setContextMenuPolicy(Qt::NoContextMenu);
    // The mask gives four digit places with three fixed spaces between them. text() includes those
    // spaces but leaves out unfilled places, which is what isComplete relies on; changing the mask
    // means changing the length there too.
    m_field->setInputMask(QStringLiteral("9   9   9   9"));
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit{font: 20px;padding-left: 10px;border: none;border-image: url(:/titlebar/pwd_lineEdit);}"));
    auto* row1 = new QHBoxLayout;
    row1->addStretch();
    row1->addWidget(m_inputLabel);
    row1->addWidget(m_field);
    row1->setContentsMargins(0, 0, 75, 0);

    m_tipPicture = new QLabel(this);
    m_tipPicture->setObjectName(QStringLiteral("tip_picture_label"));
    m_tipPicture->setFixedSize(12, 12);
    m_tipPicture->setPixmap(QPixmap(QStringLiteral(":/titlebar/pwd_common_alarm")));
    m_tipPicture->setScaledContents(true);
    m_tipText = new QLabel(this);
    m_tipText->setObjectName(QStringLiteral("tip_info_label"));
    m_tipText->setStyleSheet(QStringLiteral("QLabel{font: 11px \"微软雅黑\";color: #F53F3C;}"));
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    row2->addWidget(m_tipPicture);
    row2->addWidget(m_tipText);
    row2->addStretch();
    m_tipPicture->hide();
    m_tipText->hide();

    m_hintLabel = new QLabel(QStringLiteral("密码为4位数字"), this);
    m_hintLabel->setObjectName(QStringLiteral("hint_label"));
    m_hintLabel->setStyleSheet(QStringLiteral("QLabel{font: 12px \"微软雅黑\";color: #808080;}"));

    m_sureButton = new QPushButton(QStringLiteral("确 定"), this);
    m_sureButton->setObjectName(QStringLiteral("sure_button"));
    m_cancelButton = new QPushButton(QStringLiteral("取 消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancel_button"));
    for (QPushButton* button : {m_sureButton, m_cancelButton}) {
        button->setFixedSize(88, 30);
        button->setCursor(Qt::PointingHandCursor);
    }
    m_sureButton->setStyleSheet(QStringLiteral(
        "QPushButton{color: #FFFFFF;font: 14px \"微软雅黑\";border: none;border-image: url(:/titlebar/pwd_sure_pressed_button);}"));
    m_cancelButton->setStyleSheet(QStringLiteral(
        "QPushButton{color: #CE3D3A;font: 14px \"微软雅黑\";border: none;border-image: url(:/titlebar/pwd_cancel_normal_button);}"));
    auto* row3 = new QHBoxLayout;
    row3->addStretch();
    row3->addWidget(m_sureButton);
    row3->addStretch();
    row3->addWidget(m_cancelButton);
    row3->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(50);
    layout->addLayout(row1);
    layout->addSpacing(10);
    layout->addLayout(row2);
    layout->addWidget(m_hintLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addLayout(row3);
    layout->addSpacing(15);

    // Lets eventFilter below see the field's key and mouse events before the field does.
    m_field->installEventFilter(this);

    connect(m_cancelButton, &QPushButton::clicked, this, &StackedPassword::on_btnCancel_clicked);
    connect(m_sureButton, &QPushButton::clicked, this, &StackedPassword::on_btnSure_clicked);
    // textChanged also fires when the code changes the text, so emptyField can hide a tip as well.
    // A tip that should stay has to be shown after the field is emptied.
    connect(m_field, &QLineEdit::textChanged, this, &StackedPassword::on_lineEdit_textChanged);
    BusinessLogicManager* manager = m_bridge->businessLogicManager();
    connect(manager, &BusinessLogicManager::sigGameLock, this,
            [this](bool ok, QString& status, QString message, int code) { on_gameLock_reply(ok, status, message, code); });
    connect(manager, &BusinessLogicManager::sigGameUnLock, this,
            [this](bool ok, QString& status, QString message, int code) { on_gameUnlock_reply(ok, status, message, code); });
}

// Picks out the digits and replaces each by the table entry at its value, c - '0': '0' takes the
// first letter and '9' the last. The mask's spaces and anything outside ASCII 0 to 9 are skipped,
// so the result is shorter than four letters when a digit is missing.
QString StackedPassword::encodePin(const QString& pinText)
{
    QString letters;
    for (const QChar c : pinText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            letters += QLatin1Char(kPinLetters[c.unicode() - '0']);
    }
    return letters;
}

bool StackedPassword::isComplete(const QString& pinText)
{
    // A full entry such as "1   2   3   4" has 4 digits and 3 times 3 spaces, 13 characters in
    // all; with one digit missing it is 12. The second test is needed because the mask also
    // accepts digits from other scripts, which encodePin skips.
    return pinText.size() == 13 && encodePin(pinText).size() == 4;
}

void StackedPassword::emptyField()
{
    // setText also drops the field's undo history, which would hold the digits.
    m_field->setText(QString());
    // With a mask the emptied field still holds its fixed spaces, so the cursor is put on the
    // first digit place explicitly.
    m_field->setCursorPosition(0);
}

void StackedPassword::clearInput()
{
    emptyField();
}

void StackedPassword::showTip(const QString& text)
{
    m_tipText->setText(widgets::shownText(text));
    m_tipPicture->show();
    m_tipText->show();
}

void StackedPassword::hideTip()
{
    m_tipPicture->hide();
    m_tipText->hide();
}

// Prepares the page for a fresh entry: tip and hint go back to hidden, the label follows the type,
// and the field is emptied and focused. For quitting and switching the user the tip is a standing
// notice; it survives the emptyField call at the end only because on_lineEdit_textChanged spares
// these two types.
void StackedPassword::setPageType(StackedType type)
{
    m_type = type;
    hideTip();
    m_hintLabel->hide();
    switch (type) {
    case PageNewPassword:
        m_inputLabel->setText(QStringLiteral("输入密码 "));
        m_hintLabel->show();
        break;
    case PageRepeatPassword:
        m_inputLabel->setText(QStringLiteral("再次输入密码 "));
        m_hintLabel->show();
        break;
    case PageUnlock:
        m_inputLabel->setText(QStringLiteral("输入解锁密码 "));
        break;
    case PageUnlockQuit:
    case PageUnlockSwitchUser:
        m_inputLabel->setText(QStringLiteral("输入解锁密码 "));
        showTip(QStringLiteral("关闭客户端需要输入密码"));
        break;
    default:
        break;
    }
    // The repeat page is the only one that still needs the first entry, to compare it with the
    // second. Any other page starts without it.
    if (type != PageRepeatPassword)
        wipe(m_firstPin);
    emptyField();
    m_field->setFocus();
}

void StackedPassword::on_btnSure_clicked()
{
    on_btnSure_logic();
}

// Acts by page type. A new PIN takes two passes through here: the first stores the entry and turns
// the page into the repeat page, the second compares and sends. The unlock types need one pass. An
// incomplete entry never reaches the service, and other types do nothing.
void StackedPassword::on_btnSure_logic()
{
    QString entered = m_field->text();
    const bool complete = isComplete(entered);
    switch (m_type) {
    case PageNewPassword:
        if (complete) {
            // The page changes its type in place instead of calling setPageType; the hint is
            // already visible, and emptying the field hides an old tip. The dialog's own m_type is
            // not told and stays on the page it opened.
            m_firstPin = entered;
            m_type = PageRepeatPassword;
            m_inputLabel->setText(QStringLiteral("再次输入密码 "));
            emptyField();
        } else {
            showTip(QStringLiteral("请输入密码"));
        }
        m_field->setFocus();
        break;
    case PageRepeatPassword:
        // On a mismatch both the first entry and the field are kept, so the second entry can be
        // corrected and confirmed again.
        if (complete && entered == m_firstPin) {
            sendLockRequest(entered);
        } else {
            showTip(QStringLiteral("输入的密码前后不一致"));
        }
        break;
    case PageUnlock:
    case PageUnlockQuit:
    case PageUnlockSwitchUser:
        if (complete)
            sendUnlockRequest(entered);
        else
            showTip(QStringLiteral("密码不正确，忘记密码请联系客服解锁"));
        break;
    default:
        break;
    }
    // QString copies on write, so wiping this copy leaves the digits in m_firstPin intact even
    // though both shared one buffer after the assignment above.
    wipe(entered);
}

void StackedPassword::sendLockRequest(const QString& pinText)
{
    LOG_INFO(L"%s", L"sendLockRequest - 上锁 : begin");
    NetMessage msg = Requests::gameLock(encodePin(pinText));
    m_bridge->businessLogicManager()->netRequest(msg);
    // The URL was built from the encoded PIN, so it is wiped as well. This has to come after
    // netRequest, which still needs it.
    wipe(msg.url);
    // Neither entry stays behind once the PIN is on its way.
    wipe(m_firstPin);
    emptyField();
}

// Sends the PIN and empties the field at once, without waiting for the answer. After a refusal
// on_gameUnlock_reply therefore only has to show a tip, and the user types the PIN anew.
void StackedPassword::sendUnlockRequest(const QString& pinText)
{
    LOG_INFO(L"%s", L"sendUnlockRequest - 解锁 : begin");
    NetMessage msg = Requests::gameUnlock(encodePin(pinText));
    m_bridge->businessLogicManager()->netRequest(msg);
    wipe(msg.url);
    emptyField();
}

// Resets the page under its current type before telling the dialog to close. The extra hideTip is
// for the quit and switch-user types, where setPageType has just shown their notice again.
void StackedPassword::on_btnCancel_clicked()
{
    setPageType(m_type);
    hideTip();
    emit sigBtnCancel();
}

void StackedPassword::on_lineEdit_textChanged(QString arg)
{
    Q_UNUSED(arg);
    // Typing clears an error tip. On the quit and switch-user pages the tip line carries the
    // notice why a PIN is asked for, so it stays.
    if (m_type != PageUnlockQuit && m_type != PageUnlockSwitchUser)
        hideTip();
}

// Success is handed to the dialog, which shows the success page and reports the lock. On failure
// the user sees the message and starts again from the first entry.
void StackedPassword::on_gameLock_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(status);
    Q_UNUSED(_error_code);
    if (ok) {
        emit sigLockSuccess();
    } else {
        DialogMessage::showMessage(message, DialogMessage::OkButton);
        // The first entry went with the request; the new PIN is entered twice again.
        if (m_type == PageRepeatPassword)
            setPageType(PageNewPassword);
    }
    emptyField();
}

// Reports success with the page type, so the receiver can tell a plain unlock from one asked for
// by quitting or switching the user. Only the plain one shows a toast.
void StackedPassword::on_gameUnlock_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(message);
    Q_UNUSED(_error_code);
    if (ok) {
        emit sigUnlockSuccess(m_type);
        if (m_type == PageUnlock)
            UIToast::showToast(QStringLiteral("解锁成功"), this, 1000);
        return;
    }
    // Only a refusal by the service means a wrong PIN; a request that never got
    // an answer (no status) says nothing about the PIN.
    if (status.isEmpty())
        showTip(QStringLiteral("网络请求异常"));
    else
        showTip(QStringLiteral("密码不正确，忘记密码请联系客服解锁"));
}

// Returning true drops the event before the field sees it; everything else goes on as usual.
bool StackedPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A space is also the mask's blank character, so typing one could step over a digit
            // place and leave a gap in the PIN.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
                return true;
            break;
        // Dropping moves and double clicks keeps the user from selecting text in the field with
        // the mouse.
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Lock set ------------------------------------------------------------------

StackedSuccess::StackedSuccess(QWidget* parent)
    : QWidget(parent)
{
    m_bridge = new Bridge(this);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("pic_suc_label"));
    m_picture->setFixedSize(34, 34);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/titlebar/success_flag_label")));
    m_picture->setScaledContents(true);
    m_title = new QLabel(QStringLiteral("设置成功"), this);
    m_title->setObjectName(QStringLiteral("suc_title_label"));
    m_title->setStyleSheet(QStringLiteral("QLabel{font: 18px \"微软雅黑\";color: #333333;}"));
    auto* hint = new QLabel(QStringLiteral("解除禁止游戏模式，在客户端右上角，输入密码即可解锁。"), this);
    hint->setObjectName(QStringLiteral("suc_hint_label"));
    hint->setStyleSheet(QStringLiteral("QLabel{font: 13px \"微软雅黑\";color: #333333;}"));

    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("suc_checkBox"));
    m_checkBox->setStyleSheet(nogames::nextStartBoxStyle(false));
    auto* boxLabel = new QLabel(nogames::nextStartLabelText(), this);
    boxLabel->setObjectName(QStringLiteral("suc_checkBox_label"));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_checkBox);
    row->addWidget(boxLabel);
    row->addStretch();

    m_okButton = new QPushButton(QStringLiteral("确 定"), this);
    m_okButton->setObjectName(QStringLiteral("determine_button"));
    m_okButton->setFixedSize(97, 33);
    m_okButton->setCursor(Qt::PointingHandCursor);
    m_okButton->setStyleSheet(QStringLiteral(
        "QPushButton{color: #FFFFFF;font: 18px \"微软雅黑\";border: none;border-image: url(:/titlebar/success_sure_button);}"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addSpacing(5);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    layout->addSpacing(5);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(m_checkBox, &QCheckBox::stateChanged, this, &StackedSuccess::on_checkBox_stateChanged);
    connect(m_okButton, &QPushButton::clicked, this, &StackedSuccess::on_btnDetermine_clicked);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigGameNextLoginLock, this,
            [this](bool ok, QString& status, QString message, int code) { on_nextLoginLock_reply(ok, status, message, code); });
}

// Brings the page back to "not at the next start" each time it is shown. This also writes 0 to the
// settings file, so a choice made on an earlier showing does not carry over.
void StackedSuccess::reset()
{
    m_nextStart = 0;
    {
        // setChecked emits stateChanged only if the state really changes. Blocking the signal and
        // calling the slot by hand makes it run exactly once, whether the box was checked or not.
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(false);
    }
    on_checkBox_stateChanged(Qt::Unchecked);
}

// The file is written at every click on the box, while the service hears of the choice only when
// the OK button is pressed.
void StackedSuccess::on_checkBox_stateChanged(int state)
{
    m_nextStart = nogames::saveNextStart(m_checkBox, state);
}

void StackedSuccess::on_btnDetermine_clicked()
{
    nextLockRequest();
}

void StackedSuccess::nextLockRequest()
{
    nogames::requestNextLock(m_bridge, m_nextStart);
}

// The OK button closes the dialog only through this reply. If the request fails, the page stays
// open and the button can be pressed again with the same choice.
void StackedSuccess::on_nextLoginLock_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(_error_code);
    LOG_INFO(L"%s on_nextLoginLock_reply %s", W(status).c_str(), W(message).c_str());
    if (ok)
        emit sigSuccessBtnSure();
    else
        DialogMessage::showMessage(message, DialogMessage::OkButton);
}

// ---- The dialog ----------------------------------------------------------------

UITitleNoGames::UITitleNoGames(QWidget* parent)
    : QWidget(parent)
{
    initUi();
    hide();
}

void UITitleNoGames::initUi()
{
    setFixedSize(390, 254);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_title = new QLabel(QStringLiteral("禁止游戏模式"), this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_title->setStyleSheet(QStringLiteral("QLabel{font: 16px \"微软雅黑\";color: #333333;}"));
    m_closeButton = nogames::newCloseButton(this);
    auto* top = nogames::titleRow(m_title, m_closeButton);

    m_setting = new StackedSetting(this);
    m_password = new StackedPassword(this);
    m_success = new StackedSuccess(this);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_setting);
    m_stack->addWidget(m_password);
    m_stack->addWidget(m_success);
    m_stack->setCurrentWidget(m_setting);

    m_layout = new QVBoxLayout(this);
    m_layout->addSpacing(15);
    m_layout->addLayout(top);
    m_layout->addWidget(m_stack);
    m_layout->setContentsMargins(5, 5, 5, 5);

    connect(m_closeButton, &QPushButton::clicked, this, &UITitleNoGames::on_btnClose_clicked);
    connect(m_setting, &StackedSetting::sigSetNoGame, this, &UITitleNoGames::on_stackedPassword);
    connect(m_password, &StackedPassword::sigBtnCancel, this, &UITitleNoGames::on_btnClose_clicked);
    connect(m_password, &StackedPassword::sigLockSuccess, this, &UITitleNoGames::on_stackedSuccess);
    connect(m_password, &StackedPassword::sigUnlockSuccess, this, &UITitleNoGames::on_unlockSuccess);
    connect(m_success, &StackedSuccess::sigSuccessBtnSure, this, &UITitleNoGames::on_btnClose_clicked);
}

// Opens the dialog on the given page. m_type has to be set first, since setPage takes the page
// from it; raising and activating afterwards brings the window to the front and gives it the
// keyboard for typing the PIN.
void UITitleNoGames::showPage(StackedType type)
{
    m_type = type;
    setPage();
    show();
    raise();
    activateWindow();
}

void UITitleNoGames::setPage()
{
    // Only the introduction shows the close button again. The PIN page is left through its cancel
    // button and the success page through OK, so neither can be closed from the title row.
    m_closeButton->hide();
    switch (m_type) {
    case PageSetting:
        m_title->setText(QStringLiteral("禁止游戏模式"));
        m_closeButton->show();
        m_stack->setCurrentWidget(m_setting);
        break;
    case PageNewPassword:
    case PageRepeatPassword:
        m_title->setText(QStringLiteral("禁止游戏模式"));
        m_password->setPageType(m_type);
        m_stack->setCurrentWidget(m_password);
        break;
    case PageSuccess:
        m_title->setText(QStringLiteral("禁止游戏模式"));
        // Has to run each time the page is shown, as the page object is kept and would otherwise
        // still show the last choice.
        m_success->reset();
        m_stack->setCurrentWidget(m_success);
        break;
    case PageUnlock:
    case PageUnlockQuit:
    case PageUnlockSwitchUser:
        m_title->setText(QStringLiteral("解除禁止游戏模式"));
        m_password->setPageType(m_type);
        m_stack->setCurrentWidget(m_password);
        break;
    }
}

// The common way out for the close button, cancel and the confirmed success page. The dialog is
// only hidden and will be reused, so typed digits are removed first.
void UITitleNoGames::on_btnClose_clicked()
{
    m_password->clearInput();
    hide();
}

void UITitleNoGames::on_stackedPassword()
{
    m_type = PageNewPassword;
    setPage();
}

// Runs once the service has accepted the lock. The success page is set up before sigLock goes out,
// so receivers find the dialog already on it.
void UITitleNoGames::on_stackedSuccess()
{
    m_type = PageSuccess;
    setPage();
    emit sigLock();
}

// Clears the PIN page and passes the type on. The dialog does not hide itself here; what follows,
// such as quitting or switching the user, is up to the receiver of sigUnlock.
void UITitleNoGames::on_unlockSuccess(StackedType type)
{
    m_password->setPageType(type);
    emit sigUnlock(type);
}

void UITitleNoGames::mousePressEvent(QMouseEvent* event)
{
    // With no window frame, the top strip serves as the handle: y from 0 to 55 and, at a width of
    // 390, x up to 360. The last 30 pixels, on the close button's side, are left out.
    if (event->button() == Qt::LeftButton && event->pos().y() <= 55 && event->pos().x() <= width() - 30) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void UITitleNoGames::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void UITitleNoGames::mouseMoveEvent(QMouseEvent* event)
{
    // Moves the window by the distance between the cursor and the press point. Pressed at (100,
    // 20) and now at (107, 25), it moves by (7, 5), which puts the cursor back over the same point
    // of the window; m_pressPoint therefore stays unchanged during the drag.
    if (m_dragging)
        move(pos() + event->pos() - m_pressPoint);
    QWidget::mouseMoveEvent(event);
}

void UITitleNoGames::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The window itself is translucent, so this picture, stretched to the full size, is the
    // dialog's visible background.
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/game_bg")));
}
