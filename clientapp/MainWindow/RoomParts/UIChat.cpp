/*
 * Turns the room's chat messages and status lines into lines of the web view, and turns Enter, the
 * send button and the picture button into signals for the room. The view exists just when the
 * engine gives no refusal text, so the code that uses it tests m_view first. Sending leaves the
 * typed text in place: the input is emptied once the user's own message comes back through
 * appendMessage. A slot tied to the input's format changes pulls the text back to chatFormat.
 */
#include "MainWindow/RoomParts/UIChat.h"

#include "web/CtrlWebView.h"
#include "web/QMsgTextEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QVBoxLayout>

// Members are initialised in the order of their declaration, and m_viewRefusal is declared before
// m_view. Keep it so: the choice between a view and null reads the refusal text.
UIChat::UIChat(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("讨论"), this))
    , m_viewRefusal(CtrlWebView::engineRefusal())
    , m_view(m_viewRefusal.isEmpty() ? new CtrlWebView(this) : nullptr)
    , m_imageButton(new QPushButton(this))
    , m_input(new QMsgTextEdit(this))
    , m_sendButton(new QPushButton(QStringLiteral("发送"), this))
{
    setFixedWidth(240);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFixedHeight(40);
    m_title->setAlignment(Qt::AlignCenter);
    // Without a view an empty area keeps the column's look.
    QWidget* viewArea = m_view ? static_cast<QWidget*>(m_view) : new QWidget(this);
    viewArea->setAutoFillBackground(true);

    m_imageButton->setObjectName(QStringLiteral("imageButton"));
    m_imageButton->setFixedSize(24, 24);
    m_imageButton->setToolTip(QStringLiteral("发送本地图片"));
    m_imageButton->setCursor(Qt::PointingHandCursor);
    auto* toolRow = new QHBoxLayout;
    toolRow->setContentsMargins(5, 0, 0, 0);
    toolRow->addWidget(m_imageButton);
    toolRow->addStretch();

    m_input->setObjectName(QStringLiteral("inputEdit"));
    m_input->setFixedSize(180, 45);
    m_input->setPlaceholderText(QStringLiteral("和大家说点什么..."));
    m_input->setFontPointSize(10);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setFixedSize(50, 45);
    m_sendButton->setCursor(Qt::PointingHandCursor);
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(5, 0, 5, 0);
    inputRow->setSpacing(0);
    inputRow->addWidget(m_input);
    inputRow->addWidget(m_sendButton);
    inputRow->addStretch();

    auto* box = new QVBoxLayout(this);
    box->setSpacing(5);
    box->setContentsMargins(0, 0, 0, 10);
    box->addWidget(m_title);
    // The stretch of 1 gives the view area the height that the title, the tool row and the input
    // row leave over.
    box->addWidget(viewArea, 1);
    box->addLayout(toolRow);
    box->addLayout(inputRow);

    // The filter sees a key press before the input does, so Enter can be caught before it becomes
    // a line break.
    m_input->installEventFilter(this);
    connect(m_input, &QTextEdit::currentCharFormatChanged, this, &UIChat::currentCharFormatChanged);
    // Called once by hand, since the signal reports later changes and the first character typed
    // must already have the chat's format.
    currentCharFormatChanged(m_input->currentCharFormat());
    connect(m_sendButton, &QPushButton::clicked, this, [this] { emit sigAskAction(m_input->toPlainText()); });
    connect(m_imageButton, &QPushButton::clicked, this, &UIChat::sigImageAction);
    if (m_view)
        connect(m_view, &CtrlWebView::signalImageView, this, &UIChat::sigImageView);
    m_input->setFocus();
}

// The view is stopped and closed here, while it still exists: as a child widget it is deleted
// later, by the base class destructor.
UIChat::~UIChat()
{
    if (!m_view)
        return;
    m_view->stop();
    m_view->close();
}

// currentCharFormatChanged takes the family, size, weight and text colour from here, but sets
// italic, underline and background by values of its own. A change to those three must be made in
// both places.
QTextCharFormat UIChat::chatFormat() const
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("微软雅黑"));
    format.setFontPointSize(10);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setForeground(Qt::black);
    format.setBackground(QBrush(Qt::transparent));
    return format;
}

namespace {

// The body as rich text the way the input writes it, each non-empty line one
// "span", written directly: a text document for a long line costs far more
// than the line. A pasted picture's placeholder character stands for nothing
// that reaches the page and goes, and so do characters the page's way
// through XML cannot carry. Empty when no line is left.
QString bodyHtml(const QString& body)
{
    // The pair of carriage return and line feed stands first so that it matches as one break. A
    // body of "a", two such pairs and "b" splits into "a", an empty line and "b", and gives two
    // paragraphs.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\\x{2028}\\x{2029}]"));
    QString spans;
    for (QString line : body.split(lineBreak)) {
        // Both removals come before the test for an empty line, so a line made of nothing but
        // placeholders leaves no empty paragraph. Escaping comes last and covers the line alone,
        // not the tags put around it.
        line = CtrlWebView::xmlCharactersOnly(line);
        line.remove(QChar::ObjectReplacementCharacter);
        if (!line.isEmpty())
            spans += QStringLiteral("<p><span>") + line.toHtmlEscaped() + QStringLiteral("</span></p>");
    }
    return spans.isEmpty() ? QString() : QStringLiteral("<html><body>") + spans + QStringLiteral("</body></html>");
}

} // namespace

void UIChat::appendMessage(const MessageFormat& message)
{
    if (!m_view)
        return;
    // A text is escaped here and once more by bodyHtml, a picture element just by bodyHtml. One
    // round of unescaping therefore turns the picture back into an element, while a typed
    // less-than sign is still an entity. Without the escape here, typed markup would be treated
    // like a picture.
    const QString body = message.description == QLatin1String("image") ? message.value
                                                                        : message.value.toHtmlEscaped();
    const QString html = bodyHtml(body);
    // A message with nothing to show is no empty bubble.
    if (!html.isEmpty())
        m_view->appendMsg(message.fromTeacher, message.clientType, message.isVip, message.fromSelf,
                          message.fromName, html);
    // The user's own text has come back: it has been sent.
    if (message.fromSelf)
        m_input->clear();
}

void UIChat::appendSystem(const MsgType& type, QString text)
{
    if (m_view && (type == MsgProgress || type == MsgNotice || type == MsgError))
        m_view->appendSysMsg(QStringLiteral("系统消息："), text);
}

void UIChat::clearMessages()
{
    if (m_view)
        m_view->clearMsg();
}

void UIChat::reloadView()
{
    if (m_view)
        m_view->reload();
}

// The format passed in is ignored: whatever the input has changed to, it is set back to the chat's
// own.
void UIChat::currentCharFormatChanged(const QTextCharFormat&)
{
    // The setters below change the current format again; one pass is enough.
    if (m_applyingFormat)
        return;
    m_applyingFormat = true;
    const QTextCharFormat chat = chatFormat();
    m_input->setFontFamily(chat.fontFamily());
    m_input->setFontPointSize(chat.fontPointSize());
    m_input->setFontWeight(chat.fontWeight());
    m_input->setFontItalic(false);
    m_input->setFontUnderline(false);
    m_input->setTextColor(chat.foreground().color());
    // This format holds a background and nothing else, so merging it leaves the other properties
    // of the text as they are.
    QTextCharFormat background;
    background.setBackground(QBrush(Qt::transparent));
    QTextCursor cursor = m_input->textCursor();
    // textCursor returns a copy, so selecting the whole document here does not move the user's
    // cursor. If the user has a selection, the merge is limited to it.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(background);
    // The merge above changes text already in the document; this one covers what is typed next.
    m_input->mergeCurrentCharFormat(background);
    m_applyingFormat = false;
}

// Return and the keypad's Enter both send, with or without modifier keys. The press is swallowed
// even when the input is empty, so Enter adds no line break.
bool UIChat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString text = m_input->toPlainText();
            if (!text.isEmpty())
                emit sigAskAction(text);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
