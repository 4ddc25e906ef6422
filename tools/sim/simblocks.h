#pragma once

#include "sim/simwire.h"

#include <ctime>
#include <map>
#include <string>

// What a fresh regulator holds in its settings areas, and what it measures: values inside
// the ranges the parameter pages accept, and temperatures that follow the outdoor air.
namespace dkssim {

// Settings groups as they lie in the register areas of the model.
Bytes DefaultSensorBlock(int model);
Bytes DefaultLoopBlock();   // control loop of models 1, 6 (area 7, 72 bytes)
Bytes DefaultPumpBlock();   // pumps of models 1, 6 (area 8, 32 bytes)
Bytes DefaultWeekBlock();   // weekly program of models 1, 6 (area 9, 64 bytes)
// System A or B of the two-system models; kind 0 switches the system off.
Bytes DefaultSystemBlock(int model, int kind);
// Byte offset of the packed time of the last writing inside a settings block of `size`
// bytes of area `area`, or -1 when the block has none.
int WriteTimeOffset(int model, int area);

// One moment of the simulated heating plant.
struct SPlant
{
    double outdoor = 0;     // °C
    double supply = 0;      // heating supply (T1)
    double ret = 0;         // heating return (T3)
    double hotWater = 0;    // hot water (T4)
    double room = 0;        // room (T5)
    double setA = 0;        // set point of system A
    double setB = 0;        // set point of system B
    double pressure1 = 0;   // MPa
    double pressure2 = 0;
    double valveA = 0;      // analogue output position, %
    double valveB = 0;
    bool lowered = false;   // night set-back of the weekly program
};
// Deterministic plant state of a device (`seed`) at time t.
SPlant PlantAt(std::time_t t, unsigned seed);

// Current data block (area 2) in wire order. `kinds` holds the system kinds (A high nibble,
// B low nibble; single-loop models: the loop kind). `fixed` overrides named fields.
Bytes CurrentDataBlock(int model, std::time_t now, unsigned seed, uint8_t kinds,
                       const std::map<std::string, long>& fixed);
// Field names of the current data block that `fixed` may name, with offset and width.
bool CurrentDataField(int model, const std::string& name, size_t& offset, int& width);
std::string CurrentDataFieldNames(int model);

// Hourly archive record (32 bytes, check byte 0) of the hour starting at `hour`.
Bytes ArchiveRecord(int model, std::time_t hour, unsigned seed, uint8_t kinds);

}  // namespace dkssim
