#include "device/sensorgroupranges.h"

#include "device/modeltable.h"
#include "device/sensorgroupfields.h"

#include <span>

namespace {

// The corrections are hundredths of a degree in a signed word on every two-system model; model
// type 2 sets the range, the others keep it since their field is the same.
constexpr SParamRange Correction(uint16_t control)
{
    return {control, -9.9, 9.9, 0.01, 2, {}, {}, {}};
}

constexpr SParamRange kTwoSystem[] = {
    Correction(1201), Correction(1202), Correction(1203), Correction(1204), Correction(1205), Correction(1206),
    // The outside temperature assumed while T2 fails: the span of the device's outside sensor.
    {1266, -40, 40, 1, 0, {}, {}, {}},
};

// Model 6: tenths of a degree in a signed byte; kept within the ±9.9 of the other models.
constexpr SParamRange Tenths(uint16_t control)
{
    return {control, -9.9, 9.9, 0.1, 1, {}, {}, {}};
}
constexpr SParamRange kModel6[] = {Tenths(1201), Tenths(1202), Tenths(1203), Tenths(1204)};

const SParamRange* Find(std::span<const SParamRange> table, int control)
{
    for (const SParamRange& r : table) {
        if (r.control == control)
            return &r;
    }
    return nullptr;
}

}  // namespace

const SParamRange* GetSensParamRange(int type_dev, int control)
{
    const SSysField* field = FindSensField(type_dev, control);
    if (!field || field->kind != SF_NUMBER)
        return nullptr;
    return Find(type_dev == DEV_RZK04P_03 ? std::span<const SParamRange>(kModel6) : kTwoSystem, control);
}
