// The device scan against its floor. Over loopback TCP: addresses 1..247, five devices present,
// a 100 ms probe timeout; the floor is what the protocol itself costs: the 200 ms pause after
// opening, every silent address's timeout and the 50 ms pause after it, and the 50 ms pause
// after each of the found devices' two exchanges (identification, serial number). The target
// is at most 1.05 times the floor. On a pseudo-terminal: the sweep that finds a device at
// 19200 bit/s, even parity, ASCII, with the settings it tried and its time against the same
// kind of floor (per setting tried: the pause after opening and every probe of the range).
#include "operations/opresult.h"
#include "operations/scannetop.h"
#include "sim/simserver.h"
#include "support/paritytellingcom.h"
#include "support/simregulator.h"

#include "ownsettings.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSettings>

namespace {

constexpr uint32_t kProbeMs = 100;
constexpr double kPauseMs = 50;
constexpr double kOpenPauseMs = 200;

double RunScan(CScanNetOp& op)
{
    COperationFrame frame;
    QElapsedTimer timer;
    timer.start();
    const int code = frame.Exec(op);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return code == OP_RESULT_OK ? ms : -1;
}

void BM_ScanTcp(benchmark::State& state)
{
    dkssim::SSimConfig config;
    config.tcp = true;
    config.tcpPort = 0;
    for (const int address : {3, 50, 120, 200, 247})
        config.devices.push_back(SimRegulator(address % 7 + 1, address, "BENCH" + std::to_string(address % 10), 24));
    dkssim::CRegulatorSim sim;
    std::string error;
    if (!sim.Start(config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    _PARAM_NET_DEV net;
    net.type_connect = CONNECT_TCPIP;
    net.modbus_mode = 1;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    net.tcpip.port = sim.TcpPort();
    net.tcpip.del_answ = 1000;
    net.tcpip.del_bytes_max = 50;
    for (auto _ : state) {
        CScanNetOp op(net, {1, 247, kProbeMs, false});
        const double ms = RunScan(op);
        if (ms < 0 || op.GetFound().size() != 5) {
            state.SkipWithError("the scan did not find the five devices");
            break;
        }
        const double silent = 247 - 5;
        const double floorMs = kOpenPauseMs + silent * (kProbeMs + kPauseMs) + 5 * 2 * kPauseMs;
        state.counters["wall_ms"] = ms;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = ms / floorMs;
        state.counters["target_ratio"] = 1.05;
    }
    sim.Stop();
}

void BM_SweepPty(benchmark::State& state)
{
    dkssim::SSimConfig config;
    config.pty = true;
    config.ascii = true;
    config.lineBaud = 19200;
    config.lineParity = 2;
    config.devices.push_back(SimRegulator(3, 2, "SWEEP2", 24));
    dkssim::CRegulatorSim sim;
    std::string error;
    if (!sim.Start(config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr unsigned kComPort = 241;
    QSettings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"))
        .setValue(QStringLiteral("SerialPorts/COM%1").arg(kComPort), QString::fromStdString(sim.PtyPath()));
    _PARAM_NET_DEV net;
    net.type_connect = CONNECT_COM;
    net.modbus_mode = 1;
    net.com.num_com = kComPort;
    net.com.baud = 9600;
    net.com.del_answ = 1000;
    net.com.del_bytes_max = 20;
    for (auto _ : state) {
        CScanNetOp op(net, {1, 3, kProbeMs, true});
        op.SetChannelFactory([&sim](int, COperationContext* ctx, std::atomic<int>* running) -> std::unique_ptr<CChannelIOBase> {
            return std::make_unique<CParityTellingCOM>(ctx, running, sim);
        });
        const double ms = RunScan(op);
        const bool found = op.GetFound().size() == 1 && op.GetFound()[0].settings == SLineSettings{19200, 2, 0};
        if (ms < 0 || !found) {
            state.SkipWithError("the sweep did not find the device at 19200 bit/s, even parity, ASCII");
            break;
        }
        const double tried = op.GetSettingsTried();
        const double floorMs = tried * kOpenPauseMs + (op.GetProbeCount() - 1) * (kProbeMs + kPauseMs) + 2 * kPauseMs;
        state.counters["settings_offered"] = double(ScanSettingsOrder(net, true).size());
        state.counters["settings_tried"] = tried;
        state.counters["wall_ms"] = ms;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = ms / floorMs;
    }
    sim.Stop();
}

BENCHMARK(BM_ScanTcp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepPty)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithOwnSettings(argc, argv);
}
