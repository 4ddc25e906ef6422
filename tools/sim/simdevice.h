#pragma once

#include "sim/simarchive.h"
#include "sim/simcodec.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>

namespace dkssim {

// What one simulated regulator is.
struct SDeviceSpec
{
    int model = 0;
    uint8_t address = 1;
    std::string serial;          // up to 6 characters; empty: made from model and address
    std::string idText;          // empty: the model's own identification text
    int kindA = 1;               // system kinds of the two-system models (0 "Выключен")
    int kindB = 2;
    int historyHours = -1;       // generated archive records; -1: the whole ring
    int lastRecord = -1;         // ring position of the newest record; -1: chosen so the ring wraps
    std::map<std::string, long> fixed;  // current data fields held at a value
};

// The kinds of request a fault or a log line can name.
enum class EReqKind
{
    Any, Id, Serial, CurData, ArchNum, Clock, ClockWrite, Archive, State, ParamRead, ParamWrite, Valve,
    Stroke, RegType, Other
};
const char* ReqKindName(EReqKind kind);
bool ParseReqKind(const std::string& text, EReqKind& kind);

// The identification text of a model as the device sends it (32 characters, model digits
// at positions 13 and 14, firmware text ending in a non-blank).
std::string ModelIdText(int model);

// An answer PDU: function code (bit 7 set for an exception) and data.
struct SAnswer
{
    uint8_t function = 0;
    Bytes data;
    bool IsException() const { return (function & 0x80) != 0; }
};

struct SValveCommand
{
    uint8_t address = 0;
    char system = 'A';
    int16_t value = 0;
    uint64_t sequence = 0;  // counts every command of the simulator, starting at 1
};

// One regulator: its register image, clock offset, archive ring and valve commands.
// Not thread-safe: the bus serialises access.
class CSimDevice
{
public:
    // `simNow` is the simulator's clock at creation.
    CSimDevice(const SDeviceSpec& spec, std::time_t simNow);

    uint8_t Address() const { return m_spec.address; }
    int Model() const { return m_spec.model; }
    const std::string& Serial() const { return m_spec.serial; }
    std::string IdText() const;

    EReqKind Classify(const SRequest& request) const;
    // Answers one request at simulator time `simNow`. `wrote` tells whether settings or
    // the clock changed (for the state file).
    SAnswer Handle(const SRequest& request, std::time_t simNow, bool& wrote);

    std::time_t DeviceTime(std::time_t simNow) const { return simNow + m_clockOffset; }
    long long ClockOffset() const { return m_clockOffset; }
    void SetClockOffset(long long seconds) { m_clockOffset = seconds; }
    void SetFixed(const std::string& field, long value) { m_spec.fixed[field] = value; }
    void ClearFixed(const std::string& field) { m_spec.fixed.erase(field); }
    std::optional<SValveCommand> LastValveCommand() const { return m_lastValve; }
    void SetValveSequenceSource(uint64_t* counter) { m_valveCounter = counter; }

    // Raw registers (wire order) for tests and the state file; no side effects.
    Bytes Registers(uint16_t start, uint16_t count) const;
    void SetRegisters(uint16_t start, const Bytes& bytes);
    const CSimArchive& Archive() const { return m_archive; }
    // Brings current data and archive up to the device clock.
    void Refresh(std::time_t simNow);

private:
    SAnswer ReadRegisters(const SRequest& request, std::time_t simNow);
    SAnswer WriteRegisters(const SRequest& request, std::time_t simNow, bool& wrote);
    SAnswer ReadFileRecords(const SRequest& request, std::time_t simNow);
    bool InArea(uint16_t reg, bool forWrite) const;
    uint8_t Kinds() const;
    void StampWriteTime(uint16_t start, uint16_t count, std::time_t deviceNow);

    SDeviceSpec m_spec;
    Bytes m_image;  // 65536 registers, two bytes each, high byte first
    long long m_clockOffset = 0;
    CSimArchive m_archive;
    std::optional<SValveCommand> m_lastValve;
    uint64_t* m_valveCounter = nullptr;
    uint64_t m_ownCounter = 0;
};

}  // namespace dkssim
