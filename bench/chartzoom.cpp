// The archive chart of a full archive (1920 hours × 9 lines of model 4): a wheel-step zoom and
// a pan of the time axis, each with its replot (target ≤ 16 ms), and the memory a window's
// archive page with that archive takes above an empty one (target < 30 MB).
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "device/wireconv.h"
#include "documents/archchart.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarch.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// The model's document type and the archive's length in hourly records; both files of the archive
// page use these same values.
constexpr int kType = DEV_RZK05M_32;
constexpr unsigned kHours = 1920;

// Builds 1920 records one hour apart, newest first, each preceded by two bytes, and hands them to
// BuildArchBlock with that count. It aborts if the block cannot be built, so no timing is ever
// taken on an empty or partial archive.
CRZKDataItemArchBlock FullArchive()
{
    const QDateTime newest(QDate(2025, 3, 13), QTime(9, 0));
    QByteArray out;
    for (unsigned i = 0; i < kHours; ++i) {
        uint8_t r[ARCH_REC_SIZE] = {};
        PutHostU32(r, _DATE_TIME_RZK::FromDateTime(newest.addSecs(-3600LL * i)).Raw());
        // Bytes 4 to 11 depend on both the hour and the byte position, so the chart's lines rise
        // and fall. For example, i = 0 and b = 4 give (0 + 52) % 50 = 2, so 86; i = 1 gives (7 +
        // 52) % 50 = 9, so 93. Every value stays within 84 to 133.
        for (int b = 4; b <= 11; ++b)
            r[b] = static_cast<uint8_t>(64 + 20 + (i * 7 + static_cast<unsigned>(b) * 13) % 50);
        // Byte 15 cycles through 99 to 103, repeating every five hours.
        r[15] = static_cast<uint8_t>(64 + 35 + i % 5);
        out.append(char(33));
        out.append(char(6));
        out.append(reinterpret_cast<const char*>(r), sizeof r);
    }
    CRZKDataItemArchBlock block;
    if (BuildArchBlock(5, out, kHours, block) != ARCH_BLOCK_OK)
        std::abort();
    return block;
}

// The archive page of a window, shown, with or without the full archive.
struct SPage
{
    std::unique_ptr<CDKSRZKDocBase> doc{CreateDeviceDocument(kType)};
    std::unique_ptr<CDKSRZKFormViewArchBase> page;

    // With full false the page never receives an archive; main uses it as the memory baseline. The
    // page is shown before the archive is set, and the hint then refreshes it the way a finished
    // read would. processEvents runs the pending layout and paint.
    explicit SPage(bool full)
    {
        doc->SetDevice(kType, 1, QStringLiteral("Котельная"));
        page.reset(CreateFormViewArch(doc.get(), nullptr));
        page->resize(1200, 800);
        page->show();
        if (full) {
            doc->SetArchH(FullArchive());
            doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
        }
        QCoreApplication::processEvents();
    }
    // Dereferences the page's chart, so it needs the page that the constructor made.
    CArchChart& Chart() const { return *page->Chart(); }
};

// One wheel step in or out around the middle, or a pan by a tenth of the span; then the replot.
void Zoom(CArchChart& chart, int step)
{
    // Even steps scale by 0.85 (zoom in) and odd steps by 1/0.85 (zoom out), both around the
    // centre. The span alternates, for example 1920 h to 1632 h and back to 1920 h, so a long run
    // neither collapses the range nor widens it without end. rpImmediateRefresh repaints at once,
    // so each step's time includes the drawing.
    chart.xAxis->scaleRange(step % 2 == 0 ? 0.85 : 1 / 0.85, chart.xAxis->range().center());
    chart.replot(QCustomPlot::rpImmediateRefresh);
}

void Pan(CArchChart& chart, int step)
{
    // The shift is a tenth of the current span. Even steps move right and odd steps move left, so
    // the view swings back and forth around where it began.
    const double shift = chart.xAxis->range().size() / 10;
    chart.xAxis->moveRange(step % 2 == 0 ? shift : -shift);
    chart.replot(QCustomPlot::rpImmediateRefresh);
}

void BM_ZoomFullArchive(benchmark::State& state)
{
    SPage p(true);
    int step = 0;
    for (auto _ : state)
        Zoom(p.Chart(), step++);
}
BENCHMARK(BM_ZoomFullArchive)->Unit(benchmark::kMillisecond);

void BM_PanFullArchive(benchmark::State& state)
{
    SPage p(true);
    // Halves the span around its centre before the pans, so each pan moves a window narrower than
    // the whole archive.
    p.Chart().xAxis->scaleRange(0.5, p.Chart().xAxis->range().center());
    int step = 0;
    for (auto _ : state)
        Pan(p.Chart(), step++);
}
BENCHMARK(BM_PanFullArchive)->Unit(benchmark::kMillisecond);

double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident page count; multiplied by the page size and
    // divided by 1 MiB it gives MB. Without the file, or with fewer than two fields, the result is
    // 0.
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

template <class Step>
double MeanMs(CArchChart& chart, Step step)
{
    // Passing the round number as the step makes the zoom alternate, 20 steps in and 20 out.
    constexpr int kRounds = 40;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        step(chart, i);
    return double(timer.nsecsElapsed()) / 1e6 / kRounds;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();

    {
        // The page lives only in this block, so it is gone before the memory readings start.
        SPage p(true);
        const double zoom = MeanMs(p.Chart(), Zoom);
        const double pan = MeanMs(p.Chart(), Pan);
        std::printf("chart zoom redraw, 1920 hours x 9 lines: %.1f ms (target 16 ms, %.2f of it)\n", zoom, zoom / 16.0);
        std::printf("chart pan redraw, 1920 hours x 9 lines: %.1f ms (target 16 ms, %.2f of it)\n", pan, pan / 16.0);
    }
    const double before = ResidentMB();
    SPage empty(false);
    const double withEmpty = ResidentMB();
    SPage full(true);
    const double withFull = ResidentMB();
    // (withFull − withEmpty) is the cost of a whole second page together with its archive.
    // Subtracting an empty page's cost (withEmpty − before) leaves the archive's share. Readings
    // of 100, 110 and 135 MB give 25 − 10 = 15 MB.
    const double above = (withFull - withEmpty) - (withEmpty - before);
    std::printf("archive page with 1920 hours: %.1f MB above an empty one (target 30 MB, %.2f of it)\n", above,
                above / 30.0);
    ::benchmark::Shutdown();
    return 0;
}
