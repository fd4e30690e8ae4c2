#pragma once
// Every window or page that talks to the service owns one Bridge: its own
// BusinessLogicManager and NetWorkManager, so a reply reaches only its sender.

#include <QObject>

class BusinessLogicManager;
class NetWorkManager;

class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(QObject* parent = nullptr);

    BusinessLogicManager* businessLogicManager() const { return m_businessLogicManager; }
    NetWorkManager* netWorkManager() const { return m_netWorkManager; }

private:
    BusinessLogicManager* m_businessLogicManager;
    NetWorkManager* m_netWorkManager;
};
