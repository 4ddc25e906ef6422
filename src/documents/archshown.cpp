/*
 * Merges the database's archive block and the block read from the device into the rows the page
 * shows for a range, and describes where those rows came from. The records are gathered in a map
 * keyed by their own time, with the read block first, so a read record takes its time. The map is
 * then walked newest first into one block while the hours and span of each source are counted.
 */
#include "documents/archshown.h"

#include "documents/archrows.h"
#include "operations/archrange.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

int64_t HourOf(const CRZKDataItem& record)
{
    return TruncateToHour(ArchRowTime(record).toSecsSinceEpoch());
}

// Counts one more hour into a part's count and span.
void Count(int& hours, int64_t& first, int64_t& last, int64_t hour)
{
    // The first counted hour sets both ends, and each later one widens them.
    first = hours == 0 ? hour : std::min(first, hour);
    last = hours == 0 ? hour : std::max(last, hour);
    ++hours;
}

QString Span(const QString& what, int hours, int64_t first, int64_t last)
{
    const QString format = QStringLiteral("dd.MM.yyyy HH:00");
    return QStringLiteral("%1: %2 ч (с %3 по %4)")
        .arg(what)
        .arg(hours)
        .arg(QDateTime::fromSecsSinceEpoch(first).toString(format), QDateTime::fromSecsSinceEpoch(last).toString(format));
}

}  // namespace

SArchShown BuildArchShown(const CRZKDataItemArchBlock& stored, const CRZKDataItemArchBlock& read, int kind,
                          int64_t first, int64_t last)
{
    const int64_t low = TruncateToHour(first);
    const int64_t high = TruncateToHour(last);
    // Newest first by the records' own times; the read record of a time wins over the stored one.
    std::map<int64_t, std::pair<const CRZKDataItem*, bool>, std::greater<>> rows;
    // The read block goes first, because try_emplace keeps the first record of a time and drops
    // the stored record of that same time.
    for (const bool fromDevice : {true, false}) {
        for (const CRZKDataItem* record : ArchRowsNewestFirst(fromDevice ? read : stored, kind)) {
            const int64_t hour = HourOf(*record);
            // Records are filtered by full hour. For example, a record at 10:30 is in range when
            // last is 10:05, since both become 10:00.
            if (hour >= low && hour <= high)
                rows.try_emplace(ArchRowTime(*record).toSecsSinceEpoch(), record, fromDevice);
        }
    }
    SArchShown shown;
    for (const auto& [time, entry] : rows) {
        // Records are counted by their full hour. Two records at different minutes of the same
        // hour count as two hours.
        const int64_t hour = TruncateToHour(time);
        shown.block.Append(*entry.first);
        if (entry.second)
            Count(shown.readHours, shown.readFirst, shown.readLast, hour);
        else
            Count(shown.storedHours, shown.storedFirst, shown.storedLast, hour);
    }
    return shown;
}

QString ArchSourceText(const SArchShown& shown)
{
    QStringList parts;
    if (shown.readHours > 0)
        parts << Span(QStringLiteral("Считано из прибора"), shown.readHours, shown.readFirst, shown.readLast);
    if (shown.storedHours > 0)
        parts << Span(QStringLiteral("Из базы данных"), shown.storedHours, shown.storedFirst, shown.storedLast);
    // The text is empty when neither source holds any hours.
    return parts.join(QStringLiteral("; "));
}
