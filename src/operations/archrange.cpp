/*
 * Works out which hours of archive to read: the newest wanted hour and a count back from it,
 * bounded by the model's capacity and starting after any hours already stored.
 */
#include "operations/archrange.h"

#include <QDateTime>

#include <algorithm>

unsigned PageArchCapacity(int type_dev)
{
    return (type_dev == 3 || type_dev == 4 || type_dev == 5) ? 1920u : 896u;
}

int64_t TruncateToHour(int64_t time)
{
    QDateTime t = QDateTime::fromSecsSinceEpoch(time);
    t.setTime(QTime(t.time().hour(), 0));
    return t.toSecsSinceEpoch();
}

int64_t CountHoursInclusive(int64_t first, int64_t last)
{
    return (TruncateToHour(last) - TruncateToHour(first)) / 3600 + 1;
}

SArchRange ProposeArchRange(int type_dev, int64_t now, std::optional<int64_t> storedLast)
{
    return ProposeArchRangeEndingAt(type_dev, now - 3600, storedLast);
}

SArchRange ProposeArchRangeEndingAt(int type_dev, int64_t last, std::optional<int64_t> storedLast)
{
    const unsigned capacity = PageArchCapacity(type_dev);
    // lowest lies capacity-1 hours before last, so the span counts exactly capacity hours, e.g.
    // 896 for type 1.
    const int64_t lowest = last - static_cast<int64_t>(capacity - 1) * 3600;
    int64_t first = lowest;
    if (storedLast)
        first = std::clamp<int64_t>(TruncateToHour(*storedLast) + 3600, lowest, last);
    SArchRange range;
    range.lastHour = last;
    range.hours = static_cast<unsigned>(CountHoursInclusive(first, last));
    return range;
}
