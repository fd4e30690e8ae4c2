#pragma once
// How the wait page makes its listen-in room, the dialog UIListenStudio of
// the live rooms: made once without a parent, entered with a room's channel
// and room id before each visit, then run modally by the page; it reports
// every close with sigCloseListenStudio, and the page deletes it with itself.
// The page sees the room only as a dialog and an entry, so tests can put a
// plain dialog in its place.

#include <QString>
#include <functional>

class QDialog;
class QObject;

namespace homework {

struct ListenStudioLink {
    QDialog* dialog = nullptr;
    std::function<void(const QString& channel, const QString& roomId)> enterRoom;
};

// Makes the room; `closed` runs on each of its sigCloseListenStudio while `context` lives.
ListenStudioLink makeListenStudio(QObject* context, std::function<void()> closed);

#ifdef KOBALU_TEST_HOOKS
// Tests replace the maker (an empty function restores makeListenStudio's own).
using ListenStudioMaker = std::function<ListenStudioLink(QObject* context, std::function<void()> closed)>;
void setListenStudioMaker(ListenStudioMaker maker);
#endif

} // namespace homework
