/*
 * Loads the student's lessons a page at a time and carries out what is asked of a single lesson. A
 * request goes out through the Bridge's manager and its reply comes back later in an on_ slot,
 * which reports failures in a dialog and, after a change, reloads the current page. A lesson reply
 * is not built into widgets at once: setCourseList stores it and starts one of three short timers,
 * and timerEvent then puts up the table, the empty notice or the failure notice. Rows name their
 * lesson by id only, so the slots look it up in m_lessons. Entering a room takes a status request
 * first, then hides the main window until the room reports that it has closed.
 */
#include "MainWindow/FullTimeTutor/UIHomePage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/FullTimeTutor/TutorSettings.h"
#include "MainWindow/FullTimeTutor/UITimeTable.h"
#include "MainWindow/TutorStudio/UITutorStudio.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIEditControl.h"
#include "widgets/UILoadPage.h"
#include "widgets/UIViewControl.h"

namespace {

void showOk(const QString& text)
{
    DialogMessage::showMessage(text, DialogMessage::OkButton);
}

// Takes every item out of a row; the widgets go once the events that may
// still be running in them (a page button's press, say) have returned.
void emptyRow(QLayout* row)
{
    // takeAt hands the item over to the caller and gives null once the row is empty, which ends
    // the loop.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding and unparenting take the widget off the page at once, although its deletion
            // waits for the event loop. Without them the old table could still be seen beside its
            // successor.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // The item is just the layout's wrapper; deleting it leaves the widget itself to
        // deleteLater.
        delete item;
    }
}

} // namespace

UIHomePage::UIHomePage(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

// The room is created without a parent, so Qt does not delete it along with this page. The
// QPointer reads null if no room was made or it is already gone, and deleting null does nothing.
UIHomePage::~UIHomePage()
{
    // Left behind, the room would outlive the client's window, and its chat
    // page the web engine, which then brings the ending client down.
    delete m_tutorStudio;
}

// Null until a lesson has been entered. It is defined here and not in the header because turning
// the QPointer into a plain pointer needs the full UITutorStudio type.
UITutorStudio* UIHomePage::tutorStudio() const
{
    return m_tutorStudio;
}

void UIHomePage::initUi()
{
    setStyleSheet(tutorsettings::styleSheet());

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout = new QVBoxLayout;
    m_optionRow = new QHBoxLayout;
    m_optionRow->setContentsMargins(1, 0, 0, 0);
    m_cardsRow = new QHBoxLayout;
    m_cardsRow->setSpacing(15);
    m_cardsRow->setContentsMargins(15, 0, 15, 0);
    m_messageRow = new QHBoxLayout;
    m_tableRow = new QVBoxLayout;
    m_loadingRow = new QVBoxLayout;
    m_loadingRow->setContentsMargins(0, 0, 0, 0);

    // The widgets made here have no parent yet. They get one when m_contentLayout is installed on
    // the content widget below, which the scroll area then owns.
    m_optionControl = new UIHomePageOptionControl;
    m_optionRow->addWidget(m_optionControl);
    m_loadPage = new UILoadPage;
    m_loadPage->hide();
    m_loadingRow->addWidget(m_loadPage);
    m_equipmentInspection = new UIEquipmentInspection;
    m_contactInfo = new UIContactInfo;
    m_cardsRow->addWidget(m_equipmentInspection);
    m_cardsRow->addSpacing(15);
    m_cardsRow->addWidget(m_contactInfo);

    connect(m_contactInfo, &UIContactInfo::sigContact, this, &UIHomePage::openWebChat);
    connect(m_equipmentInspection, &UIEquipmentInspection::sigInspection, this, &UIHomePage::startDeviceCheck);

    // The order of these calls is the order on the screen. The message and table rows stay empty
    // until a reply has been handled, and the closing stretch takes the spare height so that the
    // rows keep to the top.
    m_contentLayout->addLayout(m_optionRow);
    m_contentLayout->addSpacing(0);
    m_contentLayout->addLayout(m_loadingRow);
    m_contentLayout->addLayout(m_cardsRow);
    m_contentLayout->addLayout(m_messageRow);
    m_contentLayout->addLayout(m_tableRow);
    m_contentLayout->addStretch();
    m_contentLayout->setSpacing(15);
    m_contentLayout->setContentsMargins(0, 0, 0, 15);

    auto* content = new QWidget;
    content->setLayout(m_contentLayout);
    auto* scroll = new QScrollArea(this);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    m_outerLayout->addWidget(scroll);

    connect(m_optionControl, &UIHomePageOptionControl::currentItemChanged, this, &UIHomePage::on_option_btn_clicked);

    m_bridge = new Bridge(this);
    // Requests are sent with netRequest and answered through these four signals, so no method here
    // waits for a result.
    BusinessLogicManager* manager = m_bridge->businessLogicManager();
    connect(manager, &BusinessLogicManager::sigPersonal, this, &UIHomePage::on_personal_course);
    connect(manager, &BusinessLogicManager::sigSearchLiveStatus, this, &UIHomePage::on_search_live_status);
    connect(manager, &BusinessLogicManager::sigCancelCourse, this, &UIHomePage::on_cancel_course);
    connect(manager, &BusinessLogicManager::sigAddClassInfo, this, &UIHomePage::on_classl_info);
}

// ---- Loading ------------------------------------------------------------------------

void UIHomePage::loadPage(int page)
{
    // With -1 nothing is sent, so the loading page stays up until a later reply or request
    // replaces it.
    if (page == -1)
        showLoading();
    else
        onGetPersonalCourse(page);
}

void UIHomePage::showLoading()
{
    // Has to come first: clearTable hides m_loadPage, so in the reverse order the loading page
    // would vanish as soon as it was shown.
    clearTable();
    m_loadPage->show();
}

void UIHomePage::clearTable()
{
    m_loadPage->hide();
    emptyRow(m_messageRow);
    emptyRow(m_tableRow);
    // The widgets live on until the event loop deletes them, but table() and message() must stop
    // handing them out now.
    m_message = nullptr;
    m_table = nullptr;
}

void UIHomePage::onGetPersonalCourse(int page)
{
    showLoading();
    LOG_INFO(L"personal : begin");
    NetMessage msg = Requests::personal(page);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIHomePage::on_personal_course(bool success, QString text, std::vector<PersonalItemInf>& lessons, int pageCount,
                                    int currentPage, int)
{
    if (success) {
        setCourseList(true, lessons, pageCount, currentPage);
    } else {
        // The list is settled before the dialog opens, so the loading page is already gone while
        // the message is up. On failure setCourseList ignores both page numbers and keeps the
        // stored ones.
        setCourseList(false, {}, m_pageCount, m_currentPage);
        showOk(text);
    }
}

void UIHomePage::stopBuildTimers()
{
    // -1 means that no timer is running. Resetting the id matters as much as killing the timer,
    // since Qt may hand the same number out again and timerEvent would then take a foreign timer
    // for this one.
    for (int* timer : {&m_tableTimer, &m_noCoursesTimer, &m_failureTimer}) {
        if (*timer != -1) {
            killTimer(*timer);
            *timer = -1;
        }
    }
}

void UIHomePage::setCourseList(bool success, const std::vector<PersonalItemInf>& lessons, int pageCount,
                               int currentPage)
{
    // The old list is emptied before the new one is copied, so the argument must not refer to
    // m_lessons itself.
    m_lessons.clear();
    // Picks which widget follows. A good reply with three lessons starts m_tableTimer, a good
    // reply with none starts m_noCoursesTimer, and a failed one starts m_failureTimer with the
    // list empty and the page numbers untouched. timerEvent does the building some 50 ms later.
    int* chosen = &m_failureTimer;
    if (success) {
        m_pageCount = pageCount;
        m_currentPage = currentPage;
        m_lessons = lessons;
        chosen = m_lessons.empty() ? &m_noCoursesTimer : &m_tableTimer;
    }
    clearTable();
    // Only the newest reply builds anything: a timer of an earlier reply that
    // is still pending would otherwise put a second widget under this one.
    stopBuildTimers();
    *chosen = startTimer(50, Qt::CoarseTimer);
}

void UIHomePage::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_tableTimer) {
        // Qt timers repeat, so each branch kills its own before building; otherwise another widget
        // would be added at the next tick.
        killTimer(m_tableTimer);
        m_tableTimer = -1;
        // The contact card is 250 wide and its row has a right margin of 15, together 265, so a
        // right margin of 280 ends the table 15 short of the card's left edge.
        m_tableRow->setContentsMargins(15, 0, 280, 0);
        // The table copies the lessons and reads both numbers during construction; later changes
        // to these members do not reach it, which is why each reply builds a new one.
        m_table = new UIAppTimeTable(m_lessons, &m_pageCount, &m_currentPage, this);
        m_tableRow->addWidget(m_table);
        connect(m_table, &UIAppTimeTable::sigCurrentItemChanged, this, &UIHomePage::on_specify_btn_clicked);
        connect(m_table, &UIAppTimeTable::sigEnterClassRoom, this, &UIHomePage::on_enter_room_btn_clicked);
        connect(m_table, &UIAppTimeTable::sigCancelCourse, this, &UIHomePage::on_cancel_course_btn_clicked);
        connect(m_table, &UIAppTimeTable::sigWriteCourse, this, &UIHomePage::on_write_course_btn_clicked);
        connect(m_table, &UIAppTimeTable::sigViewCourse, this, &UIHomePage::on_view_course_btn_clicked);
    } else if (id == m_noCoursesTimer) {
        killTimer(m_noCoursesTimer);
        m_noCoursesTimer = -1;
        showNoCourses();
    } else if (id == m_failureTimer) {
        killTimer(m_failureTimer);
        m_failureTimer = -1;
        showLoadFailure();
    } else {
        QWidget::timerEvent(event);
    }
}

void UIHomePage::showNoCourses()
{
    m_message = new UIUnAppTimeTable(this);
    // Chooses between the two texts of the same widget: true says that nothing is booked, false
    // that the load failed.
    m_message->setNoCourses(true);
    m_messageRow->setContentsMargins(15, 0, 280, 0);
    m_messageRow->addWidget(m_message);
    connect(m_message, &UIUnAppTimeTable::sigAppCourse, this, &UIHomePage::openBookingPage);
}

void UIHomePage::showLoadFailure()
{
    m_message = new UIUnAppTimeTable(this);
    m_message->setNoCourses(false);
    m_messageRow->setContentsMargins(15, 0, 280, 0);
    m_messageRow->addWidget(m_message);
}

void UIHomePage::on_specify_btn_clicked(int page)
{
    // Stored before the request goes out, so that after a failure the refresh item asks for this
    // same page again. A successful reply overwrites it with the page it reports.
    m_currentPage = page;
    onGetPersonalCourse(m_currentPage);
}

void UIHomePage::on_option_btn_clicked(int _index)
{
    // Index 0 is the strip's refresh item.
    if (_index == 0)
        onGetPersonalCourse(m_currentPage);
}

// The result points into m_lessons and dies with the next setCourseList. A caller that opens a
// dialog or enters a room must therefore copy what it needs beforehand. Null means that the id is
// no longer listed.
const PersonalItemInf* UIHomePage::findLesson(const QString& lessonId) const
{
    for (const PersonalItemInf& lesson : m_lessons) {
        if (lesson.lessonid == lessonId)
            return &lesson;
    }
    return nullptr;
}

// ---- The lesson's room -----------------------------------------------------------------

void UIHomePage::on_enter_room_btn_clicked(QString _lessonid)
{
    for (const PersonalItemInf& lesson : m_lessons) {
        if (lesson.lessonid != _lessonid)
            continue;
        // The status reply carries no lesson id, so the id is kept here for on_search_live_status.
        // If a second lesson is chosen before the reply, the later id counts.
        m_currentLessonId = _lessonid;
        onSearchLiveStatus(lesson.teacher_id, lesson.s_time);
    }
}

void UIHomePage::onSearchLiveStatus(const QString& teacherId, const QString& start)
{
    LOG_INFO(L"search_living_status : begin");
    NetMessage msg = Requests::searchLivingStatus(teacherId, start);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIHomePage::on_search_live_status(bool success, QString text, int _error_code)
{
    if (success) {
        enterClassRoom(m_currentLessonId);
    } else if (_error_code == 0) {
        // The lesson's state has moved on; the reload shows where it stands now.
        showOk(text);
        onGetPersonalCourse(m_currentPage);
    } else {
        // With any other code the list is left as it is and no reload follows.
        showOk(text);
    }
}

void UIHomePage::enterClassRoom(const QString& lessonId)
{
    // m_entering stays set from here until onRoomClosed, so another status reply that arrives
    // while a room is open changes nothing, not even the main window.
    if (m_entering)
        return;
    bool shown = false;
    try {
        const PersonalItemInf* found = findLesson(lessonId);
        if (found) {
            // A copy, because m_lessons may be replaced by a reply while the room is being set up.
            const PersonalItemInf lesson = *found;
            if (!m_tutorStudio) {
                // Without a parent the room is a top-level window, able to stay visible while the
                // main window is hidden. The connection is made once along with it; repeated at
                // each entry, one closing would call onRoomClosed several times.
                m_tutorStudio = new UITutorStudio(nullptr);
                connect(m_tutorStudio, &UITutorStudio::sigHideMainWnd, this, &UIHomePage::onRoomClosed);
            }
            m_entering = true;
            m_tutorStudio->enterRoom(lesson.stream, lesson.lessonid, lesson.roomid, lesson.nick_name);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // Centres the room: on a screen 1920 wide, a room 1200 wide starts at (1920 - 1200) /
            // 2 = 360.
            m_tutorStudio->move((screen.width() - m_tutorStudio->width()) / 2,
                                (screen.height() - m_tutorStudio->height()) / 2);
            m_tutorStudio->show();
            shown = true;
        } else {
            LOG_INFO(L"enter room : lesson %s is no longer listed", W(lessonId).c_str());
        }
    } catch (const std::exception&) {
        DialogMessage::showMessage(tr("异常出现"), DialogMessage::OkButton | DialogMessage::CancelButton);
    } catch (...) {
        DialogMessage::showMessage(tr("异常出现"), DialogMessage::OkButton | DialogMessage::CancelButton);
    }
    if (shown) {
        // The top-level window goes only once the room stands in its place.
        emit sigHideMainWnd(true);
    } else {
        // Reached when the lesson is gone from the list or an exception was caught. If the flag
        // stayed set, later entries would return at the guard above.
        m_entering = false;
        emit sigHideMainWnd(false);
    }
}

void UIHomePage::onRoomClosed()
{
    // A second close report of the same room has nothing left to undo.
    if (!m_entering)
        return;
    m_entering = false;
    // The lesson's state may have changed during the stay, so the list is fetched anew before the
    // main window comes back.
    onGetPersonalCourse(m_currentPage);
    emit sigHideMainWnd(false);
}

// ---- Cancelling -------------------------------------------------------------------------

void UIHomePage::on_cancel_course_btn_clicked(QString _lessonid)
{
    // The list may have been replaced since the row was built; an id that is no longer in it sends
    // nothing.
    const PersonalItemInf* lesson = findLesson(_lessonid);
    if (!lesson)
        return;
    onCancelCourse(lesson->teacher_id, lesson->s_time, lesson->stage);
}

void UIHomePage::onCancelCourse(const QString& teacherId, const QString& start, const QString& stage)
{
    LOG_INFO(L"live_prep : begin");
    NetMessage msg = Requests::liveprep(teacherId, start, stage);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIHomePage::on_cancel_course(bool success, QString text, int)
{
    // The service's text is shown for either outcome, but only a success changes the list and
    // needs a reload.
    showOk(text);
    if (success)
        onGetPersonalCourse(m_currentPage);
}

// ---- Lesson information ------------------------------------------------------------------

void UIHomePage::on_write_course_btn_clicked(QString _lessonid)
{
    const PersonalItemInf* lesson = findLesson(_lessonid);
    if (!lesson)
        return;
    // Taken out before exec, which runs its own event loop: a lesson reply handled in there
    // replaces m_lessons and leaves the pointer dangling. The lambda keeps its own copy for the
    // same reason.
    const QString start = lesson->s_time;
    auto* dialog = new UIEditControl(QString(), nullptr);
    connect(dialog, &UIEditControl::sigEditOk, this, [this, start](QString text) { saveClassInfo(text, start); });
    dialog->exec();
}

void UIHomePage::on_view_course_btn_clicked(QString _lessonid)
{
    const PersonalItemInf* found = findLesson(_lessonid);
    if (!found)
        return;
    // The whole lesson is copied, as editClassInfo may be called from inside exec, after the list
    // has changed.
    const PersonalItemInf lesson = *found;
    auto* dialog = new UIViewControl(lesson.class_information, nullptr);
    connect(dialog, &UIViewControl::sigEdit, this, [this, lesson] { editClassInfo(lesson); });
    dialog->exec();
}

void UIHomePage::editClassInfo(const PersonalItemInf& lesson)
{
    const QString start = lesson.s_time;
    auto* dialog = new UIEditControl(lesson.class_information, nullptr);
    connect(dialog, &UIEditControl::sigEditOk, this, [this, start](QString text) { saveClassInfo(text, start); });
    dialog->exec();
}

void UIHomePage::saveClassInfo(const QString& text, const QString& start)
{
    // Nothing is sent for an empty text. The lesson being edited is identified to the request by
    // its start time alone.
    if (text.isEmpty()) {
        showOk(tr("输入内容为空！"));
        return;
    }
    onClassInfo(text, start);
}

void UIHomePage::onClassInfo(const QString& information, const QString& start)
{
    LOG_INFO(L"add_class_info : begin");
    NetMessage msg = Requests::addClassInfo(information, start);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIHomePage::on_classl_info(bool success, QString text, int)
{
    if (success) {
        showOk(tr("保存成功"));
        // The reload rebuilds the row, which then offers viewing in place of writing, since its
        // information is no longer empty.
        onGetPersonalCourse(m_currentPage);
    } else {
        showOk(text);
    }
}

// ---- Web pages and the device check -------------------------------------------------------

void UIHomePage::openBookingPage()
{
    const QString url = ServiceConfig::withScheme(ServiceConfig::mainWebHost(), "http") + QStringLiteral("/solo/login.html");
    m_bookingLauncher.start(currentUserName, currentUserPwdHash, url, QStringLiteral("Pagora.exe"));
}

void UIHomePage::openWebChat()
{
    // The target address travels as the value of the url parameter, so it is percent-encoded: a
    // "/" becomes "%2F", and a "?" or "&" of its own cannot end the parameter early. The encoded
    // form is plain ASCII, so fromLatin1 loses nothing.
    const QString url = ServiceConfig::withScheme(ServiceConfig::loginRedirectHost(), "https") + QStringLiteral("/login/v/?url=")
        + QString::fromLatin1(QUrl::toPercentEncoding(ServiceConfig::webChatUrl()));
    m_webChatLauncher.start(currentUserName, currentUserPwdHash, url, QStringLiteral("Pagora.exe"));
}

void UIHomePage::startDeviceCheck()
{
    // The arguments that hold the user name, password hash and address in the other two launches
    // are left empty here.
    m_deviceCheckLauncher.start(QString(), QString(), QString(), QStringLiteral("Perivo.exe"));
}

void UIHomePage::checkOnceDetect()
{
    // This method just reads the key. A missing file or key yields an invalid value, whose text is
    // empty, and so counts as not yet checked.
    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    if (settings.value(QStringLiteral("Running/onceDetect")).toString().isEmpty())
        startDeviceCheck();
}
