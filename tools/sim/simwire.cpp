/*
 * Converts between time values and the regulator's two local-time encodings: the packed 32-bit
 * date/time word, and six separate clock bytes. PutClockBytes and ClockBytesToTime are inverses
 * for valid times, both going through the system's local time zone.
 */
#include "sim/simwire.h"

namespace dkssim {

uint32_t PackDateTime(const std::tm& t)
{
    const uint32_t date = (static_cast<uint32_t>(t.tm_year + 1900 - 2000) << 9) |
                          (static_cast<uint32_t>(t.tm_mon + 1) << 5) | static_cast<uint32_t>(t.tm_mday);
    // Seconds are stored halved, so an odd second is lost. For example, 14:30:45 packs as
    // (14<<11)|(30<<5)|22 = 29654.
    const uint32_t time = (static_cast<uint32_t>(t.tm_hour) << 11) | (static_cast<uint32_t>(t.tm_min) << 5) |
                          static_cast<uint32_t>(t.tm_sec / 2);
    return (date << 16) | time;
}

std::tm LocalTime(std::time_t t)
{
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void PutClockBytes(CWireBlock& block, size_t offset, std::time_t t)
{
    const std::tm lt = LocalTime(t);
    // The offsets run from 0 to 5 in the order second, minute, hour, day, month, year-2000, the
    // same order ClockBytesToTime reads them.
    block.Put8(offset + 0, lt.tm_sec);
    block.Put8(offset + 1, lt.tm_min);
    block.Put8(offset + 2, lt.tm_hour);
    block.Put8(offset + 3, lt.tm_mday);
    block.Put8(offset + 4, lt.tm_mon + 1);
    block.Put8(offset + 5, lt.tm_year + 1900 - 2000);
}

bool ClockBytesToTime(const uint8_t* b, std::time_t& out)
{
    // February allows 29 here; whether the year is a leap year is checked below.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The year byte covers 2000 to 2255.
    const int sec = b[0], min = b[1], hour = b[2], day = b[3], month = b[4], year = 2000 + b[5];
    if (sec > 59 || min > 59 || hour > 23 || month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return false;
    std::tm t{};
    t.tm_sec = sec;
    t.tm_min = min;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    // A value of -1 lets mktime work out daylight saving time for the local zone.
    t.tm_isdst = -1;
    out = std::mktime(&t);
    // mktime returns -1 for a time it cannot represent, and that counts as invalid.
    return out != static_cast<std::time_t>(-1);
}

}  // namespace dkssim
