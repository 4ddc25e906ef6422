// A full-capacity hourly archive read (1920 records) against a loopback regulator that answers at
// once. Reported as the ratio of wall time to the protocol's own floor: for every exchange the
// silence of del_bytes_max that ends an answer plus the 50 ms pause after it (bytes on a loopback
// TCP link take no measurable line time).
#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "device/rzktime.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/operationcontext.h"
#include "support/regpeer.h"
#include "support/scriptedpeer.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <chrono>
#include <memory>

namespace {

constexpr uint16_t kDelBytesMax = 5;

void BM_ArchReadFullCapacity(benchmark::State& state)
{
    const int type = DEV_RZK04M_32;
    const unsigned capacity = GetArchCapacity(type);
    dks_test::TcpScriptedPeer peer;
    dks_test::RegPeer reg(peer);
    const QDateTime clock(QDate(2025, 3, 10), QTime(12, 30));
    uint8_t six[6];
    _CLOCK_RZK::FromDateTime(clock).ToBytes(six);
    reg.SetRegisters(GetRegArea(type, AREA_CLOCK).start, dks_test::Bytes(six, six + 6));
    reg.SetRegisters(GetRegArea(type, AREA_LAST_ARCH).start,
                     {static_cast<uint8_t>((capacity - 1) >> 8), static_cast<uint8_t>(capacity - 1)});

    CParamTaskIO task;
    task.type_dev = type;
    task.num_net = 1;
    task.cnt_rep = 0;
    task.modbus_mode = 1;
    auto param = std::make_unique<CChannelParamTCPIP>();
    param->ip = QStringLiteral("127.0.0.1");
    param->port = peer.Port();
    param->del_open = 5000;
    param->del_answ = 2000;
    param->del_bytes_max = kDelBytesMax;
    task.param = std::move(param);
    COperationContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    if (!conn.SetParam(*task.param) || !conn.Open()) {
        state.SkipWithError("no connection to the loopback regulator");
        return;
    }
    CDeviceIO_RZK io(&ctx, task, &conn, type);

    double wallMs = 0;
    double floorMs = 0;
    unsigned records = 0;
    for (auto _ : state) {
        const size_t before = peer.RequestCount();
        QByteArray out;
        const auto start = std::chrono::steady_clock::now();
        const int ok = io.ReadArchH(clock.addSecs(-3600), static_cast<uint16_t>(capacity), &out, &records, 0);
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok || records != capacity) {
            state.SkipWithError("archive read failed");
            return;
        }
        const size_t exchanges = peer.RequestCount() - before;
        floorMs = static_cast<double>(exchanges) * (kDelBytesMax + CDeviceIO_RZK::PAUSE_AFTER_EXCHANGE_MS);
        state.counters["exchanges"] = static_cast<double>(exchanges);
    }
    conn.Close(false);
    state.counters["records"] = records;
    state.counters["wall_ms"] = wallMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["wall_per_floor"] = floorMs > 0 ? wallMs / floorMs : 0;
}

BENCHMARK(BM_ArchReadFullCapacity)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
