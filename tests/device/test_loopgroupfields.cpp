#include "device/loopgroupfields.h"
#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"

#include <gtest/gtest.h>

#include <random>

namespace {

template <typename R>
bool Differ(const QByteArray& a, const QByteArray& b)
{
    R ra;
    R rb;
    EXPECT_TRUE(ra.FromHost(a));
    EXPECT_TRUE(rb.FromHost(b));
    return ParamDiffers(ra, rb);
}

bool GroupsDiffer(ELoopGroup group, const QByteArray& a, const QByteArray& b)
{
    switch (group) {
    case LOOP_GROUP_CONT:
        return Differ<_CONT_RZK04>(a, b);
    case LOOP_GROUP_PUMP:
        return Differ<_PUMP_RZK04>(a, b);
    case LOOP_GROUP_SENS:
        return Differ<_SENS_RZK04>(a, b);
    }
    return true;
}

// A block of noise in which list and check fields hold codes a page can show.
QByteArray NoisyBlock(const SLoopGroupLayout& layout, std::mt19937& rng)
{
    QByteArray b(layout.size, '\0');
    for (auto& byte : b)
        byte = static_cast<char>(rng());
    for (const SSysField& f : layout.fields) {
        if (f.kind == SF_CHECK)
            b[f.offset] = static_cast<char>(rng() & 1);
        else if (f.kind == SF_LIST)
            b[f.offset] = static_cast<char>(rng() % f.choices.size());
    }
    return b;
}

QByteArray WithU16(QByteArray b, int offset, uint16_t v)
{
    PutHostU16(reinterpret_cast<uint8_t*>(b.data()) + offset, v);
    return b;
}

const ELoopGroup kGroups[] = {LOOP_GROUP_SENS, LOOP_GROUP_CONT, LOOP_GROUP_PUMP};

}  // namespace

// The page tables and the group comparison must name the same bytes: a block filled into page
// values and built back compares equal to the original, and a change of any byte the
// comparison looks at survives the trip.
TEST(LoopGroupFields, FillAndBuildKeepEveryComparedByte)
{
    std::mt19937 rng(7);
    for (ELoopGroup group : kGroups) {
        const SLoopGroupLayout* layout = GetLoopGroupLayout(1, group);
        ASSERT_NE(layout, nullptr) << group;
        for (int round = 0; round < 50; ++round) {
            const QByteArray block = NoisyBlock(*layout, rng);
            CSysFieldValues values;
            ASSERT_TRUE(FillLoopGroupFields(1, group, block, values));
            const QByteArray built = BuildLoopGroupBlock(1, group, values, block);
            ASSERT_EQ(built.size(), layout->size);
            EXPECT_FALSE(GroupsDiffer(group, block, built)) << group << " " << block.toHex().toStdString();
            // The time of writing and the check word of a block built for writing are 0.
            EXPECT_EQ(built.right(8), QByteArray(8, '\0'));

            for (int at = 0; at < layout->size; ++at) {
                QByteArray changed = block;
                changed[at] = static_cast<char>(changed[at] ^ 0x01);
                if (!GroupsDiffer(group, block, changed))
                    continue;
                CSysFieldValues changedValues;
                ASSERT_TRUE(FillLoopGroupFields(1, group, changed, changedValues));
                EXPECT_TRUE(GroupsDiffer(group, block, BuildLoopGroupBlock(1, group, changedValues, changed)))
                    << "group " << group << " loses byte " << at;
            }
        }
    }
}

TEST(LoopGroupFields, ControlByteOneComesFromTheBlockLastRead)
{
    const SLoopGroupLayout* layout = GetLoopGroupLayout(6, LOOP_GROUP_CONT);
    ASSERT_NE(layout, nullptr);
    QByteArray lastRead(layout->size, '\0');
    lastRead[1] = 0x5A;
    CSysFieldValues values;
    values.Set(SYS_PAGE_LOOP, 1099, 55.0);
    const QByteArray built = BuildLoopGroupBlock(6, LOOP_GROUP_CONT, values, lastRead);
    EXPECT_EQ(static_cast<uint8_t>(built[1]), 0x5A);
    EXPECT_EQ(HostU16(ByteData(built) + 16), 5500);
    // Without a block of the right size nothing is taken over.
    EXPECT_EQ(BuildLoopGroupBlock(6, LOOP_GROUP_CONT, values, QByteArray(3, '\x5A'))[1], '\0');
}

// Scaled loop and pump times pass 32767 inside their ranges: 3600 × 10 must neither turn
// negative when read nor be cut to 32767 when built.
TEST(LoopGroupFields, ScaledTimesUseTheWholeUnsignedWord)
{
    const SLoopGroupLayout* cont = GetLoopGroupLayout(1, LOOP_GROUP_CONT);
    const QByteArray block = WithU16(QByteArray(cont->size, '\0'), 8, 36000);
    CSysFieldValues values;
    ASSERT_TRUE(FillLoopGroupFields(1, LOOP_GROUP_CONT, block, values));
    EXPECT_DOUBLE_EQ(values.Get(SYS_PAGE_LOOP, 1098), 3600.0);
    EXPECT_EQ(HostU16(ByteData(BuildLoopGroupBlock(1, LOOP_GROUP_CONT, values, block)) + 8), 36000);

    CSysFieldValues pump;
    pump.Set(SYS_PAGE_PUMPS, 1142, 3600.0);
    EXPECT_EQ(HostU16(ByteData(BuildLoopGroupBlock(1, LOOP_GROUP_PUMP, pump, {})) + 12), 36000);
}

TEST(LoopGroupFields, PageTextsWithRangesAndSpecialValues)
{
    struct Case
    {
        ELoopGroup group;
        int offset;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {LOOP_GROUP_CONT, 3, 2, "НОРМ"},
        {LOOP_GROUP_CONT, 4, 5, "0.5"},        // ×10, one decimal
        {LOOP_GROUP_CONT, 8, 6000, "600"},     // ×10, whole seconds on the page
        {LOOP_GROUP_CONT, 15, 1, "ЭКМ"},
        {LOOP_GROUP_CONT, 16, 5000, "50"},     // ×100, whole degrees on the page
        {LOOP_GROUP_CONT, 18, static_cast<uint16_t>(-500), "-5"},
        {LOOP_GROUP_CONT, 20, 0, "ВЫКЛ"},
        {LOOP_GROUP_CONT, 24, 19200, "ГРАФ"},
        {LOOP_GROUP_CONT, 32, 9500, "95"},     // graph points: whole degrees on the page
        {LOOP_GROUP_PUMP, 1, 4, "НТ"},
        {LOOP_GROUP_PUMP, 7, 1, "Размыкание"},
        {LOOP_GROUP_PUMP, 9, 1, "да"},
        {LOOP_GROUP_PUMP, 10, 10, "1.0"},
        {LOOP_GROUP_PUMP, 12, 0, "ВЫКЛ"},
        {LOOP_GROUP_PUMP, 14, 24, "24"},
        {LOOP_GROUP_SENS, 1, 1, "Pt500"},
    };
    for (const Case& c : cases) {
        const SLoopGroupLayout* layout = GetLoopGroupLayout(1, c.group);
        const SSysField* field = nullptr;
        for (const SSysField& f : layout->fields)
            if (f.offset == c.offset)
                field = &f;
        ASSERT_NE(field, nullptr) << c.group << " @" << c.offset;
        QByteArray block(layout->size, '\0');
        if (field->bits == 16)
            block = WithU16(block, c.offset, static_cast<uint16_t>(c.code));
        else
            block[c.offset] = static_cast<char>(c.code);
        const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
        EXPECT_EQ(FormatPageFieldCode(1, *field, ReadFieldCode(*field, bytes)), QString::fromUtf8(c.text))
            << c.group << " @" << c.offset;
    }
}

TEST(LoopGroupFields, OnlySingleLoopModelsAndKnownSensorBlocks)
{
    EXPECT_NE(GetLoopGroupLayout(1, LOOP_GROUP_SENS), nullptr);
    // The model 6 sensor block is compared byte by byte; no page field describes it here.
    EXPECT_EQ(GetLoopGroupLayout(6, LOOP_GROUP_SENS), nullptr);
    for (int model : {2, 3, 4, 5, 7, 0, 8})
        EXPECT_EQ(GetLoopGroupLayout(model, LOOP_GROUP_CONT), nullptr) << model;
    CSysFieldValues values;
    values.Set(SYS_PAGE_LOOP, 1099, 1.0);
    EXPECT_FALSE(FillLoopGroupFields(1, LOOP_GROUP_PUMP, QByteArray(31, '\0'), values));
    EXPECT_DOUBLE_EQ(values.Get(SYS_PAGE_LOOP, 1099), 1.0);
    EXPECT_TRUE(BuildLoopGroupBlock(3, LOOP_GROUP_PUMP, values, {}).isEmpty());
}
