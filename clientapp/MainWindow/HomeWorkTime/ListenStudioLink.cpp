#include "MainWindow/HomeWorkTime/ListenStudioLink.h"

#include <QDialog>

namespace homework {

namespace {

ListenStudioMaker& maker()
{
    static ListenStudioMaker m;
    return m;
}

// The one place that names the room. With UIListenStudio in the tree it reads:
//   auto* room = new UIListenStudio(nullptr);
//   QObject::connect(room, &UIListenStudio::sigCloseListenStudio, context, closed);
//   return {room, [room](const QString& channel, const QString& roomId) { room->enterRoom(channel, roomId); }};
ListenStudioLink makeRoom(QObject* context, std::function<void()> closed)
{
    Q_UNUSED(context);
    Q_UNUSED(closed);
    return {};
}

} // namespace

ListenStudioLink makeListenStudio(QObject* context, std::function<void()> closed)
{
    if (maker())
        return maker()(context, std::move(closed));
    return makeRoom(context, std::move(closed));
}

void setListenStudioMaker(ListenStudioMaker maker_)
{
    maker() = std::move(maker_);
}

} // namespace homework
