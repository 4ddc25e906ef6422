// A full-capacity hourly archive read (1920 records) from the simulator, with answers ending at
// their length and with the silence rule, side by side: over loopback TCP with del_bytes_max
// 200 and over a pseudo-terminal paced at 115200 bit/s with del_bytes_max 300 (the values a new
// network gets). For each: wall time, the ratio silence / early end, and the overhead per
// exchange above the floor the protocol itself sets (the 50 ms pause after every exchange, the
// answers' line time on the paced line, and with the silence rule del_bytes_max), and the
// reading thread's processor time per exchange (on a busy machine the wall-clock overhead is
// mostly waiting to be scheduled; the processor time is what the link itself costs). The
// median exchange's overhead is given beside the mean, which a few held-up exchanges move.
// Also the cost of the traffic monitor on the TCP read.
#include "device/deviceio_rzk.h"
#include "device/framedecoder.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channeliocom.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/frameobserver.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"
#include "shell/trafficfeed.h"
#include "sim/simserver.h"
#include "support/simregulator.h"

#include "ownsettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kModel = DEV_RZK04M_32;
constexpr unsigned kComPort = 240;
constexpr uint32_t kBaud = 115200;

struct SLine
{
    bool pty = false;
    uint16_t delBytesMax = 0;
};

struct SRead
{
    bool ok = false;
    double wallMs = 0;
    unsigned exchanges = 0;
    double answerBytes = 0;
    double cpuMs = 0;  // of the reading thread
    // Each exchange as the link saw it: when its request went out and the answer bytes it got.
    std::vector<double> requestAtMs;
    std::vector<unsigned> answerBytesOf;
};

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

dkssim::SSimConfig SimConfig(const SLine& line)
{
    dkssim::SSimConfig c;
    c.tcp = !line.pty;
    c.pty = line.pty;
    c.baud = line.pty ? static_cast<int>(kBaud) : 0;
    // Ten minutes past the hour: no hour boundary falls inside a read.
    const std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    c.clockStart = now - lt.tm_min * 60 - lt.tm_sec + 600;
    c.devices.push_back(SimRegulator(kModel, 1, "BENCH1"));
    return c;
}

std::unique_ptr<CChannelIOBase> Connect(const SLine& line, const dkssim::CRegulatorSim& sim, COperationContext& ctx,
                                        std::unique_ptr<CChannelParamBase>& param)
{
    std::unique_ptr<CChannelIOBase> conn;
    if (line.pty) {
        QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
        settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(kComPort), QString::fromStdString(sim.PtyPath()));
        settings.sync();
        auto p = std::make_unique<CChannelParamCOM>();
        p->num_com = kComPort;
        p->baud = kBaud;
        p->del_answ = 1000;
        p->del_bytes_max = line.delBytesMax;
        param = std::move(p);
        conn = std::make_unique<CChannelIOCOM>(&ctx, &ctx.RunningFlag());
    } else {
        auto p = std::make_unique<CChannelParamTCPIP>();
        p->ip = QStringLiteral("127.0.0.1");
        p->port = sim.TcpPort();
        p->del_open = 6000;
        p->del_answ = 500;
        p->del_bytes_max = line.delBytesMax;
        param = std::move(p);
        conn = std::make_unique<CChannelIOTCPIP>(&ctx, &ctx.RunningFlag());
    }
    if (!conn->SetParam(*param) || !conn->Open())
        return nullptr;
    return conn;
}

// One whole archive read on a worker thread (the serial port works blocking only there).
SRead ReadWholeArchive(const SLine& line, const dkssim::CRegulatorSim& sim, bool earlyEnd)
{
    SRead result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        COperationContext ctx;
        std::unique_ptr<CChannelParamBase> param;
        auto conn = Connect(line, sim, ctx, param);
        if (!conn)
            return;
        conn->SetAnswerEndsAtLength(earlyEnd);
        conn->SetTrafficObserver([&](bool sent, const uint8_t*, unsigned count) {
            if (sent) {
                result.requestAtMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                        .count());
                result.answerBytesOf.push_back(0);
                return;
            }
            result.answerBytes += count;
            if (!result.answerBytesOf.empty())
                result.answerBytesOf.back() += count;
        });
        CParamTaskIO task;
        task.num_net = 1;
        task.modbus_mode = ModBus::MODE_RTU;
        task.type_dev = kModel;
        task.param = std::move(param);
        CDeviceIO_RZK device(&ctx, task, conn.get(), kModel);
        QDateTime clock;
        if (!device.ReadTimeDev(clock))
            return;
        QDateTime end = clock.addSecs(-3600);
        end.setTime(QTime(end.time().hour(), 0));
        const unsigned capacity = GetArchCapacity(kModel);
        QByteArray out;
        unsigned records = 0;
        const unsigned before = sim.RequestCount();
        result.answerBytes = 0;
        result.requestAtMs.clear();
        result.answerBytesOf.clear();
        const double cpu0 = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const int ok = device.ReadArchH(end, static_cast<uint16_t>(capacity), &out, &records, 0);
        result.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        result.cpuMs = ThreadCpuMs() - cpu0;
        result.exchanges = sim.RequestCount() - before;
        result.ok = ok && records == capacity;
        conn->Close(false);
    }));
    worker->start();
    worker->wait();
    return result;
}

double LineMs(const SLine& line, double bytes)
{
    return line.pty ? bytes * 10.0 * 1000.0 / kBaud : 0.0;
}

// The median of the exchanges' overheads: from one request to the next, less the pause, the
// answer's line time and (silence rule) del_bytes_max. Unlike the mean it does not move when
// the machine holds the reader up now and then.
double MedianOverheadMs(const SLine& line, const SRead& read, double extraFloorMs)
{
    std::vector<double> overheads;
    for (size_t k = 0; k + 1 < read.requestAtMs.size(); ++k)
        overheads.push_back(read.requestAtMs[k + 1] - read.requestAtMs[k] - CDeviceIO_RZK::PAUSE_AFTER_EXCHANGE_MS -
                            LineMs(line, read.answerBytesOf[k]) - extraFloorMs);
    if (overheads.empty())
        return 0;
    const auto middle = overheads.begin() + static_cast<long>(overheads.size() / 2);
    std::nth_element(overheads.begin(), middle, overheads.end());
    return *middle;
}

void BM_ArchiveRead(benchmark::State& state, SLine line)
{
    dkssim::CRegulatorSim sim;
    std::string error;
    if (!sim.Start(SimConfig(line), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SRead early, silence;
    for (auto _ : state) {
        early = ReadWholeArchive(line, sim, true);
        silence = ReadWholeArchive(line, sim, false);
    }
    if (!early.ok || !silence.ok) {
        state.SkipWithError("archive read failed");
        return;
    }
    // The floor: the pause after each exchange, and on the paced line the answers' bytes at
    // ten bits each; the silence rule adds del_bytes_max to every exchange.
    const double lineMs = LineMs(line, early.answerBytes);
    const double n = early.exchanges;
    const double floorEarly = n * CDeviceIO_RZK::PAUSE_AFTER_EXCHANGE_MS + lineMs;
    const double floorSilence = floorEarly + n * line.delBytesMax;
    state.counters["exchanges"] = n;
    state.counters["early_s"] = early.wallMs / 1000.0;
    state.counters["silence_s"] = silence.wallMs / 1000.0;
    state.counters["silence_per_early"] = silence.wallMs / early.wallMs;
    state.counters["early_overhead_ms_per_exchange"] = (early.wallMs - floorEarly) / n;
    state.counters["silence_overhead_ms_per_exchange"] = (silence.wallMs - floorSilence) / n;
    state.counters["early_median_overhead_ms"] = MedianOverheadMs(line, early, 0);
    state.counters["silence_median_overhead_ms"] = MedianOverheadMs(line, silence, line.delBytesMax);
    // What our side spends on the processor per exchange, whatever else the machine runs.
    state.counters["early_cpu_ms_per_exchange"] = early.cpuMs / n;
    state.counters["silence_cpu_ms_per_exchange"] = silence.cpuMs / n;
}

// The traffic monitor's cost: the same read over TCP with nobody listening to the frames, then
// with the window's listener (it copies each frame and queues it to the UI thread, which decodes
// it there) or with one that decodes every frame into the trace's lines on the reading thread,
// as the command line's --trace does. Target: the window's monitor at most 0.05 ms more per
// exchange.
class CDecodingListener : public IFrameObserver
{
public:
    void OnFrame(const SLinkFrame& frame) override { lines += FrameTextLines(DecodeFrame(frame), false).size(); }
    qsizetype lines = 0;
};

enum EListener
{
    LISTENER_WINDOW = 0,
    LISTENER_DECODING = 1,
};

void BM_ArchiveReadMonitor(benchmark::State& state)
{
    const SLine line{false, 200};
    dkssim::CRegulatorSim sim;
    std::string error;
    if (!sim.Start(SimConfig(line), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SRead off, on;
    QObject uiReceiver;
    size_t delivered = 0;
    for (auto _ : state) {
        off = ReadWholeArchive(line, sim, true);
        if (state.range(0) == LISTENER_WINDOW) {
            auto feed = CTrafficFeed::Start(&uiReceiver, [&](std::vector<SLinkFrame>&& frames) { delivered += frames.size(); });
            on = ReadWholeArchive(line, sim, true);
            QCoreApplication::processEvents();
            feed->Detach();
        } else {
            auto listener = std::make_shared<CDecodingListener>();
            FrameObservers::Subscribe(listener);
            on = ReadWholeArchive(line, sim, true);
            FrameObservers::Unsubscribe(listener.get());
            delivered = static_cast<size_t>(listener->lines);
        }
    }
    if (!off.ok || !on.ok || delivered == 0) {
        state.SkipWithError("archive read failed");
        return;
    }
    const double n = off.exchanges;
    state.counters["exchanges"] = n;
    state.counters["off_ms_per_exchange"] = off.wallMs / n;
    state.counters["on_ms_per_exchange"] = on.wallMs / on.exchanges;
    state.counters["monitor_ms_per_exchange"] = on.wallMs / on.exchanges - off.wallMs / n;
    state.counters["monitor_median_ms_per_exchange"] = MedianOverheadMs(line, on, 0) - MedianOverheadMs(line, off, 0);
    // The reading thread's own processor time: what the monitor costs it, whatever else runs.
    state.counters["monitor_cpu_ms_per_exchange"] = on.cpuMs / on.exchanges - off.cpuMs / n;
    state.counters["monitor_cpu_per_target"] = (on.cpuMs / on.exchanges - off.cpuMs / n) / 0.05;
}

BENCHMARK(BM_ArchiveReadMonitor)->Arg(LISTENER_WINDOW)->Arg(LISTENER_DECODING)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_CAPTURE(BM_ArchiveRead, Tcp_del_bytes_max_200, SLine{false, 200})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ArchiveRead, Pty_115200_del_bytes_max_300, SLine{true, 300})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithOwnSettings(argc, argv);
}
