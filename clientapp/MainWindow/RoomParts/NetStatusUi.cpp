/*
 * Shows microphone, speaker and camera state as icon-and-text rows under a close button. The
 * constructor builds every row before calling the two status setters, because they dereference the
 * labels and layouts. After that each setter works alone: it resets its hint row, picks a text,
 * passes the verdict to the shared icon helper and refits the window to its contents.
 */
#include "MainWindow/RoomParts/NetStatusUi.h"

#include "widgets/ScaledPixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kRowStyle = "QLabel{font: 13px 微软雅黑;}";
const char* const kCameraOkStyle = "QLabel{font: 13px 微软雅黑;color:black;}";
const char* const kCameraOffStyle = "QLabel{font: 13px 微软雅黑;color:red;}";

QLabel* rowLabel(QWidget* parent)
{
    // 14 pixels is a line of the Windows UI font; the CJK font that stands
    // in for it here needs a little more, so the line may grow.
    auto* label = new QLabel(parent);
    label->setMinimumHeight(14);
    label->setStyleSheet(QString::fromUtf8(kRowStyle));
    return label;
}
} // namespace

NetStatusUi::NetStatusUi(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The qproperty entry makes the style engine call setBackgroundImage when the widget is
    // polished, so m_background is still null until then. It relies on the Q_PROPERTY name staying
    // background_image.
    setStyleSheet(QStringLiteral("NetStatusUi{qproperty-background_image: url(:/mianwindow_tutor/netStatusUi);}"));
    m_tick = QPixmap(QStringLiteral(":/mianwindow_tutor/tick"))
                 .scaled(14, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_alarm = QPixmap(QStringLiteral(":/mianwindow_tutor/alarm"))
                  .scaled(14, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(18, 10, 10, 22);

    auto* closeRow = new QHBoxLayout;
    m_close = new QPushButton(this);
    m_close->setFixedSize(10, 10);
    m_close->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/mianwindow_tutor/closeNetStatus);}"));
    // Closing only hides the popup, since WA_DeleteOnClose is not set; its state can still be
    // updated and it can be shown again.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addStretch();
    closeRow->addWidget(m_close);
    box->addLayout(closeRow);

    box->addLayout(iconRow(m_audioIcon, m_audioText));
    m_audioHintRow = hintRow(m_audioHint);
    box->addLayout(m_audioHintRow);
    m_cameraRow = iconRow(m_cameraIcon, m_cameraText);
    m_cameraRow->setContentsMargins(0, 16, 0, 0);
    box->addLayout(m_cameraRow);
    m_cameraHintRow = hintRow(m_cameraHint);
    box->addLayout(m_cameraHintRow);

    setAudioStatus(false, false);
    netCameraTipFlag(true);
}

// Fills the caller's two pointers through references. The returned row has no parent until
// addLayout takes it over.
QHBoxLayout* NetStatusUi::iconRow(QLabel*& icon, QLabel*& text)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    icon = new QLabel(this);
    icon->setFixedSize(14, 14);
    text = rowLabel(this);
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(text);
    return row;
}

QHBoxLayout* NetStatusUi::hintRow(QLabel*& hint)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    hint = rowLabel(this);
    hint->hide();
    // 22 is the 14 pixel icon plus the 8 pixel gap of iconRow, so a hint starts exactly below the
    // status text.
    row->addSpacing(22);
    row->addWidget(hint);
    return row;
}

// Any icon other than m_audioIcon counts as the camera's, so a third icon row would need its own
// flag here.
void NetStatusUi::setIcon(QLabel* icon, bool tick)
{
    icon->setPixmap(tick ? m_tick : m_alarm);
    (icon == m_audioIcon ? m_audioTick : m_cameraTick) = tick;
}

void NetStatusUi::setBackgroundImage(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

void NetStatusUi::netCameraTipFlag(bool cameraFlag)
{
    m_cameraHint->hide();
    m_cameraHintRow->setContentsMargins(0, 0, 0, 0);
    if (cameraFlag) {
        m_cameraText->setText(QStringLiteral("摄像头正常"));
        m_cameraText->setStyleSheet(QString::fromUtf8(kCameraOkStyle));
    } else {
        m_cameraText->setText(QStringLiteral("摄像头未开启"));
        m_cameraText->setStyleSheet(QString::fromUtf8(kCameraOffStyle));
        m_cameraHintRow->setContentsMargins(0, 10, 0, 0);
    }
    setIcon(m_cameraIcon, cameraFlag);
    adjustSize();
}

// Only "speaker off, microphone on" shows the hint: (true, false) gives the red text and the hint,
// while (true, true) names both as muted without it.
void NetStatusUi::setAudioStatus(bool speakerOff, bool micOff)
{
    // Undoes the speaker-only state first, so its hint and 10 pixel gap cannot linger in another
    // state.
    m_audioHint->hide();
    m_audioHintRow->setContentsMargins(0, 0, 0, 0);
    if (!speakerOff && !micOff) {
        m_audioText->setText(QStringLiteral("麦克风和扬声器正常"));
    } else if (!speakerOff) {
        m_audioText->setText(QStringLiteral("麦克风静音"));
    } else if (micOff) {
        m_audioText->setText(QStringLiteral("麦克风和扬声器都静音"));
    } else {
        m_audioText->setText(QStringLiteral("<font color=\"#FF0000\">扬声器静音</font>"));
        m_audioHint->setText(QStringLiteral("检测到电脑声音已关闭,<font color=\"#000000\">开启电脑声音。</font>"));
        m_audioHint->show();
        m_audioHintRow->setContentsMargins(0, 10, 0, 0);
    }
    setIcon(m_audioIcon, !speakerOff && !micOff);
    // The hint and the text lengths change the size needed, and a top-level window does not shrink
    // to its layout by itself.
    adjustSize();
}

void NetStatusUi::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), m_background);
}
