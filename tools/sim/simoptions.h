#pragma once

#include "sim/simserver.h"

#include <string>
#include <vector>

namespace dkssim {

// What the command line asks for besides the simulator configuration itself.
struct SCommandLine
{
    SSimConfig config;
    int seconds = 0;         // 0: until SIGINT/SIGTERM
    bool help = false;
    std::string portFile;    // write the TCP port here once listening
};

// Parses the arguments (without the program name). Scenario files are read on the way.
bool ParseCommandLine(const std::vector<std::string>& args, SCommandLine& out, std::string& error);
std::string HelpText();
// The --demo set: one device of each model at addresses 1 to 7.
std::vector<SDeviceSpec> DemoDevices();
bool ParseDeviceSpec(const std::string& text, SDeviceSpec& spec, std::string& error);

}  // namespace dkssim
