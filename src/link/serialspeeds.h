#pragma once

#include <cstdint>
#include <vector>

// The line speeds offered for a network's serial port and for the port of its modem, in the
// order the network dialog lists them.
const std::vector<uint32_t>& ComSpeeds();
const std::vector<uint32_t>& ModemSpeeds();
