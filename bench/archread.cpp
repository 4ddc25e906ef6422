// A full-capacity hourly archive read (1920 records) against a loopback regulator that answers at
// once. Reported as the ratio of wall time to the protocol's own floor: for every exchange the
// silence of del_bytes_max that ends an answer plus the 50 ms pause after it (bytes on a loopback
// TCP link take no measurable line time).
#include "device/modeltable.h"
#include "device/rzktime.h"
#include "support/devicelink.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <chrono>

namespace {

constexpr uint16_t kDelBytesMax = 5;

void BM_ArchReadFullCapacity(benchmark::State& state)
{
    const int type = DEV_RZK04M_32;
    const unsigned capacity = GetArchCapacity(type);
    dks_test::CDeviceLink link(type, ModBus::MODE_RTU, kDelBytesMax);
    if (!link.IsOpen()) {
        state.SkipWithError("no connection to the loopback regulator");
        return;
    }
    const QDateTime clock(QDate(2025, 3, 10), QTime(12, 30));
    uint8_t six[6];
    _CLOCK_RZK::FromDateTime(clock).ToBytes(six);
    link.reg.SetRegisters(GetRegArea(type, AREA_CLOCK).start, dks_test::Bytes(six, six + 6));
    link.reg.SetRegisters(GetRegArea(type, AREA_LAST_ARCH).start, dks_test::Reg16(static_cast<uint16_t>(capacity - 1)));

    double wallMs = 0;
    double floorMs = 0;
    unsigned records = 0;
    for (auto _ : state) {
        const size_t before = link.peer.RequestCount();
        QByteArray out;
        const auto start = std::chrono::steady_clock::now();
        const int ok = link.io->ReadArchH(clock.addSecs(-3600), static_cast<uint16_t>(capacity), &out, &records, 0);
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok || records != capacity) {
            state.SkipWithError("archive read failed");
            return;
        }
        const size_t exchanges = link.peer.RequestCount() - before;
        floorMs = static_cast<double>(exchanges) * (kDelBytesMax + CDeviceIO_RZK::PAUSE_AFTER_EXCHANGE_MS);
        state.counters["exchanges"] = static_cast<double>(exchanges);
    }
    state.counters["records"] = records;
    state.counters["wall_ms"] = wallMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["wall_per_floor"] = floorMs > 0 ? wallMs / floorMs : 0;
}

BENCHMARK(BM_ArchReadFullCapacity)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
