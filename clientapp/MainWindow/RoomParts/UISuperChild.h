#pragma once
// A name caption over a video of the camera panel. The video is drawn by the
// live layer into a native window of its own, so the caption is a frameless
// translucent window of the room that floats above it.

#include <QWidget>

class QLabel;

class UISuperChild : public QWidget {
    Q_OBJECT
public:
    explicit UISuperChild(QWidget* window);

    void setText(const QString& text);
    QString text() const;
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};
