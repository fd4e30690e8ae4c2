#pragma once
// The document camera in the centre of the rooms: the picture is kept at 4:3
// inside the widget, letterboxed by the layout's margins around an inner
// render widget.

#include <QMargins>

#include "MainWindow/LiveView/UILivePlayArea.h"

class UIIllustrate : public UILivePlayArea {
    Q_OBJECT
public:
    explicit UIIllustrate(QWidget* parent = nullptr);

    QWidget* renderArea() const { return m_inner; }
    // The margins that keep a 4:3 picture centred in `size` (device pixels).
    static QMargins letterbox(const QSize& size);

protected:
    QWidget* renderWindow() override { return m_inner; }
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_inner;
};
