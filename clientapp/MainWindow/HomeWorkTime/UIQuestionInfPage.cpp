/*
 * Shows a question's texts at once and its picture later, in two steps: FileTransfer downloads the
 * file, then the loader reads it and hands back an image already scaled for the page. The
 * picture's path is kept only after the file has proved readable, and the double click relies on
 * that path. A new question first undoes both steps of the one before, so the two never mix on the
 * page.
 */
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "NetWorkLayer/FileTransfer.h"
#include "Utils/Utils.h"
#include "widgets/OutsidePicture.h"
#include "widgets/UIImageViewer.h"

namespace {

// The width of the box a picture is fitted into; the height follows from the picture's own
// proportions.
const int kPictureWidth = 230;

const char* const kScrollBarStyle =
    "QScrollBar:vertical{width:8px;background:transparent;}"
    "QScrollBar::handle:vertical{background:rgb(203,227,247);border-radius:4px;min-height:20px;}"
    "QScrollBar::handle:vertical:hover{background:rgb(203,227,247);border-radius:4px;min-height:20px;}"
    "QScrollBar::sub-line:vertical{height:9px;width:8px;border-image:url(:/images/a/1.png);subcontrol-position:top;}"
    "QScrollBar::sub-line:vertical:hover{border-image:url(:/images/a/2.png);}"
    "QScrollBar::add-line:vertical{height:9px;width:8px;border-image:url(:/images/a/3.png);subcontrol-position:bottom;}"
    "QScrollBar::add-line:vertical:hover{border-image:url(:/images/a/4.png);}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(244,250,255);border-radius:4px;}";

} // namespace

UIQuestionInfPage::UIQuestionInfPage(QWidget* parent)
    : QWidget(parent)
    , m_title(homework::label("askTitleLabel", QString(), this))
    , m_content(new QTextEdit(this))
    , m_image(homework::label("ImageLabel", QString(), this))
    , m_date(homework::label("dateLabel", QString(), this))
    , m_transfer(new FileTransfer(this))
    , m_picture(new outsidepicture::Loader(this))
{
    m_title->setWordWrap(true);
    // The box keeps its size whatever the length of the text; longer text scrolls inside it.
    m_content->setObjectName(QStringLiteral("askContentEdit"));
    m_content->setFixedSize(720, 180);
    m_content->setReadOnly(true);
    m_content->setAlignment(Qt::AlignTop);
    m_content->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollBarStyle));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(homework::centredRow(homework::label("titleLabel", tr("问题详情"), this)));
    column->addSpacing(10);
    column->addWidget(homework::label("askNameLabel", tr("问题名称："), this));
    column->addSpacing(5);
    column->addWidget(m_title);
    column->addSpacing(10);
    column->addWidget(homework::label("askDetailLabel", tr("问题详情："), this));
    column->addSpacing(5);
    column->addWidget(m_content);
    column->addSpacing(10);
    column->addWidget(m_image);
    column->addSpacing(5);
    column->addWidget(m_date);
    column->addStretch();
    homework::centreColumn(this, column);

    // A QLabel has no double-click signal, so the page watches the label's events in eventFilter.
    m_image->installEventFilter(this);
    connect(m_transfer, &FileTransfer::sigDownLoadFinished, this, &UIQuestionInfPage::on_img_download_finished);
}

void UIQuestionInfPage::setQuestion(ViewQuestionInf question)
{
    // The viewer is one shared window and may still show the previous question's picture.
    UIImageViewer::instance()->hide();
    m_image->clear();
    // With the path empty, a double click opens nothing until the new picture has been read.
    m_picturePath.clear();
    m_title->setText(question.ask_title);
    // Set as plain text, so that markup typed into a question appears as characters and is not
    // interpreted.
    m_content->setPlainText(question.ask_content);

    // The picture of an earlier question, still on its way, is not wanted any more.
    m_transfer->abandonDownloads();
    // Abandoning the downloads does not reach a file that has already arrived and is being read;
    // that second step is cancelled here.
    m_picture->cancel();
    const QString folder = Utils::appDir() + QStringLiteral("/TempFiles/Images");
    Utils::makePath(folder);
    // Only a web address is fetched; FileTransfer sends nothing for an empty one.
    m_transfer->download(Requests::pictureAddress(question.ask_pic), folder);

    // The time arrives as text holding seconds since 1970 and is shown in local time. Text that is
    // no number counts as 0, which reads 1970-01-01 08:00 in a UTC+8 zone.
    m_date->setText(QDateTime::fromSecsSinceEpoch(question.ask_time.toLongLong())
                        .toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

void UIQuestionInfPage::on_img_download_finished(bool _bsuccess, QString _content)
{
    // After a failure the label stays as empty as setQuestion left it; on success _content is the
    // path of the saved file.
    if (!_bsuccess)
        return;
    const QString path = _content;
    // As wide as the page shows it, its height as its sides say, but no
    // longer than any side of a picture from outside: a picture of a pixel's
    // width would otherwise be shown a few gigabytes tall.
    const outsidepicture::Shown shown{QSize(kPictureWidth, outsidepicture::kMaxSide), Qt::KeepAspectRatio,
                                      Qt::FastTransformation};
    // Path and size are captured by value, so both functions stay valid after this method has
    // returned.
    m_picture->start([path, shown] { return outsidepicture::read(path, shown); },
                     [this, path](QImage picture) {
                         if (picture.isNull()) {
                             // Not a picture (a page instead, say): nothing of it stays.
                             QFile::remove(path);
                             return;
                         }
                         m_picturePath = path;
                         // The label takes the scaled size: a picture of 460 by 300 gives a label
                         // of 230 by 150. The size has to be read before the next line moves the
                         // image away.
                         m_image->setFixedSize(picture.size());
                         m_image->setPixmap(outsidepicture::toPixmap(std::move(picture)));
                     });
}

bool UIQuestionInfPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_image && event->type() == QEvent::MouseButtonDblClick) {
        if (!m_picturePath.isEmpty()) {
            UIImageViewer* viewer = UIImageViewer::instance();
            viewer->hide();
            viewer->showImage(m_picturePath);
            viewer->show();
        }
        // A double click on the label is used up even when there is no picture to open.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
