/*
 * Joins one network manager and one logic manager in both directions: requests go out through
 * sigNetRequest, and replies, errors and timeouts come back to the on_comming slots. Both are
 * children of the Bridge and end with it.
 */
#include "BusinessLogicLayer/Bridge.h"

#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "NetWorkLayer/NetWork.h"

Bridge::Bridge(QObject* parent)
    : QObject(parent)
    , m_businessLogicManager(new BusinessLogicManager(this))
    , m_netWorkManager(new NetWorkManager(this))
{
    connect(m_netWorkManager, &NetWorkManager::sigReplyData, m_businessLogicManager,
            &BusinessLogicManager::on_comming_msg);
    connect(m_netWorkManager, &NetWorkManager::sigReplyError, m_businessLogicManager,
            &BusinessLogicManager::on_comming_error);
    connect(m_netWorkManager, &NetWorkManager::sigTimeOut, m_businessLogicManager,
            &BusinessLogicManager::on_comming_timeout);
    // Unpacks the message into the four arguments; the network manager as context ends the
    // connection with it.
    connect(m_businessLogicManager, &BusinessLogicManager::sigNetRequest, m_netWorkManager,
            [manager = m_netWorkManager](NetMessage& msg) {
                manager->on_net_request_activated(msg.type, msg.method, msg.url, msg.body);
            });
}
