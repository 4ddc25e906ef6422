#pragma once

#include "sim/simclock.h"
#include "sim/simdevice.h"
#include "sim/simfaults.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dkssim {

// What the line should carry after a request.
struct SBusReply
{
    bool silent = true;  // nothing to send
    Bytes frame;         // the answer as it goes on the wire (stray bytes included)
    int delayMs = 0;     // extra wait before it
    size_t pauseAt = 0;  // > 0: stop for pauseMs after this many bytes of the frame
    int pauseMs = 0;
    bool drop = false;   // break the connection instead of answering
};

// Several regulators on one line: routes requests by address, applies faults, frames the
// answers, keeps the state file. Thread-safe: the transport thread and the in-process API
// share it.
class CSimBus
{
public:
    using LogSink = std::function<void(const std::string&)>;

    CSimBus(bool ascii, const CSimClock& clock) : m_ascii(ascii), m_clock(clock) {}

    bool AddDevice(const SDeviceSpec& spec, std::string& error);
    SBusReply Process(const SRequest& request);

    void AddFault(const SFault& fault);
    void ClearFaults();
    void SetLog(LogSink sink, bool verbose);
    void Log(const std::string& line) const;

    // State file: settings groups and clock offsets that survive a restart.
    void SetStatePath(const std::string& path) { m_statePath = path; }
    bool LoadState(std::string& error);

    // In-process access; `address` 0 in LastValveCommand means the latest of any device.
    std::optional<SValveCommand> LastValveCommand(int address) const;
    bool WithDevice(int address, const std::function<void(CSimDevice&, std::time_t simNow)>& fn);
    std::string Describe() const;
    unsigned RequestCount() const;
    bool Ascii() const { return m_ascii; }

private:
    bool SaveState(std::string& error) const;  // called with the lock held
    CSimDevice* Find(int address) const;
    bool TakeFault(const CSimDevice& device, EReqKind kind, SFault& fired);
    std::string DescribeRequest(const SRequest& request, EReqKind kind) const;
    std::string DescribeAnswer(uint8_t address, const SAnswer& answer) const;

    const bool m_ascii;
    const CSimClock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CSimDevice>> m_devices;
    std::vector<SFault> m_faults;
    LogSink m_log;
    bool m_verbose = false;
    std::string m_statePath;
    uint64_t m_valveCounter = 0;
    unsigned m_requests = 0;
};

}  // namespace dkssim
