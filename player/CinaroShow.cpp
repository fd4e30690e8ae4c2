/*
 * Runs the player window: a video label above a control bar, with a media control drawing into the
 * label. An address must be set before startPlay, which creates the label and the control. From
 * then on m_progressTimer drives the window: each tick reads time and length, updates the slider
 * and the text, and notices the end. Switching the definition opens another stream, remembers the
 * old position and polls faster until playback is back at that spot. The pause and seek flags are
 * globals in cinaro, and closeEvent takes the control and the label down again.
 */
#include "CinaroShow.h"

#include "PlayerState.h"
#include "ProgressSlider.h"
#include "SVLCControl.h"
#include "VLCControlBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The artwork lives in a static library, whose resource registration the linker would drop.
static void initPlayerResources()
{
    // The macro declares the resource function in the scope it is used in, so this helper has to
    // stay outside every namespace or linking fails.
    Q_INIT_RESOURCE(res_vlc);
}

namespace {

// Empty unless setControlFactory was called; startPlay then creates an SVLCControl.
CinaroShow::ControlFactory& controlFactory()
{
    static CinaroShow::ControlFactory factory;
    return factory;
}

} // namespace

CinaroShow::CinaroShow(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

CinaroShow::~CinaroShow() = default;

void CinaroShow::setControlFactory(ControlFactory factory)
{
    controlFactory() = std::move(factory);
}

void CinaroShow::initUi()
{
    initPlayerResources();

    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(255, 255, 255, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    resize(800, 480);
    setWindowIcon(QIcon(QStringLiteral(":/res_vlc/main_logo")));
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setMinimumSize(516, 434);

    m_controlBar = new VLCControlBar;

    m_loading = new QMovie(QStringLiteral(":/res_vlc/loading"), QByteArray(), this);
    m_loading->setScaledSize(QSize(100, 40));
    m_loading->start();

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_controlBar);
    m_layout->setContentsMargins(0, 0, 0, 5);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Half of the 800 by 480 set above: a 1920 by 1040 area puts the window at (560, 280).
        move(area.width() / 2 - 400, area.height() / 2 - 240);
    }

    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &CinaroShow::update_label_schedule);

    connect(m_controlBar, &VLCControlBar::btn_start_sig, this, &CinaroShow::start_btn_control);
    connect(m_controlBar, &VLCControlBar::volume_value_sig, this, &CinaroShow::set_volume);
    connect(m_controlBar, &VLCControlBar::btn_max_full_screen_sig, this, &CinaroShow::full_screen_slot);
    connect(m_controlBar, &VLCControlBar::sig_current_url_switch, this, &CinaroShow::playCurrentVideo);
    connect(m_controlBar, &VLCControlBar::sigSliderMoveProgress, this, &CinaroShow::on_slicermove_progress);
}

// Whole seconds, rounded down, with the seconds padded: 125400 ms becomes "2:05".
QString CinaroShow::timeText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg((s % 3600) / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void CinaroShow::setTitle(const QString& title)
{
    m_title = title;
    setWindowTitle(title);
}

// A single address leaves nothing to choose, so the definition button goes.
void CinaroShow::setUrl(const QString& url)
{
    m_currentUrl = url;
    m_controlBar->definitionButton()->hide();
}

void CinaroShow::setUrlList(VideoUrlList& list)
{
    m_currentUrl = list.url_current;
    m_list = list;
    m_controlBar->setDefinitionIndex(m_definitionIndex);
    // The bar gets the window's own copy, since the caller's list may be a local that soon goes
    // away.
    m_controlBar->setUrlList(m_list);
}

bool CinaroShow::startPlay()
{
    // Without an address no control is created, which is why the other methods test m_control for
    // null.
    if (m_currentUrl.isEmpty())
        return false;

    m_savedPosition = 0;
    m_seekPending = false;

    m_videoLabel = new QLabel;
    m_videoLabel->setAlignment(Qt::AlignCenter);
    m_videoLabel->setMovie(m_loading);
    m_videoLabel->setStyleSheet(QStringLiteral("QLabel{ border-image: url(:/res_vlc/camera_bk_big);}"));
    // Index 0 places the picture above the control bar, which has been in the layout since initUi.
    m_layout->insertWidget(0, m_videoLabel);

    m_control = controlFactory() ? controlFactory()(m_videoLabel, this) : new SVLCControl(m_videoLabel, this);
    m_control->openUrl(m_currentUrl);
    m_control->play();

    m_controlBar->showPauseIcon();
    cinaro::g_paused = false;
    m_controlBar->definitionButton()->setEnabled(true);
    m_controlBar->loadVolume(55);
    m_controlBar->progressSlider()->setValue(0);

    m_progressTimer->start(1000);
    return true;
}

// While the user holds the slider, polled values are dropped, or each tick would pull the handle
// away from the mouse.
void CinaroShow::setProgressValue(int value)
{
    ProgressSlider* slider = m_controlBar->progressSlider();
    if (slider->isPressed() || slider->isSliderDown())
        return;
    slider->setValue(value);
}

// One tick of the timer. A pending restore is handled first, then a seek on its way, and only then
// the normal display and the check for the end.
void CinaroShow::update_label_schedule()
{
    qint64 t = m_control ? m_control->getTime() : 0;
    const qint64 length = m_control ? m_control->getLength() : 0;
    // Keeps the percentage at 100 or below. A length still reported as 0 also turns t into 0,
    // which the branches below treat as not running yet.
    if (t >= length)
        t = length;
    // Kept for playCurrentVideo and onEndPlaying, which need the last polled values rather than
    // fresh ones.
    m_position = t;
    m_length = length;

    // A time other than 0 shows that the new stream runs and can take the seek. With 60000 saved
    // and t at 40, the seek goes out and the fast timer keeps running until the position arrives.
    if (m_seekPending && t != 0) {
        if (t < m_savedPosition) {
            m_control->setTime(m_savedPosition);
            cinaro::g_seekIssued = true;
            m_seekPending = false;
            return;
        }
        // The new stream already stands at or past the saved spot: nothing to restore.
        m_seekPending = false;
        m_savedPosition = 0;
        m_progressTimer->start(1000);
    }

    // A seek lands on a key frame, rarely on the exact millisecond: arriving at or
    // past the saved spot ends the restore, or the fast polling would never stop.
    if (cinaro::g_seekIssued && t != 0 && t >= m_savedPosition) {
        if (length != 0) {
            // Shows the saved spot rather than the slightly later t: 60000 of 200000 ms gives 30.
            setProgressValue(static_cast<int>(m_savedPosition * 100 / length));
            m_controlBar->timeLabel()->setText(
                QStringLiteral("%1/%2").arg(m_savedPositionText, m_savedLengthText));
            m_savedPosition = 0;
            cinaro::g_seekIssued = false;
            m_progressTimer->start(1000);
        }
        return;
    }

    // Time 0 with a known length means the stream is about to start. With both at 0 the tick goes
    // on to the end check, so a stream that never reports a length can still be found ended.
    if (t == 0) {
        if (length != 0)
            return;
    } else {
        coverLabelWithVideo();
        m_positionText = timeText(t);
        if (length != 0) {
            m_lengthText = timeText(length);
            setProgressValue(static_cast<int>(t * 100 / length));
            m_controlBar->timeLabel()->setText(QStringLiteral("%1/%2").arg(m_positionText, m_lengthText));
        }
    }

    if (m_control && m_control->isEnded())
        onEndPlaying();
}

// The label's updatesEnabled state doubles as the "already covered" mark, so the work is done once
// per label although every running tick calls this.
void CinaroShow::coverLabelWithVideo()
{
    // libvlc's X11 outputs draw straight into the label's window; once pictures
    // come, the label's own painting (loading animation, background) would
    // scribble over them. Until then the loading picture stays, also for a
    // stream that never plays.
    if (m_videoLabel && m_videoLabel->updatesEnabled()) {
        m_loading->setPaused(true);
        m_videoLabel->setUpdatesEnabled(false);
    }
}

void CinaroShow::onEndPlaying()
{
    // Stopped first, or the following ticks would find the stream ended again and repeat all this.
    m_progressTimer->stop();
    // Rounded up because the last poll usually falls short of the end: 199100 of 200000 ms shows
    // 100, where whole-number division would leave 99.
    if (m_length != 0)
        setProgressValue(static_cast<int>(std::ceil(m_position * 100.0 / m_length)));
    m_controlBar->definitionButton()->setEnabled(false);
    m_controlBar->showPlayIcon();
    cinaro::g_paused = true;
}

// True plays and false pauses; polling runs only while playing. Playing also enables the
// definition button again, which onEndPlaying had disabled.
void CinaroShow::start_btn_control(bool check)
{
    if (!m_control)
        return;
    if (check) {
        m_progressTimer->start(1000);
        m_control->play();
        m_controlBar->definitionButton()->setEnabled(true);
    } else {
        m_progressTimer->stop();
        m_control->pause();
    }
}

void CinaroShow::playCurrentVideo(int iFlag, VideoUrlList& list)
{
    if (!m_control)
        return;
    m_definitionIndex = iFlag;
    m_controlBar->setDefinitionIndex(iFlag);
    m_controlBar->setUrlList(list);

    m_control->openUrl(list.url_current);

    // m_position still belongs to the old stream, since only a timer tick changes it. The texts
    // are saved too, because ticks of the new stream overwrite them. A saved 0 needs no seek: the
    // first running tick drops the restore.
    m_savedPosition = m_position;
    m_savedPositionText = m_positionText;
    m_savedLengthText = m_lengthText;
    m_seekPending = true;
    // Forgets a seek from an earlier switch that has not arrived yet; otherwise it could end this
    // restore too early.
    cinaro::g_seekIssued = false;

    m_control->play();
    // A fresh player starts at libvlc's default volume; the user's choice must carry over.
    m_control->setVolume(m_controlBar->volumeSlider()->value());
    m_controlBar->showPauseIcon();
    cinaro::g_paused = false;
    // Polls every 20 ms so the jump comes soon after the new stream starts; update_label_schedule
    // returns to one second once the restore is over.
    m_progressTimer->start(20);
}

// The slider counts in percent, the control in fractions: 25 becomes 0.25.
void CinaroShow::on_slicermove_progress(int value)
{
    if (m_control)
        m_control->setPosition(static_cast<float>(value / 100.0));
}

void CinaroShow::set_volume(int vol)
{
    if (m_control)
        m_control->setVolume(vol);
}

void CinaroShow::full_screen_slot()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void CinaroShow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        // Returning without the base class leaves the event accepted, so these keys go no further;
        // Escape does not leave full screen.
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CinaroShow::closeEvent(QCloseEvent* event)
{
    // Stopped before anything is deleted, so no further tick polls a stream that is being closed.
    m_progressTimer->stop();
    m_controlBar->timeLabel()->setText(QStringLiteral("---/----"));
    m_controlBar->saveVolume();
    if (m_control) {
        SVLCControl* control = m_control;
        // Cleared before the delete, so a slot called meanwhile sees null instead of a
        // half-destroyed control.
        m_control = nullptr;
        control->setParent(nullptr);
        delete control;
    }
    // Only after the control, which was given this label to draw into.
    if (m_videoLabel) {
        QLabel* label = m_videoLabel;
        m_videoLabel = nullptr;
        m_layout->removeWidget(label);
        label->setParent(nullptr);
        delete label;
    }
    // Sent once the control and the label are gone, so receivers find playback fully ended.
    emit sigCloseVlc();
    QWidget::closeEvent(event);
}
