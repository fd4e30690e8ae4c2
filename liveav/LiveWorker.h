#pragma once
// The thread of the layer's own that every player and pusher has: it runs the
// object's internal tasks (bus messages, reconnects, the once-a-second net
// speed) in order, some after a delay, and delivers events to the callback.
// The callback is swapped under the same lock that a delivery holds, so once
// setCallback has returned no delivery to the old callback runs or will run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace liveav {

struct LiveEvent {
    int id = 0;
    std::vector<std::pair<std::string, std::string>> params;
};

class LiveWorker {
public:
    using Deliver = std::function<void(const LiveEvent&)>;

    LiveWorker();
    ~LiveWorker();
    // Drops pending tasks and waits for the running one; later posts are ignored.
    void shutdown();
    LiveWorker(const LiveWorker&) = delete;
    LiveWorker& operator=(const LiveWorker&) = delete;

    void post(std::function<void()> task) { postDelayed(0, std::move(task)); }
    void postDelayed(int ms, std::function<void()> task);
    // Queues an event for the callback, behind the tasks already queued. With
    // `stillCurrent`, the event is dropped when it says no at delivery: what
    // it came from was replaced while the event waited in the queue.
    void emitEvent(LiveEvent event, std::function<bool()> stillCurrent = {});
    // Installs the delivery function (empty: none). Waits for a running delivery.
    void setDelivery(Deliver deliver);
    // Delivers to the callback's onEventCallback with the user data (null: to nobody).
    template <typename Callback>
    void setCallback(Callback* callback, void* userData);
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    using Clock = std::chrono::steady_clock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::recursive_mutex m_deliveryLock;
    // Set while setDelivery waits: deliveries step aside so the swap comes next.
    std::atomic<int> m_swapPending{0};
    Deliver m_deliver;
    std::thread m_thread;
};

// Runs `task` on the worker's thread under `lock`, unless `current` says that
// what it came from (a pipeline, a stream) was replaced or stopped meanwhile.
void postIfCurrent(LiveWorker& worker, std::mutex& lock, std::function<bool()> current, std::function<void()> task);

// Calls a callback's onEventCallback with the event's parameters as C strings.
template <typename Callback>
void deliverTo(Callback* callback, void* userData, const LiveEvent& event)
{
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& param : event.params) {
        keys.push_back(param.first.c_str());
        values.push_back(param.second.c_str());
    }
    callback->onEventCallback(event.id, int(event.params.size()), keys.empty() ? nullptr : keys.data(),
                              values.empty() ? nullptr : values.data(), userData);
}

template <typename Callback>
void LiveWorker::setCallback(Callback* callback, void* userData)
{
    if (!callback)
        setDelivery({});
    else
        setDelivery([callback, userData](const LiveEvent& event) { deliverTo(callback, userData, event); });
}

} // namespace liveav
