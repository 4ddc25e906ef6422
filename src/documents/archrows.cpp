/*
 * Selects the records of an archive block that the page shows, orders them newest first, and gives
 * each record its display time.
 */
#include "documents/archrows.h"

#include "device/rzkdataitem.h"

#include <algorithm>

std::vector<const CRZKDataItem*> ArchRowsNewestFirst(const CRZKDataItemArchBlock& block, int kind)
{
    std::vector<const CRZKDataItem*> rows;
    // A block that fails these checks as a whole yields an empty vector.
    if (!block.IsValid() || block.GetCount() == 0 || block.GetKind() != kind)
        return rows;
    rows.reserve(block.GetCount());
    for (const CRZKDataItem& record : block.GetItems()) {
        if (record.IsValid() && record.GetKind() == kind && record.GetTimeStamp().IsValidCalendar())
            rows.push_back(&record);
    }
    // The packed date sits above the time, so the raw words order by time.
    std::stable_sort(rows.begin(), rows.end(), [](const CRZKDataItem* a, const CRZKDataItem* b) {
        // Sorting is descending, so the newest record comes first, and stable_sort keeps block
        // order among equal stamps.
        return a->GetTimeStamp().Raw() > b->GetTimeStamp().Raw();
    });
    return rows;
}

QDateTime ArchRowTime(const CRZKDataItem& record)
{
    const _DATE_TIME_RZK t = record.GetTimeStamp();
    QDateTime time = t.ToDateTime();
    // Seconds are dropped but the minute is kept, so a record that is not on the hour keeps its
    // minutes.
    time.setTime(QTime(time.time().hour(), time.time().minute()));
    return time;
}
