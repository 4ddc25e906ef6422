#pragma once

#include "link/frameobserver.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Carries the frames the links report on their worker threads over to the UI thread: frames
// queue up under a lock, and the first of a batch posts one queued call to the receiver, which
// then takes the whole batch. Detach (the receiver's destructor calls it) stops all further
// posting, and Qt drops a call still queued for a receiver that is gone.
class CTrafficFeed : public IFrameObserver
{
public:
    using Deliver = std::function<void(std::vector<SLinkFrame>&& frames)>;

    // Subscribes a feed that hands batches to `deliver` on the thread of `receiver`.
    static std::shared_ptr<CTrafficFeed> Start(QObject* receiver, Deliver deliver);
    // Unsubscribes and forgets the receiver; safe to call more than once.
    void Detach();

    void OnFrame(const SLinkFrame& frame) override;

private:
    void DeliverPending();

    std::mutex m_lock;
    QObject* m_receiver = nullptr;
    Deliver m_deliver;
    std::vector<SLinkFrame> m_pending;
    std::weak_ptr<CTrafficFeed> m_self;
};
