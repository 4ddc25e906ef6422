#pragma once

#include "device/systemblock.h"

#include <QString>

#include <cstdint>
#include <optional>

// Ranges of the numeric fields of the parameter pages: minimum, maximum, step, decimals, the
// special values below and above the range and the value a page shows before its first read.
// Pages build their edit controls from these, next to the field tables of the system blocks.

// Parameter pages of a device. The first three are the nested pages of a system group.
enum EParamPage : uint8_t
{
    PARAM_PAGE_LOOP = SYS_PAGE_LOOP,      // "Контур"
    PARAM_PAGE_PUMPS = SYS_PAGE_PUMPS,    // "Насосы"
    PARAM_PAGE_GRAPHS = SYS_PAGE_GRAPHS,  // "Графики"
    PARAM_PAGE_SENSORS = SYS_PAGE_SENSORS,  // "Настройки датчиков"
};

// A value shown as a text instead of a number.
struct SParamSpecial
{
    const char16_t* text = nullptr;  // nullptr: none
    double value = 0.0;
};

struct SParamRange
{
    uint16_t control;
    double min;
    double max;
    double step;
    uint8_t decimals;
    SParamSpecial below;  // reached by stepping down from the minimum
    SParamSpecial above;  // reached by stepping up from the maximum
    std::optional<double> initial;  // shown before the first read, where the page has one
};

// Range of a numeric control of a model's page while the system has the given kind (1 heating,
// 2 hot water; the kind changes the ranges of controls 1098 and 1102). nullptr for a control that
// is not a numeric field of that page.
const SParamRange* GetParamRange(int type_dev, EParamPage page, int control, int systemKind = 1);
// The cells of the weekly program: hours 0..23, "==" (24) for no switching.
const SParamRange& GetWeekHourRange();
// True when the value lies within the range or is one of its special values.
bool IsParamValueValid(const SParamRange& range, double value);
// The text a page shows for a field's stored code: a list item or check mark as the field says,
// a number with the decimals of its range, or the range's special text when the value is one.
// A number without a range gets the decimals its scale gives.
QString FormatPageFieldCode(int type_dev, const SSysField& field, int32_t code, int systemKind = 1);
