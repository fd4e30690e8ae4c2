#pragma once
// The list request of a page with a pager (similar questions, related
// courses), so that pager and list stay in step. One request is on its way at
// a time: a page chosen meanwhile is asked for when that one has come back,
// and only the answer for the page chosen last is shown. An answer that comes
// after the tab has moved on, or after the page said it no longer waits for
// one (forget), is not shown either.
//
// The page connects its typed reply signal to replies() and calls accept()
// first in its handler.

#include <QObject>
#include <functional>

#include "BusinessLogicLayer/NetMessage.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"

class Bridge;
class BusinessLogicManager;

namespace homework {

class ListRequest : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<NetMessage(int page)>;
    ListRequest(Builder build, QObject* parent);

    BusinessLogicManager* replies() const;
    void setVisits(const Visits& visits) { m_visits = visits; }

    // Asks for `page`, now or once the request on its way is back.
    void request(int page);
    // Nothing that is on its way is shown any more.
    void forget();
    bool isWaiting() const { return m_inFlight; }

    // In the reply handler: true when this answer is to be shown; its page is page().
    bool accept();
    int page() const { return m_sent.page; }
    // In the time-out handler: true when the answer before it was shown.
    bool acceptTimeout() const { return m_accepted; }

private:
    struct Choice {
        int page = 0; // 0: none
        Visits::Stamp at = 0;
        bool operator==(const Choice& o) const { return page == o.page && at == o.at; }
    };

    void send();
    void settled(const QString& type);

    Builder m_build;
    Bridge* m_bridge;
    Visits m_visits;
    Choice m_wanted;
    Choice m_sent;
    bool m_inFlight = false;
    bool m_accepted = false;
};

} // namespace homework
