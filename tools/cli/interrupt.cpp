/*
 * Implements CInterruptGuard. The constructor opens a non-blocking pipe, watches its read end with
 * a QSocketNotifier and installs a SIGINT handler that writes one byte to the write end. The
 * notifier drains the pipe and calls the callback from the event loop. The write end and the saved
 * previous action are file globals shared by every guard.
 */
#include "interrupt.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the active guard's pipe; the only thing the handler touches.
volatile sig_atomic_t g_writeFd = -1;
// The SIGINT action in place before the guard's, put back by the destructor.
struct sigaction g_previous;

void OnSigint(int)
{
    // Read once into a local, so the check and the write use the same descriptor.
    const int fd = g_writeFd;
    if (fd >= 0) {
        const char byte = 1;
        // The result is ignored; when the pipe is full, an interrupt is already waiting in it.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
}

}  // namespace

CInterruptGuard::CInterruptGuard(std::function<void()> onInterrupt) : m_onInterrupt(std::move(onInterrupt))
{
    // Without a pipe no handler is installed, and Ctrl+C keeps its previous behaviour.
    if (::pipe(m_fds) != 0)
        return;
    // Non-blocking ends keep both the handler's write and the drain loop below from blocking.
    for (int fd : m_fds)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char buf[16];
        // Reads until the pipe is empty, so several bytes already waiting lead to one callback.
        while (::read(m_fds[0], buf, sizeof buf) > 0) {
        }
        if (m_onInterrupt)
            m_onInterrupt();
    });
    g_writeFd = m_fds[1];
    struct sigaction sa = {};
    sa.sa_handler = OnSigint;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume rather than fail.
    sa.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGINT, &sa, &g_previous) == 0;
}

CInterruptGuard::~CInterruptGuard()
{
    // The old action is restored before the write end is cleared and closed, so the handler never
    // writes to a closed descriptor.
    if (m_installed)
        ::sigaction(SIGINT, &g_previous, nullptr);
    g_writeFd = -1;
    // The notifier is destroyed before its descriptor is closed.
    m_notifier.reset();
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}
