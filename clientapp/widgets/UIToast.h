/*
 * Keeps the full text and the requested time, while the label may show a shortened text. showToast
 * returns no handle.
 */
#pragma once
// A short-lived dark notice over a widget; it closes and frees itself.

#include <QWidget>

class QLabel;

class UIToast : public QWidget {
    Q_OBJECT
public:
    UIToast(const QString& text, int ms, QWidget* parent);

    static void showToast(QString text, QWidget* parent, int ms);

    QString text() const { return m_text; }
    int lifeTimeMs() const { return m_ms; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeOverParent();

    QString m_text;
    int m_ms = 0;
    // Also the Qt parent, which deletes the toast along with itself, so this pointer does not
    // outlive its target.
    QWidget* m_parent = nullptr;
    QLabel* m_label = nullptr;
    int m_closeTimer = 0;
};
