/*
 * Decides whether a device clock may be set from the computer's clock, and gives the refusal text
 * for a decision. The decision keeps the signed difference so that the text can quote it.
 */
#include "operations/clockcorrection.h"

#include <QDateTime>

#include <cstdlib>

SClockDecision DecideClockCorrection(int64_t computerTime, int64_t deviceTime)
{
    SClockDecision d;
    d.diff = computerTime - deviceTime;
    const int64_t magnitude = std::llabs(d.diff);
    // Example: a computer at 10:29:50 and a device at 10:20:00 differ by 590 s in the same local
    // hour, so the result is Write. A computer at 10:00:05 and a device at 09:59:58 differ by only
    // 7 s, but the hours differ, so the result is RefuseHour.
    if (magnitude <= 2) {
        d.action = EClockCorrection::Nothing;
    } else if (magnitude <= 1800) {
        const int computerHour = QDateTime::fromSecsSinceEpoch(computerTime).time().hour();
        const int deviceHour = QDateTime::fromSecsSinceEpoch(deviceTime).time().hour();
        d.action = computerHour == deviceHour ? EClockCorrection::Write : EClockCorrection::RefuseHour;
    } else {
        d.action = EClockCorrection::RefuseTooFar;
    }
    return d;
}

QString ClockRefusalText(const SClockDecision& decision)
{
    switch (decision.action) {
    case EClockCorrection::RefuseHour:
        return QStringLiteral("Корректировка возможна в пределах часа");
    case EClockCorrection::RefuseTooFar:
        return QString::asprintf("Разница во времени больше 30 минут: %i с.",
                                 static_cast<int>(decision.diff));
    default:
        return {};
    }
}
