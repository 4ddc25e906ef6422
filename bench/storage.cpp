// Storing an archive block of 1920 hours and loading the tree of a large database.
#include "device/rzkarchrec.h"
#include "device/rzkdataitem.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitestatement.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The hours per block. It is also used to scale items processed, so the reported rate is hours
// stored per second.
constexpr int kArchHours = 1920;

CRZKDataItemArchBlock MakeBlock(int hours)
{
    CRZKDataItemArchBlock block;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    // Hours are appended from hours-1 down to 0, so the block runs newest first. With 1920 hours,
    // the first record is stamped 1919 hours after start and the last one at start.
    for (int h = hours - 1; h >= 0; --h) {
        // Zeroed first, so the final byte, which the filler loop stops before, stays 0.
        uint8_t bytes[ARCH_REC_SIZE] = {};
        const _DATE_TIME_RZK stamp = _DATE_TIME_RZK::FromDateTime(start.addSecs(3600LL * h));
        // The time goes into bytes 0 and 1 and the date into bytes 2 and 3, both in host byte
        // order.
        PutHostU16(bytes, stamp.time);
        PutHostU16(bytes + 2, stamp.date);
        // Filler h+k is truncated to a byte, so records differ. For example, h=300 and k=4 give
        // 304, stored as 48.
        for (unsigned k = 4; k < ARCH_REC_SIZE - 1; ++k)
            bytes[k] = static_cast<uint8_t>(h + k);
        CRZKDataItem item;
        item.SetBlock(BLOCK_ARCH_RZK05, bytes, sizeof(bytes));
        block.Append(item);
    }
    return block;
}

// A database with one object and one network; the id of the network, 0 when it cannot be opened.
int OpenWithNetwork(CPrgSQLiteDBDKS& db, const QTemporaryDir& dir)
{
    // Returns 0 when the database cannot be opened, which callers test for.
    if (!db.OpenDB(dir.filePath("bench.sqlite")))
        return 0;
    CObjTreeStore tree(db);
    _PARAM_NET_DEV net;
    net.name = QStringLiteral("Сеть");
    // The object is added first, because its id is what AddNet attaches the network to.
    return tree.AddNet(tree.AddObj(QStringLiteral("Объект"), QString()), net);
}

void BM_SaveArchBlock1920(benchmark::State& state)
{
    QTemporaryDir dir;
    CPrgSQLiteDBDKS db;
    const int net = OpenWithNetwork(db, dir);
    if (net == 0) {
        state.SkipWithError("cannot open database");
        return;
    }
    CObjTreeStore tree(db);
    const CRZKDataItemArchBlock block = MakeBlock(kArchHours);
    for (auto _ : state) {
        // Adding and removing the device are left out of the timing, so only SaveArchH is
        // measured.
        state.PauseTiming();
        // Every round stores into an empty device, so every hour is inserted.
        const int dev = tree.AddDev(net, QStringLiteral("100000"), 3, 1);
        state.ResumeTiming();
        if (!db.SaveArchH(dev, &block))
            state.SkipWithError("store failed");
        state.PauseTiming();
        // Removed untimed, so the next round adds its device to a database without this one.
        tree.DeleteItem(TREE_LEVEL_DEV, dev, 3);
        state.ResumeTiming();
    }
    // Each round counts 1920 hours.
    state.SetItemsProcessed(state.iterations() * kArchHours);
}
BENCHMARK(BM_SaveArchBlock1920)->Unit(benchmark::kMillisecond);

void BM_SaveArchBlock1920AlreadyStored(benchmark::State& state)
{
    QTemporaryDir dir;
    CPrgSQLiteDBDKS db;
    const int net = OpenWithNetwork(db, dir);
    if (net == 0) {
        state.SkipWithError("cannot open database");
        return;
    }
    const int dev = CObjTreeStore(db).AddDev(net, QStringLiteral("100000"), 3, 1);
    const CRZKDataItemArchBlock block = MakeBlock(kArchHours);
    // This first store, outside the loop, holds every hour. Each timed round then stores a block
    // whose hours are all already held.
    db.SaveArchH(dev, &block);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.SaveArchH(dev, &block));
    state.SetItemsProcessed(state.iterations() * kArchHours);
}
BENCHMARK(BM_SaveArchBlock1920AlreadyStored)->Unit(benchmark::kMillisecond);

// 100 objects x 10 networks x 10 devices.
bool FillTree(CPrgSQLiteDBDKS& db)
{
    SQLite3::CSQLiteStatementExec exec(db.GetDB());
    CObjTreeStore tree(db);
    // One transaction around the 11100 inserts: 100 objects, 1000 networks and 10000 devices.
    exec.Exec("BEGIN TRANSACTION;");
    _PARAM_NET_DEV net;
    net.type_connect = CONNECT_TCPIP;
    for (int o = 0; o < 100; ++o) {
        const int obj = tree.AddObj(QStringLiteral("Объект %1").arg(o), QString());
        for (int n = 0; n < 10; ++n) {
            net.name = QStringLiteral("Сеть %1").arg(n);
            const int idNet = tree.AddNet(obj, net);
            for (int d = 0; d < 10; ++d)
                tree.AddDev(idNet, QStringLiteral("%1").arg(o * 100 + n * 10 + d, 6, 10, QLatin1Char('0')),
                            static_cast<uint8_t>(1 + d % 7), static_cast<uint8_t>(d + 1));
        }
    }
    return exec.Exec("COMMIT TRANSACTION;");
}

void BM_LoadTree100x10x10(benchmark::State& state)
{
    QTemporaryDir dir;
    CPrgSQLiteDBDKS db;
    if (!db.OpenDB(dir.filePath("bench.sqlite")) || !FillTree(db)) {
        state.SkipWithError("cannot build database");
        return;
    }
    CObjTreeStore tree(db);
    size_t devices = 0;
    for (auto _ : state) {
        // The count is reset each round. Only the last round's count reaches the check after the
        // loop, which expects 100 × 10 × 10.
        const auto objs = tree.LoadTree();
        devices = 0;
        for (const auto& obj : objs)
            for (const auto& net : obj.networks)
                devices += net.devices.size();
        benchmark::DoNotOptimize(devices);
    }
    if (devices != 10000)
        state.SkipWithError("tree incomplete");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadTree100x10x10)->Unit(benchmark::kMillisecond);

void BM_LoadObjTasks100x10x10(benchmark::State& state)
{
    QTemporaryDir dir;
    CPrgSQLiteDBDKS db;
    if (!db.OpenDB(dir.filePath("bench.sqlite")) || !FillTree(db)) {
        state.SkipWithError("cannot build database");
        return;
    }
    for (auto _ : state) {
        // A new array each round, so every load starts from empty.
        CArrayEx<_PARAM_IO_OBJ> objs;
        if (!db.LoadObjTasks(objs))
            state.SkipWithError("status list failed");
        benchmark::DoNotOptimize(objs);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadObjTasks100x10x10)->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main runs every benchmark above, without creating a Qt application object.
BENCHMARK_MAIN();
