#pragma once
// The room toolbar's device-status popup: whether microphone and speaker are
// switched on and whether the camera runs. A frameless, translucent tool
// window that paints its bubble picture over its whole size.

#include <QPixmap>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

class NetStatusUi : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap background_image READ backgroundImage WRITE setBackgroundImage)
public:
    explicit NetStatusUi(QWidget* parent = nullptr);

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& pixmap);

    // The speaker's and the microphone's switched-off states.
    void setAudioStatus(bool speakerOff, bool micOff);

    QLabel* audioText() const { return m_audioText; }
    QLabel* audioHint() const { return m_audioHint; }
    QLabel* cameraText() const { return m_cameraText; }
    // True while the icon shows the tick, false for the alarm.
    bool audioIconIsTick() const { return m_audioTick; }
    bool cameraIconIsTick() const { return m_cameraTick; }
    QPushButton* closeButton() const { return m_close; }

public slots:
    void netCameraTipFlag(bool cameraFlag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* iconRow(QLabel*& icon, QLabel*& text);
    QHBoxLayout* hintRow(QLabel*& hint);
    void setIcon(QLabel* icon, bool tick);

    QPixmap m_background;
    QPixmap m_tick;
    QPixmap m_alarm;
    QPushButton* m_close = nullptr;
    QLabel* m_audioIcon = nullptr;
    QLabel* m_audioText = nullptr;
    QHBoxLayout* m_audioHintRow = nullptr;
    QLabel* m_audioHint = nullptr;
    QHBoxLayout* m_cameraRow = nullptr;
    QLabel* m_cameraIcon = nullptr;
    QLabel* m_cameraText = nullptr;
    QHBoxLayout* m_cameraHintRow = nullptr;
    QLabel* m_cameraHint = nullptr;
    bool m_audioTick = true;
    bool m_cameraTick = true;
};
