/*
 * Builds the form for a homework question and carries one submission at a time from the button
 * press to its end. submitCheck() validates the input, raises m_submitting and picks the plain
 * request or the photo upload; the answers to both arrive in on_submit_question(). finishSubmit()
 * closes a submission however it ended, and answers that come while the flag is down are dropped.
 * The symbol palette is a child widget that floats over the form and is created on first use.
 */
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/SymbolPalette.h"
#include "NetWorkLayer/FileTransfer.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIToast.h"
#include "log/Logger.h"

namespace {

const int kTitleLimit = 15;
const int kToastMs = 1000;

// Holds the override in a function static and hands out a reference, so the same function serves
// for reading and for setting. Zero means that no override is set.
int& uploadBoundOverride()
{
    static int ms = 0;
    return ms;
}

// Compares with the exact caption of the help type. In this page the result only selects the log
// line; the request gets m_coachType itself.
bool isTextHelp(const QString& coachType)
{
    return coachType == QStringLiteral("文字辅导");
}

} // namespace

// Any override of 0 or less falls back to kUploadAnswerMs, so an upload waits 60000 ms unless a
// positive value was set.
int UIDetailsPage::uploadAnswerBoundMs()
{
    return uploadBoundOverride() > 0 ? uploadBoundOverride() : kUploadAnswerMs;
}

#ifdef KOBALU_TEST_HOOKS
void UIDetailsPage::setUploadAnswerBoundMs(int ms)
{
    uploadBoundOverride() = ms;
}
#endif

// The counter is created as a child of the title field, so m_titleEdit has to stay declared before
// m_counter in the class: members are initialised in declaration order.
UIDetailsPage::UIDetailsPage(QWidget* parent)
    : QWidget(parent)
    , m_titleEdit(new QLineEdit(this))
    , m_counter(homework::label("characterLimitLabel", QStringLiteral("0/15"), m_titleEdit))
    , m_input(new UIDetailsInput(this))
    , m_notice(homework::label("noticeLabel", QString(), this))
    , m_submitButton(new QPushButton(tr("提交"), this))
    , m_bridge(new Bridge(this))
    , m_fileTransfer(new FileTransfer(this))
{
    m_titleEdit->setObjectName(QStringLiteral("problemTitleLEdit"));
    m_titleEdit->setPlaceholderText(tr("在此输入问题标题（ 15个字符以内）"));
    m_titleEdit->setFixedSize(720, 35);
    // The field itself stops input at 15, which is why on_text_changed() can test for equality
    // with the limit.
    m_titleEdit->setMaxLength(kTitleLimit);
    m_titleEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_counter->setFixedSize(50, 30);
    // This layout sits inside the line edit, and its stretch pushes the counter to the right-hand
    // end of the field.
    auto* counterRow = new QHBoxLayout(m_titleEdit);
    counterRow->setContentsMargins(0, 0, 0, 0);
    counterRow->addStretch();
    counterRow->addWidget(m_counter);

    m_notice->setWordWrap(true);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->addWidget(homework::label("noticeLabel", tr("注意："), this), 0, Qt::AlignTop);
    noticeRow->addWidget(m_notice, 1);

    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    m_submitButton->setFixedSize(720, 50);
    m_submitButton->setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The summary given here is only a first text; setSummary() replaces it through the label kept
    // in m_summary.
    m_summary = homework::addStepHead(column, this, tr("第三步：填写详情"), tr("视频辅导 初一 数学"));
    column->addSpacing(25);
    column->addWidget(m_titleEdit);
    column->addSpacing(15);
    column->addWidget(m_input);
    column->addSpacing(10);
    column->addLayout(noticeRow);
    column->addSpacing(15);
    column->addWidget(m_submitButton);
    column->addStretch();
    homework::centreColumn(this, column);

    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    // The plain request is answered through the logic manager and the upload through the file
    // transfer. Both signals end in the same slot, so the two kinds of submission share one
    // ending.
    connect(logic, &BusinessLogicManager::sigSubmitQuestion, this, &UIDetailsPage::on_submit_question);
    connect(m_fileTransfer, &FileTransfer::sigSubmitQuestion, this, &UIDetailsPage::on_submit_question);
    connect(logic, &BusinessLogicManager::sigSimilarUrl, this, &UIDetailsPage::on_detail_question);
    connect(m_titleEdit, &QLineEdit::textChanged, this, &UIDetailsPage::on_text_changed);
    connect(m_input, &UIDetailsInput::sigAddSymbol, this, &UIDetailsPage::on_special_symbols_add);
    connect(m_submitButton, &QPushButton::clicked, this, &UIDetailsPage::submitCheck);
    m_uploadBound.setSingleShot(true);
    connect(&m_uploadBound, &QTimer::timeout, this, &UIDetailsPage::onUploadUnanswered);
}

void UIDetailsPage::setSummary(const QString& text)
{
    m_summary->setText(text);
}

// The values are only stored here and are read when the question is sent, so they must be set
// before the student submits.
void UIDetailsPage::setSelection(const QString& coachType, const QString& stage, const QString& grade,
                                 const QString& subject)
{
    m_coachType = coachType;
    m_stage = stage;
    m_grade = grade;
    m_subject = subject;
}

void UIDetailsPage::reset()
{
    if (m_symbols)
        m_symbols->hide();
    // Clearing a filled title emits textChanged, which also brings the counter back to 0/15.
    m_titleEdit->clear();
    m_input->clear();
    m_submitButton->setEnabled(!m_submitting);
}

void UIDetailsPage::setNotice(const QString& text)
{
    m_notice->setText(text);
}

// A title of 7 characters shows "7/15" in grey; at 15 the counter reads "15/15" and turns red.
void UIDetailsPage::on_text_changed(QString text)
{
    m_counter->setText(QStringLiteral("%1/%2").arg(text.length()).arg(kTitleLimit));
    const char* colour = text.length() == kTitleLimit ? "#c62f2f" : "#444444";
    m_counter->setStyleSheet(QStringLiteral("QLabel{font: 16px 微软雅黑;color: %1;}").arg(QLatin1String(colour)));
}

// ---- Symbols -------------------------------------------------------------------

void UIDetailsPage::on_special_symbols_add()
{
    // The palette is built on the first request and then reused. Until then m_symbols is null,
    // which reset() and resizeEvent() have to check.
    if (!m_symbols) {
        m_symbols = new UISpecialSymbols(this);
        connect(m_symbols, &UISpecialSymbols::sigSpecialSymbol, this, &UIDetailsPage::on_special_symbols_selected);
        setShadow(m_symbols);
    }
    m_symbols->resetClickedItem();
    placeSymbols();
}

// Hides the palette after each choice, so a second symbol needs the palette opened again.
void UIDetailsPage::on_special_symbols_selected(QString symbol)
{
    m_symbols->hide();
    m_input->insertSymbol(symbol);
}

void UIDetailsPage::placeSymbols()
{
    // Below the editor's first lines, moved up as far as the page is too short
    // to show the whole palette there.
    const QPoint wanted = m_input->mapTo(this, QPoint(0, 0)) + QPoint(115, 60);
    // On a page 600 high with a palette 300 high, the top edge may be at 300 at most, so a wanted
    // 350 becomes 300. A palette taller than the page starts at 0.
    const int lowest = qMax(0, height() - m_symbols->height());
    m_symbols->move(wanted.x(), qMin(wanted.y(), lowest));
    m_symbols->show();
    m_symbols->raise();
}

void UIDetailsPage::setShadow(QWidget* widget)
{
    // The widget takes ownership of the effect. With no offset the shadow spreads evenly on all
    // four sides.
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(8);
    widget->setGraphicsEffect(shadow);
}

void UIDetailsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // placeSymbols() also shows the palette, so without this test a resize would open one that was
    // hidden.
    if (m_symbols && !m_symbols->isHidden())
        placeSymbols();
}

// ---- Submission ------------------------------------------------------------------

void UIDetailsPage::submitCheck()
{
    // One submission at a time, and not while the chosen photo is still being prepared.
    if (m_submitting)
        return;
    if (m_input->isPreparingImage()) {
        UIToast::showToast(tr("图片处理中，请稍后提交"), this, kToastMs);
        return;
    }
    if (m_titleEdit->text().isEmpty()) {
        UIToast::showToast(tr("请输入问题标题"), this, kToastMs);
        return;
    }
    if (m_input->detailText().isEmpty()) {
        UIToast::showToast(tr("问题详情不能为空"), this, kToastMs);
        return;
    }
    // The flag goes up before anything is sent, because on_submit_question() ignores an answer
    // that finds it down.
    m_submitting = true;
    m_submitButton->setEnabled(false);
    if (m_input->noImage())
        submitQuestionWithoutImg();
    else
        submitQuestionWithImg();
}

void UIDetailsPage::submitQuestionWithoutImg()
{
    if (isTextHelp(m_coachType))
        LOG_INFO(L"user_text_submit（without img） : begin");
    else
        LOG_INFO(L"user_video_submit（without img）: begin");
    NetMessage msg = Requests::questionSubmit(m_coachType, m_grade, m_subject, m_titleEdit->text(),
                                              m_input->detailText());
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIDetailsPage::submitQuestionWithImg()
{
    if (isTextHelp(m_coachType))
        LOG_INFO(L"user_text_submit : begin");
    else
        LOG_INFO(L"user_video_submit : begin");
    const QString path = m_input->imagePath();
    // The file object is local to this method, so upload() can use the pointer only until it
    // returns.
    QFile photo(path);
    if (!photo.open(QIODevice::ReadOnly)) {
        // The copy went away since it was attached: nothing can be sent with it.
        finishSubmit();
        m_input->removeImage();
        DialogMessage::showMessage(tr("图片加载异常"), DialogMessage::OkButton);
        return;
    }
    const Requests::QuestionUpload form = Requests::questionSubmitWithPhoto(
        m_coachType, m_grade, m_subject, m_titleEdit->text(), m_input->detailText());
    m_fileTransfer->upload(form.url, form.fields, form.fileField, &photo, FileTransfer::uploadFileName(path));
    // Only the upload is timed. finishSubmit() stops the timer when an answer comes first.
    m_uploadBound.start(uploadAnswerBoundMs());
}

// Called before any message box opens, so the page is ready for a new submission by the time the
// student closes the box. Stopping the timer keeps it from running into a later submission.
void UIDetailsPage::finishSubmit()
{
    m_submitting = false;
    m_uploadBound.stop();
    m_submitButton->setEnabled(true);
}

void UIDetailsPage::onUploadUnanswered()
{
    if (!m_submitting)
        return;
    // The lowered flag would drop a late answer only until the next submission raises it again, so
    // the transfer is told to give this one up as well.
    m_fileTransfer->abandonSubmit();
    finishSubmit();
    DialogMessage::showMessage(tr("请求超时，请稍后重试！"), DialogMessage::OkButton);
}

void UIDetailsPage::on_submit_question(bool ok, QString text, SubmitQuestionInf _submit_question_inf, int)
{
    if (!m_submitting)
        return;
    finishSubmit();
    if (ok) {
        UIToast::showToast(tr("提交成功"), this, kToastMs);
        emit sigSubmitQuestionSuccessed(_submit_question_inf);
        return;
    }
    // Only this exact wording is replaced, by a text that no longer lists GIF. Other refusals are
    // shown as the service sent them.
    if (text == QStringLiteral("请上传2M以下，格式为JPG、PNG、GIF的图片！")) {
        DialogMessage::showMessage(tr("请上传2M以下，格式为JPG、PNG的图片！"), DialogMessage::OkButton);
        return;
    }
    // The page can be destroyed while the message box is open, so the guard is tested before any
    // member is used. The refused question is a by-value parameter and stays usable after the box
    // closes.
    QPointer<UIDetailsPage> self(this);
    const int result = DialogMessage::showMessage(text, DialogMessage::OkButton);
    if (self && result == 1 && text.contains(QStringLiteral("查看问题答案")))
        sameQuestionRequest(_submit_question_inf);
}

// Uses the ask_id that came with the refusal. The reply arrives in on_detail_question().
void UIDetailsPage::sameQuestionRequest(SubmitQuestionInf refused)
{
    LOG_INFO(L"get_user_same_question : begin");
    NetMessage msg = Requests::getSimilarUrlById(refused.ask_id);
    m_bridge->businessLogicManager()->netRequest(msg);
}

// The detail is passed on by reference, so a receiver that needs it after the signal must copy it.
void UIDetailsPage::on_detail_question(bool ok, QString text, IssueDetailData& detail, int)
{
    if (ok)
        emit sigDetailQuestionCommit(detail);
    else
        DialogMessage::showMessage(text, DialogMessage::OkButton);
}
