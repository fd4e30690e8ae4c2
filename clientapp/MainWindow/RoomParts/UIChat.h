#pragma once
// The chat column of the live rooms: a title, the chat view, a picture
// button, the input and a send button. It turns the room's chat messages and
// status lines into lines of the view and tells the room by signals what the
// user wants sent or viewed; it sends nothing itself. Where the web engine
// cannot start, the chat has no view and says why (viewRefusal).

#include <QTextCharFormat>
#include <QWidget>

#include "MainWindow/LiveView/MsgType.h"
#include "Socket/EchoFormats.h"

class CtrlWebView;
class QLabel;
class QMsgTextEdit;
class QPushButton;

class UIChat : public QWidget {
    Q_OBJECT
public:
    explicit UIChat(QWidget* parent = nullptr);
    ~UIChat() override;

    // One chat message: a text (escaped here) or a picture element the room
    // built with CtrlWebView::pictureElement. The user's own message empties
    // the input; anyone else's leaves what the user is typing.
    void appendMessage(const MessageFormat& message);
    // Kinds 0, 2 and 3 show as "系统消息：" lines; 1 and others show nothing.
    void appendSystem(const MsgType& type, QString text);
    void clearMessages();
    // Loads the chat page afresh: all lines go.
    void reloadView();

    // Null when the web engine cannot start in this process.
    CtrlWebView* view() const { return m_view; }
    // Why there is no view; empty when there is one.
    QString viewRefusal() const { return m_viewRefusal; }
    QMsgTextEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* imageButton() const { return m_imageButton; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void sigAskAction(QString _ask);
    void sigImageAction();
    void sigImageView(QString image_url);

public slots:
    // Keeps whatever is typed or pasted in the chat's own format.
    void currentCharFormatChanged(const QTextCharFormat& format);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextCharFormat chatFormat() const;

    QLabel* m_title;
    QString m_viewRefusal;
    CtrlWebView* m_view;
    QPushButton* m_imageButton;
    QMsgTextEdit* m_input;
    QPushButton* m_sendButton;
    bool m_applyingFormat = false;
};
