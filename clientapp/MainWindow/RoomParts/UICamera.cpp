/*
 * Lays out the room's side column: the teacher's video, a tab strip, a scrolled queue and the
 * student's own video. Public calls are handed on to the player, pusher or queue widgets, and the
 * signals of the first two choose which page of their stack is visible. The tab strip is no
 * widget; it is painted and hit-tested here from the same height and width constants. The name
 * captions are windows of their own, so they must be placed, hidden and raised along with the
 * room, and m_overlaysWanted remembers whether they should be up.
 */
#include "MainWindow/RoomParts/UICamera.h"

#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"
#include "MainWindow/RoomParts/SelectedDevices.h"
#include "MainWindow/RoomParts/UIWatchQueue.h"
#include "MainWindow/RoomParts/VideoStack.h"
#include "launch/QuestionPage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char* const kScrollBarStyle =
    "QScrollBar:vertical{background:#FFFFFF;padding-top:5px;padding-bottom:5px;padding-left:1px;"
    "padding-right:1px;border-left:1px solid #d7d7d7;}"
    "QScrollBar::handle:vertical{background:#dbdbdb;border-radius:2px;min-height:80px;}"
    "QScrollBar::handle:vertical:hover{background:#d0d0d0;}"
    "QScrollBar::add-line:vertical{background:url(:/images/resource/images/checkout/down.png) center no-repeat;}"
    "QScrollBar::sub-line:vertical{background:url(:/images/resource/images/checkout/up.png) center no-repeat;}";

const QColor kSelected("#c62f2f");
const QColor kUnselected("#444444");

} // namespace

UICamera::UICamera(QWidget* parent)
    : QWidget(parent)
{
    // Comes before the pages are built, so the device names are already filled in when the player
    // and pusher are created.
    roomparts::loadSelectedDevices();
    setFixedWidth(260);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over the tabs.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    buildPlayerStack();
    buildQueues();
    buildOwnStack();

    auto* listBox = new QVBoxLayout;
    // The top margin keeps the list off the strip that paintEvent draws between the video and the
    // queue.
    listBox->setContentsMargins(0, tabHeight + 1, 0, 0);
    listBox->addWidget(m_scroll);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_playerStack);
    box->addLayout(listBox);
    box->addWidget(m_ownStack);

    m_teacherCaption = new UISuperChild(window());
    m_studentCaption = new UISuperChild(window());
    // window() is taken once, here: the panel must already sit in its final window, or the
    // captions and this filter belong to the wrong one.
    window()->installEventFilter(this);
}

// The captions are children of the window, not of the panel, so they would outlive it. The guarded
// pointers are null if the window deleted them first, and deleting null does nothing.
UICamera::~UICamera()
{
    delete m_teacherCaption.data();
    delete m_studentCaption.data();
}

void UICamera::buildPlayerStack()
{
    m_playerPage = new UIRenderAreaPlay;
    m_playerStack = new VideoStack(
        m_playerPage, QStringLiteral("QStackedWidget{border-image: url(:/mainwindow/camera_bk_small);}"), this);
    m_playerStack->setFixedSize(260, videoHeight);
    // Start of loading, start of playing and stop each select a page of the stack: loading,
    // picture and reload.
    connect(m_playerPage, &UIRenderAreaPlay::sigStartLoad, this, &UICamera::startLoading);
    connect(m_playerPage, &UIRenderAreaPlay::sigStartPlay, this, &UICamera::stopLoading);
    connect(m_playerPage, &UIRenderAreaPlay::sigStopPlay, this, &UICamera::on_stop_play);
    // The panel keeps no address of the tutor's stream: the room's next
    // room-information reply starts it again.
    connect(m_playerStack->reloadButton(), &QPushButton::clicked, this, &UICamera::startLoading);
}

void UICamera::buildQueues()
{
    m_micQueue = new UIMicQueue(this);
    m_watchQueue = new UIWatchQueue(this);
    m_queueStack = new QStackedWidget(this);
    // The order of adding is the tab number: index 0 is the microphone queue, 1 the watch queue.
    // selectTab and the names in paintEvent depend on it.
    m_queueStack->addWidget(m_micQueue);
    m_queueStack->addWidget(m_watchQueue);
    connect(m_micQueue, &UIMicQueue::sigCloseMic, this, &UICamera::sigCloseMic);
    connect(m_micQueue, &UIMicQueue::sigCancelMic, this, &UICamera::sigCancelMic);
    // openQuestionPage is a free function; naming the panel as context ends the connection when
    // the panel goes.
    connect(m_micQueue, &UIMicQueue::sigViewQuestion, this, &launch::openQuestionPage);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    m_scroll->setWidget(m_queueStack);
}

void UICamera::buildOwnStack()
{
    m_ownStack = new QStackedWidget(this);
    m_ownStack->setFixedSize(260, videoHeight);
    m_pusherPage = new UIRenderAreaPush(m_ownStack);
    connect(m_pusherPage, &UIRenderAreaPush::sigPushStatus, this, &UICamera::on_push_status);
    connect(m_pusherPage, &UIRenderAreaPush::sigLabelAndBtn, this, &UICamera::sigLabelAndBtn);
    connect(m_pusherPage, &UIRenderAreaPush::sigCameraFlag, this, &UICamera::sigCameraFlag);
    m_voiceOnlyPage = new QLabel(m_ownStack);
    m_voiceOnlyPage->setStyleSheet(QStringLiteral("QLabel{border-image: url(:/mianwindow_tutor/camera_audio_bk);}"));
    // The first page added becomes the current one, so the pusher page shows until a push status
    // asks for the voice-only page.
    m_ownStack->addWidget(m_pusherPage);
    m_ownStack->addWidget(m_voiceOnlyPage);
}

QWidget* UICamera::loadingPage() const
{
    return m_playerStack->loadingPage();
}

QWidget* UICamera::reloadPage() const
{
    return m_playerStack->reloadPage();
}

QPushButton* UICamera::reloadButton() const
{
    return m_playerStack->reloadButton();
}

// ---- Captions --------------------------------------------------------------

// A window manager keeps a caption above the room only when it knows the
// room already when the caption comes: a caption shown before the room's own
// window is one of its own, and the room goes over it at the room's next
// raise (when the picture chooser or preview closes, at a click). So the
// captions come only once the room's window is on screen.
void UICamera::placeOverlays()
{
    // Records the wish even when the captions cannot be shown yet; the filter on the window's show
    // event fulfils it later.
    m_overlaysWanted = true;
    // Exposed lags behind a hide: visible tells that at once.
    const QWindow* room = window()->windowHandle();
    placeCaptions(window()->isVisible() && room && room->isExposed());
}

void UICamera::placeCaptions(bool show)
{
    placeCaption(m_teacherCaption, m_playerStack, show);
    placeCaption(m_studentCaption, m_ownStack, show);
}

// Screen coordinates: the caption is a window of its own.
void UICamera::placeCaption(UISuperChild* caption, QWidget* video, bool show)
{
    if (!caption)
        return;
    // The position is updated even when the caption is not to be shown, so it is already right
    // when it appears.
    caption->setGeometry(QRect(video->mapToGlobal(QPoint(0, 0)), QSize(110, 25)));
    if (show) {
        caption->show();
        caption->raise();
    }
}

void UICamera::hideOverlays()
{
    // Cleared as well as hiding, so that a deferred show still waiting in the event loop finds the
    // wish withdrawn.
    m_overlaysWanted = false;
    for (UISuperChild* caption : {m_teacherCaption.data(), m_studentCaption.data()})
        if (caption)
            caption->hide();
}

// Where no window manager keeps them above the room, anything that raised
// the room (another program, a task bar) has covered them: they come up
// again when the room is back with the student, active or no longer blocked
// by a modal window (the picture chooser).
void UICamera::raiseOverlays()
{
    for (UISuperChild* caption : {m_teacherCaption.data(), m_studentCaption.data()})
        if (caption && caption->isVisible())
            caption->raise();
}

// Watches the room's window for the moments when the captions must come up or be raised. It takes
// no event away from the window, since the base class returns false.
bool UICamera::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        // The show event comes before the window's own mapping: the captions follow it.
        if (event->type() == QEvent::Show && m_overlaysWanted)
            QTimer::singleShot(0, this, [this] {
                // Checked again because the captions or the room may have been hidden between the
                // show event and this call. The timer has the panel as context, so it does not
                // fire after the panel's destruction.
                if (m_overlaysWanted && window()->isVisible())
                    placeCaptions(true);
            });
        else if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowUnblocked)
            raiseOverlays();
    }
    return QWidget::eventFilter(watched, event);
}

void UICamera::setTeacherName(const QString& name)
{
    // The name is not stored: if the caption is gone, the call has no effect. "王" becomes "王老师".
    if (m_teacherCaption)
        m_teacherCaption->setText(name + QStringLiteral("老师"));
}

void UICamera::setStudentName(const QString& name)
{
    if (m_studentCaption)
        m_studentCaption->setText(name + QStringLiteral("同学"));
}

void UICamera::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The student's video sits at the bottom of the column, so a change in height moves it, and
    // its caption does not follow by itself.
    if (m_overlaysWanted)
        placeOverlays();
}

// ---- Live layer ------------------------------------------------------------

void UICamera::playTeacher(const QString& url)
{
    m_playerPage->startPlay(url);
}

void UICamera::setCameraOn(bool on)
{
    // Kept here as well as in the pusher, because on_push_status needs it to choose the page.
    m_cameraFlag = on;
    m_pusherPage->setCameraOn(on);
}

void UICamera::startPush(const QString& url)
{
    m_pusherPage->startPush(url);
}

void UICamera::stopPush()
{
    // Leaves the voice-only page directly, without waiting for a stop status to do it.
    m_ownStack->setCurrentWidget(m_pusherPage);
    m_pusherPage->stopPush();
}

void UICamera::stopVideo()
{
    // Takes the player stack off a loading or reload page before both streams are stopped.
    m_playerStack->setCurrentWidget(m_playerPage);
    stopPush();
    m_playerPage->stopPlay(false);
}

void UICamera::setSpeakerVolume(int volume)
{
    m_playerPage->setSpeakerVolume(volume);
}

void UICamera::setMicVolume(int volume)
{
    m_pusherPage->setMicVolume(volume);
}

void UICamera::refreshDevices()
{
    m_playerPage->selectSpeaker();
    m_pusherPage->refreshDevices();
}

// ---- Pages -----------------------------------------------------------------

void UICamera::startLoading()
{
    m_playerStack->startLoading();
}

void UICamera::stopLoading()
{
    m_playerStack->stopLoading();
}

void UICamera::on_stop_play()
{
    m_playerStack->showReload();
}

// With the camera off, progress brings up the voice-only page, and a stop or an error brings back
// the pusher page; other statuses change nothing. With the camera on, the page is left alone. The
// status is passed on in every case, after the page has changed.
void UICamera::on_push_status(MsgType _type, QString _content)
{
    if (!m_cameraFlag) {
        if (_type == MsgProgress)
            m_ownStack->setCurrentWidget(m_voiceOnlyPage);
        else if (_type == MsgPushStopped || _type == MsgError)
            m_ownStack->setCurrentWidget(m_pusherPage);
    }
    emit sigPushStatus(_type, _content);
}

// ---- Queues ----------------------------------------------------------------

void UICamera::setMicQueue(const std::vector<MicQueueRow>& rows)
{
    m_micQueue->setRows(rows);
}

void UICamera::setWatchQueue(const std::vector<WatchElement>& elements)
{
    m_watchQueue->setRows(elements);
}

// ---- Tab strip ---------------------------------------------------------------

bool UICamera::onTabStrip(const QPoint& pos) const
{
    // Both bounds are exclusive: the pixel rows at videoHeight and at videoHeight + tabHeight do
    // not belong to the strip.
    return pos.y() > videoHeight && pos.y() < videoHeight + tabHeight;
}

// The tab is used directly as page index and as the painted selection, so it must be 0 or 1.
void UICamera::selectTab(int tab)
{
    m_tab = tab;
    m_queueStack->setCurrentIndex(tab);
    // Both queues share one scroll area, so the offset of the previous list would otherwise carry
    // over to the new one.
    m_scroll->verticalScrollBar()->setValue(0);
    update();
}

void UICamera::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(17);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    painter.setFont(font);
    painter.setPen(QPen(QColor("#EEEEEE"), 2));
    painter.drawLine(0, videoHeight + tabHeight, width(), videoHeight + tabHeight);
    const QString names[] = {QStringLiteral("视频模式"), QStringLiteral("在线学员")};
    for (int i = 0; i < 2; ++i) {
        const QRect tab(tabWidth * i, videoHeight, tabWidth, tabHeight);
        const bool selected = i == m_tab;
        // Set anew for each tab, since the separator and the underline leave a pen of another
        // colour and width.
        painter.setPen(selected ? kSelected : kUnselected);
        painter.drawText(tab, Qt::AlignCenter, names[i]);
        if (selected) {
            painter.setPen(QPen(kSelected, 4));
            painter.drawLine(tab.left(), videoHeight + tabHeight + 1, tab.right(), videoHeight + tabHeight + 1);
        }
    }
}

void UICamera::mousePressEvent(QMouseEvent* event)
{
    // The division gives the tab under the pointer: x = tabWidth - 1 gives 0, x = tabWidth gives
    // 1. The bound keeps a click at 2 * tabWidth or beyond on the last tab.
    if (onTabStrip(event->pos()))
        selectTab(qBound(0, event->pos().x() / tabWidth, 1));
    QWidget::mousePressEvent(event);
}

void UICamera::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(onTabStrip(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
    QWidget::mouseMoveEvent(event);
}

void UICamera::leaveEvent(QEvent* event)
{
    // A pointer that leaves the panel straight from the strip sends no further move event, so the
    // hand cursor has to be reset here.
    setCursor(Qt::ArrowCursor);
    update();
    QWidget::leaveEvent(event);
}
