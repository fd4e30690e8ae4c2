/*
 * Edits the question text and holds at most one photo, which a press on the image labels adds or,
 * once there is one, removes. A chosen photo passes three steps: prepareCopy makes a copy under
 * the application folder, a background task checks it and scales the preview, and a callback
 * stores the path and shows the result. clear() may overtake this, so it raises m_generation and
 * cancels the check. Presses on the labels arrive through eventFilter, as a QLabel has no click
 * signal.
 */
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

#include "Utils/ImageCompressor.h"
#include "Utils/Utils.h"
#include "widgets/DialogMessage.h"
#include "widgets/OutsidePicture.h"
#include "widgets/UIImageViewer.h"

namespace {

const int kPreviewHeight = 100;
// What is left beside the editor; a wider photo is shown smaller.
const int kPreviewMaxWidth = 150;

// Holds the replacement for the file dialog; while it is empty, addImage opens the real one. As a
// function static it is shared by all editors.
UIDetailsInput::FileChooser& fileChooser()
{
    static UIDetailsInput::FileChooser chooser;
    return chooser;
}

QLabel* actionLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A slim light-blue bar; the arrow buttons keep their room but show no picture.
const char* const kScrollBarStyle =
    "QScrollBar:vertical{width:8px;background:transparent;margin:9px 0 9px 0;}"
    "QScrollBar::handle:vertical{background:rgb(203,227,247);border-radius:4px;min-height:20px;}"
    "QScrollBar::handle:vertical:hover{background:rgb(203,227,247);border-radius:4px;min-height:20px;}"
    "QScrollBar::sub-line:vertical{height:9px;width:8px;subcontrol-position:top;}"
    "QScrollBar::add-line:vertical{height:9px;width:8px;subcontrol-position:bottom;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(244,250,255);border-radius:4px;}";

} // namespace

#ifdef KOBALU_TEST_HOOKS
void UIDetailsInput::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}
#endif

UIDetailsInput::UIDetailsInput(QWidget* parent)
    : QWidget(parent)
    , m_editor(new QTextEdit(this))
    , m_preview(new QLabel(this))
    , m_hint(new QLabel(this))
    , m_addImageIcon(actionLabel("addImageLogoLabel", this))
    , m_addImageText(actionLabel("addImageLabel", this))
    , m_addSymbolIcon(actionLabel("addSymbolLogoLabel", this))
    , m_addSymbolText(actionLabel("addSymbolLabel", this))
    , m_checking(new outsidepicture::Loader(this))
{
    setFixedSize(720, 180);
    m_editor->setObjectName(QStringLiteral("problemDetailTEdit"));
    m_editor->setPlaceholderText(tr("在此输入问题详情"));
    m_editor->setFixedSize(550, 136);
    m_editor->setContextMenuPolicy(Qt::NoContextMenu);
    // Pasted text loses its formatting, which matches detailText(): it returns plain text only.
    m_editor->setAcceptRichText(false);
    m_editor->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollBarStyle));

    m_preview->setToolTip(tr("双击查看大图"));
    m_preview->setFixedHeight(kPreviewHeight);
    m_preview->setAlignment(Qt::AlignCenter);
    m_hint->setObjectName(QStringLiteral("previewLabel"));
    m_hint->setText(QStringLiteral("<font size='4' face='微软雅黑' color = '#444444'>（双击预览）</font>"));
    m_hint->setFixedSize(160, 20);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->hide();

    m_addImageIcon->setFixedSize(30, 24);
    m_addImageText->setFixedSize(120, 25);
    m_addImageText->setText(tr("添加图片（选填）"));
    m_addSymbolIcon->setFixedSize(24, 24);
    m_addSymbolText->setFixedSize(120, 25);
    m_addSymbolText->setText(tr("添加符号"));

    auto* previewColumn = new QVBoxLayout;
    previewColumn->setContentsMargins(0, 5, 5, 0);
    previewColumn->addWidget(m_preview, 0, Qt::AlignHCenter);
    previewColumn->addSpacing(5);
    previewColumn->addWidget(m_hint, 0, Qt::AlignHCenter);
    previewColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_editor);
    top->addLayout(previewColumn);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    actions->addSpacing(20);
    actions->addWidget(m_addImageIcon);
    actions->addWidget(m_addImageText);
    actions->addSpacing(10);
    actions->addWidget(m_addSymbolIcon);
    actions->addWidget(m_addSymbolText);
    actions->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 2, 1, 0);
    column->setSpacing(0);
    column->addLayout(top);
    // The 2-pixel margin and the 136-pixel editor end at y 138, so this gap of 3 holds the
    // dividing line that paintEvent draws at y 140. A change to one of these heights means moving
    // the line.
    column->addSpacing(3);
    column->addLayout(actions);
    column->addStretch();

    // A new clickable label needs an entry here and a branch in eventFilter.
    for (QLabel* label : {m_addImageIcon, m_addImageText, m_addSymbolIcon, m_addSymbolText, m_preview})
        label->installEventFilter(this);
}

QString UIDetailsInput::detailText() const
{
    return m_editor->toPlainText();
}

void UIDetailsInput::insertSymbol(const QString& symbol)
{
    QTextCursor cursor = m_editor->textCursor();
    // Moving to the end drops a selection, which insertPlainText would otherwise replace, and
    // appends the symbol wherever the caret was. textCursor() returns a copy, so it has to be set
    // back.
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    m_editor->insertPlainText(symbol);
}

bool UIDetailsInput::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (press && (watched == m_addImageIcon || watched == m_addImageText)) {
        // A photo still being re-encoded or read is settled first; the press is spent.
        if (!isPreparingImage())
            m_noImage ? addImage() : removeImage();
        return true;
    }
    if (press && (watched == m_addSymbolIcon || watched == m_addSymbolText)) {
        emit sigAddSymbol();
        return true;
    }
    if (watched == m_preview && event->type() == QEvent::MouseButtonDblClick) {
        // Without a photo the double click is swallowed and nothing opens.
        if (!m_imagePath.isEmpty()) {
            UIImageViewer* viewer = UIImageViewer::instance();
            viewer->hide();
            viewer->showImage(m_imagePath);
            viewer->show();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool UIDetailsInput::isPreparingImage() const
{
    // m_preparing covers the re-encoding in prepareCopy, the loader the check that follows.
    // clear() doesn't reset m_preparing, so presses on the image labels stay without effect until
    // the encoder returns.
    return m_preparing || m_checking->isBusy();
}

void UIDetailsInput::addImage()
{
    const QString source = fileChooser()
        ? fileChooser()(this)
        : QFileDialog::getOpenFileName(this, tr("选择图像"), QString(), QStringLiteral("Images (*.png *.jpg)"));
    if (source.isEmpty())
        return;
    // The editor may be deleted or cleared before prepareCopy returns from re-encoding. With
    // generation 3 taken here, a clear() meanwhile makes it 4 and the copy is dropped. self is
    // tested first because the next test reads a member.
    QPointer<UIDetailsInput> self(this);
    const int generation = m_generation;
    const QString copy = prepareCopy(source);
    if (!self || generation != m_generation || copy.isEmpty())
        return;
    // The readability check decodes the photo, once and off the GUI thread,
    // and the preview is made of it there.
    const bool ownCopy = Utils::isInAppDir(copy);
    // The first function runs off the GUI thread and therefore captures values, not this; the
    // second takes its result and touches the widgets. The preview travels as a QImage, since a
    // QPixmap belongs to the GUI thread.
    m_checking->start(
        [copy, ownCopy] {
            const UIImageViewer::Checked checked = UIImageViewer::checkedPicture(copy, ownCopy);
            return std::make_pair(checked.readable, previewOf(checked.picture));
        },
        [this](std::pair<QString, Preview> checked) {
            // An empty path means that the photo can't be read; the labels then still offer to add
            // one.
            m_imagePath = checked.first;
            if (m_imagePath.isEmpty()) {
                DialogMessage::showMessage(tr("图片加载异常"), DialogMessage::OkButton);
                return;
            }
            showPreview(std::move(checked.second));
            m_hint->show();
            setImageState(1);
        });
}

// The photo's copy in "TempFiles/Images": copied as it is, or re-encoded when
// large. Empty when the copy failed or the editor went away meanwhile.
QString UIDetailsInput::prepareCopy(const QString& source)
{
    const QString folder = Utils::appDir() + QStringLiteral("/TempFiles/Images");
    Utils::makePath(folder);
    const ImageCompressor& compressor = ImageCompressor::instance();
    if (compressor.fileSizeKB(Utils::toLocal8BitStdString(source)) <= kLargePhotoKB) {
        QString copy;
        const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
        if (!Utils::copyFileWithStamp(source, target, false, copy))
            return QString();
        return copy;
    }
    QPointer<UIDetailsInput> self(this);
    m_preparing = true;
    bool done = false;
    const std::string written = compressor.compressImageInBackground(Utils::toLocal8BitStdString(source),
                                                                     Utils::toLocal8BitStdString(folder), done);
    // The editor is gone, so not even m_preparing may be written.
    if (!self)
        return QString();
    m_preparing = false;
    return Utils::fromLocal8BitStdString(written);
}

UIDetailsInput::Preview UIDetailsInput::previewOf(const QImage& picture)
{
    if (picture.height() <= 0)
        return Preview();
    // A 4000 by 3000 photo gives 4000 * 100 / 3000 = 133, so the label becomes 133 by 100. For
    // 1920 by 1080 the result 177 is cut to 150, and the kept aspect ratio makes the picture about
    // 84 high in a label of 100. A height of zero has returned above, before the division.
    const int width = qMin(picture.width() * kPreviewHeight / picture.height(), kPreviewMaxWidth);
    const QSize size(width, kPreviewHeight);
    return Preview{outsidepicture::scaled(picture, outsidepicture::Shown{size, Qt::KeepAspectRatio, Qt::FastTransformation}),
                   size};
}

void UIDetailsInput::showPreview(Preview preview)
{
    if (preview.picture.isNull())
        return;
    m_preview->setFixedSize(preview.size);
    m_preview->setPixmap(outsidepicture::toPixmap(std::move(preview.picture)));
}

void UIDetailsInput::removeImage()
{
    // The shared viewer may still show this photo. Only the path is forgotten here; the copy on
    // disk is not deleted.
    UIImageViewer::instance()->hide();
    m_hint->hide();
    m_preview->clear();
    m_imagePath.clear();
    m_noImage = true;
    m_addImageText->setText(tr("添加图片（选填）"));
}

void UIDetailsInput::setImageState(int state)
{
    // Changes only the flag and the label text; preview and path are up to the caller. Values
    // other than 0 and 1 do nothing.
    if (state == 0) {
        m_noImage = true;
        m_addImageText->setText(tr("添加图片（选填）"));
    } else if (state == 1) {
        m_noImage = false;
        m_addImageText->setText(tr("删除图片"));
    }
}

void UIDetailsInput::clear()
{
    // Each step of adding a photo needs its own stop: the raised counter makes addImage drop a
    // copy still being made, and cancel() is for a check already started.
    ++m_generation;
    m_checking->cancel();
    m_editor->clear();
    m_addImageText->setText(tr("添加图片（选填）"));
    removeImage();
}

void UIDetailsInput::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::gray);
    painter.setBrush(QColor(QStringLiteral("#f4faff")));
    // Qt paints the children after this, so plate and line lie beneath the editor and the labels.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5);
    painter.setPen(QColor(QStringLiteral("#d1d1d1")));
    painter.drawLine(15, 140, 705, 140);
    painter.end();
    QWidget::paintEvent(event);
}
