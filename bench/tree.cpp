// The object tree pane: reading a tree of 100 objects x 10 networks x 10 devices into the pane
// (target: 200 ms), and sorting the objects again after one was renamed.
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitestatement.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"
#include "widgets/dialogrunner.h"
#include "widgets/guimessagesink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// 100 × 10 × 10 gives 10 000 devices, the count BM_LoadTree expects the pane to report after
// loading.
constexpr int kObjects = 100;
constexpr int kNetworks = 10;
constexpr int kDevices = 10;
constexpr double kTargetMs = 200.0;

// One database for all benchmarks, filled in one transaction; names in no particular order.
class CBenchTree
{
public:
    // Members initialise in declaration order, so the temporary directory exists before the
    // database opens, and the sink and dialog runner exist before the pane takes them.
    CBenchTree() : m_pane(m_sink, m_dialogs)
    {
        m_db.OpenDB(m_dir.filePath(QStringLiteral("bench.sqlite")));
        QByteArray sql = "BEGIN;";
        int idNet = 0;
        int idDev = 0;
        for (int obj = 1; obj <= kObjects; ++obj) {
            // Object names come from (obj*37)%100, padded to three digits: object 1 is "Объект
            // 037" and object 3 is "Объект 011". Since 37 and 100 share no factor, the 100 names
            // are distinct but out of insertion order.
            sql += QStringLiteral("INSERT INTO t_obj_ctrl(id_obj_ctrl, name, comment_dop) VALUES(%1, 'Объект %2', '');")
                       .arg(obj)
                       .arg((obj * 37) % kObjects, 3, 10, QLatin1Char('0'))
                       .toUtf8();
            for (int net = 1; net <= kNetworks; ++net) {
                ++idNet;
                // Networks 1..10 are named 7,4,1,8,5,2,9,6,3,0, again distinct but unsorted. Each
                // network also gets one connection row.
                sql += QStringLiteral("INSERT INTO t_net_dev(id_net_dev, id_obj_ctrl, name) VALUES(%1, %2, 'Сеть %3');"
                                      "INSERT INTO t_connect(id_net_dev, name, type_connect, cnt_rep) VALUES(%1, 'TCP', 3, 0);")
                           .arg(idNet)
                           .arg(obj)
                           .arg((net * 7) % kNetworks)
                           .toUtf8();
                for (int dev = 1; dev <= kDevices; ++dev) {
                    ++idDev;
                    // Serials are the global device id padded to six digits. Types cycle 1..7.
                    // Network numbers 1+(dev*3)%10 run 4,7,10,3,6,9,2,5,8,1, a permutation within
                    // each network.
                    sql += QStringLiteral("INSERT INTO t_dev(id_dev, id_net_dev, ser_num, type_dev, num_net) "
                                          "VALUES(%1, %2, '%3', %4, %5);")
                               .arg(idDev)
                               .arg(idNet)
                               .arg(idDev, 6, 10, QLatin1Char('0'))
                               .arg(1 + idDev % 7)
                               .arg(1 + (dev * 3) % kDevices)
                               .toUtf8();
                }
            }
        }
        sql += "COMMIT;";
        SQLite3::CSQLiteStatementExec exec(m_db.GetDB());
        // Everything runs as one batch in one transaction. The benchmarks skip when it failed.
        m_ok = exec.Exec(sql);
        m_pane.resize(300, 600);
        m_pane.show();
        m_pane.SetDatabase(&m_db);
    }

    bool IsReady() const { return m_ok; }
    CObjCtrlView& Pane() { return m_pane; }

private:
    QTemporaryDir m_dir;
    CPrgSQLiteDBDKS m_db;
    CGuiMessageSink m_sink;
    CDialogRunner m_dialogs;
    CObjCtrlView m_pane;
    bool m_ok = false;
};

CBenchTree& Bench()
{
    // The static is built on first use, after main has created the QApplication the widgets need,
    // and both benchmarks share it.
    static CBenchTree bench;
    return bench;
}

void BM_LoadTree(benchmark::State& state)
{
    CBenchTree& bench = Bench();
    if (!bench.IsReady()) {
        state.SkipWithError("the benchmark database could not be built");
        return;
    }
    QElapsedTimer timer;
    qint64 totalNs = 0;
    for (auto _ : state) {
        timer.start();
        bench.Pane().LoadTree();
        // Processing events inside the timed span counts whatever events the load leaves queued as
        // part of its time.
        QApplication::processEvents();
        totalNs += timer.nsecsElapsed();
    }
    if (bench.Pane().GetDevCount() != kObjects * kNetworks * kDevices)
        state.SkipWithError("not every device was loaded");
    // For example, a 30 ms average against the 200 ms target gives of_target 0.15.
    const double averageMs = double(totalNs) / 1e6 / double(state.iterations());
    state.counters["devices"] = bench.Pane().GetDevCount();
    state.counters["of_target"] = averageMs / kTargetMs;
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);

void BM_ResortAfterRename(benchmark::State& state)
{
    CBenchTree& bench = Bench();
    CViewTreeObjCtrl& tree = *bench.Pane().Tree();
    // Each run starts from the tree as the file holds it.
    bench.Pane().LoadTree();
    // Index 50 is the object in the middle of the sorted order.
    QTreeWidgetItem* item = tree.topLevelItem(kObjects / 2);
    bool toEnd = true;
    for (auto _ : state) {
        // From the middle to the end and back to the front, one object at a time.
        item->setText(0, toEnd ? QStringLiteral("Ясли") : QStringLiteral("Аптека"));
        tree.SortChildren(nullptr);
        toEnd = !toEnd;
    }
    // The flag flips each pass, so depending on the iteration count the item ends up either last
    // or first. Either position is accepted.
    if (tree.topLevelItem(0) != item && tree.topLevelItem(kObjects - 1) != item)
        state.SkipWithError("the renamed object did not move");
}
BENCHMARK(BM_ResortAfterRename)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
