/*
 * Checks how device replies are decoded and how parameter writes are built. It covers the fault
 * word and clock of a current-values record, turning raw archive slots into a block or an error
 * outcome, the groups and sizes of each model, and which edited groups are marked for writing and
 * in what byte form. Slot and GroupsOf build inputs with known bytes, so each expectation traces
 * to single offsets.
 */
#include "operations/paramgroupfields.h"
#include "operations/paramgroups.h"
#include "operations/readresults.h"
#include "qstringprint.h"

#include "device/rzkcurdata.h"
#include "device/rzktime.h"
#include "device/systemblock.h"
#include "device/wireconv.h"

#include <gtest/gtest.h>

namespace {

// Builds one 34-byte slot: two fixed leading bytes, then a 32-byte record with the packed time and
// date as host-order words at its start and the check byte at its end. Every other byte is fill,
// and minutes and seconds are zero.
QByteArray Slot(unsigned year, unsigned month, unsigned day, unsigned hour, uint8_t fill, uint8_t check = 0)
{
    QByteArray slot(34, static_cast<char>(fill));
    slot[0] = 33;
    slot[1] = 6;
    const _DATE_TIME_RZK t = _DATE_TIME_RZK::Pack(year, month, day, hour, 0, 0);
    auto* rec = reinterpret_cast<uint8_t*>(slot.data()) + 2;
    PutHostU16(rec, t.time);
    PutHostU16(rec + 2, t.date);
    rec[31] = check;
    return slot;
}

TEST(ReadResults, CurrentValuesFaultWordAndDeviceClock)
{
    // An all-zero record is not faulty, and setting only byte 15 makes it faulty. So the fault
    // test reads the word at offset 14 for all four listed models.
    for (int type : {1, 2, 5, 6}) {
        QByteArray rec(static_cast<int>(GetCurDataSize(type)), '\0');
        EXPECT_FALSE(IsCurValFaulty(type, rec)) << type;
        rec[15] = 0x01;  // high byte of the word at 14
        EXPECT_TRUE(IsCurValFaulty(type, rec)) << type;
    }
    // Unknown models 0 and 9 are never faulty, even when every byte is set.
    QByteArray unknown(64, '\x7f');
    EXPECT_FALSE(IsCurValFaulty(0, unknown));
    EXPECT_FALSE(IsCurValFaulty(9, unknown));

    QByteArray rec(32, '\0');
    // The clock sits at offsets 2 to 7 as seconds, minutes, hours, day, month and a two-digit
    // year.
    const uint8_t clock[6] = {5, 4, 3, 2, 1, 26};  // 2026-01-02 03:04:05
    std::memcpy(rec.data() + 2, clock, 6);
    EXPECT_EQ(CurValDeviceTime(rec), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).toSecsSinceEpoch());
    // An impossible month makes the decoded time 0 rather than an invalid date.
    rec[6] = 13;  // month 13
    EXPECT_EQ(CurValDeviceTime(rec), 0);
}

TEST(ReadResults, ArchiveSlotsBecomeABlockOrAMessage)
{
    EXPECT_EQ(BuildArchReadResult(3, QByteArray(), 0).outcome, EArchReadOutcome::NoData);
    EXPECT_EQ(BuildArchReadResult(0, Slot(2026, 3, 1, 10, 1), 1).outcome, EArchReadOutcome::UnknownModel);

    // The block keeps the slots in reply order, so item 0 carries the 10:00 stamp. The block kind
    // depends on the model: 4 for model 2, 3 for model 1 and 5 for model 7.
    const QByteArray two = Slot(2026, 3, 1, 10, 1) + Slot(2026, 3, 1, 9, 2);
    const SArchReadResult ok = BuildArchReadResult(2, two, 2);
    ASSERT_EQ(ok.outcome, EArchReadOutcome::Block);
    EXPECT_EQ(ok.block.GetCount(), 2u);
    EXPECT_EQ(ok.block.GetKind(), 4);
    EXPECT_EQ(ok.block.GetItems()[0].GetTimeStamp().ArchText(), QStringLiteral("2026-03-01 10:00:00"));
    EXPECT_EQ(BuildArchReadResult(1, two, 2).block.GetKind(), 3);
    EXPECT_EQ(BuildArchReadResult(7, two, 2).block.GetKind(), 5);

    // Fewer than 34 bytes per reported record.
    const SArchReadResult shortRead = BuildArchReadResult(2, two.left(67), 2);
    // 67 bytes are one short of 2 × 34, so the whole read fails with the format message instead of
    // keeping the one complete record.
    EXPECT_EQ(shortRead.outcome, EArchReadOutcome::Failed);
    EXPECT_EQ(shortRead.errorText, QStringLiteral("Данные имеют ошибочный формат."));

    // A record with a bad check byte is dropped; a block left empty says so.
    const SArchReadResult dropped = BuildArchReadResult(2, Slot(2026, 3, 1, 10, 1) + Slot(2026, 3, 1, 9, 2, 0x55), 2);
    // Only the slot with check byte 0x55 is dropped; the one with check 0 is kept.
    ASSERT_EQ(dropped.outcome, EArchReadOutcome::Block);
    EXPECT_EQ(dropped.block.GetCount(), 1u);
    const SArchReadResult none = BuildArchReadResult(2, Slot(2026, 3, 1, 9, 2, 0x55), 1);
    // When every record is dropped, the outcome is Failed with the not-initialised text, not an
    // empty block.
    EXPECT_EQ(none.outcome, EArchReadOutcome::Failed);
    EXPECT_EQ(none.errorText, QStringLiteral("Доступ к данным невозможен, т.к. они не были инициализированы..."));
}

// Gives the set every group of the model, each sized by GetParamGroupSize and filled with one byte
// value.
SParamGroupSet GroupsOf(int type, char fill)
{
    SParamGroupSet s;
    s.type_dev = type;
    for (EParamGroup g : GetParamGroupsOfModel(type))
        s.groups[g] = QByteArray(static_cast<int>(GetParamGroupSize(type, g)), fill);
    return s;
}

TEST(ParamGroups, FamiliesAndSizes)
{
    EXPECT_EQ(GetParamGroupsOfModel(1),
              (std::vector<EParamGroup>{PARAM_GROUP_SENS, PARAM_GROUP_CONT, PARAM_GROUP_PUMP, PARAM_GROUP_WEEK}));
    EXPECT_EQ(GetParamGroupsOfModel(4), (std::vector<EParamGroup>{PARAM_GROUP_SENS, PARAM_GROUP_SYS_A, PARAM_GROUP_SYS_B}));
    EXPECT_TRUE(GetParamGroupsOfModel(0).empty());
    const struct
    {
        int type;
        unsigned sens, sys;
    } sizes[] = {{2, 28, 140}, {3, 28, 188}, {4, 28, 188}, {5, 30, 188}, {7, 28, 188}};
    for (const auto& s : sizes) {
        EXPECT_EQ(GetParamGroupSize(s.type, PARAM_GROUP_SENS), s.sens) << s.type;
        EXPECT_EQ(GetParamGroupSize(s.type, PARAM_GROUP_SYS_B), s.sys) << s.type;
        EXPECT_EQ(GetParamGroupSize(s.type, PARAM_GROUP_PUMP), 0u) << s.type;
    }
    EXPECT_EQ(GetParamGroupSize(1, PARAM_GROUP_SENS), 16u);
    EXPECT_EQ(GetParamGroupSize(6, PARAM_GROUP_SENS), 40u);
    EXPECT_EQ(GetParamGroupSize(6, PARAM_GROUP_CONT), 72u);
    EXPECT_EQ(GetParamGroupSize(1, PARAM_GROUP_PUMP), 32u);
    EXPECT_EQ(GetParamGroupSize(1, PARAM_GROUP_WEEK), 64u);
    // Each key maps back to its group, and an unknown key maps to PARAM_GROUP_COUNT, one past the
    // last group.
    for (int g = 0; g < PARAM_GROUP_COUNT; ++g)
        EXPECT_EQ(ParamGroupFromKey(GetParamGroupKey(static_cast<EParamGroup>(g))), g);
    EXPECT_EQ(ParamGroupFromKey(QStringLiteral("nope")), PARAM_GROUP_COUNT);
}

TEST(ParamGroups, OnlyChangedGroupsAreMarkedInTheFormTheyAreSent)
{
    // Nothing changed: nothing to write.
    const SParamGroupSet read3 = GroupsOf(3, 0);
    EXPECT_FALSE(BuildParamWriteSet(read3, read3).AnyMarked());

    // Model 1: a changed time of writing is no change; the sensor setting is.
    SParamGroupSet read1 = GroupsOf(1, 0x11);
    SParamGroupSet edit1 = read1;
    edit1.groups[PARAM_GROUP_SENS][8] = 0x22;  // time of writing
    EXPECT_FALSE(BuildParamWriteSet(edit1, read1).AnyMarked());
    edit1.groups[PARAM_GROUP_SENS][1] = 0x01;
    const SParamGroupSet w1 = BuildParamWriteSet(edit1, read1);
    EXPECT_TRUE(w1.marks[PARAM_GROUP_SENS]);
    EXPECT_FALSE(w1.marks[PARAM_GROUP_CONT] || w1.marks[PARAM_GROUP_PUMP] || w1.marks[PARAM_GROUP_WEEK]);
    // The sent group is not the edited bytes: every byte except byte 1 goes out as zero, although
    // read and edit hold 0x11 there.
    QByteArray sens(16, '\0');
    sens[1] = 0x01;
    EXPECT_EQ(w1.groups[PARAM_GROUP_SENS], sens);

    // Pumps keep their settings only; the check box at byte 9 goes out as 1 when set.
    SParamGroupSet edit1p = read1;
    edit1p.groups[PARAM_GROUP_PUMP][3] = 0x02;
    const SParamGroupSet w1p = BuildParamWriteSet(edit1p, read1);
    ASSERT_TRUE(w1p.marks[PARAM_GROUP_PUMP]);
    const QByteArray& pumps = w1p.groups[PARAM_GROUP_PUMP];
    for (int off = 0; off < 32; ++off) {
        // Byte 9 holds the 0x11 fill, so it goes out as 1; bytes outside the kept set go out as 0.
        const bool kept = off == 1 || off == 3 || off == 5 || off == 7 || (off >= 10 && off < 16);
        const auto edited = static_cast<uint8_t>(edit1p.groups[PARAM_GROUP_PUMP][off]);
        const uint8_t expected = kept ? edited : off == 9 ? (edited != 0 ? 1 : 0) : 0;
        EXPECT_EQ(static_cast<uint8_t>(pumps[off]), expected) << off;
    }
}

TEST(ParamGroups, ChangingSystemBMarksSystemBOnly)
{
    // For each model with a system-B group, the edit decodes the read block into field values,
    // sets the model's first field to 1.0 and encodes the block again.
    for (int type : {2, 3, 4, 5, 7}) {
        SParamGroupSet read = GroupsOf(type, 0);
        CSysFieldValues values;
        ASSERT_TRUE(FillSystemFields(type, read.groups[PARAM_GROUP_SYS_B], values)) << type;
        const SSysField& field = GetSysFields(type).front();
        values.Set(field.page, field.control, 1.0);
        SParamGroupSet edit = read;
        edit.groups[PARAM_GROUP_SYS_B] = BuildSystemBlock(type, values);
        const SParamGroupSet w = BuildParamWriteSet(edit, read);
        EXPECT_TRUE(w.marks[PARAM_GROUP_SYS_B]) << type;
        EXPECT_FALSE(w.marks[PARAM_GROUP_SYS_A]) << type;
        EXPECT_FALSE(w.marks[PARAM_GROUP_SENS]) << type;
        // System-B goes out exactly as built, unlike model 1's sensor and pump groups.
        EXPECT_EQ(w.groups[PARAM_GROUP_SYS_B], edit.groups[PARAM_GROUP_SYS_B]) << type;
    }
}

}  // namespace
