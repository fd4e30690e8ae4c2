/*
 * Builds two fixed-size, frameless dialogs from the same helpers: one edits a text and holds it to
 * a length limit, the other shows a text and offers to edit it. Button clicks are turned into
 * signals, and the dialog closes itself around them. The view does not open the editor; whoever
 * receives its signal has to. Both paint only their background picture and can be dragged by any
 * part that does not take the mouse press itself.
 */
#include "widgets/LessonInfoDialogs.h"

#include "widgets/WidgetStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {
void setUpDialog(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/mainwindow/main_logo")));
    // Closing also deletes the dialog, so it has to be created with new, and a caller must not use
    // its pointer afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint)
                           | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setAutoFillBackground(true);
}

QLabel* makeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QPushButton* makeButton(const char* name, const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Stretches the picture over the whole widget without keeping its proportions; a null picture
// paints nothing.
void paintBackground(QWidget* widget, const QPixmap& background)
{
    if (background.isNull())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(widget->rect(), background);
}
} // namespace

UIEditControl::UIEditControl(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setUpDialog(this, tr("填写上课信息"));
    setFixedSize(620, 285);

    m_closeButton = makeButton("closeButton", QString(), QRect(580, 20, 20, 20), this);
    m_titleLabel = makeLabel("titleLabel", tr("填写上课信息"), QRect(30, 20, 560, 20), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_promptLabel = makeLabel("promptLabel",
                              tr("请您简单描述一下您需要上课的信息，以便老师准备好备课的内容"),
                              QRect(30, 50, 560, 20), this);
    m_inputEdit = new QTextEdit(this);
    m_inputEdit->setObjectName(QStringLiteral("inputEdit"));
    m_inputEdit->setGeometry(30, 70, 560, 150);
    m_inputEdit->setPlaceholderText(tr("请输入200字以内的上课信息"));
    // Set before textChanged is connected, so a longer starting text is not cut until the first
    // change.
    m_inputEdit->setPlainText(widgets::shownText(text));
    m_okButton = makeButton("okButton", tr("确定"), QRect(60, 225, 130, 35), this);
    m_cancelButton = makeButton("cancelButton", tr("取消"), QRect(430, 225, 130, 35), this);
    // The title label was created later and reaches x = 590, so it would lie over the left 10
    // pixels of this button, which starts at 580, and take the clicks there.
    m_closeButton->raise();

    connect(m_inputEdit, &QTextEdit::textChanged, this, &UIEditControl::on_edit_text_changed);
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        const QString value = m_inputEdit->toPlainText();
        // Sent for an empty text too, so a receiver must expect one; the dialog then stays open
        // for another try.
        emit sigEditOk(value);
        if (!value.isEmpty())
            close();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        emit sigEditCancel();
        close();
    });
    // The close button emits neither signal, so a receiver that waits for an answer hears nothing.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void UIEditControl::setBackgroundImage(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

// Cuts from the end of the text, so typing in the middle of a full text pushes out its last
// characters. The removal triggers this slot again, and that inner call returns at once because
// the text now fits.
void UIEditControl::on_edit_text_changed()
{
    const QString value = m_inputEdit->toPlainText();
    if (value.size() <= kMaxLength)
        return;
    // Everything past the limit goes in one edit: removing one character per
    // change notification recursed once per extra character on a long paste.
    int keep = kMaxLength;
    // Lengths count UTF-16 units. If an emoji takes units 199 and 200, cutting at 200 would split
    // it, so 199 are kept.
    if (value.at(keep - 1).isHighSurrogate())
        --keep; // never leave half of a character behind
    QTextCursor cursor(m_inputEdit->document());
    cursor.setPosition(keep);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The caret ends up behind the last character, wherever the typing took place.
    cursor.movePosition(QTextCursor::End);
    m_inputEdit->setTextCursor(cursor);
}

void UIEditControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressX = event->pos().x();
        m_pressY = event->pos().y();
    }
    QDialog::mousePressEvent(event);
}

void UIEditControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QDialog::mouseMoveEvent(event);
}

void UIEditControl::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void UIEditControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintBackground(this, m_background);
}

UIViewControl::UIViewControl(const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_text(text)
{
    setUpDialog(this, tr("查看上课信息"));
    setFixedSize(620, 270);

    m_closeButton = makeButton("closeButton", QString(), QRect(580, 20, 20, 20), this);
    m_titleLabel = makeLabel("titleLabel", tr("查看上课信息"), QRect(30, 20, 560, 20), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel = makeLabel("contentLabel", widgets::shownText(m_text), QRect(30, 55, 560, 150), this);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_editButton = makeButton("editButton", tr("编辑"), QRect(60, 210, 130, 35), this);
    m_cancelButton = makeButton("cancelButton", tr("取消"), QRect(430, 210, 130, 35), this);
    m_closeButton->raise();

    connect(m_editButton, &QPushButton::clicked, this, [this] {
        // Closing comes first so that this dialog is already hidden when a receiver opens the next
        // one. The deletion is only deferred, so the signal can still be emitted here.
        close();
        emit sigEdit();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        emit sigCancel();
        close();
    });
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void UIViewControl::setBackgroundImage(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

void UIViewControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressX = event->pos().x();
        m_pressY = event->pos().y();
    }
    QDialog::mousePressEvent(event);
}

void UIViewControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QDialog::mouseMoveEvent(event);
}

void UIViewControl::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void UIViewControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintBackground(this, m_background);
}
