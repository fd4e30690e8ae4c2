/*
 * Creates the listen-in dialog and wraps it as a plain dialog plus an entry function; with test
 * hooks built in, a replacement maker is asked first.
 */
#include "MainWindow/HomeWorkTime/ListenStudioLink.h"

#include "MainWindow/ListenStudio/UIListenStudio.h"

namespace homework {

namespace {

#ifdef KOBALU_TEST_HOOKS
ListenStudioMaker& maker()
{
    static ListenStudioMaker m;
    return m;
}
#endif

ListenStudioLink makeRoom(QObject* context, std::function<void()> closed)
{
    auto* room = new UIListenStudio(nullptr);
    QObject::connect(room, &UIListenStudio::sigCloseListenStudio, context, std::move(closed));
    // The entry function holds the bare pointer, so it must not be called once the dialog is
    // deleted.
    return {room, [room](const QString& channel, const QString& roomId) { room->enterRoom(channel, roomId); }};
}

} // namespace

ListenStudioLink makeListenStudio(QObject* context, std::function<void()> closed)
{
#ifdef KOBALU_TEST_HOOKS
    // An empty function tests as false, which leads back to the real room.
    if (maker())
        return maker()(context, std::move(closed));
#endif
    return makeRoom(context, std::move(closed));
}

#ifdef KOBALU_TEST_HOOKS
void setListenStudioMaker(ListenStudioMaker maker_)
{
    maker() = std::move(maker_);
}
#endif

} // namespace homework
