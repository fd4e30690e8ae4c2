/*
 * Wraps one slider that serves either the speaker or the microphone, depending on the kind passed
 * in. Its movements reach a private slot, which emits the signal of that kind and then updates the
 * values the getters return.
 */
#pragma once
// The vertical volume pop-up of the rooms' tool bars.

#include <QDialog>

class QSlider;

class UISliderVolume : public QDialog {
    Q_OBJECT
public:
    enum Kind { Speaker = 0, Microphone = 1 };

    UISliderVolume(int kind, QWidget* parent = nullptr);

    int speakerVolume() const { return m_speakerVolume; }
    int micVolume() const { return m_micVolume; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }
    bool isHovered() const { return m_hovered; }

    QSlider* slider() const { return m_slider; }

signals:
    void sigSpeakerVolume(int previous, int current);
    void sigMicVolume(int previous, int current);

private slots:
    void on_slider_volume_activated(int value);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    int m_kind = Speaker;
    bool m_hovered = false;
    // Only stored for the owner: changing it neither moves the slider nor emits a signal.
    bool m_muted = false;
    // Matches the slider's start value, so the first signal reports a correct previous value.
    int m_speakerVolume = 32767;
    int m_micVolume = 32767;
};
