// The first pages of the question flow and the symbol palette: the help
// cards with their badges, hover and shadows; the grade page's request and
// failures; the subject page's tiles, its submit check request and every
// answer code; the palette's 49 symbols, insertions and raised tile.
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "HomeworkFixture.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/SymbolPalette.h"

using namespace homeworktest;
using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// Drives the question flow's widgets with clicks and sent events while the Fixture's HTTP server
// answers their requests, and checks what they show, ask for and emit. init() gives each test row
// a new Fixture and a hook that notes message boxes in m_boxes and closes them, so no test waits
// for a user. Tests of replies set an answer with server.on() or take the server's own, act on a
// page, then poll until a signal, box or badge arrives. The helpers here turn state into short
// values to compare: flags() gives one letter per card, such as tttf.
QString flags(const UICounselingMethodPage& page)
{
    QString out;
    for (int i = 0; i < 4; ++i)
        out += page.card(i)->isFree() ? 't' : 'f';
    return out;
}

QPointF shadowOffset(QWidget* widget)
{
    // A widget without a drop shadow gives (-99, -99), an offset no test expects, so a missing
    // shadow cannot pass for one at (0, 0).
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    return shadow ? shadow->offset() : QPointF(-99, -99);
}

// What the grade page hands the tab: the notice, the subjects' count and the grade.
struct GradeAnswers {
    QStringList seen;
    // The connection writes into this object, so it must stay in place for as long as the page can
    // emit. Each signal adds one "notice/count/grade" text.
    void connectTo(UIGradeSelectPage* page)
    {
        // The subjects arrive by reference, so only their number is kept and nothing refers to the
        // list after the signal.
        QObject::connect(page, &UIGradeSelectPage::sigGradeTypeSelected, page,
                         [this](QString, QString notice, std::vector<SubjectList>& subjects, GradeType grade) {
                             seen << QStringLiteral("%1/%2/%3").arg(notice).arg(subjects.size()).arg(int(grade));
                         });
    }
};

} // namespace

class tst_HomeworkPages : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test slot, and for a slot with a
    // table, around each of its rows.
    void init();
    void cleanup();

    void badges_data();
    void badges();
    void cardClicks();
    void hoverAndShadows();

    void gradeRequest_data();
    void gradeRequest();
    void gradeTwoQuickClicks();
    void gradeFailures_data();
    void gradeFailures();

    void subjectTiles_data();
    void subjectTiles();
    void verifyRequest_data();
    void verifyRequest();
    void verifyCodes_data();
    void verifyCodes();
    void verifyAgainstStandin_data();
    void verifyAgainstStandin();

    void paletteSymbols();
    void symbolInsertion_data();
    void symbolInsertion();
    void raisedTile();

private:
    // Records every box: its text and whether it was the large kind.
    void recordBoxes(int result);

    // Replaced for each row, so that handlers set with on() and the requests counted in one row do
    // not reach the next.
    std::unique_ptr<Fixture> m_fx;
    // One entry per box in the order they opened, such as "plain:年级错误".
    QStringList m_boxes;
};

void tst_HomeworkPages::init()
{
    m_fx = std::make_unique<Fixture>();
    // Answers boxes with 1 by default. A test that needs another answer calls recordBoxes() again.
    recordBoxes(1);
}

void tst_HomeworkPages::cleanup()
{
    // Runs after the test slot has returned, so its local pages are already destroyed when the
    // server goes.
    m_fx.reset();
}

// Clears the record and installs a hook that ends each DialogMessage with the given result. The
// hook keeps its own copy of the result.
void tst_HomeworkPages::recordBoxes(int result)
{
    m_boxes.clear();
    DialogMessage::setModalHook([this, result](DialogMessage* box) {
        // The two kinds of box are told apart by height alone: 300 is the large one.
        m_boxes << (box->height() == 300 ? "large:" : "plain:") + box->text();
        box->done(result);
    });
}

// ---- Help type page -----------------------------------------------------------------

void tst_HomeworkPages::badges_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("expected"); // text, voice, video, tryout
    const QByteArray all = R"({"state":"0","message":"","data":{"text":"true","audio":"true","video":"true"}})";
    QTest::newRow("all false removes the badges")
        << all << QByteArray(R"({"state":"0","message":"","data":{"text":"false","audio":"false","video":"false"}})")
        << "ffff";
    // The first reply turned three badges on, and a state other than 0 must not change them, so
    // the flags stay tttf.
    QTest::newRow("a failed reply leaves them") << all << QByteArray(R"({"state":"100003","message":"m"})") << "tttf";
    // "True" differs in case and the bare true is a JSON boolean, not text, so only the video
    // badge remains: fftf.
    QTest::newRow("only the text \"true\" counts")
        << all << QByteArray(R"({"state":"0","message":"","data":{"text":"True","audio":true,"video":"true"}})")
        << "fftf";
}

void tst_HomeworkPages::badges()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, expected);
    QByteArray answer = first;
    // The handler holds a reference to answer, so assigning the second reply below changes what
    // the next request gets.
    m_fx->server.on("GET", "/api/ask_index.php", [&answer](const HttpRequest&) { return HttpResponse::json(answer); });
    UICounselingMethodPage page;
    page.showUserFirst();
    // Waits for the first reply to take effect, so the second has badges to remove or leave. The
    // fourth card never gets one from these replies.
    QTRY_COMPARE(flags(page), QStringLiteral("tttf"));
    answer = second;
    page.showUserFirst();
    // Makes sure the page has really asked again before its flags are compared.
    QVERIFY(m_fx->server.waitForRequests("/api/ask_index.php", 2));
    QTRY_COMPARE(flags(page), expected);
}

void tst_HomeworkPages::cardClicks()
{
    UICounselingMethodPage page;
    page.resize(1424, 594);
    page.show();
    QSignalSpy chosen(&page, &UICounselingMethodPage::sigCoachTypeSelected);
    // The presses below go through the native window, which must be on screen before it can pass
    // mouse events on to the cards.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The release goes to the card that got the press, wherever it happens.
    auto at = [&](int card) { return page.card(card)->mapTo(&page, page.card(card)->rect().center()); };
    // Sent to the window rather than to a card, so that Qt itself picks the receiver: the press on
    // card 0 keeps the mouse, and the release over card 1 still chooses text help.
    QTest::mousePress(page.windowHandle(), Qt::LeftButton, {}, at(0));
    QTest::mouseRelease(page.windowHandle(), Qt::LeftButton, {}, at(1));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<HomePageType>(), HomePageText);
    QCOMPARE(page.coachTypeName(), QStringLiteral("文字辅导"));

    // Sent straight to the card this time. The right button chooses as the left one does, and the
    // tryout card reports its own type and name.
    QTest::mousePress(page.card(3), Qt::RightButton);
    QTest::mouseRelease(page.card(3), Qt::RightButton);
    QCOMPARE(chosen.last().at(0).value<HomePageType>(), HomePageTryout);
    QCOMPARE(page.coachTypeName(), QStringLiteral("辅导体验"));
}

void tst_HomeworkPages::hoverAndShadows()
{
    UICounselingMethodPage page;
    page.resize(1424, 594);
    page.show();
    UICoachButton* card = page.card(HomePageAudio);
    QCOMPARE(card->y(), 129);
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers at once, so the shadow can be checked on the next line. The card's move
    // takes time and is polled: up 7 pixels from 129 to 122, then back after the leave event.
    QApplication::sendEvent(card, &enter);
    QCOMPARE(card->graphicsEffect(), page.shadow());
    QCOMPARE(page.shadow()->color(), QColor(144, 2, 197));
    QTRY_COMPARE(card->y(), 122);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    QCOMPARE(page.shadow()->color(), QColor(Qt::gray));
    QTRY_COMPARE(card->y(), 129);

    // A graphics effect belongs to one widget at a time, so the page's single shadow moves from
    // card to card. The reset must take it off the first three and leave it on the tryout card in
    // grey.
    page.resetShadows();
    for (int i = 0; i < 3; ++i)
        QVERIFY(!page.card(i)->graphicsEffect());
    QCOMPARE(page.card(3)->graphicsEffect(), page.shadow());
    QCOMPARE(page.shadow()->color(), QColor(Qt::gray));
}

// ---- Grade page ------------------------------------------------------------------------

void tst_HomeworkPages::gradeRequest_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<int>("grade");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stage");
    // The grade is the button's id, counted from 0, and the code sent to the server is one higher:
    // 0 becomes "1", 8 becomes "9" and 11 becomes "12".
    QTest::newRow("一年级 text") << "文字辅导" << 0 << "get_text_courses" << "1" << "小学";
    QTest::newRow("初三 video") << "视频辅导" << 8 << "get_video_courses" << "9" << "初中";
    QTest::newRow("高三 voice asks for video courses") << "语音辅导" << 11 << "get_video_courses" << "12" << "高中";
}

void tst_HomeworkPages::gradeRequest()
{
    QFETCH(QString, help);
    QFETCH(int, grade);
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, stage);
    UIGradeSelectPage page;
    GradeAnswers answers;
    answers.connectTo(&page);
    page.setCoachType(help);
    page.buttons()->button(grade)->click();
    QTRY_COMPARE(answers.seen.size(), 1);
    // value(0) gives an empty request if none was logged, so the comparisons below fail instead of
    // reading past the list.
    const HttpRequest sent = m_fx->server.requestsTo("/api/ask_index.php").value(0);
    QCOMPARE(sent.queryValue("get_type"), kind);
    QCOMPARE(sent.queryValue("grade"), code);
    QCOMPARE(page.stageName(), stage);
    QCOMPARE(page.gradeName(), page.buttons()->button(grade)->text());
    // The demo's primary grades have three subjects; its notice depends on the kind.
    QVERIFY(answers.seen.first().endsWith(QStringLiteral("/%1").arg(grade)));
}

void tst_HomeworkPages::gradeTwoQuickClicks()
{
    UIGradeSelectPage page;
    GradeAnswers answers;
    answers.connectTo(&page);
    page.setCoachType(QStringLiteral("文字辅导"));
    // Both clicks come before the event loop can deliver a reply. Each request is still sent and
    // answered, but both answers carry 11, the later choice, because the grade reported is the
    // page's current one and not the one its request was made for.
    page.buttons()->button(FirstGrade)->click();
    page.buttons()->button(HighThirdGrade)->click();
    QTRY_COMPARE(answers.seen.size(), 2);
    QCOMPARE(m_fx->server.requestsTo("/api/ask_index.php").size(), 2);
    for (const QString& seen : answers.seen)
        QVERIFY2(seen.endsWith("/11"), qPrintable(seen));
    QCOMPARE(page.gradeName(), QStringLiteral("高三"));
}

void tst_HomeworkPages::gradeFailures_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("refused") << 0 << QStringList{"plain:年级错误"};
    // The request layer first reports the lost request, then its time-out.
    QTest::newRow("time-out") << 3500 << QStringList{"plain:网络请求异常", "plain:请求超时，请稍后重试！"};
}

void tst_HomeworkPages::gradeFailures()
{
    QFETCH(int, delayMs);
    QFETCH(QStringList, boxes);
    m_fx->server.on("GET", "/api/ask_index.php", [delayMs](const HttpRequest&) {
        HttpResponse response = HttpResponse::json(R"({"state":"100003","message":"年级错误"})");
        response.delayMs = delayMs;
        return response;
    });
    UIGradeSelectPage page;
    GradeAnswers answers;
    answers.connectTo(&page);
    page.buttons()->button(SixthGrade)->click();
    // The whole list is compared, so the order of the boxes counts too. The limit of 6 seconds
    // leaves room for the time-out.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes, boxes, 6000);
    // A failed request shows its box but hands no subjects on, so the flow stays on the grade
    // page.
    QVERIFY(answers.seen.isEmpty());
}

// ---- Subject page ----------------------------------------------------------------------

void tst_HomeworkPages::subjectTiles_data()
{
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("shown");
    // Exactly three subjects means the primary school set. Other sizes, here 0 and 4, show all
    // nine tiles.
    QTest::newRow("three: primary school") << 3 << 3;
    QTest::newRow("none") << 0 << 9;
    QTest::newRow("four") << 4 << 9;
}

void tst_HomeworkPages::subjectTiles()
{
    QFETCH(int, subjects);
    QFETCH(int, shown);
    UISubjectSelectPage page;
    // Starts from the three-tile state, so the rows expecting nine prove that hidden tiles come
    // back. The entries are left blank because only the list's size matters here.
    std::vector<SubjectList> primary(3);
    page.setSubjectList(primary);
    std::vector<SubjectList> list(static_cast<size_t>(subjects));
    page.setSubjectList(list);
    int visible = 0;
    // isHidden() is used because the page is never shown: isVisible() would be false for every
    // tile.
    for (int i = 0; i < 9; ++i)
        visible += page.tile(i)->isHidden() ? 0 : 1;
    QCOMPARE(visible, shown);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!page.tile(i)->isHidden());
}

void tst_HomeworkPages::verifyRequest_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QByteArray>("query");
    // Text help sends its status and nothing else. Voice is 3 and video is 2, and both add the
    // stage, the subject and the submit field.
    QTest::newRow("text: the status alone") << "文字辅导" << QByteArray("status=1");
    QTest::newRow("voice: stage, subject, submit")
        << "语音辅导" << QByteArray("status=3&stage=%E5%88%9D%E4%B8%AD&subject=%E5%8C%96%E5%AD%A6&submit=submit");
    QTest::newRow("video") << "视频辅导"
                           << QByteArray("status=2&stage=%E5%88%9D%E4%B8%AD&subject=%E5%8C%96%E5%AD%A6&submit=submit");
}

void tst_HomeworkPages::verifyRequest()
{
    QFETCH(QString, help);
    QFETCH(QByteArray, query);
    UISubjectSelectPage page;
    QSignalSpy passed(&page, &UISubjectSelectPage::sigSubjectTypeSelected);
    page.setSelection(help, QStringLiteral("初中"));
    page.tile(SubjectChemistry)->questionButton()->click();
    QTRY_COMPARE(passed.count(), 1);
    // Compares the raw bytes, so the order of the fields and the UTF-8 percent encoding are fixed
    // as well: 初中 must arrive as %E5%88%9D%E4%B8%AD.
    QCOMPARE(m_fx->server.requestsTo("/api/user_submit_verify.php").value(0).rawQuery, query);
    QCOMPARE(page.subjectName(), QStringLiteral("化学"));
    QCOMPARE(passed.at(0).at(0).value<SubjectType>(), SubjectChemistry);
}

void tst_HomeworkPages::verifyCodes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("boxAnswer");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addColumn<bool>("passes");
    // The message has two full-width commas, and only the first gets a line break after it. A
    // change that replaced every comma would fail here.
    const QString twoCommas = QStringLiteral("高峰期，等待较长，建议文字辅导");
    const QString shown = QStringLiteral("高峰期，<br>等待较长，建议文字辅导");
    QTest::newRow("0") << "0" << 1 << "" << true;
    QTest::newRow("100006") << "100006" << 1 << "large:" + shown << true;
    // Closing the box gives 0 instead of 1 and the subject still passes: for this code the box
    // only informs.
    QTest::newRow("100006 box closed") << "100006" << 0 << "large:" + shown << true;
    QTest::newRow("100008") << "100008" << 1 << "large:" + shown << true;
    // The same large box as for 100006 and 100008, but the page does not move on, so the kind of
    // box does not tell whether a subject passes.
    QTest::newRow("100007 stays") << "100007" << 1 << "large:" + shown << false;
    QTest::newRow("100001 stays") << "100001" << 1 << "plain:" + shown << false;
    QTest::newRow("100009 stays") << "100009" << 1 << "plain:" + shown << false;
    // Any code without a rule of its own gets the plain box and stays on the page.
    QTest::newRow("other stays") << "5" << 1 << "plain:" + shown << false;
}

void tst_HomeworkPages::verifyCodes()
{
    QFETCH(QString, state);
    QFETCH(int, boxAnswer);
    QFETCH(QString, box);
    QFETCH(bool, passes);
    m_fx->server.on("GET", "/api/user_submit_verify.php", [state](const HttpRequest&) {
        return HttpResponse::json(
            QStringLiteral(R"({"state":"%1","message":"高峰期，等待较长，建议文字辅导"})").arg(state).toUtf8());
    });
    // Replaces the answer of 1 set by init() with the row's own.
    recordBoxes(boxAnswer);
    UISubjectSelectPage page;
    QSignalSpy passed(&page, &UISubjectSelectPage::sigSubjectTypeSelected);
    page.setSelection(QStringLiteral("视频辅导"), QStringLiteral("高中"));
    page.tile(SubjectMath)->questionButton()->click();
    QVERIFY(m_fx->server.waitForRequests("/api/user_submit_verify.php", 1));
    // Either sign ends the wait, since some codes give only a box, some only the signal and some
    // both.
    QTRY_VERIFY(passed.count() == 1 || !m_boxes.isEmpty());
    QTest::qWait(50); // no second box or pass comes within this time
    QCOMPARE(m_boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(passed.count(), passes ? 1 : 0);
}

void tst_HomeworkPages::verifyAgainstStandin_data()
{
    QTest::addColumn<int>("subject");
    QTest::addColumn<QString>("boxKind"); // empty: none
    QTest::addColumn<bool>("passes");
    // No handler is set for these rows: the Fixture's server picks the code from the subject that
    // was asked for.
    QTest::newRow("数学: 0") << int(SubjectMath) << "" << true;
    QTest::newRow("生物: 100006") << int(SubjectBiology) << "large:" << true;
    QTest::newRow("历史: 100008") << int(SubjectHistory) << "large:" << true;
    QTest::newRow("政治: 100007") << int(SubjectPolitics) << "large:" << false;
    QTest::newRow("地理: 100001") << int(SubjectGeography) << "plain:" << false;
}

void tst_HomeworkPages::verifyAgainstStandin()
{
    QFETCH(int, subject);
    QFETCH(QString, boxKind);
    QFETCH(bool, passes);
    UISubjectSelectPage page;
    QSignalSpy passed(&page, &UISubjectSelectPage::sigSubjectTypeSelected);
    page.setSelection(QStringLiteral("视频辅导"), QStringLiteral("高中"));
    page.tile(subject)->questionButton()->click();
    QVERIFY(m_fx->server.waitForRequests("/api/user_submit_verify.php", 1));
    QTRY_VERIFY(passed.count() == 1 || !m_boxes.isEmpty());
    QTest::qWait(50); // no second box or pass comes within this time
    QCOMPARE(m_boxes.size(), boxKind.isEmpty() ? 0 : 1);
    // Only the kind of box is checked, because the message is the server's own.
    if (!boxKind.isEmpty())
        QVERIFY(m_boxes.first().startsWith(boxKind));
    QCOMPARE(passed.count(), passes ? 1 : 0);
}

// ---- Symbol palette ------------------------------------------------------------------------

void tst_HomeworkPages::paletteSymbols()
{
    UISpecialSymbols palette;
    QStringList symbols;
    for (UISymbolItem* item : palette.items())
        symbols << item->symbol();
    // The set below drops duplicates, so the same size twice means 49 different symbols.
    QCOMPARE(symbols.size(), 49);
    QCOMPARE(QSet<QString>(symbols.begin(), symbols.end()).size(), 49);
    QCOMPARE(palette.size(), QSize(553, 483));
    // The easily confused forms are the exact code points.
    for (char16_t c : {u'\uFF1C', u'\uFF1E', u'\uFF5E', u'\uFFE5', u'\uFE6A', u'\u2266', u'\u2267', u'\u2264',
                       u'\u2265', u'\u223D', u'\u3003', u'\u2032'})
        QVERIFY2(symbols.contains(QString(QChar(c))), qPrintable(QString::number(c, 16)));
    // Fixes the order of the tiles as well: these positions are indexes into items(), counted from
    // 0.
    QCOMPARE(symbols.first(), QStringLiteral("≈"));
    QCOMPARE(symbols.at(6), QStringLiteral("∩"));
    QCOMPARE(symbols.at(39), QStringLiteral("m³"));
    QCOMPARE(symbols.last(), QStringLiteral("|x|"));
    QCOMPARE(palette.items().last()->caption(), QStringLiteral("函数的绝对"));
    // Both pairs of "less/greater or equal" carry the same captions.
    QCOMPARE(palette.items().at(18)->caption(), palette.items().at(31)->caption());
}

void tst_HomeworkPages::symbolInsertion_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("added");
    // Lengths are counted as QString does, in UTF-16 units: m and ³ make two.
    QTest::newRow("m³: two characters") << "m³" << int(Qt::LeftButton) << 2;
    QTest::newRow("|x|: three") << "|x|" << int(Qt::LeftButton) << 3;
    QTest::newRow("right button chooses too") << "∵" << int(Qt::RightButton) << 1;
}

void tst_HomeworkPages::symbolInsertion()
{
    QFETCH(QString, symbol);
    QFETCH(int, button);
    QFETCH(int, added);
    UIDetailsPage page;
    page.resize(1424, 594);
    page.show();
    page.input()->editor()->setPlainText(QStringLiteral("已知 x = 1"));
    // textCursor() returns a copy, so the moved cursor must be set back on the editor. It stands
    // after 已知, in the middle of the text, to show that the symbol is still added at the end.
    QTextCursor middle = page.input()->editor()->textCursor();
    middle.setPosition(2);
    page.input()->editor()->setTextCursor(middle);

    QTest::mousePress(page.input()->addSymbolLabel(), Qt::LeftButton);
    UISpecialSymbols* palette = page.symbols();
    QVERIFY(palette && palette->isVisible());
    UISymbolItem* tile = nullptr;
    // Keeps the last match, which is the only one, as paletteSymbols() checks that no symbol
    // occurs twice.
    for (UISymbolItem* item : palette->items())
        tile = item->symbol() == symbol ? item : tile;
    QVERIFY(tile);
    // A release alone chooses the symbol and hides the palette; no press on the tile is needed.
    QTest::mouseRelease(tile, Qt::MouseButton(button));
    QVERIFY(palette->isHidden());
    const QString text = page.input()->detailText();
    // Checks the length first, so a wrong number of characters is reported apart from a wrong
    // place.
    QCOMPARE(text.size(), QStringLiteral("已知 x = 1").size() + added);
    QCOMPARE(text, QStringLiteral("已知 x = 1") + symbol);
}

void tst_HomeworkPages::raisedTile()
{
    UIDetailsPage page;
    page.resize(1424, 594);
    page.show();
    QTest::mousePress(page.input()->addSymbolLabel(), Qt::LeftButton);
    UISpecialSymbols* palette = page.symbols();
    UISymbolItem* tile = palette->items().at(3);
    // An offset of (0, 0) is a tile at rest and (-2, 2) is a raised one.
    QCOMPARE(shadowOffset(tile), QPointF(0, 0));
    // sendEvent() does not take ownership, so events on the stack are fine and this one can be
    // sent again further down.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(tile, &enter);
    QCOMPARE(shadowOffset(tile), QPointF(-2, 2));
    // Choosing the symbol hides the palette while the tile is raised. The leave event that follows
    // must not lower it, so the offset stays at (-2, 2) until the palette opens again.
    QTest::mouseRelease(tile, Qt::LeftButton);
    QEvent leave(QEvent::Leave); // the pointer leaves the hidden palette's tile
    QApplication::sendEvent(tile, &leave);
    QCOMPARE(shadowOffset(tile), QPointF(-2, 2));

    // The same palette object is shown again, and opening it must put every tile to rest,
    // including the one left raised.
    QTest::mousePress(page.input()->addSymbolLabel(), Qt::LeftButton);
    QVERIFY(palette->isVisible());
    for (UISymbolItem* item : palette->items())
        QCOMPARE(shadowOffset(item), QPointF(0, 0));
    // A tile left without a click rests again at once.
    QApplication::sendEvent(palette->items().at(5), &enter);
    // The palette is still open here, so this leave event does lower the tile, unlike the one
    // after a click.
    QApplication::sendEvent(palette->items().at(5), &leave);
    QCOMPARE(shadowOffset(palette->items().at(5)), QPointF(0, 0));
}

// The pages are widgets, so the main() made here creates a QApplication before running the slots.
QTEST_MAIN(tst_HomeworkPages)
#include "tst_homework_pages.moc"
