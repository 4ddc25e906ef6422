// Which field values a settings write refuses: those the parameter pages would not take.
#include "operations/paramcheck.h"
#include "operations/paramgroupfields.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "device/wireconv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each case is one field written into a group block. type is the model type, offset is the field's
// byte offset in the group, ok says no fault is expected at that offset, and an empty allowed
// means no fault.
struct SCheckCase
{
    const char* what;
    int type;
    EParamGroup group;
    int offset;
    int bits;      // 8 or 16
    int value;
    int kind;      // system kind of the block last read (two-system groups)
    bool ok;
    const char* allowed;  // the allowed text of the fault, when there is one
};

// Cases pair a value at a limit with one just past it. For example, the pump delay at offset 10 is
// in tenths, so 600 (60.0 s) passes and 601 fails with "0.1..60.0". A correction of -99 stored as
// uint8_t is 157, read back as signed tenths, -9.9.
const SCheckCase kCases[] = {
    {"loop mode within its list", 1, PARAM_GROUP_CONT, 3, 8, 3, 0, true, ""},
    {"loop mode past its list", 1, PARAM_GROUP_CONT, 3, 8, 4, 0, false, "0 \"СТОП\", 1 \"АВТО\", 2 \"НОРМ\", 3 \"НИЖЕ\""},
    {"limitation threshold on the graph", 1, PARAM_GROUP_CONT, 24, 16, 19200, 0, true, ""},
    {"limitation threshold off", 1, PARAM_GROUP_CONT, 24, 16, 0, 0, true, ""},
    {"limitation threshold below its range", 1, PARAM_GROUP_CONT, 24, 16, 500, 0, false,
     "10..70 or 0 (ВЫКЛ) or 192 (ГРАФ)"},
    {"pump delay in tenths", 6, PARAM_GROUP_PUMP, 10, 16, 600, 0, true, ""},
    {"pump delay past 60 s", 6, PARAM_GROUP_PUMP, 10, 16, 601, 0, false, "0.1..60.0"},
    {"check box set", 1, PARAM_GROUP_PUMP, 9, 8, 1, 0, true, ""},
    {"check box of another value", 1, PARAM_GROUP_PUMP, 9, 8, 2, 0, false, "0 or 1"},
    {"switching hour 23", 1, PARAM_GROUP_WEEK, 54, 8, 23, 0, true, ""},
    {"no switching", 6, PARAM_GROUP_WEEK, 0, 8, 24, 0, true, ""},
    {"switching hour 25", 1, PARAM_GROUP_WEEK, 54, 8, 25, 0, false, "0..23 or 24 (==)"},
    {"model type 2 reads hour 30 as no switching", 2, PARAM_GROUP_SYS_A, 72, 8, 30, 1, true, ""},
    {"model type 3 has no such reading", 3, PARAM_GROUP_SYS_A, 132, 8, 25, 1, false, "0..23 or 24 (==)"},
    // The lowering of the set point is a negative offset while heating, a set point for hot water.
    {"lowering while heating", 2, PARAM_GROUP_SYS_A, 18, 16, -500, 1, true, ""},
    {"the same number for hot water", 2, PARAM_GROUP_SYS_B, 18, 16, -500, 2, false, "10.00..150.00 or -64.00 (ВЫКЛ)"},
    {"emergency sensor 6", 3, PARAM_GROUP_SYS_A, 32, 16, 6, 1, true, ""},
    {"emergency sensor 0", 3, PARAM_GROUP_SYS_A, 32, 16, 0, 1, false,
     "1 \"1\", 2 \"2\", 3 \"3\", 4 \"4\", 5 \"5\", 6 \"6\""},
    {"model type 2 shows sensor 0 as the first", 2, PARAM_GROUP_SYS_A, 20, 16, 0, 1, true, ""},
    {"model 6 correction -9.9", 6, PARAM_GROUP_SENS, 1, 8, static_cast<uint8_t>(-99), 0, true, ""},
    {"model 6 correction -10.0", 6, PARAM_GROUP_SENS, 1, 8, static_cast<uint8_t>(-100), 0, false, "-9.9..9.9"},
    {"pressure transducer past its list", 2, PARAM_GROUP_SENS, 9, 8, 8, 0, false,
     "0 \"Нет\", 1 \"0,16 МПа\", 2 \"0,25 МПа\", 3 \"0,40 МПа\", 4 \"0,60 МПа\", 5 \"1,0 МПа\", 6 \"1,6 МПа\", 7 \"2,5 МПа\""},
    {"output threshold of model type 5", 5, PARAM_GROUP_SYS_B, 94, 16, 1001, 1, false, "0.0..100.0"},
};

TEST(ParamCheck, FieldsOutsideTheirPagesRangesAndListsAreFound)
{
    for (const SCheckCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The block takes the model's own size for the group, and the assert fails if the model
        // has no such group.
        QByteArray lastRead(static_cast<int>(GetParamGroupSize(c.type, c.group)), '\0');
        ASSERT_FALSE(lastRead.isEmpty());
        // In two-system groups the kind byte of the block last read selects the meaning of fields,
        // such as heating offset against hot-water set point at offset 18.
        if (c.group == PARAM_GROUP_SYS_A || c.group == PARAM_GROUP_SYS_B)
            lastRead[SYSTEM_OFF_KIND] = static_cast<char>(c.kind);
        // The block starts as a copy of the last read, so only the tested field differs.
        QByteArray block = lastRead;
        // Multi-byte fields are stored in host order through PutHostU16.
        auto* at = reinterpret_cast<uint8_t*>(block.data()) + c.offset;
        if (c.bits == 16)
            PutHostU16(at, static_cast<uint16_t>(c.value));
        else
            *at = static_cast<uint8_t>(c.value);
        const auto faults = CheckParamGroupFields(c.type, c.group, block, lastRead);
        // The rest of the block is zeros, which other fields may refuse too, so only the fault at
        // the tested offset counts.
        const auto fault = std::find_if(faults.begin(), faults.end(),
                                        [&](const SParamFieldFault& f) { return f.offset == c.offset; });
        // ok means no fault was found at that offset.
        EXPECT_EQ(fault == faults.end(), c.ok);
        if (fault != faults.end()) {
            EXPECT_EQ(fault->allowed, QString::fromUtf8(c.allowed));
            EXPECT_EQ(fault->group, c.group);
            EXPECT_FALSE(fault->label.isEmpty());
        }
    }
}

TEST(ParamCheck, LabelsRawValuesAndWeekPlaces)
{
    // The kind of the block last read names the field, not the kind the block claims.
    QByteArray read(140, '\0');
    // The last read says kind 2 while the block says kind 1. Because -500 at offset 18 is refused,
    // as for hot water, the kind is taken from the last read.
    read[SYSTEM_OFF_KIND] = 2;
    QByteArray block = read;
    block[SYSTEM_OFF_KIND] = 1;
    PutHostU16(reinterpret_cast<uint8_t*>(block.data()) + 18, static_cast<uint16_t>(-500));
    auto faults = CheckParamGroupFields(2, PARAM_GROUP_SYS_A, block, read);
    auto f = std::find_if(faults.begin(), faults.end(), [](const SParamFieldFault& x) { return x.offset == 18; });
    ASSERT_NE(f, faults.end());
    EXPECT_EQ(f->label, QStringLiteral("Задающая температура"));
    EXPECT_EQ(f->page, QStringLiteral("Контур"));
    EXPECT_EQ(f->code, -500);
    // 65036 is -500 as uint16_t (65536 - 500), and the shown value divides by 100, giving -5.00.
    EXPECT_EQ(f->raw, 65036u);
    EXPECT_EQ(f->shown, QStringLiteral("-5.00"));

    QByteArray week(64, '\0');
    // Each week point is two bytes, so point (6, 1, 1) sits at byte 54. The value 40 is past the
    // 0..24 range.
    week[2 * WeekPointIndex(6, 1, 1)] = 40;
    // A weekly group needs no last-read block, so an empty one is passed.
    faults = CheckParamGroupFields(1, PARAM_GROUP_WEEK, week, {});
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].label, QStringLiteral("ВС Ниже 2"));
    EXPECT_EQ(faults[0].page, QStringLiteral("Недельная программа"));
    EXPECT_EQ(faults[0].offset, 54);

    // A block of the wrong size, or a group the model lacks, has nothing to check.
    EXPECT_TRUE(CheckParamGroupFields(1, PARAM_GROUP_CONT, QByteArray(70, '\x7f'), {}).empty());
    EXPECT_TRUE(CheckParamGroupFields(3, PARAM_GROUP_CONT, QByteArray(72, '\x7f'), {}).empty());
}

TEST(ParamCheck, WeekSwitchLabelsFollowThePagesColumns)
{
    // The arguments are day, switch number from 0, and column, where 0 is Норма and 1 is Ниже.
    EXPECT_EQ(GetWeekSwitchLabel(WeekPointIndex(0, 0, 0)), QStringLiteral("ПН Норма 1"));
    EXPECT_EQ(GetWeekSwitchLabel(WeekPointIndex(0, 0, 1)), QStringLiteral("ПН Ниже 1"));
    EXPECT_EQ(GetWeekSwitchLabel(WeekPointIndex(2, 1, 0)), QStringLiteral("СР Норма 2"));
    EXPECT_EQ(GetWeekSwitchLabel(WeekPointIndex(6, 1, 1)), QStringLiteral("ВС Ниже 2"));
    // WEEK_POINT_COUNT is one past the last point and has no label.
    EXPECT_TRUE(GetWeekSwitchLabel(WEEK_POINT_COUNT).isEmpty());
}

}  // namespace
