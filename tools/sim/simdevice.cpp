/*
 * Simulates one regulator as a Modbus slave on top of a flat register image. The constructor fills
 * the model's areas with default blocks, the identification and serial texts, and seeds the
 * archive ring. Handle sends functions 3, 16 and 20 to a reader, a writer and a file-record
 * reader, which check every register against the model's readable or writable areas. Both readers
 * call Refresh after validation, so current data and the archive follow the device clock, which is
 * simulator time plus a clock offset. Clock writes change that offset and flap writes become valve
 * commands instead of image contents. Classify maps a request to the kind names that ReqKindName
 * and ParseReqKind share.
 */
#include "sim/simdevice.h"

#include "sim/simblocks.h"
#include "sim/simwire.h"

#include "device/modeltable.h"

#include <algorithm>
#include <cstring>

namespace dkssim {

namespace {

// Modbus exception codes, sent as the single data byte of an exception answer.
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalAddress = 2;
constexpr uint8_t kIllegalValue = 3;
// 65536 registers of two bytes each, so every uint16 start maps into the image; Registers and
// SetRegisters clip at this end.
constexpr size_t kImageSize = 65536u * 2u;

struct SKindName
{
    EReqKind kind;
    const char* name;
};
// ReqKindName and ParseReqKind both walk this table, so they stay inverse to each other; each name
// is also the text accepted after request= in a fault.
constexpr SKindName kKindNames[] = {
    {EReqKind::Any, "any"},           {EReqKind::Id, "id"},           {EReqKind::Serial, "serial"},
    {EReqKind::CurData, "cur"},       {EReqKind::ArchNum, "archnum"}, {EReqKind::Clock, "clock"},
    {EReqKind::ClockWrite, "clockw"}, {EReqKind::Archive, "arch"},    {EReqKind::State, "state"},
    {EReqKind::ParamRead, "param"},   {EReqKind::ParamWrite, "paramw"}, {EReqKind::Valve, "valve"},
    {EReqKind::Stroke, "stroke"},     {EReqKind::RegType, "regtype"}, {EReqKind::Other, "other"},
};

// Sets bit 7 of the function code, which SAnswer::IsException tests; for example, function 16 with
// code 2 gives function 0x90 and data {2}.
SAnswer Exception(uint8_t function, uint8_t code)
{
    return SAnswer{static_cast<uint8_t>(function | 0x80), Bytes{code}};
}

// Big-endian 16-bit field; the caller must make sure that d holds at least at + 2 bytes.
uint16_t Be16(const Bytes& d, size_t at) { return static_cast<uint16_t>((d[at] << 8) | d[at + 1]); }

// Half-open membership test; an area with count 0 contains nothing. a.start + a.count is computed
// as int, so an area ending at 0xFFFF does not wrap.
bool Within(uint16_t reg, SRegArea a) { return a.count && reg >= a.start && reg < a.start + a.count; }

// Two half-open ranges intersect when each starts before the other ends; for example, start 10,
// count 3 and an area 12..13 overlap because 10 < 14 and 12 < 13.
bool Overlaps(uint16_t start, uint16_t count, SRegArea a)
{
    return a.count && start < a.start + a.count && a.start < start + count;
}

}  // namespace

const char* ReqKindName(EReqKind kind)
{
    for (const SKindName& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    // Returned for a kind that has no entry in the table.
    return "?";
}

bool ParseReqKind(const std::string& text, EReqKind& kind)
{
    for (const SKindName& k : kKindNames)
        if (text == k.name) {
            // kind is changed only on an exact, case-sensitive match; on failure the caller's
            // value stays as it was.
            kind = k.kind;
            return true;
        }
    return false;
}

std::string ModelIdText(int model)
{
    // "RZK-04M-230 32" becomes "RZK-04M-230", two blanks, "32", then the firmware text.
    const std::string prefix = GetDevTypeIdStr(model).toStdString();
    // Keeps characters 0..10 and 12..13 of the model's text, dropping index 11, and puts two
    // blanks between the two parts.
    return prefix.substr(0, 11) + "  " + prefix.substr(12, 2) + " v2.17 2019-03-11";
}

CSimDevice::CSimDevice(const SDeviceSpec& spec, std::time_t simNow) : m_spec(spec), m_image(kImageSize, 0)
{
    const int model = spec.model;
    if (m_spec.serial.empty())
        m_spec.serial = "SIM" + std::to_string(model) + (spec.address < 10 ? "0" : "") + std::to_string(spec.address);
    // Single-loop models get one system block plus pump and week blocks; the others get two system
    // blocks built from kindA and kindB. These must be written before Kinds() is read below.
    if (IsSingleLoopModel(model)) {
        SetRegisters(GetRegArea(model, AREA_SYSTEM_A).start, DefaultLoopBlock());
        SetRegisters(GetRegArea(model, AREA_PUMPS).start, DefaultPumpBlock());
        SetRegisters(GetRegArea(model, AREA_WEEK).start, DefaultWeekBlock());
    } else {
        SetRegisters(GetRegArea(model, AREA_SYSTEM_A).start, DefaultSystemBlock(model, spec.kindA));
        SetRegisters(GetRegArea(model, AREA_SYSTEM_B).start, DefaultSystemBlock(model, spec.kindB));
    }
    SetRegisters(GetRegArea(model, AREA_SENSORS).start, DefaultSensorBlock(model));

    const std::string id = IdText();
    // The identification text is padded with blanks or cut to 32 bytes (16 registers); the serial
    // below is handled the same way at 6 bytes (3 registers).
    Bytes idBytes(32, ' ');
    std::memcpy(idBytes.data(), id.data(), std::min<size_t>(id.size(), 32));
    SetRegisters(GetRegArea(model, AREA_ID_STR).start, idBytes);
    Bytes serial(6, ' ');
    std::memcpy(serial.data(), m_spec.serial.data(), std::min<size_t>(m_spec.serial.size(), 6));
    SetRegisters(GetRegArea(model, AREA_SER_NUM).start, serial);

    const unsigned capacity = GetArchCapacity(model);
    // A value of -1 selects the whole ring, and 99 mod capacity for the newest record; for
    // example, capacity 64 gives position 35.
    const unsigned history = spec.historyHours < 0 ? capacity : static_cast<unsigned>(spec.historyHours);
    const unsigned last = spec.lastRecord < 0 ? 99u % capacity : static_cast<unsigned>(spec.lastRecord);
    // The seed address * 131 + model is the same one that Refresh passes to CurrentDataBlock. The
    // archive is filled up to the hour before the current one.
    m_archive.Init(model, spec.address * 131u + static_cast<unsigned>(model), Kinds(), capacity, history, last,
                   HourStart(simNow) - 3600);
    // Writes current data and the last-record register, so the image is complete before the first
    // request.
    Refresh(simNow);
}

std::string CSimDevice::IdText() const
{
    return m_spec.idText.empty() ? ModelIdText(m_spec.model) : m_spec.idText;
}

uint8_t CSimDevice::Kinds() const
{
    const int model = m_spec.model;
    // Single-loop models keep their kind in the low byte of the first system register.
    if (IsSingleLoopModel(model))
        return m_image[GetRegArea(model, AREA_SYSTEM_A).start * 2u + 1];
    const uint8_t a = m_image[GetRegArea(model, AREA_SYSTEM_A).start * 2u + 5];
    const uint8_t b = m_image[GetRegArea(model, AREA_SYSTEM_B).start * 2u + 5];
    // The low nibbles of byte 5 in each system area are packed as A high and B low; for example, A
    // = 1 and B = 2 give 0x12.
    return static_cast<uint8_t>(((a & 0x0F) << 4) | (b & 0x0F));
}

Bytes CSimDevice::Registers(uint16_t start, uint16_t count) const
{
    const size_t from = start * 2u;
    // Clipped at the image end, so a range running past register 0xFFFF returns fewer bytes; count
    // 0 gives an empty result.
    const size_t to = std::min(kImageSize, from + count * 2u);
    return Bytes(m_image.begin() + static_cast<long>(from), m_image.begin() + static_cast<long>(to));
}

void CSimDevice::SetRegisters(uint16_t start, const Bytes& bytes)
{
    const size_t from = start * 2u;
    // Bytes beyond the last register are dropped; an odd byte count writes only the high byte of
    // the final register.
    const size_t n = std::min(bytes.size(), kImageSize - from);
    std::copy_n(bytes.begin(), n, m_image.begin() + static_cast<long>(from));
}

void CSimDevice::Refresh(std::time_t simNow)
{
    const int model = m_spec.model;
    const std::time_t now = DeviceTime(simNow);
    // The kinds are set before Advance, so hours added now are generated with the current system
    // kinds.
    m_archive.SetKinds(Kinds());
    // Advances the archive to the last completed hour; LastRecord is read only after this step, so
    // the register below names the newest record.
    m_archive.Advance(HourStart(now) - 3600);
    SetRegisters(GetRegArea(model, AREA_CUR_DATA).start,
                 CurrentDataBlock(model, now, m_spec.address * 131u + static_cast<unsigned>(model), Kinds(),
                                  m_spec.fixed));
    CWireBlock last(2);
    last.Put16(0, static_cast<int>(m_archive.LastRecord()));
    SetRegisters(GetRegArea(model, AREA_LAST_ARCH).start, last.Data());
}

bool CSimDevice::InArea(uint16_t reg, bool forWrite) const
{
    static const int readable[] = {AREA_ID_STR,  AREA_SER_NUM,  AREA_CUR_DATA, AREA_LAST_ARCH, AREA_CLOCK,
                                   AREA_SYSTEM_A, AREA_PUMPS,   AREA_WEEK,     AREA_STATE,     AREA_FLAP_A,
                                   AREA_FLAP_B,  AREA_STROKE_A, AREA_STROKE_B, AREA_SENSORS,   AREA_SYSTEM_B,
                                   AREA_REG_TYPE_A, AREA_REG_TYPE_B};
    static const int writable[] = {AREA_CLOCK,    AREA_SYSTEM_A, AREA_PUMPS,    AREA_WEEK,      AREA_FLAP_A,
                                   AREA_FLAP_B,   AREA_STROKE_A, AREA_STROKE_B, AREA_SENSORS,   AREA_SYSTEM_B,
                                   AREA_REG_TYPE_A, AREA_REG_TYPE_B};
    if (forWrite) {
        for (int a : writable)
            if (Within(reg, GetRegArea(m_spec.model, a)))
                return true;
        return false;
    }
    for (int a : readable)
        if (Within(reg, GetRegArea(m_spec.model, a)))
            return true;
    return false;
}

EReqKind CSimDevice::Classify(const SRequest& request) const
{
    const int model = m_spec.model;
    // Every function 20 request counts as an archive read, whatever its data holds.
    if (request.function == 20)
        return EReqKind::Archive;
    if ((request.function != 3 && request.function != 16) || request.data.size() < 4)
        return EReqKind::Other;
    const uint16_t start = Be16(request.data, 0);
    // Only an exact area start matches, so a read that starts in the middle of an area is
    // classified as Other.
    auto at = [&](int area) {
        const SRegArea a = GetRegArea(model, area);
        return a.count && a.start == start;
    };
    if (request.function == 16) {
        if (at(AREA_CLOCK))
            return EReqKind::ClockWrite;
        if (at(AREA_FLAP_A) || at(AREA_FLAP_B))
            return EReqKind::Valve;
        // For single-loop models the two flap areas are the same register, so Valve is tested
        // before the general writable check.
        return InArea(start, true) ? EReqKind::ParamWrite : EReqKind::Other;
    }
    if (at(AREA_ID_STR))
        return EReqKind::Id;
    if (at(AREA_SER_NUM))
        return EReqKind::Serial;
    if (at(AREA_CLOCK))
        return EReqKind::Clock;
    if (at(AREA_CUR_DATA))
        return EReqKind::CurData;
    if (at(AREA_LAST_ARCH))
        return EReqKind::ArchNum;
    if (at(AREA_STATE))
        return EReqKind::State;
    if (at(AREA_REG_TYPE_A) || at(AREA_REG_TYPE_B))
        return EReqKind::RegType;
    if (at(AREA_SYSTEM_A) || at(AREA_SYSTEM_B) || at(AREA_SENSORS) || at(AREA_PUMPS) || at(AREA_WEEK))
        return EReqKind::ParamRead;
    if (at(AREA_STROKE_A) || at(AREA_STROKE_B))
        return EReqKind::Stroke;
    return EReqKind::Other;
}

SAnswer CSimDevice::Handle(const SRequest& request, std::time_t simNow, bool& wrote)
{
    wrote = false;
    switch (request.function) {
    case 3: return ReadRegisters(request, simNow);
    case 16: return WriteRegisters(request, simNow, wrote);
    case 20: return ReadFileRecords(request, simNow);
    // wrote stays false for unknown functions and for every exception answer from the handlers,
    // except the writes that succeeded before one.
    default: return Exception(request.function, kIllegalFunction);
    }
}

SAnswer CSimDevice::ReadRegisters(const SRequest& request, std::time_t simNow)
{
    if (request.data.size() != 4)
        return Exception(3, kIllegalValue);
    const uint16_t start = Be16(request.data, 0);
    const uint16_t count = Be16(request.data, 2);
    // 125 registers give 250 data bytes, the most a one-byte count can carry here.
    if (count < 1 || count > 125)
        return Exception(3, kIllegalValue);
    // The loop runs in unsigned, so a range past 0xFFFF is caught by r > 0xFFFF instead of
    // wrapping back to register 0.
    for (unsigned r = start; r < start + count; ++r)
        if (r > 0xFFFF || !InArea(static_cast<uint16_t>(r), false))
            return Exception(3, kIllegalAddress);
    // Refresh runs only after validation, so a rejected read does not advance the archive.
    Refresh(simNow);
    SAnswer answer{3, Bytes{static_cast<uint8_t>(count * 2)}};
    const Bytes regs = Registers(start, count);
    answer.data.insert(answer.data.end(), regs.begin(), regs.end());
    return answer;
}

SAnswer CSimDevice::WriteRegisters(const SRequest& request, std::time_t simNow, bool& wrote)
{
    const Bytes& d = request.data;
    if (d.size() < 5)
        return Exception(16, kIllegalValue);
    const uint16_t start = Be16(d, 0);
    const uint16_t count = Be16(d, 2);
    // The byte count must equal count * 2, and the data length must be 5 plus that count; for
    // example, two registers need start, count, byte 4 and four value bytes, 9 bytes in total.
    if (count < 1 || count > 123 || d[4] != count * 2 || d.size() != 5u + d[4])
        return Exception(16, kIllegalValue);
    for (unsigned r = start; r < start + count; ++r)
        if (r > 0xFFFF || !InArea(static_cast<uint16_t>(r), true))
            return Exception(16, kIllegalAddress);
    const int model = m_spec.model;
    const Bytes values(d.begin() + 5, d.end());

    const SRegArea clock = GetRegArea(model, AREA_CLOCK);
    // The written clock registers are laid over the current device time, so a partial clock write
    // keeps its other fields. An invalid result is rejected before anything is stored.
    if (Overlaps(start, count, clock)) {
        CWireBlock now(6);
        PutClockBytes(now, 0, DeviceTime(simNow));
        for (unsigned r = start; r < start + count; ++r)
            if (Within(static_cast<uint16_t>(r), clock)) {
                const size_t at = (r - clock.start) * 2u, from = (r - start) * 2u;
                now.Put8(at, values[from]);
                now.Put8(at + 1, values[from + 1]);
            }
        std::time_t set = 0;
        if (!ClockBytesToTime(now.Data().data(), set))
            return Exception(16, kIllegalValue);
        // After this, DeviceTime(simNow) returns exactly the written time.
        m_clockOffset = set - simNow;
        wrote = true;
    }
    for (int area : {AREA_FLAP_A, AREA_FLAP_B}) {
        const SRegArea a = GetRegArea(model, area);
        // A flap counts as written only when its first register lies inside the written range.
        if (!Within(a.start, SRegArea{start, count}))
            continue;
        const size_t from = (a.start - start) * 2u;
        SValveCommand cmd;
        cmd.address = m_spec.address;
        cmd.system = (area == AREA_FLAP_B && !IsSingleLoopModel(model)) ? 'B' : 'A';
        cmd.value = static_cast<int16_t>((values[from] << 8) | values[from + 1]);
        // The shared counter is used when SetValveSequenceSource set one, otherwise the device's
        // own counter; pre-increment makes the first command 1. When both flaps are written, B's
        // command replaces A's in m_lastValve.
        cmd.sequence = ++(m_valveCounter ? *m_valveCounter : m_ownCounter);
        m_lastValve = cmd;
        if (IsSingleLoopModel(model))
            break;  // both areas are the same register
    }
    // True when every written register lies in the clock or flap areas; then the image is left
    // untouched. Otherwise the whole range, including any clock or flap registers in it, is copied
    // into the image.
    const bool onlyClockOrValve = [&] {
        for (unsigned r = start; r < start + count; ++r) {
            const auto reg = static_cast<uint16_t>(r);
            if (!Within(reg, clock) && !Within(reg, GetRegArea(model, AREA_FLAP_A)) &&
                !Within(reg, GetRegArea(model, AREA_FLAP_B)))
                return false;
        }
        return true;
    }();
    if (!onlyClockOrValve) {
        SetRegisters(start, values);
        StampWriteTime(start, count, DeviceTime(simNow));
        wrote = true;
    }
    Refresh(simNow);
    // The normal reply echoes the start and count fields.
    return SAnswer{16, Bytes(d.begin(), d.begin() + 4)};
}

void CSimDevice::StampWriteTime(uint16_t start, uint16_t count, std::time_t deviceNow)
{
    // A whole settings group written at once gets the device's time of writing, as the
    // regulator does itself; a single register (stroke time, regulation type) does not.
    for (int area : {AREA_SYSTEM_A, AREA_PUMPS, AREA_WEEK, AREA_SENSORS, AREA_SYSTEM_B}) {
        const SRegArea a = GetRegArea(m_spec.model, area);
        const int offset = WriteTimeOffset(m_spec.model, area);
        // Only a write covering an area exactly earns a stamp. A negative offset means the area
        // has no write-time field. The offset is halved to get a register, so it counts bytes; the
        // stamp fills 4 bytes, which is two registers.
        if (!a.count || a.start != start || a.count != count || offset < 0)
            continue;
        CWireBlock stamp(4);
        stamp.Put32(0, PackDateTime(LocalTime(deviceNow)));
        SetRegisters(static_cast<uint16_t>(a.start + offset / 2), stamp.Data());
    }
}

SAnswer CSimDevice::ReadFileRecords(const SRequest& request, std::time_t simNow)
{
    const Bytes& d = request.data;
    // This family's byte count includes the count byte itself: 7 * n + 1.
    if (d.empty() || d[0] != d.size() || d.size() < 8 || (d.size() - 1) % 7 != 0)
        return Exception(20, kIllegalValue);
    const size_t n = (d.size() - 1) / 7;
    // This caps n at 7 sub-requests: 2 + 7 * 34 = 240, while 8 would give 274.
    if (2 + n * 34 > 253)
        return Exception(20, kIllegalValue);
    const SRegArea file = GetRegArea(m_spec.model, AREA_ARCH_FILE);
    const uint16_t recordLength = GetRegArea(m_spec.model, AREA_ARCH_REC_LEN).count;
    Refresh(simNow);
    SAnswer answer{20, Bytes{static_cast<uint8_t>(n * 34)}};
    for (size_t i = 0; i < n; ++i) {
        const size_t at = 1 + i * 7;
        // Each 7-byte sub-request holds reference type 6, a file number that must equal the
        // archive file area's start, a record number below the ring capacity, and a record length.
        // An error in a later sub-request discards the answer built so far.
        if (d[at] != 6 || Be16(d, at + 1) != file.start || Be16(d, at + 3) >= m_archive.Capacity())
            return Exception(20, kIllegalAddress);
        if (Be16(d, at + 5) != recordLength)
            return Exception(20, kIllegalValue);
        answer.data.push_back(33);
        answer.data.push_back(6);
        const Bytes& rec = m_archive.Record(Be16(d, at + 3));
        answer.data.insert(answer.data.end(), rec.begin(), rec.end());
    }
    return answer;
}

}  // namespace dkssim
