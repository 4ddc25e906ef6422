#pragma once

#include "device/wireconv.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// The six clock bytes of a regulator (device clock area, bytes 2..7 of every current data block).
struct _CLOCK_RZK
{
    uint8_t sec = 0;
    uint8_t min = 0;
    uint8_t hour = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint8_t year = 0;  // year minus 2000

    static _CLOCK_RZK FromBytes(const uint8_t* six);
    void ToBytes(uint8_t* six) const;
    // Local calendar time of the bytes; daylight saving is the system's. Invalid for impossible dates.
    QDateTime ToDateTime() const;
    // The clock bytes of a local time (years outside 2000..2255 are not representable).
    static _CLOCK_RZK FromDateTime(const QDateTime& local);
    // "%u-%02u-%02u %02u:%02u:%02u".
    QString Text() const;
};
static_assert(sizeof(_CLOCK_RZK) == 6);

// Packed 32-bit date/time: the time word in the low half, the date word in the high half (on the
// wire the date word comes first, so the pair is one big-endian 32-bit field).
struct _DATE_TIME_RZK
{
    uint16_t time = 0;  // hour 15..11, minute 10..5, second / 2 in 4..0
    uint16_t date = 0;  // year - 2000 in 15..9, month 8..5, day 4..0

    unsigned Year() const { return (date >> 9) + 2000u; }
    unsigned Month() const { return (date >> 5) & 0x0Fu; }
    unsigned Day() const { return date & 0x1Fu; }
    unsigned Hour() const { return time >> 11; }
    unsigned Minute() const { return (time >> 5) & 0x3Fu; }
    unsigned Second() const { return (time & 0x1Fu) * 2u; }

    // Fields are masked to their bit widths; odd seconds lose their last bit.
    static _DATE_TIME_RZK Pack(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second);
    static _DATE_TIME_RZK FromDateTime(const QDateTime& local);

    // "%u-%02u-%02u %02u:%02u:%02u": time of writing of a parameter block.
    QString Text() const;
    // "%u-%02u-%02u %02u:%02u:00": hour of an archive record.
    QString ArchText() const;
    // A real calendar date with hour 0..23 and minute 0..59 (seconds are not looked at).
    bool IsValidCalendar() const;
    // Local time (seconds as packed); invalid when IsValidCalendar is false.
    QDateTime ToDateTime() const;
    uint32_t Raw() const { return static_cast<uint32_t>(time) | (static_cast<uint32_t>(date) << 16); }
    static _DATE_TIME_RZK FromRaw(uint32_t v)
    {
        return {static_cast<uint16_t>(v & 0xFFFFu), static_cast<uint16_t>(v >> 16)};
    }
    friend bool operator==(const _DATE_TIME_RZK&, const _DATE_TIME_RZK&) = default;
};
static_assert(sizeof(_DATE_TIME_RZK) == 4);

// Days in a month of a year (Gregorian leap years); 0 for a month outside 1..12.
unsigned DaysInMonth(unsigned year, unsigned month);
