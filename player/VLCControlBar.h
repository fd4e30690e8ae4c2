/*
 * Declares a control bar that drives no player itself: user actions change its look and leave as
 * signals, and whoever connects to them does the work. The owner feeds back the icon, the
 * definition index and the addresses.
 */
#pragma once
#include "VideoUrlList.h"

#include <QWidget>

class CinaroDefinition;
class ProgressSlider;
class QLabel;
class QPushButton;
class QSlider;

// The 30-pixel strip under the video: start/pause, time, progress, mute,
// volume, definition and full screen. Keeps the volume in "config.ini".
class VLCControlBar : public QWidget {
    Q_OBJECT
public:
    explicit VLCControlBar(QWidget* parent = nullptr);

    void loadVolume(int defaultVolume);
    void saveVolume();
    void showPauseIcon();
    void showPlayIcon();

    // onDefinitionSwitched() does not store the new index; that takes a call here.
    void setDefinitionIndex(int index) { m_definitionIndex = index; }
    int definitionIndex() const { return m_definitionIndex; }
    void setUrlList(const VideoUrlList& list) { m_list = list; }
    const VideoUrlList& urlList() const { return m_list; }
    QString definitionName() const { return m_definitionName; }

    QPushButton* startButton() const { return m_btnStart; }
    QLabel* timeLabel() const { return m_timeLabel; }
    ProgressSlider* progressSlider() const { return m_sliderStep; }
    QPushButton* volumeButton() const { return m_btnVolume; }
    QSlider* volumeSlider() const { return m_sliderVolume; }
    QPushButton* fullScreenButton() const { return m_btnMax; }
    QPushButton* definitionButton() const { return m_btnDefinition; }
    CinaroDefinition* definitionDialog() const { return m_definition; }

signals:
    // Sent once when the user lets go, with a value from 0 to 100. Moving the slider from code
    // does not send it.
    void sigSliderMoveProgress(int value);
    void btn_max_full_screen_sig();
    void btn_start_sig(bool play);
    // From 0 to 100. One click of the volume button can send the same value twice, so receivers
    // must bear repeats.
    void volume_value_sig(int volume);
    void sig_current_url_switch(int index, VideoUrlList& list);

public slots:
    void btn_start_click();
    void btn_volume_click();
    void slider_volume_value(int value);
    void btn_definition_click();
    void onDefinitionSwitched(int index, VideoUrlList& list);

private:
    void initUi();
    void applyStyles();
    bool updateVolumeIcon();

    int m_volume = 0;
    // The slider's value just before the button muted it; 0 until the first such mute.
    int m_rememberedVolume = 0;
    // True while the silence came from the button, which then stays enabled to undo it.
    bool m_mutedByButton = false;
    QPushButton* m_btnStart = nullptr;
    QLabel* m_timeLabel = nullptr;
    ProgressSlider* m_sliderStep = nullptr;
    QPushButton* m_btnVolume = nullptr;
    QSlider* m_sliderVolume = nullptr;
    QPushButton* m_btnMax = nullptr;
    QString m_definitionName;
    QPushButton* m_btnDefinition = nullptr;
    CinaroDefinition* m_definition = nullptr;
    int m_definitionIndex = 2;
    VideoUrlList m_list;
    // Until the stored volume was read, the slider holds no user choice and must not be stored.
    bool m_volumeLoaded = false;
};
