/*
 * Fills a small frameless panel with the masked account and the homework tutoring time, in one of
 * two views, and opens the purchase pages from it. setTutorTime only stores the entries;
 * setUserInfo(true) turns them into rows, so it has to be called afterwards to make them visible.
 * setUserInfo(false) shows the remaining minutes with the buy button instead. Both views use the
 * same widgets, created once in the constructor, and differ in visibility, margins and the row
 * that holds the renew button.
 */
#include "TitleBar/UITitleUserInfo.h"

#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "launch/StartExternalProcess.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These texts are both the badge captions and the keys that setUserInfo compares with an entry's
// grade, so a changed caption also changes which entries match. The index ties together the badge,
// text and row arrays, kStageNames and the margin tables in setUserInfo.
const char* const kStages[3] = {"小学", "初中", "高中"};
const char* const kStageNames[3] = {"primary", "junior", "senior"};
} // namespace

UITitleUserInfo::UITitleUserInfo(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Only the width is fixed; the height is left to the layout, since the number of visible rows
    // varies.
    setFixedWidth(265);
    // The sheet reaches the child buttons and labels. A label with a sheet of its own, such as a
    // badge with its 10px font, overrides the matching rules.
    setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/titlebar/user_info_bg_button);color: #FFFFFF;"
                                 "font: 14px normal \"微软雅黑\";}QLabel{font: 12px normal \"微软雅黑\";}"));

    m_renewButton = new QPushButton(QStringLiteral("续费"), this);
    m_renewButton->setObjectName(QStringLiteral("renew_button"));
    m_buyButton = new QPushButton(QStringLiteral("购买"), this);
    m_buyButton->setObjectName(QStringLiteral("buy_button"));
    for (QPushButton* button : {m_renewButton, m_buyButton}) {
        button->setFixedSize(37, 22);
        button->setCursor(Qt::PointingHandCursor);
    }

    m_accountLine = new QLabel(this);
    m_accountLine->setObjectName(QStringLiteral("account_label"));
    m_generalIcon = new QLabel(this);
    m_generalIcon->setObjectName(QStringLiteral("general_icon_label"));
    m_generalIcon->setFixedSize(40, 35);
    // The picture keeps its proportions, so it fits within 40 x 35 and may be smaller in one
    // direction.
    m_generalIcon->setPixmap(QPixmap(QStringLiteral(":/titlebar/user_info_currency_pic"))
                                 .scaled(40, 35, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_generalText = new QLabel(this);
    m_generalText->setObjectName(QStringLiteral("general_text_label"));
    m_generalText->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 3; ++i) {
        m_badges[i] = new QLabel(QString::fromUtf8(kStages[i]), this);
        // Index 0 gives primary_badge_label, and the text label below becomes primary_text_label.
        m_badges[i]->setObjectName(QStringLiteral("%1_badge_label").arg(QLatin1String(kStageNames[i])));
        m_badges[i]->setFixedSize(30, 20);
        m_badges[i]->setAlignment(Qt::AlignCenter);
        m_badges[i]->setStyleSheet(QStringLiteral("QLabel{font: 10px normal \"微软雅黑\";color: #FFFFFF;"
                                                  "background-color: rgb(201,108,107);border-radius: 10px;}"));
        m_stageTexts[i] = new QLabel(this);
        m_stageTexts[i]->setObjectName(QStringLiteral("%1_text_label").arg(QLatin1String(kStageNames[i])));
    }
    m_remainingLine = new QLabel(this);
    m_remainingLine->setObjectName(QStringLiteral("remaining_label"));

    // The renew button is a child of the panel but joins none of these rows here;
    // setUserInfo(true) puts it into one. The stage rows come first, then the general row, then
    // the bottom row.
    m_layout = new QVBoxLayout(this);
    m_accountRow = new QHBoxLayout;
    m_accountRow->addSpacing(15);
    m_accountRow->addWidget(m_accountLine);
    m_layout->addLayout(m_accountRow);
    m_layout->addSpacing(5);
    m_layout->addStretch();
    for (int i = 0; i < 3; ++i) {
        m_stageRows[i] = new QHBoxLayout;
        m_stageRows[i]->addSpacing(15);
        m_stageRows[i]->addWidget(m_badges[i]);
        m_stageRows[i]->addSpacing(8);
        m_stageRows[i]->addWidget(m_stageTexts[i]);
        // The stretch pushes whatever is appended later to the right edge, which is where the
        // renew button ends up.
        m_stageRows[i]->addStretch();
        m_stageRows[i]->setContentsMargins(0, 0, 15, 0);
        m_layout->addLayout(m_stageRows[i]);
    }
    m_generalRow = new QHBoxLayout;
    m_generalRow->addSpacing(15);
    m_generalRow->addWidget(m_generalIcon);
    m_generalRow->addWidget(m_generalText);
    m_generalRow->addStretch();
    m_generalRow->setContentsMargins(0, 0, 15, 0);
    m_layout->addLayout(m_generalRow);
    m_layout->addStretch();
    m_bottomRow = new QHBoxLayout;
    m_bottomRow->addSpacing(15);
    m_bottomRow->addWidget(m_remainingLine);
    m_bottomRow->addSpacing(15);
    m_bottomRow->addStretch();
    m_bottomRow->addWidget(m_buyButton);
    m_bottomRow->addSpacing(15);
    m_bottomRow->setContentsMargins(0, 0, 15, 0);
    m_layout->addLayout(m_bottomRow);

    for (int i = 0; i < 3; ++i) {
        m_badges[i]->hide();
        m_stageTexts[i]->hide();
    }
    m_renewButton->hide();
    m_generalIcon->hide();

    connect(m_renewButton, &QPushButton::clicked, this, &UITitleUserInfo::on_btnRenew_clicked);
    connect(m_buyButton, &QPushButton::clicked, this, &UITitleUserInfo::on_btnBuy_clicked);
}

void UITitleUserInfo::setTutorTime(const std::vector<UserTutorTime>& entries)
{
    m_tutorTimes = entries;
}

// Keeps the first three characters and everything from the eighth on, with four fixed stars
// between: 12345678901 becomes 123****8901. With seven characters or fewer, nothing follows the
// stars.
QString UITitleUserInfo::maskedAccount(const QString& account)
{
    return QStringLiteral("手机号：") + account.left(3) + QStringLiteral("****") + account.mid(7);
}

void UITitleUserInfo::setUserInfo(bool withTime)
{
    // The account is read anew on each call, so a change of user appears only after the next
    // setUserInfo.
    m_accountLine->setText(maskedAccount(currentUserName));
    m_accountLine->setStyleSheet(QStringLiteral("QLabel{color: #333333;font: 14px normal \"微软雅黑\";}"));

    if (!withTime) {
        m_generalIcon->hide();
        m_generalText->hide();
        for (int i = 0; i < 3; ++i) {
            m_badges[i]->hide();
            m_stageTexts[i]->hide();
        }
        m_renewButton->hide();
        m_remainingLine->setText(
            QStringLiteral("作业辅导剩余时间: <font color=#DA3B38>%1</font>分钟").arg(m_remainingMinutes));
        m_remainingLine->show();
        m_buyButton->setText(QStringLiteral("购买"));
        m_buyButton->show();
        m_layout->setContentsMargins(10, 25, 10, 25);
        return;
    }

    m_remainingLine->hide();
    m_buyButton->hide();
    m_generalIcon->hide();

    // Each recognised entry overwrites these three values, so the last one in the order of
    // m_tutorTimes decides the margins and the button's row. Entries 小学 then 高中 give top 40,
    // bottom 20 and the senior row. If no entry is recognised, lastRow stays null.
    QHBoxLayout* lastRow = nullptr;
    int top = 0;
    int bottom = 0;
    for (const UserTutorTime& entry : m_tutorTimes) {
        // Values come from the service; the rich text must not take markup from them.
        const QString text = QStringLiteral("作业辅导时间:<font color=#DA3B38>%1</font>分钟<br>"
                                            "(有效期 <font color=#DA3B38>%2</font>天)")
                                 .arg(widgets::shownText(entry.tutor_time).toHtmlEscaped(),
                                      widgets::shownText(entry.fail_time).toHtmlEscaped());
        // -1 means the grade is none of the three stages. It may still be 通用, handled below; an
        // entry with another grade gets no row and leaves the margins alone. A repeated grade
        // replaces the text of the earlier entry.
        int stage = -1;
        for (int i = 0; i < 3; ++i) {
            if (entry.grade == QString::fromUtf8(kStages[i]))
                stage = i;
        }
        if (stage >= 0) {
            m_stageTexts[stage]->setText(text);
            m_badges[stage]->show();
            m_stageTexts[stage]->show();
            lastRow = m_stageRows[stage];
            // Indexed by stage, in the order of kStages: 初中 gives a top margin of 30 and a bottom
            // margin of 15.
            static const int tops[3] = {25, 30, 40};
            static const int bottoms[3] = {5, 15, 20};
            top = tops[stage];
            bottom = bottoms[stage];
        } else if (entry.grade == QStringLiteral("通用")) {
            m_generalText->setText(text);
            m_generalIcon->show();
            m_generalText->show();
            lastRow = m_generalRow;
            top = 45;
            bottom = 45;
        }
    }
    // The renew button follows the last shown row, at its end.
    for (QHBoxLayout* row : {m_stageRows[0], m_stageRows[1], m_stageRows[2], m_generalRow, m_bottomRow})
        row->removeWidget(m_renewButton);
    if (lastRow) {
        lastRow->addWidget(m_renewButton);
        m_layout->setContentsMargins(10, top, 10, bottom);
    } else {
        // Without a recognised entry the bottom row takes the button; its label and buy button
        // were hidden above.
        m_bottomRow->addWidget(m_renewButton);
    }
    m_renewButton->setText(QStringLiteral("续费"));
    m_renewButton->show();
}

// The target page travels as the url parameter of the login address, built from the main web host
// and path. The path must start with a slash, because none is added between host and path.
void UITitleUserInfo::openPurchasePage(const QString& path)
{
    const QString url = ServiceConfig::loginRedirectHost() + QStringLiteral("/login/v/?url=")
                        + ServiceConfig::mainWebHost() + path;
    StartExternalProcessEx::instance()->start(QStringLiteral("Pagora.exe"), url, currentUserName, currentUserPwdHash);
    hide();
}

void UITitleUserInfo::on_btnRenew_clicked()
{
    m_renewButton->setFocus();
    openPurchasePage(QStringLiteral("/online/index.php"));
}

// Visible in the view without times, while the renew button belongs to the view with times; the
// two differ in the page they open.
void UITitleUserInfo::on_btnBuy_clicked()
{
    openPurchasePage(QStringLiteral("/online/tutor.php"));
}

void UITitleUserInfo::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Each call switches on one hint and keeps those already set, so both are active for the
    // background picture.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/user_info_purchase_bg")));
}
