#pragma once
// What the microphone queue and the online students' list share: the pieces
// of a row and the rebuilding of a list.

#include <QList>
#include <QString>
#include <QVBoxLayout>

class QLabel;
class QWidget;

namespace queuerows {

// The rows a queue builds from one reply. A room's queue is a handful of
// students; a scroll list of a hundred is more than anyone reads, and a
// reply of thousands would hold the window while its rows are made.
constexpr int maxRows = 100;

// Rows and lists are white.
void paintWhite(QWidget* widget);

// The 16 x 16 terminal icon: "pc", "android" and "ios" have their own, any
// other word (also "PC") is the desktop client.
QLabel* terminalIcon(const QString& clientType, QWidget* parent);
// The member mark, hidden unless `member`.
QLabel* memberIcon(bool member, QWidget* parent);
// The nick name as plain characters ("nameLabel").
QLabel* nameLabel(const QString& name, QWidget* parent);

// Takes every item out of the list's box. The rows go with deleteLater: the
// rebuild may run inside a signal of one of them (its own click, or a reply
// handled in a nested event loop that the click opened).
void clear(QVBoxLayout* box);

// The rows in the box, top to bottom.
template <typename Row>
QList<Row*> rowsOf(QVBoxLayout* box)
{
    QList<Row*> rows;
    for (int i = 0; i < box->count(); ++i)
        if (auto* row = qobject_cast<Row*>(box->itemAt(i)->widget()))
            rows << row;
    return rows;
}

} // namespace queuerows
