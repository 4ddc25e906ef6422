#pragma once

#include "link/channeliocom.h"
#include "link/channelparam.h"
#include "sim/simserver.h"

#include <atomic>

// The program's serial connection with one addition for a pseudo-terminal: a pty carries no
// parity bits (the system clears them), so the parity the program sets is told to the
// simulator, and the pty itself is opened without parity. Speed and framing travel the real way.
class CParityTellingCOM : public CChannelIOCOM
{
public:
    CParityTellingCOM(COperationContext* ctx, std::atomic<int>* running, dkssim::CRegulatorSim& sim)
        : CChannelIOCOM(ctx, running), m_sim(sim)
    {
    }
    int SetParam(const CChannelParamBase& param) override
    {
        const auto& com = static_cast<const CChannelParamCOM&>(param);
        m_sim.SetProgramParity(com.paritet);
        CChannelParamCOM plain = com;
        plain.paritet = 0;
        return CChannelIOCOM::SetParam(plain);
    }

private:
    dkssim::CRegulatorSim& m_sim;
};
