// What waiting for an answer costs: a wait on a silent line must sleep, not spin. Each
// benchmark waits for an answer that never comes and reports the process CPU time spent per
// wall-clock time of the wait ("cpu_per_wall"; 0.05 would be 5 % of one core).
#include "link/channeliocom.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "support/scriptedpeer.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{

constexpr uint32_t SILENT_WAIT_MS = 2000;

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
    // The whole process (the scripted peer's thread included), and the waiting thread alone.
    state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
    state.counters["wait_cpu_per_wall"] = wall > 0 ? threadCpu / wall : 0;
    state.counters["wait_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

void BM_SilentWaitTcp(benchmark::State& state)
{
    dks_test::TcpScriptedPeer peer;
    CChannelParamTCPIP param;
    param.ip = QStringLiteral("127.0.0.1");
    param.port = peer.Port();
    param.del_answ = SILENT_WAIT_MS;
    CChannelIOTCPIP conn(nullptr, nullptr);
    if (!conn.SetParam(param) || !conn.Open()) {
        state.SkipWithError("cannot connect to the loopback peer");
        return;
    }
    MeasureSilentWait(state, conn);
}
BENCHMARK(BM_SilentWaitTcp)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SilentWaitSerial(benchmark::State& state)
{
    dks_test::PtyScriptedPeer line;
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    settings.setValue(QStringLiteral("SerialPorts/COM201"), QString::fromStdString(line.SlavePath()));
    settings.sync();
    CChannelParamCOM param;
    param.num_com = 201;
    param.del_answ = SILENT_WAIT_MS;
    CChannelIOCOM conn(nullptr, nullptr);
    if (!conn.SetParam(param) || !conn.Open()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    MeasureSilentWait(state, conn);
    conn.Close(false);
}
BENCHMARK(BM_SilentWaitSerial)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Settings of this run only: the port map entry above must not reach the user's.
    QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
