/*
 * Runs a whole simulation behind one object. Start checks the configuration and sets the simulated
 * clock. It builds the bus with its devices, faults, saved state and log, then opens the transport
 * and serves it on a background thread. Stop asks the transport to stop and joins that thread. The
 * other methods read or change single devices through the bus. Start begins with Stop, so a second
 * Start first ends the running one.
 */
#include "sim/simserver.h"

#include "sim/simblocks.h"
#include "sim/simtransport.h"

#include <sstream>

namespace dkssim {

CRegulatorSim::CRegulatorSim() = default;

// Joining here matters: destroying a still-joinable std::thread terminates the program.
CRegulatorSim::~CRegulatorSim()
{
    Stop();
}

bool CRegulatorSim::Start(const SSimConfig& config, std::string& error)
{
    Stop();
    m_config = config;
    if (m_config.devices.empty()) {
        error = "no device to simulate";
        return false;
    }
    if (!m_config.tcp && !m_config.pty) {
        error = "no line to serve: give a TCP address or a pty";
        return false;
    }
    if (m_config.modem && !m_config.pty) {
        error = "the modem needs the pty";
        return false;
    }
    // A clockStart of 0 means the real current time; the offset is added either way.
    m_clock.Configure((m_config.clockStart ? m_config.clockStart : std::time(nullptr)) + m_config.clockOffset,
                      m_config.clockSpeed);
    m_bus = std::make_unique<CSimBus>(m_config.ascii, m_clock);
    for (const SDeviceSpec& spec : m_config.devices)
        if (!m_bus->AddDevice(spec, error))
            return false;
    for (const SFault& f : m_config.faults)
        m_bus->AddFault(f);
    if (!m_config.statePath.empty()) {
        m_bus->SetStatePath(m_config.statePath);
        if (!m_bus->LoadState(error))
            return false;
    }
    m_bus->SetLog(m_log, m_config.verbose);
    m_transport = std::make_unique<CSimTransport>(m_config, *m_bus);
    // On failure the transport is dropped, so TcpPort, PtyPath and ConnectionCount report nothing.
    if (!m_transport->Open(error)) {
        m_transport.reset();
        return false;
    }
    // The thread captures this and uses m_transport, so Stop must join it before resetting the
    // transport.
    m_thread = std::thread([this] { m_transport->Run(); });
    return true;
}

void CRegulatorSim::Stop()
{
    // The stop is requested before joining. Only the transport is reset, so the bus is kept for
    // Describe and device access after Stop.
    if (m_transport)
        m_transport->RequestStop();
    if (m_thread.joinable())
        m_thread.join();
    m_transport.reset();
}

void CRegulatorSim::SetProgramParity(int parity)
{
    if (m_transport)
        m_transport->SetProgramParity(parity);
}

uint16_t CRegulatorSim::TcpPort() const
{
    return m_transport ? m_transport->TcpPort() : 0;
}

std::string CRegulatorSim::PtyPath() const
{
    return m_transport ? m_transport->PtyPath() : std::string();
}

unsigned CRegulatorSim::ConnectionCount() const
{
    return m_transport ? m_transport->Connections() : 0;
}

std::string CRegulatorSim::Describe() const
{
    std::ostringstream s;
    s << "dks-rzk-sim: " << m_config.devices.size() << " device(s), " << (m_config.ascii ? "ASCII" : "RTU")
      << " framing\n";
    if (m_bus)
        s << m_bus->Describe();
    if (m_transport && m_config.tcp)
        s << "  tcp: " << m_config.tcpHost << ":" << TcpPort() << " (one client at a time)\n";
    if (m_transport && m_config.pty) {
        s << "  pty: " << PtyPath();
        if (!m_config.ptyLink.empty())
            s << " (linked as " << m_config.ptyLink << ")";
        if (m_config.modem)
            s << " behind a Hayes modem";
        s << "\n";
    }
    return s.str();
}

std::optional<std::time_t> CRegulatorSim::DeviceTime(int address) const
{
    std::optional<std::time_t> out;
    // out stays empty unless the bus runs the callback for that address.
    if (m_bus)
        m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t now) { out = d.DeviceTime(now); });
    return out;
}

bool CRegulatorSim::SetClockOffset(int address, long long seconds)
{
    return m_bus && m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t) { d.SetClockOffset(seconds); });
}

bool CRegulatorSim::SetField(int address, const std::string& field, long value)
{
    bool known = false;
    // True only when the address has a device and the field exists in the current data of that
    // device's model; an unknown field changes nothing.
    const bool found = m_bus && m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t) {
        size_t offset = 0;
        int width = 0;
        known = CurrentDataField(d.Model(), field, offset, width);
        if (known)
            d.SetFixed(field, value);
    });
    return found && known;
}

std::optional<Bytes> CRegulatorSim::ReadRegisters(int address, uint16_t start, uint16_t count) const
{
    std::optional<Bytes> out;
    if (m_bus)
        m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t now) {
            // Refresh brings the device up to the simulated time passed in before its registers
            // are read.
            d.Refresh(now);
            out = d.Registers(start, count);
        });
    return out;
}

bool CRegulatorSim::SetRegisters(int address, uint16_t start, const Bytes& bytes)
{
    return m_bus && m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t) { d.SetRegisters(start, bytes); });
}

std::optional<unsigned> CRegulatorSim::LastArchiveRecord(int address) const
{
    std::optional<unsigned> out;
    if (m_bus)
        m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t now) {
            d.Refresh(now);
            out = d.Archive().LastRecord();
        });
    return out;
}

std::optional<Bytes> CRegulatorSim::ArchiveRecord(int address, unsigned index) const
{
    std::optional<Bytes> out;
    if (m_bus)
        m_bus->WithDevice(address, [&](CSimDevice& d, std::time_t now) {
            d.Refresh(now);
            // An index at or beyond the archive's capacity leaves the result empty instead of
            // reading a record.
            if (index < d.Archive().Capacity())
                out = d.Archive().Record(index);
        });
    return out;
}

}  // namespace dkssim
