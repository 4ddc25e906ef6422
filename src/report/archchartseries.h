#pragma once

#include "device/archfieldcatalog.h"

#include <QColor>
#include <QString>

#include <optional>
#include <span>

class CRZKDataItem;

// One line of the archive chart: its name, colour and the record field it draws.
struct SArchSeries
{
    const char16_t* name;
    QColor colour;
    SArchColumn field;
};

// The chart lines of a model, in legend order (empty for an unknown model).
std::span<const SArchSeries> GetArchSeries(int type_dev);

// The value a line draws for a record, or nothing where the record holds no value: a 16-bit
// temperature at or below the fault codes, a byte temperature of 0, or a byte that the table
// shows as an error.
std::optional<double> ArchSeriesValue(const SArchColumn& field, const CRZKDataItem& record);
