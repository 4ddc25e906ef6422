/*
 * Opens a pseudo-terminal pair and sets the slave side to raw mode. Marks both descriptors
 * close-on-exec and makes the master non-blocking. The destructor closes whichever descriptors
 * were opened.
 */
#include "support/pty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace dks_test
{

Pty::Pty()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        // Both are set to -1 so IsOpen reports false and the destructor closes nothing.
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = name;
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

}  // namespace dks_test
