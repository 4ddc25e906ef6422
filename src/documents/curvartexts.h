#pragma once

#include <QString>

#include <cstdint>

class QLocale;

// Header texts of the current data pages.

// A time (seconds since 1970) as local time " dd Mon YYYY HH:MM:SS" with the leading blank and
// the month abbreviation of the locale.
QString FormatCurValTime(int64_t secs, const QLocale& locale);
