/*
 * Builds the strip of controls and turns clicks and slider moves into signals for its owner. The
 * volume slider is the one source of the volume: the mute button and the stored setting both go
 * through it, and its valueChanged brings the icon, the button's state and volume_value_sig() up
 * to date. The start button works on the shared cinaro::g_paused. loadVolume() has to run before
 * saveVolume(), which writes nothing until then.
 */
#include "VLCControlBar.h"

#include "CinaroDefinition.h"
#include "PlayerState.h"
#include "ProgressSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

namespace {

// Worn only until the first showPauseIcon() or showPlayIcon(): setStyleSheet() replaces the whole
// sheet, so the hover colour given here goes with it.
const char* const kStartInitialStyle =
    "QPushButton{background-color: transparent;border-style: none;border-image: url(:/res_vlc/pause_normal);width: 24px;height: 24px;}"
    "QPushButton:hover{background-color: transparent;border-style: none;background-color:#708090 ;}";
const char* const kPauseStyle =
    "QPushButton{background-color: transparent;border-style: none;border-image:url(:/res_vlc/pause_normal);width: 24px;height: 24px;}"
    "QPushButton:hover{background-color: transparent;border-style: none;}";
const char* const kPlayStyle =
    "QPushButton{background-color: transparent;border-style: none;border-image:url(:/res_vlc/play_normal);width: 24px;height: 24px;}"
    "QPushButton:hover{background-color: transparent;border-style: none;}";
const char* const kSoundStyle =
    "QPushButton#btn_volume{background-color: transparent;border-style: none;border-image:url(:/res_vlc/sound_normal);}";
const char* const kMutedStyle =
    "QPushButton#btn_volume{background-color: transparent;border-style: none;border-image:url(:/res_vlc/sound_forbiden_normal);}";
const char* const kMaxStyle =
    "QPushButton#btn_max{background-color: transparent;border-style: none;border-image: url(:/res_vlc/enlarge_normal);width: 20px;height: 20px;}"
    "QPushButton#btn_max:hover{background-color: transparent;border-style: none;border-image:url(:/res_vlc/enlarge_hover);}";
const char* const kDefinitionStyle =
    "QPushButton#btn_definition{background-color: transparent;border-style: none;border-image:url(:/res_vlc/radio_btn_normal);width: 48px;height: 24px;}"
    "QPushButton#btn_definition:hover{background-color: transparent;border-style: none;border-image:url(:/res_vlc/radio_btn_hover);border-radius: 5px;}";
const char* const kProgressStyle =
    "QSlider::groove:horizontal {border: 0px solid #000000; } "
    "QSlider::sub-page:horizontal {border-image: url(:/res_vlc/red_line_radio_normal);border-radius: 0px;margin-top:8px;margin-bottom:8px;margin-left: 4px;}"
    "QSlider::add-page:horizontal {border-image: url(:/res_vlc/gray_line_radio_normal);border: 0px solid #777;border-radius: 2px;margin-top:8px;margin-bottom:8px;margin-right: 3px;}"
    "QSlider::handle:horizontal {border-image: url(:/res_vlc/dot_normal);width: 16px;height: 8px;border-radius: 7px;margin-top:2px;margin-bottom:2px;}";
const char* const kVolumeSliderStyle =
    "QSlider::groove:horizontal {border: 0px solid #000000; } "
    "QSlider::sub-page:horizontal {border-image: url(:/res_vlc/voice_red_line_normal);margin-top:8px;margin-bottom:8px;margin-left: 4px;}"
    "QSlider::add-page:horizontal {border-image: url(:/res_vlc/voice_gray_line_normal);border: 0px solid #777;border-radius: 2px;margin-top:8px;margin-bottom:8px;margin-right: 3px;}"
    "QSlider::handle:horizontal {border-image: url(:/res_vlc/dot_normal);width: 16px;height: 8px;border-radius: 7px;margin-top:2px;margin-bottom:2px;}";

// The slash makes a group: the ini file holds the key "volume" under [Vlc].
const char* const kVolumeKey = "Vlc/volume";

} // namespace

VLCControlBar::VLCControlBar(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

void VLCControlBar::initUi()
{
    setFixedHeight(30);

    m_btnStart = new QPushButton(this);
    m_btnStart->setObjectName(QStringLiteral("btn_start"));
    m_btnStart->setToolTip(QStringLiteral("开始"));

    m_timeLabel = new QLabel(QStringLiteral("---/----"), this);
    m_timeLabel->setObjectName(QStringLiteral("label_time"));

    m_sliderStep = new ProgressSlider(this);
    m_sliderStep->setObjectName(QStringLiteral("slider_step"));
    m_sliderStep->setOrientation(Qt::Horizontal);
    m_sliderStep->setRange(0, 100);
    // The grooves keep 8 px above and below; shorter sliders would show the handle alone.
    m_sliderStep->setMinimumHeight(20);

    m_btnVolume = new QPushButton(this);
    // The name is what the #btn_volume selector of kSoundStyle and kMutedStyle matches; renamed,
    // the button would lose its icon. The same holds for btn_max and btn_definition.
    m_btnVolume->setObjectName(QStringLiteral("btn_volume"));
    m_btnVolume->setToolTip(QStringLiteral("音量调节"));
    m_btnVolume->setFixedSize(24, 24);

    m_sliderVolume = new QSlider(this);
    m_sliderVolume->setObjectName(QStringLiteral("slider_volume"));
    m_sliderVolume->setOrientation(Qt::Horizontal);
    m_sliderVolume->setFixedWidth(80);
    m_sliderVolume->setRange(0, 100);
    m_sliderVolume->setMinimumHeight(20);

    m_btnMax = new QPushButton(this);
    m_btnMax->setObjectName(QStringLiteral("btn_max"));
    m_btnMax->setToolTip(QStringLiteral("全屏显示"));

    m_btnDefinition = new QPushButton(QStringLiteral("高清"), this);
    m_btnDefinition->setObjectName(QStringLiteral("btn_definition"));

    m_definition = new CinaroDefinition(this);
    // Stays out of sight until btn_definition_click() fills and shows it.
    m_definition->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->addWidget(m_btnStart);
    layout->addWidget(m_timeLabel);
    // The volume slider has a fixed width, so this one takes up the width left over when the
    // window grows.
    layout->addWidget(m_sliderStep, 0, Qt::AlignVCenter);
    layout->addWidget(m_btnVolume);
    layout->addWidget(m_sliderVolume, 0, Qt::AlignVCenter);
    layout->addWidget(m_btnDefinition);
    layout->addWidget(m_btnMax);
    layout->setContentsMargins(5, 0, 5, 0);

    for (QPushButton* b : {m_btnStart, m_btnMax, m_btnDefinition, m_btnVolume})
        b->setCursor(Qt::PointingHandCursor);

    connect(m_btnMax, &QPushButton::clicked, this, &VLCControlBar::btn_max_full_screen_sig);
    connect(m_btnStart, &QPushButton::clicked, this, &VLCControlBar::btn_start_click);
    connect(m_btnVolume, &QPushButton::clicked, this, &VLCControlBar::btn_volume_click);
    // valueChanged also fires for setValue() from code, not just for the user's drags. Muting,
    // restoring and loading rely on this to refresh the icon and report the volume.
    connect(m_sliderVolume, &QSlider::valueChanged, this, &VLCControlBar::slider_volume_value);
    connect(m_sliderStep, &ProgressSlider::sigProgress, this, &VLCControlBar::sigSliderMoveProgress);
    connect(m_btnDefinition, &QPushButton::clicked, this, &VLCControlBar::btn_definition_click);
    connect(m_definition, &CinaroDefinition::sig_switch_url, this, &VLCControlBar::onDefinitionSwitched);

    // Matches the button's first text and the initial m_definitionIndex of 2.
    m_definitionName = QStringLiteral("高清");
    applyStyles();
}

void VLCControlBar::applyStyles()
{
    m_btnStart->setStyleSheet(QLatin1String(kStartInitialStyle));
    m_btnVolume->setStyleSheet(QLatin1String(kSoundStyle));
    m_btnMax->setStyleSheet(QLatin1String(kMaxStyle));
    m_btnDefinition->setStyleSheet(QLatin1String(kDefinitionStyle));
    m_sliderStep->setStyleSheet(QLatin1String(kProgressStyle));
    m_sliderVolume->setStyleSheet(QLatin1String(kVolumeSliderStyle));
}

// The icon shows what the next click will do, so the pause icon belongs to a playing video.
// Neither this nor showPlayIcon() touches g_paused; a caller that changes one must keep the other
// in step.
void VLCControlBar::showPauseIcon()
{
    m_btnStart->setStyleSheet(QLatin1String(kPauseStyle));
    m_btnStart->setToolTip(QStringLiteral("暂停"));
}

void VLCControlBar::showPlayIcon()
{
    m_btnStart->setStyleSheet(QLatin1String(kPlayStyle));
    m_btnStart->setToolTip(QStringLiteral("播放"));
}

void VLCControlBar::btn_start_click()
{
    if (cinaro::g_paused) {
        showPauseIcon();
        // The flag flips only after the signal, so a directly connected slot still reads the old
        // g_paused, and a value it writes there is overwritten on return.
        emit btn_start_sig(true);
        cinaro::g_paused = false;
    } else {
        showPlayIcon();
        emit btn_start_sig(false);
        cinaro::g_paused = true;
    }
}

// Copies the slider into m_volume and picks the icon to match. True means audible; both volume
// slots branch on that.
bool VLCControlBar::updateVolumeIcon()
{
    m_volume = m_sliderVolume->value();
    if (m_volume <= 0) {
        m_btnVolume->setStyleSheet(QLatin1String(kMutedStyle));
        return false;
    }
    m_btnVolume->setStyleSheet(QLatin1String(kSoundStyle));
    return true;
}

// The argument goes unused because updateVolumeIcon() reads the slider itself. Any value above 0
// enables the button again and ends a mute made by it.
void VLCControlBar::slider_volume_value(int)
{
    if (updateVolumeIcon()) {
        m_btnVolume->setEnabled(true);
        m_mutedByButton = false;
    } else if (!m_mutedByButton) {
        // Dragged to silence: there is no earlier volume for the button to bring back.
        m_btnVolume->setEnabled(false);
    }
    emit volume_value_sig(m_volume);
}

// Toggles between silence and the remembered volume. From 60, the first click remembers 60 and
// moves the slider to 0; the second finds 0 and moves it back to 60.
void VLCControlBar::btn_volume_click()
{
    if (updateVolumeIcon()) {
        m_rememberedVolume = m_volume;
        // Must be set before setValue(0), which runs slider_volume_value() at once. Without the
        // flag that slot would take the 0 for a drag to silence and disable the button, leaving no
        // click to undo the mute.
        m_mutedByButton = true;
        m_sliderVolume->setValue(0);
        // The slider's own slot has already sent this 0, so receivers get it twice.
        emit volume_value_sig(0);
    } else {
        m_sliderVolume->setValue(m_rememberedVolume);
        emit volume_value_sig(m_rememberedVolume);
    }
}

// Takes the stored volume, or defaultVolume if none is stored.
void VLCControlBar::loadVolume(int defaultVolume)
{
    int volume = defaultVolume;
    {
        // The inner block closes the settings before the slider moves and its signals go out.
        QSettings settings(cinaro::configIniPath(), QSettings::IniFormat);
        const QString text = settings.value(QLatin1String(kVolumeKey)).toString();
        if (!text.isEmpty()) {
            // Text that is no number yields 0 and is treated as a stored silence.
            volume = text.toInt();
            // On a new bar the slider already stands at 0, so setValue(0) below would emit
            // nothing. The click's path paints the muted icon and sends the 0 instead.
            if (volume == 0)
                btn_volume_click();
        }
    }
    m_volumeLoaded = true;
    // The slider clamps to its range, so a stored 150 becomes 100.
    m_sliderVolume->setValue(volume);
}

// Stores what the slider shows: after a mute by the button that is 0, and the remembered volume is
// not kept for the next run.
void VLCControlBar::saveVolume()
{
    if (!m_volumeLoaded)
        return;
    QSettings settings(cinaro::configIniPath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(kVolumeKey), m_sliderVolume->value());
}

void VLCControlBar::btn_definition_click()
{
    // Handed over at each click, so the dialog starts from the latest index and addresses.
    m_definition->setUrlList(m_definitionIndex, m_list);
    m_definition->show();
}

// Renames the button before passing the choice on. Any index other than 1 or 2 gets the name of
// definition 3.
void VLCControlBar::onDefinitionSwitched(int index, VideoUrlList& list)
{
    if (index == 1)
        m_definitionName = QStringLiteral("标清");
    else if (index == 2)
        m_definitionName = QStringLiteral("高清");
    else
        m_definitionName = QStringLiteral("超清");
    m_btnDefinition->setText(m_definitionName);
    emit sig_current_url_switch(index, list);
}
