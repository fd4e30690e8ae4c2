// The title menu's dialogs and the user card: the update dialog's three modes,
// the manual update check and the hand-over to Updater, the feedback form's
// limits and request, the contact box and the card's masking and rows.
#include "TitleFixture.h"

#include "TitleBar/ContactDlg.h"
#include "TitleBar/FeedbackDlg.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleUpdateVersion.h"
#include "TitleBar/UITitleUserInfo.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Utils.h"

#include "launch/StartExternalProcess.h"

#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

using namespace titletest;
using standin::HttpRequest;
using standin::HttpResponse;

class tst_Dialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row as well as around plain tests, so a
    // table's rows do not see one another's requests or records.
    void init();
    void cleanup();
    void cleanupTestCase();

    void updateDialogModes();
    void updateCheck_data();
    void updateCheck();
    void updateCheckFailure();
    void upgradeHandsOverToUpdater();
    void feedbackChecks_data();
    void feedbackChecks();
    void feedbackPasteIsCut();
    void feedbackReplies();
    void contactBox();
    void cardMasking_data();
    void cardMasking();
    void cardRows();
    void cardWithoutTime();
    void cardButtonsOpenPagora_data();
    void cardButtonsOpenPagora();

private:
    // Gives null when no descendant has that object name. Callers use the result unchecked, so a
    // renamed widget ends the run instead of failing one comparison.
    QWidget* child(QWidget* root, const char* name) { return root->findChild<QWidget*>(QLatin1String(name)); }

    // Members are destroyed in reverse order, so the environment built on the server's address
    // goes before the server does.
    std::unique_ptr<standin::StandinHttpServer> m_server;
    std::unique_ptr<standin::ClientTestEnv> m_env;
    FakeGamma m_gamma;
    FakeProcesses m_processes;
    // Exit codes passed to the replaced exit handler. The upgrade would otherwise end the process
    // under test, so the list shows that it asked to quit and with which code.
    QList<int> m_exits;
};

// The server has to listen before its base URL is used to build the environment, and the
// environment has to exist before the recorders can be copied into its directory.
void tst_Dialogs::initTestCase()
{
    m_server = std::make_unique<standin::StandinHttpServer>();
    QVERIFY(m_server->listen());
    m_env = std::make_unique<standin::ClientTestEnv>(m_server->baseUrl());
    installRecorders(m_env->dir(), {"Updater", "Pagora"});
    platform::GammaBackend::setInstance(&m_gamma);
    platform::ProcessControl::setInstance(&m_processes);
    // The handler captures this object and is held statically by the dialog class, so
    // cleanupTestCase() has to take it out again.
    UITitleUpdateVersion::setExitHandler([this](int code) { m_exits << code; });
    currentUserName = QStringLiteral("demo");
    currentUserPwdHash = standin::demoCredential(QStringLiteral("demo123"));
}

// The fakes are members of this object, yet the platform classes keep plain pointers to them.
// Clearing the pointers here stops code that runs later from reaching destroyed objects.
void tst_Dialogs::cleanupTestCase()
{
    UITitleUpdateVersion::setExitHandler({});
    platform::GammaBackend::setInstance(nullptr);
    platform::ProcessControl::setInstance(nullptr);
}

void tst_Dialogs::init()
{
    // Tests replace handlers on the shared server, such as the dropped connection in
    // updateCheckFailure(). Installing the demo service anew keeps such an answer from leaking
    // into the next test.
    standin::installDemoService(*m_server);
    m_server->clearRequests();
    m_exits.clear();
    removeRecords(m_env->dir());
}

void tst_Dialogs::cleanup()
{
    closeToasts();
    // A companion started by the test may still be at work when its body ends. Waiting before the
    // records are deleted keeps a late one from being counted by the next test, which expects
    // exactly one.
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 10000);
    removeRecords(m_env->dir());
}

namespace {
// The result box's text laid out as the label lays it out, in the box's width:
// nothing of it may lie outside the box.
bool resultFits(QWidget* dialog)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("result_label"));
    // A QLabel clips text that is too large without reporting it, so the same HTML is laid out a
    // second time in a document with the label's font and no margin, and that size is measured.
    QTextDocument layout;
    layout.setDocumentMargin(0);
    layout.setDefaultFont(label->font());
    layout.setHtml(label->text());
    layout.setTextWidth(label->width());
    // Both directions are needed: text wraps at the set width, so too much of it shows as height,
    // while a word that cannot be broken shows as an ideal width above the label's.
    const bool fits = layout.idealWidth() <= label->width() && layout.size().height() <= label->height();
    if (!fits)
        qWarning() << "result text needs" << layout.idealWidth() << "x" << layout.size().height() << "in"
                   << label->size();
    return fits;
}
} // namespace

// One dialog goes through the modes in turn, so a mode must also hide what the one before it
// showed. Mode 1 reports a finished upgrade, mode 2 that the version is current, and mode 0 offers
// a new version with its notes.
void tst_Dialogs::updateDialogModes()
{
    UITitleUpdateVersion dlg;
    auto visible = [&](const char* name) { return child(&dlg, name)->isVisible(); };
    auto button = [&] { return static_cast<QPushButton*>(child(&dlg, "upgrade_button"))->text(); };

    dlg.setVersionInfo(QString(), QStringLiteral("1.0.0.1"));
    dlg.showMode(1);
    QVERIFY(dlg.isVisible());
    QVERIFY(!visible("title_label") && !visible("close_button") && !visible("notes_textEdit"));
    QVERIFY(visible("result_label"));
    QVERIFY(labelText(&dlg, "result_label").contains("升级成功"));
    QVERIFY(labelText(&dlg, "result_label").contains("版本号：v1.0.0.1"));
    QVERIFY(resultFits(&dlg));
    QCOMPARE(button(), QStringLiteral("完成"));
    QTest::mouseClick(static_cast<QPushButton*>(child(&dlg, "upgrade_button")), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());

    dlg.setVersionInfo(QString(), QStringLiteral("1.0.0.1"));
    dlg.showMode(2);
    QVERIFY(visible("title_label") && visible("close_button") && visible("result_label"));
    QVERIFY(!visible("notes_textEdit"));
    QCOMPARE(labelText(&dlg, "title_label"), QStringLiteral("Kobalu"));
    QVERIFY(labelText(&dlg, "result_label").contains("当前版本已是最新版本"));
    QVERIFY(resultFits(&dlg));
    QCOMPARE(button(), QStringLiteral("知道了"));

    dlg.setVersionInfo(QStringLiteral("修复了若干问题"), QStringLiteral("1.0.0.2"));
    dlg.showMode(0);
    QVERIFY(visible("title_label") && visible("close_button") && visible("notes_textEdit"));
    QVERIFY(!visible("result_label"));
    QCOMPARE(labelText(&dlg, "title_label"), QStringLiteral("发现Kobalu新版本"));
    QCOMPARE(static_cast<QTextEdit*>(child(&dlg, "notes_textEdit"))->toPlainText(), QStringLiteral("修复了若干问题"));
    QCOMPARE(button(), QStringLiteral("一键升级"));

    // An unknown mode changes nothing but still shows, centred.
    dlg.hide();
    // Moved to the corner first, so that the position compared below can only come from showMode()
    // centring the dialog again.
    dlg.move(0, 0);
    dlg.showMode(7);
    QVERIFY(dlg.isVisible());
    QCOMPARE(button(), QStringLiteral("一键升级"));
    QVERIFY(!visible("result_label"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The dialog counts as 415 by 245 here. On an available area of 1920 by 1040 the integer
    // divisions give (752, 397).
    QCOMPARE(dlg.pos(), QPoint((area.width() - 415) / 2, (area.height() - 245) / 2));
    QTest::mouseClick(static_cast<QPushButton*>(child(&dlg, "close_button")), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

// The rows are derived from the running version, so raising it does not break the table. The
// version must have at least four parts separated by dots, because parts[3] is read directly.
void tst_Dialogs::updateCheck_data()
{
    QTest::addColumn<QString>("announced");
    QTest::addColumn<int>("mode");
    const QString local = Utils::getVersion();
    const QStringList parts = local.split('.');
    // An equal version is not an update: mode 2 is expected, as for an older one.
    QTest::newRow("same") << local << 2;
    QTest::newRow("last part up") << QStringLiteral("%1.%2.%3.%4").arg(parts[0], parts[1], parts[2]).arg(parts[3].toInt() + 1)
                                 << 0;
    QTest::newRow("major up") << QStringLiteral("%1.0.0.0").arg(parts[0].toInt() + 1) << 0;
    // Digits run together would call 0.99.0.0 (9900) newer than 1.0.0.1 (1001).
    QTest::newRow("older, longer digits") << QStringLiteral("%1.99.0.0").arg(parts[0].toInt() - 1) << 2;
    QTest::newRow("unreadable") << QString() << 2;
}

void tst_Dialogs::updateCheck()
{
    QFETCH(QString, announced);
    QFETCH(int, mode);
    standin::DemoOptions options;
    options.version = announced;
    options.updatePath = QStringLiteral("127.0.0.1:1/update");
    options.updateMode = QStringLiteral("1"); // ignored by the manual check
    standin::installDemoService(*m_server, options);
    UITitleMenuAction menu;
    QTest::mouseClick(menu.findChild<QPushButton*>("upgrade_button"), Qt::LeftButton);
    QVERIFY(m_server->waitForRequests("/client/update_student.php", 1));
    // The request having reached the server does not mean that its answer has been handled. The
    // dialog opens once the event loop has delivered the reply, hence the second wait.
    QTRY_VERIFY(menu.updateDialog()->isVisible());
    QCOMPARE(menu.updateDialog()->mode(), mode);
    if (mode == 2)
        QVERIFY(labelText(menu.updateDialog(), "result_label").contains("版本号：v" + announced));
}

void tst_Dialogs::updateCheckFailure()
{
    // The connection is cut without an answer, so the client meets a transport error and not a
    // reply it could parse.
    m_server->on("GET", "/client/update_student.php", [](const HttpRequest&) {
        HttpResponse r;
        r.dropConnection = true;
        return r;
    });
    // Must be in place before the click: its hook closes the message box with a result, where a
    // modal box would otherwise wait for a user. The destructor takes the hook out again.
    MessageBoxes boxes;
    UITitleMenuAction menu;
    QTest::mouseClick(menu.findChild<QPushButton*>("upgrade_button"), Qt::LeftButton);
    QTRY_COMPARE(boxes.texts, QStringList{"网络请求异常"});
    QVERIFY(!menu.updateDialog()->isVisible());
}

void tst_Dialogs::upgradeHandsOverToUpdater()
{
    // The fake drops a name from this list when it is killed. The first click therefore finds an
    // Updater to end, and the second one further down finds none without further setup.
    m_processes.running = QStringList{"Updater"};
    m_processes.killed.clear();
    // identity() needs at least one ramp to have been set, so zeroing the count makes it prove a
    // reset done by this upgrade and not by an earlier test.
    m_gamma.calls = 0;
    UITitleUpdateVersion dlg;
    dlg.setUpdatePath(QStringLiteral("files.example:8080/up"));
    dlg.setVersionInfo(QStringLiteral("notes"), QStringLiteral("9.0.0.0"));
    dlg.showMode(0);
    QTest::mouseClick(static_cast<QPushButton*>(child(&dlg, "upgrade_button")), Qt::LeftButton);
    QCOMPARE(m_processes.killed, QStringList{"Updater"});
    QCOMPARE(m_exits, QList<int>{0});
    // Ending without the usual quit still puts the screen back.
    QVERIFY(m_gamma.identity());
    QTRY_COMPARE(records(m_env->dir(), "Updater").size(), 1);
    QCOMPARE(records(m_env->dir(), "Updater").at(0).args,
             (QStringList{"http://files.example:8080/up/config/updateCfg.json", "handleSelectUpdate"}));

    // Nothing to kill: nothing killed, Updater still started.
    m_processes.killed.clear();
    // The replaced exit handler returned, so the same dialog can be clicked again. Codes and
    // records are emptied to let the second start be counted from zero.
    m_exits.clear();
    removeRecords(m_env->dir());
    dlg.setUpdatePath(QString());
    QTest::mouseClick(static_cast<QPushButton*>(child(&dlg, "upgrade_button")), Qt::LeftButton);
    QVERIFY(m_processes.killed.isEmpty());
    QCOMPARE(m_exits, QList<int>{0});
    QTRY_COMPARE(records(m_env->dir(), "Updater").size(), 1);
    // With no update path the address is still put together, leaving an empty host between the
    // slashes. value(0) yields an empty string if there are no arguments, where at(0) would
    // assert.
    QCOMPARE(records(m_env->dir(), "Updater").at(0).args.value(0), QStringLiteral("http:///config/updateCfg.json"));
}

// The rows sit on both sides of the lower limit, 4 and 5 characters, and on the upper one at 255.
// Going past 255 is covered by feedbackPasteIsCut(), since the field itself cuts the text.
void tst_Dialogs::feedbackChecks_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message"); // empty: sent
    QTest::newRow("empty") << "" << "qq 1" << "问题描述不能为空";
    QTest::newRow("4 characters") << "abcd" << "qq 1" << "问题描述字数在5~255个字之间";
    // Blanks count as characters, so this is answered as too short and not as empty.
    QTest::newRow("4 blanks and nothing trimmed") << "    " << "qq 1" << "问题描述字数在5~255个字之间";
    QTest::newRow("no contact") << "abcde" << "" << "联系方式不能为空";
    QTest::newRow("5 characters") << "abcde" << "qq 1" << "";
    // The limit counts characters, not bytes: this one takes three bytes in UTF-8, so the accepted
    // text is 765 bytes long.
    QTest::newRow("255 characters") << QString(255, QChar(0x4F60)) << "a@b.c" << "";
    // Sent unescaped, this description would break at the ampersand into a content of "a" and a
    // second phone field, and the contact would split as well.
    QTest::newRow("form characters stay in their field") << "a&phone=x+y 你好%" << "1&2" << "";
}

void tst_Dialogs::feedbackChecks()
{
    QFETCH(QString, description);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    MessageBoxes boxes;
    FeedbackDlg dlg;
    dlg.descriptionEdit()->setPlainText(description);
    dlg.contactEdit()->setText(contact);
    QTest::mouseClick(dlg.findChild<QPushButton*>("commit_button"), Qt::LeftButton);
    if (!message.isEmpty()) {
        QCOMPARE(boxes.texts, QStringList{message});
        // That something does not happen cannot be waited for, so the test gives a request a
        // short, fixed time to turn up.
        QTest::qWait(50); // nothing is sent within this time
        QVERIFY(m_server->requestsTo("/api/feedback_api.php").isEmpty());
        return;
    }
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(m_server->waitForRequests("/api/feedback_api.php", 1));
    const HttpRequest request = m_server->requestsTo("/api/feedback_api.php").at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.formValue("user_name"), QStringLiteral("demo"));
    QCOMPARE(request.formValue("channel"), QStringLiteral("Windows学生"));
    QCOMPARE(request.formValue("phone"), contact);
    QCOMPARE(request.formValue("content"), description);
    // Exactly the four fields compared above. A separator that slipped through unescaped would
    // raise this count even if the values read by name looked right.
    QCOMPARE(request.form().queryItems().size(), 4);
}

// Of an insertion that is too long, the part that still fits is kept at the cursor. Here 250
// characters leave room for 5 of the 10 pasted at position 100, giving 100 + 5 + 150 = 255 with
// the cursor behind the inserted part at 105. Cutting the end of the whole text instead would lose
// characters typed earlier.
void tst_Dialogs::feedbackPasteIsCut()
{
    FeedbackDlg dlg;
    QPlainTextEdit* edit = dlg.descriptionEdit();
    edit->setPlainText(QString(250, QLatin1Char('a')));
    QCOMPARE(dlg.counterLabel()->text(), QStringLiteral("250/255"));
    // textCursor() returns a copy, so moving it has no effect on the editor until setTextCursor()
    // hands it back.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(100);
    edit->setTextCursor(cursor);
    edit->insertPlainText(QStringLiteral("0123456789"));
    QCOMPARE(edit->toPlainText().size(), 255);
    QCOMPARE(edit->toPlainText(), QString(100, 'a') + "01234" + QString(150, 'a'));
    QCOMPARE(edit->textCursor().position(), 105);
    QCOMPARE(dlg.counterLabel()->text(), QStringLiteral("255/255"));
    QVERIFY(dlg.counterLabel()->styleSheet().contains("#c62f2f"));
    // One more keystroke at the end is dropped.
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    QTest::keyClicks(edit, "z");
    QCOMPARE(edit->toPlainText().size(), 255);
    QVERIFY(!edit->toPlainText().endsWith('z'));
    edit->setPlainText("abc");
    QVERIFY(dlg.counterLabel()->styleSheet().contains("#444444"));
}

void tst_Dialogs::feedbackReplies()
{
    FeedbackDlg dlg;
    // The dialog has to be on screen from the start, because staying open or closing is how it
    // tells a refusal from a success.
    dlg.show();
    dlg.descriptionEdit()->setPlainText("some trouble");
    dlg.contactEdit()->setText("qq 5");
    m_server->on("POST", "/api/feedback_api.php", [](const HttpRequest&) {
        return HttpResponse::json(R"({"status":1003,"message":"提交太频繁"})");
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>("commit_button"), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(), QStringList{"提交太频繁"});
    QVERIFY(dlg.isVisible());
    // A refusal keeps what was typed, so the user can send it again without writing it anew.
    QCOMPARE(dlg.descriptionEdit()->toPlainText(), QStringLiteral("some trouble"));
    // toastTexts() lists the toasts still visible, so the first one must go before the next
    // comparison can expect a single text.
    closeToasts();

    // Puts the accepting answer back in place of the refusal, and the unchanged form is sent a
    // second time.
    standin::installDemoService(*m_server);
    QTest::mouseClick(dlg.findChild<QPushButton*>("commit_button"), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(), QStringList{"感谢您的反馈"});
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.descriptionEdit()->toPlainText().isEmpty());
    QVERIFY(dlg.contactEdit()->text().isEmpty());
}

void tst_Dialogs::contactBox()
{
    // The box deletes itself after closing. QPointer turns null at that moment, which makes the
    // deletion something the test can wait for and leaves no dangling pointer.
    QPointer<ContactDlg> box = new ContactDlg;
    box->show();
    QVERIFY(labelText(box, "info_label").contains(ContactDlg::servicePhone()));
    // A QDialog closes on Escape by default; this box has to stay open.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box->findChild<QPushButton*>("OnlinePushButton"), Qt::LeftButton);
    QTRY_VERIFY(!box); // closed and deleted
    QTRY_COMPARE(records(m_env->dir(), "Pagora").size(), 1);
    const Record r = records(m_env->dir(), "Pagora").at(0);
    QCOMPARE(r.args, QStringList{ServiceConfig::loginRedirectHost() + "/login/v/?url=" + ServiceConfig::webChatUrl()});
    // Account name and credential hash go to the program's standard input, one per line, and the
    // argument compared above holds just the address.
    QCOMPARE(r.input, "demo\n" + currentUserPwdHash.toUtf8() + "\n");
}

void tst_Dialogs::cardMasking_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eleven digits") << "13812345678" << "手机号：138****5678";
    // Eleven digits show the first three and the last four. With seven characters those two parts
    // together would spell out the whole account, so the tail is left off.
    QTest::newRow("seven characters") << "1381234" << "手机号：138****";
    QTest::newRow("two characters") << "ab" << "手机号：ab****";
}

void tst_Dialogs::cardMasking()
{
    QFETCH(QString, account);
    QFETCH(QString, shown);
    currentUserName = account;
    UITitleUserInfo card;
    card.setUserInfo(false);
    QCOMPARE(labelText(&card, "account_label"), shown);
    // The account name is shared by the whole process, and later tests expect "demo" in Pagora's
    // input.
    currentUserName = QStringLiteral("demo");
}

void tst_Dialogs::cardRows()
{
    UITitleUserInfo card;
    // An entry is a grade, its minutes and its days left. The second grade has no row on the card
    // and must not make another row appear.
    card.setTutorTime({{"小学", "120", "30"}, {"其他", "5", "5"}, {"高中", "60", "10"}});
    card.setUserInfo(true);
    card.show();
    QVERIFY(child(&card, "primary_badge_label")->isVisible());
    QVERIFY(child(&card, "senior_badge_label")->isVisible());
    QVERIFY(!child(&card, "junior_badge_label")->isVisible());
    QVERIFY(!child(&card, "junior_text_label")->isVisible());
    QVERIFY(!child(&card, "general_icon_label")->isVisible());
    QVERIFY(!child(&card, "buy_button")->isVisible());
    QVERIFY(!child(&card, "remaining_label")->isVisible());
    QCOMPARE(labelText(&card, "primary_text_label"),
             QStringLiteral("作业辅导时间:<font color=#DA3B38>120</font>分钟<br>(有效期 <font color=#DA3B38>30</font>天)"));
    QVERIFY(labelText(&card, "senior_text_label").contains(">60<"));
    QWidget* renew = child(&card, "renew_button");
    QVERIFY(renew->isVisible());
    QCOMPARE(static_cast<QPushButton*>(renew)->text(), QStringLiteral("续费"));
    // The renew button ends the senior row.
    QWidget* senior = child(&card, "senior_text_label");
    // Compares centres and allows two pixels, since button and text may differ in height and the
    // layout rounds.
    QVERIFY(qAbs(renew->geometry().center().y() - senior->geometry().center().y()) <= 2);
    QVERIFY(renew->x() > senior->x());
    const QMargins m = card.layout()->contentsMargins();
    QCOMPARE(m, QMargins(10, 40, 10, 20));

    // A later fill keeps the rows shown before.
    card.setTutorTime({{"通用", "30", "7"}});
    card.setUserInfo(true);
    QVERIFY(child(&card, "primary_badge_label")->isVisible());
    QVERIFY(child(&card, "general_icon_label")->isVisible());
    // The margins change with the rows shown: adding the general row to the two others moves the
    // top from 40 to 45 and the bottom from 20 to 45.
    QCOMPARE(card.layout()->contentsMargins(), QMargins(10, 45, 10, 45));
}

// Filling with false must undo an earlier fill with true: the junior row and the renew button
// disappear again, and the buy button with zero minutes takes their place. This is the counterpart
// of cardRows(), where a second fill with true keeps the old rows.
void tst_Dialogs::cardWithoutTime()
{
    UITitleUserInfo card;
    card.setTutorTime({{"初中", "10", "1"}});
    card.setUserInfo(true);
    card.setUserInfo(false);
    card.show();
    QVERIFY(!child(&card, "junior_badge_label")->isVisible());
    QVERIFY(!child(&card, "renew_button")->isVisible());
    QVERIFY(child(&card, "buy_button")->isVisible());
    QCOMPARE(labelText(&card, "remaining_label"),
             QStringLiteral("作业辅导剩余时间: <font color=#DA3B38>0</font>分钟"));
    QCOMPARE(card.layout()->contentsMargins(), QMargins(10, 25, 10, 25));
}

void tst_Dialogs::cardButtonsOpenPagora_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");
    QTest::newRow("续费") << "renew_button" << "/online/index.php";
    QTest::newRow("购买") << "buy_button" << "/online/tutor.php";
}

void tst_Dialogs::cardButtonsOpenPagora()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    UITitleUserInfo card;
    card.setTutorTime({{"初中", "10", "1"}});
    // The renew button belongs to a card with time and the buy button to one without, so the flag
    // is chosen to make the button under test the visible one.
    card.setUserInfo(button == "renew_button");
    card.show();
    QTest::mouseClick(card.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!card.isVisible());
    QTRY_COMPARE(records(m_env->dir(), "Pagora").size(), 1);
    const Record r = records(m_env->dir(), "Pagora").at(0);
    // The page is not opened directly: its address is passed as the url parameter of the login
    // redirect.
    QCOMPARE(r.args, QStringList{ServiceConfig::loginRedirectHost() + "/login/v/?url=" + ServiceConfig::mainWebHost() + path});
    QCOMPARE(r.input, "demo\n" + currentUserPwdHash.toUtf8() + "\n");
}

// Creates the QApplication that the widgets need, then runs the private slots in the order they
// are declared.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
