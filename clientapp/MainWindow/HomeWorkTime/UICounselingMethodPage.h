#pragma once
// Page 1 of the homework tab: four cards for text, voice and video help and
// the tryout. A click reports the card's kind to the tab, which decides what
// follows. The first three cards carry a "首次免费" badge while the service
// says the student's first question of that kind is free. Below the cards sit
// a device-check and a contact card, which the page keeps hidden.

#include <QPixmap>
#include <QWidget>

#include "MainWindow/HomeWorkTime/HomeWorkTypes.h"
#include "launch/StartExternalProcess.h"

class Bridge;
class QGraphicsDropShadowEffect;

// One help card: background, icon, caption and, when free, the badge.
class UICoachButton : public QWidget {
    Q_OBJECT
public:
    explicit UICoachButton(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isFree() const { return m_free; }
    bool isHovered() const { return m_hovered; }

signals:
    void sigEnterActived();
    void sigLeaveActived();
    void sigClicked();

public slots:
    void setText(QString _text);
    void setImage(QString _image, QString _image_normal, QString _image_hover, QString _image_free);
    void setUserFirst(bool bfree);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_icon;
    QString m_normalBackground;
    QString m_hoverBackground; // kept, not painted
    QString m_badge;
    QSize m_iconSize;
    QSize m_badgeSize;
    bool m_hovered = false;
    bool m_free = false;
};

// Device check: starts Perivo. Created hidden and kept hidden by the page.
class UIHomeWorkEquipmentInspection : public QWidget {
    Q_OBJECT
public:
    explicit UIHomeWorkEquipmentInspection(QWidget* parent = nullptr);

signals:
    void sigBtnInspectionClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StartExternalProcess m_launcher;
};

// Customer service: opens the web chat in Pagora. Hidden like the device check.
class UIHomeWorkContactInfo : public QWidget {
    Q_OBJECT
public:
    explicit UIHomeWorkContactInfo(QWidget* parent = nullptr);

signals:
    void sigBtnContactInfoClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StartExternalProcess m_launcher;
};

class UICounselingMethodPage : public QWidget {
    Q_OBJECT
public:
    explicit UICounselingMethodPage(QWidget* parent = nullptr);

    // Asks the service which kinds of help are free for the student's first question.
    void showUserFirst();
    // The caption of the card chosen last; empty before the first click.
    QString coachTypeName() const { return m_coachTypeName; }
    // The gray resting shadow, which ends on the last card.
    void resetShadows();

    UICoachButton* card(int index) const { return m_cards.value(index); }
    QGraphicsDropShadowEffect* shadow() const { return m_shadow; }

signals:
    void sigCoachTypeSelected(HomePageType);
    void sigEquipmentInspectionClicked();
    void sigContactInfoClicked();

public slots:
    void on_btn_enter();
    void on_btn_leave();
    void on_btn_clicked();
    void on_show_user_first(bool ok, QString text, bool textFree, bool audioFree, bool videoFree,
                            int _error_code = 0);

private:
    void animate(UICoachButton* card, int fromY, int toY);
    void placeShadow(UICoachButton* card, const QColor& color);

    QList<UICoachButton*> m_cards;
    QStringList m_captions;
    QString m_coachTypeName;
    QGraphicsDropShadowEffect* m_shadow;
    int m_hoverX = 0;
    UICoachButton* m_hoverCard = nullptr;
    Bridge* m_bridge;
};
