/*
 * Start builds a feed that holds a weak reference to itself and subscribes it. OnFrame queues
 * frames, DeliverPending takes a batch under the lock and hands it over outside the lock, and
 * Detach cuts the feed off from its receiver.
 */
#include "shell/trafficfeed.h"

#include <QMetaObject>

std::shared_ptr<CTrafficFeed> CTrafficFeed::Start(QObject* receiver, Deliver deliver)
{
    auto feed = std::make_shared<CTrafficFeed>();
    feed->m_receiver = receiver;
    feed->m_deliver = std::move(deliver);
    // m_self is weak, so the feed does not keep itself alive; each posted call locks it to get a
    // strong reference.
    feed->m_self = feed;
    FrameObservers::Subscribe(feed);
    return feed;
}

void CTrafficFeed::Detach()
{
    FrameObservers::Unsubscribe(this);
    std::lock_guard guard(m_lock);
    m_receiver = nullptr;
    // With the receiver null and the queue empty, a call already posted returns early in
    // DeliverPending.
    m_pending.clear();
}

void CTrafficFeed::OnFrame(const SLinkFrame& frame)
{
    std::lock_guard guard(m_lock);
    if (!m_receiver)
        return;
    m_pending.push_back(frame);
    // Only the frame that takes the queue from empty to one entry posts a call. Later frames join
    // the same batch until DeliverPending swaps it out.
    if (m_pending.size() > 1)
        return;  // a call is on its way already
    // The call holds the feed, so it outlives a Detach that comes meanwhile.
    QMetaObject::invokeMethod(
        m_receiver, [feed = m_self.lock()] { if (feed) feed->DeliverPending(); }, Qt::QueuedConnection);
}

void CTrafficFeed::DeliverPending()
{
    std::vector<SLinkFrame> frames;
    {
        std::lock_guard guard(m_lock);
        if (!m_receiver)
            return;
        frames.swap(m_pending);
    }
    // The deliver function runs without the lock, so new frames can queue, and post a fresh call,
    // while it works.
    m_deliver(std::move(frames));
}
