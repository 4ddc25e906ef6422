// Start-up of the window program to the shown main window: an empty database against one of
// 100 objects × 10 networks × 10 devices. Reported as the ratio of the two.
#include "documents/collectdoctmpl.h"
#include "shell/mainframe.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitestatement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A function-local static, so a single temporary folder lasts the whole run and is shared by the
// benchmarks and the summary in main. It is removed at exit.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Creates the database once: objects × networks × devices.
QString MakeDatabase(int objects, int nets, int devices)
{
    const QString path = Folder().filePath(QStringLiteral("tree-%1-%2-%3.sqlite").arg(objects).arg(nets).arg(devices));
    // An existing file is reused. The 10000-device database is built only once, although both its
    // benchmark and main ask for it.
    if (QFileInfo::exists(path))
        return path;
    CPrgSQLiteDBDKS db;
    // An empty path means failure, and StartUp skips the benchmark on it.
    if (!db.OpenDB(path))
        return {};
    SQLite3::CSQLiteStatementExec exec(db.GetDB());
    // All inserts run in one transaction, instead of SQLite committing each insert on its own.
    exec.Exec("BEGIN;");
    CObjTreeStore tree(db);
    for (int o = 0; o < objects; ++o) {
        const int obj = tree.AddObj(QStringLiteral("Котельная %1").arg(o), QString());
        for (int n = 0; n < nets; ++n) {
            _PARAM_NET_DEV net;
            net.name = QStringLiteral("Сеть %1").arg(n);
            const int idNet = tree.AddNet(obj, net);
            for (int d = 0; d < devices; ++d)
                tree.AddDev(idNet, QStringLiteral("%1").arg(o * 10000 + n * 100 + d, 6, 10, QLatin1Char('0')),
                            uint8_t(1 + d % 7), uint8_t(d + 1));
        }
    }
    exec.Exec("COMMIT;");
    return path;
}

void StartUp(benchmark::State& state, const QString& dbPath)
{
    if (dbPath.isEmpty()) {
        state.SkipWithError("cannot make the database");
        return;
    }
    CCollectDocTmpl templates;
    RegisterDocTemplates(templates);
    for (auto _ : state) {
        // A fresh frame each round, so the timing covers construction, Initialize, show, the
        // pending events and the destruction at the end of the round.
        CMainFrame frame(templates);
        frame.Initialize(dbPath);
        frame.show();
        // Lets work that was queued by show run inside the measured round.
        QApplication::processEvents();
        if (!frame.IsDbOpen())
            state.SkipWithError("database not opened");
        // Reading DeviceCount keeps the loaded tree observable to the optimizer.
        benchmark::DoNotOptimize(frame.DeviceCount());
    }
}

void BM_StartUpEmptyDatabase(benchmark::State& state) { StartUp(state, MakeDatabase(0, 0, 0)); }
// At least two seconds of rounds, so that slow start-ups still give several samples.
BENCHMARK(BM_StartUpEmptyDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartUp10000Devices(benchmark::State& state) { StartUp(state, MakeDatabase(100, 10, 10)); }
BENCHMARK(BM_StartUp10000Devices)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Mean wall time of a start-up on the database, for the ratio line.
double MeanStartUpMs(const QString& dbPath, int rounds)
{
    CCollectDocTmpl templates;
    RegisterDocTemplates(templates);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        CMainFrame frame(templates);
        frame.Initialize(dbPath);
        frame.show();
        QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // User settings are redirected to a folder of this run before anything reads them. The
    // environment variable is set before QApplication exists, and the settings path is set after
    // it.
    QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Thirty rounds on each database. For example, 120 ms against 40 ms prints ratio 3.00.
    const double empty = MeanStartUpMs(MakeDatabase(0, 0, 0), 30);
    const double large = MeanStartUpMs(MakeDatabase(100, 10, 10), 30);
    std::printf("start-up with 10000 devices: %.1f ms, empty database: %.1f ms, ratio %.2f\n", large, empty,
                large / empty);
    return 0;
}
