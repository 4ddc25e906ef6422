/*
 * Keeps the process-wide subscriber list behind one mutex, with an atomic flag that mirrors
 * whether the list is non-empty so that Any needs no lock.
 */
#include "link/frameobserver.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{

struct SSubscribers
{
    std::mutex lock;
    std::vector<std::shared_ptr<IFrameObserver>> list;
    std::atomic<bool> any{false};
};

SSubscribers& Subscribers()
{
    static SSubscribers subscribers;
    return subscribers;
}

}  // namespace

namespace FrameObservers
{

void Subscribe(const std::shared_ptr<IFrameObserver>& observer)
{
    if (!observer)
        return;
    SSubscribers& s = Subscribers();
    std::lock_guard guard(s.lock);
    s.list.push_back(observer);
    s.any.store(true, std::memory_order_release);
}

void Unsubscribe(const IFrameObserver* observer)
{
    SSubscribers& s = Subscribers();
    std::lock_guard guard(s.lock);
    // Removes every entry holding this pointer, duplicates included, since Subscribe does not
    // check for them.
    std::erase_if(s.list, [observer](const auto& o) { return o.get() == observer; });
    s.any.store(!s.list.empty(), std::memory_order_release);
}

bool Any()
{
    return Subscribers().any.load(std::memory_order_relaxed);
}

void Publish(const SLinkFrame& frame)
{
    SSubscribers& s = Subscribers();
    std::vector<std::shared_ptr<IFrameObserver>> list;
    {
        std::lock_guard guard(s.lock);
        // Observers are called on a copy taken under the lock, so they stay alive and may
        // subscribe or unsubscribe inside OnFrame without deadlock.
        list = s.list;
    }
    for (const auto& observer : list)
        observer->OnFrame(frame);
}

}  // namespace FrameObservers
