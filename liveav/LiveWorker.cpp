#include "LiveWorker.h"

#include <pthread.h>

#include <algorithm>

#include "LiveAv.h"

namespace liveav {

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

void LiveWorker::emitEvent(LiveEvent event)
{
    post([this, event = std::move(event)] {
        while (m_swapPending.load() > 0)
            std::this_thread::yield();
        std::lock_guard<std::recursive_mutex> guard(m_deliveryLock);
        if (m_deliver)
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
    pthread_setname_np(pthread_self(), "liveav-events");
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
        auto task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

bool copyDeviceName(const std::vector<std::string>& names, int index, char* out)
{
    if (!out)
        return false;
    out[0] = 0;
    if (index < 0 || index >= int(names.size()))
        return false;
    const std::string& full = names[size_t(index)];
    size_t cut = std::min(full.size(), size_t(kDeviceNameBytes - 1));
    // Never cut a UTF-8 sequence in half.
    while (cut > 0 && cut < full.size() && (static_cast<unsigned char>(full[cut]) & 0xC0) == 0x80)
        --cut;
    const std::string name = full.substr(0, cut);
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    return true;
}

} // namespace liveav
