// What waiting for an answer costs: a wait on a silent line must sleep, not spin. Each
// silent-wait benchmark waits 5 s for an answer that never comes and reports the CPU time
// spent per wall-clock time of the wait ("cpu_per_wall"; 0.005 would be 0.5 % of one core,
// the target). The cancel benchmarks clear the running flag of a waiting worker, as the
// Cancel button does, and report how long the wait took to return (target: within 5 ms).
#include "link/channeliocom.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/operationcontext.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "ownsettings.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace
{

constexpr uint32_t SILENT_WAIT_MS = 5000;
constexpr int CANCEL_ROUNDS = 20;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void MeasureSilentWait(benchmark::State& state, CChannelIOBase& conn)
{
    double cpu = 0;
    double threadCpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto wall0 = std::chrono::steady_clock::now();
        const int got = conn.WaitAnswer(1);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        threadCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        if (got)
            state.SkipWithError("the silent line delivered a byte");
    }
    // The whole process (nothing else runs in it meanwhile), and the waiting thread alone.
    state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
    state.counters["wait_cpu_per_wall"] = wall > 0 ? threadCpu / wall : 0;
    state.counters["wait_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

// A loopback listener whose connections the kernel completes; nobody reads or writes, and no
// thread of ours runs for it, so the process's CPU time is the wait's own.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
            && ::listen(m_fd, 64) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

void BM_SilentWaitTcp(benchmark::State& state)
{
    SilentListener device;
    CChannelParamTCPIP param;
    param.ip = QStringLiteral("127.0.0.1");
    param.port = device.Port();
    param.del_answ = SILENT_WAIT_MS;
    // As in an operation: with its context and running flag, which Cancel would clear.
    COperationContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    if (!conn.SetParam(param) || !conn.Open()) {
        state.SkipWithError("cannot connect to the loopback listener");
        return;
    }
    MeasureSilentWait(state, conn);
}
BENCHMARK(BM_SilentWaitTcp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MapPort(const std::string& path)
{
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    settings.setValue(QStringLiteral("SerialPorts/COM201"), QString::fromStdString(path));
    settings.sync();
}

void BM_SilentWaitSerial(benchmark::State& state)
{
    dks_test::Pty line;  // nobody on the far end of the cable
    MapPort(line.SlavePath());
    CChannelParamCOM param;
    param.num_com = 201;
    param.del_answ = SILENT_WAIT_MS;
    COperationContext ctx;
    CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
    if (!conn.SetParam(param) || !conn.Open()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    MeasureSilentWait(state, conn);
    conn.Close(false);
}
BENCHMARK(BM_SilentWaitSerial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker waits for an answer with a long timeout; the flag is cleared as Cancel clears it.
// Reports the mean and the longest time from the clearing to the wait's return.
void MeasureCancel(benchmark::State& state, const std::function<std::unique_ptr<CChannelIOBase>(COperationContext&)>& open)
{
    double sumMs = 0;
    double maxMs = 0;
    int rounds = 0;
    int early = 0;
    for (auto _ : state) {
        for (int i = 0; i < CANCEL_ROUNDS; ++i) {
            COperationContext ctx;
            std::atomic<int> phase{0};  // 1 waiting, -1 could not open
            std::atomic<int64_t> returnedNs{0};
            std::unique_ptr<QThread> worker(QThread::create([&] {
                auto conn = open(ctx);
                if (!conn) {
                    phase = -1;
                    return;
                }
                phase = 1;
                conn->WaitAnswer(1);
                returnedNs = std::chrono::steady_clock::now().time_since_epoch().count();
            }));
            worker->start();
            while (phase == 0)
                QThread::msleep(1);
            if (phase < 0) {
                worker->wait();
                state.SkipWithError("cannot open the line");
                return;
            }
            QThread::msleep(20);  // well inside the wait
            const auto cleared = std::chrono::steady_clock::now();
            ctx.RunningFlag() = 0;
            worker->wait();
            const double ms = static_cast<double>(returnedNs.load() - cleared.time_since_epoch().count()) / 1e6;
            if (ms < 0) {
                ++early;  // the wait ended before the Cancel: not a Cancel latency
                continue;
            }
            sumMs += ms;
            maxMs = std::max(maxMs, ms);
            ++rounds;
        }
    }
    state.counters["cancel_mean_ms"] = rounds ? sumMs / rounds : 0;
    state.counters["cancel_max_ms"] = maxMs;
    state.counters["ended_before_cancel"] = early;
}

void BM_CancelWaitTcp(benchmark::State& state)
{
    SilentListener device;
    MeasureCancel(state, [&](COperationContext& ctx) -> std::unique_ptr<CChannelIOBase> {
        CChannelParamTCPIP param;
        param.ip = QStringLiteral("127.0.0.1");
        param.port = device.Port();
        param.del_answ = 60000;
        auto conn = std::make_unique<CChannelIOTCPIP>(&ctx, &ctx.RunningFlag());
        if (!conn->SetParam(param) || !conn->Open())
            return nullptr;
        return conn;
    });
}
BENCHMARK(BM_CancelWaitTcp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CancelWaitSerial(benchmark::State& state)
{
    dks_test::Pty line;
    MapPort(line.SlavePath());
    MeasureCancel(state, [&](COperationContext& ctx) -> std::unique_ptr<CChannelIOBase> {
        CChannelParamCOM param;
        param.num_com = 201;
        param.del_answ = 60000;
        auto conn = std::make_unique<CChannelIOCOM>(&ctx, &ctx.RunningFlag());
        if (!conn->SetParam(param) || !conn->Open())
            return nullptr;
        return conn;
    });
}
BENCHMARK(BM_CancelWaitSerial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithOwnSettings(argc, argv);
}
