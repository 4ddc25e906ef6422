#pragma once

#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "recordingcontext.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Which real link a test runs over.
enum class ETransport
{
    Tcp,
    Pty,
};

inline std::string TransportName(const testing::TestParamInfo<ETransport>& info)
{
    return info.param == ETransport::Tcp ? "Tcp" : "Pty";
}

// Opens a connection of the program to a scripted peer over a real link.
std::unique_ptr<dks_test::ScriptedPeer> MakePeer(ETransport transport);
std::unique_ptr<CChannelParamBase> MakeParam(ETransport transport, dks_test::ScriptedPeer& peer,
                                             uint32_t delAnsw, uint16_t delBytesMax);
std::unique_ptr<CChannelIOBase> MakeConnection(ETransport transport, COperationContext* ctx,
                                               std::atomic<int>* running);

// Waits for a condition with a deadline; true when it came true.
template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline qint64 MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - start)
        .count();
}
