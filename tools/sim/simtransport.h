#pragma once

#include "sim/simbus.h"
#include "sim/simmodem.h"
#include "sim/simserver.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace dkssim {

// The lines of the simulator: a TCP listener on a loopback address (one client at a time,
// like a serial gateway) and a pseudo-terminal, optionally behind the modem. Runs in the
// thread that calls Run until RequestStop.
class CSimTransport
{
public:
    using Clock = std::chrono::steady_clock;

    CSimTransport(const SSimConfig& config, CSimBus& bus);
    ~CSimTransport();
    CSimTransport(const CSimTransport&) = delete;
    CSimTransport& operator=(const CSimTransport&) = delete;

    bool Open(std::string& error);
    void Run();
    void RequestStop();

    uint16_t TcpPort() const { return m_port; }
    const std::string& PtyPath() const { return m_ptyPath; }
    unsigned Connections() const { return m_connections.load(); }
    void SetProgramParity(int parity) { m_programParity = parity; }

private:
    struct SStream
    {
        int fd = -1;
        bool isPty = false;
        std::unique_ptr<CSlaveFramer> framer;
        std::unique_ptr<CHayesModem> modem;
        Clock::time_point lastRx{};
        bool closed = false;  // pty: nobody has the line open
    };

    bool OpenTcp(std::string& error);
    bool OpenPty(std::string& error);
    void ResetStream(SStream& s);
    void Accept();
    void ReadStream(SStream& s);
    void Feed(SStream& s, const uint8_t* data, size_t size);
    void Tick(SStream& s, Clock::time_point now);
    void Answer(SStream& s, const SRequest& request);
    void CloseClient();
    bool Send(SStream& s, const Bytes& bytes, bool paced);
    bool WriteAll(int fd, const uint8_t* data, size_t size);
    // Sleeps until `until` or a stop request; false on stop.
    bool WaitUntil(Clock::time_point until);
    int LineBaud() const;
    // The parity the program's side of the pty is set to (see SetProgramParity).
    int LineParity() const;
    // Whether a request on the pty came in the one setting the line serves.
    bool PtySettingsMatch() const;
    int NextTimeoutMs(Clock::time_point now) const;

    const SSimConfig& m_config;
    CSimBus& m_bus;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    int m_listen = -1;
    uint16_t m_port = 0;
    SStream m_client;
    SStream m_pty;
    std::string m_ptyPath;
    bool m_linked = false;
    Clock::time_point m_ptyRetry{};
    std::atomic<unsigned> m_connections{0};
    std::atomic<int> m_programParity{-1};
};

}  // namespace dkssim
