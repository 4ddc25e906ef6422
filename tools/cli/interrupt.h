#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns Ctrl+C into a call on the front-end thread while it lives: the signal handler only
// writes a byte into a pipe, which the event loop reads. The previous handler comes back on
// destruction.
class CInterruptGuard
{
public:
    explicit CInterruptGuard(std::function<void()> onInterrupt);
    ~CInterruptGuard();
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

private:
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_fds[2] = {-1, -1};
    bool m_installed = false;
};
