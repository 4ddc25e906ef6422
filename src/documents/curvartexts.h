#pragma once

#include <QString>

#include <cstdint>

class QLocale;

// Header texts of the current data pages.

// A time (seconds since 1970) as local time " dd Mon YYYY HH:MM:SS" with the leading blank and
// the month abbreviation of the locale.
QString FormatCurValTime(int64_t secs, const QLocale& locale);
// The deviation of the device clock, `d` = device time - read time in seconds: empty within one
// second, otherwise " +1д. 0ч. 0м. 5с.", " -2с." and so on.
QString FormatClockDeviation(int64_t d);
