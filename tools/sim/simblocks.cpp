/*
 * Builds every byte block a simulated regulator serves: factory settings for its settings areas,
 * the current data block and hourly archive records. PlantAt turns a time and a per-device seed
 * into a plant state from seasonal and daily curves plus hash noise that changes once an hour, so
 * the same seed, time and time zone give the same values. CurrentDataBlock and ArchiveRecord pack
 * that state in each model's layout through CWireBlock. The field tables let callers override
 * current-data fields by name and list those names, and the packed write time inside settings
 * blocks sits where WriteTimeOffset says.
 */
#include "sim/simblocks.h"

#include "device/modeltable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dkssim {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The time a fresh device says its settings were last written: 1 September 2024, 10:00.
uint32_t FactoryWriteTime()
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // tm_mon counts from 0, so 8 is September; the value-initialised tm leaves minutes and seconds
    // at 0.
    t.tm_mon = 8;
    t.tm_mday = 1;
    t.tm_hour = 10;
    return PackDateTime(t);
}

// Small repeatable noise in [-1, 1] for a device and an hour.
double Noise(unsigned seed, long long slot)
{
    // Multiplies and xor-shifts the hour slot and the seed together, so neighbouring hours or
    // seeds give unrelated values while the same pair always gives the same one.
    uint64_t x = (static_cast<uint64_t>(slot) * 0x9E3779B97F4A7C15ull) ^ (uint64_t{seed} * 0xBF58476D1CE4E5B9ull);
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The remainder 0..20000 scaled by 1/10000 and shifted down by 1 gives [-1, 1] in steps of
    // 0.0001; a remainder of 15000 gives 0.5.
    return static_cast<double>(x % 20001) / 10000.0 - 1.0;
}

// Hundredths, rounded: 21.337 gives 2134 and -6.004 gives -600.
int Centi(double v) { return static_cast<int>(std::lround(v * 100)); }
// One-byte archive temperatures shifted by 64 and clamped: the signed form turns 55.4 into 55 - 64
// = -9, the unsigned form turns -5.6 into -6 + 64 = 58.
int SignedByteTemp(double v) { return std::clamp(static_cast<int>(std::lround(v)) - 64, -127, 127); }
int UnsignedByteTemp(double v) { return std::clamp(static_cast<int>(std::lround(v)) + 64, 1, 255); }

void PutWeek(CWireBlock& b, size_t base)
{
    // Each day: normal from 6:00, lowered from 22:00; the second period unused (24 = none).
    for (int day = 0; day < 7; ++day) {
        // Each day takes 8 bytes as four (hour, minute) byte pairs, so day d starts at base + 8d
        // and seven days fill 56 bytes; DefaultWeekBlock therefore puts its write time at 56.
        const size_t at = base + static_cast<size_t>(day) * 8;
        const int hours[4] = {6, 22, 24, 24};
        for (int i = 0; i < 4; ++i) {
            b.Put8(at + static_cast<size_t>(i) * 2, hours[i]);
            b.Put8(at + static_cast<size_t>(i) * 2 + 1, 0);
        }
    }
}

// A named current-data field: its byte offset in the block and the width that picks Put8, Put16 or
// Put32 when an override is written.
struct SField
{
    const char* name;
    size_t offset;
    int width;  // 8, 16 or 32
};

// Fields of single-loop models. "err_faul" and "err" name the same word at offset 14, so either
// name overrides it.
constexpr SField kLoopFields[] = {
    {"sa", 0, 8},        {"flgs", 8, 16},   {"mod_a", 10, 16}, {"br_ev", 12, 16}, {"err_faul", 14, 16},
    {"err", 14, 16},     {"outp_inp", 16, 16}, {"v_bat", 18, 16}, {"t_o", 20, 16},  {"t_0", 22, 16},
    {"t_1", 24, 16},     {"t_2", 26, 16},   {"t_3", 28, 16},   {"t_4", 30, 16},
};
// Fields of the other models; the four 32-bit op_tm_p fields at 48..63 are where CurrentDataBlock
// writes the pump run hours.
constexpr SField kSystemFields[] = {
    {"cfg", 0, 8},       {"flgs", 8, 16},   {"mod_a", 10, 16}, {"mod_b", 12, 16}, {"err", 14, 16},
    {"t_cpu", 16, 16},   {"v_bat", 18, 16}, {"t_a", 20, 16},   {"t_b", 22, 16},   {"t_1", 24, 16},
    {"t_2", 26, 16},     {"t_3", 28, 16},   {"t_4", 30, 16},   {"t_5", 32, 16},   {"t_6", 34, 16},
    {"d_i", 40, 16},     {"r_o", 42, 16},   {"pi_1", 44, 16},  {"pi_2", 46, 16},  {"op_tm_p1", 48, 32},
    {"op_tm_p2", 52, 32}, {"op_tm_p3", 56, 32}, {"op_tm_p4", 60, 32},
};
// Extra fields that FindField and CurrentDataFieldNames add only for DEV_RZK17M_32.
constexpr SField kModel5Fields[] = {{"t_7", 36, 16}, {"ao_a", 72, 16}, {"ao_b", 74, 16}};

}  // namespace

Bytes DefaultSensorBlock(int model)
{
    // The block is as long as the model's sensor area, two bytes per register; models without a
    // case get just that sized block. WriteTimeOffset gives 8 for DEV_RZK04M_03 sensors and 32 or
    // 0 for the others, so moving a write time here needs the same change there.
    CWireBlock b(GetRegArea(model, AREA_SENSORS).count * 2u);
    switch (model) {
    case DEV_RZK04M_03:
        b.Put8(1, 0);  // Pt1000
        b.Put32(8, FactoryWriteTime());
        break;
    case DEV_RZK04P_03: b.Put32(32, FactoryWriteTime()); break;
    case DEV_RZK05M_03:
        b.Put32(0, FactoryWriteTime());
        b.Put8(9, 5);   // P1: 1.0 MPa transducer
        b.Put8(11, 5);  // P2
        break;
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        b.Put32(0, FactoryWriteTime());
        b.Put16(4, 1);  // input scheme 1
        break;
    case DEV_RZK05M_32:
    case DEV_RZK17M_32:
        b.Put32(0, FactoryWriteTime());
        b.Put16(4, 1);
        b.Put16(8, 5);
        b.Put8(11, 5);
        if (model == DEV_RZK17M_32)
            b.Put16(28, -10);  // outdoor temperature assumed when T2 fails
        break;
    default: break;
    }
    return b.Data();
}

Bytes DefaultLoopBlock()
{
    // 72 bytes: parameters up to offset 17, two 8-point curves at 32..47 and 48..63, and the write
    // time at 64 after them.
    CWireBlock b(72);
    b.Put8(1, 1);       // heating loop
    b.Put8(3, 1);       // АВТО
    b.Put16(4, 5);      // control coefficient 0.5
    b.Put16(8, 6000);   // polling rate 600
    b.Put16(10, 600);   // full stroke 60 s
    b.Put16(12, 5);     // minimal pulse 0.5 s
    b.Put16(16, 5000);  // normal temperature 50 °C
    // Temperatures are stored in hundredths of a degree; the second curve runs 10 °C below the
    // first, so its first point is (95 - 10) * 100 = 8500.
    const int graph[8] = {95, 88, 80, 72, 64, 56, 48, 40};
    for (int i = 0; i < 8; ++i) {
        b.Put16(32 + static_cast<size_t>(i) * 2, graph[i] * 100);
        b.Put16(48 + static_cast<size_t>(i) * 2, (graph[i] - 10) * 100);
    }
    b.Put32(64, FactoryWriteTime());
    return b.Data();
}

Bytes DefaultPumpBlock()
{
    // The write time goes at 24, the offset WriteTimeOffset gives for AREA_PUMPS of single-loop
    // models.
    CWireBlock b(32);
    b.Put8(1, 1);     // pump Н1
    b.Put8(3, 1);     // АВТО
    b.Put16(10, 10);  // switch-on delay 1.0 s
    b.Put16(14, 1);   // restart after 1 h
    b.Put32(24, FactoryWriteTime());
    return b.Data();
}

Bytes DefaultWeekBlock()
{
    // The week program fills bytes 0..55 and the write time follows at 56, the offset
    // WriteTimeOffset gives for AREA_WEEK.
    CWireBlock b(64);
    PutWeek(b, 0);
    b.Put32(56, FactoryWriteTime());
    return b.Data();
}

Bytes DefaultSystemBlock(int model, int kind)
{
    // DEV_RZK05M_03 uses a 140-byte layout with temperatures in hundredths (5000 is 50 °C) and
    // 9-point curves; every other model gets 188 bytes with whole degrees and curves of 7, 8 and 8
    // points. Both start with the write time at 0, where WriteTimeOffset puts it for system areas
    // of two-system models.
    const bool small = model == DEV_RZK05M_03;
    CWireBlock b(small ? 140 : 188);
    b.Put32(0, FactoryWriteTime());
    b.Put8(5, kind);
    b.Put8(7, 1);    // АВТО
    b.Put16(8, 5);   // control coefficient 0.5
    b.Put16(12, kind == 2 ? 60 : 10);
    b.Put16(14, 60); // full stroke 60 s
    if (small) {
        b.Put16(16, 5000);
        b.Put16(18, kind == 2 ? 5500 : 0);
        b.Put16(20, 1);
        // Nine points each: left at 26..43 and right at 48..65, then the week program at 72..127
        // and further settings from 129.
        const int left[9] = {75, 70, 60, 50, 45, 40, 35, 30, 0};
        const int right[9] = {120, 120, 100, 90, 80, 75, 70, 70, 0};
        for (int i = 0; i < 9; ++i) {
            b.Put16(26 + static_cast<size_t>(i) * 2, left[i] * 100);
            b.Put16(48 + static_cast<size_t>(i) * 2, right[i] * 100);
        }
        PutWeek(b, 72);
        b.Put8(129, 1);
        b.Put16(132, 60);
        b.Put16(134, 30);
        b.Put16(136, 250);   // 0.25 MPa
        b.Put16(138, 1200);  // 1.2 MPa
        return b.Data();
    }
    // This layout holds whole degrees: 50 here stands where the small layout holds 5000.
    b.Put16(16, 50);
    b.Put16(18, kind == 2 ? 55 : 0);
    for (size_t off : {24, 26, 28, 30})
        b.Put16(off, -64);  // thresholds off
    b.Put16(32, 1);
    // Curves lie back to back: left at 36..49, one value at 50, middle at 52..67 and right at
    // 68..83.
    const int left[7] = {75, 70, 60, 50, 45, 40, 35};
    for (int i = 0; i < 7; ++i)
        b.Put16(36 + static_cast<size_t>(i) * 2, left[i]);
    b.Put16(50, 30);
    const int middle[8] = {90, 85, 75, 65, 60, 55, 50, 40};
    const int right[8] = {120, 120, 100, 90, 80, 75, 70, 70};
    for (int i = 0; i < 8; ++i) {
        b.Put16(52 + static_cast<size_t>(i) * 2, middle[i]);
        b.Put16(68 + static_cast<size_t>(i) * 2, right[i]);
    }
    // DEV_RZK17M_32 keeps this -64 value at 88, the other models at 92.
    b.Put16(model == DEV_RZK17M_32 ? 88 : 92, -64);
    b.Put8(101, 1);
    b.Put16(106, 0);
    b.Put16(108, 255);  // restarts unlimited
    b.Put16(110, 10);
    b.Put8(115, 1);
    b.Put16(122, 1);
    if (model == DEV_RZK05M_32 || model == DEV_RZK17M_32) {
        b.Put16(116, 10);  // make-up pressure 0.1 MPa
        b.Put16(118, 2);   // make-up differential 0.02 MPa
    }
    if (model == DEV_RZK17M_32) {
        b.Put8(93, 0);       // relay output
        b.Put16(94, 1000);   // analogue output upper limit 100 %
    }
    // The week program takes 56 bytes from 132, ending exactly at the block size of 188.
    PutWeek(b, 132);
    return b.Data();
}

int WriteTimeOffset(int model, int area)
{
    // Single-loop models keep the write time at a fixed offset per area, as the Default*Block
    // builders place it; two-system models keep it at offset 0 of the system and sensor blocks.
    // Any other area returns -1 and has no write time.
    if (IsSingleLoopModel(model)) {
        switch (area) {
        case AREA_SYSTEM_A: return 64;
        case AREA_PUMPS: return 24;
        case AREA_WEEK: return 56;
        case AREA_SENSORS: return model == DEV_RZK04M_03 ? 8 : 32;
        default: return -1;
        }
    }
    return (area == AREA_SYSTEM_A || area == AREA_SYSTEM_B || area == AREA_SENSORS) ? 0 : -1;
}

SPlant PlantAt(std::time_t t, unsigned seed)
{
    // Local time drives the season, the time of day and the night set-back, while slot (whole
    // hours since the epoch) drives the noise, so the noise changes only at hour boundaries.
    const std::tm lt = LocalTime(t);
    const double hour = lt.tm_hour + lt.tm_min / 60.0;
    const long long slot = static_cast<long long>(t / 3600);
    SPlant p;
    // The seasonal curve is coldest at tm_yday 15, and the daily swing is warmest at 15:00.
    // Example: tm_yday 15 at 15:00 gives 2 - 12 + 4 = -6 °C, give or take 0.5 of noise.
    p.outdoor = 2 - 12 * std::cos(2 * kPi * (lt.tm_yday - 15) / 365.0) + 4 * std::sin(2 * kPi * (hour - 9) / 24) +
                0.5 * Noise(seed, slot);
    p.lowered = lt.tm_hour >= 22 || lt.tm_hour < 6;
    // The set-back is subtracted after the clamp, so at night setA runs from 25 to 90. At -6 °C:
    // 20 + 26 * 1.5 = 59 by day, 54 at night.
    p.setA = std::clamp(20 + (20 - p.outdoor) * 1.5, 30.0, 95.0) - (p.lowered ? 5 : 0);
    p.setB = 55;
    // Each quantity adds seed + 1 .. + 6 so its noise is independent of the others in the same
    // hour; ArchiveRecord goes on with + 7 and + 8.
    p.supply = p.setA + 0.8 * Noise(seed + 1, slot);
    // The return loses 35 % of the supply's rise above 20 °C: supply 59 gives 59 - 13.65 = 45.35.
    p.ret = p.supply - (p.supply - 20) * 0.35;
    p.hotWater = 55 + Noise(seed + 2, slot);
    p.room = 21 - (p.lowered ? 1.5 : 0) + 0.3 * Noise(seed + 3, slot);
    p.pressure1 = 0.45 + 0.02 * Noise(seed + 4, slot);
    p.pressure2 = 0.30 + 0.02 * Noise(seed + 5, slot);
    // At -6 °C: 50 + 39 = 89 %; it reaches 100 % at about -13.3 °C.
    p.valveA = std::clamp(50 + (20 - p.outdoor) * 1.5, 0.0, 100.0);
    p.valveB = 40 + 5 * Noise(seed + 6, slot);
    return p;
}

namespace {

// Heat-network supply temperature (Ткт): higher in the cold.
double Carrier(const SPlant& p) { return std::clamp(70 + (20 - p.outdoor) * 1.2, 70.0, 120.0); }

// Pump run hours since the start of 2020.
uint32_t RunHours(std::time_t now, double duty)
{
    // Times before the reference moment clamp to 0; the product is truncated, so 10000 hours at
    // duty 0.3 give 3000.
    const double hours = std::max(0.0, static_cast<double>(now - 1577836800) / 3600.0);
    return static_cast<uint32_t>(hours * duty);
}

const SField* FindField(int model, const std::string& name)
{
    // Single-loop models search only their own table; the others search the system table and, for
    // DEV_RZK17M_32, the extra one. The pointer returned points into a static table; nullptr means
    // the name is unknown for that model.
    if (IsSingleLoopModel(model)) {
        for (const SField& f : kLoopFields)
            if (name == f.name)
                return &f;
        return nullptr;
    }
    for (const SField& f : kSystemFields)
        if (name == f.name)
            return &f;
    if (model == DEV_RZK17M_32)
        for (const SField& f : kModel5Fields)
            if (name == f.name)
                return &f;
    return nullptr;
}

uint16_t StateWord(bool on, bool lowered, bool singleLoop)
{
    // A system that is off reports 0; a two-system model reports 0x0101 by day and 0x0103 during
    // set-back.
    if (!on)
        return 0;
    if (singleLoop)
        return lowered ? 0x0001 : 0x0000;      // НИЖЕ
    return static_cast<uint16_t>(0x0001 | 0x0100 | (lowered ? 0x0002 : 0));  // АВТК, АВТН, НИЖЕ
}

}  // namespace

Bytes CurrentDataBlock(int model, std::time_t now, unsigned seed, uint8_t kinds,
                       const std::map<std::string, long>& fixed)
{
    // Generated values are written first and the `fixed` overrides last, so an override replaces
    // the computed value at its offset.
    CWireBlock b(GetRegArea(model, AREA_CUR_DATA).count * 2u);
    const SPlant p = PlantAt(now, seed);
    PutClockBytes(b, 2, now);
    b.Put8(0, kinds);
    b.Put16(8, 0x0001);
    b.Put16(18, 330);  // battery 3.30 V
    // Single-loop models treat any nonzero `kinds` as on.
    if (IsSingleLoopModel(model)) {
        b.Put16(10, StateWord(kinds != 0, p.lowered, true));
        b.Put16(16, 0x0011);
        b.Put16(22, Centi(p.ret));
        b.Put16(24, Centi(p.supply));
        b.Put16(26, Centi(p.outdoor));
        b.Put16(28, Centi(Carrier(p)));
        b.Put16(30, Centi(p.room));
    } else {
        // Kinds 0x20 switches A on and B off, which leaves B's set point and state word at 0.
        const bool onA = (kinds >> 4) != 0, onB = (kinds & 0x0F) != 0;
        b.Put16(10, StateWord(onA, p.lowered, false));
        b.Put16(12, StateWord(onB, false, false));
        b.Put16(16, 3500);
        b.Put16(20, onA ? Centi(p.setA) : 0);
        b.Put16(22, onB ? Centi(p.setB) : 0);
        // Six temperatures in hundredths at 24..35, e.g. supply 59.3 as 5930.
        const double temps[6] = {p.supply, p.outdoor, Carrier(p), p.ret, p.hotWater, p.room};
        for (int i = 0; i < 6; ++i)
            b.Put16(24 + static_cast<size_t>(i) * 2, Centi(temps[i]));
        b.Put16(40, 0x0003);
        b.Put16(42, 0x0005);
        // Pressures in thousandths of MPa: 0.45 gives 450.
        b.Put16(44, static_cast<int>(std::lround(p.pressure1 * 1000)));
        b.Put16(46, static_cast<int>(std::lround(p.pressure2 * 1000)));
        const double duty[4] = {0.6, 0.3, 0.5, 0.1};
        // Four 32-bit run-hour counters at 48..63, each with its own duty share of the elapsed
        // hours.
        for (int i = 0; i < 4; ++i)
            b.Put32(48 + static_cast<size_t>(i) * 4, RunHours(now, duty[i]));
        if (model == DEV_RZK17M_32) {
            b.Put16(36, Centi(p.room - 1));
            b.Put16(72, static_cast<int>(std::lround(p.valveA * 10)));
            b.Put16(74, static_cast<int>(std::lround(p.valveB * 10)));
        }
    }
    // Names unknown for the model are skipped without error, and each value is narrowed to its
    // field width. With both "err" and "err_faul" given, the map's alphabetical order writes
    // err_faul last, so it wins.
    for (const auto& [name, value] : fixed) {
        const SField* f = FindField(model, name);
        if (!f)
            continue;
        if (f->width == 8)
            b.Put8(f->offset, static_cast<int>(value));
        else if (f->width == 16)
            b.Put16(f->offset, static_cast<int>(value));
        else
            b.Put32(f->offset, static_cast<uint32_t>(value));
    }
    return b.Data();
}

bool CurrentDataField(int model, const std::string& name, size_t& offset, int& width)
{
    // On an unknown name, offset and width are left untouched and false is returned.
    const SField* f = FindField(model, name);
    if (!f)
        return false;
    offset = f->offset;
    width = f->width;
    return true;
}

std::string CurrentDataFieldNames(int model)
{
    std::string out;
    // Names are joined with ", " in table order, with no separator before the first.
    auto add = [&out](const SField& f) { out += out.empty() ? f.name : std::string(", ") + f.name; };
    if (IsSingleLoopModel(model)) {
        for (const SField& f : kLoopFields)
            add(f);
        return out;
    }
    for (const SField& f : kSystemFields)
        add(f);
    if (model == DEV_RZK17M_32)
        for (const SField& f : kModel5Fields)
            add(f);
    return out;
}

Bytes ArchiveRecord(int model, std::time_t hour, unsigned seed, uint8_t kinds)
{
    CWireBlock b(32);
    // Seconds are zeroed before the time is packed at offset 0.
    std::tm lt = LocalTime(hour);
    lt.tm_sec = 0;
    b.Put32(0, PackDateTime(lt));
    // The hour's averages are those of its middle.
    const SPlant p = PlantAt(hour + 1800, seed);
    // When `hour` starts an hour, slot is the same hour PlantAt uses for hour + 1800, so the extra
    // noise below belongs to the same hour.
    const long long slot = static_cast<long long>(hour / 3600);
    if (IsSingleLoopModel(model)) {
        const double temps[5] = {p.ret, p.supply, p.outdoor, Carrier(p), p.room};
        for (int i = 0; i < 5; ++i)
            b.Put16(4 + static_cast<size_t>(i) * 2, Centi(temps[i]));
        // 300 times the noise, truncated towards zero, keeps the opening time between 900 and 1500
        // tenths of a second.
        b.Put16(16, 1200 + static_cast<int>(300 * Noise(seed + 7, slot)));  // valve opening, 0.1 s
        b.Put16(18, 900 + static_cast<int>(300 * Noise(seed + 8, slot)));   // valve closing
        b.Put16(20, 36000);                                                  // pump 1 all hour
        b.Put16(24, 150);
        b.Put16(26, 50);
        b.Put8(28, 0x11);
        b.Put8(29, 0x11);
        b.Put8(30, p.lowered ? 0x21 : 0x20);
    } else {
        const bool signedBytes = model == DEV_RZK05M_03;  // kind 4 records
        // For DEV_RZK05M_03 a byte is degrees - 64, for the others degrees + 64: supply 59 goes
        // out as -5 or 123, and a switched-off set point of 0 as -64 or 64.
        auto temp = [signedBytes](double v) { return signedBytes ? SignedByteTemp(v) : UnsignedByteTemp(v); };
        const bool onA = (kinds >> 4) != 0, onB = (kinds & 0x0F) != 0;
        b.Put8(4, temp(onA ? p.setA : 0));
        b.Put8(5, temp(onB ? p.setB : 0));
        const double temps[6] = {p.supply, p.outdoor, Carrier(p), p.ret, p.hotWater, p.room};
        for (int i = 0; i < 6; ++i)
            b.Put8(6 + static_cast<size_t>(i), temp(temps[i]));
        // Pressures in hundredths of MPa here: 0.45 gives 45.
        b.Put8(12, static_cast<int>(std::lround(p.pressure1 * 100)));
        b.Put8(13, static_cast<int>(std::lround(p.pressure2 * 100)));
        b.Put8(14, kinds);
        b.Put8(15, temp(35));
        // Durations in tenths of a second: 36000 is the whole hour, 18000 half of it.
        b.Put16(16, 36000);
        b.Put16(18, 0);
        b.Put16(20, onB ? 18000 : 0);
        b.Put16(22, 0);
        b.Put16(24, StateWord(onA, p.lowered, false));
        b.Put16(26, StateWord(onB, false, false));
        b.Put8(28, 0x03);
        b.Put8(29, 0x05);
        b.Put8(30, 0x01);
    }
    // Check byte 0 marks the record as written; erased records hold 0xFF there.
    b.Put8(31, 0);
    return b.Data();
}

}  // namespace dkssim
