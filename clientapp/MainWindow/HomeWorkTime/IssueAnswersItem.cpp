/*
 * Shows one similar question with its answer and talks to the service for it through its own
 * Bridge. The constructor lays out the parts, connects the reply slots and then asks for the
 * thumbnails the entry has. Their bytes are decoded into a full-size image kept in the item and a
 * scaled one for the label. A press on a picture is taken by the event filter and opens the kept
 * image; a press that reaches the item itself asks for the detail, whose reply is passed on by
 * signal.
 */
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/ListLifetime.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "Utils/Utils.h"
#include "widgets/DialogMessage.h"
#include "widgets/OutsidePicture.h"
#include "widgets/UIImageViewer.h"
#include "log/Logger.h"

namespace {

const int kWidth = 920;
const int kClickGapSeconds = 3;
const QSize kPictureSize(320, 240);

// One count for all items, so two entries get different file names. It starts at 0 again in a new
// run, where saving overwrites a file of the same name.
int& questionPictureCounter()
{
    static int n = 0;
    return n;
}

int& answerPictureCounter()
{
    static int n = 0;
    return n;
}

QString textStyle(bool opened)
{
    return QStringLiteral("QLabel{border:none;font: 16px \"微软雅黑\";color: %1;}")
        .arg(opened ? QStringLiteral("rgb(169,169,169)") : QStringLiteral("#444444"));
}

} // namespace

IssueAnswersItem::IssueAnswersItem(const SimilarIssueItem& entry, QWidget* parent)
    : QFrame(parent)
    , m_entry(entry)
    , m_bridge(new Bridge(this))
    , m_title(textLabel(entry.titles))
    , m_askPic(pictureLabel())
    , m_answer(textLabel(entry.ask_answer_content))
    , m_ansPic(pictureLabel())
{
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    // QLabel derives from QFrame, so this rule reaches the child labels as well; that is why their
    // own style sheets switch the border off.
    setStyleSheet(QStringLiteral(
        "QFrame{background:rgba(244, 250, 255, 1);border:1px solid rgba(200, 227, 255, 1);border-radius:3px;}"));

    auto* questionColumn = new QVBoxLayout;
    questionColumn->addWidget(m_title);
    questionColumn->addWidget(m_askPic);
    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(markLabel(QStringLiteral(":/mainwindow_homework/question")), 0, Qt::AlignTop);
    questionRow->addLayout(questionColumn);
    questionRow->addStretch();

    auto* answerColumn = new QVBoxLayout;
    answerColumn->addWidget(m_answer);
    answerColumn->addWidget(m_ansPic);
    answerColumn->addStretch();
    // Without a recorded answer m_video stays null, so users of videoTile() must check it.
    if (entry.is_record != 0) {
        QString noTitle;
        m_video = new UIVideoCoursesItem(noTitle, m_entry.cover_path, m_entry.ask_answer_url, this);
        m_video->setTitleHidden(true);
        connect(m_video, &UIVideoCoursesItem::sigVideoSimilarPage, this, &IssueAnswersItem::on_VideoSimilarPage_clicked);
        answerColumn->addWidget(m_video);
    }
    auto* answerRow = new QHBoxLayout;
    answerRow->addWidget(markLabel(QStringLiteral(":/mainwindow_homework/answer")), 0, Qt::AlignTop);
    answerRow->addLayout(answerColumn);
    answerRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->addLayout(questionRow);
    column->addSpacing(15);
    column->addLayout(answerRow);
    column->addStretch();

    // A hidden part takes no room in the layout. A picture label that stays visible holds its
    // fixed 320 x 240 from the start, so the entry does not change height when the picture
    // arrives.
    m_askPic->setHidden(entry.ask_sphoto.isEmpty());
    m_answer->setHidden(entry.ask_answer_content.isEmpty());
    m_ansPic->setHidden(entry.answer_sphoto.isEmpty());
    m_askPic->installEventFilter(this);
    m_ansPic->installEventFilter(this);

    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    // Connected before the requests below go out, so that no reply can come before its slot is in
    // place.
    connect(logic, &BusinessLogicManager::sigSimilarUrl, this, &IssueAnswersItem::on_similar_url);
    connect(logic, &BusinessLogicManager::sigSimilarAskSphoto, this, &IssueAnswersItem::on_similar_ask_sphoto);
    connect(logic, &BusinessLogicManager::sigSimilarAnswerSphoto, this, &IssueAnswersItem::on_similar_answer_sphoto);
    if (!entry.answer_sphoto.isEmpty()) {
        NetMessage msg = Requests::getSimilarAnswerSphoto(entry.answer_sphoto);
        logic->netRequest(msg);
    }
    if (!entry.ask_sphoto.isEmpty()) {
        NetMessage msg = Requests::getSimilarAskSphoto(entry.ask_sphoto);
        logic->netRequest(msg);
    }
}

QLabel* IssueAnswersItem::textLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    // 920 - 80 leaves 840 px for the text; the 80 cover the two 15 px margins, the 22 px mark and
    // the spacing between them.
    label->setFixedWidth(kWidth - 80);
    label->setWordWrap(true);
    label->setStyleSheet(textStyle(false));
    return label;
}

QLabel* IssueAnswersItem::pictureLabel()
{
    auto* label = new QLabel(this);
    label->setFixedSize(kPictureSize);
    label->setStyleSheet(QStringLiteral("QLabel{ border-style:none;}"));
    return label;
}

QLabel* IssueAnswersItem::markLabel(const QString& resource)
{
    auto* label = new QLabel(this);
    label->setFixedSize(22, 22);
    label->setPixmap(QPixmap(resource));
    label->setStyleSheet(QStringLiteral("QLabel{background:transparent;border:none;}"));
    return label;
}

void IssueAnswersItem::setOpened(bool opened)
{
    m_opened = opened;
    m_title->setStyleSheet(textStyle(opened));
    m_answer->setStyleSheet(textStyle(opened));
}

// ---- Thumbnails and pictures -------------------------------------------------------

void IssueAnswersItem::showThumbnail(QLabel* label, QImage* keep, bool ok, const QByteArray& bytes)
{
    if (!ok)
        return;
    // The label's size is read here, on the GUI thread, because the work below must not touch
    // widgets. Keeping the aspect ratio, a 640 x 240 picture is meant to fit as 320 x 120.
    const outsidepicture::Shown shown{label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation};
    // The whole picture is kept for a press, which opens it.
    outsidepicture::later(
        this,
        [bytes, shown] {
            const QImage picture = outsidepicture::fromData(bytes);
            return std::make_pair(picture, outsidepicture::scaled(picture, shown));
        },
        [label, keep](std::pair<QImage, QImage> pictures) {
            // Bytes that do not decode leave the label and the kept image as they were, so a press
            // still finds a null image and opens nothing.
            if (pictures.first.isNull())
                return;
            *keep = std::move(pictures.first);
            label->setPixmap(outsidepicture::toPixmap(std::move(pictures.second)));
        });
}

void IssueAnswersItem::on_similar_ask_sphoto(bool ok, QString, QByteArray bytes, int)
{
    showThumbnail(m_askPic, &m_askPicture, ok, bytes);
}

void IssueAnswersItem::on_similar_answer_sphoto(bool ok, QString, QByteArray bytes, int)
{
    showThumbnail(m_ansPic, &m_ansPicture, ok, bytes);
}

bool IssueAnswersItem::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the press here. Passed on, it would go from the label, which ignores it,
    // to mousePressEvent of the item and fetch the detail as well.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_ansPic) {
            LOG_INFO(L"IssueAnswersItem::eventFilter, m_lbeAnsPic —— Qt::LeftButton");
            openPicture(m_ansPicture, QStringLiteral("/ans_%1.png"), answerPictureCounter());
            return true;
        }
        if (watched == m_askPic) {
            LOG_INFO(L"IssueAnswersItem::eventFilter, m_lbeIssPic —— Qt::LeftButton");
            openPicture(m_askPicture, QStringLiteral("/ask_%1.png"), questionPictureCounter());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void IssueAnswersItem::openPicture(const QImage& picture, const QString& pattern, int& counter)
{
    // Nothing to open before the picture has arrived.
    if (picture.isNull())
        return;
    const QString folder = Utils::appDir() + QStringLiteral("/TempFiles/Images");
    Utils::makePath(folder);
    // The number goes into the pattern alone, so a "%1" in the folder's path is left as it is. The
    // first answer picture becomes ans_0.png, the next ans_1.png; the count moves on even if
    // saving fails.
    const QString path = folder + pattern.arg(counter++);
    // Written and fitted to the viewer off the GUI thread; a file that cannot
    // be written opens nothing.
    UIImageViewer::instance()->openPrepared([picture, path](const QSize& view) {
        return picture.save(path, "PNG") ? PictureViewer::prepare(picture, view) : PictureViewer::Loaded();
    }, this);
}

// ---- The detail and the answer video -------------------------------------------------

void IssueAnswersItem::mousePressEvent(QMouseEvent* event)
{
    LOG_INFO(L"IssueAnswersItem::mousePressEvent");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Counted in whole seconds: after a click at second 100, one at 103 is dropped (3 > 3 is
    // false) and one at 104 goes through. m_lastClick starts at 0, so the first click passes. A
    // dropped click does not extend the wait.
    if ((event->buttons() & Qt::LeftButton) && now - m_lastClick > kClickGapSeconds) {
        m_lastClick = now;
        if (!m_entry.url.isEmpty()) {
            // Noted before the request is sent, so the reply is measured against the page the
            // student clicked on.
            m_askedAt = m_visits.stamp();
            NetMessage msg = Requests::getSimilarUrl(m_entry.url);
            m_bridge->businessLogicManager()->netRequest(msg);
        }
    }
    QFrame::mousePressEvent(event);
}

void IssueAnswersItem::on_similar_url(bool _success, QString _msg, IssueDetailData& _issDetail, int)
{
    // Tested before the outcome, so a late failure does not raise a message box over another page
    // either.
    if (!m_visits.isCurrent(m_askedAt))
        return;
    // The message box may run an event loop in which the list holding this entry is retired, and
    // so may the slots of the signal below. The scope puts off the deletion until this handler
    // returns.
    homework::HandlerScope scope(this);
    if (!_success) {
        DialogMessage::showMessage(_msg, DialogMessage::OkButton);
        return;
    }
    LOG_INFO(L"IssueAnswersItem::on_similar_url， 获取问题详情页数据");
    emit sigClickedIssue(_issDetail);
}

void IssueAnswersItem::on_VideoSimilarPage_clicked(QString& title, QString& url)
{
    // sender() is the tile only while its signal is being delivered; called directly, this slot
    // would pass on a null tile.
    emit sigVideoSimilarPage(qobject_cast<UIVideoCoursesItem*>(sender()), title, url);
}
