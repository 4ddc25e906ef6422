// Networks side by side against one at a time, each measured in the same run: the status check
// and "Считать всё" of 10 networks of 10 devices, each network on a simulator of its own over
// loopback TCP (target: parallel wall time at most 0.15 of the sequential), and a status check
// with one more network of silent devices (answer timeout 1 s) beside the ten, which should
// take about the longer of the silent network alone and the ten alone, not their sum.
#include "device/paramtaskio.h"
#include "operations/checkstatdevop.h"
#include "operations/devicecommands.h"
#include "operations/opresult.h"
#include "operations/readallop.h"
#include "operations/readallwriter.h"
#include "operations/readarchhop.h"
#include "operations/readresults.h"
#include "sim/simserver.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "support/simregulator.h"

#include "ownsettings.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNetworks = 10;
constexpr int kDevicesPerNetwork = 10;
constexpr double kTarget = 0.15;

// Ten minutes past an hour: no hour boundary falls inside a run.
std::time_t SimStart()
{
    const std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    return now - lt.tm_min * 60 - lt.tm_sec + 600;
}

// Six characters, as the devices keep them: a letter per network, the address after it.
QString Serial(int network, int address)
{
    return QString(QChar(u'A' + network)) + QString::number(100 + address).rightJustified(5, u'0');
}

struct SFleet
{
    std::vector<std::unique_ptr<dkssim::CRegulatorSim>> sims;
    bool ok = true;
    std::string error;

    explicit SFleet(std::time_t start, int networks = kNetworks)
    {
        for (int n = 0; n < networks; ++n) {
            dkssim::SSimConfig config;
            config.tcp = true;
            config.tcpHost = "127.0.0.1";
            config.clockStart = start;
            for (int a = 1; a <= kDevicesPerNetwork; ++a)
                config.devices.push_back(
                    SimRegulator(1 + (a - 1) % 7, a, Serial(n, a).toStdString(), 48));
            auto sim = std::make_unique<dkssim::CRegulatorSim>();
            ok = ok && sim->Start(config, error);
            sims.push_back(std::move(sim));
        }
    }
};

_PARAM_NET_DEV TcpNet(const QString& name, uint16_t port, uint32_t answerMs)
{
    _PARAM_NET_DEV net;
    net.name = name;
    net.modbus_mode = 1;
    net.type_connect = CONNECT_TCPIP;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    net.tcpip.port = port;
    net.tcpip.del_open = 3000;
    net.tcpip.del_answ = answerMs;
    net.tcpip.del_bytes_max = 200;
    return net;
}

// The group list of the fleet (and of a silent network when asked: its devices have addresses
// no simulator answers).
CArrayEx<_PARAM_IO_OBJ> GroupList(const SFleet& fleet, int networks, const dkssim::CRegulatorSim* silent)
{
    CArrayEx<_PARAM_IO_OBJ> objects(1);
    objects[0].name = QStringLiteral("Объект");
    int idDev = 1;
    for (int n = 0; n < networks; ++n) {
        _PARAM_IO_NET_DEVICE_GROUP group;
        group.net = TcpNet(QStringLiteral("Сеть %1").arg(n), fleet.sims[static_cast<size_t>(n)]->TcpPort(), 1000);
        group.net.id_net_dev = n + 1;
        for (int a = 1; a <= kDevicesPerNetwork; ++a)
            group.devices.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(1 + (a - 1) % 7),
                                     Serial(n, a), idDev++});
        objects[0].networks.push_back(group);
    }
    if (silent) {
        _PARAM_IO_NET_DEVICE_GROUP group;
        group.net = TcpNet(QStringLiteral("Молчащая сеть"), silent->TcpPort(), 1000);
        group.net.id_net_dev = 100;
        for (int a = 1; a <= kDevicesPerNetwork; ++a)
            group.devices.push_back({static_cast<uint8_t>(200 + a), 1, QStringLiteral("S%1").arg(a), idDev++});
        objects[0].networks.push_back(group);
    }
    return objects;
}

double StatusSeconds(const CArrayEx<_PARAM_IO_OBJ>& objects, bool parallel)
{
    CCheckStatDevOp op(objects);
    op.SetEndPause(0);
    op.SetParallel(parallel);
    COperationFrame frame;
    const auto t0 = std::chrono::steady_clock::now();
    const int code = frame.Exec(op);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return code == OP_RESULT_OK ? s : -1;
}

void BM_StatusCheck(benchmark::State& state)
{
    SFleet fleet(SimStart());
    if (!fleet.ok) {
        state.SkipWithError("simulators did not start");
        return;
    }
    const CArrayEx<_PARAM_IO_OBJ> objects = GroupList(fleet, kNetworks, nullptr);
    double parallel = 0;
    double sequential = 0;
    for (auto _ : state) {
        parallel = StatusSeconds(objects, true);
        sequential = StatusSeconds(objects, false);
    }
    if (parallel < 0 || sequential < 0) {
        state.SkipWithError("status check failed");
        return;
    }
    state.counters["parallel_s"] = parallel;
    state.counters["sequential_s"] = sequential;
    state.counters["parallel_per_sequential"] = parallel / sequential;
    state.counters["target"] = kTarget;
}

void BM_SilentNetworkBesideTen(benchmark::State& state)
{
    SFleet fleet(SimStart(), kNetworks + 1);
    if (!fleet.ok) {
        state.SkipWithError(fleet.error.c_str());
        return;
    }
    const dkssim::CRegulatorSim* silent = fleet.sims.back().get();
    const CArrayEx<_PARAM_IO_OBJ> ten = GroupList(fleet, kNetworks, nullptr);
    CArrayEx<_PARAM_IO_OBJ> alone = GroupList(fleet, 0, silent);
    const CArrayEx<_PARAM_IO_OBJ> both = GroupList(fleet, kNetworks, silent);
    double tenS = 0;
    double silentS = 0;
    double bothS = 0;
    for (auto _ : state) {
        tenS = StatusSeconds(ten, true);
        silentS = StatusSeconds(alone, true);
        bothS = StatusSeconds(both, true);
    }
    state.counters["ten_s"] = tenS;
    state.counters["silent_alone_s"] = silentS;
    state.counters["ten_and_silent_s"] = bothS;
    // 1.0 when the silent network costs the others nothing.
    state.counters["together_per_longer"] = bothS / std::max(tenS, silentS);
}

// A database holding the fleet's tree, each device with one stored hour 25 hours back, so a
// read finds 24 new ones; stored the way the single archive read stores it.
bool MakeDatabase(const QString& path, const SFleet& fleet, std::time_t start, CArrayEx<_PARAM_IO_OBJ>& objects)
{
    CPrgSQLiteDBDKS db;
    if (!db.OpenDB(path))
        return false;
    CObjTreeStore store(db);
    const int obj = store.AddObj(QStringLiteral("Объект"), QString());
    for (int n = 0; n < kNetworks; ++n) {
        const int net =
            store.AddNet(obj, TcpNet(QStringLiteral("Сеть %1").arg(n), fleet.sims[static_cast<size_t>(n)]->TcpPort(), 1000));
        for (int a = 1; a <= kDevicesPerNetwork; ++a) {
            const int model = 1 + (a - 1) % 7;
            const int idDev = store.AddDev(net, Serial(n, a), uint8_t(model), uint8_t(a));
            CParamTaskIO task;
            if (!BuildTask(db, idDev, task))
                return false;
            CReadArchHOp op(task, start - 25 * 3600, 1);
            COperationFrame frame;
            if (frame.Exec(op) != OP_RESULT_OK)
                return false;
            const SArchReadResult r = BuildArchReadResult(model, frame.ReceivedData(), op.GetRecordsRead());
            if (r.outcome != EArchReadOutcome::Block || !StoreArchBlock(db, idDev, r.block))
                return false;
        }
    }
    return db.LoadObjTasks(objects);
}

double ReadAllSeconds(const CArrayEx<_PARAM_IO_OBJ>& objects, const QString& path, std::time_t start, bool parallel,
                      int& failed)
{
    CReadAllOp op(objects, path);
    op.SetParallel(parallel);
    op.SetClock([start] { return static_cast<int64_t>(start); });
    COperationFrame frame;
    const auto t0 = std::chrono::steady_clock::now();
    const int code = frame.Exec(op);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    failed = op.CountFailed();
    return code == OP_RESULT_OK ? s : -1;
}

void BM_ReadAll(benchmark::State& state)
{
    const std::time_t start = SimStart();
    SFleet fleet(start);
    QTemporaryDir dir;
    CArrayEx<_PARAM_IO_OBJ> objects;
    // Two databases of the same tree, so each run finds its 24 new hours.
    const QString parallelDb = dir.filePath(QStringLiteral("parallel.sqlite"));
    const QString sequentialDb = dir.filePath(QStringLiteral("sequential.sqlite"));
    CArrayEx<_PARAM_IO_OBJ> sequentialObjects;
    if (!fleet.ok || !MakeDatabase(parallelDb, fleet, start, objects)
        || !MakeDatabase(sequentialDb, fleet, start, sequentialObjects)) {
        state.SkipWithError("set-up failed");
        return;
    }
    double parallel = 0;
    double sequential = 0;
    int failedParallel = 0;
    int failedSequential = 0;
    for (auto _ : state) {
        parallel = ReadAllSeconds(objects, parallelDb, start, true, failedParallel);
        sequential = ReadAllSeconds(sequentialObjects, sequentialDb, start, false, failedSequential);
    }
    if (parallel < 0 || sequential < 0 || failedParallel != 0 || failedSequential != 0) {
        state.SkipWithError("a read failed");
        return;
    }
    state.counters["parallel_s"] = parallel;
    state.counters["sequential_s"] = sequential;
    state.counters["parallel_per_sequential"] = parallel / sequential;
    state.counters["target"] = kTarget;
}

BENCHMARK(BM_StatusCheck)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SilentNetworkBesideTen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ReadAll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithOwnSettings(argc, argv);
}
