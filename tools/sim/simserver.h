#pragma once

#include "sim/simbus.h"
#include "sim/simclock.h"
#include "sim/simmodem.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dkssim {

// Everything the simulator is told at start.
struct SSimConfig
{
    std::vector<SDeviceSpec> devices;
    bool ascii = false;

    bool tcp = false;
    std::string tcpHost = "127.0.0.1";
    int tcpPort = 0;              // 0: a free port, see CRegulatorSim::TcpPort()

    bool pty = false;
    std::string ptyLink;          // also make this path a symbolic link to the pty
    bool modem = false;           // a Hayes modem in front of the pty
    SModemConfig modemConfig;

    int answerDelayMs = 0;        // before every answer
    int interByteGapMs = 0;       // between the bytes of an answer
    int baud = -1;                // pty pacing: -1 the line's own speed, 0 none, else bit/s
    // The pty serves one line setting only: requests the program sends at another speed or
    // parity go unanswered, as garbled characters would on a real line. 0 / -1: any.
    int lineBaud = 0;
    int lineParity = -1;          // 0 none, 1 odd, 2 even

    std::time_t clockStart = 0;   // 0: now
    long long clockOffset = 0;    // seconds added to the start
    double clockSpeed = 1.0;

    std::string statePath;
    bool verbose = false;
    std::vector<SFault> faults;
};

class CSimTransport;

// The simulator as a library: one bus of devices behind TCP and/or a pty (with or without
// the modem), run by one thread of its own. Start, use, Stop (or destroy).
class CRegulatorSim
{
public:
    using LogSink = std::function<void(const std::string&)>;

    CRegulatorSim();
    ~CRegulatorSim();
    CRegulatorSim(const CRegulatorSim&) = delete;
    CRegulatorSim& operator=(const CRegulatorSim&) = delete;

    // Log lines (start report, --verbose traffic) go here; default: none. Set before Start.
    void SetLogSink(LogSink sink) { m_log = std::move(sink); }
    bool Start(const SSimConfig& config, std::string& error);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    uint16_t TcpPort() const;
    std::string PtyPath() const;
    // What is served: devices, transports, faults (printed at start).
    std::string Describe() const;

    // Faults added while running hit the requests that follow.
    void AddFault(const SFault& fault)
    {
        if (m_bus)
            m_bus->AddFault(fault);
    }
    void ClearFaults()
    {
        if (m_bus)
            m_bus->ClearFaults();
    }
    // Last valve command of a device, or of any device for address 0.
    std::optional<SValveCommand> LastValveCommand(int address = 0) const
    {
        return m_bus ? m_bus->LastValveCommand(address) : std::nullopt;
    }
    // Device clock control; the offset is relative to the simulator's clock.
    std::optional<std::time_t> DeviceTime(int address) const;
    bool SetClockOffset(int address, long long seconds);
    std::time_t SimNow() const { return m_clock.Now(); }
    bool SetField(int address, const std::string& field, long value);
    // The device's registers as they would be read now (wire order).
    std::optional<Bytes> ReadRegisters(int address, uint16_t start, uint16_t count) const;
    // Puts bytes (wire order) into the device's registers as if the device held them; no checks.
    bool SetRegisters(int address, uint16_t start, const Bytes& bytes);
    std::optional<unsigned> LastArchiveRecord(int address) const;
    // One archive record (32 bytes, wire order) at a ring position.
    std::optional<Bytes> ArchiveRecord(int address, unsigned index) const;
    unsigned RequestCount() const { return m_bus ? m_bus->RequestCount() : 0; }
    // A pseudo-terminal carries no parity bits (the system clears them), so the program's side
    // of the line tells the parity it set here: 0 none, 1 odd, 2 even; -1 (the default) takes
    // it from the pty's settings, where it always reads none.
    void SetProgramParity(int parity);
    unsigned ConnectionCount() const;

private:
    void Run();

    LogSink m_log;
    SSimConfig m_config;
    CSimClock m_clock;
    std::unique_ptr<CSimBus> m_bus;
    std::unique_ptr<CSimTransport> m_transport;
    std::thread m_thread;
};

}  // namespace dkssim
