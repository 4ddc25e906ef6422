// Opening a device window the way the tree does (document, tab view with its three pages, the
// stored archive span of a device with 1920 stored hours; target ≤ 200 ms) and refreshing its
// current data page (target ≤ 5 ms).
#include "meantime.h"

#include "device/modeltable.h"
#include "device/rzkarchrec.h"
#include "device/rzkcurdata.h"
#include "device/rzkdataitem.h"
#include "documents/childframe.h"
#include "documents/collectdoctmpl.h"
#include "documents/dksrzkdocbase.h"
#include "link/netparam.h"
#include "operations/devicecommands.h"
#include "shell/mainframe.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kType = DEV_RZK05M_32;
constexpr int kHours = 1920;

// Set in main before any benchmark runs, and read by OpenAndClose and BM_RefreshCurVal.
CMainFrame* g_frame = nullptr;
int g_idDev = 0;

// Appends hours from the latest (h = 1919) down to the first, so the block is newest first. Only
// each record's time stamp is set, on the whole hour.
CRZKDataItemArchBlock StoredHours()
{
    CRZKDataItemArchBlock block;
    const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
    for (int h = kHours - 1; h >= 0; --h) {
        const QDateTime t = first.addSecs(3600 * h);
        _ARCH_REC_RZK05 rec;
        rec.time_shtamp = _DATE_TIME_RZK::Pack(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), 0, 0);
        CRZKDataItem item;
        item.SetBlock(BLOCK_ARCH_RZK05, rec.Bytes(), sizeof(rec));
        block.Append(item);
    }
    return block;
}

// Makes an object, a TCP/IP network on loopback and one device in a fresh database. The && stops
// before StoreArchBlock when the device id is not positive; either failure returns false, and main
// then exits with 1.
bool PrepareDatabase(CMainFrame& frame, const QString& path)
{
    if (!frame.OpenDatabase(path))
        return false;
    CObjTreeStore store(frame.Database());
    _PARAM_NET_DEV net;
    net.name = QStringLiteral("net");
    net.type_connect = CONNECT_TCPIP;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    const int idNet = store.AddNet(store.AddObj(QStringLiteral("obj"), QString()), net);
    g_idDev = store.AddDev(idNet, QStringLiteral("BENCH1"), kType, 1);
    return g_idDev > 0 && StoreArchBlock(frame.Database(), g_idDev, StoredHours());
}

// processEvents lets the work queued by the opening run inside the timed span. Closing all
// documents makes every round open the window afresh rather than reuse it.
void OpenAndClose()
{
    CChildFrame* window = g_frame->OpenDevice(g_idDev, kType, QStringLiteral("RZK-05M-32 001 № BENCH"));
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window);
    g_frame->CloseAllDocuments();
}

void BM_OpenDeviceWindow(benchmark::State& state)
{
    for (auto _ : state)
        OpenAndClose();
}
BENCHMARK(BM_OpenDeviceWindow)->Unit(benchmark::kMillisecond);

void RefreshCurVal(CDKSRZKDocBase* doc, int i)
{
    // The whole record is filled with i & 0xFF, so each refresh carries new content; i = 300 gives
    // 44. The second time value also grows with i.
    QByteArray record(int(GetCurDataSize(kType)), char(i & 0xFF));
    doc->SetCurVal(1'780'000'000, 1'780'000'000 + i, record);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
}

void BM_RefreshCurVal(benchmark::State& state)
{
    // The window is opened once outside the loop, so only refreshes are timed; it is closed after
    // the loop ends.
    CDKSRZKDocBase* doc = g_frame->OpenDevice(g_idDev, kType, QStringLiteral("bench"))->GetDocument();
    int i = 0;
    for (auto _ : state)
        RefreshCurVal(doc, ++i);
    g_frame->CloseAllDocuments();
}
BENCHMARK(BM_RefreshCurVal)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The directory holds both the settings and the database and is removed when main returns;
    // without it the run stops with exit code 1.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Settings of the benchmark's own, so that the user's are never touched.
    ::setenv("XDG_CONFIG_HOME", qPrintable(dir.filePath(QStringLiteral("config"))), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    CCollectDocTmpl templates;
    RegisterDocTemplates(templates);
    CMainFrame frame(templates);
    frame.resize(1280, 900);
    frame.show();
    g_frame = &frame;
    if (!PrepareDatabase(frame, dir.filePath(QStringLiteral("bench.sqlite")))) {
        std::fprintf(stderr, "the benchmark database could not be made\n");
        return 1;
    }

    // The library's benchmarks run first; the means below are measured after Shutdown and printed
    // as ratios of their targets, so 50 ms for the opening prints 0.250.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double open = MeanMs(20, [](int) { OpenAndClose(); });
    CDKSRZKDocBase* doc = frame.OpenDevice(g_idDev, kType, QStringLiteral("bench"))->GetDocument();
    const double refresh = MeanMs(200, [doc](int i) { RefreshCurVal(doc, i); });
    frame.CloseAllDocuments();
    std::printf("opening a device window: %.2f ms (target 200 ms, ratio %.3f)\n", open, open / 200.0);
    std::printf("current data page refresh: %.3f ms (target 5 ms, ratio %.3f)\n", refresh, refresh / 5.0);
    return 0;
}
