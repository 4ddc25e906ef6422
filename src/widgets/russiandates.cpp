/*
 * Keeps one function-local static Russian/Russia QLocale, built on first use, and passes it to
 * date formatting and to date pickers.
 */
#include "widgets/russiandates.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

const QLocale& RussianLocale()
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian;
}

QString RussianDateText(const QDateTime& when, const QString& format)
{
    return RussianLocale().toString(when, format);
}

void UseRussianDates(QWidget* picker)
{
    picker->setLocale(RussianLocale());
}
