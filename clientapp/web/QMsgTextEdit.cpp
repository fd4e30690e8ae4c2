/*
 * A text input that holds at most maxChars characters and builds its own context menu. Pasted text
 * is cut to the free room before it goes in, while every other change is trimmed afterwards
 * through textChanged. The menu's entries call the editor's own slots, so what they change passes
 * the same two checks.
 */
#include "web/QMsgTextEdit.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMenu>
#include <QPointer>
#include <QTextDocument>

QMsgTextEdit::QMsgTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &QMsgTextEdit::keepWithinBound);
}

void QMsgTextEdit::insertFromMimeData(const QMimeData* source)
{
    // The document counts one closing paragraph separator, hence the minus one. The selection is
    // about to be replaced, so its room is free: with a bound of 10, 8 characters held and 3
    // selected, 5 more fit.
    const int held = document()->characterCount() - 1 - textCursor().selectedText().size();
    const QString text = source->text().left(qMax(0, maxChars - held));
    if (!text.isEmpty())
        insertPlainText(text);
}

// Typing past the bound takes back what was just typed: it sits before the cursor.
void QMsgTextEdit::keepWithinBound()
{
    const int excess = document()->characterCount() - 1 - maxChars;
    if (excess <= 0)
        return;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    // With a bound of 10, 12 characters and the cursor at 7, the two before the cursor go; at 1
    // there are too few, so the last two go. The removal fires textChanged again, and that pass
    // finds no excess.
    if (cursor.position() < excess)
        cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
    cursor.removeSelectedText();
}

QMenu* QMsgTextEdit::buildMenu()
{
    auto* menu = new QMenu(this);
    const bool hasText = !document()->isEmpty();
    const bool hasSelection = textCursor().hasSelection();
    auto entry = [&](const QString& text, QKeySequence::StandardKey key, void (QMsgTextEdit::*slot)(), bool enabled) {
        QAction* action = menu->addAction(text, this, slot, QKeySequence(key));
        action->setEnabled(enabled);
    };
    entry(QStringLiteral("撤销"), QKeySequence::Undo, &QMsgTextEdit::undo, document()->isUndoAvailable());
    entry(QStringLiteral("重做"), QKeySequence::Redo, &QMsgTextEdit::redo, document()->isRedoAvailable());
    menu->addSeparator();
    entry(QStringLiteral("剪切"), QKeySequence::Cut, &QMsgTextEdit::cut, hasSelection);
    entry(QStringLiteral("复制"), QKeySequence::Copy, &QMsgTextEdit::copy, hasSelection);
    entry(QStringLiteral("粘贴"), QKeySequence::Paste, &QMsgTextEdit::paste, true);
    entry(QStringLiteral("删除"), QKeySequence::Delete, &QMsgTextEdit::clear, hasText);
    menu->addSeparator();
    entry(QStringLiteral("全选"), QKeySequence::SelectAll, &QMsgTextEdit::selectAll, hasText);
    return menu;
}

void QMsgTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's loop may outlive the input (a room closing meanwhile).
    QPointer<QMenu> menu = buildMenu();
    menu->exec(event->globalPos());
    // The menu is a child of this input and dies with it; the pointer is then null and the delete
    // does nothing.
    delete menu.data();
}
