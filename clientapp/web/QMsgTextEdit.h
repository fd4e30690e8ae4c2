#pragma once
// The chat input: a text edit with a context menu of its own, built anew on
// every right click.

#include <QTextEdit>

class QMenu;

class QMsgTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit QMsgTextEdit(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* buildMenu();
};
