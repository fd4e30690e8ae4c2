/*
 * Shows the help cards, animates the one under the mouse and turns a click into a HomePageType.
 * The cards paint themselves and emit signals; the page finds the sender's index and uses it for
 * the art table, the captions and the enum alike, so their order has to agree. A single shadow
 * effect is shared and moves to the card that was entered or left last. The free badges arrive
 * separately: showUserFirst sends the request and on_show_user_first applies the answer.
 */
#include "MainWindow/HomeWorkTime/UICounselingMethodPage.h"

#include "widgets/ScaledPixmap.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkLinks.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "log/Logger.h"

namespace {

const int kCardWidth = 170;
const int kCardHeight = 270;
// Top edge of a card at rest and when raised, 7 pixels apart. The constructor's layout has to put
// the cards at kRestY, or they would jump at the start of a hover.
const int kRestY = 129;
const int kRaisedY = 122;
const int kAnimationMs = 300;

struct CardArt {
    const char* caption;
    const char* icon;
    const char* normal;
    const char* hover;
    const char* badge;
    QColor shadow;
};

// The row number is the card's index throughout the page and is cast to HomePageType on a click,
// so a new or moved row needs the matching enum value. With an empty badge path no badge is
// painted, even if the card is marked free.
const CardArt kCardArt[] = {
    {"文字辅导", ":/mainwindow_homework/text_icon", ":/mainwindow_homework/text_normal_bk",
     ":/mainwindow_homework/text_hover_bk", ":/mainwindow_homework/text_free_icon", QColor(228, 6, 6)},
    {"语音辅导", ":/mainwindow_homework/audio_icon", ":/mainwindow_homework/audio_normal_bk",
     ":/mainwindow_homework/audio_hover_bk", ":/mainwindow_homework/audio_free_icon", QColor(144, 2, 197)},
    {"视频辅导", ":/mainwindow_homework/video_icon", ":/mainwindow_homework/video_normal_bk",
     ":/mainwindow_homework/video_hover_bk", ":/mainwindow_homework/video_free_icon", QColor(8, 138, 213)},
    {"辅导体验", ":/mainwindow_homework/coach_icon", ":/mainwindow_homework/coach_normal_bk",
     ":/mainwindow_homework/coach_hover_bk", "", QColor(0, 202, 181)},
};

// The size is in pixels, not points, so that the text keeps to the fixed pixel positions in
// paintEvent whatever the screen's DPI.
QFont cardFont(int pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// The two hidden cards: title, content, one button; white with a light blue border.
QPushButton* buildCard(QWidget* card, const QString& title, const QString& content, const char* buttonName,
                       const QString& buttonText)
{
    card->setFixedSize(470, 110);
    homework::label("titleLabel", title, card)->setGeometry(10, 25, 100, 25);
    homework::label("contentLabel", content, card)->setGeometry(10, 65, 260, 25);
    auto* button = new QPushButton(buttonText, card);
    button->setObjectName(QLatin1String(buttonName));
    button->setGeometry(310, 40, 140, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void paintCard(QWidget* card)
{
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#C8E3FF")), 1));
    painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
    // One pixel less on the right and bottom keeps the 1-pixel border inside the widget, where it
    // would otherwise be clipped.
    painter.drawRoundedRect(card->rect().adjusted(0, 0, -1, -1), 5, 5);
}

} // namespace

// ---- UICoachButton -------------------------------------------------------------

UICoachButton::UICoachButton(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kCardWidth, kCardHeight);
}

void UICoachButton::setText(QString _text)
{
    m_text = _text;
    update();
}

void UICoachButton::setImage(QString _image, QString _image_normal, QString _image_hover, QString _image_free)
{
    m_icon = _image;
    m_normalBackground = _image_normal;
    m_hoverBackground = _image_hover;
    m_badge = _image_free;
    // Measured here for paintEvent, which needs the sizes to centre icon and badge. With no badge
    // path the size is an invalid QSize, so paintEvent tests the path before it uses it.
    m_iconSize = QPixmap(m_icon).size();
    m_badgeSize = m_badge.isEmpty() ? QSize() : QPixmap(m_badge).size();
    update();
}

void UICoachButton::setUserFirst(bool bfree)
{
    m_free = bfree;
    update();
}

// QWidget's own handler would ignore the press and pass it on to the parent; this empty one leaves
// it accepted, so it ends at the card.
void UICoachButton::mousePressEvent(QMouseEvent*)
{
}

void UICoachButton::mouseReleaseEvent(QMouseEvent*)
{
    setCursor(Qt::ArrowCursor);
    emit sigClicked();
}

void UICoachButton::mouseMoveEvent(QMouseEvent*)
{
}

void UICoachButton::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
    emit sigEnterActived();
    m_hovered = true;
    update();
}

void UICoachButton::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    emit sigLeaveActived();
    m_hovered = false;
    update();
}

void UICoachButton::paintEvent(QPaintEvent*)
{
    if (m_icon.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(m_normalBackground));
    // For the 170 by 270 card the centre is (84, 134). The icon is centred 40 above it, at about y
    // 94; the caption runs from y 160 to 180 and the badge text from 230 to 250.
    const QPoint centre = rect().center();
    if (m_free && !m_badge.isEmpty()) {
        painter.drawPixmap(centre.x() - m_badgeSize.width() / 2, centre.y() + m_badgeSize.height() / 2 + 65,
                           QPixmap(m_badge));
        painter.setPen(Qt::white);
        painter.setFont(cardFont(17));
        painter.drawText(QRect(0, height() - 40, width(), 20), Qt::AlignCenter, tr("首次免费"));
    }
    painter.drawPixmap(centre.x() - m_iconSize.width() / 2, centre.y() - m_iconSize.height() / 2 - 40,
                       QPixmap(m_icon));
    painter.setPen(QColor(QStringLiteral("#000000")));
    painter.setFont(cardFont(18));
    painter.drawText(QRect(0, height() - 110, width(), 20), Qt::AlignCenter, m_text);
}

// ---- The hidden cards ------------------------------------------------------------

UIHomeWorkEquipmentInspection::UIHomeWorkEquipmentInspection(QWidget* parent)
    : QWidget(parent)
{
    QPushButton* button = buildCard(this, tr("在线教室检测"), tr("检测一下电脑和网络，保障孩子正常辅导"),
                                    "inspectionButton", tr("立即检测"));
    connect(button, &QPushButton::clicked, this, [this] {
        m_launcher.start(QString(), QString(), QString(), QStringLiteral("Perivo.exe"));
    });
}

void UIHomeWorkEquipmentInspection::paintEvent(QPaintEvent* event)
{
    paintCard(this);
    QWidget::paintEvent(event);
}

UIHomeWorkContactInfo::UIHomeWorkContactInfo(QWidget* parent)
    : QWidget(parent)
{
    const QString contact = ServiceConfig::servicePhone() + QLatin1Char(' ') + ServiceConfig::serviceHours();
    QPushButton* button = buildCard(this, tr("联系客服"), contact, "contactInfoButton", tr("咨询客服"));
    connect(button, &QPushButton::clicked, this, [this] {
        // User name, password hash and page are read at the click, so a login made after the card
        // was built is used. The phone and hours in its text, in contrast, are fixed at
        // construction.
        m_launcher.start(currentUserName, currentUserPwdHash, homework::webChatPage(), QStringLiteral("Pagora.exe"));
    });
}

void UIHomeWorkContactInfo::paintEvent(QPaintEvent* event)
{
    paintCard(this);
    QWidget::paintEvent(event);
}

// ---- UICounselingMethodPage --------------------------------------------------------

UICounselingMethodPage::UICounselingMethodPage(QWidget* parent)
    : QWidget(parent)
    , m_shadow(new QGraphicsDropShadowEffect(this))
    , m_bridge(new Bridge(this))
{
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(0);
    for (const CardArt& art : kCardArt) {
        auto* card = new UICoachButton(this);
        m_captions << tr(art.caption);
        card->setText(m_captions.last());
        card->setImage(QLatin1String(art.icon), QLatin1String(art.normal), QLatin1String(art.hover),
                       QLatin1String(art.badge));
        // The gap goes before each card but the first: four cards of 170 and three gaps of 120
        // make a row 1040 wide.
        if (!m_cards.isEmpty())
            cardRow->addSpacing(120);
        cardRow->addWidget(card);
        m_cards << card;
        connect(card, &UICoachButton::sigEnterActived, this, &UICounselingMethodPage::on_btn_enter);
        connect(card, &UICoachButton::sigLeaveActived, this, &UICounselingMethodPage::on_btn_leave);
        connect(card, &UICoachButton::sigClicked, this, &UICounselingMethodPage::on_btn_clicked);
    }

    auto* inspection = new UIHomeWorkEquipmentInspection(this);
    auto* contact = new UIHomeWorkContactInfo(this);
    auto* otherRow = new QHBoxLayout;
    otherRow->setContentsMargins(0, 0, 0, 0);
    otherRow->addWidget(inspection);
    otherRow->addSpacing(120);
    otherRow->addWidget(contact);
    // An explicit hide outlasts the showing of the page, which would otherwise show its children
    // as well. The layout gives hidden widgets no room.
    inspection->hide();
    contact->hide();
    connect(inspection, &UIHomeWorkEquipmentInspection::sigBtnInspectionClicked, this,
            &UICounselingMethodPage::sigEquipmentInspectionClicked);
    connect(contact, &UIHomeWorkContactInfo::sigBtnContactInfoClicked, this,
            &UICounselingMethodPage::sigContactInfoClicked);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addSpacing(kRestY - 9);
    column->addLayout(cardRow);
    column->addSpacing(60);
    column->addLayout(otherRow);
    column->addStretch();
    // The cards rest at y 129: the top margin and the column's first spacing.
    homework::centreColumn(this, column)->setContentsMargins(9, 9, 9, 9);

    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigShowUserFirst, this,
            &UICounselingMethodPage::on_show_user_first);
    resetShadows();
}

void UICounselingMethodPage::showUserFirst()
{
    LOG_INFO(L"show_user_first : begin");
    NetMessage msg = Requests::showUserFirst();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UICounselingMethodPage::on_show_user_first(bool ok, QString, bool textFree, bool audioFree, bool videoFree,
                                                int)
{
    // A failed request leaves the badges as they were. The tryout card isn't touched here, since
    // the answer has flags for three kinds only.
    if (!ok)
        return;
    m_cards.at(HomePageText)->setUserFirst(textFree);
    m_cards.at(HomePageAudio)->setUserFirst(audioFree);
    m_cards.at(HomePageVideo)->setUserFirst(videoFree);
}

void UICounselingMethodPage::on_btn_clicked()
{
    const int index = m_cards.indexOf(qobject_cast<UICoachButton*>(sender()));
    if (index < 0)
        return;
    // Stored before the emit, so a receiver that asks coachTypeName() during the signal gets the
    // new caption.
    m_coachTypeName = m_captions.at(index);
    emit sigCoachTypeSelected(HomePageType(index));
}

void UICounselingMethodPage::on_btn_enter()
{
    auto* card = qobject_cast<UICoachButton*>(sender());
    const int index = m_cards.indexOf(card);
    if (index < 0)
        return;
    // Only x is taken from the card, as the layout decides it, and the leave handler uses it
    // again. The card may still be moving from an earlier hover, so y comes from the fixed
    // heights.
    m_hoverX = card->x();
    animate(card, kRestY, kRaisedY);
    placeShadow(card, kCardArt[index].shadow);
}

void UICounselingMethodPage::on_btn_leave()
{
    auto* card = qobject_cast<UICoachButton*>(sender());
    if (m_cards.indexOf(card) < 0)
        return;
    animate(card, kRaisedY, kRestY);
    placeShadow(card, Qt::gray);
}

void UICounselingMethodPage::resetShadows()
{
    for (UICoachButton* card : m_cards)
        placeShadow(card, Qt::gray);
}

void UICounselingMethodPage::animate(UICoachButton* card, int fromY, int toY)
{
    // The rectangles are copied into the animation, so entering the next card may change m_hoverX
    // while this one is still sinking. Their size equals the card's fixed size, so only y moves,
    // from 129 to 122 on entering. DeleteWhenStopped frees the object; otherwise each hover would
    // leave one behind until the page goes.
    auto* animation = new QPropertyAnimation(card, "geometry", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(QRect(m_hoverX, fromY, kCardWidth, kCardHeight));
    animation->setEndValue(QRect(m_hoverX, toY, kCardWidth, kCardHeight));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UICounselingMethodPage::placeShadow(UICoachButton* card, const QColor& color)
{
    m_shadow->setOffset(0, 0);
    m_shadow->setBlurRadius(8);
    m_shadow->setColor(color);
    // Installing an effect that sits on another card removes it there first, so at most one card
    // has a shadow. Leaving card 1 turns its shadow gray, and entering card 2 then takes it away
    // from card 1.
    card->setGraphicsEffect(m_shadow);
    update();
}
