#pragma once

#include "device/rzktime.h"
#include "device/wireconv.h"

#include <cstddef>
#include <cstdint>

// Parameter blocks of the settings groups, in host order. Blocks of the single-loop family end with
// the packed time of the last writing and a 32-bit check word; blocks of the two-system family
// begin with the packed time. Neither is ever changed by the pages nor compared.

// Control loop with the heating graphs, area 7 of models 1 and 6 (72 bytes).
struct _CONT_RZK04 : TWireRecord<_CONT_RZK04>
{
    uint8_t res0{};
    uint8_t sa{};
    uint8_t res2{};
    uint8_t moc{};         // "Режим работы"
    uint16_t ctrl_coef{};  // ×10
    uint16_t res6{};
    uint16_t poll_rate{};  // ×10
    uint16_t full_move{};  // ×10
    uint16_t min_imp{};    // ×10
    uint8_t res14{};
    uint8_t sens_water{};
    int16_t t_norm{};  // ×100, as every temperature below
    int16_t t_low{};
    int16_t t_em_low{};
    int16_t t_em_up{};
    int16_t t_lim_low{};
    int16_t t_lim_up{};
    uint16_t res28{};
    uint16_t res30{};
    int16_t p1_m25{};
    int16_t p2_m20{};
    int16_t p3_m15{};
    int16_t p4_m10{};
    int16_t p5_m05{};
    int16_t p6_m00{};
    int16_t p7_p05{};
    int16_t p8_p10{};
    int16_t p1_m25_l{};
    int16_t p2_m20_l{};
    int16_t p3_m15_l{};
    int16_t p4_m10_l{};
    int16_t p5_m05_l{};
    int16_t p6_m00_l{};
    int16_t p7_p05_l{};
    int16_t p8_p10_l{};
    _DATE_TIME_RZK time_dev{};
    uint32_t crc{};  // stored as a signed 32-bit integer

    static const SWireLayout& Layout();
};
static_assert(sizeof(_CONT_RZK04) == 72);

// Pumps, area 8 of models 1 and 6 (32 bytes). Even bytes 0..8 are the unused high register bytes.
struct _PUMP_RZK04 : TWireRecord<_PUMP_RZK04>
{
    uint8_t res0{};
    uint8_t tcp{};
    uint8_t res2{};
    uint8_t moc{};
    uint8_t res4{};
    uint8_t dry{};
    uint8_t res6{};
    uint8_t pmp_er{};
    uint8_t res8{};
    uint8_t mod_avr{};
    uint16_t pump_del{};  // ×10
    uint16_t pump_lim{};  // ×10
    uint16_t rest{};
    uint16_t res16[4]{};
    _DATE_TIME_RZK time_dev{};
    uint32_t crc{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_PUMP_RZK04) == 32);

// One switching time of the weekly program.
struct _WEEK_POINT_RZK
{
    uint8_t h{};
    uint8_t m{};
};

// Number of switching times: 7 days × 2 periods × 2 levels.
constexpr size_t WEEK_POINT_COUNT = 28;

// Index of the switching time of day nd (0 Monday .. 6 Sunday), period np (0, 1), level nl
// (0 "Норма", 1 "Ниже"); its byte offset is twice that.
constexpr size_t WeekPointIndex(unsigned nd, unsigned np, unsigned nl) { return (nd * 2 + np) * 2 + nl; }

// Weekly program, area 9 of models 1 and 6 (64 bytes).
struct _WEEK_RZK04 : TWireRecord<_WEEK_RZK04>
{
    _WEEK_POINT_RZK points[WEEK_POINT_COUNT]{};
    _DATE_TIME_RZK time_dev{};
    uint32_t crc{};

    _WEEK_POINT_RZK& Point(unsigned nd, unsigned np, unsigned nl) { return points[WeekPointIndex(nd, np, nl)]; }
    const _WEEK_POINT_RZK& Point(unsigned nd, unsigned np, unsigned nl) const
    {
        return points[WeekPointIndex(nd, np, nl)];
    }

    static const SWireLayout& Layout();
};
static_assert(sizeof(_WEEK_RZK04) == 64);

// Sensor settings of model 1 (16 bytes).
struct _SENS_RZK04 : TWireRecord<_SENS_RZK04>
{
    uint8_t res0{};
    uint8_t sens_type{};  // "Тип": Pt1000 / Pt500
    uint16_t res2{};
    uint16_t res4{};
    uint16_t res6{};
    _DATE_TIME_RZK time_dev{};
    uint32_t crc{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_SENS_RZK04) == 16);

// Sensor settings of model 6 (40 bytes): 32 single bytes, time of writing, check word.
struct _SENS_RZK04P : TWireRecord<_SENS_RZK04P>
{
    uint8_t data[32]{};
    _DATE_TIME_RZK time_dev{};
    uint32_t crc{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_SENS_RZK04P) == 40);

// Blocks of the two-system family: the packed time of writing, then bytes the pages address by
// offset (from the start of the block) through U8/U16/I16/SetU8/SetU16.
template <typename R, size_t N>
struct TSystemFamilyBlock : TWireRecord<R>
{
    static constexpr size_t kSize = N;
    _DATE_TIME_RZK time_dev{};
    uint8_t data[N - 4]{};
};

struct _SENS_RZK05 : TSystemFamilyBlock<_SENS_RZK05, 28>
{
    static const SWireLayout& Layout();
};
struct _SENS_RZK0432 : TSystemFamilyBlock<_SENS_RZK0432, 28>
{
    static const SWireLayout& Layout();
};
struct _SENS_RZK0532 : TSystemFamilyBlock<_SENS_RZK0532, 28>
{
    static const SWireLayout& Layout();
};
struct _SENS_RZK1732 : TSystemFamilyBlock<_SENS_RZK1732, 30>
{
    static const SWireLayout& Layout();
};
struct _SYSTEM_RZK05 : TSystemFamilyBlock<_SYSTEM_RZK05, 140>
{
    static const SWireLayout& Layout();
};
struct _SYSTEM_RZK0432 : TSystemFamilyBlock<_SYSTEM_RZK0432, 188>
{
    static const SWireLayout& Layout();
};
struct _SYSTEM_RZK1732 : TSystemFamilyBlock<_SYSTEM_RZK1732, 188>
{
    static const SWireLayout& Layout();
};
static_assert(sizeof(_SENS_RZK05) == 28 && sizeof(_SENS_RZK0432) == 28 && sizeof(_SENS_RZK0532) == 28);
static_assert(sizeof(_SENS_RZK1732) == 30);
static_assert(sizeof(_SYSTEM_RZK05) == 140 && sizeof(_SYSTEM_RZK0432) == 188 && sizeof(_SYSTEM_RZK1732) == 188);

// Known places inside the system blocks.
constexpr size_t SYSTEM_OFF_KIND = 5;          // system kind code
constexpr size_t SYSTEM_OFF_FULL_MOVE = 14;    // full-stroke time of the valve (register offset 7)
constexpr size_t SYSTEM_OFF_REG_TYPE = 93;     // model 5: regulation type (register 46, low byte)
constexpr size_t SYSTEM188_OFF_PUMP = 100;     // pump settings, 12 bytes
constexpr size_t SYSTEM188_OFF_WEEK = 132;     // weekly program, 56 bytes
constexpr size_t SYSTEM140_OFF_PUMP = 128;
constexpr size_t SYSTEM140_OFF_WEEK = 72;

// Sensor and system block sizes and layouts of a model (0 / nullptr when the model has none).
unsigned GetSensBlockSize(int type_dev);
const SWireLayout* GetSensLayout(int type_dev);
unsigned GetSystemBlockSize(int type_dev);
const SWireLayout* GetSystemLayout(int type_dev);

// True when the settable fields differ (time of writing and check word never count).
bool ParamDiffers(const _CONT_RZK04& a, const _CONT_RZK04& b);
bool ParamDiffers(const _PUMP_RZK04& a, const _PUMP_RZK04& b);
// Only the hours of the 28 switching times are compared.
bool ParamDiffers(const _WEEK_RZK04& a, const _WEEK_RZK04& b);
// Model 1 has one setting: byte 1.
bool ParamDiffers(const _SENS_RZK04& a, const _SENS_RZK04& b);
// Bytes 0..31.
bool ParamDiffers(const _SENS_RZK04P& a, const _SENS_RZK04P& b);
