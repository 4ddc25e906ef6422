#pragma once

#include "device/deviceio_rzk.h"
#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/operationcontext.h"
#include "sim/simserver.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace e2e {

// Keeps every error text the core reported, in order.
class CErrorLog : public COperationContext
{
public:
    QStringList Errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }

protected:
    void OnLastErrorText(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_errors << text;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_errors;
};

// One device of the --demo set (address = model) as the core sees it.
struct SLink
{
    CErrorLog ctx;
    CParamTaskIO task;
    std::unique_ptr<CChannelIOBase> conn;
    std::unique_ptr<CDeviceIO_RZK> device;
};

dkssim::SSimConfig DemoTcp(bool ascii = false);

// Opens a TCP connection of the core to the simulator and a device object for `model`.
// Timeouts are short so that failures come fast, and long enough for a loaded machine.
std::unique_ptr<SLink> OpenTcp(const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep = 0,
                               bool ascii = false, uint32_t delAnsw = 1000, uint16_t delBytesMax = 200);

dkssim::SFault Fault(int address, dkssim::EReqKind request, dkssim::EFaultType type, int value = 0,
                     int times = -1);

}  // namespace e2e
