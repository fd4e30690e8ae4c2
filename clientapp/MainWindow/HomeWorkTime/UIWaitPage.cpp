/*
 * Shows a submitted question while it waits, counts its seconds and turns button clicks into
 * service requests. setQuestion() rebuilds the buttons, takes over the record and restarts the
 * one-second timer. The request methods go through send(), which notes the tab visit and the
 * question serial for each request type; the reply slots ask wanted() before acting, so an answer
 * to an earlier question is dropped. Results leave as signals, failures as modal boxes. Such a box
 * runs its own event loop, in which the page can be deleted, so code that goes on after one holds
 * a QPointer to the page.
 */
#include "MainWindow/HomeWorkTime/UIWaitPage.h"

#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIToast.h"
#include "log/Logger.h"

namespace {

// Cells fill row by row, so the full set of six buttons takes two rows.
const int kColumns = 3;
const int kToastMs = 1000;
// The limit itself still shows as a number: 20 gives 20：00, while 21 gives the text for more than
// 20 minutes.
const int kEstimateLimitMinutes = 20;

// Replies that show another page or a room: they follow what the tab shows.
bool followsTab(const QString& type)
{
    // These two act on the question itself, so their replies count even when the tab shows another
    // page; wanted() then checks the question alone.
    return type != QLatin1String("video_update_text") && type != QLatin1String("delete_ask");
}

QString twoDigits(qint64 n)
{
    // Pads but does not cut: 5 gives 05, 125 stays 125.
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

bool isTrue(const QString& flag)
{
    // The match is exact, so an empty string or another spelling such as True counts as false.
    return flag == QLatin1String("true");
}

// Blocks until the box is closed. The slots call their parameter ok_ because one named ok would
// hide this function.
int ok(const QString& text)
{
    return DialogMessage::showMessage(text, DialogMessage::OkButton);
}

} // namespace

UIWaitPage::UIWaitPage(QWidget* parent)
    : QWidget(parent)
    , m_bridge(new Bridge(this))
    , m_countDown(homework::label("countDownLabel", tr("用时：00：00"), this))
    , m_estimate(homework::label("estimateTimeLabel", tr("预计时间：00：00"), this))
    , m_promptF(homework::label("promptFLabel", tr("您的问题已成功提交，正在为您安排老师..."), this))
    , m_promptS(homework::label("promptSLabel", tr("当前为提问高峰期，建议您选择文字提问！"), this))
    , m_grid(new QGridLayout)
{
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(m_countDown);
    timeRow->addStretch();
    timeRow->addWidget(m_estimate);
    m_grid->setHorizontalSpacing(50);
    m_grid->setVerticalSpacing(30);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(timeRow);
    column->addSpacing(40);
    column->addWidget(m_promptF);
    column->addSpacing(10);
    column->addWidget(m_promptS);
    column->addSpacing(45);
    column->addLayout(m_grid);
    column->addStretch();
    homework::centreColumn(this, column);

    // Connected once, before a request can go out; send() uses the same manager, and every slot
    // here filters by wanted().
    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    connect(logic, &BusinessLogicManager::sigViewQuestion, this, &UIWaitPage::on_view_question);
    connect(logic, &BusinessLogicManager::sigTransformToText, this, &UIWaitPage::on_transformto_Text);
    connect(logic, &BusinessLogicManager::sigListen, this, &UIWaitPage::on_listen);
    connect(logic, &BusinessLogicManager::sigDeleteQuestion, this, &UIWaitPage::on_delete_question);
    connect(logic, &BusinessLogicManager::sigSimilarIssues, this, &UIWaitPage::on_view_similar_issues);
    connect(logic, &BusinessLogicManager::sigRelevantCourses, this, &UIWaitPage::on_view_related_courses);
    connect(logic, &BusinessLogicManager::sigTimeout, this, &UIWaitPage::on_request_timeout);
}

UIWaitPage::~UIWaitPage()
{
    // The room's callback captures this page, so the room goes here, while the page's members
    // still exist, and not later in the base class. Deleting null, when no room was made, does
    // nothing.
    delete m_room.dialog;
}

// ---- The question -------------------------------------------------------------------

void UIWaitPage::setQuestion(SubmitQuestionInf question)
{
    // The order counts: resetTime() clears the flags and the clock, takeQuestion() then sets the
    // flags that addButtons() reads, and startCounting() comes last because a later reset would
    // wipe its elapsed time and estimate.
    clearButtons();
    resetTime();
    takeQuestion(question);
    addButtons();
    m_promptS->setText(m_peakPeriod ? tr("当前为提问高峰期，建议您选择文字提问！") : QString());
    startCounting(question.start_time);
}

void UIWaitPage::takeQuestion(const SubmitQuestionInf& question)
{
    // The same question delivered again keeps its serial, so replies still under way for it stay
    // valid; another ask_id makes them stale. The test must come before m_askId is overwritten.
    if (question.ask_id != m_askId)
        ++m_questionSerial;
    m_question = question;
    m_title = question.title;
    m_grade = question.grade;
    m_course = question.course;
    m_askId = question.ask_id;
    m_estimationMinutes = question.estimation_time;
    m_similar = isTrue(question.similar);
    m_similarCourse = isTrue(question.similar_course);
    m_peakPeriod = isTrue(question.peak_period);
    m_liveRoom = isTrue(question.live_room);
}

void UIWaitPage::startCounting(qint64 startTime)
{
    // startTime is in seconds since the epoch. A question sent 125 seconds ago starts at 125, and
    // the first tick shows 02：06. A start time ahead of the local clock would give a negative
    // count, so it is held at 0.
    m_elapsed = qMax<qint64>(0, QDateTime::currentSecsSinceEpoch() - startTime);
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(1000, Qt::CoarseTimer);
    // The elapsed time shows from the first tick on.
    m_estimate->setText(m_estimationMinutes <= kEstimateLimitMinutes
                            ? tr("预计时间：") + QString::number(m_estimationMinutes) + QStringLiteral("：00")
                            : tr("预计时间：大于20分钟"));
}

void UIWaitPage::resetTime()
{
    // Clears the offers as well as the clock, but leaves the buttons in the grid; only
    // setQuestion() rebuilds them.
    m_similar = m_similarCourse = m_peakPeriod = m_liveRoom = false;
    m_elapsed = 0;
    m_countDown->setText(tr("用时：00：00"));
    m_estimate->setText(tr("预计时间：00：00"));
}

void UIWaitPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    // Adds one per tick and does not read the clock again; only startCounting() measures against
    // the real time.
    ++m_elapsed;
    showElapsed();
}

void UIWaitPage::showElapsed()
{
    // Minutes run on past an hour: 3725 seconds show as 62：05.
    m_countDown->setText(tr("用时：") + twoDigits(m_elapsed / 60) + QStringLiteral("：") + twoDigits(m_elapsed % 60));
}

// ---- Buttons --------------------------------------------------------------------------

void UIWaitPage::clearButtons()
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        // A button may be rebuilt from inside its own click (a reply during its confirmation box).
        if (QWidget* w = item->widget()) {
            // deleteLater() waits for the event loop, so the button is hidden at once to keep it
            // from showing beside its successors. takeAt() has already removed it from the grid,
            // so button() no longer finds it.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller; deleting it does not delete the widget.
        delete item;
    }
}

QPushButton* UIWaitPage::addButton(const QString& text, const char* objectName, int cell)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(160, 45);
    button->setCursor(Qt::PointingHandCursor);
    // Cell 4 lands in row 1, column 1, both counted from 0.
    m_grid->addWidget(button, cell / kColumns, cell % kColumns, Qt::AlignRight);
    return button;
}

void UIWaitPage::addButtons()
{
    // Only buttons that are made use up a cell, so the grid has no gaps: with the live room as the
    // sole offer, view, listen and delete take cells 0, 1 and 2.
    int cell = 0;
    connect(addButton(tr("查看问题"), "viewIssuesButton", cell++), &QPushButton::clicked, this,
            &UIWaitPage::viewQuestion);
    if (m_similar)
        connect(addButton(tr("查看相似问题与答案"), "viewAnswersButton", cell++), &QPushButton::clicked, this,
                &UIWaitPage::viewSimilarIssues);
    if (m_similarCourse)
        connect(addButton(tr("查看相关课程"), "viewCoursesButton", cell++), &QPushButton::clicked, this,
                &UIWaitPage::viewRelatedCourses);
    if (m_peakPeriod)
        connect(addButton(tr("一键转成文字提问"), "transformButton", cell++), &QPushButton::clicked, this, [this] {
            // The confirmation belongs to the click; a direct call of transformToText() sends at
            // once. The pointer is tested after the box and before any member is used.
            QPointer<UIWaitPage> self(this);
            if (DialogMessage::showMessage(tr("确定要转成文字问题吗？"),
                                           DialogMessage::OkButton | DialogMessage::CancelButton) == 1 && self)
                transformToText();
        });
    if (m_liveRoom)
        connect(addButton(tr("旁听"), "listenButton", cell++), &QPushButton::clicked, this, &UIWaitPage::listenRoom);
    connect(addButton(tr("删除提问"), "deleteButton", cell++), &QPushButton::clicked, this, [this] {
        QPointer<UIWaitPage> self(this);
        if (DialogMessage::showMessage(tr("确定要删除该问题吗？"),
                                       DialogMessage::OkButton | DialogMessage::CancelButton) == 1 && self)
            deleteQuestion();
    });
}

QPushButton* UIWaitPage::button(const QString& objectName) const
{
    for (int i = 0; i < m_grid->count(); ++i) {
        // The cast gives null for an item that holds no push button, and such an item is passed
        // over.
        auto* b = qobject_cast<QPushButton*>(m_grid->itemAt(i)->widget());
        if (b && b->objectName() == objectName)
            return b;
    }
    return nullptr;
}

// ---- Requests ---------------------------------------------------------------------------

void UIWaitPage::send(NetMessage msg)
{
    // Noted before sending, so the entry exists whenever the reply comes. A second request of the
    // same type replaces the first entry, and replies are then judged by the newer one.
    m_asked.insert(msg.type, Asked{m_visits.stamp(), m_questionSerial});
    m_bridge->businessLogicManager()->netRequest(msg);
}

bool UIWaitPage::wanted(const QString& type) const
{
    const auto it = m_asked.constFind(type);
    // A type this page has not sent has no entry and is refused. A request sent under serial 3 is
    // refused once the serial is 4, whichever page the tab shows.
    if (it == m_asked.constEnd() || it->question != m_questionSerial)
        return false;
    return !followsTab(type) || m_visits.isCurrent(it->at);
}

void UIWaitPage::viewQuestion()
{
    LOG_INFO(L"my_ask_answer : begin");
    send(Requests::myAskAnswer(m_askId));
}

void UIWaitPage::viewSimilarIssues()
{
    LOG_INFO(L"requestIssuesList: begin");
    send(Requests::getSimilarIssues(m_askId, 1));
}

void UIWaitPage::viewRelatedCourses()
{
    LOG_INFO(L"get_similar_courses_list: begin");
    // Courses are looked up by the question's title, not its id. The message is kept in a variable
    // because its url is logged after sending.
    NetMessage msg = Requests::getRelevantCourses(m_title, 1);
    send(msg);
    LOG_INFO(L"UIWaitPage::viewRelatedCourses: %s", W(msg.url).c_str());
}

void UIWaitPage::transformToText()
{
    LOG_INFO(L"video_update_text : begin");
    send(Requests::videoUpdateText(m_askId));
}

void UIWaitPage::listenRoom()
{
    LOG_INFO(L"listen : begin");
    send(Requests::listen(m_askId, m_grade, m_course));
}

void UIWaitPage::deleteQuestion()
{
    LOG_INFO(L"delete_ask : begin");
    send(Requests::deleteAsk(m_askId));
}

// ---- Replies ------------------------------------------------------------------------------

void UIWaitPage::deleteSteps()
{
    // Moves first, so whatever the signal sets off already finds the old question's pending
    // replies out of date.
    ++m_questionSerial;
    emit sigDeleteQuestion();
    resetTime();
}

void UIWaitPage::tell(const QString& text, bool questionGone)
{
    // The delete steps wait until the student has closed the box, and are skipped if the page went
    // with it.
    QPointer<UIWaitPage> self(this);
    ok(text);
    if (self && questionGone)
        deleteSteps();
}

void UIWaitPage::on_view_question(bool ok_, QString text, ViewQuestionInf _view_qusetion_info, int)
{
    if (!wanted(QStringLiteral("my_ask_answer")))
        return;
    if (ok_) {
        emit sigViewQuestion(_view_qusetion_info);
        return;
    }
    // This reply has no separate code: on failure the text itself may be the code, which is then
    // replaced by a readable sentence.
    const bool gone = text == QLatin1String("100004");
    tell(gone ? tr("此问题已删除") : text, gone);
}

void UIWaitPage::on_view_similar_issues(bool ok_, QString code, QString message, IssAllData& data, int)
{
    if (!wanted(QStringLiteral("get_similar_issues")))
        return;
    if (ok_) {
        // The 1 is the page number that viewSimilarIssues() asked for.
        emit sigViewSimilarIssues(1, data, m_askId);
        return;
    }
    tell(message, code == QLatin1String("102"));
}

void UIWaitPage::on_view_related_courses(bool ok_, QString code, QString message, QString,
                                         RelatedVideoList& vecVideoList, int)
{
    if (!wanted(QStringLiteral("get_relevant_courses")))
        return;
    if (ok_) {
        emit sigViewRelatedCourses(1, vecVideoList, m_title);
        return;
    }
    tell(message, code == QLatin1String("100004"));
}

void UIWaitPage::on_transformto_Text(bool ok_, QString text, int)
{
    if (!wanted(QStringLiteral("video_update_text")))
        return;
    // Both outcomes ask for the user's last question again; only success resets the clock, since
    // after a failure the question goes on waiting.
    if (ok_) {
        UIToast::showToast(tr("转化文字成功"), this, kToastMs);
        emit sigGetUserLastQuestion();
        resetTime();
        return;
    }
    QPointer<UIWaitPage> self(this);
    ok(text);
    if (self)
        emit sigGetUserLastQuestion();
}

void UIWaitPage::on_listen(bool ok_, QString _content, QString message, QString channel, QString roomId, int)
{
    if (!wanted(QStringLiteral("listen")))
        return;
    if (ok_) {
        openListenStudio(channel, roomId);
        return;
    }
    QPointer<UIWaitPage> self(this);
    ok(message);
    if (!self)
        return;
    // On failure _content carries the code. One code means the question is gone, the other only
    // has the last question fetched again; any other code ends with the box.
    if (_content == QLatin1String("100004"))
        deleteSteps();
    else if (_content == QLatin1String("100005"))
        emit sigGetUserLastQuestion();
}

void UIWaitPage::on_delete_question(bool ok_, QString code, QString message, int)
{
    if (!wanted(QStringLiteral("delete_ask")))
        return;
    // Deleted now, or found gone already: either way there is no question left.
    tell(ok_ ? tr("问题删除成功！") : message, ok_ || code == QLatin1String("100004"));
}

void UIWaitPage::on_request_timeout(QString type)
{
    // The type is the key under which send() noted the request, so timeouts of requests made
    // elsewhere stay silent here.
    if (wanted(type))
        ok(tr("请求超时，请稍后重试！"));
}

// ---- The listen-in room ---------------------------------------------------------------------

void UIWaitPage::openListenStudio(const QString& channel, const QString& roomId)
{
    // Made on the first visit and used again afterwards, so the callback is set just once.
    if (!m_room.dialog)
        m_room = homework::makeListenStudio(this, [this] { emit sigGetUserLastQuestion(); });
    // The visit must begin before exec(), which blocks until the room closes.
    m_room.enterRoom(channel, roomId);
    // Returns when the room closes; the page may have gone meanwhile, and the room with it.
    QPointer<QDialog> room(m_room.dialog);
    room->exec();
}

void UIWaitPage::closeListenStudio()
{
    if (m_room.dialog)
        m_room.dialog->close();
}
