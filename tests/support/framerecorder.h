/*
 * Collects every frame reported to the frame observers while a CFrameRecorder lives, so a test can
 * read them back raw or as trace text. The recorder subscribes its shared sink on construction and
 * unsubscribes it on destruction. The sink's mutex guards the frame list against OnFrame calls
 * that may overlap the test's reads.
 */
#pragma once

#include "device/framedecoder.h"
#include "link/frameobserver.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace dks_test
{

// Subscribes for its lifetime and keeps every frame the links report.
class CFrameRecorder
{
public:
    CFrameRecorder() : m_sink(std::make_shared<CSink>()) { FrameObservers::Subscribe(m_sink); }
    ~CFrameRecorder() { FrameObservers::Unsubscribe(m_sink.get()); }
    CFrameRecorder(const CFrameRecorder&) = delete;
    CFrameRecorder& operator=(const CFrameRecorder&) = delete;

    // Returns a copy taken under the lock, so the caller iterates without holding it.
    std::vector<SLinkFrame> Frames() const
    {
        std::lock_guard lock(m_sink->lock);
        return m_sink->frames;
    }
    void Clear()
    {
        std::lock_guard lock(m_sink->lock);
        m_sink->frames.clear();
    }
    // Every frame decoded, as the trace prints it.
    QStringList Lines() const
    {
        // Decodes the copy from Frames, so frames arriving meanwhile do not disturb the loop.
        QStringList lines;
        for (const SLinkFrame& frame : Frames())
            lines << FrameTextLines(DecodeFrame(frame), false);
        return lines;
    }

private:
    struct CSink : IFrameObserver
    {
        void OnFrame(const SLinkFrame& frame) override
        {
            std::lock_guard guard(lock);
            frames.push_back(frame);
        }
        mutable std::mutex lock;
        std::vector<SLinkFrame> frames;
    };
    std::shared_ptr<CSink> m_sink;
};

}  // namespace dks_test
