/*
 * Keeps the latest choice in m_wanted and the one on its way in m_sent. request() sends at once or
 * leaves the choice for settled(), which runs on reply or error and sends it if it differs.
 */
#include "MainWindow/HomeWorkTime/ListRequest.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "NetWorkLayer/NetWork.h"

namespace homework {

ListRequest::ListRequest(Builder build, QObject* parent)
    : QObject(parent)
    , m_build(std::move(build))
    , m_bridge(new Bridge(this))
{
    // Connected after the Bridge's own handlers: a reply has been handled
    // (and shown or not) by the time it counts as back.
    NetWorkManager* net = m_bridge->netWorkManager();
    connect(net, &NetWorkManager::sigReplyData, this, [this](QString type, QByteArray) { settled(type); });
    connect(net, &NetWorkManager::sigReplyError, this, [this](QString type, int, QString) { settled(type); });
}

BusinessLogicManager* ListRequest::replies() const
{
    return m_bridge->businessLogicManager();
}

void ListRequest::request(int page)
{
    // Overwrites an earlier waiting choice: with page 2 on its way, choosing 3 and then 4 sends
    // only 4 afterwards.
    m_wanted = Choice{page, m_visits.stamp()};
    if (!m_inFlight)
        send();
}

void ListRequest::forget()
{
    m_wanted = Choice();
}

void ListRequest::send()
{
    m_sent = m_wanted;
    m_inFlight = true;
    m_accepted = false;
    NetMessage msg = m_build(m_sent.page);
    m_bridge->businessLogicManager()->netRequest(msg);
}

bool ListRequest::accept()
{
    // The stamp is part of the comparison, so asking for the same page again on a later visit
    // rejects the old answer and sends a new request.
    m_accepted = m_inFlight && m_wanted.page != 0 && m_wanted == m_sent && m_visits.isCurrent(m_sent.at);
    return m_accepted;
}

void ListRequest::settled(const QString&)
{
    if (!m_inFlight)
        return;
    m_inFlight = false;
    if (m_wanted.page != 0 && !(m_wanted == m_sent))
        send();
    else
        m_wanted = Choice();
}

} // namespace homework
