#pragma once

#include "sim/simdevice.h"

#include <string>
#include <utility>

// A regulator of the simulator for a test: its model, bus address, serial number and the hours
// of archive it starts with (-1: the whole ring).
inline dkssim::SDeviceSpec SimRegulator(int model, int address, std::string serial, int historyHours = -1)
{
    dkssim::SDeviceSpec d;
    d.model = model;
    d.address = static_cast<uint8_t>(address);
    d.serial = std::move(serial);
    d.historyHours = historyHours;
    return d;
}
