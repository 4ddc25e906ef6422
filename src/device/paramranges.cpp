/*
 * Supplies the edit ranges of the numeric fields on a device's parameter pages, and checks and
 * formats values against them. GetParamRange picks the source of a range. The sensor page goes to
 * GetSensParamRange. Single-loop models go to SingleLoopRange and its fixed tables. Other models
 * first need the control to be a numeric field of their system block, and then SystemRange picks
 * the model type 2 tables or the shared tables, with hot-water overrides for system kind 2.
 * IsParamValueValid and FormatPageFieldCode then use a found range for input checks and for
 * display. All tables are searched linearly, so the first entry with a given control wins.
 */
#include "device/paramranges.h"

#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/sensorgroupranges.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// A null text marks "no special value", and every special check in this file skips it.
constexpr SParamSpecial kNone{};
constexpr SParamSpecial kOff0{u"ВЫКЛ", 0};
constexpr SParamSpecial kOff64{u"ВЫКЛ", -64};
// Used only as the "above" special, so stepping up past the maximum lands on 192 and the page
// shows this text.
constexpr SParamSpecial kGraph{u"ГРАФ", 192};
// An empty initial leaves the page with no preset value before the first read.
constexpr std::optional<double> kNoInitial{};

// General builder, for example R(1097, 0.2, 2.0, 0.1, 1) gives 0.2..2.0 in steps of 0.1 with one
// decimal and no specials.
constexpr SParamRange R(uint16_t control, double min, double max, double step, uint8_t decimals,
                        SParamSpecial below = kNone, SParamSpecial above = kNone,
                        std::optional<double> initial = kNoInitial)
{
    return {control, min, max, step, decimals, below, above, initial};
}

// Integer field with a value on a new page.
constexpr SParamRange I(uint16_t control, double min, double max, double initial, SParamSpecial below = kNone)
{
    // Step and decimals are fixed at 1 and 0, and an above special is never set through this
    // builder.
    return {control, min, max, 1, 0, below, kNone, initial};
}

// Model type 2, "Контур" [396].
constexpr SParamRange kLoop05[] = {
    R(1097, 0.2, 2.0, 0.1, 1),
    R(1098, 1, 60, 1, 0),
    R(1100, 20, 180, 1, 0),
    R(1099, 10, 150, 0.01, 2),
    R(1102, -10, 0, 0.01, 2),
    R(1103, 10, 150, 0.01, 2, kOff0),
    R(1104, 10, 150, 0.01, 2, kOff0),
    R(1105, 10, 150, 0.01, 2, kOff0, kGraph),
    R(1106, 10, 150, 0.01, 2, kOff0, kGraph),
    R(1224, 0.001, 2.5, 0.001, 3, kOff0),
    R(1226, 0.001, 2.5, 0.001, 3, kOff0),
};
// Checked before kLoop05 when the system kind is 2. For example, 1098 becomes 20..120 instead of
// 1..60, and 1102 moves from -10..0 up to 10..150 with a special below.
constexpr SParamRange kLoop05HotWater[] = {
    R(1098, 20, 120, 1, 0),
    R(1102, 10, 150, 0.01, 2, kOff64),
};

// Model type 2, "Насосы" [397].
constexpr SParamRange kPumps05[] = {
    R(1222, 20, 180, 1, 0),
    R(1228, 10, 240, 1, 0, kOff0),
};

// Model type 2, "Графики" [416]; the two offsets have a decimal.
constexpr SParamRange kGraphs05[] = {
    I(1205, 10, 150, 75),  I(1107, 10, 150, 70),  I(1207, 10, 150, 60),  R(1209, 10, 150, 1, 0),
    R(1211, 10, 150, 1, 0), R(1213, 10, 150, 1, 0), R(1215, 10, 150, 1, 0), I(1217, 10, 150, 30),
    R(1219, -9.9, 9.9, 0.1, 1, kNone, kNone, 0.0),
    I(1206, 10, 150, 120), I(1270, 10, 150, 120), I(1272, 10, 150, 100), I(1274, 10, 150, 90),
    I(1276, 10, 150, 80),  I(1278, 10, 150, 75),  I(1280, 10, 150, 70),  I(1218, 10, 150, 70),
    R(1220, -9.9, 9.9, 0.1, 1, kNone, kNone, 0.0),
};

// Model types 3 and 7, and the same controls on the pages of types 4 and 5.
constexpr SParamRange kLoop0432[] = {
    R(1097, 0.2, 2.0, 0.1, 1, kNone, kNone, 0.5),
    I(1098, 1, 60, 10),
    I(1100, 20, 240, 60),
    I(1099, 10, 150, 50),
    I(1102, -10, 0, 0),
    I(1105, 10, 150, -64, kOff64),
    I(1106, 10, 150, -64, kOff64),
    I(1103, 10, 150, -64, kOff64),
    I(1104, 10, 150, -64, kOff64),
    I(1107, 5, 20, -64, kOff64),
    R(1108, 0.01, 2.5, 0.01, 2, kOff0, kNone, 0.0),
    R(1109, 0.01, 2.5, 0.01, 2, kOff0, kNone, 0.0),
    R(1111, 0, 100, 0.1, 1, kNone, kNone, 100.0),
    R(1112, 0, 100, 0.1, 1, kNone, kNone, 0.0),
};
// The same override scheme as kLoop05HotWater, except that 1102 steps in whole degrees here.
constexpr SParamRange kLoop0432HotWater[] = {
    R(1098, 20, 120, 1, 0),
    R(1102, 10, 150, 1, 0, kOff64),
};

// For 1258 the initial 255 equals its below special's value, so the preset passes
// IsParamValueValid even though it lies above the maximum of 20.
constexpr SParamRange kPumps0432[] = {
    I(1252, 0, 180, 0),
    I(1254, 0, 60, 0),
    I(1256, 10, 120, 0, kOff0),
    I(1258, 1, 20, 255, {u"НЕТ", 255}),
    I(1260, 10, 240, 10),
    I(1265, 0, 60, 0),
    I(1267, 1, 60, 1),
    R(1271, 0.1, 2.5, 0.01, 2, kNone, kNone, 0.1),
    R(1273, 0.02, 1.0, 0.01, 2, kNone, kNone, 0.02),
};

// The graph points of types 3 and 7 are whole degrees like their block fields; the range of the
// points follows the one of model type 2, the offset keeps within ±9 degrees.
constexpr SParamRange kGraphs0432[] = {
    R(1219, -9, 9, 1, 0),    R(1205, 10, 150, 1, 0), R(1107, 10, 150, 1, 0), R(1207, 10, 150, 1, 0),
    R(1209, 10, 150, 1, 0),  R(1211, 10, 150, 1, 0), R(1213, 10, 150, 1, 0), R(1215, 10, 150, 1, 0),
    R(1217, 10, 150, 1, 0),  R(1206, 10, 150, 1, 0), R(1119, 10, 150, 1, 0), R(1208, 10, 150, 1, 0),
    R(1210, 10, 150, 1, 0),  R(1212, 10, 150, 1, 0), R(1214, 10, 150, 1, 0), R(1216, 10, 150, 1, 0),
    R(1218, 10, 150, 1, 0),  R(1222, 10, 150, 1, 0), R(1122, 10, 150, 1, 0), R(1223, 10, 150, 1, 0),
    R(1224, 10, 150, 1, 0),  R(1225, 10, 150, 1, 0), R(1226, 10, 150, 1, 0), R(1227, 10, 150, 1, 0),
    R(1228, 10, 150, 1, 0),
};

// Models 1 and 6, "Контур" [361] and "Насосы" [365].
constexpr SParamRange kLoop04[] = {
    R(1097, 0.2, 4.0, 0.1, 1, kNone, kNone, 0.5),
    I(1098, 60, 3600, 600),
    I(1100, 10, 180, 60),
    R(1101, 0.2, 2.0, 0.1, 1, kNone, kNone, 0.5),
    I(1099, 15, 90, 50),
    I(1102, -10, 0, 0),
    I(1103, 10, 70, 0, kOff0),
    I(1104, 20, 120, 0, kOff0),
    R(1105, 10, 70, 1, 0, kOff0, kGraph, 0.0),
    R(1106, 20, 120, 1, 0, kOff0, kGraph, 0.0),
};
// The initial 0 of 1142 and of 1144 is their below special value, not a point inside the range.
constexpr SParamRange kPumps04[] = {
    R(1138, 0.1, 60, 0.1, 1, kNone, kNone, 1.0),
    I(1142, 60, 3600, 0, kOff0),
    I(1144, 1, 24, 1, kOff0),
};

// Models 1 and 6, "Графики" [421]: the supply temperatures of both graphs within the span of the
// loop's upper thresholds; hundredths in the block, whole degrees on the page.
constexpr SParamRange kGraphPoint04 = R(0, 10, 120, 1, 0);

// Stepping up from 23 reaches 24. IsParamValueValid accepts 24 only through the above special, and
// 24 is also the initial value.
constexpr SParamRange kWeekHour = R(0, 0, 23, 1, 0, kNone, {u"==", 24}, 24.0);

// Linear scan that returns the first match, or nullptr for an absent control or an empty table.
// Because control is stored as uint16_t, a negative control never matches.
const SParamRange* Find(std::span<const SParamRange> table, int control)
{
    for (const SParamRange& r : table) {
        if (r.control == control)
            return &r;
    }
    return nullptr;
}

// Only kind 2 consults the hot-water table, and controls missing from it fall back to the main
// table. Any other kind, including the default 1, uses the main table directly.
const SParamRange* FindWithKind(std::span<const SParamRange> table, std::span<const SParamRange> hotWater,
                                int control, int systemKind)
{
    if (systemKind == 2) {
        if (const SParamRange* r = Find(hotWater, control))
            return r;
    }
    return Find(table, control);
}

// False when the model has no loop-group layout. Otherwise true only if some field of that layout
// is on the graphs page with this control.
bool IsLoopGraphPoint(int type_dev, int control)
{
    const SLoopGroupLayout* layout = GetLoopGroupLayout(type_dev, LOOP_GROUP_CONT);
    return layout && std::any_of(layout->fields.begin(), layout->fields.end(), [control](const SSysField& f) {
               return f.page == SYS_PAGE_GRAPHS && f.control == control;
           });
}

// System kind plays no part here. Every accepted graph control gets the single shared
// kGraphPoint04, whose control member is 0, so callers cannot read the control back from that
// range.
const SParamRange* SingleLoopRange(int type_dev, EParamPage page, int control)
{
    switch (page) {
    case PARAM_PAGE_LOOP:
        return Find(kLoop04, control);
    case PARAM_PAGE_PUMPS:
        return Find(kPumps04, control);
    case PARAM_PAGE_GRAPHS:
        return IsLoopGraphPoint(type_dev, control) ? &kGraphPoint04 : nullptr;
    default:
        return nullptr;
    }
}

// Only the loop page depends on the system kind. The pumps and graphs pages pick a table by model
// alone, and every model other than type 2 shares the 0432 tables.
const SParamRange* SystemRange(int type_dev, EParamPage page, int control, int systemKind)
{
    const bool type2 = type_dev == DEV_RZK05M_03;
    switch (page) {
    case PARAM_PAGE_LOOP:
        return type2 ? FindWithKind(kLoop05, kLoop05HotWater, control, systemKind)
                     : FindWithKind(kLoop0432, kLoop0432HotWater, control, systemKind);
    case PARAM_PAGE_PUMPS:
        // The arrays differ in length, so they are distinct types. Wrapping one in a span gives
        // both branches of the conditional a common type.
        return Find(type2 ? std::span<const SParamRange>(kPumps05) : kPumps0432, control);
    case PARAM_PAGE_GRAPHS:
        return Find(type2 ? std::span<const SParamRange>(kGraphs05) : kGraphs0432, control);
    default:
        return nullptr;
    }
}

}  // namespace

// The order matters. The sensor page skips both the single-loop path and the system-field check,
// and single-loop models skip the field check.
const SParamRange* GetParamRange(int type_dev, EParamPage page, int control, int systemKind)
{
    if (page == PARAM_PAGE_SENSORS)
        return GetSensParamRange(type_dev, control);
    if (IsSingleLoopModel(type_dev))
        return SingleLoopRange(type_dev, page, control);
    // Only controls that are numeric fields of the model's system block have a range here.
    const SSysField* field = FindSysField(type_dev, static_cast<ESysPage>(page), control);
    // A control that is missing from the system block, or is a list or check field, gets nullptr
    // even if a table lists it.
    if (!field || field->kind != SF_NUMBER)
        return nullptr;
    return SystemRange(type_dev, page, control, systemKind);
}

const SParamRange& GetWeekHourRange()
{
    return kWeekHour;
}

// Specials are tested before the range because they lie outside it. Both NaN and special matches
// use exact comparison.
bool IsParamValueValid(const SParamRange& range, double value)
{
    if (std::isnan(value))
        return false;
    if (range.below.text && value == range.below.value)
        return true;
    if (range.above.text && value == range.above.value)
        return true;
    // A typed 2.5 may arrive as 2.5000000001; a hair beyond a limit is the limit.
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(range.max));
    // The tolerance is 1e-9 times |max|, with a floor of 1e-9. For max 2.5 it is 2.5e-9, so
    // 2.5000000001 passes, and for max 150 it is 1.5e-7. The same tolerance also widens the
    // minimum.
    return value >= range.min - tolerance && value <= range.max + tolerance;
}

// Non-numeric fields, and numeric fields without a range, fall back to FormatFieldCode.
QString FormatPageFieldCode(int type_dev, const SSysField& field, int32_t code, int systemKind)
{
    const SParamRange* range =
        field.kind == SF_NUMBER ? GetParamRange(type_dev, static_cast<EParamPage>(field.page), field.control, systemKind)
                                : nullptr;
    if (!range)
        return FormatFieldCode(field, code);
    // The code is cast before dividing so fractions survive. For example, code 7550 with scale 100
    // gives 75.5.
    const double shown = static_cast<double>(code) / field.scale;
    // Below is checked before above, each by exact equality. With scale 100, code -6400 gives -64
    // and shows the kOff64 text.
    for (const SParamSpecial& special : {range->below, range->above}) {
        if (special.text && shown == special.value)
            return QString::fromUtf16(special.text);
    }
    // Decimals come from the range, so 75.5 with 2 decimals shows "75.50".
    return QString::number(shown, 'f', range->decimals);
}
