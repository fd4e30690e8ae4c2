/*
 * The static show functions all go through runNew, which builds a box, arranges it, starts the
 * timers asked for and blocks in exec() until there is an answer. Buttons, timers and closing the
 * window all end in done(), which stops both timers before the modal loop is left.
 * SingletonInviteDlg takes the same steps on one box that it keeps, so whatever an earlier run
 * changed has to be set again before the next exec(). The test hook and the tick length are shared
 * by all boxes.
 */
#include "widgets/DialogMessage.h"

#include "widgets/ScaledPixmap.h"
#include "widgets/WidgetStyle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace {
DialogMessage::ModalHook& modalHook()
{
    static DialogMessage::ModalHook hook;
    return hook;
}

int& countdownTickMs()
{
    static int ms = 1000;
    return ms;
}

// A graphics effect can sit on one widget only, and installing it on a second takes it off the
// first, so each call makes a new one.
void addDropShadow(QWidget* widget, QObject* owner)
{
    auto* effect = new QGraphicsDropShadowEffect(owner);
    effect->setOffset(0, 0);
    effect->setColor(Qt::gray);
    effect->setBlurRadius(8);
    widget->setGraphicsEffect(effect);
}

// The pair is symmetrical in the 520 pixel wide box: OK starts at 70, and Cancel ends at 320 + 130
// = 450, which leaves 70 on the right.
const QRect kOkRect(70, 170, 130, 30);
const QRect kCancelRect(320, 170, 130, 30);
} // namespace

DialogMessage::DialogMessage(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(520, 230);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(480, 16, 20, 20);

    m_contentLabel = new QLabel(this);
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_contentLabel->setGeometry(47, 65, 410, 60);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);

    m_okButton = new QPushButton(tr("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(kOkRect);

    m_cancelButton = new QPushButton(tr("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(kCancelRect);

    addDropShadow(m_closeButton, this);
    addDropShadow(m_okButton, this);
    addDropShadow(m_cancelButton, this);

    connect(m_closeButton, &QPushButton::clicked, this, &DialogMessage::on_btn_close_clicked);
    connect(m_okButton, &QPushButton::clicked, this, &DialogMessage::on_btn_ok_clicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &DialogMessage::on_btn_cancel_clicked);
}

DialogMessage::~DialogMessage() = default;

#ifdef KOBALU_TEST_HOOKS
void DialogMessage::setModalHook(ModalHook hook)
{
    modalHook() = std::move(hook);
}

void DialogMessage::setCountdownTickMs(int ms)
{
    // Zero or a negative value brings back the normal second.
    countdownTickMs() = ms > 0 ? ms : 1000;
}
#endif

void DialogMessage::setText(const QString& text)
{
    m_contentLabel->setText(widgets::shownText(text));
}

// Reads the label back, so the result is what shownText made of the text and can differ from what
// setText was given.
QString DialogMessage::text() const
{
    return m_contentLabel->text();
}

void DialogMessage::setBackgroundImage(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

// Only Large sets the box size and the place of the label; the other variants rely on what the
// constructor set. Plain ignores both text arguments.
void DialogMessage::arrange(Variant variant, int mask, const QString& okText, const QString& cancelText)
{
    // The mask is read bit by bit: 3 shows both buttons, 1 shows OK alone, and 0 leaves only the
    // close button.
    const bool showOk = mask & OkButton;
    const bool showCancel = mask & CancelButton;
    m_okButton->setVisible(showOk);
    m_cancelButton->setVisible(showCancel);

    if (variant == Variant::Plain) {
        m_okButton->setText(tr("确定"));
        m_cancelButton->setText(tr("取消"));
    } else {
        m_okButton->setText(okText);
        m_cancelButton->setText(cancelText);
    }

    if (variant == Variant::Large) {
        setFixedSize(520, 300);
        m_closeButton->move(470, 25);
        m_contentLabel->setGeometry(35, 100, 450, 200);
        m_contentLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Centred: (520 - 130) / 2 = 195. Both buttons may take this place because at most one of
        // them is visible in that branch.
        const QRect single(195, 240, 130, 30);
        if (showOk && showCancel) {
            m_okButton->setGeometry(60, 240, 130, 30);
            m_cancelButton->setGeometry(330, 240, 130, 30);
        } else {
            m_okButton->setGeometry(single);
            m_cancelButton->setGeometry(single);
        }
        return;
    }

    const QRect single(195, 170, 130, 30);
    if (showOk && showCancel) {
        // Swapped puts OK on the right at x = 320 and Cancel on the left at x = 70; the results
        // they give stay the same.
        const bool swapped = variant == Variant::Swapped;
        m_okButton->setGeometry(swapped ? kCancelRect : kOkRect);
        m_cancelButton->setGeometry(swapped ? kOkRect : kCancelRect);
    } else {
        m_okButton->setGeometry(single);
        m_cancelButton->setGeometry(single);
    }
}

// The box has no parent and belongs to this function, which deletes it once the answer is in. A
// zero for either time means that timer is not started.
int DialogMessage::runNew(Variant variant, const QString& text, int mask, const QString& okText,
                          const QString& cancelText, int autoCloseMs, int countdownSeconds)
{
    auto* box = new DialogMessage;
    box->setText(text);
    box->arrange(variant, mask, okText, cancelText);
    if (autoCloseMs > 0)
        box->startAutoClose(autoCloseMs);
    if (countdownSeconds > 0)
        box->startCountdown(countdownSeconds);
    // The timers have to be started before this call, as it returns only when the box is answered;
    // their events arrive through the loop it runs.
    const int result = box->exec();
    delete box;
    return result;
}

int DialogMessage::showMessage(QString text, int mask)
{
    return runNew(Variant::Plain, text, mask, QString(), QString(), 0, 0);
}

int DialogMessage::showTimedMessage(QString text, int mask, int ms)
{
    return runNew(Variant::Plain, text, mask, QString(), QString(), ms, 0);
}

int DialogMessage::showMessageEx(QString text, int mask, QString okText, QString cancelText)
{
    return runNew(Variant::OwnTexts, text, mask, okText, cancelText, 0, 0);
}

int DialogMessage::showMessageSwapped(QString text, int mask, QString okText, QString cancelText)
{
    return runNew(Variant::Swapped, text, mask, okText, cancelText, 0, 0);
}

int DialogMessage::showCountdownMessage(QString text, int mask, QString okText, QString cancelText,
                                        int seconds)
{
    return runNew(Variant::Swapped, text, mask, okText, cancelText, 0, seconds);
}

int DialogMessage::showLargeMessage(QString text, int mask, QString okText, QString cancelText, bool flag)
{
    Q_UNUSED(flag)
    return runNew(Variant::Large, text, mask, okText, cancelText, 0, 0);
}

// A new countdown replaces a running one. With 3 seconds the OK button keeps its given text for
// the first tick, then shows 2 and 1, and the third tick ends the box with result 2.
void DialogMessage::startCountdown(int seconds)
{
    if (m_countdownTimer) {
        killTimer(m_countdownTimer);
        m_countdownTimer = 0;
    }
    m_countdownLeft = seconds;
    m_countdownTimer = startTimer(countdownTickMs());
}

// Zero or less is ignored and leaves a running timer alone; a positive value starts the wait
// afresh.
void DialogMessage::startAutoClose(int ms)
{
    if (ms <= 0)
        return;
    if (m_autoCloseTimer)
        killTimer(m_autoCloseTimer);
    m_autoCloseTimer = startTimer(ms);
}

// The ids go back to 0, which stands for "not running". Qt reuses timer ids, so a stale one could
// later match, or kill, a timer that belongs to something else.
void DialogMessage::stopTimers()
{
    if (m_countdownTimer) {
        killTimer(m_countdownTimer);
        m_countdownTimer = 0;
    }
    if (m_autoCloseTimer) {
        killTimer(m_autoCloseTimer);
        m_autoCloseTimer = 0;
    }
}

void DialogMessage::done(int result)
{
    // A box answered one way must not also end by its timers later; the
    // persistent invitation box would otherwise be ended while hidden.
    stopTimers();
    QDialog::done(result);
}

void DialogMessage::timerEvent(QTimerEvent* event)
{
    // An idle timer's id is 0, which no running timer has, so these comparisons fail for a timer
    // that was not started.
    if (event->timerId() == m_countdownTimer) {
        --m_countdownLeft;
        if (m_countdownLeft > 0) {
            m_okButton->setText(tr("接受（%1s）").arg(m_countdownLeft));
        } else {
            m_countdownLeft = 0;
            done(2);
        }
        return;
    }
    if (event->timerId() == m_autoCloseTimer) {
        done(2);
        return;
    }
    QDialog::timerEvent(event);
}

void DialogMessage::on_btn_close_clicked()
{
    done(0);
}

void DialogMessage::on_btn_ok_clicked()
{
    done(1);
}

void DialogMessage::on_btn_cancel_clicked()
{
    done(0);
}

void DialogMessage::closeEvent(QCloseEvent* event)
{
    // A box that is already hidden has its result, and must not have it overwritten with 0.
    if (isVisible())
        done(0);
    event->accept();
}

void DialogMessage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The grab point is kept relative to the window. Pressed at (100, 20) with the cursor now
        // at (700, 420) on the screen, the window moves to (600, 400), so the same spot stays
        // under the cursor.
        m_pressPoint = event->pos();
    }
    QDialog::mousePressEvent(event);
}

void DialogMessage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - m_pressPoint);
    QDialog::mouseMoveEvent(event);
}

void DialogMessage::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void DialogMessage::paintEvent(QPaintEvent* event)
{
    if (!m_background.isNull()) {
        // The painter lives only inside this block, so it has ended before the base class paints
        // on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawScaled(painter, rect(), m_background);
    }
    QDialog::paintEvent(event);
}

void DialogMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The fade runs on each show and deletes itself at its end; otherwise the persistent
    // invitation box would gather one more animation per invitation.
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    if (modalHook()) {
        QPointer<DialogMessage> self(this);
        // Runs inside the modal loop, as a user's answer would.
        QTimer::singleShot(0, this, [self] {
            // By the time this runs the box may have been closed or the hook removed, so both are
            // checked again.
            if (self && self->isVisible() && modalHook())
                modalHook()(self.data());
        });
    }
}

SingletonInviteDlg* SingletonInviteDlg::instance()
{
    static SingletonInviteDlg dialog;
    return &dialog;
}

namespace {
// Null until the first invitation, and null again once the box is deleted, so that box() cannot
// return a dangling pointer.
DialogMessage*& inviteBox()
{
    static DialogMessage* box = nullptr;
    return box;
}

// A widget must go before the application object does; a static one would
// outlive it.
void deleteInviteBox()
{
    delete inviteBox();
    inviteBox() = nullptr;
}
} // namespace

SingletonInviteDlg::SingletonInviteDlg() = default;

DialogMessage* SingletonInviteDlg::box()
{
    if (!inviteBox()) {
        inviteBox() = new DialogMessage;
        // Registered once for each box built; the routine runs while the application object is
        // being destroyed.
        qAddPostRoutine(deleteInviteBox);
    }
    return inviteBox();
}

int SingletonInviteDlg::show(QString text, int mask, QString okText, QString cancelText, int seconds)
{
    DialogMessage* dialog = box();
    dialog->setText(text);
    // The last countdown left its remaining seconds on the OK button, so the texts are set anew
    // for each invitation.
    dialog->arrange(DialogMessage::Variant::Swapped, mask, okText, cancelText);
    dialog->startCountdown(seconds);
    return dialog->exec();
}
