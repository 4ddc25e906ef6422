#pragma once

#include <QString>

#include <cstdint>

// What a clock correction does for a given difference between the computer's clock and
// the device's. A correction never moves the device into another hour of the day: the
// hourly archive would lose or double an hour.
enum class EClockCorrection : int
{
    Nothing,       // |d| <= 2 s
    Write,         // 3..1800 s within the same hour of the day: write the computer's time
    RefuseHour,    // 3..1800 s, but the two clocks are in different hours
    RefuseTooFar,  // more than 30 minutes apart
};

struct SClockDecision
{
    EClockCorrection action = EClockCorrection::Nothing;
    int64_t diff = 0;  // computer time minus device time, seconds
};

// Both times in seconds since 1970 (UTC); hours are compared in local time.
SClockDecision DecideClockCorrection(int64_t computerTime, int64_t deviceTime);
// The refusal text of a decision; empty for Nothing and Write.
QString ClockRefusalText(const SClockDecision& decision);
