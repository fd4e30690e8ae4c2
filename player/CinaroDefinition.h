/*
 * Declares a dialog that keeps two indexes apart: the quality being played, set from outside, and
 * the one checked in its buttons, which counts only once confirmed.
 */
#pragma once
#include "VideoUrlList.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// The "清晰度设置" dialog: picks standard, high or super definition.
class CinaroDefinition : public QDialog {
    Q_OBJECT
public:
    explicit CinaroDefinition(QWidget* parent = nullptr);

    void setUrlList(int index, VideoUrlList list);
    // The index last given to setUrlList, not the user's unconfirmed choice.
    int currentIndex() const { return m_currentIndex; }
    int checkedIndex() const;

signals:
    // The list is the dialog's own member, passed by reference, with url_current already set to
    // the chosen address.
    void sig_switch_url(int index, VideoUrlList& list);

public slots:
    void on_btn_sure();
    void on_btn_close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void initUi();
    void checkIndex(int index);

    // Pointer offset from the window's top left corner, valid while m_dragging is true.
    int m_dragX = 0;
    int m_dragY = 0;
    bool m_dragging = false;
    QLabel* m_title = nullptr;
    QPushButton* m_btnClose = nullptr;
    QRadioButton* m_radioSd = nullptr;
    QRadioButton* m_radioHd = nullptr;
    QRadioButton* m_radioShd = nullptr;
    QPushButton* m_btnSure = nullptr;
    QPushButton* m_btnCancel = nullptr;
    VideoUrlList m_list;
    int m_currentIndex = 2;
};
