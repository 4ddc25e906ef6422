/*
 * Turns a seconds-since-1970 time into local date and time text for the current data page headers.
 */
#include "documents/curvartexts.h"

#include <QDateTime>
#include <QLocale>

// Day 5 prints as 05, and the year is padded to four digits.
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
