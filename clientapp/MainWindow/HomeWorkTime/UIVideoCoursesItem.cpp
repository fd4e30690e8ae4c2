/*
 * Fills a tile with its cover and turns a left press into a request to play. The constructor
 * connects the replies, then asks for the cover, which onCoursePic decodes and shows. Presses pass
 * through eventFilter to click, which either asks for the addresses and finishes in
 * onCourseVideoUrl, or emits the stored address at once; an empty title selects the second way.
 * Once a player has started, the play icon returns only when the owner calls setPlayIcon(true).
 */
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/ListLifetime.h"
#include "Utils/Utils.h"
#include "widgets/DialogMessage.h"
#include "widgets/OutsidePicture.h"
#include "log/Logger.h"

namespace {

const char* const kPlayStyle = "QPushButton{background-color: transparent;border-style: none;"
                               "border-image:url(:/mainwindo_homework_vlc/play_normal);}";
const char* const kPauseStyle = "QPushButton{background-color: transparent;border-style: none;"
                                "border-image:url(:/mainwindo_homework_vlc/pause_normal);}";
const int kClickGapSeconds = 3;

} // namespace

// Members are initialised in the order the class declares them, so m_coverLabel and m_titleArea
// must stay declared before the button and the label that take them as parents.
UIVideoCoursesItem::UIVideoCoursesItem(QString& title, QString& cover, QString& url, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_cover(Requests::pictureAddress(cover))
    , m_url(url)
    , m_bridge(new Bridge(this))
    , m_coverLabel(new QLabel(this))
    , m_playButton(new QPushButton(m_coverLabel))
    , m_titleArea(new QWidget(this))
    , m_titleLabel(new QLabel(title, m_titleArea))
{
    setFixedHeight(213);
    m_coverLabel->setFixedSize(227, 143);
    m_coverLabel->setCursor(Qt::PointingHandCursor);
    m_playButton->setFixedSize(50, 50);
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_playButton->setCursor(Qt::PointingHandCursor);
    setPlayIcon(true);
    auto* centre = new QHBoxLayout(m_coverLabel);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_playButton, 0, Qt::AlignCenter);

    m_titleArea->setFixedWidth(227);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{font: 16px \"微软雅黑\";color: #444444;}"));
    auto* titleColumn = new QVBoxLayout(m_titleArea);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    titleColumn->addWidget(m_titleLabel);
    titleColumn->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_coverLabel);
    column->addWidget(m_titleArea);
    column->addStretch();

    m_coverLabel->installEventFilter(this);
    // The button lies on the cover and receives its own presses, so both need the filter.
    m_playButton->installEventFilter(this);
    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    connect(logic, &BusinessLogicManager::sigCoursePicture, this, &UIVideoCoursesItem::onCoursePic);
    connect(logic, &BusinessLogicManager::sigCourseVideos, this, &UIVideoCoursesItem::onCourseVideoUrl);

    if (m_cover.isEmpty()) {
        showDefaultCover();
        return;
    }
    NetMessage msg = Requests::getCoursePicture(m_cover);
    logic->netRequest(msg);
}

void UIVideoCoursesItem::setPlayIcon(bool play)
{
    m_playIcon = play;
    m_playButton->setStyleSheet(QLatin1String(play ? kPlayStyle : kPauseStyle));
}

void UIVideoCoursesItem::setTitleHidden(bool hidden)
{
    setFixedHeight(153);
    m_titleArea->setHidden(hidden);
}

// Serves an empty address, a failed reply and bytes that give no image.
void UIVideoCoursesItem::showDefaultCover()
{
    m_coverLabel->setPixmap(QPixmap(QStringLiteral(":/mainwindo_homework_vlc/cover_video")));
}

void UIVideoCoursesItem::onCoursePic(bool ok, QString, QByteArray bytes, int)
{
    if (!ok) {
        showDefaultCover();
        return;
    }
    // The label's size is read here, and the work function holds only copies of the bytes and that
    // size, so it touches no widget. The cover is stretched to 227 by 143 whatever its
    // proportions.
    const outsidepicture::Shown shown{m_coverLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation};
    outsidepicture::later(
        this, [bytes, shown] { return outsidepicture::fromData(bytes, shown); },
        [this](QImage cover) {
            if (cover.isNull())
                showDefaultCover();
            else
                m_coverLabel->setPixmap(outsidepicture::toPixmap(std::move(cover)));
        });
}

bool UIVideoCoursesItem::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_coverLabel || watched == m_playButton) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Whole seconds are compared and the gap must exceed 3: after a press at 100, one at 103
        // starts nothing and one at 104 counts. The time is stored before click runs, so a press
        // refused there also starts the gap.
        if (now - m_lastClick > kClickGapSeconds) {
            m_lastClick = now;
            return click();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool UIVideoCoursesItem::click()
{
    if (Utils::isProcessRunning(QStringLiteral("Cinaro")))
        return false;
    if (!m_title.isEmpty()) {
        LOG_INFO(L"UIVideoCoursesItem::requestVideoUrl: %s", W(m_url).c_str());
        // onCourseVideoUrl compares this stamp with the visit then current. The icon stays on play
        // until the addresses arrive, so a failed request has nothing to undo.
        m_askedAt = m_visits.stamp();
        NetMessage msg = Requests::getCoursesVideosUrl(m_url);
        m_bridge->businessLogicManager()->netRequest(msg);
        return true;
    }
    // The player's cover runs inside this emit: the tile must outlive it.
    homework::HandlerScope scope(this);
    setPlayIcon(false);
    QString title = QStringLiteral("Kobalu");
    emit sigVideoSimilarPage(title, m_url);
    return true;
}

void UIVideoCoursesItem::onCourseVideoUrl(bool ok, QString text, VideoUrlList& urls, int)
{
    // The check stands before the error box too, so a late failure does not pop up over another
    // page.
    if (!m_visits.isCurrent(m_askedAt))
        return;
    // The box and the emit both run inside this handler, and the tile must last through either.
    homework::HandlerScope scope(this);
    if (!ok) {
        DialogMessage::showMessage(text, DialogMessage::OkButton);
        return;
    }
    m_urls = urls;
    setPlayIcon(false);
    emit sigVideoCoursePage(m_title, m_urls);
}
