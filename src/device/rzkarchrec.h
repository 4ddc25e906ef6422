#pragma once

#include "device/rzktime.h"
#include "device/wireconv.h"

#include <cstdint>

// Hourly archive records: 32 bytes, packed date/time of the hour first, check byte last.
constexpr unsigned ARCH_REC_SIZE = 32;

// Record kinds of CRZKDataItem. 1 and 2 are the current data block sizes; 3..5 archive records.
enum ERZKBlockKind : int
{
    BLOCK_NONE = 0,
    BLOCK_CUR_32 = 1,
    BLOCK_CUR_64 = 2,
    BLOCK_ARCH_RZK04 = 3,   // models 1 and 6
    BLOCK_ARCH_RZK05S = 4,  // model 2: byte temperatures signed
    BLOCK_ARCH_RZK05 = 5,   // models 3, 4, 5, 7: byte temperatures unsigned
};

// Kind 3.
struct _ARCH_REC_RZK04 : TWireRecord<_ARCH_REC_RZK04>
{
    _DATE_TIME_RZK time_shtamp{};
    int16_t t_0{};
    int16_t t_1{};
    int16_t t_2{};
    int16_t t_3{};
    int16_t t_4{};
    uint8_t ev{};
    uint8_t er{};
    uint16_t wrk_k1{};
    uint16_t wrk_k2{};
    uint16_t wrk_h1{};
    uint16_t wrk_h2{};
    int16_t dmax_t1t0{};
    int16_t sigma_t1t0{};
    uint8_t tk_tcp{};  // low nibble pump control type, high nibble loop type
    uint8_t mc_mp{};   // low nibble pump mode, high nibble loop mode
    uint8_t i_o{};     // low nibble inputs, high nibble outputs
    uint8_t crc{};

    static const SWireLayout& Layout();
};
static_assert(sizeof(_ARCH_REC_RZK04) == ARCH_REC_SIZE);

// Kinds 4 and 5. The byte temperatures are kept as raw bytes: kind 4 reads them signed, kind 5
// unsigned (Temp()).
struct _ARCH_REC_RZK05 : TWireRecord<_ARCH_REC_RZK05>
{
    _DATE_TIME_RZK time_shtamp{};
    uint8_t t_a{};
    uint8_t t_b{};
    uint8_t t_1{};
    uint8_t t_2{};
    uint8_t t_3{};
    uint8_t t_4{};
    uint8_t t_5{};
    uint8_t t_6{};
    uint8_t pi_1{};
    uint8_t pi_2{};
    uint8_t cfg{};
    uint8_t t_cpu{};
    uint16_t tm_h1{};
    uint16_t tm_h2{};
    uint16_t tm_h3{};
    uint16_t tm_h4{};
    uint16_t mod_a{};
    uint16_t mod_b{};
    uint8_t d_i{};
    uint8_t r_o{};
    uint8_t flgs{};
    uint8_t crc{};

    // A byte temperature as the record kind reads it.
    static int Temp(int kind, uint8_t raw) { return kind == BLOCK_ARCH_RZK05S ? static_cast<int8_t>(raw) : raw; }

    static const SWireLayout& Layout();
};
static_assert(sizeof(_ARCH_REC_RZK05) == ARCH_REC_SIZE);

// Archive record kind of a model: 3 for models 1 and 6, 4 for model 2, 5 for 3, 4, 5, 7; else 0.
int GetArchKind(int type_dev);
// Layout of an archive record kind (3, 4 or 5), else nullptr.
const SWireLayout* GetArchLayout(int kind);
// Block size of a record kind: 32 for kinds 1, 3, 4, 5; 64 for kind 2; 0 otherwise.
unsigned GetBlockKindSize(int kind);
