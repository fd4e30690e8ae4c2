/*
 * Builds a scrolling view of one question and its answers, from scratch for each setDetail call.
 * All of it sits in one frame: buildQuestion and then addAnswer, once per answer, append to the
 * frame's column from top to bottom, so the order of the calls is the order on screen. Pictures
 * arrive later through a queue made for that frame, which first prepares an image and then places
 * it on its label. A click on an answer's video is passed on as a signal, and the tile is
 * remembered so that its play icon can be changed.
 */
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "MainWindow/HomeWorkTime/DetailWidgets.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "MainWindow/HomeWorkTime/ListLifetime.h"
#include "MainWindow/HomeWorkTime/PictureQueue.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "Utils/Utils.h"
#include "widgets/OutsidePicture.h"

namespace {

const char* const kRed = "QLabel{font: 16px \"微软雅黑\";color: #E40606;}";
const char* const kDark = "QLabel{font: 16px \"微软雅黑\";color: #333333;}";
const char* const kPlain = "QLabel{border:none;font: 16px \"微软雅黑\";color: #333333;}";
const int kTextWidth = 840;
const QSize kPictureSize(320, 240);

// One count for all instances and the whole run of the program, raised before use: answer_1.png,
// answer_2.png and so on. No two answer pictures of a run share a file.
int& answerPictureCounter()
{
    static int n = 0;
    return n;
}

QString imagesFolder()
{
    const QString folder = Utils::appDir() + QStringLiteral("/TempFiles/Images");
    Utils::makePath(folder);
    return folder;
}

} // namespace

UISimilarIssueDetail::UISimilarIssueDetail(QWidget* parent)
    : QWidget(parent)
    , m_frameSlot(new QVBoxLayout)
{
    QWidget* inner = homework::scrollPage(this);
    QLabel* title = homework::label("titleLabel", tr("问题详情"), inner);
    title->setStyleSheet(QStringLiteral("QLabel{font: bold 24px \"微软雅黑\";color: #333333;}"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(homework::centredRow(title));
    column->addSpacing(50);
    // An empty place between the title and the stretch; setDetail puts each new frame here.
    m_frameSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_frameSlot);
    column->addSpacing(15);
    column->addStretch();
    homework::centreColumn(inner, column);
}

bool UISimilarIssueDetail::picturesLoading() const
{
    // Before the first setDetail there is no queue, which counts as not loading.
    return m_pictures && !m_pictures->isIdle();
}

// The label becomes a child of m_frame, so the frame must exist first. A width of 0 or less leaves
// the width to the layout.
QLabel* UISimilarIssueDetail::textLabel(const QString& text, const char* style, int width)
{
    auto* label = new QLabel(text, m_frame);
    label->setStyleSheet(QLatin1String(style));
    label->setWordWrap(true);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// The order matters: the old queue and frame go first, then the new frame, its queue and its
// column are made, since buildQuestion and addAnswer use all three. With no answers, only the
// question and a count of 0 are shown.
void UISimilarIssueDetail::setDetail(IssueDetailData& detail)
{
    // The old frame's pictures still on their way go with their queue.
    delete m_pictures;
    // A video tile of the old frame may be running the player's cover below us.
    homework::retire(m_frame);
    // The old tile may outlive this call, but it is no longer the one setPlayIcon should reach.
    m_currentTile.clear();
    m_questionPicturePath.clear();

    m_frame = new QFrame;
    m_frame->setStyleSheet(QStringLiteral("QFrame{background-color:#F4FAFF;}"));
    auto* shadow = new QGraphicsDropShadowEffect(m_frame);
    shadow->setColor(Qt::gray);
    // Without an offset the blur spreads evenly, a soft edge on all four sides.
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(8);
    m_frame->setGraphicsEffect(shadow);
    homework::markRetirable(m_frame);
    m_pictures = new homework::PictureQueue(QImage(QStringLiteral(":/mianwindow_tutor/teacher_head")), m_frame);
    m_column = new QVBoxLayout(m_frame);
    m_column->setSpacing(0);
    m_column->setContentsMargins(58, 28, 58, 0);

    buildQuestion(detail);
    // Only the final answer is marked as last: of three, i = 2 gives 3 == 3. addAnswer then leaves
    // out the separator below it.
    for (size_t i = 0; i < detail.answer_list.size(); ++i)
        addAnswer(detail.answer_list[i], i + 1 == detail.answer_list.size());
    m_column->addStretch();
    // The frame was made without a parent; joining the layout gives it one, and with it an owner.
    m_frameSlot->addWidget(m_frame);
}

void UISimilarIssueDetail::buildQuestion(IssueDetailData& detail)
{
    m_column->addWidget(textLabel(tr("问题名称："), kRed, kTextWidth));
    m_column->addSpacing(10);
    m_column->addWidget(textLabel(detail.ask_title, kDark));
    m_column->addSpacing(10);
    m_column->addWidget(textLabel(tr("问题详情："), kRed, kTextWidth));
    m_column->addSpacing(10);
    auto* picture = new ShowPicture(m_frame);
    picture->setObjectName(QStringLiteral("questionPicture"));
    picture->setFixedSize(kPictureSize);
    m_column->addWidget(picture);
    m_column->addSpacing(10);
    m_column->addWidget(textLabel(detail.ask_content, kDark));
    m_column->addSpacing(15);
    auto* rule = new DotLine(m_frame);
    rule->setFixedHeight(1);
    m_column->addWidget(rule);
    m_column->addSpacing(15);
    QLabel* count = textLabel(tr("收到的回答：%1 条").arg(detail.answer_list.size()), kRed);
    count->setObjectName(QStringLiteral("answerCountLabel"));
    m_column->addWidget(count);

    // The label is always created but hidden without an address, so it takes no room in the
    // column, and nothing is queued for it.
    picture->setHidden(detail.ask_pic.isEmpty());
    if (!detail.ask_pic.isEmpty())
        downloadQuestionPicture(picture, detail.ask_pic);
}

void UISimilarIssueDetail::addAnswer(IssueAnswerData& answer, bool last)
{
    m_column->addSpacing(15);
    auto* avatar = new QLabel(m_frame);
    avatar->setObjectName(QStringLiteral("avatarLabel"));
    avatar->setFixedSize(40, 40);
    // A corner radius of 20 is half the label's 40 pixels, so the border is a circle around the
    // round picture.
    avatar->setStyleSheet(QStringLiteral(
        "QLabel{border-style:solid;border-radius: 20px;border-width: 1px;border-color: #8A8A8A;}"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(avatar);
    nameRow->addSpacing(10);
    nameRow->addWidget(textLabel(answer.answer_name, kPlain));
    nameRow->addStretch();
    m_column->addLayout(nameRow);
    // The picture may arrive after the label has gone; the QPointer is then null and the picture
    // is dropped.
    QPointer<QLabel> avatarLabel(avatar);
    // The address is queued with two functions. The first scales the picture until it covers 40 by
    // 40: one of 200 by 100 becomes 80 by 40. The second cuts the circle out of it, with radius 20
    // for the same 40 pixels, and sets it on the label.
    m_pictures->add(
        answer.answer_head, QStringLiteral("loadingPictureTeacher"),
        [](const QImage& picture) {
            // Scaled as roundPixmap scales it, so that it has nothing left to scale.
            const outsidepicture::Shown circle{QSize(40, 40), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation};
            return homework::PictureQueue::Picture{outsidepicture::scaled(picture, circle), QString()};
        },
        [avatarLabel](const homework::PictureQueue::Picture& p, bool) {
            if (avatarLabel)
                avatarLabel->setPixmap(roundPixmap(outsidepicture::toPixmap(p.shown), 20));
        });

    m_column->addSpacing(15);
    m_column->addWidget(textLabel(answer.answer_content, kPlain, kTextWidth));
    m_column->addSpacing(15);
    // Unlike the question, an answer without a picture gets no label at all, and so no spacing for
    // one either.
    if (!answer.answer_pic.isEmpty()) {
        auto* picture = new ShowPicture(m_frame);
        picture->setObjectName(QStringLiteral("answerPicture"));
        picture->setFixedSize(kPictureSize);
        picture->setStyleSheet(QStringLiteral("QLabel{ background-color: transparent; border-style: none; }"));
        m_column->addWidget(picture);
        m_column->addSpacing(15);
        downloadTeacherAnswerPicture(picture, answer.answer_pic);
    }
    // The answer supplies only a video address, so the tile is made without title or cover and its
    // title line is hidden.
    if (!answer.record_url.isEmpty()) {
        QString noTitle, noCover;
        auto* tile = new UIVideoCoursesItem(noTitle, noCover, answer.record_url, m_frame);
        tile->setTitleHidden(true);
        connect(tile, &UIVideoCoursesItem::sigVideoSimilarPage, this, &UISimilarIssueDetail::on_VideoSimilarPage_clicked);
        m_column->addWidget(tile);
        m_column->addSpacing(10);
    }
    // The line divides two answers, so none follows the last.
    if (!last) {
        auto* separator = new QFrame(m_frame);
        separator->setObjectName(QStringLiteral("separator"));
        separator->setFixedSize(870, 2);
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Sunken);
        m_column->addWidget(separator);
    }
    m_column->addSpacing(15);
}

// ---- Pictures --------------------------------------------------------------------

void UISimilarIssueDetail::downloadQuestionPicture(ShowPicture* label, const QString& url)
{
    // Every question's picture goes to the same ask.png, so a new one replaces the file of the one
    // before.
    QPointer<ShowPicture> target(label);
    m_pictures->add(url, QStringLiteral("downloadQuestionPicture"), savedPicture(imagesFolder() + QStringLiteral("/ask.png")),
                    [this, target](const homework::PictureQueue::Picture& p, bool) {
                        if (!target)
                            return;
                        placePicture(target, p);
                        // Read back from the label, because placePicture sets a path there only
                        // when the file was really written.
                        m_questionPicturePath = target->path();
                    });
}

void UISimilarIssueDetail::downloadTeacherAnswerPicture(ShowPicture* label, const QString& url)
{
    QPointer<ShowPicture> target(label);
    // The number is taken when the download is queued, not when it finishes, so pictures arriving
    // in another order still keep their own files.
    const QString path = imagesFolder() + QStringLiteral("/answer_%1.png").arg(++answerPictureCounter());
    m_pictures->add(url, QStringLiteral("downloadTeacherAnswerPicture"), savedPicture(path),
                    [target](const homework::PictureQueue::Picture& p, bool) {
                        if (target)
                            placePicture(target, p);
                    });
}

// Returns the preparing step for a picture that is also kept on disk; the path is captured by
// value because the step runs after this call. It works on QImage alone and leaves the pixmap to
// placePicture, since QPixmap belongs to the GUI thread.
homework::PictureQueue::Prepare UISimilarIssueDetail::savedPicture(const QString& path)
{
    return [path](const QImage& picture) {
        homework::PictureQueue::Picture out;
        // The file gets the picture at full size; only the copy for the page is scaled. If saving
        // fails, the file name stays empty and the picture is still shown.
        if (picture.save(path, "PNG"))
            out.file = path;
        // Fitted inside 320 by 240 with its proportions kept: 1600 by 900 is shown as 320 by 180.
        out.shown = outsidepicture::scaled(
            picture, outsidepicture::Shown{kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation});
        return out;
    };
}

void UISimilarIssueDetail::placePicture(ShowPicture* label, const homework::PictureQueue::Picture& picture)
{
    if (!picture.file.isEmpty())
        label->setPath(picture.file);
    label->setPixmap(outsidepicture::toPixmap(picture.shown));
}

// Cuts a circle from the middle of a picture, on a transparent square of twice the radius. A null
// picture gives a null pixmap.
QPixmap UISimilarIssueDetail::roundPixmap(const QPixmap& picture, int radius)
{
    if (picture.isNull())
        return QPixmap();
    const int side = 2 * radius;
    QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    // With radius 20 the clip is 38 by 38. Qt limits the corner radii of 38 to half the side, here
    // 19, which makes a circle. That holds up to a radius of 39; beyond it the fixed 38 would
    // leave straight edges.
    circle.addRoundedRect(QRectF(0, 1, side - 2, side - 2), 38, 38, Qt::AbsoluteSize);
    painter.setClipPath(circle);
    // Filled edge to edge, the middle of the picture kept.
    const QPixmap scaled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The overhang is shared by both sides: a picture scaled to 80 by 40 is drawn at x = (40 - 80)
    // / 2 = -20, y = 0.
    painter.drawPixmap((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    // Painting has to end before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(round);
}

// ---- Answer videos ----------------------------------------------------------------

void UISimilarIssueDetail::on_VideoSimilarPage_clicked(QString& title, QString& url)
{
    // Stored before the emit, since a listener may ask for the play icon while the signal is still
    // being handled. Called other than by a tile's signal, this would leave no current tile.
    m_currentTile = qobject_cast<UIVideoCoursesItem*>(sender());
    emit sigVideoSimilarPage(title, url);
}

void UISimilarIssueDetail::setPlayIcon(bool play)
{
    // Does nothing when no video has been clicked since the last setDetail, or when the tile has
    // since been deleted.
    if (m_currentTile)
        m_currentTile->setPlayIcon(play);
}
