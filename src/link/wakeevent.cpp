/*
 * Wraps a nonblocking eventfd counter: Signal adds one, making the descriptor readable, and Drain
 * reads it, which sets the counter back to zero so poll stops waking.
 */
#include "link/wakeevent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CWakeEvent::CWakeEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeEvent::~CWakeEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CWakeEvent::Signal() const
{
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

void CWakeEvent::Drain() const
{
    if (m_fd < 0)
        return;
    uint64_t count = 0;
    // One read empties the counter, however many Signal calls came before it.
    [[maybe_unused]] const ssize_t n = ::read(m_fd, &count, sizeof count);
}
