/*
 * Tests the simulated regulator device by calling Handle directly with decoded requests, with no
 * framing or transport in between. Helpers build function 3, 16 and 20 requests and fix the time
 * at one local moment, so clock bytes and archive stamps can be checked exactly. Unpack decodes
 * the packed date/time words that settings blocks and archive records carry. The tests cover area
 * sizes per model, exception codes, the hourly archive ring, clock and settings writes, system
 * kinds, valve commands and fixed fields. The last test drives a device through the bus and checks
 * what it logs.
 */
#include "sim/simbus.h"
#include "sim/simdevice.h"
#include "support/simregulator.h"

#include "device/modeltable.h"

#include <gtest/gtest.h>

#include <ctime>

using dkssim::Bytes;
using dkssim::CSimDevice;
using dkssim::SAnswer;
using dkssim::SDeviceSpec;
using dkssim::SRequest;

namespace {

// 15 March 2025, 10:20:30 local time.
std::time_t TestNow()
{
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean 2025 and March; tm_isdst -1
    // lets mktime decide daylight saving.
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Takes int so that negative valve commands work: -1000 is written as its two's complement bytes
// 0xFC 0x18.
void Put16(Bytes& b, int v)
{
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(v & 0xFF));
}

SRequest Read(uint16_t start, uint16_t count)
{
    SRequest r{1, 3, {}};
    Put16(r.data, start);
    Put16(r.data, count);
    return r;
}

SRequest Write(uint16_t start, const Bytes& values)
{
    SRequest r{1, 16, {}};
    Put16(r.data, start);
    Put16(r.data, static_cast<int>(values.size() / 2));
    r.data.push_back(static_cast<uint8_t>(values.size()));
    r.data.insert(r.data.end(), values.begin(), values.end());
    return r;
}

// fileNo and length default to what the device accepts, file 1 and 16 registers; the exception
// test changes them to get codes 2 and 3.
SRequest Archive(std::initializer_list<int> records, int fileNo = 1, int length = 16)
{
    SRequest r{1, 20, {static_cast<uint8_t>(records.size() * 7 + 1)}};
    for (int rec : records) {
        r.data.push_back(6);
        Put16(r.data, fileNo);
        Put16(r.data, rec);
        Put16(r.data, length);
    }
    return r;
}

// Each request is handled at the fixed test time unless a later time is passed; whether it wrote
// is ignored.
SAnswer Ask(CSimDevice& d, const SRequest& r, std::time_t now = TestNow())
{
    bool wrote = false;
    return d.Handle(r, now, wrote);
}

// Register bytes of a normal function 3 answer.
Bytes Regs(const SAnswer& a)
{
    EXPECT_EQ(a.function, 3);
    EXPECT_FALSE(a.data.empty());
    if (a.data.empty())
        return {};
    // A normal read answer is a byte count followed by that many bytes; the count is checked
    // against the size and then dropped.
    EXPECT_EQ(a.data[0] + 1u, a.data.size());
    return Bytes(a.data.begin() + 1, a.data.end());
}

int Be16(const Bytes& b, size_t at) { return (b.at(at) << 8) | b.at(at + 1); }

// Packed date/time on the wire: date word, then time word. Returns local time.
std::time_t Unpack(const Bytes& b, size_t at)
{
    // The date word holds years since 2000 in bits 15-9, the month in 8-5 and the day in 4-0. The
    // time word holds hours in 15-11, minutes in 10-5 and half the seconds in 4-0. Adding 100
    // makes the year count from 1900.
    const int date = Be16(b, at), time = Be16(b, at + 2);
    std::tm t{};
    t.tm_year = (date >> 9) + 100;
    t.tm_mon = ((date >> 5) & 0x0F) - 1;
    t.tm_mday = date & 0x1F;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 0x3F;
    t.tm_sec = (time & 0x1F) * 2;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

SDeviceSpec Regulator(int model, int history = -1, int last = -1)
{
    SDeviceSpec s = SimRegulator(model, 1, "Ab12", history);
    // lastRecord is set after SimRegulator so a test can place the newest archive record anywhere
    // in the ring.
    s.lastRecord = last;
    return s;
}

TEST(SimDevice, EveryModelServesItsAreasInTheirSizes)
{
    const std::time_t now = TestNow();
    for (int model = 1; model <= 7; ++model) {
        SCOPED_TRACE(model);
        CSimDevice d(Regulator(model), now);
        const SRegArea id = GetRegArea(model, AREA_ID_STR);
        const Bytes idBytes = Regs(Ask(d, Read(id.start, id.count)));
        // The identification is 32 bytes of padded Latin-1 text, and its trimmed form must name
        // the model.
        ASSERT_EQ(idBytes.size(), 32u);
        const QString idText = QString::fromLatin1(reinterpret_cast<const char*>(idBytes.data()), 32).trimmed();
        EXPECT_EQ(IdStrToDevTypeName(idText), GetDevTypeName(model)) << idText.toStdString();

        const SRegArea sn = GetRegArea(model, AREA_SER_NUM);
        const Bytes snBytes = Regs(Ask(d, Read(sn.start, sn.count)));
        // The four-character serial comes back padded with spaces to six bytes.
        EXPECT_EQ(std::string(snBytes.begin(), snBytes.end()), "Ab12  ");

        for (int area : {AREA_CUR_DATA, AREA_LAST_ARCH, AREA_CLOCK, AREA_SYSTEM_A, AREA_PUMPS, AREA_WEEK, AREA_STATE,
                         AREA_FLAP_A, AREA_FLAP_B, AREA_STROKE_A, AREA_STROKE_B, AREA_SENSORS, AREA_SYSTEM_B,
                         AREA_REG_TYPE_A, AREA_REG_TYPE_B}) {
            const SRegArea a = GetRegArea(model, area);
            // Areas a model lacks have count 0 and are skipped.
            if (!a.count)
                continue;
            EXPECT_EQ(Regs(Ask(d, Read(a.start, a.count))).size(), a.count * 2u) << "area " << area;
        }
        // The clock bytes of the current data block are the clock area.
        const SRegArea cur = GetRegArea(model, AREA_CUR_DATA);
        const Bytes block = Regs(Ask(d, Read(cur.start, cur.count)));
        const Bytes clock = Regs(Ask(d, Read(3101, 3)));
        // Bytes 2 to 7 of current data are registers 3101-3103 and equal the clock. 30 20 10 15 3
        // 25 is seconds, minutes, hours, day, month and two-digit year of TestNow.
        EXPECT_EQ(Bytes(block.begin() + 2, block.begin() + 8), clock);
        EXPECT_EQ(clock, Bytes({30, 20, 10, 15, 3, 25}));
        // The full-stroke time register lies inside the settings block that holds it.
        const SRegArea stroke = GetRegArea(model, AREA_STROKE_A);
        EXPECT_GT(Be16(Regs(Ask(d, Read(stroke.start, 1))), 0), 0);
    }
}

TEST(SimDevice, ExceptionsWhereARealDeviceGivesThem)
{
    CSimDevice d(Regulator(3), TestNow());
    struct SCase
    {
        const char* what;
        SRequest request;
        int code;
    } cases[] = {
        {"function 4", SRequest{1, 4, {0, 0, 0, 1}}, 1},
        {"function 6", SRequest{1, 6, {0x0C, 0x1C, 0, 1}}, 1},
        {"read outside every area", Read(5000, 2), 2},
        {"read running past an area", Read(3100, 40), 2},
        {"read of 0 registers", Read(0, 0), 3},
        {"read of 126 registers", Read(0, 126), 3},
        {"write into the identification", Write(0, Bytes(4, 0x41)), 2},
        {"write into current data", Write(3100, Bytes(2, 0)), 2},
        {"write with a byte count that does not fit", SRequest{1, 16, {0x04, 0x4C, 0, 2, 2, 0, 1}}, 3},
        {"clock write of 31 February", Write(3101, Bytes({0, 0, 12, 31, 2, 25})), 3},
        {"archive record past the ring", Archive({1920}), 2},
        {"archive of another file", Archive({1}, 2), 2},
        {"archive record length 8", Archive({1}, 1, 8), 3},
        {"archive with 8 records in one request", Archive({8, 7, 6, 5, 4, 3, 2, 1}), 3},
        // The published byte count 7*n does not count itself; this family's devices refuse it.
        {"archive in the standard form", SRequest{1, 20, {7, 6, 0, 1, 0, 1, 0, 16}}, 3},
    };
    for (const SCase& c : cases) {
        const SAnswer a = Ask(d, c.request);
        // An exception keeps the request's function with bit 7 set and carries one code byte, in
        // standard Modbus meaning: 1 illegal function, 2 illegal data address, 3 illegal data
        // value.
        EXPECT_EQ(a.function, c.request.function | 0x80) << c.what;
        EXPECT_EQ(a.data, Bytes({static_cast<uint8_t>(c.code)})) << c.what;
    }
}

TEST(SimDevice, ArchiveRingEndsAtTheHourBeforeTheClockAndWraps)
{
    // 10 hours of history whose newest record sits at ring position 2 of 896.
    CSimDevice d(Regulator(1, 10, 2), TestNow());
    // Register 2101 gives the ring position of the newest record, here the lastRecord passed in.
    EXPECT_EQ(Be16(Regs(Ask(d, Read(2101, 1))), 0), 2);
    const SAnswer a = Ask(d, Archive({2, 1, 0}));
    ASSERT_EQ(a.function, 20);
    // Three records answer as one total byte count, then 34 bytes each: sub-length 33, reference
    // type 6 and 32 data bytes, so 1 + 3*34 = 103.
    ASSERT_EQ(a.data.size(), 1u + 3 * 34);
    EXPECT_EQ(a.data[0], 3 * 34);
    // The newest record is the whole hour before the clock: 10:20:30 less 20 min 30 s is 10:00,
    // and an hour earlier is 09:00.
    const std::time_t newest = TestNow() - 20 * 60 - 30 - 3600;  // 09:00
    for (int i = 0; i < 3; ++i) {
        const Bytes sub(a.data.begin() + 1 + i * 34, a.data.begin() + 1 + (i + 1) * 34);
        EXPECT_EQ(sub[0], 33);
        EXPECT_EQ(sub[1], 6);
        EXPECT_EQ(Unpack(sub, 2), newest - i * 3600) << i;
        // Index 33 is the last of the 32 data bytes, after sub-length and type.
        EXPECT_EQ(sub[2 + 31], 0) << "check byte";
    }
    // The ring wraps: 895 back to 889 hold the older seven of the ten hours.
    const SAnswer older = Ask(d, Archive({895, 894, 893, 892, 891, 890, 889}));
    ASSERT_EQ(older.data.size(), 1u + 7 * 34);
    // Offset 3 skips the total byte count, the sub-length and the reference type.
    EXPECT_EQ(Unpack(older.data, 3), newest - 3 * 3600);
    EXPECT_EQ(Unpack(older.data, 3 + 6 * 34), newest - 9 * 3600);
    // Beyond the history the memory is erased: check byte not 0.
    const SAnswer erased = Ask(d, Archive({888}));
    // Index 34 is the last data byte of the single sub-answer (count byte, sub-length, type, then
    // 32 data bytes).
    EXPECT_EQ(erased.data[2 + 32], 0xFF);

    // Two hours later there are two new records after position 2.
    const SAnswer later = Ask(d, Read(2101, 1), TestNow() + 2 * 3600);
    // Two hours on, the ring has moved two places past 2 to 4, and record 4 is stamped 11:00.
    EXPECT_EQ(Be16(Regs(later), 0), 4);
    const SAnswer fresh = Ask(d, Archive({4}), TestNow() + 2 * 3600);
    EXPECT_EQ(Unpack(fresh.data, 3), newest + 2 * 3600);
}

TEST(SimDevice, ClockWriteMovesTheDeviceClock)
{
    CSimDevice d(Regulator(2), TestNow());
    // 31 December 2025, 23:59:58: the bytes the program sends for that time.
    const SAnswer a = Ask(d, Write(3101, Bytes({58, 59, 23, 31, 12, 25})));
    EXPECT_EQ(a.function, 16);
    EXPECT_EQ(Regs(Ask(d, Read(3101, 3))), Bytes({58, 59, 23, 31, 12, 25}));
    // The clock runs on from there.
    EXPECT_EQ(Regs(Ask(d, Read(3101, 3), TestNow() + 3)), Bytes({1, 0, 0, 1, 1, 26}));
}

TEST(SimDevice, SettingsWritesAreKeptAndStampedWithTheDeviceTime)
{
    const std::time_t now = TestNow();
    for (int model : {1, 3, 5}) {
        SCOPED_TRACE(model);
        CSimDevice d(Regulator(model), now);
        const SRegArea a = GetRegArea(model, AREA_SYSTEM_A);
        Bytes block = Regs(Ask(d, Read(a.start, a.count)));
        block[14] = 0;
        block[15] = 99;  // register offset 7 (two-system full stroke) or part of model 1's loop
        const SAnswer w = Ask(d, Write(a.start, block), now);
        ASSERT_EQ(w.function, 16);
        // A function 16 answer echoes the start and the register count.
        EXPECT_EQ(Be16(w.data, 0), a.start);
        EXPECT_EQ(Be16(w.data, 2), a.count);
        const Bytes back = Regs(Ask(d, Read(a.start, a.count)));
        EXPECT_EQ(back[15], 99);
        // Single-loop models keep the write stamp at byte 64 of the block, the others at its
        // start.
        const size_t stamp = IsSingleLoopModel(model) ? 64 : 0;
        // The packed time has two-second resolution, so the stamp is the write time rounded down
        // to an even second.
        EXPECT_EQ(Unpack(back, stamp), now - now % 2) << "time of writing";
    }
}

TEST(SimDevice, SystemKindsShowInCurrentDataAndSwitchOff)
{
    SDeviceSpec s = Regulator(4);
    s.kindA = 1;
    s.kindB = 0;
    CSimDevice d(s, TestNow());
    const Bytes cur = Regs(Ask(d, Read(3100, 32)));
    // Byte 0 of current data follows system B's kind here: 0x10 with B at 0, and 0x12 after the
    // settings write sets it to 2.
    EXPECT_EQ(cur[0], 0x10);
    EXPECT_EQ(Be16(cur, 12), 0) << "state word of the switched-off system";
    // Turning system B into hot water through a settings write shows at once.
    const SRegArea b = GetRegArea(4, AREA_SYSTEM_B);
    Bytes block = Regs(Ask(d, Read(b.start, b.count)));
    // Byte 5 of the system B settings block holds its kind, as the next current-data read shows.
    block[5] = 2;
    Ask(d, Write(b.start, block));
    EXPECT_EQ(Regs(Ask(d, Read(3100, 32)))[0], 0x12);
}

TEST(SimDevice, ValveCommandsAreObservedPerSystem)
{
    CSimDevice single(Regulator(1), TestNow());
    Bytes v;
    Put16(v, -1000);
    // On single-loop model 1, register 3108 takes system A's valve command; on model 3, register
    // 1601 takes system B's.
    EXPECT_EQ(Ask(single, Write(3108, v)).function, 16);
    // LastValveCommand is empty until a command is written, and the value comes back signed.
    ASSERT_TRUE(single.LastValveCommand());
    EXPECT_EQ(single.LastValveCommand()->system, 'A');
    EXPECT_EQ(single.LastValveCommand()->value, -1000);

    CSimDevice two(Regulator(3), TestNow());
    Bytes w;
    Put16(w, 600);
    EXPECT_EQ(Ask(two, Write(1601, w)).function, 16);
    EXPECT_EQ(two.LastValveCommand()->system, 'B');
    EXPECT_EQ(two.LastValveCommand()->value, 600);
}

TEST(SimDevice, FixedFieldsHoldTheirValue)
{
    SDeviceSpec s = Regulator(2);
    // A fixed field replaces the simulated value wherever the field appears: here in register 3107
    // and in word 7 (byte 14) of current data.
    s.fixed["err"] = 0x0101;
    CSimDevice d(s, TestNow());
    EXPECT_EQ(Be16(Regs(Ask(d, Read(3107, 1))), 0), 0x0101) << "state word area";
    EXPECT_EQ(Be16(Regs(Ask(d, Read(3100, 32))), 14), 0x0101);
}

}  // namespace

namespace {

// Every valve command is printed with its value, without --verbose, so a person at the
// simulator sees what the program sent; an exception answer moved nothing and prints nothing.
TEST(SimBus, ValveCommandsArePrinted)
{
    dkssim::CSimClock clock;
    dkssim::CSimBus bus(false, clock);
    std::string error;
    ASSERT_TRUE(bus.AddDevice(Regulator(3), error)) << error;
    std::vector<std::string> lines;
    bus.SetLog([&lines](const std::string& line) { lines.push_back(line); }, false);

    Bytes v;
    Put16(v, -450);
    // On model 3, register 1601 is system B's valve; the write is answered and logs exactly one
    // line.
    EXPECT_EQ(bus.Process(Write(1601, v)).silent, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "valve: address 1 system B command -450");

    dkssim::SFault refuse;
    // The fault answers a valve request with exception 4, so the write to 1600 moves nothing and
    // the line count stays at one.
    ASSERT_TRUE(dkssim::ParseFault("request=valve,exception=4", refuse, error)) << error;
    bus.AddFault(refuse);
    bus.Process(Write(1600, v));
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
