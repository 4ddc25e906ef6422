#pragma once

#include "device/systemblock.h"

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
    PARAM_PAGE_SENSORS = 3,               // "Настройки датчиков"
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
