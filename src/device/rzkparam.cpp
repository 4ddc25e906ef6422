/*
 * Binds each parameter block type to its wire layout and answers model-dependent questions about
 * the blocks. The run tables list the multi-byte stretches of each block, and the macro pairs a
 * table and a byte size with a type. Compile-time checks tie the struct offsets to those tables,
 * two switches pick a model's sensor and system layouts, and the ParamDiffers overloads compare
 * only settable fields.
 */
#include "device/rzkparam.h"

#include "device/modeltable.h"

#include <cstring>

namespace {

// Each run reads as start offset, width and count: {4, 2, 5} is the five words at 4..13, ctrl_coef
// through min_imp. Single-byte fields stand in no run.
constexpr SWireRun kCont[] = {{4, 2, 5}, {16, 2, 24}, {64, 4, 2}};
constexpr SWireRun kPump[] = {{10, 2, 7}, {24, 4, 2}};
constexpr SWireRun kWeek[] = {{56, 4, 2}};
constexpr SWireRun kSens04[] = {{2, 2, 3}, {8, 4, 2}};
constexpr SWireRun kSens04P[] = {{32, 4, 2}};
constexpr SWireRun kSens05[] = {{0, 4, 1}, {12, 2, 8}};
constexpr SWireRun kSens0432[] = {{0, 4, 1}, {4, 2, 1}, {8, 2, 3}, {16, 2, 6}};
constexpr SWireRun kSens0532[] = {{0, 4, 1}, {4, 2, 1}, {8, 2, 1}, {16, 2, 6}};
constexpr SWireRun kSens1732[] = {{0, 4, 1}, {4, 2, 1}, {8, 2, 1}, {16, 2, 7}};
// Two-system runs start with the 4-byte time at 0; kSystem05 ends at 130 + 5 × 2 = 140, its block
// size.
constexpr SWireRun kSystem05[] = {{0, 4, 1}, {8, 2, 29}, {68, 2, 2}, {130, 2, 5}};
constexpr SWireRun kSystem0432[] = {{0, 4, 1}, {8, 2, 38}, {88, 2, 6}, {102, 2, 6}, {116, 2, 8}};
constexpr SWireRun kSystem1732[] = {{0, 4, 1}, {8, 2, 38}, {88, 2, 2}, {94, 2, 3}, {102, 2, 6}, {116, 2, 8}};

// The build fails if a field drifts from the offset its run table assumes.
static_assert(offsetof(_CONT_RZK04, ctrl_coef) == 4 && offsetof(_CONT_RZK04, poll_rate) == 8 &&
              offsetof(_CONT_RZK04, sens_water) == 15 && offsetof(_CONT_RZK04, t_norm) == 16 &&
              offsetof(_CONT_RZK04, t_lim_up) == 26 && offsetof(_CONT_RZK04, p1_m25) == 32 &&
              offsetof(_CONT_RZK04, p1_m25_l) == 48 && offsetof(_CONT_RZK04, time_dev) == 64 &&
              offsetof(_CONT_RZK04, crc) == 68);
static_assert(offsetof(_PUMP_RZK04, mod_avr) == 9 && offsetof(_PUMP_RZK04, pump_del) == 10 &&
              offsetof(_PUMP_RZK04, rest) == 14 && offsetof(_PUMP_RZK04, time_dev) == 24 &&
              offsetof(_PUMP_RZK04, crc) == 28);
static_assert(offsetof(_WEEK_RZK04, time_dev) == 56 && offsetof(_WEEK_RZK04, crc) == 60);
// Sunday, period 1, level 1 is index 27, byte 54, so the 28 points end at 56, where time_dev
// starts.
static_assert(WeekPointIndex(6, 1, 1) * 2 == 54);
static_assert(offsetof(_SENS_RZK04, time_dev) == 8 && offsetof(_SENS_RZK04P, time_dev) == 32);

}  // namespace

// The function-local static builds each layout once, on first call, and keeps the returned
// reference valid; #R makes the type name the layout name.
#define DKS_LAYOUT(R, size, runs)                  \
    const SWireLayout& R::Layout()                 \
    {                                              \
        static const SWireLayout l{#R, size, runs}; \
        return l;                                  \
    }

DKS_LAYOUT(_CONT_RZK04, 72, kCont)
DKS_LAYOUT(_PUMP_RZK04, 32, kPump)
DKS_LAYOUT(_WEEK_RZK04, 64, kWeek)
DKS_LAYOUT(_SENS_RZK04, 16, kSens04)
DKS_LAYOUT(_SENS_RZK04P, 40, kSens04P)
DKS_LAYOUT(_SENS_RZK05, 28, kSens05)
DKS_LAYOUT(_SENS_RZK0432, 28, kSens0432)
DKS_LAYOUT(_SENS_RZK0532, 28, kSens0532)
DKS_LAYOUT(_SENS_RZK1732, 30, kSens1732)
DKS_LAYOUT(_SYSTEM_RZK05, 140, kSystem05)
DKS_LAYOUT(_SYSTEM_RZK0432, 188, kSystem0432)
DKS_LAYOUT(_SYSTEM_RZK1732, 188, kSystem1732)

#undef DKS_LAYOUT

const SWireLayout* GetSensLayout(int type_dev)
{
    // Unknown codes and models without a sensor block get nullptr; DEV_RZK04M_32 and DEV_RZK04M_36
    // share a layout.
    switch (type_dev) {
    case DEV_RZK04M_03:
        return &_SENS_RZK04::Layout();
    case DEV_RZK04P_03:
        return &_SENS_RZK04P::Layout();
    case DEV_RZK05M_03:
        return &_SENS_RZK05::Layout();
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        return &_SENS_RZK0432::Layout();
    case DEV_RZK05M_32:
        return &_SENS_RZK0532::Layout();
    case DEV_RZK17M_32:
        return &_SENS_RZK1732::Layout();
    default:
        return nullptr;
    }
}

unsigned GetSensBlockSize(int type_dev)
{
    const SWireLayout* l = GetSensLayout(type_dev);
    return l != nullptr ? l->size : 0u;
}

const SWireLayout* GetSystemLayout(int type_dev)
{
    // DEV_RZK05M_32 has its own sensor layout but shares the 188-byte system layout.
    switch (type_dev) {
    case DEV_RZK05M_03:
        return &_SYSTEM_RZK05::Layout();
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
    case DEV_RZK04M_36:
        return &_SYSTEM_RZK0432::Layout();
    case DEV_RZK17M_32:
        return &_SYSTEM_RZK1732::Layout();
    default:
        return nullptr;
    }
}

unsigned GetSystemBlockSize(int type_dev)
{
    const SWireLayout* l = GetSystemLayout(type_dev);
    return l != nullptr ? l->size : 0u;
}

bool ParamDiffers(const _CONT_RZK04& a, const _CONT_RZK04& b)
{
    // The single bytes and the five scaled words are compared by name, and the reserved bytes
    // between them are skipped.
    if (a.sa != b.sa || a.moc != b.moc || a.sens_water != b.sens_water || a.ctrl_coef != b.ctrl_coef ||
        a.poll_rate != b.poll_rate || a.full_move != b.full_move || a.min_imp != b.min_imp)
        return true;
    // Thresholds (16..27) and both heating graphs (32..63), all 16-bit.
    for (size_t off = 16; off < 64; off += 2) {
        // Bytes 28..31 hold only reserved words, so the loop jumps from t_lim_up at 26 to p1_m25
        // at 32.
        if (off == 28)
            off = 32;
        if (a.U16(off) != b.U16(off))
            return true;
    }
    return false;
}

bool ParamDiffers(const _PUMP_RZK04& a, const _PUMP_RZK04& b)
{
    return a.tcp != b.tcp || a.moc != b.moc || a.dry != b.dry || a.pmp_er != b.pmp_er || a.mod_avr != b.mod_avr ||
           a.pump_del != b.pump_del || a.pump_lim != b.pump_lim || a.rest != b.rest;
}

bool ParamDiffers(const _WEEK_RZK04& a, const _WEEK_RZK04& b)
{
    for (size_t i = 0; i < WEEK_POINT_COUNT; ++i) {
        if (a.points[i].h != b.points[i].h)
            return true;
    }
    return false;
}

bool ParamDiffers(const _SENS_RZK04& a, const _SENS_RZK04& b) { return a.sens_type != b.sens_type; }

bool ParamDiffers(const _SENS_RZK04P& a, const _SENS_RZK04P& b)
{
    return std::memcmp(a.data, b.data, sizeof a.data) != 0;
}
