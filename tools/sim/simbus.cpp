/*
 * Runs the simulated line: CSimBus holds the devices and injected faults, routes each decoded
 * request to the device with its address, lets a matching fault silence, replace or corrupt the
 * answer, and frames that answer in RTU or ASCII form. Every public method except Log takes the
 * one mutex, and the private helpers run under the lock their caller already holds. Fault counters
 * in m_faults advance on each matching request, so a fault fires after a set number of requests
 * and for a set number of times. Broadcasts reach every device and get no reply.
 */
#include "sim/simbus.h"

#include "device/modeltable.h"

#include <cstdio>
#include <sstream>

namespace dkssim {

namespace {

// Big-endian register word; the caller checks that at + 1 lies inside d.
uint16_t Be16(const Bytes& d, size_t at) { return static_cast<uint16_t>((d[at] << 8) | d[at + 1]); }

Bytes TextAnswer(const std::string& text, size_t size)
{
    // A length byte, then the text cut or padded with spaces to `size`: "12" with size 6 gives 06,
    // '1', '2' and four spaces.
    Bytes data{static_cast<uint8_t>(size)};
    for (size_t i = 0; i < size; ++i)
        data.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
    return data;
}

}  // namespace

bool CSimBus::AddDevice(const SDeviceSpec& spec, std::string& error)
{
    std::lock_guard lock(m_mutex);
    // Checks run in order and the first failure fills `error`; nothing is added then.
    if (!IsValidDevType(spec.model)) {
        error = "model must be 1 to 7";
        return false;
    }
    if (spec.address < 1 || spec.address > 247) {
        error = "address must be 1 to 247";
        return false;
    }
    if (spec.serial.size() > 6) {
        error = "serial number '" + spec.serial + "' is longer than 6 characters";
        return false;
    }
    if (Find(spec.address)) {
        error = "address " + std::to_string(spec.address) + " is used twice";
        return false;
    }
    // Every device gets the bus's m_valveCounter, so valve command sequence numbers are comparable
    // across devices, which LastValveCommand relies on.
    m_devices.push_back(std::make_unique<CSimDevice>(spec, m_clock.Now()));
    m_devices.back()->SetValveSequenceSource(&m_valveCounter);
    return true;
}

CSimDevice* CSimBus::Find(int address) const
{
    // Takes the first match; AddDevice refuses duplicate addresses, so there is at most one.
    for (const auto& d : m_devices)
        if (d->Address() == address)
            return d.get();
    return nullptr;
}

void CSimBus::AddFault(const SFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void CSimBus::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void CSimBus::SetLog(LogSink sink, bool verbose)
{
    std::lock_guard lock(m_mutex);
    m_log = std::move(sink);
    m_verbose = verbose;
}

void CSimBus::Log(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

bool CSimBus::TakeFault(const CSimDevice& device, EReqKind kind, SFault& fired)
{
    bool hit = false;
    // Every matching fault counts the request, even after another fault has fired, but only the
    // first firing one in list order is returned. A fault fires while past = seen - after lies in
    // 1..times, or whenever past is above 0 if times is negative: after 2, times 1 fires only on
    // the third matching request.
    for (SFault& f : m_faults) {
        if ((f.address && f.address != device.Address()) || (f.request != EReqKind::Any && f.request != kind))
            continue;
        ++f.seen;
        const int past = f.seen - f.after;
        if (!hit && past > 0 && (f.times < 0 || past <= f.times)) {
            fired = f;
            hit = true;
        }
    }
    return hit;
}

SBusReply CSimBus::Process(const SRequest& request)
{
    std::lock_guard lock(m_mutex);
    SBusReply reply;
    const std::time_t now = m_clock.Now();
    // Broadcasts are not counted in m_requests and meet no faults.
    if (request.address == 0) {  // broadcast: everybody acts, nobody answers
        for (const auto& d : m_devices) {
            bool wrote = false;
            d->Handle(request, now, wrote);
        }
        return reply;
    }
    CSimDevice* dev = Find(request.address);
    // Unknown addresses stay silent and are not counted.
    if (!dev) {
        if (m_verbose)
            Log(DescribeRequest(request, EReqKind::Other) + " - no such device, silent");
        return reply;
    }
    ++m_requests;
    const EReqKind kind = dev->Classify(request);
    if (m_verbose)
        Log(DescribeRequest(request, kind));
    SFault fault;
    const bool hit = TakeFault(*dev, kind, fault);
    if (hit && m_verbose)
        Log("   fault: " + DescribeFault(fault));
    // NoAnswer and Drop return before Handle, so the device does not act on the request.
    if (hit && fault.type == EFaultType::NoAnswer)
        return reply;
    if (hit && fault.type == EFaultType::Drop) {
        reply.drop = true;
        return reply;
    }
    SAnswer answer;
    if (hit && fault.type == EFaultType::Exception) {
        // The function code with its high bit set, with the fault's value as exception code; the
        // device is not called.
        answer = SAnswer{static_cast<uint8_t>(request.function | 0x80), Bytes{static_cast<uint8_t>(fault.value)}};
    } else {
        bool wrote = false;
        answer = dev->Handle(request, now, wrote);
        std::string error;
        // The state file is rewritten only after a request that wrote something; a failure is
        // logged and the answer still goes out.
        if (wrote && !m_statePath.empty() && !SaveState(error))
            Log("state file: " + error);
        // A valve command has no other visible effect: whoever runs the simulator sees it here.
        if (kind == EReqKind::Valve && !answer.IsException())
            if (const auto cmd = dev->LastValveCommand())
                Log("valve: address " + std::to_string(cmd->address) + " system " + cmd->system + " command " +
                    std::to_string(cmd->value));
    }
    // Replaces the identification with that of model Model() % DEV_TYPE_COUNT + 1, so the highest
    // model number wraps round to 1.
    if (hit && fault.type == EFaultType::WrongId && !answer.IsException())
        answer.data = TextAnswer(ModelIdText(dev->Model() % DEV_TYPE_COUNT + 1), 32);
    // Any serial but the device's own.
    if (hit && fault.type == EFaultType::WrongSerial && !answer.IsException())
        answer.data = TextAnswer(dev->Serial() == "000000" ? "999999" : "000000", 6);

    // A byte count that promises more than is sent, in a frame whose checksum holds.
    if (hit && fault.type == EFaultType::LongCount && !answer.IsException() && !answer.data.empty() &&
        (answer.function == 3 || answer.function == 20))
        answer.data[0] = static_cast<uint8_t>(answer.data[0] + (fault.value > 0 ? fault.value : 2));

    // The frame is encoded after all data edits, so its checksum covers a wrong id, serial or byte
    // count; the faults below corrupt the encoded bytes instead.
    reply.silent = false;
    reply.frame = EncodeFrame(m_ascii, request.address, answer.function, answer.data);
    if (m_verbose)
        Log(DescribeAnswer(request.address, answer));
    if (!hit)
        return reply;
    Bytes& f = reply.frame;
    switch (fault.type) {
    case EFaultType::BadChecksum:
        // An ASCII frame ends with two LRC digits and CR LF, so size - 3 is the second digit; an
        // RTU frame gets bits of its CRC high byte flipped.
        if (m_ascii)
            f[f.size() - 3] = f[f.size() - 3] == '0' ? '1' : '0';  // last LRC digit
        else
            f.back() ^= 0x5A;
        break;
    case EFaultType::Truncate:
        // A positive value keeps that many bytes but at least one fewer than the frame: 8 bytes
        // with value 20 keep 7; value 0 keeps half.
        f.resize(fault.value > 0 ? std::min<size_t>(static_cast<size_t>(fault.value), f.size() - 1) : f.size() / 2);
        break;
    case EFaultType::Garbage: {
        Bytes junk;
        // Alternating 0xAA and 0x55 go in front of the frame; value 0 gives AA 55 AA.
        for (int i = 0; i < (fault.value > 0 ? fault.value : 3); ++i)
            junk.push_back(static_cast<uint8_t>(i % 2 ? 0x55 : 0xAA));
        f.insert(f.begin(), junk.begin(), junk.end());
        break;
    }
    case EFaultType::Trailing:
        // ASCII appends ':' characters, each starting a frame that never ends; RTU appends 0x5A,
        // 0x5B, 0x58 for the default count of 3.
        for (int i = 0; i < (fault.value > 0 ? fault.value : 3); ++i)
            f.push_back(m_ascii ? static_cast<uint8_t>(':') : static_cast<uint8_t>(0x5A ^ i));
        break;
    case EFaultType::Pause:
        // The pause falls in the middle of the frame; Delay instead waits before the first byte.
        reply.pauseAt = f.size() / 2;
        reply.pauseMs = fault.value;
        break;
    case EFaultType::Delay: reply.delayMs = fault.value; break;
    default: break;
    }
    return reply;
}

std::string CSimBus::DescribeRequest(const SRequest& r, EReqKind kind) const
{
    std::ostringstream s;
    s << "<- addr " << int(r.address) << " fn " << int(r.function);
    if ((r.function == 3 || r.function == 16) && r.data.size() >= 4)
        s << " start " << Be16(r.data, 0) << " count " << Be16(r.data, 2);
    if (r.function == 20 && !r.data.empty()) {
        s << " records";
        // Function 20 data is a byte count followed by 7-byte sub-requests; the record number is
        // the word 3 bytes into each.
        for (size_t at = 1; at + 7 <= r.data.size(); at += 7)
            s << (at == 1 ? " " : ",") << Be16(r.data, at + 3);
    }
    s << " (" << ReqKindName(kind) << ")";
    return s.str();
}

std::string CSimBus::DescribeAnswer(uint8_t address, const SAnswer& a) const
{
    std::ostringstream s;
    s << "-> addr " << int(address);
    if (a.IsException()) {
        // data[0] is the exception code, and the function shows with its high bit cleared.
        s << " exception " << int(a.data.empty() ? 0 : a.data[0]) << " to fn " << int(a.function & 0x7F);
        return s.str();
    }
    s << " fn " << int(a.function);
    // Other answers skip data[0] as the byte count: 16 shows address and count, 20 counts 34-byte
    // record entries, short data shows as hex and longer data by size.
    if (a.function == 16 && a.data.size() >= 4)
        s << " wrote " << Be16(a.data, 2) << " registers at " << Be16(a.data, 0);
    else if (a.function == 20)
        s << " " << (a.data.size() - 1) / 34 << " records";
    else if (a.data.size() <= 13)
        s << " data " << HexText(a.data.data() + 1, a.data.size() - 1);
    else
        s << " " << a.data.size() - 1 << " bytes";
    return s.str();
}

std::optional<SValveCommand> CSimBus::LastValveCommand(int address) const
{
    std::lock_guard lock(m_mutex);
    std::optional<SValveCommand> best;
    for (const auto& d : m_devices) {
        if (address && d->Address() != address)
            continue;
        const auto cmd = d->LastValveCommand();
        // The highest sequence wins; all sequences come from the one shared counter, so this is
        // the latest command on the bus.
        if (cmd && (!best || cmd->sequence > best->sequence))
            best = cmd;
    }
    return best;
}

bool CSimBus::WithDevice(int address, const std::function<void(CSimDevice&, std::time_t)>& fn)
{
    std::lock_guard lock(m_mutex);
    CSimDevice* dev = Find(address);
    if (!dev)
        return false;
    // fn runs with the bus mutex held; std::mutex is not recursive, so fn must not call locking
    // methods of this bus.
    fn(*dev, m_clock.Now());
    return true;
}

unsigned CSimBus::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string CSimBus::Describe() const
{
    std::lock_guard lock(m_mutex);
    std::ostringstream s;
    for (const auto& d : m_devices) {
        s << "  address " << int(d->Address()) << ": " << GetDevTypeName(d->Model()).toStdString() << " (model "
          << d->Model() << "), serial " << d->Serial() << ", id \"" << d->IdText() << "\", archive "
          << d->Archive().Capacity() << " records, last " << d->Archive().LastRecord() << "\n";
    }
    for (const SFault& f : m_faults)
        s << "  fault: " << DescribeFault(f) << "\n";
    return s.str();
}

}  // namespace dkssim
