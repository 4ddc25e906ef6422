#pragma once

#include "device/rzktime.h"
#include "device/wireconv.h"

#include <cstdint>

// Current data blocks (register area 2). Bytes 0..7 are single bytes: the system kind(s), one
// unused byte and the clock bytes of the measurement.

// Models 1 and 6, 32 bytes.
struct _CUR_DATA_RZK04 : TWireRecord<_CUR_DATA_RZK04>
{
    uint8_t sa{};  // kind of the control system
    uint8_t res1{};
    _CLOCK_RZK time_dev{};
    uint16_t flgs{};
    uint16_t mod_a{};     // state word of the loop
    uint16_t br_ev{};     // events
    uint16_t err_faul{};  // errors and faults
    uint16_t outp_inp{};
    uint16_t v_bat{};
    uint16_t t_o{};
    int16_t t_0{};
    int16_t t_1{};
    int16_t t_2{};
    int16_t t_3{};
    int16_t t_4{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_CUR_DATA_RZK04) == 32);

// Models 2, 3, 4 and 7, 64 bytes.
struct _CUR_DATA_RZK05 : TWireRecord<_CUR_DATA_RZK05>
{
    uint8_t cfg{};  // system A kind in bits 7..4, system B in 3..0
    uint8_t res1{};
    _CLOCK_RZK time_dev{};
    uint16_t flgs{};
    uint16_t mod_a{};
    uint16_t mod_b{};
    uint16_t err{};  // alarms and hardware faults
    int16_t t_cpu{};
    uint16_t v_bat{};
    int16_t t_a{};
    int16_t t_b{};
    int16_t t_1{};
    int16_t t_2{};
    int16_t t_3{};
    int16_t t_4{};
    int16_t t_5{};
    int16_t t_6{};
    uint16_t res36{};
    uint16_t res38{};
    uint16_t d_i{};
    uint16_t r_o{};
    int16_t pi_1{};
    int16_t pi_2{};
    uint32_t op_tm_p1{};
    uint32_t op_tm_p2{};
    uint32_t op_tm_p3{};
    uint32_t op_tm_p4{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_CUR_DATA_RZK05) == 64);

// Model 5, 76 bytes: the 64-byte block where bytes 36..37 are a temperature and 38, 39 single
// bytes, followed by 12 bytes of its own. Stored whole as a blob.
struct _CUR_DATA_RZK1732 : TWireRecord<_CUR_DATA_RZK1732>
{
    uint8_t cfg{};
    uint8_t res1{};
    _CLOCK_RZK time_dev{};
    uint16_t flgs{};
    uint16_t mod_a{};
    uint16_t mod_b{};
    uint16_t err{};
    int16_t t_cpu{};
    uint16_t v_bat{};
    int16_t t_a{};
    int16_t t_b{};
    int16_t t_1{};
    int16_t t_2{};
    int16_t t_3{};
    int16_t t_4{};
    int16_t t_5{};
    int16_t t_6{};
    int16_t t_nv_calc{};  // outdoor temperature used for the calculation
    uint8_t res38{};
    uint8_t src_t_nv{};  // where that temperature came from
    uint16_t d_i{};
    uint16_t r_o{};
    int16_t pi_1{};
    int16_t pi_2{};
    uint32_t op_tm_p1{};
    uint32_t op_tm_p2{};
    uint32_t op_tm_p3{};
    uint32_t op_tm_p4{};
    uint16_t res64{};
    uint8_t res66[6]{};
    int16_t ao_pos_a{};  // analogue output positions of systems A and B
    int16_t ao_pos_b{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_CUR_DATA_RZK1732) == 76);

// Size of the current data block of a model: 32, 64 or 76; 0 for an unknown model.
unsigned GetCurDataSize(int type_dev);
// The wire/host layout of a model's current data block, or nullptr for an unknown model.
const SWireLayout* GetCurDataLayout(int type_dev);
// Converts a current data block in place (either direction); false when the size is not the model's.
bool SwapCurData(int type_dev, QByteArray& block);
