// The camera panel's queue side: the microphone queue and the online
// students built from the service's scripted replies, the rows' buttons, the
// question page in Pagora, rebuilding a queue from a row's own click, the
// tab strip, the player's and the own video's pages, the captions and the
// chosen devices.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "LatencyProbe.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"
#include "MainWindow/RoomParts/QueueRows.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "ScriptedLiveLayer.h"
#include "MainWindow/RoomParts/UIWatchQueue.h"
#include "RecordedStarts.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"
#include "launch/StartExternalProcess.h"

using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// Runs a real UICamera panel against a local HTTP server and checks what the panel builds and
// shows. The server, the test environment and the user's identity are set up once and shared,
// while init makes a new panel for each case and cleanup deletes it. A queue reaches the panel in
// one of two ways: fetch sends a request through a Bridge and returns the elements parsed from the
// scripted JSON, or a test makes the rows by hand. Either kind goes into setMicQueue or
// setWatchQueue, and the tests then read the widgets back, click them and watch the panel's
// signals.
QJsonObject micElement(const QString& uid, const QString& name, const QString& agree, const QString& askId,
                       const QString& terminal, const QString& vip)
{
    // Numbers and flags travel as strings too, so an empty string can stand for an absent value.
    // The registration time is the same for each element, so it gives no hint of the order in
    // which the rows belong.
    return QJsonObject{{"student_user_id", uid}, {"student_nick_name", name}, {"reg_time", "1735351000"},
                       {"agree_talk_time", agree}, {"channel", "ch-1"}, {"ask_id", askId},
                       {"client_type", terminal}, {"vip", vip}};
}

QByteArray queueReply(const QJsonArray& data)
{
    return QJsonDocument(QJsonObject{{"message", "success"}, {"chinese_message", QStringLiteral("获取成功")},
                                     {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// A row of the student's own (user 10001) unless another user is named.
MicQueueRow row(const QString& agree, const QString& question = QString(), const QString& terminal = "pc",
                const QString& vip = "0", const QString& name = QStringLiteral("小明"),
                const QString& uid = QStringLiteral("10001"))
{
    // The row is filled by position: user, name, agree time, question, terminal, vip. The
    // parameters come in another order, with the ones that vary most often first.
    return MicQueueRow{uid, name, agree, question, terminal, vip};
}

// Searches the whole widget tree below root, so it finds movies in replaced rows that still await
// deletion as well as those in current rows. A movie without a parent under root is not counted.
int runningMovies(QObject* root)
{
    const QList<QMovie*> movies = root->findChildren<QMovie*>();
    return int(std::count_if(movies.cbegin(), movies.cend(),
                             [](QMovie* movie) { return movie->state() == QMovie::Running; }));
}

// Returns null when the row has no button of that name, which the tests use as proof of absence. A
// button that exists but is hidden is still returned, so visibility needs its own check.
QPushButton* button(QWidget* row, const char* name)
{
    return row->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Qt Test calls init and cleanup around each test function, and again for each row of a _data
// table, so a case never sees the widgets of the one before. The server, the scripted arrays and
// the recorded process starts do carry over.
class tst_RoomQueues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void micRow_data();
    void micRow();
    void repliesFillTheQueues();
    void questionButtonOpensThePageInPagora();
    void rowButtonsReachTheRoom();
    void rebuildFromARowsOwnClick();
    void tenRebuildsLeaveTheLastRows();
    void largeQueues_data();
    void largeQueues();
    void namesShowAsCharacters();
    void tabStrip_data();
    void tabStrip();
    void playerPages();
    void ownVideoPages_data();
    void ownVideoPages();
    void captions();
    void chosenDevices();

private:
    // Sends a queue request through a bridge and waits for its parsed reply.
    template <typename Element, typename Signal>
    std::vector<Element> fetch(const NetMessage& message, Signal signal);

    standin::StandinHttpServer m_http;
    std::unique_ptr<standin::ClientTestEnv> m_env;
    // The server's handler reads these two arrays when a request arrives, not when it is
    // registered, so a test can set them at any time before its fetch.
    QJsonArray m_micData;
    QJsonArray m_watchData;
    UICamera* m_camera = nullptr;
};

void tst_RoomQueues::initTestCase()
{
    standin::useScriptedLiveLayer(); // the videos stay off real devices and servers
    m_http.on("POST", "/kbtv/homework_action.php", [this](const HttpRequest& request) {
        // Only getWatchQueue gets the listeners; a request with another method is answered with
        // the microphone data. That is why the tutor room's queue request and the homework room's
        // isMicQueue request both yield the same three elements.
        const QString method = request.formValue("method");
        return HttpResponse::json(queueReply(method == "getWatchQueue" ? m_watchData : m_micData));
    });
    // The server has to listen before its base URL is handed to the environment, and the
    // environment has to exist before the recorder for Pagora can be put into its directory.
    QVERIFY(m_http.listen());
    m_env = std::make_unique<standin::ClientTestEnv>(m_http.baseUrl());
    QVERIFY(recorded::installRecorders(m_env->dir(), {"Pagora"}));
    // This is also the default uid in row(), so rows made without naming a user count as the
    // student's own and get the cancel or hang-up button.
    currentUserId = "10001";
    currentUserName = "demo";
    currentUserPwdHash = "0123456789abcdef0123456789abcdef";
}

void tst_RoomQueues::init()
{
    m_camera = new UICamera;
    // The width matters to the tab tests: 260 px make two tabs of 130 px, so a click at x = 10
    // hits the first and one at x = 200 the second.
    m_camera->resize(260, 700);
    m_camera->move(100, 50);
    m_camera->show();
    // Visibility checks, mouse clicks and layout positions mean something only once the window is
    // on screen, so no test starts before that.
    QVERIFY(QTest::qWaitForWindowExposed(m_camera));
}

void tst_RoomQueues::cleanup()
{
    // Deleting the panel also drops the connections made from it. The test object used as their
    // context lives on, so a lambda holding references to a finished test's locals could otherwise
    // still be called.
    delete m_camera;
}

// Returns the elements of one reply by running the event loop until the given signal reports
// success. The Bridge lives only for this call, so each fetch starts with its own business logic.
template <typename Element, typename Signal>
std::vector<Element> tst_RoomQueues::fetch(const NetMessage& message, Signal signal)
{
    Bridge bridge;
    std::vector<Element> list;
    bool done = false;
    connect(bridge.businessLogicManager(), signal, this,
            [&](bool ok, QString, std::vector<Element>& elements, int) {
                // Only a successful reply ends the wait. One reported with ok = false leaves done
                // unset, so the loop runs the full five seconds before the warning.
                done = ok;
                list = elements;
            });
    NetMessage request = message;
    bridge.businessLogicManager()->netRequest(request);
    // QVERIFY returns without a value and so cannot be used in a function that returns a vector. A
    // timeout is only logged here, and the caller's check on the number of elements or rows is
    // what fails the test.
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("no reply to %s", qPrintable(message.type));
    return list;
}

void tst_RoomQueues::micRow_data()
{
    QTest::addColumn<QString>("agree");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("uid");
    // The expected visible buttons, joined by spaces in the fixed order cancelMic, closeMic,
    // view_questionButton. An empty string means that the row shows none of them.
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("icon");
    const QString own = QStringLiteral("10001");
    QTest::newRow("waiting, 0") << "0" << "0" << "pc" << "1" << own << "cancelMic" << "pc";
    QTest::newRow("waiting, empty") << "" << "" << "android" << "0" << own << "cancelMic" << "android";
    // Text that is not a number counts as no agree time, so the row is waiting, and as no
    // question, so there is no question button.
    QTest::newRow("waiting, unreadable") << "soon" << "x" << "ios" << "0" << own << "cancelMic" << "ios";
    QTest::newRow("connected with a question") << "1735351200" << "4001" << "client" << "1" << own
                                               << "closeMic view_questionButton" << "client";
    // A negative time is neither waiting nor connected as far as the buttons go: no cancel, no
    // hang-up, and only question 17 can be opened. The terminal name is matched by case, so "PC"
    // falls back to the client icon.
    QTest::newRow("negative agree time") << "-3" << "17" << "PC" << "0" << own << "view_questionButton" << "client";
    // An empty terminal also falls back to the client icon, and a vip value of "2" does not show
    // the badge, since only "1" does.
    QTest::newRow("unknown terminal") << "5" << "0" << "" << "2" << own << "closeMic" << "client";
    // Another student's place is not the student's to give up or hang up.
    QTest::newRow("another student waiting") << "0" << "0" << "pc" << "0" << "10009" << "" << "pc";
    QTest::newRow("another student connected, with a question") << "1735351200" << "4001" << "ios" << "0" << "10009"
                                                                << "view_questionButton" << "ios";
    // An empty user id must not match the logged-in student, so the row gets no cancel button.
    QTest::newRow("a row without a user") << "0" << "0" << "pc" << "0" << "" << "" << "pc";
}

void tst_RoomQueues::micRow()
{
    QFETCH(QString, agree);
    QFETCH(QString, question);
    QFETCH(QString, terminal);
    QFETCH(QString, vip);
    QFETCH(QString, uid);
    QFETCH(QString, buttons);
    QFETCH(QString, icon);
    UIMicQueueItem item(row(agree, question, terminal, vip, QStringLiteral("小明"), uid));
    item.show();
    QStringList shown;
    // Existence alone is not enough, because a row may hold a button that it keeps hidden. The
    // order of this list must match the order used in the table's buttons column.
    for (const char* name : {"cancelMic", "closeMic", "view_questionButton"})
        if (QPushButton* b = button(&item, name); b && b->isVisible())
            shown << QLatin1String(name);
    QCOMPARE(shown.join(' '), buttons);
    // Works out the expected state from the raw text: "1735351200" gives a positive number and so
    // connected, while "", "soon" and "-3" give 0, 0 and -3 and so not connected.
    const bool connected = agree.toLongLong() > 0;
    QCOMPARE(item.findChild<QLabel*>("linkLabel") != nullptr, connected);
    if (connected) {
        QCOMPARE(item.findChild<QLabel*>("linkLabel")->text(), QStringLiteral("连接中"));
        QLabel* animation = item.findChild<QLabel*>("linkAnimation");
        QVERIFY(animation->movie() && animation->movie()->state() == QMovie::Running);
    }
    QVERIFY(item.findChild<QLabel*>("terminal_" + icon));
    // In a microphone row the badge label is there for members and others alike and is only
    // hidden, whereas a listener's row has no such label at all without membership.
    QCOMPARE(item.findChild<QLabel*>("vipLabel")->isVisible(), vip == "1");
    QCOMPARE(item.height(), 80);
}

// The rows of the service's replies, in reply order, through the same
// parsers the rooms use: two waiting students (one of them the user), one on
// the microphone with a question; three listeners, one of them a member.
void tst_RoomQueues::repliesFillTheQueues()
{
    m_micData = {micElement("10002", QStringLiteral("小红"), "1735351300", "4001", "android", "1"),
                 micElement("10001", QStringLiteral("演示同学"), "", "0", "pc", "0"),
                 micElement("10003", QStringLiteral("小刚"), "0", "", "ios", "0")};
    m_watchData = {QJsonObject{{"uid", "10004"}, {"nick_name", QStringLiteral("旁听一")}, {"client_type", "pc"}, {"vip", "1"}},
                   QJsonObject{{"uid", "10005"}, {"nick_name", QStringLiteral("旁听二")}, {"client_type", "client"}, {"vip", "0"}},
                   QJsonObject{{"uid", "10006"}, {"nick_name", QStringLiteral("旁听三")}, {"client_type", "ios"}, {"vip", "0"}}};
    const auto mic = fetch<MicElement>(Requests::getMicQueue(Requests::Room::Tutor, "ch-1"),
                                       &BusinessLogicManager::sigGetMicQueue);
    const auto own = fetch<MicElement>(Requests::isMicQueue(Requests::Room::HomeworkHelp, "ch-1"),
                                       &BusinessLogicManager::sigGetIsMicQueue);
    const auto watch = fetch<WatchElement>(Requests::getWatchQueue(Requests::Room::Tutor, "ch-1"),
                                           &BusinessLogicManager::sigGetWatchQueue);
    QCOMPARE(int(mic.size()), 3);
    QCOMPARE(int(own.size()), 3);
    // Microphone elements are first converted to MicQueueRow, while the listeners' elements go to
    // the panel as they were parsed.
    m_camera->setMicQueue(micQueueRows(mic));
    m_camera->setWatchQueue(watch);

    const QList<UIMicQueueItem*> rows = m_camera->micQueue()->items();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0]->row().nickName, QStringLiteral("小红"));
    QCOMPARE(rows[0]->state(), UIMicQueueItem::Connected);
    // The first row is on the microphone but belongs to user 10002, so it offers the question 4001
    // and no way to hang up.
    QVERIFY(!button(rows[0], "closeMic") && button(rows[0], "view_questionButton"));
    QCOMPARE(rows[1]->row().userId, currentUserId);
    QCOMPARE(rows[1]->state(), UIMicQueueItem::Waiting);
    QVERIFY(button(rows[1], "cancelMic") && !button(rows[1], "view_questionButton"));
    QCOMPARE(rows[2]->row().nickName, QStringLiteral("小刚"));
    QCOMPARE(rows[2]->state(), UIMicQueueItem::Waiting);
    // The third student waits just like the second, but is not the logged-in user, so there is no
    // cancel button.
    QVERIFY(!button(rows[2], "cancelMic"));
    QCOMPARE(micQueueRows(own).at(1).userId, currentUserId);

    const QList<UIWatchQueueItem*> listeners = m_camera->watchQueue()->items();
    QCOMPARE(listeners.size(), 3);
    QStringList names;
    for (UIWatchQueueItem* item : listeners)
        names << item->findChild<QLabel*>("nameLabel")->text();
    QCOMPARE(names, QStringList({QStringLiteral("旁听一"), QStringLiteral("旁听二"), QStringLiteral("旁听三")}));
    QVERIFY(listeners[0]->findChild<QLabel*>("vipLabel"));
    QVERIFY(!listeners[1]->findChild<QLabel*>("vipLabel"));
    QVERIFY(listeners[2]->findChild<QLabel*>("terminal_ios"));
    QCOMPARE(listeners[0]->height(), 30);
}

void tst_RoomQueues::questionButtonOpensThePageInPagora()
{
    // The process starter is one shared instance, so a start still running from earlier has to end
    // before this test counts its own.
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 5000);
    // Recorded starts pile up in the environment's directory, so the test looks for one more than
    // before and not for a fixed number.
    const int before = recorded::starts(m_env->dir(), "Pagora").size();
    m_camera->setMicQueue({row("1735351200", "4001")});
    QTest::mouseClick(button(m_camera->micQueue()->items().at(0), "view_questionButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(recorded::starts(m_env->dir(), "Pagora").size(), before + 1, 5000);

    recorded::Start start;
    for (const recorded::Start& s : recorded::starts(m_env->dir(), "Pagora"))
        if (s.args.value(0).contains("4001"))
            start = s;
    // The page address is itself a parameter of the login address, so it is percent-encoded as a
    // whole: "/?channel=tv_ask" becomes "%2F%3Fchannel%3Dtv_ask" and cannot be taken for part of
    // the outer query.
    const QString page = "http://" + QUrl(m_http.baseUrl()).authority() + "/forum/4001/?channel=tv_ask";
    QCOMPARE(start.args, QStringList(m_http.baseUrl() + "/login/v/?url=" + QUrl::toPercentEncoding(page)));
    // The name and the password hash are expected in the recorded input, one on each line. The
    // argument list compared above holds nothing but the address.
    QCOMPARE(start.input, currentUserName + "\n" + currentUserPwdHash + "\n");
}

void tst_RoomQueues::rowButtonsReachTheRoom()
{
    QSignalSpy cancel(m_camera, &UICamera::sigCancelMic);
    QSignalSpy close(m_camera, &UICamera::sigCloseMic);
    // Agree time 0 makes the first row a waiting one with a cancel button, and 99 makes the second
    // a connected one with a hang-up button. Both signals are counted after each click, so a
    // button wired to the wrong signal shows up.
    m_camera->setMicQueue({row("0"), row("99")});
    QTest::mouseClick(button(m_camera->micQueue()->items().at(0), "cancelMic"), Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(close.count(), 0);
    QTest::mouseClick(button(m_camera->micQueue()->items().at(1), "closeMic"), Qt::LeftButton);
    QCOMPARE(close.count(), 1);
    QCOMPARE(cancel.count(), 1);
}

// A room that answers a row's click by rebuilding the queue at once (a reply
// in the nested loop of its question box does the same) frees the clicked
// row only after the click has returned.
void tst_RoomQueues::rebuildFromARowsOwnClick()
{
    m_camera->setMicQueue({row("0", "0", "pc", "0", "first"), row("7")});
    // A QPointer turns null when its widget is destroyed, which lets the test tell a row that is
    // merely hidden from one that is gone.
    QPointer<UIMicQueueItem> clicked = m_camera->micQueue()->items().at(0);
    QPointer<UIMicQueueItem> other = m_camera->micQueue()->items().at(1);
    bool aliveInHandler = false;
    connect(m_camera, &UICamera::sigCancelMic, this, [&] {
        m_camera->setMicQueue({row("12", "0", "pc", "0", "after")});
        // The clicked button's own handler is still on the call stack here. Were the old row
        // destroyed inside setMicQueue, control would return into a deleted object.
        aliveInHandler = !clicked.isNull();
    });
    QTest::mouseClick(button(clicked, "cancelMic"), Qt::LeftButton);
    QVERIFY(aliveInHandler);
    // Right after the click the old row still exists, but it is already hidden, so it cannot show
    // beside the new one. The actual deletion needs the event loop, which the next line runs.
    QVERIFY(clicked && clicked->isHidden());
    QTRY_VERIFY(!clicked && !other);
    QCOMPARE(m_camera->micQueue()->items().size(), 1);
    QCOMPARE(m_camera->micQueue()->items().at(0)->row().nickName, QStringLiteral("after"));
}

void tst_RoomQueues::tenRebuildsLeaveTheLastRows()
{
    for (int n = 1; n <= 10; ++n) {
        std::vector<MicQueueRow> rows;
        // The number of rows changes from round to round: 2, 3, 4, 1, then again from 2. Round 10
        // gives 10 % 4 + 1 = 3, the count checked below.
        for (int i = 0; i < n % 4 + 1; ++i)
            rows.push_back(row(QString::number(i), "0", "pc", "0", QStringLiteral("第%1轮%2").arg(n).arg(i)));
        m_camera->setMicQueue(rows);
    }
    // Counts all row widgets under the queue, not just those in items(). The ten rounds create 25
    // rows in total, so the count comes down to 3 only when the replaced ones have really been
    // freed.
    QTRY_COMPARE(m_camera->micQueue()->findChildren<UIMicQueueItem*>().size(), 3);
    const QList<UIMicQueueItem*> rows = m_camera->micQueue()->items();
    QCOMPARE(rows.size(), 3);
    // Top-aligned, 10 px apart, in the given order.
    int y = -1;
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->row().nickName, QStringLiteral("第10轮%1").arg(i));
        QVERIFY(rows[i]->y() > y);
        y = rows[i]->geometry().bottom();
    }
    QVERIFY(rows[0]->y() < 20);
    // QRect::bottom() is the last pixel inside the row, hence the extra 1: a row of 80 px at y = 0
    // ends at 79, and with the next at 90 the gap is 90 - 79 - 1 = 10.
    QCOMPARE(rows[1]->y() - rows[0]->geometry().bottom() - 1, 10);
}

void tst_RoomQueues::largeQueues_data()
{
    QTest::addColumn<bool>("watch");
    QTest::addColumn<int>("count");
    QTest::newRow("microphone queue, 1,000 on the microphone") << false << 1000;
    QTest::newRow("online students, 2,000") << true << 2000;
}

// A reply of thousands builds one scroll list's worth of rows, and the
// student's own row wherever it stands; the window keeps answering, and
// however many are on the microphone one animation runs, only while the
// queue is shown.
void tst_RoomQueues::largeQueues()
{
    QFETCH(bool, watch);
    QFETCH(int, count);
    std::vector<MicQueueRow> rows;
    std::vector<WatchElement> listeners;
    for (int i = 0; i < count; ++i) {
        // Ids from 20000 up never equal the user's 10001, so none of these rows is the student's
        // own.
        const QString uid = QString::number(20000 + i);
        rows.push_back(row("1735351200", "0", "pc", "0", QStringLiteral("连麦%1").arg(i), uid));
        listeners.push_back(WatchElement{uid, QStringLiteral("旁听%1").arg(i), "pc", "0"});
    }
    // The student's own row stands last, far behind the limit on built rows, so it appears only if
    // the panel looks for it separately.
    rows.push_back(row("0", "0", "pc", "0", QStringLiteral("演示同学")));

    // The listeners' tab has to be in front before the queue is filled, or their rows would be
    // built without being laid out and shown, and the measurement would miss that work.
    if (watch)
        QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(200, UICamera::videoHeight + 10));
    // The probe starts before the queue is set, so the time spent building the rows counts towards
    // the longest hold as well as the layout and painting that follow.
    standin::LatencyProbe probe;
    probe.start();
    if (watch)
        m_camera->setWatchQueue(listeners);
    else
        m_camera->setMicQueue(rows);
    QWidget* last = watch ? static_cast<QWidget*>(m_camera->watchQueue()->items().last())
                          : m_camera->micQueue()->items().last();
    QTRY_VERIFY(last->y() > 0); // laid out
    QTest::qWait(200); // and shown for a while
    const qint64 held = probe.stop();
    qInfo("held at most %lld ms", held);
    QVERIFY2(held < 100, qPrintable(QStringLiteral("held for %1 ms").arg(held)));

    if (watch) {
        QCOMPARE(m_camera->watchQueue()->items().size(), queuerows::maxRows);
        return;
    }
    const QList<UIMicQueueItem*> built = m_camera->micQueue()->items();
    // The limit's worth of rows from the front, plus the student's own as the last one.
    QCOMPARE(built.size(), queuerows::maxRows + 1);
    QCOMPARE(built.last()->row().userId, currentUserId);
    QVERIFY(button(built.last(), "cancelMic"));
    QCOMPARE(runningMovies(m_camera), 1);
    // Another tab: nothing of the queue moves.
    QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(200, UICamera::videoHeight + 10));
    QCOMPARE(runningMovies(m_camera), 0);
    QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(10, UICamera::videoHeight + 10));
    QCOMPARE(runningMovies(m_camera), 1);
    // The replaced rows may still be in the widget tree at this point, waiting for deletion, so a
    // count of 0 means that their animation was stopped and not just left to go with them.
    m_camera->setMicQueue({row("0")});
    QCOMPARE(runningMovies(m_camera), 0);
}

// Names from the service are text, not markup: their width is that of the
// characters.
void tst_RoomQueues::namesShowAsCharacters()
{
    const QString name = QStringLiteral("<b>x</b><img src=\"/etc\">");
    m_camera->setMicQueue({row("0", "0", "pc", "0", name)});
    m_camera->setWatchQueue({WatchElement{"1", name, "pc", "0"}});
    m_camera->setTeacherName(name);
    QList<QLabel*> labels{m_camera->micQueue()->items().at(0)->findChild<QLabel*>("nameLabel"),
                          m_camera->watchQueue()->items().at(0)->findChild<QLabel*>("nameLabel"),
                          m_camera->teacherCaption()->label()};
    for (QLabel* label : labels) {
        // Only the start is compared, because the teacher's caption adds its own ending to the
        // name.
        QVERIFY(label->text().startsWith(name));
        // Read as markup, the name would shrink to a bold x and a picture. A width of at least
        // that of all its characters shows that the tags are drawn as text.
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(name));
    }
}

void tst_RoomQueues::tabStrip_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("tab");
    const int strip = UICamera::videoHeight + 10;
    QTest::newRow("last pixel of the first tab") << 129 << strip << 0;
    QTest::newRow("first pixel of the second tab") << 130 << strip << 1;
    QTest::newRow("right edge") << 259 << strip << 1;
    QTest::newRow("on the strip's top line") << 200 << UICamera::videoHeight << 0;
    QTest::newRow("below the strip") << 200 << UICamera::videoHeight + 40 << 0;
}

void tst_RoomQueues::tabStrip()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, tab);
    std::vector<WatchElement> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(WatchElement{QString::number(i), QStringLiteral("旁听%1").arg(i), "pc", "0"});
    m_camera->setWatchQueue(many);
    QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(200, UICamera::videoHeight + 10));
    QCOMPARE(m_camera->currentTab(), 1);
    // The scroll range exists only after layout. Setting 100 while the maximum is still 0 would be
    // cut to 0, and the final check for 0 would then prove nothing.
    QTRY_VERIFY(m_camera->queueScroll()->verticalScrollBar()->maximum() > 0);
    m_camera->queueScroll()->verticalScrollBar()->setValue(100);

    // Going back to the first tab gives each table row the same start, so an expected 0 can mean
    // either that the first tab was clicked or that the click was ignored.
    QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(10, UICamera::videoHeight + 10));
    QCOMPARE(m_camera->currentTab(), 0);
    QTest::mouseClick(m_camera, Qt::LeftButton, {}, QPoint(x, y));
    QCOMPARE(m_camera->currentTab(), tab);
    QCOMPARE(m_camera->queueStack()->currentIndex(), tab);
    // The position was 100 on the listeners' tab, and changing tabs must take it back to the top,
    // also when the last click changed nothing.
    QCOMPARE(m_camera->queueScroll()->verticalScrollBar()->value(), 0);
}

void tst_RoomQueues::playerPages()
{
    QStackedWidget* stack = m_camera->playerStack();
    QCOMPARE(stack->currentWidget(), m_camera->playerPage());
    m_camera->startLoading();
    QCOMPARE(stack->currentWidget(), m_camera->loadingPage());
    QVERIFY(stack->styleSheet().contains("background-color: #000000"));
    m_camera->stopLoading();
    QCOMPARE(stack->currentWidget(), m_camera->playerPage());
    QVERIFY(stack->styleSheet().contains("camera_bk_small"));
    m_camera->on_stop_play();
    QCOMPARE(stack->currentWidget(), m_camera->reloadPage());
    QTest::mouseClick(m_camera->reloadButton(), Qt::LeftButton);
    QCOMPARE(stack->currentWidget(), m_camera->loadingPage());
    // Brings the reload page up again, so that stopVideo has a page other than the player's to
    // leave.
    m_camera->on_stop_play();
    m_camera->stopVideo();
    QCOMPARE(stack->currentWidget(), m_camera->playerPage());
}

void tst_RoomQueues::ownVideoPages_data()
{
    QTest::addColumn<bool>("camera");
    // The status kind is kept as a plain int in the table and cast to MsgType where it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("voiceOnly");
    QTest::newRow("camera off, connected") << false << 0 << true;
    QTest::newRow("camera off, notice") << false << 2 << false;
    QTest::newRow("camera on, connected") << true << 0 << false;
}

// Without the camera, the push's progress shows the voice-only picture; a
// stop or an error, and stopVideo, show the pusher again. Every status is
// passed on.
void tst_RoomQueues::ownVideoPages()
{
    QFETCH(bool, camera);
    QFETCH(int, kind);
    QFETCH(bool, voiceOnly);
    QSignalSpy passed(m_camera, &UICamera::sigPushStatus);
    m_camera->setCameraOn(camera);
    QCOMPARE(m_camera->cameraFlag(), camera);
    m_camera->on_push_status(MsgType(kind), QStringLiteral("连接成功"));
    // Compares two truth values, so the case fails both when the voice-only page is missing and
    // when it appears though it should not.
    QCOMPARE(m_camera->ownStack()->currentWidget() == m_camera->voiceOnlyPage(), voiceOnly);
    QCOMPARE(passed.count(), 1);
    QCOMPARE(passed.at(0).at(0).value<MsgType>(), MsgType(kind));
    QCOMPARE(passed.at(0).at(1).toString(), QStringLiteral("连接成功"));
    // Going back to the pusher page can be seen only from the voice-only page, so the other cases
    // skip this. The progress status in between brings the voice-only page back, giving stopVideo
    // something to undo as well.
    if (voiceOnly) {
        m_camera->on_push_status(MsgError, QStringLiteral("推流失败"));
        QCOMPARE(m_camera->ownStack()->currentWidget(), m_camera->pusherPage());
        m_camera->on_push_status(MsgProgress, QStringLiteral("连接成功"));
        m_camera->stopVideo();
        QCOMPARE(m_camera->ownStack()->currentWidget(), m_camera->pusherPage());
    }
}

void tst_RoomQueues::captions()
{
    m_camera->setTeacherName(QStringLiteral("王"));
    m_camera->setStudentName(QStringLiteral("演示"));
    QCOMPARE(m_camera->teacherCaption()->text(), QStringLiteral("王老师"));
    QCOMPARE(m_camera->studentCaption()->text(), QStringLiteral("演示同学"));
    m_camera->hideOverlays();
    QVERIFY(!m_camera->teacherCaption()->isVisible() && !m_camera->studentCaption()->isVisible());
    m_camera->move(150, 80);
    // The window system may apply the move late. The captions are placed by screen coordinates, so
    // placing them before the panel has arrived would use the old position.
    QTRY_COMPARE(m_camera->mapToGlobal(QPoint(0, 0)), QPoint(150, 80));
    m_camera->placeOverlays();
    // Each caption is expected at the top left corner of its video's stack, 110 by 25 px, in
    // screen coordinates and not relative to the panel.
    QTRY_COMPARE(m_camera->teacherCaption()->geometry(),
                 QRect(m_camera->playerStack()->mapToGlobal(QPoint(0, 0)), QSize(110, 25)));
    QTRY_COMPARE(m_camera->studentCaption()->geometry(),
                 QRect(m_camera->ownStack()->mapToGlobal(QPoint(0, 0)), QSize(110, 25)));
    QVERIFY(m_camera->teacherCaption()->isVisible() && m_camera->studentCaption()->isVisible());
}

// The devices chosen in the device check are read whenever a panel is made;
// a missing file or key leaves the names empty.
void tst_RoomQueues::chosenDevices()
{
    const QString file = m_env->dir() + "/config/deviceCfg.ini";
    {
        // The inner block ends the QSettings object before a panel is made, because its destructor
        // writes any pending values to the file.
        QSettings devices(file, QSettings::IniFormat);
        devices.setValue("Camera/name", QStringLiteral("USB 摄像头 (1)"));
        devices.setValue("Mic/name", "alsa_input.null");
        devices.setValue("Result/flag", "1");
    }
    UICamera panel;
    QCOMPARE(selectedCameraName, QStringLiteral("USB 摄像头 (1)"));
    QCOMPARE(selectedMicName, QStringLiteral("alsa_input.null"));
    // No speaker key was written above, so this covers a missing key in a file that exists.
    QCOMPARE(selectedSpeakerName, QString());
    QVERIFY(QFile::remove(file));
    // The names are globals that still hold the first panel's values. With the file gone, making a
    // second panel must clear them and not leave the old devices chosen.
    UICamera again;
    QCOMPARE(selectedCameraName, QString());
    QCOMPARE(selectedMicName, QString());
}

QTEST_MAIN(tst_RoomQueues)
#include "tst_room_queues.moc"
