/*
 * Draws the lesson table and the small cards around it. UIAppTimeTable builds one UITimeTableItem
 * per lesson and passes the rows' signals on, so the owner decides what a click leads to. A row
 * chooses its buttons from the lesson's status, counts down before its classroom button can be
 * used, and fetches the teacher's picture a little later without blocking. The page bar is not
 * made of widgets: painting, hovering and pressing share the same slot arithmetic, in which 0
 * stands for the back arrow and the page count plus one for the forward arrow.
 */
#include "MainWindow/FullTimeTutor/UITimeTable.h"

#include <QBitmap>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "MainWindow/FullTimeTutor/OptionStrip.h"
#include "MainWindow/FullTimeTutor/TutorClock.h"
#include "MainWindow/FullTimeTutor/TutorSettings.h"
#include "NetWorkLayer/NetWork.h"
#include "Utils/ServiceConfig.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/OutsidePicture.h"
#include "widgets/WidgetStyle.h"

namespace {

// A picture that never arrives must not keep its request open for good.
constexpr int kAvatarTimeoutMs = 10000;

// No student has more pages of booked lessons; a larger count from the
// service is taken as this one. Its four digits still fit a page button.
constexpr int kMaxPageCount = 9999;
// Page buttons shown at once, a window around the current page.
constexpr int kPageWindow = 9;
// Rows built for one page: a page of the service holds a handful of lessons,
// and each row is a widget with its own timers and picture download.
constexpr int kMaxRows = 50;

// The object name is what a style sheet rule or findChild addresses, so changing one here can
// silently drop a style.
QLabel* makeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* makeButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(130, 35);
    // Without focus a click on the button does not draw the keyboard focus away or leave a focus
    // frame behind.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFont stripFont(int pixels)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Sized in pixels, not points, because the text is drawn into boxes of fixed pixel size and
    // must not grow with the screen's resolution setting.
    font.setPixelSize(pixels);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

QDateTime localFromSeconds(const QString& seconds)
{
    // Text that is not a number converts to 0 and so shows the start of 1970. The result is in the
    // computer's local time zone.
    return QDateTime::fromSecsSinceEpoch(seconds.toLongLong());
}

} // namespace

// ---- UICustom -----------------------------------------------------------------

UICustom::UICustom(QWidget* parent)
    : QWidget(parent)
{
}

void UICustom::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
    painter.setPen(Qt::transparent);
    // Only the rounded rectangle is filled, so the four corners keep whatever lies behind the
    // card.
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 5, 5, Qt::AbsoluteSize);
    QWidget::paintEvent(event);
}

// ---- UIHomePageOptionControl ----------------------------------------------------

UIHomePageOptionControl::UIHomePageOptionControl(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and items would not light
    // up under a hovering pointer.
    setMouseTracking(true);
    setFixedHeight(m_height);
    setMinimumWidth(770);
    m_items << tr("刷新课程");
}

void UIHomePageOptionControl::mousePressEvent(QMouseEvent* event)
{
    const int index = optionstrip::pressedItem(event->pos().x(), m_itemWidth, m_items.size());
    if (index >= 0) {
        m_current = index;
        // There is no test for a change of item. The single item has index 0 at each press, and
        // pressing it again must ask for another refresh.
        emit currentItemChanged(m_current);
        update();
    }
}

void UIHomePageOptionControl::mouseReleaseEvent(QMouseEvent*)
{
}

void UIHomePageOptionControl::mouseMoveEvent(QMouseEvent* event)
{
    if (optionstrip::moved(this, event->pos().x(), m_itemWidth, m_items.size(), m_hover))
        update();
}

void UIHomePageOptionControl::enterEvent(QEvent*)
{
}

void UIHomePageOptionControl::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    // -1 equals no index in paintEvent, so the next painting shows the items in their resting
    // colour.
    m_hover = -1;
    update();
}

void UIHomePageOptionControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background(m_backgroundColor);
    const QColor red(QStringLiteral("#c62f2f"));
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), background);
    painter.setFont(stripFont(17));
    // The red line covers y 37 to 39. The heading's background filled next is 37 high, from 0 to
    // 36, and so leaves the line standing.
    painter.fillRect(QRect(10, 37, 80, 3), red);
    painter.fillRect(QRect(0, 0, m_itemWidth, 37), background);
    painter.setPen(red);
    painter.drawText(QRect(0, 0, m_itemWidth, 37), Qt::AlignCenter, tr("待上课程"));
    for (int i = 0; i < m_items.size(); ++i) {
        // Column 0 belongs to the fixed heading, so item 0 is drawn one column further right,
        // starting at x = m_itemWidth.
        const int column = i + 1;
        if (i == m_hover) {
            const QRect cell(m_itemWidth * column, 0, m_itemWidth, 37);
            painter.fillRect(cell, background);
            painter.setPen(red);
            painter.drawText(cell, Qt::AlignCenter, m_items.at(i));
        } else {
            const QRect cell(m_itemWidth * column, 0, m_itemWidth, m_height);
            painter.fillRect(cell, background);
            painter.setPen(QColor(QStringLiteral("#337AB7")));
            painter.drawText(cell, Qt::AlignCenter, m_items.at(i));
        }
    }
}

// ---- Cards -------------------------------------------------------------------------

UIEquipmentInspection::UIEquipmentInspection(QWidget* parent)
    : UICustom(parent)
{
    setMinimumWidth(770);
    // The same height as the contact card, which stands beside it in the page's row.
    setFixedHeight(180);
    auto* title = makeLabel("titleLabel", tr("在线教室检测"), this);
    title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto* content = makeLabel("contentLabel", tr("检查一下电脑和网络，保障孩子正常上课"), this);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* button = makeButton("inspectionButton", tr("立即检测"), this);
    button->setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title, 0, Qt::AlignLeft);
    texts->addSpacing(0);
    texts->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(buttons);

    // The click is passed on as a signal; the card itself does not know what the check consists
    // of.
    connect(button, &QPushButton::clicked, this, &UIEquipmentInspection::sigInspection);
}

UIContactInfo::UIContactInfo(QWidget* parent)
    : UICustom(parent)
{
    // The page leaves a right margin of 280 beneath this card, worked out from its width of 250; a
    // change here needs one there.
    setFixedSize(250, 180);
    auto* title = makeLabel("titleLabel", tr("联系方式"), this);
    title->setGeometry(0, 0, 250, 40);
    title->setAlignment(Qt::AlignCenter);
    auto* picture = makeLabel("kefuLabel", QString(), this);
    picture->setGeometry(20, 55, 85, 120);
    // The path has to match the resource entry letter by letter. A path that is not found gives a
    // null pixmap and no error, just an empty label.
    picture->setPixmap(QPixmap(QStringLiteral(":/mianwindow_tutor/kefu")));
    makeLabel("contactLabel", tr("联系客服"), this)->setGeometry(105, 55, 60, 15);
    makeLabel("phoneLabel", tutorsettings::servicePhone(), this)->setGeometry(105, 80, 125, 15);
    makeLabel("timeLabel", tr("(早7:00到晚22:30)"), this)->setGeometry(105, 100, 125, 15);
    auto* button = makeButton("online_adviceButton", tr("在线咨询课程"), this);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(105, 130, 130, 35);
    connect(button, &QPushButton::clicked, this, &UIContactInfo::sigContact);
}

// ---- UIUnAppTimeTable ----------------------------------------------------------------

UIUnAppTimeTable::UIUnAppTimeTable(QWidget* parent)
    : QWidget(parent)
{
    // A plain QWidget does not paint its palette's window colour as a child unless this is
    // switched on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);
    setMinimumWidth(770);

    auto* title = makeLabel("titleLabel", tr("我的课表"), this);
    auto* button = makeButton("app_courseButton", tr("立即约课"), this);
    button->setCursor(Qt::PointingHandCursor);
    auto* picture = makeLabel("appCoursePicture", QString(), this);
    picture->setPixmap(QPixmap(QStringLiteral(":/mianwindow_tutor/app_course")));
    // Empty at first: whoever creates the widget has to call setNoCourses before the prompt says
    // anything.
    m_promptLabel = makeLabel("promptLabel", QString(), this);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->addLayout(top);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_promptLabel, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(button, &QPushButton::clicked, this, &UIUnAppTimeTable::sigAppCourse);
}

void UIUnAppTimeTable::setNoCourses(bool noCourses)
{
    // True stands for a load that worked and found no lessons, false for a load that failed.
    m_promptLabel->setText(noCourses ? tr("您暂时没有任何课程预约，立即去约课") : tr("获取课程失败，请稍后尝试刷新"));
}

QString UIUnAppTimeTable::prompt() const
{
    return m_promptLabel->text();
}

// ---- UITimeTableItem ---------------------------------------------------------------

UITimeTableItem::UITimeTableItem(const PersonalItemInf& lesson, QWidget* parent)
    : UICustom(parent)
    , m_lesson(lesson)
    , m_stage(lesson.stage)
    , m_subject(lesson.subject)
    , m_nickName(lesson.nick_name)
    , m_classInformation(lesson.class_information)
    , m_picture(lesson.picture)
    , m_form(lesson.status)
{
    const QDateTime start = localFromSeconds(lesson.s_time);
    const QDateTime end = localFromSeconds(lesson.e_time);
    // Gives "yyyy-MM-dd 19:00-19:30" for a half-hour lesson at seven in the evening. The date is
    // that of the start; an end past midnight shows just its hour and minute. The same text is
    // used again in the cancel question.
    m_timeRange = start.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + start.toString(QStringLiteral("hh"))
        + QLatin1Char(':') + start.toString(QStringLiteral("mm")) + QLatin1Char('-') + end.toString(QStringLiteral("hh"))
        + QLatin1Char(':') + end.toString(QStringLiteral("mm"));

    setFixedHeight(160);
    setMinimumWidth(770);

    m_dateLabel = makeLabel("dateLabel", m_timeRange, this);
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the stage text
    // would not be replaced by the subject.
    m_subjectLabel = makeLabel("subjectLabel", widgets::shownText(tr("【%1 %2】").arg(m_stage, m_subject)), this);

    auto* buttonLine = new QHBoxLayout;
    buttonLine->setContentsMargins(0, 0, 0, 0);
    // The buttons' lambdas capture this copy by value, because they run long after the
    // constructor's locals are gone.
    const QString id = m_lesson.lessonid;
    // Lesson information that exists can be viewed in each of the three states below. Where there
    // is none, a button for writing it appears, unless viewOnly is set, as it is for status 2.
    // Capturing by reference is fine here since the lambda is called only within this constructor.
    auto addInfoButton = [&](bool viewOnly) {
        if (!m_classInformation.isEmpty()) {
            m_viewButton = makeButton("view_classButton", tr("查看上课信息"), this);
            connect(m_viewButton, &QPushButton::clicked, this, [this, id] { emit sigViewCourse(id); });
            buttonLine->addWidget(m_viewButton);
        } else if (!viewOnly) {
            m_writeButton = makeButton("write_classButton", tr("填写上课信息"), this);
            connect(m_writeButton, &QPushButton::clicked, this, [this, id] { emit sigWriteCourse(id); });
            buttonLine->addWidget(m_writeButton);
        }
    };
    // The status alone decides the row's controls: 1 offers cancelling, 2 offers the classroom, 3
    // shows a label in place of a button. Any other value leaves the line without controls.
    if (m_form == 1) {
        m_cancelButton = makeButton("cancel_courseButton", tr("取消课程"), this);
        m_cancelButton->setCursor(Qt::PointingHandCursor);
        connect(m_cancelButton, &QPushButton::clicked, this, &UITimeTableItem::confirmCancel);
        buttonLine->addWidget(m_cancelButton);
        addInfoButton(false);
    } else if (m_form == 2) {
        m_classroomButton = makeButton("classroomButton", tr("进入教室 %1").arg(m_countdown), this);
        m_classroomButton->setCursor(Qt::PointingHandCursor);
        // The button stays grey and disabled until timerEvent has counted down to the end, so a
        // click cannot ask for the room before that.
        m_classroomButton->setEnabled(false);
        m_classroomButton->setStyleSheet(QStringLiteral("QPushButton{background-color: rgb(137, 137, 137);}"));
        connect(m_classroomButton, &QPushButton::clicked, this, [this, id] { emit sigEnterClassRoom(id); });
        m_countdownTimer = startTimer(tutorclock::secondMs(), Qt::CoarseTimer);
        if (m_classInformation.isEmpty())
            buttonLine->addWidget(m_classroomButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        else
            buttonLine->addWidget(m_classroomButton);
        addInfoButton(true);
    } else if (m_form == 3) {
        m_comeLabel = makeLabel("comeLabel", tr("老师正在赶来"), this);
        // The size of the buttons made by makeButton, so that the line keeps its height and
        // alignment whichever state it shows.
        m_comeLabel->setFixedSize(130, 35);
        m_comeLabel->setAlignment(Qt::AlignCenter);
        buttonLine->addWidget(m_comeLabel);
        addInfoButton(false);
    }
    buttonLine->addStretch();

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_dateLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    left->addWidget(m_subjectLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    left->addLayout(buttonLine);

    m_avatarLabel = makeLabel("avatarLabel", QString(), this);
    m_avatarLabel->setFixedSize(2 * m_avatarRadius, 2 * m_avatarRadius);
    m_nameLabel = makeLabel("nameLabel", widgets::shownText(m_nickName), this);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_avatarLabel);
    right->addWidget(m_nameLabel, 0, Qt::AlignHCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 15, 40, 15);
    layout->addLayout(left);
    layout->addStretch();
    layout->addLayout(right);

    setAvatar(QStringLiteral(":/mianwindow_tutor/teacher_head"));
    // Just the part before the "?" is kept: "/a/b.png?x=1" becomes "/a/b.png". A picture text
    // without a "?" counts as unusable, is cleared, and starts no timer.
    const int query = m_picture.indexOf(QLatin1Char('?'));
    if (!m_picture.isEmpty() && query >= 0) {
        // The picture goes through the log-in redirect, with the path on the main host as its target.
        const QString target = ServiceConfig::withScheme(ServiceConfig::mainWebHost(), "https") + m_picture.left(query);
        // Percent-encoding keeps the target whole as the value of the url parameter of the
        // redirect.
        m_picture = ServiceConfig::withScheme(ServiceConfig::loginRedirectHost(), "https") + QStringLiteral("/login/v/?url=")
            + QString::fromLatin1(QUrl::toPercentEncoding(target));
        // The fetch waits for three of the clock's seconds. A row replaced before then, as when
        // the student leafs quickly through the pages, sends no request, since its timer goes with
        // it.
        m_avatarTimer = startTimer(3 * tutorclock::secondMs(), Qt::CoarseTimer);
    } else {
        m_picture.clear();
    }
}

UITimeTableItem::~UITimeTableItem()
{
    // A picture still on its way must not report to a row that is gone.
    if (m_avatarReply) {
        // Must come before abort, which emits finished at once and would otherwise run
        // onAvatarReply on a row in the middle of its destruction.
        disconnect(m_avatarReply, nullptr, this, nullptr);
        m_avatarReply->abort();
        delete m_avatarReply;
    }
}

void UITimeTableItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_avatarTimer) {
        // Timers repeat, and the picture is to be fetched once.
        killTimer(m_avatarTimer);
        m_avatarTimer = -1;
        loadAvatar(m_picture);
        update();
    } else if (event->timerId() == m_countdownTimer) {
        // Counts down one step per tick. Starting from 3, the first two ticks show 2 and 1 and the
        // third enables the button, drops the number from its text and stops the timer.
        if (m_countdown == 1) {
            m_classroomButton->setStyleSheet(QStringLiteral("QPushButton{background-color: rgb(198, 37, 37);}"));
            m_classroomButton->setCursor(Qt::PointingHandCursor);
            m_classroomButton->setText(tr("进入教室"));
            m_classroomButton->setEnabled(true);
            m_countdown = 3;
            // Left running, the timer would begin another round from the restored count and write
            // numbers on a button that is already in use.
            killTimer(m_countdownTimer);
            m_countdownTimer = -1;
        } else {
            --m_countdown;
            m_classroomButton->setText(tr("进入教室 %1").arg(m_countdown));
        }
    }
}

void UITimeTableItem::confirmCancel()
{
    const QString text = QStringLiteral("确认取消%1 %2 的课程吗？").arg(m_nickName, m_timeRange);
    // 1 is taken as consent; with any other result nothing is emitted and the lesson stays booked.
    if (DialogMessage::showMessage(text, DialogMessage::OkButton | DialogMessage::CancelButton) == 1)
        emit sigCancelCourse(m_lesson.lessonid);
}

void UITimeTableItem::setAvatar(const QString& file)
{
    showAvatar(QPixmap(file));
}

void UITimeTableItem::showAvatar(const QPixmap& picture)
{
    if (picture.isNull()) {
        m_avatarLabel->setPixmap(QPixmap());
        return;
    }
    // The ratio is ignored so that the result fills the square exactly; a picture that is not
    // square is stretched to fit.
    const QPixmap scaled = picture.scaled(2 * m_avatarRadius, 2 * m_avatarRadius, Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
    m_avatarLabel->setPixmap(roundPixmap(scaled, m_avatarRadius));
}

void UITimeTableItem::loadAvatar(QString address)
{
    address.replace(QStringLiteral("https"), QStringLiteral("http"), Qt::CaseInsensitive);
    // Made on first need and owned by the row, so a row without a picture address never creates
    // one.
    if (!m_avatarManager)
        m_avatarManager = new QNetworkAccessManager(this);
    // Fetched without waiting here: the table may be rebuilt while the picture
    // is on its way, and then this row and its reply go together.
    QNetworkReply* reply = m_avatarManager->get(QNetworkRequest(QUrl(address)));
    // onAvatarReply and the destructor find the reply through this member, so it is set before
    // finished is connected.
    m_avatarReply = reply;
    limitReplySize(reply);
    connect(reply, &QNetworkReply::finished, this, &UITimeTableItem::onAvatarReply);
    // The reply is the timer's context: once it is deleted the lambda no longer runs, so it cannot
    // touch a dead pointer. If the reply is still running after ten seconds, abort makes it finish
    // with an error and onAvatarReply takes the failure path.
    QTimer::singleShot(kAvatarTimeoutMs, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

void UITimeTableItem::onAvatarReply()
{
    QNetworkReply* reply = m_avatarReply;
    // Cleared at once, so that the destructor does not abort and delete a reply that is already
    // due for deletion.
    m_avatarReply = nullptr;
    if (!reply)
        return;
    // A plain delete is not possible here, because the reply is still emitting the signal that
    // called this slot.
    reply->deleteLater();
    if (replyFailed(reply)) {
        LOG_INFO(L"avatar : download failed, code %d", static_cast<int>(reply->error()));
        showAvatar(QPixmap());
        return;
    }
    // Decoded and scaled to the circle off the GUI thread; the row may go meanwhile.
    const QByteArray bytes = reply->readAll();
    const outsidepicture::Shown circle{QSize(2 * m_avatarRadius, 2 * m_avatarRadius), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation};
    // The work passes a QImage along, which may be used in any thread. A QPixmap belongs to the
    // GUI thread, so it is made in the second lambda, which receives the finished picture.
    outsidepicture::later(
        this, [bytes, circle] { return outsidepicture::fromData(bytes, circle); },
        [this](QImage picture) { showAvatar(outsidepicture::toPixmap(std::move(picture))); });
}

// Cuts a picture to a circle by way of a one-bit mask: black bits are kept, white ones become
// transparent. A null picture comes back null.
QPixmap UITimeTableItem::roundPixmap(const QPixmap& picture, int radius)
{
    if (picture.isNull())
        return QPixmap();
    const QSize size(2 * radius, 2 * radius);
    QBitmap mask(size);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(0, 0, size.width(), size.height(), Qt::white);
    painter.setBrush(QColor(0, 0, 0));
    // The corner radius is larger than half the side, and Qt cuts it down to that half, which
    // turns the square into a circle. With a radius of 40 the mask is 80 by 80, and the circle is
    // 78 across with a rim of one pixel.
    painter.drawRoundedRect(1, 1, size.width() - 2, size.height() - 2, 2 * radius - 1, 2 * radius - 1);
    // The painter has to let go of the bitmap before it can be handed on as a mask.
    painter.end();
    QPixmap result = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setMask(mask);
    return result;
}

// ---- UIAppTimeTable ------------------------------------------------------------------

UIAppTimeTable::UIAppTimeTable(std::vector<PersonalItemInf> lessons, int* pageCount, int* currentPage,
                               QWidget* parent)
    : QWidget(parent)
    , m_lessons(std::move(lessons))
    , m_pageCount(qBound(0, pageCount ? *pageCount : 0, kMaxPageCount))
    , m_currentPage(qBound(1, currentPage ? *currentPage : 1, qMax(1, m_pageCount)))
{
    // The initialisers have brought the page count into 0 to 9999 and the current page into 1 to
    // that count: page 7 of 3 becomes 3, and with no pages it is 1. A null pointer counts as 0
    // pages and page 1. The page is bounded by the m_pageCount member, so that one has to be
    // declared before m_currentPage in the class.
    setMouseTracking(true);
    m_rowsLayout = new QVBoxLayout(this);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    // Of 60 lessons just the first 50 get a row; the copy in m_lessons still holds them all.
    const std::size_t rows = std::min<std::size_t>(m_lessons.size(), kMaxRows);
    for (std::size_t i = 0; i < rows; ++i) {
        // Made without a parent; addWidget below gives the row to this table, as the layout is
        // already installed on it.
        auto* row = new UITimeTableItem(m_lessons[i]);
        connect(row, &UITimeTableItem::sigEnterClassRoom, this, &UIAppTimeTable::on_item_enter_classroom);
        connect(row, &UITimeTableItem::sigCancelCourse, this, &UIAppTimeTable::on_item_cancel_course);
        connect(row, &UITimeTableItem::sigWriteCourse, this, &UIAppTimeTable::on_item_write_course);
        connect(row, &UITimeTableItem::sigViewCourse, this, &UIAppTimeTable::on_item_view_course);
        m_rowsLayout->addWidget(row);
    }
    m_rowsLayout->addStretch();
    m_rowsLayout->addSpacing(10);
    m_pageRow = new QHBoxLayout;
    m_pageRow->setContentsMargins(0, 0, 0, 0);
    // An empty label that holds the strip at the foot open. The page bar is painted on the table
    // itself, so a lesson row reaching down there would cover it.
    m_placeholder = new QLabel(this);
    m_placeholder->setFixedSize(35, 35);
    m_pageRow->addWidget(m_placeholder);
    m_pageRow->addStretch();
    m_rowsLayout->addLayout(m_pageRow);
}

// Passes the row's id on unchanged, as do the three slots after it. The table looks nothing up;
// its owner matches the id against its own list.
void UIAppTimeTable::on_item_enter_classroom(QString _lessonid)
{
    emit sigEnterClassRoom(_lessonid);
}

void UIAppTimeTable::on_item_cancel_course(QString _lessonid)
{
    emit sigCancelCourse(_lessonid);
}

void UIAppTimeTable::on_item_write_course(QString _lessonid)
{
    emit sigWriteCourse(_lessonid);
}

void UIAppTimeTable::on_item_view_course(QString _lessonid)
{
    emit sigViewCourse(_lessonid);
}

int UIAppTimeTable::shownPages() const
{
    return qMin(m_pageCount, kPageWindow);
}

// Puts the current page in the middle of the window and holds the window inside the page range.
// With 20 pages, page 10 gives 10 - 4 = 6, so 6 to 14 are shown. Page 2 would give -2 and is
// raised to 1, and page 19 would give 15 and is lowered to 12, so that nine buttons remain.
int UIAppTimeTable::firstShownPage() const
{
    return qBound(1, m_currentPage - kPageWindow / 2, qMax(1, m_pageCount - shownPages() + 1));
}

// Translates a button's position into what it stands for. With 20 pages and page 10 current, slot
// 1 is page 6, slot 9 is page 14, slot 0 gives 0 for the back arrow and slot 10 gives 21 for the
// forward arrow. Without pages there are just slots 0 and 1, the two arrows.
int UIAppTimeTable::pageAtSlot(int slot) const
{
    if (slot <= 0)
        return 0;
    if (slot > shownPages())
        return m_pageCount + 1;
    return firstShownPage() + slot - 1;
}

// Computed from the width at each call, so a resize needs no handling. Painting, pressing and
// hovering all use this value; a change in just one of them would shift the clickable areas away
// from the drawn buttons.
int UIAppTimeTable::barLeft() const
{
    const int shown = shownPages();
    return (width() - (shown + 2) * m_buttonWidth - shown * m_gap) / 2;
}

int UIAppTimeTable::barTop() const
{
    return height() - m_gap - m_buttonHeight;
}

bool UIAppTimeTable::inBar(const QPoint& pos) const
{
    const int x0 = barLeft();
    // The strict comparison with x0 keeps the offset from the bar's left edge above zero, so the
    // divisions that follow give slot 0 or more.
    return x0 < pos.x() && pos.x() < width() - x0 && pos.y() < height() && pos.y() > barTop();
}

// The reverse of pageAtSlot: takes a page number, 0 or the page count plus one, and gives the
// middle of its button. A page outside the window has no button and yields (-1, -1). With pages 6
// to 14 of 20 on show, page 3 leads to slot -2, which pageAtSlot answers with 0 and not 3, so it
// is turned down.
QPoint UIAppTimeTable::pageButtonCenter(int k) const
{
    int slot = 0;
    if (k == m_pageCount + 1)
        slot = shownPages() + 1;
    else if (k >= 1 && k <= m_pageCount && pageAtSlot(k - firstShownPage() + 1) == k)
        slot = k - firstShownPage() + 1;
    else if (k != 0)
        return QPoint(-1, -1);
    return QPoint(barLeft() + (m_buttonWidth + m_gap) * slot + m_buttonWidth / 2, barTop() + m_buttonHeight / 2);
}

void UIAppTimeTable::mousePressEvent(QMouseEvent* event)
{
    if (!inBar(event->pos()))
        return;
    // Each slot spans a button and the gap to its right, so a press in that gap counts for the
    // button on its left.
    const int k = pageAtSlot((event->pos().x() - barLeft()) / (m_buttonWidth + m_gap));
    if (k == 0) {
        // The arrows announce the neighbouring page and leave m_currentPage alone. On the first
        // page the back arrow does nothing, nor does the forward arrow on the last.
        if (m_currentPage > 1)
            emit sigCurrentItemChanged(m_currentPage - 1);
    } else if (k == m_pageCount + 1) {
        if (m_currentPage < m_pageCount)
            emit sigCurrentItemChanged(m_currentPage + 1);
    } else {
        m_currentPage = k;
        // Sent for the current page's number as well, which makes the owner load that page again.
        emit sigCurrentItemChanged(k);
    }
    // By now the signal may have led UIHomePage to remove this table. Reading the member still
    // works because emptyRow puts the deletion off to the event loop; an immediate delete there
    // would break this line.
    qDebug().noquote() << QStringLiteral("mouse_press : ") << m_currentPage;
}

void UIAppTimeTable::mouseReleaseEvent(QMouseEvent*)
{
}

void UIAppTimeTable::mouseMoveEvent(QMouseEvent* event)
{
    if (inBar(event->pos())) {
        // Stores the slot and not the page number, the same division as in mousePressEvent, so the
        // button that lights up is the one a press would hit.
        m_hover = (event->pos().x() - barLeft()) / (m_buttonWidth + m_gap);
        setCursor(Qt::PointingHandCursor);
    } else {
        m_hover = -1;
        setCursor(Qt::ArrowCursor);
    }
    update();
}

void UIAppTimeTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(QStringLiteral("#EEEEEE")));
    painter.setFont(stripFont(14));
    const int x0 = barLeft();
    const int y0 = barTop();
    // m_hover is a button position in the bar; k is what that button stands for.
    for (int slot = 0; slot <= shownPages() + 1; ++slot) {
        const int k = pageAtSlot(slot);
        const QRect button(x0 + (m_buttonWidth + m_gap) * slot, y0, m_buttonWidth, m_buttonHeight);
        painter.setPen(Qt::NoPen);
        // For the arrows k lies just outside the page range. They get a picture in place of a
        // number and skip the rest of the loop body.
        if (k == 0 || k == m_pageCount + 1) {
            painter.setBrush(slot == m_hover ? QColor(248, 248, 248) : QColor(QStringLiteral("#FFFFFF")));
            painter.drawRoundedRect(button, 3, 3);
            const QPixmap arrow(k == 0 ? QStringLiteral(":/mianwindow_tutor/pre_page")
                                       : QStringLiteral(":/mianwindow_tutor/next_page"));
            QRect target(0, 0, 9, 17);
            // The arrow keeps its 9 by 17 size and is centred, whatever the size of the button.
            target.moveCenter(button.center());
            painter.drawPixmap(target, arrow);
            continue;
        }
        QColor fill(QStringLiteral("#FFFFFF"));
        QColor text(QStringLiteral("#444444"));
        // Tested before the hover, so the current page keeps its own red while the pointer is over
        // it.
        if (k == m_currentPage) {
            fill = QColor(QStringLiteral("#c62f2f"));
            text = Qt::white;
        } else if (slot == m_hover) {
            fill = QColor(QStringLiteral("#ce3d3a"));
            text = Qt::white;
        }
        painter.setBrush(fill);
        painter.drawRoundedRect(button, 3, 3);
        painter.setPen(text);
        painter.drawText(button, Qt::AlignCenter, QString::number(k));
    }
}
