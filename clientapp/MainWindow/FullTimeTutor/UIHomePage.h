/*
 * Declares the page that lists booked lessons and acts on them. The on_..._clicked slots take what
 * the user does, the private onGet, onSearch, onCancel and onClassInfo methods send the matching
 * request, and the remaining public slots take the replies. Between reply and display stand three
 * timer ids, of which at most one is started for a reply. sigHideMainWnd carries true once a room
 * is shown and false when entering fails or the room closes.
 */
#pragma once
// The lesson home page of the full-time tutor tab: booked lessons page by page,
// entering a lesson's room, cancelling, and the lesson information.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "launch/StartExternalProcess.h"

class Bridge;
class QHBoxLayout;
class QVBoxLayout;
class UIAppTimeTable;
class UIContactInfo;
class UIEquipmentInspection;
class UIHomePageOptionControl;
class UILoadPage;
class UITutorStudio;
class UIUnAppTimeTable;

class UIHomePage : public QWidget {
    Q_OBJECT
public:
    explicit UIHomePage(QWidget* parent = nullptr);
    // The lesson room goes with the page.
    ~UIHomePage() override;

    // Page -1 only shows the loading page; any other page is requested.
    void loadPage(int page);
    void openBookingPage();
    void startDeviceCheck();
    // Starts the device check while "Running/onceDetect" of "config.ini" is empty.
    void checkOnceDetect();

    // The page last chosen in the page bar or reported by a good reply, counted from 1.
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    // A reference to the page's own list, whose elements are replaced by the next lesson reply.
    const std::vector<PersonalItemInf>& lessons() const { return m_lessons; }
    // Null while the loading page or a notice is up, and in the short gap between a reply and its
    // timer. The same holds for message() with the table in its place.
    UIAppTimeTable* table() const { return m_table; }
    UIUnAppTimeTable* message() const { return m_message; }
    UILoadPage* loadingPage() const { return m_loadPage; }
    UITutorStudio* tutorStudio() const;
    bool isEntering() const { return m_entering; }

signals:
    void sigHideMainWnd(bool);

public slots:
    void on_option_btn_clicked(int _index);
    void on_specify_btn_clicked(int);
    void on_enter_room_btn_clicked(QString _lessonid);
    void on_cancel_course_btn_clicked(QString _lessonid);
    void on_write_course_btn_clicked(QString _lessonid);
    void on_view_course_btn_clicked(QString _lessonid);
    void on_personal_course(bool, QString, std::vector<PersonalItemInf>&, int, int, int _error_code);
    void on_search_live_status(bool, QString, int _error_code);
    void on_cancel_course(bool, QString, int _error_code);
    void on_classl_info(bool, QString, int _error_code);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void initUi();
    void showLoading();
    void clearTable();
    void setCourseList(bool success, const std::vector<PersonalItemInf>& lessons, int pageCount, int currentPage);
    void showNoCourses();
    void showLoadFailure();
    void stopBuildTimers();
    void openWebChat();
    void enterClassRoom(const QString& lessonId);
    void onRoomClosed();
    void editClassInfo(const PersonalItemInf& lesson);
    void saveClassInfo(const QString& text, const QString& start);
    const PersonalItemInf* findLesson(const QString& lessonId) const;

    void onGetPersonalCourse(int page);
    void onSearchLiveStatus(const QString& teacherId, const QString& start);
    void onCancelCourse(const QString& teacherId, const QString& start, const QString& stage);
    void onClassInfo(const QString& information, const QString& start);

    QVBoxLayout* m_outerLayout = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QHBoxLayout* m_optionRow = nullptr;
    QHBoxLayout* m_cardsRow = nullptr;
    QHBoxLayout* m_messageRow = nullptr;
    QVBoxLayout* m_tableRow = nullptr;
    QVBoxLayout* m_loadingRow = nullptr;
    UIHomePageOptionControl* m_optionControl = nullptr;
    UIEquipmentInspection* m_equipmentInspection = nullptr;
    UIContactInfo* m_contactInfo = nullptr;
    UIUnAppTimeTable* m_message = nullptr;
    UIAppTimeTable* m_table = nullptr;
    UILoadPage* m_loadPage = nullptr;
    // The lessons of the page on show, emptied by a failed reply. Every click on a row is resolved
    // against this list.
    std::vector<PersonalItemInf> m_lessons;
    int m_pageCount = 0;
    int m_currentPage = 1;
    // Ids of the delayed builds, -1 when not running. A new reply stops a pending one before it
    // starts its own.
    int m_tableTimer = -1;
    int m_noCoursesTimer = -1;
    int m_failureTimer = -1;
    // A window of its own, made on the first entry and kept for later lessons.
    QPointer<UITutorStudio> m_tutorStudio;
    // True from the start of entering a room until it reports closing; it blocks a second entry
    // and makes a repeated close report harmless.
    bool m_entering = false;
    // Remembers which lesson was clicked while its status request is under way.
    QString m_currentLessonId;
    Bridge* m_bridge = nullptr;
    StartExternalProcess m_bookingLauncher;
    StartExternalProcess m_webChatLauncher;
    StartExternalProcess m_deviceCheckLauncher;
};
