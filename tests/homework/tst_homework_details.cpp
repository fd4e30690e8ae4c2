// The question details page: the title counter, the submit check, the exact
// bodies of both submissions as the stand-in receives them, the photo (copied
// or re-encoded, name clashes, unreadable files), and every way a submission
// ends, which must leave "提交" enabled with a message.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "BusinessLogicLayer/Requests.h"
#include "HomeworkFixture.h"
#include "HostilePictures.h"
#include "LatencyProbe.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "Utils/Utils.h"
#include "widgets/UIToast.h"

using namespace homeworktest;
using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// Every character a form value must survive: separators, the encoding's own
// characters, CJK and a line break.
const QString kTitle = QStringLiteral("a&b=c+d%e 题");
// The ampersands, equals signs, plus and percent would split or change an unescaped form value,
// and the line break must arrive as %0A. plainBodies_data() holds the encoded form of this text,
// so a change here needs the same change there.
const QString kContent = QStringLiteral("求 x+y=10 & x-y=2%\n第二行：解？");

// Gives the text of the last toast found under the page, or an empty string when there is none.
// The "blanks are content" row relies on that empty result to mean that nothing was refused.
QString toastText(QWidget* page)
{
    const QList<UIToast*> toasts = page->findChildren<UIToast*>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every row gets
// its own server, environment and page, and no request or message box is carried over. A test
// calls makePage() before attach() or fill(), since both work on m_page.
class tst_HomeworkDetails : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void counter();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void plainBodies_data();
    void plainBodies();
    void photoBodies_data();
    void photoBodies();
    void photoCopiedOrReencoded_data();
    void photoCopiedOrReencoded();
    void photoNameTaken();
    void unreadablePhoto();
    void largePhotoAttachesWithoutHoldingTheWindow();
    void submissionEnds_data();
    void submissionEnds();
    void secondSubmitSendsNothing();
    void submitWhileReencodingSendsNothing();
    void answeredQuestionOffer_data();
    void answeredQuestionOffer();

private:
    UIDetailsPage* makePage(const QString& help, const QString& grade, const QString& subject);
    QString attach(const QString& name, qint64 bytes, const char* format = "JPG");
    void fill(const QString& title, const QString& content);

    // Members are destroyed in reverse order, so with m_fx declared first the page goes before the
    // server it talks to, as in cleanup().
    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<UIDetailsPage> m_page;
};

void tst_HomeworkDetails::init()
{
    m_fx = std::make_unique<Fixture>();
    // Without a hook a modal box would wait for a user and block the run. Result 1 is the default
    // here; answeredQuestionOffer() installs its own afterwards.
    m_fx->answerBoxes(1);
}

void tst_HomeworkDetails::cleanup()
{
    // The page goes first, while the server and the environment behind it still exist; m_fx
    // follows last.
    m_page.reset();
    // The chooser and the upload bound are static and outlive the page. A chooser left in place
    // would hand the next test an old path, or refer to local variables of a finished test; a
    // bound left at 400 ms would cut short later uploads.
    UIDetailsInput::setFileChooser({});
    UIDetailsPage::setUploadAnswerBoundMs(0);
    m_fx.reset();
}

// Builds a fresh page in place of the previous one and keeps ownership in m_page; the returned
// pointer is only for use within the test. The stage is derived from the grade, so 初三 yields the
// 初中 that the video bodies expect.
UIDetailsPage* tst_HomeworkDetails::makePage(const QString& help, const QString& grade, const QString& subject)
{
    m_page = std::make_unique<UIDetailsPage>();
    m_page->setSummary(help + ' ' + grade + ' ' + subject);
    m_page->setSelection(help, Requests::stageOf(grade), grade, subject);
    // Comes after setSelection(), so the bodies checked later also show that a reset keeps the
    // chosen help, grade and subject.
    m_page->reset();
    m_page->setNotice(QStringLiteral("视频辅导高峰期请耐心等待"));
    m_page->resize(1424, 594);
    m_page->show();
    return m_page.get();
}

// Writes a photo of `bytes` bytes and attaches it through the file dialog.
QString tst_HomeworkDetails::attach(const QString& name, qint64 bytes, const char* format)
{
    // Returns the path of the source file, or an empty string when the file can't be written or
    // the preparation takes over 20 seconds. The file the page really sends is
    // input()->imagePath(), which may be a copy. A finished preparation doesn't mean success, so
    // callers check noImage() as well.
    const QString path = QDir(m_fx->env->dir()).filePath(name);
    if (!writePhoto(path, bytes, format))
        return QString();
    // The path is captured by value because the chooser stays installed after this method returns,
    // until cleanup() or the next attach() replaces it.
    UIDetailsInput::setFileChooser([path](QWidget*) { return path; });
    m_page->input()->addImage();
    // The photo is read off the GUI thread.
    if (!QTest::qWaitFor([this] { return !m_page->input()->isPreparingImage(); }, 20000))
        return QString();
    return path;
}

void tst_HomeworkDetails::fill(const QString& title, const QString& content)
{
    // A title set this way has to fit the 15 characters that counter() checks; kTitle has 11 and
    // so goes out whole.
    m_page->titleEdit()->setText(title);
    m_page->input()->editor()->setPlainText(content);
}

void tst_HomeworkDetails::counter()
{
    UIDetailsPage* page = makePage("文字辅导", "初三", "数学");
    // Types 17 characters against a limit of 15, so "p" and "q" must be dropped and the counter
    // must stop at 15/15 in the warning colour. One backspace gives 14/15 and the normal colour
    // again.
    QTest::keyClicks(page->titleEdit(), "abcdefghijklmnopq");
    QCOMPARE(page->titleEdit()->text(), QStringLiteral("abcdefghijklmno"));
    QCOMPARE(page->counterLabel()->text(), QStringLiteral("15/15"));
    QVERIFY(page->counterLabel()->styleSheet().contains("#c62f2f"));
    QTest::keyClick(page->titleEdit(), Qt::Key_Backspace);
    QCOMPARE(page->counterLabel()->text(), QStringLiteral("14/15"));
    QVERIFY(page->counterLabel()->styleSheet().contains("#444444"));
    page->reset();
    QCOMPARE(page->counterLabel()->text(), QStringLiteral("0/15"));
}

void tst_HomeworkDetails::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("toast"); // empty: the question goes out
    QTest::newRow("no title") << "" << "内容" << "请输入问题标题";
    QTest::newRow("no details") << "标题" << "" << "问题详情不能为空";
    // One blank as title and two as content pass the check, which fixes that the page tests for
    // empty text and does not trim it first.
    QTest::newRow("blanks are content") << " " << "  " << "";
}

void tst_HomeworkDetails::refusedBeforeSending()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QString, toast);
    makePage("文字辅导", "初三", "数学");
    fill(title, content);
    m_page->submitButton()->click();
    // Read straight after the click, so the refusal has to be shown synchronously. In the accepted
    // row the toast is still empty here, because "提交成功" can only appear once the answer has come
    // in through the event loop.
    QCOMPARE(toastText(m_page.get()), toast);
    if (toast.isEmpty()) {
        QVERIFY(m_fx->server.waitForRequests("/api/user_text_submit.php", 1));
    } else {
        QVERIFY(m_page->submitButton()->isEnabled());
        // That something is not sent can only be shown by letting the event loop run for a while;
        // checking at once would pass even if a request were about to leave.
        QTest::qWait(100); // no submit goes out within this time
        QVERIFY(m_fx->server.requestsTo("/api/user_text_submit.php").isEmpty());
    }
}

void tst_HomeworkDetails::plainBodies_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    // The common end of all three bodies, compared byte for byte: a space is %20 and not a plus, a
    // real plus is %2B, the line break is %0A, and Chinese text is escaped as UTF-8, so 题 becomes
    // %E9%A2%98.
    const QByteArray tail = "&title=a%26b%3Dc%2Bd%25e%20%E9%A2%98"
                            "&content=%E6%B1%82%20x%2By%3D10%20%26%20x-y%3D2%25%0A%E7%AC%AC%E4%BA%8C%E8%A1%8C"
                            "%EF%BC%9A%E8%A7%A3%EF%BC%9F&channel=client&submit=submit";
    // A text question carries no stage field and has its own address; the other two rows share the
    // video address and start with the stage.
    QTest::newRow("text") << "文字辅导" << "一年级" << "语文" << QByteArray("/api/user_text_submit.php")
                          << "status=1&grade=1&course=1" + tail;
    QTest::newRow("video 初三 化学") << "视频辅导" << "初三" << "化学" << QByteArray("/api/user_video_submit.php")
                                     << "stage=%E5%88%9D%E4%B8%AD&status=2&grade=9&course=7" + tail;
    // Voice differs from video only in its status, 3 instead of 2. Grades count on through the
    // schools, so 初三 is 9 and 高三 is 12.
    QTest::newRow("voice 高三 生物") << "语音辅导" << "高三" << "生物" << QByteArray("/api/user_video_submit.php")
                                     << "stage=%E9%AB%98%E4%B8%AD&status=3&grade=12&course=9" + tail;
}

void tst_HomeworkDetails::plainBodies()
{
    QFETCH(QString, help);
    QFETCH(QString, grade);
    QFETCH(QString, subject);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    makePage(help, grade, subject);
    QSignalSpy accepted(m_page.get(), &UIDetailsPage::sigSubmitQuestionSuccessed);
    fill(kTitle, kContent);
    m_page->submitButton()->click();
    // The button is disabled within the click itself, before any answer, which is what keeps a
    // quick second click from sending again.
    QVERIFY(!m_page->submitButton()->isEnabled());
    QTRY_COMPARE(accepted.count(), 1);
    // value(0) yields an empty request when none has arrived, so a wrong address shows up as a
    // failed comparison and not as an access out of range.
    const HttpRequest sent = m_fx->server.requestsTo(path).value(0);
    QCOMPARE(sent.body, body);
    // The raw body fixes the encoding; these two checks show that it also decodes back to exactly
    // what was typed.
    QCOMPARE(sent.formValue("title"), kTitle);
    QCOMPARE(sent.formValue("content"), kContent);
    // The stand-in's record of the question carries the title back as typed.
    QCOMPARE(accepted.at(0).at(0).value<SubmitQuestionInf>().title, kTitle);
    QCOMPARE(toastText(m_page.get()), QStringLiteral("提交成功"));
    QVERIFY(m_page->submitButton()->isEnabled());
}

void tst_HomeworkDetails::photoBodies_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("fields"); // in the order they go out
    // With a photo the fields go out sorted by name, unlike the plain body, and their values are
    // raw UTF-8 without percent escapes. In the video row "stage" therefore falls between "grade"
    // and "status".
    QTest::newRow("text") << "文字辅导" << QByteArray("/api/user_text_submit.php")
                          << QStringList{"channel=client", "content=" + kContent, "course=7", "grade=9", "status=1",
                                         "submit=submit", "title=" + kTitle};
    QTest::newRow("video") << "视频辅导" << QByteArray("/api/user_video_submit.php")
                           << QStringList{"channel=client", "content=" + kContent, "course=7", "grade=9",
                                          "stage=初中", "status=2", "submit=submit", "title=" + kTitle};
}

void tst_HomeworkDetails::photoBodies()
{
    QFETCH(QString, help);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, fields);
    makePage(help, "初三", "化学");
    QSignalSpy accepted(m_page.get(), &UIDetailsPage::sigSubmitQuestionSuccessed);
    // At 30 KB the photo stays far below the re-encoding limit. The result of attach() isn't
    // looked at, since the next check fails if no photo was attached.
    attach("photo.jpg", 30 * 1024);
    QVERIFY(!m_page->input()->noImage());
    fill(kTitle, kContent);
    m_page->submitButton()->click();
    QTRY_COMPARE(accepted.count(), 1);

    const QList<standin::MultipartPart> parts = standin::parseMultipart(m_fx->server.requestsTo(path).value(0));
    QStringList sent;
    for (const standin::MultipartPart& part : parts) {
        // Only the photo part has a file name, so this leaves the text fields in the order they
        // were sent.
        if (part.fileName.isEmpty())
            sent << QString::fromUtf8(part.name + "=" + part.data);
    }
    QCOMPARE(sent, fields);
    // Exactly one part more than the text fields: the photo, which comes last and is named A.jpg
    // although the chosen file is photo.jpg.
    QCOMPARE(parts.size(), fields.size() + 1);
    QCOMPARE(parts.last().name, QByteArray("PreviewImage"));
    QCOMPARE(parts.last().fileName, QByteArray("A.jpg"));
    // Compares with the attached file, not the source. This also needs the page to keep the
    // photo's path after an accepted submission.
    QFile copy(m_page->input()->imagePath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(parts.last().data, copy.readAll());
}

void tst_HomeworkDetails::photoCopiedOrReencoded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("reencoded");
    QTest::addColumn<bool>("fromTempFiles");
    // The limit works on whole kilobytes: 2098175 / 1024 gives 2048 with 1023 bytes left over and
    // is still copied, while 2098176 is exactly 2049 * 1024 and is re-encoded. The two rows lie
    // one byte apart to pin that edge.
    QTest::newRow("2048 KB copied") << "edge.jpg" << qint64(2098175) << QByteArray("JPG") << false << true;
    QTest::newRow("2049 KB re-encoded") << "large.jpg" << qint64(2098176) << QByteArray("JPG") << true << true;
    QTest::newRow("large png re-encoded") << "large.png" << qint64(3000000) << QByteArray("PNG") << true << true;
    // Only the exact lower-case types are re-encoded; the rest is attached where it lies.
    QTest::newRow("large JPG attached as it is") << "upper.JPG" << qint64(2500000) << QByteArray("JPG") << false
                                                 << false;
}

void tst_HomeworkDetails::photoCopiedOrReencoded()
{
    QFETCH(QString, name);
    QFETCH(qint64, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, reencoded);
    QFETCH(bool, fromTempFiles);
    makePage("文字辅导", "初三", "数学");
    const QString source = attach(name, bytes, format.constData());
    const QString attached = m_page->input()->imagePath();
    QVERIFY(!m_page->input()->noImage());
    QCOMPARE(QFileInfo(attached).fileName(), name);
    const QString images = QDir(Utils::appDir()).filePath("TempFiles/Images");
    // Compares two truth values: the photo must lie in TempFiles/Images exactly when the row says
    // so. For upper.JPG the attached path is outside that folder.
    QCOMPARE(attached == QDir(images).filePath(name), fromTempFiles);
    // writePhoto() pads a small picture with zero bytes, and encoding the picture again drops
    // them, so a smaller file is the sign of re-encoding. A copy keeps the exact size, and the
    // source must stay unchanged either way.
    QCOMPARE(QFileInfo(attached).size() < bytes, reencoded);
    QCOMPARE(QFileInfo(source).size(), bytes);
    QVERIFY(!m_page->input()->hintLabel()->isHidden());
    QCOMPARE(m_page->input()->addImageLabel()->text(), QStringLiteral("删除图片"));
    QCOMPARE(m_page->input()->preview()->height(), 100);
}

void tst_HomeworkDetails::photoNameTaken()
{
    makePage("文字辅导", "初三", "数学");
    attach("same.jpg", 10 * 1024);
    const QString first = m_page->input()->imagePath();
    // The same label adds and removes: with a photo attached it reads "删除图片" and a press takes the
    // photo off.
    QTest::mousePress(m_page->input()->addImageLabel(), Qt::LeftButton); // removes the photo
    QVERIFY(m_page->input()->noImage());
    QVERIFY(m_page->input()->hintLabel()->isHidden());
    attach("same.jpg", 10 * 1024);
    const QString second = m_page->input()->imagePath();
    // Removing the photo leaves its copy on disk, and that is what makes the second attach meet a
    // taken name. The new copy gets digits in front, such as 123same.jpg, so the earlier file
    // isn't overwritten.
    QVERIFY(QFile::exists(first));
    QVERIFY(first != second);
    QVERIFY(QRegularExpression("^\\d+same\\.jpg$").match(QFileInfo(second).fileName()).hasMatch());
}

void tst_HomeworkDetails::unreadablePhoto()
{
    makePage("文字辅导", "初三", "数学");
    const QString path = QDir(m_fx->env->dir()).filePath("broken.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    UIDetailsInput::setFileChooser([path](QWidget*) { return path; });
    m_page->input()->addImage();
    QTRY_VERIFY(!m_page->input()->isPreparingImage());
    // Exactly one box may appear, and it must already have been shown when the preparation ends.
    // The input is then as empty as before the choice.
    QCOMPARE(m_fx->boxes, QStringList{"图片加载异常"});
    QVERIFY(m_page->input()->noImage());
    QVERIFY(m_page->input()->imagePath().isEmpty());
}

// A photo that takes a second to decode is read for its check and its
// preview while the page keeps answering.
void tst_HomeworkDetails::largePhotoAttachesWithoutHoldingTheWindow()
{
    makePage("文字辅导", "初三", "数学");
    const QString path = QDir(m_fx->env->dir()).filePath("large.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(standin::pictureDeclaring("jpeg", QSize(12000, 8000)));
    file.close();
    UIDetailsInput::setFileChooser([path](QWidget*) { return path; });
    // The probe starts before addImage() and stops once the photo is attached, so the start of the
    // work and the making of the preview both fall within the measured time.
    standin::LatencyProbe probe;
    probe.start();
    m_page->input()->addImage();
    // Waits for the photo itself and not for the end of the preparation, so a picture that is
    // rejected fails here instead of passing as quick.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->input()->noImage(), 30000);
    const qint64 heldMs = probe.stop();
    // The preview is scaled to a height of 100 with the proportions kept: 12000 * 100 / 8000 gives
    // a width of 150.
    QCOMPARE(m_page->input()->preview()->size(), QSize(150, 100));
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the page %1 ms").arg(heldMs)));
}

void tst_HomeworkDetails::submissionEnds_data()
{
    QTest::addColumn<bool>("withPhoto");
    QTest::addColumn<QString>("answer"); // what the stand-in does with the submission
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    // The only row in which nothing reaches the server, since the page finds the file missing
    // before it uploads.
    QTest::newRow("photo gone before upload") << true << "photo gone" << "图片加载异常" << false;
    QTest::newRow("upload refused") << true << "refuse" << "标题含有敏感词" << true;
    QTest::newRow("photo refused") << true << "refuse photo" << "请上传2M以下，格式为JPG、PNG的图片！" << true;
    QTest::newRow("upload network failure") << true << "drop" << "网络请求失败" << true;
    QTest::newRow("upload without answer") << true << "stall" << "请求超时，请稍后重试！" << true;
    QTest::newRow("plain refused") << false << "refuse" << "标题含有敏感词" << true;
    // Without a photo a dropped connection and a missing answer end in the same message; the
    // upload rows tell them apart.
    QTest::newRow("plain network failure") << false << "drop" << "网络请求异常" << true;
    QTest::newRow("plain without answer") << false << "stall" << "网络请求异常" << true;
}

void tst_HomeworkDetails::submissionEnds()
{
    QFETCH(bool, withPhoto);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    // A short bound lets the upload that gets no answer end well within the 6 seconds allowed
    // below.
    UIDetailsPage::setUploadAnswerBoundMs(400);
    // Takes the place of the demo service's answer for this address. The refusal with 100003 is
    // the default, and the drop and stall flags override what happens to it.
    m_fx->server.on("POST", "/api/user_text_submit.php", [answer](const HttpRequest&) {
        HttpResponse response = HttpResponse::json(R"({"state":"100003","message":"标题含有敏感词"})");
        if (answer == "refuse photo")
            response = HttpResponse::json(R"({"state":"100005","message":"请上传2M以下，格式为JPG、PNG、GIF的图片！"})");
        response.dropConnection = answer == "drop";
        response.stall = answer == "stall";
        return response;
    });
    makePage("文字辅导", "初三", "数学");
    QSignalSpy accepted(m_page.get(), &UIDetailsPage::sigSubmitQuestionSuccessed);
    if (withPhoto)
        attach("photo.jpg", 20 * 1024);
    // Deletes the attached copy after the preparation has finished, so only the submission can
    // notice the loss.
    if (answer == "photo gone")
        QVERIFY(QFile::remove(m_page->input()->imagePath()));
    fill("标题", "内容");
    m_page->submitButton()->click();
    // The enabled button serves as the sign that the submission has ended. This works because the
    // click disables it at once; otherwise the checks below would run too early.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->submitButton()->isEnabled(), 6000);
    QCOMPARE(m_fx->boxes, QStringList{message});
    // (Qt itself sends a request once more when its connection is dropped.)
    QCOMPARE(!m_fx->server.requestsTo("/api/user_text_submit.php").isEmpty(), sent);
    QVERIFY(!m_page->isSubmitting());
    QCOMPARE(accepted.count(), 0);
}

void tst_HomeworkDetails::secondSubmitSendsNothing()
{
    m_fx->server.on("POST", "/api/user_text_submit.php", [](const HttpRequest&) {
        HttpResponse response = HttpResponse::json(R"({"state":"0","message":"提交成功","data":{"ask_id":7}})");
        // Keeps the first submission open for 600 ms, long enough for the clicks and the reset
        // below to happen while it is on its way.
        response.delayMs = 600;
        return response;
    });
    makePage("文字辅导", "初三", "数学");
    QSignalSpy accepted(m_page.get(), &UIDetailsPage::sigSubmitQuestionSuccessed);
    fill("标题", "内容");
    m_page->submitButton()->click();
    m_page->submitButton()->click();
    // Even a page reset while the first is on its way lets no second one out.
    m_page->reset();
    QVERIFY(!m_page->submitButton()->isEnabled());
    // The reset emptied the title, so the fields are filled again; otherwise the missing title
    // alone could be what stops the third click.
    fill("标题", "内容");
    m_page->submitButton()->click();
    QTRY_COMPARE(accepted.count(), 1);
    QTest::qWait(200); // no second submit goes out within this time
    QCOMPARE(m_fx->server.requestsTo("/api/user_text_submit.php").size(), 1);
    QVERIFY(m_page->submitButton()->isEnabled());
}

void tst_HomeworkDetails::submitWhileReencodingSendsNothing()
{
    makePage("文字辅导", "初三", "数学");
    fill("标题", "内容");
    // A photo of random pixels takes a while to decode and encode again.
    QImage noise(2400, 2400, QImage::Format_RGB32);
    // Random pixels hardly compress, which brings the JPEG above 2048 KB so that it has to be
    // re-encoded; the size is checked below because the rest of the test depends on it.
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = QRandomGenerator::global()->generate();
    }
    const QString path = QDir(m_fx->env->dir()).filePath("noise.jpg");
    QVERIFY(noise.save(path, "JPG", 95));
    QVERIFY(QFileInfo(path).size() > 2048 * 1024);

    bool clickedWhilePreparing = false;
    UIDetailsInput::setFileChooser([&](QWidget*) {
        // The click can't be made after addImage(), as the preparation might be over by then. A
        // zero timer set from inside the chooser fires at the next turn of the event loop, and the
        // flag records that the preparation was really running at that moment.
        QTimer::singleShot(0, m_page.get(), [&] {
            clickedWhilePreparing = m_page->input()->isPreparingImage();
            m_page->submitButton()->click();
        });
        return path;
    });
    m_page->input()->addImage();
    // Checked with no wait in between, so the timer must have fired before addImage() returned.
    QVERIFY(clickedWhilePreparing);
    QCOMPARE(toastText(m_page.get()), QStringLiteral("图片处理中，请稍后提交"));
    QTRY_VERIFY(!m_page->input()->isPreparingImage());
    QVERIFY(!m_page->input()->noImage());
    // The refused click must not be remembered and sent once the photo is ready, hence the wait
    // after the preparation has ended.
    QTest::qWait(200); // no submit goes out within this time
    QVERIFY(m_fx->server.requestsTo("/api/user_text_submit.php").isEmpty());
    QVERIFY(m_page->submitButton()->isEnabled());

    // Once attached, the photo goes with the question.
    m_page->submitButton()->click();
    QVERIFY(m_fx->server.waitForRequests("/api/user_text_submit.php", 1));
    QCOMPARE(standin::parseMultipart(m_fx->server.requestsTo("/api/user_text_submit.php").value(0)).last().name,
             QByteArray("PreviewImage"));
}

void tst_HomeworkDetails::answeredQuestionOffer_data()
{
    QTest::addColumn<int>("boxAnswer");
    QTest::addColumn<int>("detailRequests");
    // 1 accepts the offer and leads to one request for the answer; 0 stands for a box closed
    // without accepting and leads to none.
    QTest::newRow("OK opens the answer") << 1 << 1;
    QTest::newRow("closed box sends nothing") << 0 << 0;
}

void tst_HomeworkDetails::answeredQuestionOffer()
{
    QFETCH(int, boxAnswer);
    QFETCH(int, detailRequests);
    // Replaces the answer set in init() and has to come before the click, because the box is
    // answered the moment it opens.
    m_fx->answerBoxes(boxAnswer);
    makePage("视频辅导", "初三", "数学");
    QStringList opened; // ids of the answered questions handed on
    connect(m_page.get(), &UIDetailsPage::sigDetailQuestionCommit, this,
            [&](IssueDetailData& detail) { opened << detail.id; });
    // The stand-in refuses a question like its answered ones with "100004".
    fill(QStringLiteral("二次函数的最值"), QStringLiteral("怎么求？"));
    m_page->submitButton()->click();
    QTRY_COMPARE(m_fx->boxes.size(), 1);
    QVERIFY(m_fx->boxes.first().contains(QStringLiteral("查看问题答案")));
    QVERIFY(m_page->submitButton()->isEnabled());
    if (detailRequests) {
        QTRY_COMPARE(opened, QStringList{"9001"});
        QCOMPARE(m_fx->server.requestsTo("/my_ask_answer.php").value(0).queryValue("id"), QStringLiteral("9001"));
    } else {
        QTest::qWait(200); // no answer page opens within this time
        QVERIFY(opened.isEmpty());
    }
    // Holds for both rows: one request after accepting, not two, and none after closing the box.
    QCOMPARE(m_fx->server.requestsTo("/my_ask_answer.php").size(), detailRequests);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(tst_HomeworkDetails)
#include "tst_homework_details.moc"
