#pragma once

#include <QLocale>

class QDateTime;
class QString;
class QWidget;

// Dates in windows read in Russian whatever the system's locale: month names, calendar pop-ups.
// Numbers keep the locale they have; only dates go through this one.
const QLocale& RussianLocale();

// `when` in `format` with Russian month and day names.
QString RussianDateText(const QDateTime& when, const QString& format);

// Gives a date picker (and its calendar pop-up) Russian names.
void UseRussianDates(QWidget* picker);
