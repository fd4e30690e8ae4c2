/*
 * Declares three cooperating widgets. UIFullTimeTutor points to one UIOptionControl and one
 * UITutor; a menu choice is announced as an item index by currentItemChanged, and
 * optionControlItemChanged takes such an index. UIOptionControl also holds two free-booking flags
 * that can be read from outside, and UITutor holds a stack and pointers to two pages.
 * sigHideMainWnd is declared on both UITutor and UIFullTimeTutor, so a request to hide or show the
 * main window can climb from the content to the tab.
 */
#pragma once
// The full-time tutor tab: a menu bar on the left whose items follow the
// student's free-trial state, and the stack of the lesson home page and the
// free booking on the right.

#include <QString>
#include <QStringList>
#include <QWidget>

// Pointers are all this header needs from these types, so naming them is enough and their headers
// stay out of whatever includes this one.
class Bridge;
class QStackedWidget;
class UIFreeAppointmentPage;
class UIHomePage;

class UIOptionControl : public QWidget {
    Q_OBJECT
public:
    explicit UIOptionControl(QWidget* parent = nullptr);

    void checkAppointment();
    void setTitle(const QString& title);
    void resetCurrent();
    bool hasFreeBooking() const { return m_freeBookingOffered; }
    bool isFreeBooked() const { return m_freeBooked; }

    // Returned by value: a QStringList shares its data until one side changes, so the copy is
    // cheap and a caller cannot alter the menu through it.
    QStringList items() const { return m_items; }
    int current() const { return m_current; }
    int hover() const { return m_hover; }

signals:
    void currentItemChanged(int _index);

public slots:
    void on_check_appointment(bool, QString, QString, int _error_code);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();

    Bridge* m_bridge = nullptr;
    QStringList m_items;
    QString m_backgroundColor = QStringLiteral("#FFFFFF");
    QString m_selectedColor = QStringLiteral("#EEEEEE");
    int m_rowHeight = 40;
    int m_barWidth = 180;
    int m_current = 0;
    // -1 lies outside the list's indexes, so no item counts as hovered at the start, while
    // m_current begins at the first one.
    int m_hover = -1;
    QString m_title;
    bool m_freeBookingOffered = false;
    bool m_freeBooked = false;
};

class UITutor : public QWidget {
    Q_OBJECT
public:
    explicit UITutor(QWidget* parent = nullptr);

    void showHomePage(int page);
    void showFreeAppointment(bool booked);
    void openBookingPage();
    void checkOnceDetect();

    UIHomePage* homePage() const { return m_homePage; }
    UIFreeAppointmentPage* freeAppointmentPage() const { return m_freeAppointmentPage; }
    QWidget* currentPage() const;

signals:
    void sigHideMainWnd(bool);

private:
    void initUi();

    QStackedWidget* m_stack = nullptr;
    UIHomePage* m_homePage = nullptr;
    UIFreeAppointmentPage* m_freeAppointmentPage = nullptr;
};

class UIFullTimeTutor : public QWidget {
    Q_OBJECT
public:
    explicit UIFullTimeTutor(QWidget* parent = nullptr);

    // Called by the main window each time the tab is chosen.
    void refresh();
    // Called by the main window once after each login.
    void checkOnceDetect();

    int refreshCount() const { return m_refreshCount; }
    UIOptionControl* optionControl() const { return m_optionControl; }
    UITutor* tutor() const { return m_tutor; }

signals:
    void sigHideMainWnd(bool hide);

public slots:
    void optionControlItemChanged(int _index);

private:
    void initUi();

    UIOptionControl* m_optionControl = nullptr;
    UITutor* m_tutor = nullptr;
    int m_refreshCount = 0;
};
