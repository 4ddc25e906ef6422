// Device records decoded from bytes in device order written here independently (big-endian), the
// two time encodings, and the comparisons of parameter blocks.
#include "device/rzkarchrec.h"
#include "device/rzkcurdata.h"
#include "device/rzkparam.h"
#include "device/rzktime.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A block in device order.
struct SWire
{
    // The buffer starts as all zeros, so each test sets only the bytes it checks. at() throws
    // std::out_of_range for an offset past the end rather than writing outside the buffer.
    explicit SWire(size_t n) : b(n, 0) {}
    // Each setter returns the same object, so a test can chain every field of a block in one
    // statement.
    SWire& u8(size_t off, uint8_t v)
    {
        b.at(off) = v;
        return *this;
    }
    // The high byte goes first: 0x0102 at offset 14 gives byte 14 = 0x01 and byte 15 = 0x02, the
    // device order the records decode.
    SWire& be16(size_t off, uint16_t v)
    {
        b.at(off) = static_cast<uint8_t>(v >> 8);
        b.at(off + 1) = static_cast<uint8_t>(v);
        return *this;
    }
    // The high half goes first, then the low half, so 0x01020304 lands as the bytes 01 02 03 04.
    SWire& be32(size_t off, uint32_t v)
    {
        be16(off, static_cast<uint16_t>(v >> 16));
        return be16(off + 2, static_cast<uint16_t>(v));
    }
    std::vector<uint8_t> b;
};

// Year in bits 9 and up, month in bits 5 to 8, day in bits 0 to 4. DateWord(24, 1, 1) = 12288 + 32
// + 1 = 12321, which the records show as 2024-01-01.
constexpr uint16_t DateWord(unsigned y, unsigned m, unsigned d) { return static_cast<uint16_t>((y << 9) | (m << 5) | d); }
// Hour in bits 11 and up, minute in bits 5 to 10, and seconds halved in bits 0 to 4. TimeWord(11,
// 33, 15) therefore reads back as 11:33:30.
constexpr uint16_t TimeWord(unsigned h, unsigned mi, unsigned s2) { return static_cast<uint16_t>((h << 11) | (mi << 5) | s2); }

TEST(RzkTime, PackedDateTimeTextsOfParameterAndArchive)
{
    // On the wire the date word comes first.
    SWire w(32);
    // The date word sits at offset 0 and the time word at offset 2; the rest of the 32-byte
    // archive record stays zero.
    w.be16(0, DateWord(24, 1, 1)).be16(2, TimeWord(11, 33, 15));
    _ARCH_REC_RZK04 rec;
    ASSERT_TRUE(rec.FromWire(w.b.data(), w.b.size()));
    // Text shows the seconds from the two-second units, and ArchText always shows :00.
    EXPECT_EQ(rec.time_shtamp.Text(), QStringLiteral("2024-01-01 11:33:30"));
    EXPECT_EQ(rec.time_shtamp.ArchText(), QStringLiteral("2024-01-01 11:33:00"));
    EXPECT_EQ(rec.time_shtamp.time, TimeWord(11, 33, 15));
    EXPECT_EQ(rec.time_shtamp.date, DateWord(24, 1, 1));

    // Pack stores 59 seconds as 29 two-second units, so Text shows 58. Raw and FromRaw carry the
    // same packed words back to an equal stamp.
    const _DATE_TIME_RZK p = _DATE_TIME_RZK::Pack(2045, 1, 15, 11, 17, 59);
    EXPECT_EQ(p.ArchText(), QStringLiteral("2045-01-15 11:17:00"));
    EXPECT_EQ(p.Text(), QStringLiteral("2045-01-15 11:17:58"));
    EXPECT_EQ(_DATE_TIME_RZK::FromRaw(p.Raw()), p);
}

TEST(RzkTime, CalendarCheckWithLeapYears)
{
    // The cases cover leap years, including 2000 and 2100 under the century rule, a 31st of April,
    // month 0 and 13, day 0, hour 24 and minute 60.
    struct SCase
    {
        unsigned y, m, d, h, mi;
        bool valid;
    } cases[] = {
        {2024, 2, 29, 0, 0, true},   {2023, 2, 29, 0, 0, false}, {2000, 2, 29, 12, 0, true},
        {2100, 2, 29, 12, 0, false}, {2025, 4, 31, 0, 0, false}, {2025, 12, 31, 23, 59, true},
        {2025, 0, 10, 0, 0, false},  {2025, 13, 10, 0, 0, false}, {2025, 1, 0, 0, 0, false},
        {2025, 1, 1, 24, 0, false},  {2025, 1, 1, 0, 60, false},
    };
    for (const SCase& c : cases) {
        // Seconds are 0 so only the date and the hour and minute are tested. ToDateTime must be
        // invalid exactly when the calendar check fails.
        const _DATE_TIME_RZK p = _DATE_TIME_RZK::Pack(c.y, c.m, c.d, c.h, c.mi, 0);
        EXPECT_EQ(p.IsValidCalendar(), c.valid) << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi;
        EXPECT_EQ(p.ToDateTime().isValid(), c.valid);
    }
    // A default-made stamp must fail the check.
    EXPECT_FALSE(_DATE_TIME_RZK{}.IsValidCalendar());
}

TEST(RzkTime, ClockBytesBothWays)
{
    const QDateTime t(QDate(2025, 12, 31), QTime(23, 59, 58));
    const _CLOCK_RZK c = _CLOCK_RZK::FromDateTime(t);
    uint8_t six[6] = {};
    c.ToBytes(six);
    // The six clock bytes run from seconds to a two-digit year, each a plain binary number: 58,
    // 59, 23, 31, 12 and 25 for 2025.
    const uint8_t want[6] = {58, 59, 23, 31, 12, 25};
    EXPECT_EQ(0, memcmp(six, want, 6));
    EXPECT_EQ(_CLOCK_RZK::FromBytes(six).ToDateTime(), t);
    EXPECT_EQ(c.Text(), QStringLiteral("2025-12-31 23:59:58"));
}

TEST(RzkCurData, Model2BlockDecodes)
{
    // The 64-byte current data block of model 2. Byte 1 is set to 0xEE but no field is checked
    // there; it must still survive ToWire.
    SWire w(64);
    w.u8(0, 0x12).u8(1, 0xEE);
    // The clock bytes at 2 to 7 use the order of the clock test: 5 s, 4 min, 3 h, day 2, month 1,
    // year 25.
    const uint8_t clock[6] = {5, 4, 3, 2, 1, 25};
    for (size_t i = 0; i < 6; ++i)
        w.u8(2 + i, clock[i]);
    // Negative values go in as two's complement words: -5 becomes 0xFFFB and must read back
    // signed.
    w.be16(8, 0xA001).be16(14, 0x0102).be16(16, static_cast<uint16_t>(-5)).be16(20, static_cast<uint16_t>(-150));
    w.be16(34, 2345).be16(40, 0x00F0).be16(46, static_cast<uint16_t>(-1)).be32(48, 0x01020304).be32(60, 4000000000u);

    _CUR_DATA_RZK05 r;
    ASSERT_TRUE(r.FromWire(w.b.data(), w.b.size()));
    EXPECT_EQ(r.cfg, 0x12);
    EXPECT_EQ(r.time_dev.ToDateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(r.time_dev.Text(), QStringLiteral("2025-01-02 03:04:05"));
    EXPECT_EQ(r.flgs, 0xA001);
    EXPECT_EQ(r.err, 0x0102);
    EXPECT_EQ(r.U16(14), 0x0102);  // offset access agrees with the named field
    EXPECT_EQ(r.t_cpu, -5);
    EXPECT_EQ(r.t_a, -150);
    EXPECT_EQ(r.t_6, 2345);
    EXPECT_EQ(r.d_i, 0x00F0);
    EXPECT_EQ(r.pi_2, -1);
    EXPECT_EQ(r.op_tm_p1, 0x01020304u);
    EXPECT_EQ(r.op_tm_p4, 4000000000u);
    // ToWire must give back all 64 input bytes unchanged, including the unchecked byte 1.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(w.b.data()), 64), r.ToWire());

    // One byte short is refused.
    EXPECT_FALSE(r.FromWire(w.b.data(), 63));
    EXPECT_EQ(r.op_tm_p1, 0x01020304u);  // a refused size leaves the record as it was
}

TEST(RzkCurData, Model5ExtraFieldsAndSizesPerModel)
{
    SWire w(76);
    // Model 5 adds fields at 36 to 39, 64 to 66 and 72 to 75 of its 76-byte block. -2500 and -1
    // are checked for sign, and the single bytes for their exact places.
    w.be16(36, static_cast<uint16_t>(-2500)).u8(38, 7).u8(39, 2).be16(64, 0x1234).u8(66, 0xAB);
    w.be16(72, static_cast<uint16_t>(-1)).be16(74, 500);
    _CUR_DATA_RZK1732 r;
    ASSERT_TRUE(r.FromWire(w.b.data(), w.b.size()));
    EXPECT_EQ(r.t_nv_calc, -2500);
    EXPECT_EQ(r.res38, 7);
    EXPECT_EQ(r.src_t_nv, 2);
    EXPECT_EQ(r.res64, 0x1234);
    EXPECT_EQ(r.res66[0], 0xAB);
    EXPECT_EQ(r.ao_pos_a, -1);
    EXPECT_EQ(r.ao_pos_b, 500);

    // Indexed by model type 0 to 8. Types 0 and 8 have no block, so their size is 0.
    const unsigned sizes[] = {0, 32, 64, 64, 64, 76, 32, 64, 0};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(GetCurDataSize(t), sizes[t]) << t;

    QByteArray block(reinterpret_cast<const char*>(w.b.data()), 76);
    // SwapCurData turns the device-order block into host order in place and must match the decoded
    // record's ToHost. For model 2 the 76-byte block is refused, as model 2's size is 64.
    ASSERT_TRUE(SwapCurData(5, block));
    EXPECT_EQ(block, r.ToHost());
    EXPECT_FALSE(SwapCurData(2, block));
}

TEST(RzkCurData, Model1BlockDecodes)
{
    SWire w(32);
    // The model 1 block is only 32 bytes. -8192 at 22 checks a large negative word.
    w.u8(0, 3).be16(10, 0x8001).be16(14, 0x0004).be16(20, 77).be16(22, static_cast<uint16_t>(-8192)).be16(30, 4200);
    _CUR_DATA_RZK04 r;
    ASSERT_TRUE(r.FromWire(w.b.data(), w.b.size()));
    EXPECT_EQ(r.sa, 3);
    EXPECT_EQ(r.mod_a, 0x8001);
    EXPECT_EQ(r.err_faul, 4);
    EXPECT_EQ(r.t_o, 77);
    EXPECT_EQ(r.t_0, -8192);
    EXPECT_EQ(r.t_4, 4200);
}

TEST(RzkArchRec, Kind3Decodes)
{
    // This record type serves kind 3, which the kinds table gives to models 1 and 6. Byte 29 is
    // written but not checked.
    SWire w(32);
    w.be16(4, static_cast<uint16_t>(-1050)).be16(12, 9999).u8(14, 0x11).u8(15, 0x22);
    w.be16(16, 60).be16(22, 3600).be16(24, static_cast<uint16_t>(-300)).be16(26, 45);
    w.u8(28, 0x21).u8(29, 0x43).u8(30, 0x65).u8(31, 0);
    _ARCH_REC_RZK04 r;
    ASSERT_TRUE(r.FromWire(w.b.data(), w.b.size()));
    EXPECT_EQ(r.t_0, -1050);
    EXPECT_EQ(r.t_4, 9999);
    EXPECT_EQ(r.ev, 0x11);
    EXPECT_EQ(r.er, 0x22);
    EXPECT_EQ(r.wrk_k1, 60);
    EXPECT_EQ(r.wrk_h2, 3600);
    EXPECT_EQ(r.dmax_t1t0, -300);
    EXPECT_EQ(r.sigma_t1t0, 45);
    EXPECT_EQ(r.tk_tcp, 0x21);
    EXPECT_EQ(r.i_o, 0x65);
}

TEST(RzkArchRec, Kinds4And5DifferInByteTemperatures)
{
    SWire w(32);
    // Bytes 4, 11 and 15 hold one-byte temperatures, read as signed or unsigned depending on the
    // block kind.
    w.u8(4, 246).u8(11, 0x80).u8(12, 9).u8(14, 0x12).u8(15, 250).be16(16, 1000).be16(26, 0xBEEF);
    w.u8(28, 1).u8(29, 2).u8(30, 3);
    _ARCH_REC_RZK05 r;
    ASSERT_TRUE(r.FromWire(w.b.data(), w.b.size()));
    // With BLOCK_ARCH_RZK05S a byte is signed: 246 gives -10, 0x80 gives -128 and 250 gives -6.
    // With BLOCK_ARCH_RZK05 the same 246 stays 246.
    EXPECT_EQ(_ARCH_REC_RZK05::Temp(BLOCK_ARCH_RZK05S, r.t_a), -10);
    EXPECT_EQ(_ARCH_REC_RZK05::Temp(BLOCK_ARCH_RZK05, r.t_a), 246);
    EXPECT_EQ(_ARCH_REC_RZK05::Temp(BLOCK_ARCH_RZK05S, r.t_6), -128);
    EXPECT_EQ(_ARCH_REC_RZK05::Temp(BLOCK_ARCH_RZK05S, r.t_cpu), -6);
    EXPECT_EQ(r.pi_1, 9);
    EXPECT_EQ(r.cfg, 0x12);
    EXPECT_EQ(r.tm_h1, 1000);
    EXPECT_EQ(r.mod_b, 0xBEEF);
    EXPECT_EQ(r.d_i, 1);
    EXPECT_EQ(r.r_o, 2);
    EXPECT_EQ(r.flgs, 3);

    // The archive kind of each model type: 3 for models 1 and 6, 4 for model 2, 5 for models 3, 4,
    // 5 and 7, and none for 0 and 8.
    const int kinds[] = {0, 3, 4, 5, 5, 5, 3, 5, 0};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(GetArchKind(t), kinds[t]) << t;
}

TEST(RzkParam, ControlLoopDecodesAndEncodes)
{
    SWire w(72);
    // The 72-byte control loop block mixes single bytes at 1, 3 and 15 with big-endian words. -550
    // at 18 checks a signed word.
    w.u8(1, 2).u8(3, 1).be16(4, 155).be16(8, 50).be16(10, 1200).be16(12, 15).u8(15, 1);
    w.be16(16, 2000).be16(18, static_cast<uint16_t>(-550)).be16(26, 9000);
    w.be16(32, 7500).be16(46, 3000).be16(48, 12000).be16(62, 7000);
    // A date and time word pair sits at 64 and 66, and a 32-bit word at 68.
    w.be16(64, DateWord(25, 3, 9)).be16(66, TimeWord(8, 30, 0)).be32(68, 0xDEADBEEF);
    _CONT_RZK04 c;
    ASSERT_TRUE(c.FromWire(w.b.data(), w.b.size()));
    EXPECT_EQ(c.sa, 2);
    EXPECT_EQ(c.moc, 1);
    EXPECT_EQ(c.ctrl_coef, 155);
    EXPECT_EQ(c.poll_rate, 50);
    EXPECT_EQ(c.full_move, 1200);
    EXPECT_EQ(c.min_imp, 15);
    EXPECT_EQ(c.sens_water, 1);
    EXPECT_EQ(c.t_norm, 2000);
    EXPECT_EQ(c.t_low, -550);
    EXPECT_EQ(c.t_lim_up, 9000);
    EXPECT_EQ(c.p1_m25, 7500);
    EXPECT_EQ(c.p8_p10, 3000);
    EXPECT_EQ(c.p1_m25_l, 12000);
    EXPECT_EQ(c.p8_p10_l, 7000);
    EXPECT_EQ(c.time_dev.Text(), QStringLiteral("2025-03-09 08:30:00"));
    EXPECT_EQ(c.crc, 0xDEADBEEFu);

    // A record built in memory goes out big-endian.
    _CONT_RZK04 out;
    // A record built in memory from defaults: -2 in t_norm must go out as 0xFF 0xFE at 16 and 17,
    // and the 32-bit value must go out high byte first at 68.
    out.t_norm = -2;
    out.crc = 0x01020304;
    const QByteArray wire = out.ToWire();
    ASSERT_EQ(wire.size(), 72);
    EXPECT_EQ(static_cast<uint8_t>(wire[16]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(wire[17]), 0xFE);
    EXPECT_EQ(wire.mid(68), QByteArray("\x01\x02\x03\x04", 4));
}

TEST(RzkParam, PumpsWeekAndSensorsDecode)
{
    SWire wp(32);
    // Bytes 0, 1, 3 and 9 to 15 are checked; 5 and 7 are set but not read back here.
    wp.u8(0, 0xFF).u8(1, 3).u8(3, 1).u8(5, 1).u8(7, 0).u8(9, 1).be16(10, 305).be16(12, 600).be16(14, 4);
    _PUMP_RZK04 p;
    ASSERT_TRUE(p.FromWire(wp.b.data(), wp.b.size()));
    EXPECT_EQ(p.res0, 0xFF);
    EXPECT_EQ(p.tcp, 3);
    EXPECT_EQ(p.mod_avr, 1);
    EXPECT_EQ(p.pump_del, 305);
    EXPECT_EQ(p.pump_lim, 600);
    EXPECT_EQ(p.rest, 4);

    SWire ww(64);
    // The test reads the hour at 54 and the minute at 55 as day 6, period 1, item 1, and the hour
    // at 0 and the minute at 1 as day 0, period 0, item 0.
    ww.u8(54, 22).u8(55, 45).u8(0, 6).u8(1, 30);
    _WEEK_RZK04 wk;
    ASSERT_TRUE(wk.FromWire(ww.b.data(), ww.b.size()));
    EXPECT_EQ(wk.Point(6, 1, 1).h, 22);  // Sunday, period 2, "Ниже"
    EXPECT_EQ(wk.Point(6, 1, 1).m, 45);
    EXPECT_EQ(wk.Point(0, 0, 0).h, 6);
    EXPECT_EQ(wk.Point(0, 0, 0).m, 30);

    SWire ws(28);
    // The sensor block starts with the date and time words. U8 and I16 read by offset: 0x3F at 5
    // and -990 at 16.
    ws.be16(0, DateWord(25, 6, 1)).be16(2, TimeWord(10, 0, 0)).u8(5, 0x3F).be16(16, static_cast<uint16_t>(-990));
    _SENS_RZK05 s;
    ASSERT_TRUE(s.FromWire(ws.b.data(), ws.b.size()));
    EXPECT_EQ(s.time_dev.Text(), QStringLiteral("2025-06-01 10:00:00"));
    EXPECT_EQ(s.U8(5), 0x3F);
    EXPECT_EQ(s.I16(16), -990);

    SWire wy(188);
    // The 188-byte system block. SYSTEM_OFF_KIND is byte 5, SYSTEM_OFF_FULL_MOVE the word at 14
    // and SYSTEM_OFF_REG_TYPE byte 93, while byte 92 is a separate byte.
    wy.u8(5, 2).be16(14, 1200).u8(92, 0x55).u8(93, 1).be16(130, 77);
    _SYSTEM_RZK1732 y;
    ASSERT_TRUE(y.FromWire(wy.b.data(), wy.b.size()));
    EXPECT_EQ(y.U8(SYSTEM_OFF_KIND), 2);
    EXPECT_EQ(y.U16(SYSTEM_OFF_FULL_MOVE), 1200);
    EXPECT_EQ(y.U8(SYSTEM_OFF_REG_TYPE), 1);  // single bytes in model 5, not a 16-bit field
    EXPECT_EQ(y.U8(92), 0x55);
    EXPECT_EQ(y.U16(130), 77);

    // Both tables are indexed by model type 0 to 8, and 0 means the model has no such block.
    const unsigned sens[] = {0, 16, 28, 28, 28, 30, 40, 28, 0};
    const unsigned sys[] = {0, 0, 140, 188, 188, 188, 0, 188, 0};
    for (int t = 0; t <= 8; ++t) {
        EXPECT_EQ(GetSensBlockSize(t), sens[t]) << t;
        EXPECT_EQ(GetSystemBlockSize(t), sys[t]) << t;
    }
    // Equal sizes hide different layouts: models 3 and 7, 4 and 2 each swap other sensor fields.
    const SWireLayout* sensLayouts[] = {nullptr,
                                        &_SENS_RZK04::Layout(),
                                        &_SENS_RZK05::Layout(),
                                        &_SENS_RZK0432::Layout(),
                                        &_SENS_RZK0532::Layout(),
                                        &_SENS_RZK1732::Layout(),
                                        &_SENS_RZK04P::Layout(),
                                        &_SENS_RZK0432::Layout(),
                                        nullptr};
    // The pointers are compared, not the contents, so models 3, 4 and 7 must share one system
    // layout object and model 2 must use a different one.
    const SWireLayout* sysLayouts[] = {nullptr,
                                       nullptr,
                                       &_SYSTEM_RZK05::Layout(),
                                       &_SYSTEM_RZK0432::Layout(),
                                       &_SYSTEM_RZK0432::Layout(),
                                       &_SYSTEM_RZK1732::Layout(),
                                       nullptr,
                                       &_SYSTEM_RZK0432::Layout(),
                                       nullptr};
    for (int t = 0; t <= 8; ++t) {
        EXPECT_EQ(GetSensLayout(t), sensLayouts[t]) << t;
        EXPECT_EQ(GetSystemLayout(t), sysLayouts[t]) << t;
    }
}

// Changes every byte of a block, one at a time, and checks that the comparison notices exactly
// the bytes of the settable fields.
template <typename R>
void ExpectComparedBytes(const std::set<size_t>& compared)
{
    // Every byte gets a distinct non-zero value. XOR with 0x40 then changes one bit of one byte
    // per round, and the comparison must report a change exactly at the bytes listed in compared.
    R base;
    for (size_t i = 0; i < sizeof(R); ++i)
        base.SetU8(i, static_cast<uint8_t>(i + 1));
    EXPECT_FALSE(ParamDiffers(base, base));
    for (size_t i = 0; i < sizeof(R); ++i) {
        R changed = base;
        changed.SetU8(i, static_cast<uint8_t>(base.U8(i) ^ 0x40));
        EXPECT_EQ(ParamDiffers(base, changed), compared.count(i) > 0) << R::Layout().name << " byte " << i;
    }
}

// Expands inclusive ranges into single offsets, so {3, 5} gives 3, 4 and 5.
std::set<size_t> Bytes(std::initializer_list<std::pair<size_t, size_t>> ranges)
{
    std::set<size_t> s;
    for (auto [from, to] : ranges)
        for (size_t i = from; i <= to; ++i)
            s.insert(i);
    return s;
}

TEST(RzkParam, ComparisonsLookOnlyAtSettableFields)
{
    // Each set lists the bytes the comparison must notice in that record. Bytes left out, such as
    // 0, 2 and 6 to 7 of the control loop block, must never count as a change.
    ExpectComparedBytes<_CONT_RZK04>(Bytes({{1, 1}, {3, 5}, {8, 13}, {15, 27}, {32, 63}}));
    ExpectComparedBytes<_PUMP_RZK04>(Bytes({{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 15}}));
    std::set<size_t> hours;
    // Only the even bytes from 0 to 54 are compared: the hour of each of the 28 weekly switches,
    // not the minute after it.
    for (size_t i = 0; i < 56; i += 2)
        hours.insert(i);
    ExpectComparedBytes<_WEEK_RZK04>(hours);
    // Every byte from 0 to 31 of the 40-byte model 6 sensor block is compared. In the model 1
    // block only byte 1 is.
    ExpectComparedBytes<_SENS_RZK04P>(Bytes({{0, 31}}));
    ExpectComparedBytes<_SENS_RZK04>(Bytes({{1, 1}}));
}

}  // namespace
