/*
 * Declares a two-page booking stack: the outer widget holds the form and the confirmation, and the
 * form's success signal moves it from one to the other. The form sends its order through a bridge
 * of its own and learns the result in on_order_free().
 */
#pragma once
// Booking of the free trial lesson: a form of grade, subject, day and hour,
// and the page that follows a successful booking.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "widgets/UICommon.h"

class Bridge;
class QComboBox;
class QStackedWidget;

// The box accessors hand out the live widgets, so changing an index through them runs the same
// slots as a user's choice.
class UIFreeAppHomePage : public UICommon {
    Q_OBJECT
public:
    explicit UIFreeAppHomePage(QWidget* parent = nullptr);

    QComboBox* gradeBox() const { return m_gradeBox; }
    QComboBox* subjectBox() const { return m_subjectBox; }
    QComboBox* dateBox() const { return m_dateBox; }
    QComboBox* timeBox() const { return m_timeBox; }

signals:
    void sigFreeAppointmentSuccessed();

public slots:
    void on_grade_current_index_changed(int _index);
    void on_date_current_index_changed(int _index);
    void on_subject_current_index_changed(int _index);
    void on_time_current_index_changed(int _index);
    void on_order_free(bool, QString, int _error_code);

private:
    using Entries = QList<QPair<QString, int>>;

    void initUi();
    void fillGradeList();
    void fillSubjectList();
    void fillSubjects(const Entries& entries);
    void fillDateList();
    void fillTimeList();
    void fillHours(int firstHour);
    void onFreeAppointmentClicked();
    void orderFree();

    Bridge* m_bridge = nullptr;
    QComboBox* m_gradeBox = nullptr;
    QComboBox* m_subjectBox = nullptr;
    QComboBox* m_dateBox = nullptr;
    QComboBox* m_timeBox = nullptr;
    // The choices as the order needs them, written by the change slots: grade and subject as
    // numbers in text, the day as yyyy-MM-dd, the time as the box shows it. Empty until the first
    // change.
    QString m_grade;
    QString m_subject;
    QString m_date;
    QString m_time;
    Entries m_gradeList;
    Entries m_subjectList;
    // The day the date list starts with: the day the page was built.
    QDate m_firstDay;
};

class UIFreeAppFinishedPage : public UICommon {
    Q_OBJECT
public:
    explicit UIFreeAppFinishedPage(QWidget* parent = nullptr);
};

class UIFreeAppointmentPage : public QWidget {
    Q_OBJECT
public:
    explicit UIFreeAppointmentPage(QWidget* parent = nullptr);

    // Runs after a successful order, and from UITutor for a lesson already booked.
    void showFinished();

    UIFreeAppHomePage* form() const { return m_form; }
    UIFreeAppFinishedPage* finishedPage() const { return m_finished; }
    bool isFinishedShown() const;

private:
    void initUi();

    QStackedWidget* m_stack = nullptr;
    UIFreeAppHomePage* m_form = nullptr;
    UIFreeAppFinishedPage* m_finished = nullptr;
};
