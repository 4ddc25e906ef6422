#pragma once

#include <QString>

#include <cstdint>

// Value kinds: how a raw integer from a regulator becomes a number with a unit.
// The real value is (raw - offset) * scale, computed in single precision.
enum EValueKind : int
{
    VK_TEMP16 = 0,        // 16-bit temperatures, 0.01 °С
    VK_TEMP8_SIGNED = 1,  // byte temperatures of kind 4 archive records: s + 64
    VK_VOLTAGE = 2,       // battery voltage, 0.01 В
    VK_PRESSURE16 = 3,    // 16-bit pressures, 0.001 МПа
    VK_PRESSURE8 = 4,     // byte pressures of archive records, 0.01 МПа
    VK_TIME_TENTHS = 5,   // relay and pump times in tenths of a second
    VK_HOURS = 6,         // pump run times in hours
    VK_TEMP8_UNSIGNED = 7,  // byte temperatures of kind 5 archive records: u - 64
    VK_PERCENT_TENTHS = 8,  // analogue output position in tenths of a percent
};
constexpr int VALUE_KIND_COUNT = 9;

// The real number a raw value stands for; an unknown kind leaves the raw value as it is.
float RawToValue(int kind, int32_t raw);
// The value with the kind's decimals; with the flag followed by a blank and the unit.
QString FormatValue(int kind, float value, bool withUnit);
// The unit of a kind; "????" for an unknown kind.
QString GetValueUnit(int kind);
// Number of decimals a kind is shown with (0 for an unknown kind).
unsigned GetValueDecimals(int kind);

// A signed 16-bit temperature; the codes at and below -8192 are sensor faults.
QString FormatTemperature(int16_t raw, bool withUnit);
// A 16-bit pressure; bit 15 marks a broken line. Always with the unit.
QString FormatPressure(uint16_t raw);

// Upper limit in МПа of a pressure transducer range code 1..7; 0 for any other code.
double GetPressureRange(int code);
