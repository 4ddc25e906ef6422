#pragma once

#include "sim/simcodec.h"

#include <cstdint>
#include <ctime>

// Blocks as the regulator keeps them in its registers: every register high byte first,
// a 32-bit value over two registers with the high register first, single bytes in place.
namespace dkssim {

class CWireBlock
{
public:
    explicit CWireBlock(size_t size, uint8_t fill = 0) : m_bytes(size, fill) {}
    explicit CWireBlock(Bytes bytes) : m_bytes(std::move(bytes)) {}

    void Put8(size_t offset, int value) { m_bytes.at(offset) = static_cast<uint8_t>(value); }
    void Put16(size_t offset, int value)
    {
        m_bytes.at(offset) = static_cast<uint8_t>((value >> 8) & 0xFF);
        m_bytes.at(offset + 1) = static_cast<uint8_t>(value & 0xFF);
    }
    void Put32(size_t offset, uint32_t value)
    {
        Put16(offset, static_cast<int>(value >> 16));
        Put16(offset + 2, static_cast<int>(value & 0xFFFF));
    }
    uint8_t Get8(size_t offset) const { return m_bytes.at(offset); }
    uint16_t Get16(size_t offset) const
    {
        return static_cast<uint16_t>((m_bytes.at(offset) << 8) | m_bytes.at(offset + 1));
    }
    uint32_t Get32(size_t offset) const { return (uint32_t{Get16(offset)} << 16) | Get16(offset + 2); }

    size_t Size() const { return m_bytes.size(); }
    const Bytes& Data() const { return m_bytes; }
    Bytes& Data() { return m_bytes; }

private:
    Bytes m_bytes;
};

// Packed date/time of archive records and parameter blocks: date word in the high half
// (year-2000 in bits 15..9, month 8..5, day 4..0), time word in the low half (hour 15..11,
// minute 10..5, second/2 4..0). On the wire the date word comes first, which Put32 does.
uint32_t PackDateTime(const std::tm& t);
// Local broken-down time of a time value.
std::tm LocalTime(std::time_t t);
// The six clock bytes: second, minute, hour, day, month, year-2000.
void PutClockBytes(CWireBlock& block, size_t offset, std::time_t t);
// Time value of six clock bytes read as local time; false when they are no valid time.
bool ClockBytesToTime(const uint8_t* bytes, std::time_t& out);

}  // namespace dkssim
