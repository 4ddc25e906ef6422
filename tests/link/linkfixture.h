#pragma once

#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "recordingcontext.h"
#include "support/scriptedpeer.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// The COM number the tests map their pseudo-terminals to.
constexpr unsigned TEST_COM_PORT = 201;
// Writes or removes "SerialPorts/COM<n>" in the test run's own settings.
void MapComPort(unsigned number, const std::string& path);
void UnmapComPort(unsigned number);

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

// Runs a function on a QThread, as the program's workers do: QSerialPort works blocking only
// on threads Qt started, and only on the thread that opened it.
class WorkerThread
{
public:
    explicit WorkerThread(std::function<void()> fn) : m_thread(QThread::create(std::move(fn)))
    {
        m_thread->start();
    }
    ~WorkerThread() { m_thread->wait(); }
    bool Wait(int timeoutMs) { return m_thread->wait(QDeadlineTimer(timeoutMs)); }

private:
    std::unique_ptr<QThread> m_thread;
};
