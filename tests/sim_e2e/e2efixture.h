#pragma once

#include "device/deviceio_rzk.h"
#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/recordingcontext.h"
#include "sim/simserver.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

enum class ELine { Tcp, Pty, Modem };
const char* LineName(ELine line);

// The COM number the serial port map gives the simulator's pty in these tests.
constexpr unsigned SIM_COM_PORT = 230;

// One device of the simulator as the core sees it: connection, task and device object.
struct SLink
{
    ~SLink();
    RecordingContext ctx;
    CParamTaskIO task;
    std::unique_ptr<CChannelIOBase> conn;
    std::unique_ptr<CDeviceIO_RZK> device;
};

// One device of each model at address = model, serial "E2E00<model>", on the given line.
// The device clocks start ten minutes past the current hour, so that no hour boundary falls
// inside a test that reads the archive.
dkssim::SSimConfig DemoConfig(ELine line, bool ascii = false);

// The core's connection of the given kind to the simulator (the pty through the serial port
// map, the modem by dialling), its parameters set but not opened, and a device object for
// `model`.
std::unique_ptr<SLink> MakeLink(ELine line, const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep = 0,
                                bool ascii = false, uint32_t delAnsw = 1000, uint16_t delBytesMax = 20);
// MakeLink, then Open, which must succeed.
std::unique_ptr<SLink> OpenLink(ELine line, const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep = 0,
                                bool ascii = false, uint32_t delAnsw = 1000, uint16_t delBytesMax = 20);

dkssim::SFault Fault(int address, dkssim::EReqKind request, dkssim::EFaultType type, int value = 0,
                     int times = -1);

}  // namespace e2e
