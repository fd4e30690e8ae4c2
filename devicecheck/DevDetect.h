/*
 * DevDetect places the title bar above the page host. DevTitle finds the window to move through
 * window(), so it needs no pointer to DevDetect and drags whichever top-level window holds it.
 */
#pragma once
// The frameless top-level window of the device check and its title bar.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

class DevWindow;

class DevTitle : public QWidget {
    Q_OBJECT
public:
    explicit DevTitle(QWidget* parent = nullptr);
    QPushButton* closeButton() const { return m_close; }

public slots:
    void onButtonCloseClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* m_close;
    bool m_pressed = false;
    // Pointer position relative to the window's top left corner, meaningful only while m_pressed
    // is true.
    QPoint m_offset;
};

class DevDetect : public QWidget {
    Q_OBJECT
public:
    explicit DevDetect(const QString& argument, QWidget* parent = nullptr);
    DevWindow* devWindow() const { return m_window; }
    DevTitle* title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DevTitle* m_title;
    DevWindow* m_window;
};
