#pragma once

#include <QString>

#include <cstdint>

// The fields an hourly archive column can show. Fields that exist twice differ in how their
// raw value converts: 20..28 are the byte temperatures of kind 4 records (signed), 38..46 those
// of kind 5 records (unsigned); the state words 31/32, 47/48 and 49/50 use different vocabularies.
enum ArchFieldId : int
{
    // kind 3 records (models 1 and 6)
    AF_T_SET = 0,  // "Tзд"
    AF_T1 = 1,
    AF_T2 = 2,
    AF_T3 = 3,
    AF_T4 = 4,
    AF_EVENTS = 5,
    AF_ERRORS = 6,
    AF_RELAY_K1 = 7,
    AF_RELAY_K2 = 8,
    AF_RELAY_H1 = 9,
    AF_RELAY_H2 = 10,
    AF_DEV_MAX = 11,
    AF_DEV_RMS = 12,
    AF_PUMP_CTRL_TYPE = 13,
    AF_LOOP_TYPE = 14,
    AF_PUMP_MODE = 15,
    AF_LOOP_MODE = 16,
    AF_INPUTS = 17,
    AF_OUTPUTS = 18,
    AF_CRC = 19,
    // kind 4 records (model 2), signed byte temperatures
    AF_K4_TA = 20,
    AF_K4_TB = 21,
    AF_K4_T1 = 22,
    AF_K4_T2 = 23,
    AF_K4_T3 = 24,
    AF_K4_T4 = 25,
    AF_K4_T5 = 26,
    AF_K4_T6 = 27,
    AF_K4_TCPU = 28,
    AF_P1 = 29,
    AF_P2 = 30,
    AF_K4_MODE_A = 31,
    AF_K4_MODE_B = 32,
    AF_HW_EVENTS = 33,
    AF_RUN_H1 = 34,
    AF_RUN_H2 = 35,
    AF_RUN_H3 = 36,
    AF_RUN_H4 = 37,
    // kind 5 records (models 3, 4, 5, 7), unsigned byte temperatures
    AF_K5_TA = 38,
    AF_K5_TB = 39,
    AF_K5_T1 = 40,
    AF_K5_T2 = 41,
    AF_K5_T3 = 42,
    AF_K5_T4 = 43,
    AF_K5_T5 = 44,
    AF_K5_T6 = 45,
    AF_K5_TCPU = 46,
    AF_K5_MODE_A = 47,     // models 3 and 7
    AF_K5_MODE_B = 48,
    AF_K5_MODE_A_IV = 49,  // models 4 and 5
    AF_K5_MODE_B_IV = 50,
};
constexpr int ARCH_FIELD_COUNT = 51;

// Text of a raw archive field value, never with a unit (the unit stands in the column header).
// The raw value is taken at the field's own width and signedness: 16 bits, a byte or a nibble.
QString FormatArchField(int id, int32_t raw);
