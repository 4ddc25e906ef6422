/*
 * Tests the parameter range table that GetParamRange looks up by model type, page, control id and
 * an optional kind, together with IsParamValueValid and the weekly hour range. One broad test
 * walks every system field of the two-system models and checks each numeric field's range against
 * its 16-bit storage and scale. The remaining tests pin exact limits, special values and initial
 * values for chosen controls. A null result means "no range", and it is expected for lists, check
 * boxes, unknown ids, unknown models and controls not present on a model's page.
 */
#include "device/paramranges.h"
#include "device/systemblock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Model types walked by the field-wide test; types 1 and 6 are checked separately in the
// single-loop test.
const int kTwoSystemModels[] = {2, 3, 4, 5, 7};

TEST(ParamRanges, EveryNumericSystemFieldHasARangeThatItsFieldCanHold)
{
    for (int t : kTwoSystemModels) {
        for (int kind : {1, 2}) {
            // Each field is checked under both kinds, because one control can have a different
            // range per kind, as the hot-water test shows.
            for (const SSysField& f : GetSysFields(t)) {
                const SParamRange* r = GetParamRange(t, static_cast<EParamPage>(f.page), f.control, kind);
                // Only SF_NUMBER fields may have a range, and every other field kind must get null
                // under both kinds.
                if (f.kind != SF_NUMBER) {
                    EXPECT_EQ(r, nullptr) << t << " control " << f.control;
                    continue;
                }
                ASSERT_NE(r, nullptr) << t << " control " << f.control;
                EXPECT_LT(r->min, r->max);
                EXPECT_GT(r->step, 0);
                // Every value the control can take is storable in the 16-bit field.
                for (double v : {r->min, r->max, r->below.value, r->above.value}) {
                    // The stored integer is the shown value times the field's scale, so a max of
                    // 150 at a scale of 100 would store 15000, which lies inside -32768..32767.
                    const double stored = v * f.scale;
                    EXPECT_GE(stored, -32768) << t << " control " << f.control;
                    EXPECT_LE(stored, 32767) << t << " control " << f.control;
                }
                // The step is a whole number of stored units.
                const double units = r->step * f.scale;
                // A step of 0.5 at scale 10 gives 5 whole units and passes. At scale 1 it gives
                // 0.5 and fails the first check, and a step that rounds to 0 units fails the
                // second.
                EXPECT_NEAR(units, std::round(units), 1e-9) << t << " control " << f.control;
                EXPECT_GE(std::round(units), 1) << t << " control " << f.control;
                if (r->initial) {
                    EXPECT_TRUE(IsParamValueValid(*r, *r->initial)) << t << " control " << f.control;
                }
                for (const SParamSpecial& s : {r->below, r->above}) {
                    if (s.text) {
                        // A special value that has text must lie strictly outside [min, max], so
                        // it can never coincide with an ordinary setting.
                        EXPECT_TRUE(s.value < r->min || s.value > r->max) << t << " control " << f.control;
                    }
                }
            }
        }
    }
}

TEST(ParamRanges, LimitationThresholdOfType2StepsToOffAndGraph)
{
    const SParamRange* r = GetParamRange(2, PARAM_PAGE_LOOP, 1105);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->min, 10);
    EXPECT_EQ(r->max, 150);
    EXPECT_EQ(r->decimals, 2);
    // Both specials carry fixed stored values, 0 below and 192 above, outside 10..150 as the
    // field-wide test requires.
    ASSERT_NE(r->below.text, nullptr);
    EXPECT_EQ(QString::fromUtf16(r->below.text), QString::fromUtf16(u"ВЫКЛ"));
    EXPECT_EQ(r->below.value, 0);
    ASSERT_NE(r->above.text, nullptr);
    EXPECT_EQ(QString::fromUtf16(r->above.text), QString::fromUtf16(u"ГРАФ"));
    EXPECT_EQ(r->above.value, 192);
}

TEST(ParamRanges, HotWaterSystemsChangePeriodAndSetPoint)
{
    struct Case
    {
        int type_dev;
        int control;
        int kind;
        double min;
        double max;
        double off;  // special value below, NAN for none
    };
    // The same control changes with kind: 1098 on type 3 is 1..60 for kind 1 but 20..120 for kind
    // 2, and 1102 gains a below special of -64 only for kind 2.
    const Case cases[] = {
        {3, 1098, 1, 1, 60, NAN},   {3, 1098, 2, 20, 120, NAN}, {3, 1102, 1, -10, 0, NAN},
        {3, 1102, 2, 10, 150, -64}, {2, 1098, 2, 20, 120, NAN}, {2, 1102, 2, 10, 150, -64},
        {5, 1100, 2, 20, 240, NAN}, {2, 1100, 2, 20, 180, NAN},
    };
    for (const Case& c : cases) {
        const SParamRange* r = GetParamRange(c.type_dev, PARAM_PAGE_LOOP, c.control, c.kind);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->min, c.min) << c.type_dev << ' ' << c.control << ' ' << c.kind;
        EXPECT_EQ(r->max, c.max) << c.type_dev << ' ' << c.control << ' ' << c.kind;
        // A NAN in off requires the range to have no below text; otherwise the text must exist and
        // its value must match.
        EXPECT_EQ(r->below.text != nullptr, !std::isnan(c.off));
        if (r->below.text) {
            EXPECT_EQ(r->below.value, c.off);
        }
    }
}

TEST(ParamRanges, ControlsAreLookedUpOnTheirModelsPages)
{
    // Pressure thresholds exist on types 4 and 5 only; the analogue output on type 5 only.
    EXPECT_EQ(GetParamRange(3, PARAM_PAGE_LOOP, 1108), nullptr);
    EXPECT_NE(GetParamRange(4, PARAM_PAGE_LOOP, 1108), nullptr);
    EXPECT_EQ(GetParamRange(4, PARAM_PAGE_LOOP, 1111), nullptr);
    ASSERT_NE(GetParamRange(5, PARAM_PAGE_LOOP, 1111), nullptr);
    EXPECT_EQ(*GetParamRange(5, PARAM_PAGE_LOOP, 1111)->initial, 100);
    // 1252 is a check box on the graphs page and a time on the pumps page.
    EXPECT_EQ(GetParamRange(3, PARAM_PAGE_GRAPHS, 1252), nullptr);
    ASSERT_NE(GetParamRange(3, PARAM_PAGE_PUMPS, 1252), nullptr);
    EXPECT_EQ(GetParamRange(3, PARAM_PAGE_PUMPS, 1252)->max, 180);
    // Lists have no range.
    EXPECT_EQ(GetParamRange(2, PARAM_PAGE_LOOP, 1096), nullptr);
    // Unknown control ids and model type 0 also give null.
    EXPECT_EQ(GetParamRange(2, PARAM_PAGE_LOOP, 9999), nullptr);
    EXPECT_EQ(GetParamRange(0, PARAM_PAGE_LOOP, 1097), nullptr);
    // "Ограничение количества перезапусков": "НЕТ" is 255.
    const SParamRange* restarts = GetParamRange(7, PARAM_PAGE_PUMPS, 1258);
    ASSERT_NE(restarts, nullptr);
    EXPECT_EQ(QString::fromUtf16(restarts->below.text), QString::fromUtf16(u"НЕТ"));
    EXPECT_EQ(*restarts->initial, 255);
    // Sensor corrections of type 2.
    ASSERT_NE(GetParamRange(2, PARAM_PAGE_SENSORS, 1203), nullptr);
    EXPECT_EQ(GetParamRange(2, PARAM_PAGE_SENSORS, 1203)->decimals, 2);
}

TEST(ParamRanges, SingleLoopPages)
{
    struct Case
    {
        EParamPage page;
        int control;
        double min;
        double max;
        double initial;
    };
    const Case cases[] = {
        {PARAM_PAGE_LOOP, 1097, 0.2, 4.0, 0.5}, {PARAM_PAGE_LOOP, 1098, 60, 3600, 600},
        {PARAM_PAGE_LOOP, 1100, 10, 180, 60},   {PARAM_PAGE_LOOP, 1101, 0.2, 2.0, 0.5},
        {PARAM_PAGE_LOOP, 1099, 15, 90, 50},    {PARAM_PAGE_LOOP, 1106, 20, 120, 0},
        {PARAM_PAGE_PUMPS, 1138, 0.1, 60, 1.0}, {PARAM_PAGE_PUMPS, 1142, 60, 3600, 0},
        {PARAM_PAGE_PUMPS, 1144, 1, 24, 1},
    };
    // Types 1 and 6 must give identical ranges for every listed control.
    for (int t : {1, 6}) {
        for (const Case& c : cases) {
            const SParamRange* r = GetParamRange(t, c.page, c.control);
            ASSERT_NE(r, nullptr) << t << ' ' << c.control;
            EXPECT_EQ(r->min, c.min) << c.control;
            EXPECT_EQ(r->max, c.max) << c.control;
            ASSERT_TRUE(r->initial.has_value()) << c.control;
            EXPECT_EQ(*r->initial, c.initial) << c.control;
            // For rows 1106 and 1142 the initial value 0 is below min, so the validity check has
            // to accept it outside [min, max].
            EXPECT_TRUE(IsParamValueValid(*r, *r->initial)) << c.control;
        }
    }
    EXPECT_EQ(GetParamRange(1, PARAM_PAGE_LOOP, 1107), nullptr);
}

TEST(ParamRanges, Validity)
{
    // Bounds are inclusive and compared without tolerance: 2.5 passes but 2.501 fails, 0.001
    // passes but -0.001 fails, and NaN is rejected.
    const SParamRange* r = GetParamRange(2, PARAM_PAGE_LOOP, 1224);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(IsParamValueValid(*r, 0.001));
    EXPECT_TRUE(IsParamValueValid(*r, 2.5));
    EXPECT_TRUE(IsParamValueValid(*r, 0));  // "ВЫКЛ"
    EXPECT_FALSE(IsParamValueValid(*r, 2.501));
    EXPECT_FALSE(IsParamValueValid(*r, -0.001));
    EXPECT_FALSE(IsParamValueValid(*r, NAN));
    // 24 is accepted while 25 is not; 24 is also the initial value, and the above special is shown
    // as "==".
    const SParamRange& week = GetWeekHourRange();
    EXPECT_TRUE(IsParamValueValid(week, 23));
    EXPECT_TRUE(IsParamValueValid(week, 24));
    EXPECT_FALSE(IsParamValueValid(week, 25));
    EXPECT_EQ(QString::fromUtf16(week.above.text), QStringLiteral("=="));
    EXPECT_EQ(*week.initial, 24);
}

}  // namespace
