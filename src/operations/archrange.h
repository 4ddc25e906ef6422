#pragma once

#include <cstdint>
#include <optional>

// A span of hourly archive records to read: the hour of the newest record wanted and the
// number of hours back from it (inclusive).
struct SArchRange
{
    int64_t lastHour = 0;  // seconds since 1970; the reader truncates it to the hour
    unsigned hours = 0;
};

// Hours of archive the read range may span for a model: 1920 for types 3, 4 and 5, 896 for
// all others.
unsigned PageArchCapacity(int type_dev);

// Truncates a time to its full hour (local time).
int64_t TruncateToHour(int64_t time);
// Whole hours from `first` to `last`, both truncated to the hour, plus one.
int64_t CountHoursInclusive(int64_t first, int64_t last);

// The range the archive page proposes for a device at `now`: the newest hour is the hour
// before now, the oldest the device's archive capacity back from it; when hours are already
// stored (`storedLast`), only the hours after the newest stored one, kept within that span.
SArchRange ProposeArchRange(int type_dev, int64_t now, std::optional<int64_t> storedLast);
// The same with a chosen newest hour (`last`).
SArchRange ProposeArchRangeEndingAt(int type_dev, int64_t last, std::optional<int64_t> storedLast);
