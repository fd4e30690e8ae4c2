/*
 * One thread takes tasks from a map sorted by due time and runs them one after another, with the
 * queue unlocked. Events are tasks too, so they keep their place among the others. Two locks are
 * in play: m_lock guards the queue, m_deliveryLock the callback.
 */
#include "LiveWorker.h"

#include "Platform.h"

namespace liveav {

// m_thread is declared last, so run() starts when the members it uses are already built.
LiveWorker::LiveWorker() : m_thread([this] { run(); })
{
}

LiveWorker::~LiveWorker()
{
    shutdown();
}

void LiveWorker::shutdown()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // A thread cannot join itself, so a shutdown from within a task detaches instead.
    if (onWorkerThread())
        m_thread.detach();
    else
        m_thread.join();
}

void LiveWorker::postDelayed(int ms, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping)
            return;
        m_tasks.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(task));
    }
    m_wake.notify_all();
}

void LiveWorker::emitEvent(LiveEvent event, std::function<bool()> stillCurrent)
{
    post([this, event = std::move(event), stillCurrent = std::move(stillCurrent)] {
        // A mutex promises no fairness, so a burst of events could keep taking the lock ahead of
        // setDelivery; yielding lets the swap in first.
        while (m_swapPending.load() > 0)
            std::this_thread::yield();
        std::lock_guard<std::recursive_mutex> guard(m_deliveryLock);
        if (m_deliver && (!stillCurrent || stillCurrent()))
            m_deliver(event);
    });
}

void LiveWorker::setDelivery(Deliver deliver)
{
    ++m_swapPending;
    {
        std::lock_guard<std::recursive_mutex> guard(m_deliveryLock);
        m_deliver = std::move(deliver);
    }
    --m_swapPending;
}

void LiveWorker::run()
{
    platform::nameThisThread("liveav-events");
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto first = m_tasks.begin();
        if (first->first > Clock::now()) {
            m_wake.wait_until(lock, first->first);
            continue;
        }
        // The task is moved out and erased before unlocking, as other threads may change the map
        // while it runs. Unlocked, the task can itself post more.
        auto task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

void postIfCurrent(LiveWorker& worker, std::mutex& lock, std::function<bool()> current, std::function<void()> task)
{
    // The lock is held by reference and must outlive the queued task. `current` runs with it held
    // and must not lock it again.
    worker.post([&lock, current = std::move(current), task = std::move(task)] {
        std::lock_guard<std::mutex> guard(lock);
        if (current())
            task();
    });
}

} // namespace liveav
