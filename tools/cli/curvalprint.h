#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A current values record as the current data page shows it: labelled values and the names
// of the alarms, inputs and flags that are on.
struct SCurValText
{
    QString label;
    QString text;
};

struct SCurValView
{
    std::vector<SCurValText> values;
    // Per group ("Аварии и аппаратные неисправности", " Ошибки ", ...): the captions that are on.
    std::vector<std::pair<QString, QStringList>> flags;
};

SCurValView DescribeCurVal(int type_dev, const QByteArray& record);
// The device clock's deviation from the read time as the page shows it (" +1м. 5с."), empty
// within a second.
QString FormatClockDeviation(int64_t deviceTime, int64_t readTime);
