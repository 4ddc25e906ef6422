#pragma once

#include <string>

namespace dks_test
{

// A real pseudo-terminal pair for serial-line tests. The slave side is put in raw mode and
// kept open by this object, so the master never reads EIO while the program under test
// opens and closes the slave path (QSerialPort opens it by that path, e.g. "/dev/pts/7").
// The master side is the far end of the "cable": a scripted peer or the simulator reads
// requests from it and writes answers to it. A pseudo-terminal carries no parity: open it
// with paritet 0 (the kernel refuses parity bits, and QSerialPort reports that as an error).
class Pty
{
public:
    Pty();   // fails the current test (ADD_FAILURE) when openpty is not available
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    int MasterFd() const { return m_master; }
    // The slave side this object keeps open (for looking at the line settings).
    int SlaveFd() const { return m_slave; }
    // Path of the slave device, to be mapped to a COM number or opened directly.
    const std::string& SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

}  // namespace dks_test
