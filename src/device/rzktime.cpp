/*
 * Converts the two device time formats, six plain clock bytes and two bit-packed words, to and
 * from bytes, local QDateTime and text. Packing masks each field to its width, and unpacking
 * checks the calendar before it builds a QDateTime.
 */
#include "device/rzktime.h"

_CLOCK_RZK _CLOCK_RZK::FromBytes(const uint8_t* six)
{
    _CLOCK_RZK c;
    // A null pointer yields the all-zero clock.
    if (six != nullptr)
        c = {six[0], six[1], six[2], six[3], six[4], six[5]};
    return c;
}

void _CLOCK_RZK::ToBytes(uint8_t* six) const
{
    // Same order as FromBytes, so the two round-trip; six must hold six writable bytes.
    six[0] = sec;
    six[1] = min;
    six[2] = hour;
    six[3] = day;
    six[4] = month;
    six[5] = year;
}

QDateTime _CLOCK_RZK::ToDateTime() const
{
    return QDateTime(QDate(2000 + year, month, day), QTime(hour, min, sec), Qt::LocalTime);
}

_CLOCK_RZK _CLOCK_RZK::FromDateTime(const QDateTime& local)
{
    // Converting first makes the bytes hold local wall-clock time even for a UTC input.
    const QDateTime t = local.toLocalTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    _CLOCK_RZK c;
    c.sec = static_cast<uint8_t>(tm.second());
    c.min = static_cast<uint8_t>(tm.minute());
    c.hour = static_cast<uint8_t>(tm.hour());
    c.day = static_cast<uint8_t>(d.day());
    c.month = static_cast<uint8_t>(d.month());
    c.year = static_cast<uint8_t>(d.year() - 2000);
    return c;
}

QString _CLOCK_RZK::Text() const
{
    return QString::asprintf("%u-%02u-%02u %02u:%02u:%02u", year + 2000u, unsigned{month}, unsigned{day},
                             unsigned{hour}, unsigned{min}, unsigned{sec});
}

_DATE_TIME_RZK _DATE_TIME_RZK::Pack(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                                    unsigned second)
{
    _DATE_TIME_RZK p;
    // For 2024-03-15 13:45:31 the date word is (24 << 9) | (3 << 5) | 15 = 0x306F and the time
    // word is (13 << 11) | (45 << 5) | 15 = 0x6DAF; the 7 year bits keep only 2000..2127.
    p.date = static_cast<uint16_t>((((year - 2000u) & 0x7Fu) << 9) | ((month & 0x0Fu) << 5) | (day & 0x1Fu));
    p.time = static_cast<uint16_t>(((hour & 0x1Fu) << 11) | ((minute & 0x3Fu) << 5) | ((second / 2u) & 0x1Fu));
    return p;
}

_DATE_TIME_RZK _DATE_TIME_RZK::FromDateTime(const QDateTime& local)
{
    const QDateTime t = local.toLocalTime();
    return Pack(static_cast<unsigned>(t.date().year()), static_cast<unsigned>(t.date().month()),
                static_cast<unsigned>(t.date().day()), static_cast<unsigned>(t.time().hour()),
                static_cast<unsigned>(t.time().minute()), static_cast<unsigned>(t.time().second()));
}

QString _DATE_TIME_RZK::Text() const
{
    return QString::asprintf("%u-%02u-%02u %02u:%02u:%02u", Year(), Month(), Day(), Hour(), Minute(), Second());
}

QString _DATE_TIME_RZK::ArchText() const
{
    return QString::asprintf("%u-%02u-%02u %02u:%02u:00", Year(), Month(), Day(), Hour(), Minute());
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // 2000 is a leap year, 2100 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool _DATE_TIME_RZK::IsValidCalendar() const
{
    const unsigned m = Month();
    const unsigned d = Day();
    // Day 0, months 13..15, hours 24..31 and minutes 60..63 all fit the bit fields, so each is
    // rejected here.
    return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(Year(), m) && Hour() <= 23 && Minute() <= 59;
}

QDateTime _DATE_TIME_RZK::ToDateTime() const
{
    if (!IsValidCalendar())
        return {};
    // Packed seconds reach 62, so they are capped at 59 to keep QTime valid.
    return QDateTime(QDate(static_cast<int>(Year()), static_cast<int>(Month()), static_cast<int>(Day())),
                     QTime(static_cast<int>(Hour()), static_cast<int>(Minute()), static_cast<int>(qMin(Second(), 59u))),
                     Qt::LocalTime);
}
