/*
 * Tests the parameter block of the two-system models through three functions: FillSystemFields
 * turns a host-order block into page values, BuildSystemBlock turns page values back into a block,
 * and SystemBlocksDiffer compares two blocks. SSysLayout gives a model's block size, weekly
 * program offset and byte-4 rule, and the SSysField tables say where each page control lives and
 * how it is scaled. Host order here is low byte first, as Read16 and Put16 write it. Device order
 * is big-endian, and the record types convert between the two. The random blocks use fixed seeds,
 * so every run checks the same bytes.
 */
#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

// Only these models have a system layout: LayoutsOfTheTwoSystemModels expects size 0 for types 0,
// 1 and 6.
const int kTwoSystemModels[] = {2, 3, 4, 5, 7};

// Copies the built QByteArray into a vector so the tests can index it the same way they index the
// hand-made blocks.
std::vector<uint8_t> Build(int type_dev, const CSysFieldValues& values)
{
    const QByteArray b = BuildSystemBlock(type_dev, values);
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Reads a host-order word with the low byte first and takes it as signed: the bytes 0x66 0x08 give
// 0x0866 = 2150, and 0xFF 0xFF give -1.
int16_t Read16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

// Writes v the way Read16 reads it, low byte first; -150 becomes 0xFF6A, stored as the bytes 0x6A
// then 0xFF.
void Put16(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
    b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Bytes of a layout that some field, the kind, byte 4 (where kept) or a weekly hour names.
std::set<int> NamedBytes(int type_dev)
{
    // Byte 5 is always named because it holds the system kind. Byte 4 is named only where the
    // layout keeps it. Each field names its offset, plus the next byte when it is 16 bits wide.
    // Each weekly switch names only its hour byte, because a built block always sends the minute
    // as 0.
    const SSysLayout* layout = GetSysLayout(type_dev);
    std::set<int> named{5};
    if (layout->keepByte4)
        named.insert(4);
    for (const SSysField& f : GetSysFields(type_dev)) {
        named.insert(f.offset);
        if (f.bits == 16)
            named.insert(f.offset + 1);
    }
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i)
        named.insert(layout->weekOffset + 2 * i);
    return named;
}

// A block full of noise whose named fields hold values a page can show and give back unchanged.
std::vector<uint8_t> NoisyBlock(int type_dev, std::mt19937& rng)
{
    // Random bytes fill everything, then each field that fill or build would rewrite gets a value
    // that survives the trip. A check field gets 0 or 1. A clamped list gets a stored value from 1
    // to choices.size(). Each weekly hour gets 0 to 24, because type 2 clips 25 and more to 24.
    const SSysLayout* layout = GetSysLayout(type_dev);
    std::vector<uint8_t> b(static_cast<size_t>(layout->size));
    for (auto& byte : b)
        byte = static_cast<uint8_t>(rng());
    for (const SSysField& f : GetSysFields(type_dev)) {
        if (f.kind == SF_CHECK)
            b[f.offset] = static_cast<uint8_t>(rng() & 1);
        else if (f.clampToChoices)
            Put16(b, f.offset, static_cast<int16_t>(1 + rng() % f.choices.size()));
    }
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i)
        b[static_cast<size_t>(layout->weekOffset + 2 * i)] = static_cast<uint8_t>(rng() % 25);
    return b;
}

TEST(SystemBlock, LayoutsOfTheTwoSystemModels)
{
    // The sizes are indexed by model type; a missing layout counts as 0, and only those models
    // have an empty field table.
    const int sizes[] = {0, 0, 140, 188, 188, 188, 0, 188};
    for (int t = 0; t <= 7; ++t) {
        const SSysLayout* layout = GetSysLayout(t);
        EXPECT_EQ(layout ? layout->size : 0, sizes[t]) << t;
        EXPECT_EQ(GetSysFields(t).empty(), sizes[t] == 0) << t;
    }
    // The weekly program sits 72 bytes into the 140-byte type 2 block and 132 bytes into the
    // 188-byte type 5 block.
    EXPECT_EQ(GetSysLayout(2)->weekOffset, 72);
    EXPECT_EQ(GetSysLayout(5)->weekOffset, 132);
    EXPECT_TRUE(BuildSystemBlock(1, CSysFieldValues()).isEmpty());
    EXPECT_EQ(GetSysFields(2).size(), 35u);
    EXPECT_EQ(GetSysFields(3).size(), 48u);
    EXPECT_EQ(GetSysFields(4).size(), 52u);
    EXPECT_EQ(GetSysFields(5).size(), 55u);
}

// Every field of every model's system block as the regulators' documentation lists it: offset,
// control and how the page value is stored. Two fields with their offsets swapped (say the
// emergency and the limitation thresholds of type 3) would pass every round trip above.
TEST(SystemBlock, FieldTablesOfEveryModel)
{
    // scale > 0: a number stored times the scale; the other codes name the list and check fields.
    constexpr int kList = 0, kPlus1 = -1, kCheck = -2;
    // One expected field: its offset, its control number, how it is stored (a scale above 0 or one
    // of the three codes) and its width in bits.
    struct SExp
    {
        int offset;
        int control;
        int scale;
        int bits;
    };
    // In type 2 most numbers are hundredths (21.5 is stored as 2150). The two fields at 136 and
    // 138 use thousandths, and the one at 8 uses tenths.
    const std::vector<SExp> type2 = {
        {7, 1095, kList, 8},    {8, 1097, 10, 16},     {12, 1098, 1, 16},     {14, 1100, 1, 16},
        {16, 1099, 100, 16},    {18, 1102, 100, 16},   {20, 1096, kPlus1, 16}, {22, 1103, 100, 16},
        {24, 1104, 100, 16},    {26, 1205, 100, 16},   {28, 1107, 100, 16},   {30, 1207, 100, 16},
        {32, 1209, 100, 16},    {34, 1211, 100, 16},   {36, 1213, 100, 16},   {38, 1215, 100, 16},
        {40, 1217, 100, 16},    {42, 1219, 100, 16},   {44, 1105, 100, 16},   {46, 1106, 100, 16},
        {48, 1206, 100, 16},    {50, 1270, 100, 16},   {52, 1272, 100, 16},   {54, 1274, 100, 16},
        {56, 1276, 100, 16},    {58, 1278, 100, 16},   {60, 1280, 100, 16},   {62, 1218, 100, 16},
        {64, 1220, 100, 16},    {67, 1221, kCheck, 8}, {129, 1135, kList, 8}, {132, 1222, 1, 16},
        {134, 1228, 1, 16},     {136, 1224, 1000, 16}, {138, 1226, 1000, 16},
    };
    // Type 3 stores its numbers unscaled and has the emergency sensor twice: as a 16-bit field at
    // 32 and as an 8-bit field at 115. Type 7 is checked against this same table.
    std::vector<SExp> type3 = {
        {7, 1095, kList, 8},   {8, 1097, 10, 16},     {12, 1098, 1, 16},      {14, 1100, 1, 16},
        {16, 1099, 1, 16},     {18, 1102, 1, 16},     {24, 1105, 1, 16},      {26, 1106, 1, 16},
        {28, 1103, 1, 16},     {30, 1104, 1, 16},     {32, 1096, kPlus1, 16}, {34, 1219, 1, 16},
        {36, 1205, 1, 16},     {38, 1107, 1, 16},     {40, 1207, 1, 16},      {42, 1209, 1, 16},
        {44, 1211, 1, 16},     {46, 1213, 1, 16},     {48, 1215, 1, 16},      {50, 1217, 1, 16},
        {52, 1206, 1, 16},     {54, 1119, 1, 16},     {56, 1208, 1, 16},      {58, 1210, 1, 16},
        {60, 1212, 1, 16},     {62, 1214, 1, 16},     {64, 1216, 1, 16},      {66, 1218, 1, 16},
        {68, 1222, 1, 16},     {70, 1122, 1, 16},     {72, 1223, 1, 16},      {74, 1224, 1, 16},
        {76, 1225, 1, 16},     {78, 1226, 1, 16},     {80, 1227, 1, 16},      {82, 1228, 1, 16},
        {85, 1251, kCheck, 8}, {87, 1252, kCheck, 8}, {92, 1107, 1, 16},      {101, 1135, kList, 8},
        {102, 1252, 1, 16},    {104, 1254, 1, 16},    {106, 1256, 1, 16},     {108, 1258, 1, 16},
        {110, 1260, 1, 16},    {115, 1096, kPlus1, 8}, {120, 1265, 1, 16},    {122, 1267, 1, 16},
    };
    // Type 4 is type 3 plus four fields in hundredths at 116, 118, 128 and 130.
    std::vector<SExp> type4 = type3;
    type4.insert(type4.end(), {{116, 1271, 100, 16}, {118, 1273, 100, 16}, {128, 1108, 100, 16}, {130, 1109, 100, 16}});
    // Type 5 is type 4 with the field at 92 moved to 88, plus the regulation type list at 93 and
    // two numbers in tenths at 94 and 96.
    std::vector<SExp> type5 = type4;
    for (SExp& e : type5) {
        if (e.offset == 92)
            e.offset = 88;
    }
    type5.insert(type5.end(), {{93, 1101, kList, 8}, {94, 1111, 10, 16}, {96, 1112, 10, 16}});

    const std::pair<int, const std::vector<SExp>*> models[] = {
        {2, &type2}, {3, &type3}, {4, &type4}, {5, &type5}, {7, &type3}};
    // Each expected offset must be a field of the model, and the count must match, so neither an
    // extra nor a missing field passes.
    for (const auto& [t, table] : models) {
        const std::span<const SSysField> fields = GetSysFields(t);
        EXPECT_EQ(fields.size(), table->size()) << "model " << t;
        for (const SExp& e : *table) {
            const auto f = std::find_if(fields.begin(), fields.end(),
                                        [&](const SSysField& x) { return x.offset == e.offset; });
            ASSERT_NE(f, fields.end()) << "model " << t << " offset " << e.offset;
            EXPECT_EQ(f->control, e.control) << "model " << t << " offset " << e.offset;
            EXPECT_EQ(f->bits, e.bits) << "model " << t << " offset " << e.offset;
            // Maps the field's kind back to the table's codes. A number gives its scale, so a
            // number with scale 1 gives 1, which none of the three codes uses.
            const int how = f->kind == SF_NUMBER ? static_cast<int>(f->scale)
                            : f->kind == SF_LIST  ? kList
                            : f->kind == SF_LIST_PLUS1 ? kPlus1
                                                       : kCheck;
            EXPECT_EQ(how, e.scale) << "model " << t << " offset " << e.offset;
        }
    }
}

// Bytes 0 to 3 hold the time of writing, 4 is byte 4 and 5 is the kind, so a field must start at 6
// or later. No byte may belong to two fields or to the 56 weekly bytes, and no page may use a
// control twice.
TEST(SystemBlock, FieldsFitTheBlockAndNeverOverlap)
{
    for (int t : kTwoSystemModels) {
        const SSysLayout* layout = GetSysLayout(t);
        std::set<int> used;
        std::set<std::pair<int, int>> controls;
        for (const SSysField& f : GetSysFields(t)) {
            EXPECT_GE(f.offset, 6) << t << " control " << f.control;  // time of writing, byte 4, kind
            EXPECT_TRUE(f.bits == 8 || f.bits == 16);
            EXPECT_TRUE(controls.insert({f.page, f.control}).second) << t << " control " << f.control;
            for (int i = 0; i < f.bits / 8; ++i) {
                const int at = f.offset + i;
                EXPECT_TRUE(at < layout->weekOffset || at >= layout->weekOffset + 56) << t << ' ' << at;
                EXPECT_LT(at, layout->size);
                EXPECT_TRUE(used.insert(at).second) << t << " byte " << at;
            }
        }
    }
}

// The wire layout swaps 2-byte words in runs. Every 16-bit field must start on one of those words,
// and no 8-bit field may. Each field's offset minus one must not start a word, so no field begins
// in the middle of a swapped word.
TEST(SystemBlock, SixteenBitFieldsAreThoseTheWireConversionSwaps)
{
    for (int t : kTwoSystemModels) {
        const SWireLayout* wire = GetSystemLayout(t);
        ASSERT_NE(wire, nullptr) << t;
        EXPECT_EQ(wire->size, GetSysLayout(t)->size) << t;
        std::set<int> words;
        for (const SWireRun& run : wire->runs) {
            // A 4-byte run is allowed only at offset 0, where the 32-bit time of writing lies; its
            // bytes are not added as words.
            if (run.width == 4) {
                EXPECT_EQ(run.offset, 0) << "only the time of writing is 32 bits wide";
                continue;
            }
            for (int i = 0; i < run.count; ++i)
                words.insert(run.offset + 2 * i);
        }
        for (const SSysField& f : GetSysFields(t)) {
            EXPECT_EQ(f.bits == 16, words.count(f.offset) != 0) << t << " offset " << int(f.offset);
            EXPECT_EQ(words.count(f.offset - 1), 0u) << t << " offset " << int(f.offset);
        }
    }
}

TEST(SystemBlock, FieldsOfABlockAsTheDeviceSendsIt)
{
    // Device order: 16-bit fields big-endian. 0x0866 = 2150 at offset 16, 250 at offset 136.
    QByteArray wire(140, '\0');
    // The device sends kind 1 at byte 5. The field at 16 arrives as 0x08 0x66 and reads as 2150,
    // which at scale 100 is 21.5.
    wire[5] = 1;
    wire[16] = 0x08, wire[17] = 0x66;
    // The stored sensor number 3 is shown as list item 2, because this field is stored as the item
    // plus one.
    wire[21] = 3;  // emergency sensor 3
    wire[136] = 0x00, wire[137] = static_cast<char>(0xFA);
    _SYSTEM_RZK05 rec;
    ASSERT_TRUE(rec.FromWire(wire));
    CSysFieldValues v;
    ASSERT_TRUE(FillSystemFields(2, rec.ToHost(), v));
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1099), 21.5);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1224), 0.25);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1096), 2);
    // ... and back: the built block goes to the device through the same record.
    _SYSTEM_RZK05 out;
    // Building the page values and passing them back through FromHost and ToWire restores the
    // big-endian bytes. The block also compares equal to the received one, so the trip changed no
    // compared byte.
    ASSERT_TRUE(out.FromHost(BuildSystemBlock(2, v)));
    const QByteArray sent = out.ToWire();
    EXPECT_EQ(static_cast<uint8_t>(sent[16]), 0x08);
    EXPECT_EQ(static_cast<uint8_t>(sent[17]), 0x66);
    EXPECT_EQ(static_cast<uint8_t>(sent[137]), 0xFA);
    EXPECT_FALSE(SystemBlocksDiffer(2, rec.ToHost(), BuildSystemBlock(2, v)));
}

// Lists the bytes of type 2 that no field names, leaving out the odd weekly minute bytes from 73
// to 127. The round trip writes 0 to each of them.
TEST(SystemBlock, UnnamedBytesOfType2)
{
    std::set<int> unnamed;
    const std::set<int> named = NamedBytes(2);
    for (int at = 4; at < 140; ++at) {
        if (!named.count(at) && !(at >= 72 && at < 128 && at % 2 == 1))  // weekly minutes
            unnamed.insert(at);
    }
    EXPECT_EQ(unnamed, (std::set<int>{4, 6, 10, 11, 66, 68, 69, 70, 71, 128, 130, 131}));
}

TEST(SystemBlock, RoundTripKeepsEveryNamedFieldAndZeroesTheRest)
{
    std::mt19937 rng(20251231);
    for (int t : kTwoSystemModels) {
        const SSysLayout* layout = GetSysLayout(t);
        const std::set<int> named = NamedBytes(t);
        // Each of the 20 noisy blocks goes through fill and build. Named bytes come back unchanged
        // and all others come back as 0, yet the comparison still reports no difference because it
        // only looks at named bytes.
        for (int round = 0; round < 20; ++round) {
            const std::vector<uint8_t> block = NoisyBlock(t, rng);
            CSysFieldValues values;
            ASSERT_TRUE(FillSystemFields(t, block, values));
            const std::vector<uint8_t> built = Build(t, values);
            ASSERT_EQ(built.size(), block.size());
            for (int at = 0; at < layout->size; ++at) {
                const auto i = static_cast<size_t>(at);
                if (named.count(at))
                    EXPECT_EQ(built[i], block[i]) << "model " << t << " byte " << at;
                else
                    EXPECT_EQ(built[i], 0) << "model " << t << " byte " << at;
            }
            EXPECT_FALSE(SystemBlocksDiffer(t, block, built)) << t;
        }
    }
}

TEST(SystemBlock, FillShowsScaledValuesAndTheTimeOfWriting)
{
    // Type 2 scaling: 2150 at 16 shows 21.5, 5 at 8 in tenths shows 0.5, 250 at 136 in thousandths
    // shows 0.25, and -150 at 42 shows -1.5.
    std::vector<uint8_t> b2(140, 0);
    Put16(b2, 16, 2150);
    Put16(b2, 8, 5);
    Put16(b2, 136, 250);
    Put16(b2, 42, -150);
    // 0x5C2F has hour 11 in bits 11 and up, minute 33 in bits 5 to 10 and 15 two-second units,
    // giving 11:33:30. 0x3021 = 12321 holds year 24, month 1, day 1.
    b2[0] = 0x2F, b2[1] = 0x5C, b2[2] = 0x21, b2[3] = 0x30;  // time word, then date word
    b2[5] = 2;
    CSysFieldValues v;
    ASSERT_TRUE(FillSystemFields(2, b2, v));
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1099), 21.5);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1097), 0.5);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1224), 0.25);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_GRAPHS, 1219), -1.5);
    EXPECT_EQ(v.timeWritten.Text(), QStringLiteral("2024-01-01 11:33:30"));
    EXPECT_EQ(v.systemKind, 2);
    // The time of writing is never sent back.
    const std::vector<uint8_t> built = Build(2, v);
    // The time of writing comes back as four zero bytes, while the kind at byte 5 is kept.
    EXPECT_EQ(built[0] | built[1] | built[2] | built[3], 0);
    EXPECT_EQ(built[5], 2);

    std::vector<uint8_t> b3(188, 0);
    Put16(b3, 16, 65);
    // Type 3 stores the same control unscaled. Fill refuses a block whose size is not the model's,
    // and it refuses any block for model 6, which has no system layout.
    ASSERT_TRUE(FillSystemFields(3, b3, v));
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1099), 65.0);
    EXPECT_FALSE(FillSystemFields(3, std::vector<uint8_t>(140), v));
    EXPECT_FALSE(FillSystemFields(6, std::vector<uint8_t>(188), v));
}

TEST(SystemBlock, PageValuesAreStoredWithTheirFieldsScale)
{
    struct Case
    {
        int type_dev;
        ESysPage page;
        int control;
        double shown;
        size_t offset;
        int16_t stored;
    };
    const Case cases[] = {
        {2, SYS_PAGE_LOOP, 1099, 21.5, 16, 2150},
        {2, SYS_PAGE_LOOP, 1224, 0.25, 136, 250},
        {2, SYS_PAGE_LOOP, 1226, 2.5, 138, 2500},
        {2, SYS_PAGE_LOOP, 1097, 0.3, 8, 3},
        {2, SYS_PAGE_LOOP, 1102, -0.29, 18, -29},
        {2, SYS_PAGE_LOOP, 1105, 192, 44, 19200},
        {2, SYS_PAGE_GRAPHS, 1107, 70, 28, 7000},
        {2, SYS_PAGE_GRAPHS, 1220, 1.23, 64, 123},
        {2, SYS_PAGE_PUMPS, 1228, 240, 134, 240},
        {3, SYS_PAGE_LOOP, 1099, 65, 16, 65},
        {3, SYS_PAGE_LOOP, 1105, -64, 24, -64},
        {3, SYS_PAGE_LOOP, 1107, 15, 92, 15},
        {3, SYS_PAGE_GRAPHS, 1107, 70, 38, 70},
        {3, SYS_PAGE_GRAPHS, 1222, 95, 68, 95},
        {3, SYS_PAGE_PUMPS, 1252, 30, 102, 30},
        {3, SYS_PAGE_PUMPS, 1258, 255, 108, 255},
        {4, SYS_PAGE_PUMPS, 1271, 0.25, 116, 25},
        {4, SYS_PAGE_PUMPS, 1273, 0.07, 118, 7},
        {4, SYS_PAGE_LOOP, 1108, 1.6, 128, 160},
        {4, SYS_PAGE_LOOP, 1107, 12, 92, 12},
        {5, SYS_PAGE_LOOP, 1107, 12, 88, 12},
        {5, SYS_PAGE_LOOP, 1111, 99.9, 94, 999},
        {5, SYS_PAGE_LOOP, 1112, 0.1, 96, 1},
        {7, SYS_PAGE_LOOP, 1100, 240, 14, 240},
    };
    // Each case builds a page that holds only one value and reads the word at the field's offset.
    // Examples: 0.3 at scale 10 gives 3, and -0.29 at scale 100 gives -29.
    for (const Case& c : cases) {
        CSysFieldValues v;
        v.Set(c.page, c.control, c.shown);
        const std::vector<uint8_t> b = Build(c.type_dev, v);
        EXPECT_EQ(Read16(b, c.offset), c.stored) << "model " << c.type_dev << " control " << c.control;
        // Nothing else is written.
        int nonzero = 0;
        // Every other byte must be 0 or the no-switching hour, which a built block writes into the
        // weekly program.
        for (size_t i = 0; i < b.size(); ++i)
            nonzero += (i != c.offset && i != c.offset + 1 && b[i] != 0 && b[i] != SYS_WEEK_NO_SWITCH) ? 1 : 0;
        EXPECT_EQ(nonzero, 0) << "model " << c.type_dev << " control " << c.control;
    }
}

// Fill then build keeps byte 4 only on types 3 and 7. The other models write 0 there, while the
// kind at byte 5 survives on all of them.
TEST(SystemBlock, ByteFourIsTakenOverOnTypes3And7Only)
{
    for (int t : kTwoSystemModels) {
        std::vector<uint8_t> b(static_cast<size_t>(GetSysLayout(t)->size), 0);
        b[4] = 7;
        b[5] = 1;
        CSysFieldValues v;
        ASSERT_TRUE(FillSystemFields(t, b, v));
        const std::vector<uint8_t> built = Build(t, v);
        EXPECT_EQ(built[4], (t == 3 || t == 7) ? 7 : 0) << t;
        EXPECT_EQ(built[5], 1) << t;
    }
}

TEST(SystemBlock, EmergencySensorListOfType2StaysWithinItsSixItems)
{
    struct Case
    {
        int16_t stored;
        double item;
        int16_t rebuilt;
    };
    // The type 2 sensor list has six items, stored as 1 to 6. A stored 0 or -3 shows item 0 and is
    // rebuilt as 1. A stored 9 shows item 5 and is rebuilt as 6.
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {4, 3, 4}, {6, 5, 6}, {9, 5, 6}, {-3, 0, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b(140, 0);
        Put16(b, 20, c.stored);
        CSysFieldValues v;
        ASSERT_TRUE(FillSystemFields(2, b, v));
        EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1096), c.item) << c.stored;
        EXPECT_EQ(Read16(Build(2, v), 20), c.rebuilt) << c.stored;
    }
    // The other models show the stored number minus one as it is.
    std::vector<uint8_t> b(188, 0);
    // On type 3 both sensor fields are shown as stored minus one, with no clamping: 3 at 32 shows
    // 2, and 2 at byte 115 shows 1.
    Put16(b, 32, 3);
    b[115] = 2;
    CSysFieldValues v;
    ASSERT_TRUE(FillSystemFields(3, b, v));
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1096), 2);
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_PUMPS, 1096), 1);
}

TEST(SystemBlock, RegulationTypeOfType5IsByte93)
{
    // In type 5 the regulation type is the single byte 93. Setting it to 1 and 1107 to -64 writes
    // 1 at 93, -64 at 88 and nothing at 92, which type 4 uses for 1107.
    std::vector<uint8_t> b(188, 0);
    b[93] = 2;
    CSysFieldValues v;
    ASSERT_TRUE(FillSystemFields(5, b, v));
    EXPECT_DOUBLE_EQ(v.Get(SYS_PAGE_LOOP, 1101), 2);
    v.Set(SYS_PAGE_LOOP, 1101, 1);
    v.Set(SYS_PAGE_LOOP, 1107, -64);
    const std::vector<uint8_t> built = Build(5, v);
    EXPECT_EQ(built[93], 1);
    EXPECT_EQ(built[92], 0);
    EXPECT_EQ(Read16(built, 88), -64);
    EXPECT_EQ(FindSysField(4, SYS_PAGE_LOOP, 1101), nullptr);
}

TEST(SystemBlock, WeeklyProgramHours)
{
    // Each switch is an hour byte followed by a minute byte. Type 2 reads the hours 25 and 200 as
    // 24, and type 3 keeps them as stored. An hour of 24 survives on both models.
    for (int t : {2, 3}) {
        const SSysLayout* layout = GetSysLayout(t);
        std::vector<uint8_t> b(static_cast<size_t>(layout->size), 0);
        const auto at = [&](int i) { return static_cast<size_t>(layout->weekOffset + 2 * i); };
        b[at(0)] = 6, b[at(0) + 1] = 30;
        b[at(1)] = 24;
        b[at(27)] = 25;
        b[at(26)] = 200;
        CSysFieldValues v;
        ASSERT_TRUE(FillSystemFields(t, b, v));
        EXPECT_EQ(v.weekHours[0], 6);
        EXPECT_EQ(v.weekHours[1], 24);
        // Only type 2 pages clip a stored hour of 25 or more to "no switching".
        EXPECT_EQ(v.weekHours[27], t == 2 ? 24 : 25) << t;
        EXPECT_EQ(v.weekHours[26], t == 2 ? 24 : 200) << t;
        const std::vector<uint8_t> built = Build(t, v);
        EXPECT_EQ(built[at(0)], 6);
        EXPECT_EQ(built[at(0) + 1], 0) << "minutes are always sent as 0";
        EXPECT_EQ(built[at(27)], t == 2 ? 24 : 25);
    }
    // A fresh page means "no switching" everywhere.
    const std::vector<uint8_t> fresh = Build(2, CSysFieldValues());
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i)
        EXPECT_EQ(fresh[static_cast<size_t>(72 + 2 * i)], 24);
}

TEST(SystemBlock, ComparisonLooksAtNamedFieldsOnly)
{
    // Flipping the lowest bit of one byte at a time must change the result exactly for the named
    // bytes. A block one byte short always differs, and so do two equal blocks of a model without
    // a layout.
    std::mt19937 rng(7);
    for (int t : kTwoSystemModels) {
        const SSysLayout* layout = GetSysLayout(t);
        const std::vector<uint8_t> base = NoisyBlock(t, rng);
        const std::set<int> named = NamedBytes(t);
        for (int at = 0; at < layout->size; ++at) {
            std::vector<uint8_t> other = base;
            other[static_cast<size_t>(at)] ^= 0x01;
            EXPECT_EQ(SystemBlocksDiffer(t, base, other), named.count(at) != 0) << "model " << t << " byte " << at;
        }
        EXPECT_FALSE(SystemBlocksDiffer(t, base, base));
        EXPECT_TRUE(SystemBlocksDiffer(t, base, std::vector<uint8_t>(base.begin(), base.end() - 1)));
    }
    EXPECT_TRUE(SystemBlocksDiffer(1, std::vector<uint8_t>(72), std::vector<uint8_t>(72)));
}

TEST(SystemBlock, ChangedPageValueSetsTheChangeFlag)
{
    std::mt19937 rng(99);
    // Fill and build of an untouched page compare equal. Adding 0.01 to a field stored in
    // hundredths changes its word by 1, which the comparison reports.
    const std::vector<uint8_t> doc = NoisyBlock(4, rng);
    CSysFieldValues page;
    ASSERT_TRUE(FillSystemFields(4, doc, page));
    EXPECT_FALSE(SystemBlocksDiffer(4, doc, Build(4, page)));
    page.Set(SYS_PAGE_PUMPS, 1271, page.Get(SYS_PAGE_PUMPS, 1271) + 0.01);
    EXPECT_TRUE(SystemBlocksDiffer(4, doc, Build(4, page)));
    // Fills again from the unchanged block, so the first edit is dropped and only the weekly hour
    // change is tested; the modulo keeps the new hour within 0 to 23.
    ASSERT_TRUE(FillSystemFields(4, doc, page));
    page.weekHours[5] = static_cast<uint8_t>((page.weekHours[5] + 1) % 24);
    EXPECT_TRUE(SystemBlocksDiffer(4, doc, Build(4, page)));
}

TEST(SystemBlock, ScaleToFieldTruncatesTowardZeroButKeepsTypedDecimals)
{
    struct Case
    {
        double value;
        unsigned scale;
        unsigned bits;
        int32_t stored;
    };
    // Values are truncated toward zero: 21.499 gives 2149 and -0.019 gives -1. A typed 0.29 still
    // gives 29 although 0.29 times 100 is just below 29 in binary. 16-bit results saturate at
    // -32768 and 32767. 8-bit results stay within 0 to 255, so -1 gives 0 and 300 gives 255. NaN
    // gives 0.
    const Case cases[] = {
        {0.29, 100, 16, 29},      {0.57, 100, 16, 57},     {1.005, 1000, 16, 1005}, {-0.29, 100, 16, -29},
        {21.499, 100, 16, 2149},  {21.4999, 10, 16, 214},  {-0.019, 100, 16, -1},   {0.0099, 100, 16, 0},
        {400, 100, 16, 32767},    {-400, 100, 16, -32768}, {NAN, 100, 16, 0},       {-1, 1, 8, 0},
        {300, 1, 8, 255},         {2.9, 1, 8, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleToField(c.value, c.scale, c.bits), c.stored) << c.value << " x" << c.scale;
}

TEST(SystemBlock, LabelsFollowTheSystemKind)
{
    // The second argument is the system kind, and the same field is labelled differently for kind
    // 1 and kind 2.
    const SSysField* period = FindSysField(3, SYS_PAGE_LOOP, 1098);
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(GetSysFieldLabel(*period, 1), QString::fromUtf16(u"Период управления, мин"));
    EXPECT_EQ(GetSysFieldLabel(*period, 2), QString::fromUtf16(u"Максимальный период, сек"));
    const SSysField* period2 = FindSysField(2, SYS_PAGE_LOOP, 1098);
    ASSERT_NE(period2, nullptr);
    EXPECT_EQ(GetSysFieldLabel(*period2, 2), QString::fromUtf16(u"Максимальный период"));
    const SSysField* heatOff = FindSysField(7, SYS_PAGE_LOOP, 1107);
    ASSERT_NE(heatOff, nullptr);
    const QString kind1 = GetSysFieldLabel(*heatOff, 1);
    EXPECT_EQ(kind1[0].unicode(), u'T') << "label 1244 starts with a Latin T";
    EXPECT_EQ(kind1.mid(1), QString::fromUtf16(u"нв отключения отопления, °С"));
    EXPECT_EQ(GetSysFieldLabel(*heatOff, 2), QString::fromUtf16(u"Приоритет ГВС в системе \"СО+ГВ\""));
    const SSysField* stroke = FindSysField(5, SYS_PAGE_LOOP, 1100);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(GetSysFieldLabel(*stroke, 2), QString::fromUtf16(u"Время полного хода, сек"));
    // Same control number, different pages, different fields.
    EXPECT_EQ(FindSysField(3, SYS_PAGE_GRAPHS, 1252)->offset, 87);
    EXPECT_EQ(FindSysField(3, SYS_PAGE_PUMPS, 1252)->offset, 102);
}

}  // namespace

namespace {

TEST(SystemBlock, ListFieldsCarryTheirItems)
{
    // Returns a marker list when the model has no such field, so a missing field fails the
    // comparison instead of crashing.
    auto items = [](int t, ESysPage page, int control) {
        const SSysField* f = FindSysField(t, page, control);
        return f ? GetSysFieldChoices(*f) : QStringList{QStringLiteral("no field")};
    };
    EXPECT_EQ(items(2, SYS_PAGE_LOOP, 1095).join(u','), QString::fromUtf16(u"СТОП,АВТО,НОРМ,НИЖЕ"));
    EXPECT_EQ(items(4, SYS_PAGE_LOOP, 1096).size(), 6);
    EXPECT_EQ(items(3, SYS_PAGE_PUMPS, 1096).join(u','), QString::fromUtf16(u"ДР-Д,ЭКМ,Р2"));
    EXPECT_EQ(items(5, SYS_PAGE_LOOP, 1101).join(u','), QString::fromUtf16(u"Реле,0-10В,2-10В"));
    const QStringList pumps2 = items(2, SYS_PAGE_PUMPS, 1135);
    const QStringList pumps3 = items(3, SYS_PAGE_PUMPS, 1135);
    ASSERT_EQ(pumps2.size(), 6);
    ASSERT_EQ(pumps3.size(), 7);
    // Type 3 offers the six type 2 pump items plus one more at the end.
    EXPECT_EQ(pumps3.mid(0, 6), pumps2);
    EXPECT_EQ(pumps3.back(), QString::fromUtf16(u"Прогон"));
    // "Н% мес" starts with a Cyrillic En, "H% нед" and "H% сут" with a Latin H.
    EXPECT_EQ(pumps2[3][0].unicode(), 0x041D);
    EXPECT_EQ(pumps2[4][0].unicode(), u'H');
    EXPECT_EQ(pumps2[5][0].unicode(), u'H');
    EXPECT_TRUE(items(3, SYS_PAGE_LOOP, 1099).isEmpty());
    // Every list field has items; no other field has any.
    for (int t : kTwoSystemModels) {
        for (const SSysField& f : GetSysFields(t))
            EXPECT_EQ(f.choices.empty(), f.kind == SF_NUMBER || f.kind == SF_CHECK) << t << ' ' << f.control;
    }
}

}  // namespace
