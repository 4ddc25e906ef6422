// The traffic pane fed at 1 000 frames a second from a worker thread through the frame
// observers, as a busy line feeds it: the longest time the UI thread stays away from its event
// loop (target ≤ 16 ms), and the appends per second it keeps up with. The frames are a real
// exchange with the simulator (identification, current data, 16-record archive answers), replayed.
#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/frameobserver.h"
#include "link/operationcontext.h"
#include "shell/trafficpane.h"
#include "sim/simserver.h"
#include "support/simregulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kModel = DEV_RZK04M_32;

class CRecorder : public IFrameObserver
{
public:
    void OnFrame(const SLinkFrame& frame) override
    {
        std::lock_guard guard(lock);
        frames.push_back(frame);
    }
    std::mutex lock;
    std::vector<SLinkFrame> frames;
};

// One device's exchanges as the link reported them.
std::vector<SLinkFrame> RecordExchanges()
{
    dkssim::SSimConfig config;
    config.tcp = true;
    config.devices.push_back(SimRegulator(kModel, 1, "BENCH1", 100));
    dkssim::CRegulatorSim sim;
    std::string error;
    if (!sim.Start(config, error))
        std::abort();
    auto recorder = std::make_shared<CRecorder>();
    FrameObservers::Subscribe(recorder);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        COperationContext ctx;
        CParamTaskIO task;
        auto p = std::make_unique<CChannelParamTCPIP>();
        p->ip = QStringLiteral("127.0.0.1");
        p->port = sim.TcpPort();
        p->del_open = 3000;
        p->del_answ = 500;
        p->del_bytes_max = 200;
        task.param = std::move(p);
        task.num_net = 1;
        task.modbus_mode = 1;
        task.type_dev = kModel;
        task.ser_num = QStringLiteral("BENCH1");
        CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
        if (!conn.SetParam(*task.param) || !conn.Open())
            return;
        CDeviceIO_RZK io(&ctx, task, &conn, kModel);
        QString id;
        QByteArray cur;
        QDateTime clock;
        io.ReadIdStr(id);
        io.ReadCurVal(cur);
        io.ReadTimeDev(clock);
        QByteArray out;
        unsigned records = 0;
        QDateTime end = clock.addSecs(-3600);
        end.setTime(QTime(end.time().hour(), 0));
        io.ReadArchH(end, 64, &out, &records, 16);
        conn.Close(false);
    }));
    worker->start();
    worker->wait();
    FrameObservers::Unsubscribe(recorder.get());
    sim.Stop();
    return recorder->frames;
}

struct SFeedRun
{
    double maxStallMs = 0;
    double framesPerSecond = 0;
    size_t kept = 0;
};

// Publishes `rate` frames a second for `seconds` from a worker while the UI thread runs its loop
// with the pane shown; a 1 ms timer measures how long the loop is held up.
SFeedRun Feed(const std::vector<SLinkFrame>& sample, int rate, int seconds)
{
    CTrafficPane pane;
    pane.resize(1200, 400);
    pane.show();
    QCoreApplication::processEvents();

    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        const int total = rate * seconds;
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / rate));
            FrameObservers::Publish(sample[static_cast<size_t>(i) % sample.size()]);
            ++sent;
        }
        done = true;
    });

    SFeedRun run;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.maxStallMs = std::max(run.maxStallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start();
    QElapsedTimer wall;
    wall.start();
    while (!done || pane.FrameCount() < static_cast<size_t>(std::min<int>(sent, static_cast<int>(CTrafficPane::MAX_FRAMES)))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (wall.elapsed() > (seconds + 10) * 1000)
            break;
    }
    worker.join();
    pane.FlushIncoming();
    run.framesPerSecond = sent * 1000.0 / static_cast<double>(wall.elapsed());
    run.kept = pane.FrameCount();
    return run;
}

void BM_PaneAppend1000PerSecond(benchmark::State& state)
{
    static const std::vector<SLinkFrame> sample = RecordExchanges();
    if (sample.empty()) {
        state.SkipWithError("no frames recorded");
        return;
    }
    SFeedRun run;
    for (auto _ : state)
        run = Feed(sample, 1000, 25);  // long enough to reach the 20 000 frames kept
    state.counters["max_ui_stall_ms"] = run.maxStallMs;
    state.counters["stall_per_target"] = run.maxStallMs / 16.0;
    state.counters["frames_per_s"] = run.framesPerSecond;
    state.counters["frames_kept"] = static_cast<double>(run.kept);
}
BENCHMARK(BM_PaneAppend1000PerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
