/*
 * Formats a device-minus-computer clock difference in seconds as a signed day, hour, minute and
 * second text.
 */
#include "device/clockdeviationtext.h"

QString ClockDeviationText(int64_t deviation)
{
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64_t negates
    // without overflow.
    const uint64_t a = deviation < 0 ? uint64_t(0) - uint64_t(deviation) : uint64_t(deviation);
    // A difference of 0 or ±1 second counts as none.
    if (a <= 1)
        return {};
    const uint64_t days = a / 86400;
    // Example: 93784 s gives 1 day, 26−24=2 hours, 1563−1560=3 minutes and 4 s, shown as " +1д.
    // 2ч. 3м. 4с.".
    const uint64_t hours = a / 3600 - 24 * days;
    const uint64_t minutes = a / 60 - 60 * (a / 3600);
    const uint64_t seconds = a % 60;
    QString text;
    if (days != 0)
        text = QStringLiteral("%1д. %2ч. %3м. %4с.").arg(days).arg(hours).arg(minutes).arg(seconds);
    else if (hours != 0)
        text = QStringLiteral("%1ч. %2м. %3с.").arg(hours).arg(minutes).arg(seconds);
    else if (minutes != 0)
        text = QStringLiteral("%1м. %2с.").arg(minutes).arg(seconds);
    else
        text = QStringLiteral("%1с.").arg(seconds);
    return (deviation < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) + text;
}
