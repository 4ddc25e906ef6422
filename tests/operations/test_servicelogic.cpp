/*
 * Checks two decisions made on local epoch seconds. The first is whether the device clock may be
 * corrected, given its difference from the computer clock. The second is which span of hourly
 * archive records to propose reading, from the current time, the model's capacity and the newest
 * hour already stored.
 */
#include "operations/archrange.h"
#include "operations/clockcorrection.h"
#include "qstringprint.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Converts a local date and time to epoch seconds.
int64_t Local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

TEST(ClockCorrection, DecisionByDifferenceAndHour)
{
    struct SCase
    {
        const char* what;
        int64_t computer;
        int64_t device;
        EClockCorrection action;
        const char* text;
    } cases[] = {
        {"2 s behind", Local(2026, 3, 10, 10, 20, 0), Local(2026, 3, 10, 10, 19, 58), EClockCorrection::Nothing, ""},
        {"2 s ahead", Local(2026, 3, 10, 10, 20, 0), Local(2026, 3, 10, 10, 20, 2), EClockCorrection::Nothing, ""},
        {"3 s behind", Local(2026, 3, 10, 10, 20, 0), Local(2026, 3, 10, 10, 19, 57), EClockCorrection::Write, ""},
        {"3 s ahead", Local(2026, 3, 10, 10, 20, 0), Local(2026, 3, 10, 10, 20, 3), EClockCorrection::Write, ""},
        {"30 min behind", Local(2026, 3, 10, 10, 45, 0), Local(2026, 3, 10, 10, 15, 0), EClockCorrection::Write, ""},
        {"15 s across the hour", Local(2026, 3, 10, 10, 59, 50), Local(2026, 3, 10, 11, 0, 5),
         EClockCorrection::RefuseHour, "Корректировка возможна в пределах часа"},
        {"30 min 1 s behind", Local(2026, 3, 10, 10, 45, 1), Local(2026, 3, 10, 10, 15, 0),
         EClockCorrection::RefuseTooFar, "Разница во времени больше 30 минут: 1801 с."},
        {"31 min behind", Local(2026, 3, 10, 10, 40, 0), Local(2026, 3, 10, 10, 9, 0),
         EClockCorrection::RefuseTooFar, "Разница во времени больше 30 минут: 1860 с."},
        {"31 min ahead", Local(2026, 3, 10, 10, 9, 0), Local(2026, 3, 10, 10, 40, 0),
         EClockCorrection::RefuseTooFar, "Разница во времени больше 30 минут: -1860 с."},
    };
    for (const SCase& c : cases) {
        // The difference is computer minus device. Up to 2 s either way needs nothing, 3 s to 1800
        // s is written, and more than 1800 s is refused with the signed seconds in the text. A
        // device time in another hour is refused even at 15 s apart. Only refusals carry a text.
        const SClockDecision d = DecideClockCorrection(c.computer, c.device);
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.diff, c.computer - c.device) << c.what;
        EXPECT_EQ(ClockRefusalText(d), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(ArchRange, ProposalFromNowCapacityAndStoredHours)
{
    const int64_t now = Local(2026, 3, 10, 10, 30, 0);
    const int64_t last = Local(2026, 3, 10, 9, 30, 0);

    // With no stored hour the span is the whole capacity, ending one hour before now (09:30 for
    // 10:30). That is 1920 hours for models 3 and 5 and 896 for models 1 and 2.
    const SArchRange type3 = ProposeArchRange(3, now, std::nullopt);
    EXPECT_EQ(type3.lastHour, last);
    EXPECT_EQ(type3.hours, 1920u);
    EXPECT_EQ(ProposeArchRange(2, now, std::nullopt).hours, 896u);
    EXPECT_EQ(ProposeArchRange(1, now, std::nullopt).hours, 896u);
    EXPECT_EQ(ProposeArchRange(5, now, std::nullopt).hours, 1920u);

    // Stored up to 08:00 yesterday: from 09:00 yesterday to 09:00 today.
    EXPECT_EQ(ProposeArchRange(2, now, Local(2026, 3, 9, 8, 0, 0)).hours, 25u);
    // Stored up to the newest hour already (or beyond): one hour, the newest.
    EXPECT_EQ(ProposeArchRange(2, now, Local(2026, 3, 10, 9, 0, 0)).hours, 1u);
    // A stored hour past the newest still gives one hour, not zero or a negative count.
    EXPECT_EQ(ProposeArchRange(2, now, Local(2026, 3, 10, 12, 0, 0)).hours, 1u);
    // Stored long ago: the whole capacity.
    EXPECT_EQ(ProposeArchRange(2, now, Local(2025, 1, 1, 0, 0, 0)).hours, 896u);

    // A chosen span of 10:00 to 12:00 is three hours ending at 12:00.
    EXPECT_EQ(CountHoursInclusive(Local(2026, 3, 10, 10, 0, 0), Local(2026, 3, 10, 12, 0, 0)), 3);
    // The span ends at the chosen 12:00 and starts after the stored 09:00, so 10:00, 11:00 and
    // 12:00 give 3 hours.
    const SArchRange chosen = ProposeArchRangeEndingAt(2, Local(2026, 3, 10, 12, 0, 0), Local(2026, 3, 10, 9, 0, 0));
    EXPECT_EQ(chosen.hours, 3u);
    EXPECT_EQ(TruncateToHour(Local(2026, 3, 10, 9, 59, 59)), Local(2026, 3, 10, 9, 0, 0));
}

}  // namespace
