#pragma once
// The chat input: a text edit with a context menu of its own, built anew on
// every right click. It holds plain text only, and at most maxChars
// characters.

#include <QTextEdit>

class QMenu;

class QMsgTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit QMsgTextEdit(QWidget* parent = nullptr);

    // The service takes a line of a few dozen characters; a paste of a whole
    // book would only hold the window while it is laid out and sent.
    static constexpr int maxChars = 500;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Pastes and drops insert their text only (a picture would be sent as a
    // bare placeholder character), cut to what still fits.
    void insertFromMimeData(const QMimeData* source) override;

private:
    QMenu* buildMenu();
    void keepWithinBound();
};
