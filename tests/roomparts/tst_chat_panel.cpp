// The chat panel with its real chat page: sending by key and button, the
// input around the user's own echo and others' messages, texts and names
// from outside shown as characters (and nothing of them run), pictures,
// system lines, the chat format of the input and its context menu.
#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ChatPage.h"
#include "ClientTestEnv.h"
#include "LatencyProbe.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "web/CtrlWebView.h"
#include "web/QMsgTextEdit.h"

using chatpage::eval;
using chatpage::lines;

namespace {

// By default a line from another member. `own` changes the sender's id and sets `fromSelf`, which
// the tests expect to put the line on the right and to empty the input.
MessageFormat message(const QString& text, bool own = false, const QString& from = QStringLiteral("小红"))
{
    MessageFormat m;
    m.clientType = "pc";
    m.fromId = own ? "10001" : "10002";
    m.fromName = from;
    m.value = text;
    m.description = "text";
    m.fromSelf = own;
    return m;
}

MessageFormat picture(const QString& address)
{
    // The value is the markup of a picture element, not the bare address; the description set
    // below tells it from a text that merely looks like markup.
    MessageFormat m = message(CtrlWebView::pictureElement(address));
    m.description = "image";
    return m;
}

} // namespace

// One panel and one loaded page serve the tests, as starting a page is slow; init() empties both
// before each test. Only contextMenu() works on an input of its own.
class tst_ChatPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void layout();
    void enterSends_data();
    void enterSends();
    void sendButtonSendsEvenEmpty();
    void ownEchoEmptiesTheInput();
    void othersLeaveTheTypingAlone();
    void outsideTextsRunNothing();
    void multiLineText();
    void pictureMessage();
    void systemLines_data();
    void systemLines();
    void typedTextTakesTheChatFormat();
    void contextMenu_data();
    void contextMenu();
    void reloadViewEmptiesThePage();
    void pictureCharacterShowsNothing_data();
    void pictureCharacterShowsNothing();
    void charactersAPageCannotHoldGo_data();
    void charactersAPageCannotHoldGo();
    void inputHoldsABoundedText_data();
    void inputHoldsABoundedText();
    void pastedPictureIsNotTaken();
    void longLineShowsWithoutHoldingTheWindow();

private:
    // Not a slot, so it is not run as a test. It fetches the columns "text" and "shown" of the
    // calling test's row, so a test that uses it needs both.
    void verifyRowShown();

    standin::ClientTestEnv m_env{QStringLiteral("http://127.0.0.1:9")};
    UIChat* m_chat = nullptr;
};

void tst_ChatPanel::initTestCase()
{
    m_chat = new UIChat;
    m_chat->resize(240, 600);
    m_chat->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_chat));
    // The later tests count on a page that is up; a failure here makes Qt Test skip them all.
    QVERIFY(chatpage::waitReady(m_chat->view()));
}

void tst_ChatPanel::init()
{
    m_chat->clearMessages();
    m_chat->input()->clear();
    // The page is emptied asynchronously. Without this wait a test could still count the lines of
    // the one before.
    QVERIFY(chatpage::waitLines(m_chat->view(), 0));
}

void tst_ChatPanel::cleanupTestCase()
{
    delete m_chat;
}

void tst_ChatPanel::layout()
{
    // The width is still the one set in initTestCase(), so nothing in the panel forces it wider.
    QCOMPARE(m_chat->width(), 240);
    QCOMPARE(m_chat->titleLabel()->text(), QStringLiteral("讨论"));
    QCOMPARE(m_chat->input()->placeholderText(), QStringLiteral("和大家说点什么..."));
    QCOMPARE(m_chat->input()->size(), QSize(180, 45));
    QCOMPARE(m_chat->sendButton()->size(), QSize(50, 45));
    QCOMPARE(m_chat->imageButton()->toolTip(), QStringLiteral("发送本地图片"));
    QSignalSpy image(m_chat, &UIChat::sigImageAction);
    QTest::mouseClick(m_chat->imageButton(), Qt::LeftButton);
    QCOMPARE(image.count(), 1);
}

void tst_ChatPanel::enterSends_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringLiteral("你好") << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "hi" << true;
    QTest::newRow("shift+return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "a b" << true;
    QTest::newRow("ctrl+enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier) << "x" << true;
    // Enter on an empty input sends nothing, while the button sends even then; see
    // sendButtonSendsEvenEmpty().
    QTest::newRow("empty input") << int(Qt::Key_Return) << int(Qt::NoModifier) << "" << false;
}

// Return and Enter never break the line: with text they send it, and the
// text stays until its echo comes back.
void tst_ChatPanel::enterSends()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    QSignalSpy asked(m_chat, &UIChat::sigAskAction);
    m_chat->input()->setFocus();
    // Inserted without key events, so the key under test is the only one the input gets, and the
    // Chinese text needs no input method.
    m_chat->input()->insertPlainText(typed);
    QTest::keyClick(m_chat->input(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(asked.count(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(asked.at(0).at(0).toString(), typed);
    // One comparison for two rules: a line break put in by the key would lengthen the text, and
    // emptying on sending would lose it.
    QCOMPARE(m_chat->input()->toPlainText(), typed);
}

void tst_ChatPanel::sendButtonSendsEvenEmpty()
{
    QSignalSpy asked(m_chat, &UIChat::sigAskAction);
    // init() left the input empty, so this first click asks with an empty text; the second one
    // carries "ok".
    QTest::mouseClick(m_chat->sendButton(), Qt::LeftButton);
    QTest::keyClicks(m_chat->input(), "ok");
    QTest::mouseClick(m_chat->sendButton(), Qt::LeftButton);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0).at(0).toString(), QString());
    QCOMPARE(asked.at(1).at(0).toString(), QStringLiteral("ok"));
}

void tst_ChatPanel::ownEchoEmptiesTheInput()
{
    m_chat->input()->insertPlainText(QStringLiteral("老师好"));
    QTest::keyClick(m_chat->input(), Qt::Key_Return);
    // Still there after Enter, so it is the echo below that empties the input, not the sending.
    // The input is empty as soon as appendMessage() returns, while the line on the page has to be
    // waited for.
    QCOMPARE(m_chat->input()->toPlainText(), QStringLiteral("老师好"));
    m_chat->appendMessage(message(QStringLiteral("老师好"), true, QStringLiteral("演示同学")));
    QCOMPARE(m_chat->input()->toPlainText(), QString());
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    QCOMPARE(lines(m_chat->view()).at(0).side, QStringLiteral("right"));
    QCOMPARE(lines(m_chat->view()).at(0).text, QStringLiteral("老师好"));
}

// What the user is typing keeps its text, its cursor and its undo steps.
void tst_ChatPanel::othersLeaveTheTypingAlone()
{
    QMsgTextEdit* input = m_chat->input();
    input->insertPlainText(QStringLiteral("我想问"));
    // Three characters leave the cursor at 3, and this key moves it to 2. That is neither end of
    // the text, so a cursor put back to the start or the end shows up below.
    QTest::keyClick(input, Qt::Key_Left);
    m_chat->appendMessage(message(QStringLiteral("老师我有问题")));
    QCOMPARE(input->toPlainText(), QStringLiteral("我想问"));
    QCOMPARE(input->textCursor().position(), 2);
    // Setting the whole text anew would clear the undo steps even if the characters came out the
    // same.
    QVERIFY(input->document()->isUndoAvailable());
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    QCOMPARE(lines(m_chat->view()).at(0).side, QStringLiteral("left"));
}

// Names, message texts, system texts and picture addresses come from the
// service or the echo server: they show as characters and run nothing.
void tst_ChatPanel::outsideTextsRunNothing()
{
    // Three probes in one text: a script element, a picture whose error handler would run, and
    // "&amp;", which would show as a bare "&" if the text were read as markup.
    const QString hostile =
        QStringLiteral("<script>window.__pwned='script'</script><img src=x onerror=\"window.__pwned='img'\">&amp;");
    m_chat->appendMessage(message(hostile, false, hostile));
    m_chat->appendSystem(MsgNotice, hostile);
    // The quote in this address would end the `src` attribute and add an `onerror` of its own if
    // the address went into the markup as it is.
    m_chat->appendMessage(picture(QStringLiteral("x\" onerror=\"window.__pwned='address'")));
    m_chat->appendMessage(message(hostile, true, hostile));
    QVERIFY(chatpage::waitLines(m_chat->view(), 4));
    // A broken picture of the test's own marks when broken pictures have had
    // their error events.
    eval(m_chat->view(), "var m = document.createElement('img'); m.onerror = function () { window.__done = 1; };"
                         "m.src = 'x'; document.body.appendChild(m); true");
    // The test's picture hangs on the body, outside '#placeholder', so lines() does not count it
    // and it does not disturb the indexes below.
    QTRY_COMPARE(eval(m_chat->view(), "window.__done").toInt(), 1);
    // Asked for as a string because a failed eval() gives an invalid value, which reads as an
    // empty string. Only a page that answered and never set the mark gives "undefined".
    QCOMPARE(eval(m_chat->view(), "String(window.__pwned)").toString(), QStringLiteral("undefined"));

    const QList<chatpage::Line> shown = lines(m_chat->view());
    QCOMPARE(shown[0].name, QStringLiteral("  ") + hostile);
    QCOMPARE(shown[0].text, hostile);
    QCOMPARE(shown[1].name, QStringLiteral(" 系统消息： ") + hostile);
    QCOMPARE(eval(m_chat->view(), "document.querySelectorAll('#placeholder script').length").toInt(), 0);
    QCOMPARE(eval(m_chat->view(), "document.querySelectorAll('#placeholder img[onerror]').length").toInt(), 0);
    QCOMPARE(shown[3].text, hostile);
}

void tst_ChatPanel::multiLineText()
{
    m_chat->appendMessage(message(QStringLiteral("一\n\n三 <b>")));
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    // The empty middle line is dropped and each kept line ends in a break. The markup is compared
    // because textContent shows neither the breaks nor the escaping, and only its start, because
    // more may follow the text in the bubble.
    QVERIFY2(lines(m_chat->view()).at(0).html.startsWith(QStringLiteral("一<br>三 &lt;b&gt;<br>")),
             qPrintable(lines(m_chat->view()).at(0).html));
}

void tst_ChatPanel::pictureMessage()
{
    QSignalSpy view(m_chat, &UIChat::sigImageView);
    // Percent-encoded on the way in: %E5%9B%BE is 图 and %20 a space. The signal below must give
    // the address decoded, as "图 1.png".
    m_chat->appendMessage(picture(QStringLiteral("http://127.0.0.1:9/pic/%E5%9B%BE%201.png")));
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    // The attributes are read, not the natural size, so the check does not depend on the picture
    // loading.
    QCOMPARE(eval(m_chat->view(), "var i = document.querySelector('.msg img');"
                                  "i.getAttribute('width') + 'x' + i.getAttribute('height')")
                 .toString(),
             QStringLiteral("100x60"));
    eval(m_chat->view(), "document.querySelector('.msg img').click(); true");
    // The click travels from the page back to the client asynchronously, hence the wait.
    QTRY_COMPARE(view.count(), 1);
    QCOMPARE(view.at(0).at(0).toString(), QStringLiteral("http://127.0.0.1:9/pic/图 1.png"));
}

void tst_ChatPanel::systemLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shown");
    QTest::newRow("progress") << 0 << true;
    QTest::newRow("push stopped") << 1 << false;
    QTest::newRow("notice") << 2 << true;
    QTest::newRow("error") << 3 << true;
    // A number cast to MsgType that the panel is expected to drop without a line, just like kind
    // 1.
    QTest::newRow("unknown") << 7 << false;
}

void tst_ChatPanel::systemLines()
{
    QFETCH(int, kind);
    QFETCH(bool, shown);
    m_chat->appendSystem(MsgType(kind), QStringLiteral("通讯服务器连接失败  重新连接中..."));
    // This line shows in every row, so a dropped kind also gives the page something to wait for: 2
    // lines when the kind shows, 1 when it does not.
    m_chat->appendSystem(MsgNotice, QStringLiteral("marker"));
    QVERIFY(chatpage::waitLines(m_chat->view(), shown ? 2 : 1));
    if (shown)
        QCOMPARE(lines(m_chat->view()).at(0).name, QStringLiteral(" 系统消息： 通讯服务器连接失败  重新连接中..."));
}

// Whatever format the input is put in, typed text takes the chat's own.
void tst_ChatPanel::typedTextTakesTheChatFormat()
{
    QMsgTextEdit* input = m_chat->input();
    // These three put the input in a format far from the chat's before a key is pressed, so an
    // input that merely kept its current format would fail.
    input->setFontWeight(QFont::Bold);
    input->setTextColor(Qt::red);
    input->setFontItalic(true);
    QTest::keyClicks(input, "abc");
    // A new cursor starts at 0; moved to the end with its anchor kept, it selects "abc" and its
    // format is that of the last character. The loop checks this text already typed and also the
    // format the next character would take.
    QTextCursor cursor(input->document());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    for (const QTextCharFormat& format : {input->currentCharFormat(), cursor.charFormat()}) {
        QCOMPARE(format.fontWeight(), int(QFont::Normal));
        QVERIFY(!format.fontItalic());
        QCOMPARE(format.foreground().color(), QColor(Qt::black));
        QCOMPARE(format.fontPointSize(), 10.0);
        QCOMPARE(format.fontFamily(), QStringLiteral("微软雅黑"));
        QCOMPARE(format.background().color(), QColor(Qt::transparent));
    }
}

void tst_ChatPanel::contextMenu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("enabled");
    // The last column lists the entries that must be enabled, in menu order. Deleting is expected
    // with any text, cutting and copying only with a selection.
    QTest::newRow("empty") << "" << false << QStringLiteral("粘贴");
    QTest::newRow("text") << "abc" << false << QStringLiteral("撤销 粘贴 删除 全选");
    QTest::newRow("selection") << "abc" << true << QStringLiteral("撤销 剪切 复制 粘贴 删除 全选");
}

void tst_ChatPanel::contextMenu()
{
    QFETCH(QString, text);
    QFETCH(bool, select);
    QFETCH(QString, enabled);
    // An input of its own starts with no undo steps, so whether 撤销 is enabled depends on this
    // row's typing alone.
    QMsgTextEdit input;
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QTest::keyClicks(&input, text);
    if (select)
        input.selectAll();
    QStringList entries;
    QStringList on;
    // The menu runs its own event loop and holds up sendEvent() until it closes. The timer is
    // therefore set before the event, and fires inside that loop to read the entries and close the
    // menu; set afterwards, it would never get its turn.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isEnabled() && !action->isSeparator())
                on << action->text();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), input.mapToGlobal(QPoint(5, 5)));
    // Sent to the viewport, which is the widget that gets the mouse in a scroll area. Once this
    // returns, the lambda has filled both lists.
    QApplication::sendEvent(input.viewport(), &event);
    QCOMPARE(entries.join(' '), QStringLiteral("撤销 重做 - 剪切 复制 粘贴 删除 - 全选"));
    QCOMPARE(on.join(' '), enabled);
    // The menu must be gone after use; otherwise each right click would leave one more child on
    // the input.
    QVERIFY(input.findChildren<QMenu*>().isEmpty());
}

void tst_ChatPanel::reloadViewEmptiesThePage()
{
    m_chat->appendSystem(MsgProgress, QStringLiteral("登录成功"));
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    m_chat->reloadView();
    // Handed in right after the reload, before the page is known to be up. It must wait for the
    // new page and show there, while the line from before the reload is lost: one line in all.
    m_chat->appendMessage(message(QStringLiteral("新的一页")));
    QVERIFY(chatpage::waitReady(m_chat->view()));
    QVERIFY(chatpage::waitLines(m_chat->view(), 1));
    QCOMPARE(lines(m_chat->view()).at(0).text, QStringLiteral("新的一页"));
}

void tst_ChatPanel::pictureCharacterShowsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: no line at all
    const QChar picture = QChar::ObjectReplacementCharacter;
    QTest::newRow("a picture alone") << QString(picture) << QString();
    // With both pictures gone only a line break remains, and that too must count as nothing.
    QTest::newRow("pictures on two lines") << QString(picture) + "\n" + picture << QString();
    QTest::newRow("a picture inside a text") << QStringLiteral("看") + picture + QStringLiteral("图") << QStringLiteral("看图");
}

// A pasted picture reaches others as a bare placeholder character: it shows
// nothing, and a message of nothing else is no empty bubble.
void tst_ChatPanel::pictureCharacterShowsNothing()
{
    verifyRowShown();
}

// The row's text, appended as a line from outside, shows as `shown`; an empty
// `shown`: no line at all.
void tst_ChatPanel::verifyRowShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    m_chat->appendMessage(message(text));
    m_chat->appendMessage(message(QStringLiteral("marker")));
    // Lines reach the page in order, so once the marker is last the row's own text has been shown
    // or dropped. The empty check comes first because last() needs an entry.
    QTRY_VERIFY(!lines(m_chat->view()).isEmpty() && lines(m_chat->view()).last().text == QStringLiteral("marker"));
    const QList<chatpage::Line> all = lines(m_chat->view());
    QCOMPARE(all.size(), shown.isEmpty() ? 1 : 2);
    if (!shown.isEmpty())
        QCOMPARE(all.first().text, shown);
}

void tst_ChatPanel::charactersAPageCannotHoldGo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: no line at all
    // Together these two halves make one character, U+1F642. Each row but "what stays" has them
    // alone or in the wrong order, where they stand for no character.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE42));
    QTest::newRow("U+FFFE") << QStringLiteral("老师") + QChar(0xFFFE) + QStringLiteral("好") << QStringLiteral("老师好");
    QTest::newRow("U+FFFF") << QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b") << QStringLiteral("ab");
    // Each of the six control characters is followed by a "b", so the rest is an "a" and six "b"s.
    // A text cut short at the zero character, or one that lost a neighbour, would come out
    // shorter.
    QString controls = QStringLiteral("a");
    for (ushort control : {0x0, 0x1, 0x8, 0xB, 0xC, 0x1F})
        controls += QChar(control) + QStringLiteral("b");
    QTest::newRow("control characters") << controls << QStringLiteral("abbbbbb");
    QTest::newRow("a lone high surrogate") << QStringLiteral("a") + high + QStringLiteral("b") << QStringLiteral("ab");
    QTest::newRow("a lone low surrogate") << QStringLiteral("a") + low + QStringLiteral("b") << QStringLiteral("ab");
    QTest::newRow("a pair the wrong way round") << QStringLiteral("a") + low + high + QStringLiteral("b")
                                                << QStringLiteral("ab");
    QTest::newRow("a high surrogate last") << QStringLiteral("ab") + high << QStringLiteral("ab");
    QTest::newRow("nothing else") << QString(QChar(0xFFFE)) + QChar(0x1) << QString();
    // Characters past U+FFFF, a tab and the characters around the refused ones stay.
    QTest::newRow("what stays") << QStringLiteral("看") + high + low + QStringLiteral("\t") + QChar(0xFFFD) + QChar(0xE000)
                                << QStringLiteral("看") + high + low + QStringLiteral("\t") + QChar(0xFFFD) + QChar(0xE000);
}

// A line from outside may hold characters that no XML document holds (the
// body goes through one on its way to the page): they go, the rest shows.
void tst_ChatPanel::charactersAPageCannotHoldGo()
{
    verifyRowShown();
}

void tst_ChatPanel::inputHoldsABoundedText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("cursor"); // where the typing happens: -1 at the end
    QTest::newRow("pasted") << "paste" << -1;
    QTest::newRow("typed at the end") << "type" << -1;
    // With the cursor at 10 a full input must refuse the new characters, not take them and push
    // others off the end.
    QTest::newRow("typed in the middle") << "type" << 10;
}

// However the text comes in, the input holds at most its bound, the window
// keeps answering, and Enter sends what the input holds.
void tst_ChatPanel::inputHoldsABoundedText()
{
    QFETCH(QString, how);
    QFETCH(int, cursor);
    QMsgTextEdit* input = m_chat->input();
    const QString book = QString(20000, QLatin1Char('a'));
    QSignalSpy asked(m_chat, &UIChat::sigAskAction);
    // The probe runs from before the text comes in until after Enter, so the time covers both
    // taking the text and sending it.
    standin::LatencyProbe probe;
    probe.start();
    if (how == QLatin1String("paste")) {
        QApplication::clipboard()->setText(book);
        input->paste();
    } else {
        // Filled exactly to the bound, so there is no room for even the first of "xyz" and the
        // text must stay as it was.
        input->setPlainText(book.left(QMsgTextEdit::maxChars));
        QTextCursor at = input->textCursor();
        at.setPosition(cursor < 0 ? QMsgTextEdit::maxChars : cursor);
        input->setTextCursor(at);
        QTest::keyClicks(input, "xyz");
    }
    QTest::keyClick(input, Qt::Key_Return);
    const qint64 held = probe.stop();
    QCOMPARE(input->toPlainText(), book.left(QMsgTextEdit::maxChars));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), book.left(QMsgTextEdit::maxChars));
    QVERIFY2(held < 100, qPrintable(QStringLiteral("held for %1 ms").arg(held)));
}

// A picture pasted or dropped into the input is not taken: only text is.
void tst_ChatPanel::pastedPictureIsNotTaken()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The clipboard takes ownership of this object in setMimeData(), so it is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(image);
    // The clipboard offers the picture twice, as an image and inside the HTML, beside the plain
    // text. Taking either would leave a placeholder character in the input, and the comparison
    // below would fail.
    data->setHtml(QStringLiteral("看<img src=\"data:image/png;base64,iVBORw0KGgo=\">图"));
    data->setText(QStringLiteral("看图"));
    QApplication::clipboard()->setMimeData(data);
    m_chat->input()->paste();
    QCOMPARE(m_chat->input()->toPlainText(), QStringLiteral("看图"));
}

// A chat line as long as a frame may carry shows without holding the window.
void tst_ChatPanel::longLineShowsWithoutHoldingTheWindow()
{
    // Each of these characters takes three bytes in UTF-8, so the line is 60000 bytes long.
    const QString line = QString(20000, QChar(0x4e2d));
    standin::LatencyProbe probe;
    probe.start();
    m_chat->appendMessage(message(line));
    // Stopped before the wait for the page: what is bounded is the time appendMessage() holds the
    // window, not how long the page takes to show the line.
    const qint64 held = probe.stop();
    QVERIFY2(held < 100, qPrintable(QStringLiteral("held for %1 ms").arg(held)));
    // value(0) gives an empty Line while the page has none yet, so the early tries just compare
    // unequal; at(0) would be out of range.
    QTRY_COMPARE(lines(m_chat->view()).value(0).text, line);
}

QTEST_MAIN(tst_ChatPanel)
#include "tst_chat_panel.moc"
