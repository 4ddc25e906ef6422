#include "documents/curvartexts.h"

#include <QDateTime>
#include <QLocale>

QString FormatCurValTime(int64_t secs, const QLocale& locale)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs);
    const QDate date = t.date();
    return QStringLiteral(" %1 %2 %3 %4")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(locale.monthName(date.month(), QLocale::ShortFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")));
}

QString FormatClockDeviation(int64_t d)
{
    const uint64_t a = d < 0 ? uint64_t(0) - uint64_t(d) : uint64_t(d);
    if (a <= 1)
        return QString();
    const uint64_t days = a / 86400;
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
    return (d < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) + text;
}
