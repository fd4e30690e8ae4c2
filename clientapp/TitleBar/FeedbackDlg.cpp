/*
 * Collects a description and a contact, checks them and posts them, in a modal form that is hidden
 * rather than destroyed. Each edit of the description runs through on_plainTextEdit_textChanged(),
 * which cuts it to the limit and refreshes the counter. Submitting goes from
 * on_btnCommit_clicked() through requestFeedback() to the BusinessLogicManager of the form's own
 * Bridge, and the answer comes back by signal to on_requestFeedback_reply(). That reply hides and
 * clears the form on success and leaves the input in place on failure.
 */
#include "TitleBar/FeedbackDlg.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/UIToast.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

FeedbackDlg::FeedbackDlg(QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(495, 375);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Centred in the area left free by panels. On a 1920 x 1040 area at (0, 0) the integer halves
    // give (712, 332); without a primary screen no position is set here.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    m_title = new QLabel(QStringLiteral("意见反馈"), this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_title->setStyleSheet(QStringLiteral("QLabel{font: bold 18px \"微软雅黑\";color: #333333;}"));
    auto* row1 = new QHBoxLayout;
    row1->addSpacing(35);
    row1->addWidget(m_title);

    m_descriptionLabel = new QLabel(QStringLiteral("问题描述："), this);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("problem_desc_plainTextEdit"));
    m_description->setFixedSize(331, 128);
    m_description->setPlaceholderText(QStringLiteral("请输入详情信息..."));
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(0);
    row2->addStretch();
    row2->addWidget(m_descriptionLabel, 0, Qt::AlignLeft | Qt::AlignTop);
    row2->addWidget(m_description);
    row2->addStretch();

    m_contactLabel = new QLabel(QStringLiteral("联系方式："), this);
    m_contactLabel->setAlignment(Qt::AlignCenter);
    m_contact = new QLineEdit(this);
    m_contact->setObjectName(QStringLiteral("contact_lineEdit"));
    m_contact->setFixedSize(331, 40);
    m_contact->setPlaceholderText(QStringLiteral("手机号、微信、QQ号、邮箱等"));
    auto* row3 = new QHBoxLayout;
    row3->setSpacing(0);
    row3->addStretch();
    row3->addWidget(m_contactLabel);
    row3->addWidget(m_contact);
    row3->addStretch();

    m_submitButton = new QPushButton(QStringLiteral("提 交"), this);
    m_submitButton->setObjectName(QStringLiteral("commit_button"));
    m_cancelButton = new QPushButton(QStringLiteral("取 消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancel_button"));
    for (QPushButton* button : {m_submitButton, m_cancelButton}) {
        button->setFixedSize(88, 30);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto* row4 = new QHBoxLayout;
    row4->addStretch();
    row4->addSpacing(22);
    row4->addWidget(m_submitButton);
    row4->addStretch();
    row4->addWidget(m_cancelButton);
    row4->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(25);
    layout->addSpacing(25);
    layout->addLayout(row1);
    layout->addSpacing(10);
    layout->addLayout(row2);
    layout->addLayout(row3);
    layout->addLayout(row4);
    layout->addStretch();

    // The counter is a child of the text box and sits in no layout, so its geometry is relative to
    // that box: it ends at x 309 and y 124 inside 331 x 128, over the lower right corner.
    m_counter = new QLabel(QStringLiteral("0/255"), m_description);
    m_counter->setObjectName(QStringLiteral("counter_label"));
    m_counter->setGeometry(245, 106, 64, 18);
    m_counter->setStyleSheet(QStringLiteral("QLabel{font: 16px 微软雅黑;color: #444444;}"));

    setStyleSheet(QStringLiteral(
        "QPushButton{background-color: #CCCCCC;border: 1px solid #CCCCCC;border-radius: 5px;color: #000000;"
        "font: 14px \"微软雅黑\";}"
        "QPlainTextEdit{background-color:transparent;border:1px solid rgba(224, 224, 224, 255);border-radius: 5px;"
        "padding:5px 5px 10px;}"
        "QLabel{font: 14px \"微软雅黑\";color: #333333;}"));

    m_bridge = new Bridge(this);
    // Clearing a filled description also fires textChanged, which sets the counter back to 0, so
    // the next showing starts empty.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_contact->clear();
        m_description->clear();
        hide();
    });
    connect(m_description, &QPlainTextEdit::textChanged, this, &FeedbackDlg::on_plainTextEdit_textChanged);
    connect(m_submitButton, &QPushButton::clicked, this, &FeedbackDlg::on_btnCommit_clicked);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigMenuFeedback, this,
            [this](bool ok, QString& status, QString message, int code) { on_requestFeedback_reply(ok, status, message, code); });
}

void FeedbackDlg::on_plainTextEdit_textChanged()
{
    QString text = m_description->toPlainText();
    // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two.
    int n = text.size();
    if (n > kMaxLength) {
        // With 254 characters and 4 more pasted at position 10, n is 258, the cursor stands at 14
        // and excess is 3; from becomes 11, so the first pasted character stays and the other
        // three go.
        const int excess = n - kMaxLength;
        const int p = m_description->textCursor().position();
        // The characters just typed or pasted end at the cursor; a text set
        // from outside (cursor before them) loses its end instead.
        const int from = p >= excess ? p - excess : n - excess;
        text.remove(from, excess);
        // setPlainText() emits textChanged, so this slot runs again inside the call; the text is
        // then exactly 255 long and skips this block, which ends the recursion. It also puts the
        // cursor at the start, hence the repositioning below.
        m_description->setPlainText(text);
        QTextCursor cursor = m_description->textCursor();
        cursor.setPosition(from);
        m_description->setTextCursor(cursor);
        n = kMaxLength;
    }
    m_counter->setText(QStringLiteral("%1/%2").arg(n).arg(kMaxLength));
    m_counter->setStyleSheet(n == kMaxLength ? QStringLiteral("QLabel{font: 16px 微软雅黑;color: #c62f2f;}")
                                             : QStringLiteral("QLabel{font: 16px 微软雅黑;color: #444444;}"));
}

void FeedbackDlg::on_btnCommit_clicked()
{
    const QString description = m_description->toPlainText();
    if (description.isEmpty()) {
        DialogMessage::showMessage(QStringLiteral("问题描述不能为空"), DialogMessage::OkButton);
        return;
    }
    // Both ends are allowed: 5 and 255 characters pass, 4 does not. Spaces and line breaks count
    // too, since nothing is trimmed. The message spells the limits out, so it has to change
    // together with the constants.
    if (description.size() < kMinLength || description.size() > kMaxLength) {
        DialogMessage::showMessage(QStringLiteral("问题描述字数在5~255个字之间"), DialogMessage::OkButton);
        return;
    }
    if (m_contact->text().isEmpty()) {
        DialogMessage::showMessage(QStringLiteral("联系方式不能为空"), DialogMessage::OkButton);
        return;
    }
    requestFeedback();
}

// Reads the fields again and checks nothing, so on_btnCommit_clicked() has to validate them first.
void FeedbackDlg::requestFeedback()
{
    LOG_INFO(L"%s", L"FeedbackDlg::requestFeedback - 意见反馈:");
    NetMessage msg = Requests::postFeedback(m_contact->text(), m_description->toPlainText());
    m_bridge->businessLogicManager()->netRequest(msg);
}

void FeedbackDlg::on_requestFeedback_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(status);
    Q_UNUSED(_error_code);
    if (ok) {
        hide();
        m_contact->clear();
        m_description->clear();
    }
    // Shown for success and failure alike, with the text that came with the reply.
    UIToast::showToast(message, this, 2000);
}

void FeedbackDlg::mousePressEvent(QMouseEvent* event)
{
    // Only a left press in the top 65 px starts a drag; the point is kept in dialog coordinates
    // for mouseMoveEvent().
    if (event->button() == Qt::LeftButton && event->pos().y() <= 65) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
}

void FeedbackDlg::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

void FeedbackDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(pos() + event->pos() - m_pressPoint);
}

void FeedbackDlg::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The window background is translucent, so this picture is what shows behind the widgets,
    // which paint over it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/menu_feedback")));
}
