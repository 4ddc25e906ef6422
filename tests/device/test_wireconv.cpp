// Every record layout against the field lists of the protocol description: bytes in device
// order, converted, must have exactly the listed 16-bit and 32-bit fields reversed and every other
// byte untouched; converting back gives the original bytes.
#include "device/rzkarchrec.h"
#include "device/rzkcurdata.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"

#include <gtest/gtest.h>

#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Expected layout of one record: its name as the library reports it, its total size in bytes, and
// the byte offsets, counted from the record start, where each 32-bit and each 16-bit field begins.
struct SExpectedLayout
{
    std::string name;
    size_t size;
    std::vector<size_t> w32;
    std::vector<size_t> w16;
};

// Steps by two, so from and to must share parity. For example, Range(8, 14) gives 8, 10, 12 and
// 14, and Range(8, 30) gives twelve offsets; when to is below from the result is empty.
std::vector<size_t> Range(size_t from, size_t to)  // 16-bit fields from..to inclusive
{
    std::vector<size_t> v;
    for (size_t o = from; o <= to; o += 2)
        v.push_back(o);
    return v;
}

// Joins the parts in the given order, without sorting or removing duplicates, so an offset listed
// twice would be swapped twice by the expectation below.
std::vector<size_t> Cat(std::initializer_list<std::vector<size_t>> parts)
{
    std::vector<size_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Built once on first call. Worked entry: _CUR_DATA_RZK04 is 32 bytes with twelve 16-bit fields at
// 8..30 and no 32-bit field, so bytes 0..7 must come out unchanged.
const std::vector<SExpectedLayout>& Expected()
{
    static const std::vector<SExpectedLayout> all = {
        {"_CUR_DATA_RZK04", 32, {}, Range(8, 30)},
        {"_CUR_DATA_RZK05", 64, {48, 52, 56, 60}, Range(8, 46)},
        {"_CUR_DATA_RZK1732", 76, {48, 52, 56, 60}, Cat({Range(8, 36), Range(40, 46), {64, 72, 74}})},
        {"_ARCH_REC_RZK04", 32, {0}, Cat({Range(4, 12), Range(16, 26)})},
        {"_ARCH_REC_RZK05", 32, {0}, Range(16, 26)},
        {"_CONT_RZK04", 72, {64, 68}, Cat({Range(4, 12), Range(16, 62)})},
        {"_PUMP_RZK04", 32, {24, 28}, Range(10, 22)},
        {"_WEEK_RZK04", 64, {56, 60}, {}},
        {"_SENS_RZK04", 16, {8, 12}, {2, 4, 6}},
        {"_SENS_RZK04P", 40, {32, 36}, {}},
        {"_SENS_RZK05", 28, {0}, {12, 14, 16, 18, 20, 22, 24, 26}},
        {"_SENS_RZK0432", 28, {0}, {4, 8, 10, 12, 16, 18, 20, 22, 24, 26}},
        {"_SENS_RZK0532", 28, {0}, {4, 8, 16, 18, 20, 22, 24, 26}},
        {"_SENS_RZK1732", 30, {0}, {4, 8, 16, 18, 20, 22, 24, 26, 28}},
        {"_SYSTEM_RZK05", 140, {0}, Cat({Range(8, 64), {68, 70}, Range(130, 138)})},
        {"_SYSTEM_RZK0432", 188, {0}, Cat({Range(8, 82), Range(88, 98), Range(102, 112), Range(116, 130)})},
        {"_SYSTEM_RZK1732", 188, {0}, Cat({Range(8, 82), {88, 90, 94, 96, 98}, Range(102, 112), Range(116, 130)})},
    };
    return all;
}

TEST(WireConv, FieldCountsOfTheSystemLayoutsAsDescribed)
{
    // "8 to 64 (29 fields)", "8 to 82 (38 fields)": a miscounted range would show here first.
    EXPECT_EQ(Range(8, 64).size(), 29u);
    EXPECT_EQ(Range(8, 82).size(), 38u);
    // Same rule as the checks above: (138 - 130) / 2 + 1 = 5 and (130 - 116) / 2 + 1 = 8.
    EXPECT_EQ(Range(130, 138).size(), 5u);
    EXPECT_EQ(Range(116, 130).size(), 8u);
}

TEST(WireConv, EveryLayoutSwapsExactlyItsFieldsAndRoundTrips)
{
    // Keyed by name, so two layouts sharing a name collapse into one entry and the count check
    // below then falls short of the table.
    std::map<std::string, const SWireLayout*> known;
    for (const SWireLayout* l : AllWireLayouts())
        known[l->name] = l;
    ASSERT_EQ(known.size(), Expected().size());

    for (const SExpectedLayout& e : Expected()) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(known.count(e.name));
        const SWireLayout& layout = *known[e.name];
        ASSERT_EQ(layout.size, e.size);
        EXPECT_TRUE(IsLayoutSound(layout));

        // Each byte is i * 7 + 3 taken mod 256. Because 7 is odd this is distinct for every offset
        // below 256, and the largest layout is 188 bytes, so any byte moved to the wrong place is
        // caught.
        std::vector<uint8_t> wire(e.size);
        for (size_t i = 0; i < wire.size(); ++i)
            wire[i] = static_cast<uint8_t>(i * 7 + 3);
        // Where each host byte must come from.
        std::vector<size_t> from(e.size);
        for (size_t i = 0; i < from.size(); ++i)
            from[i] = i;
        // A 16-bit field trades its two bytes. For off 8, host byte 8 must come from wire byte 9,
        // and host byte 9 from wire byte 8.
        for (size_t off : e.w16) {
            from[off] = off + 1;
            from[off + 1] = off;
        }
        // A 32-bit field is reversed. For off 48, host bytes 48..51 must come from wire bytes 51,
        // 50, 49 and 48.
        for (size_t off : e.w32) {
            for (size_t k = 0; k < 4; ++k)
                from[off + k] = off + 3 - k;
        }

        std::vector<uint8_t> host = wire;
        SwapWireFields(host.data(), host.size(), layout);
        for (size_t i = 0; i < host.size(); ++i)
            EXPECT_EQ(host[i], wire[from[i]]) << "byte " << i;

        // Each field reversal undoes itself, so converting the converted bytes a second time must
        // give back the device-order bytes exactly.
        SwapWireFields(host.data(), host.size(), layout);
        EXPECT_EQ(host, wire);
    }
}

TEST(WireConv, UnsoundLayoutsAreRecognised)
{
    // Read as start offset, field width and field count, as the short-buffer test below bears out.
    // {0, 4, 1} covers bytes 0..3 and {2, 2, 1} covers 2..3, which overlaps. {6, 2, 2} reaches
    // byte 9 of an 8-byte layout. A width of 3 is neither 16 nor 32 bits.
    const SWireRun overlap[] = {{0, 4, 1}, {2, 2, 1}};
    const SWireRun outside[] = {{6, 2, 2}};
    const SWireRun width3[] = {{0, 3, 1}};
    EXPECT_FALSE(IsLayoutSound({"overlap", 8, overlap}));
    EXPECT_FALSE(IsLayoutSound({"outside", 8, outside}));
    EXPECT_FALSE(IsLayoutSound({"width3", 8, width3}));
}

TEST(WireConv, ShortBufferConvertsOnlyWholeFieldsInside)
{
    uint8_t b[5] = {1, 2, 3, 4, 5};
    const SWireRun runs[] = {{0, 2, 3}};
    // The layout claims 6 bytes but the buffer holds 5. Fields at 0 and 2 fit and are swapped; the
    // field at 4 would need byte 5, so it is left alone and byte 4 keeps its value 5.
    SwapWireFields(b, sizeof b, {"x", 6, runs});
    const uint8_t want[5] = {2, 1, 4, 3, 5};
    EXPECT_EQ(0, memcmp(b, want, 5));
}

// Every record struct: bytes in device order → record → device order gives the bytes back, and
// the record's host bytes are those bytes with its layout's fields reversed.
template <typename R>
void ExpectRecordRoundTrip()
{
    SCOPED_TRACE(R::Layout().name);
    // Record types must match their layout size exactly, so a struct with padding or a missing
    // field fails here before any byte comparison.
    ASSERT_EQ(sizeof(R), R::Layout().size);
    std::vector<uint8_t> wire(sizeof(R));
    for (size_t i = 0; i < wire.size(); ++i)
        wire[i] = static_cast<uint8_t>(0xA5 ^ (i * 13));
    R rec;
    ASSERT_TRUE(rec.FromWire(wire.data(), wire.size()));
    EXPECT_EQ(rec.ToWire(), QByteArray(reinterpret_cast<const char*>(wire.data()), static_cast<qsizetype>(wire.size())));
    std::vector<uint8_t> host = wire;
    SwapWireFields(host.data(), host.size(), R::Layout());
    EXPECT_EQ(rec.ToHost(), QByteArray(reinterpret_cast<const char*>(host.data()), static_cast<qsizetype>(host.size())));
    R fromHost;
    // Host bytes fed back in must yield the same device-order bytes, tying FromHost to the same
    // layout as FromWire.
    ASSERT_TRUE(fromHost.FromHost(rec.ToHost()));
    EXPECT_EQ(fromHost.ToWire(), rec.ToWire());
    // One byte short and a null source must both be refused.
    EXPECT_FALSE(rec.FromWire(wire.data(), wire.size() - 1));
    EXPECT_FALSE(rec.FromWire(nullptr, wire.size()));
}

TEST(WireConv, EveryRecordRoundTrips)
{
    ExpectRecordRoundTrip<_CUR_DATA_RZK04>();
    ExpectRecordRoundTrip<_CUR_DATA_RZK05>();
    ExpectRecordRoundTrip<_CUR_DATA_RZK1732>();
    ExpectRecordRoundTrip<_ARCH_REC_RZK04>();
    ExpectRecordRoundTrip<_ARCH_REC_RZK05>();
    ExpectRecordRoundTrip<_CONT_RZK04>();
    ExpectRecordRoundTrip<_PUMP_RZK04>();
    ExpectRecordRoundTrip<_WEEK_RZK04>();
    ExpectRecordRoundTrip<_SENS_RZK04>();
    ExpectRecordRoundTrip<_SENS_RZK04P>();
    ExpectRecordRoundTrip<_SENS_RZK05>();
    ExpectRecordRoundTrip<_SENS_RZK0432>();
    ExpectRecordRoundTrip<_SENS_RZK0532>();
    ExpectRecordRoundTrip<_SENS_RZK1732>();
    ExpectRecordRoundTrip<_SYSTEM_RZK05>();
    ExpectRecordRoundTrip<_SYSTEM_RZK0432>();
    ExpectRecordRoundTrip<_SYSTEM_RZK1732>();
}

}  // namespace
