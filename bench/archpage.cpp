// The archive page of a model-4 device: a refresh from a full archive of 1920 hours (table of
// 20 columns and chart of 9 lines, one replot), target ≤ 300 ms.
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "device/wireconv.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarch.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kType = DEV_RZK05M_32;
constexpr unsigned kHours = 1920;

// The read output of a full archive, newest hour first, with temperatures that move.
QByteArray FullArchive()
{
    const QDateTime newest(QDate(2025, 3, 13), QTime(9, 0));
    QByteArray out;
    for (unsigned i = 0; i < kHours; ++i) {
        const QDateTime t = newest.addSecs(-3600LL * i);
        uint8_t r[ARCH_REC_SIZE] = {};
        PutHostU32(r, _DATE_TIME_RZK::FromDateTime(t).Raw());
        for (int b = 4; b <= 11; ++b)
            r[b] = static_cast<uint8_t>(64 + 20 + (i * 7 + static_cast<unsigned>(b) * 13) % 50);
        r[15] = static_cast<uint8_t>(64 + 35 + i % 5);
        PutHostU16(r + 16, static_cast<uint16_t>(i * 11));
        PutHostU16(r + 24, 0x2001);
        out.append(char(33));
        out.append(char(6));
        out.append(reinterpret_cast<const char*>(r), sizeof r);
    }
    return out;
}

struct SPage
{
    std::unique_ptr<CDKSRZKDocBase> doc{CreateDeviceDocument(kType)};
    std::unique_ptr<CDKSRZKFormViewArchBase> page;

    SPage()
    {
        doc->SetDevice(kType, 1, QStringLiteral("Котельная"));
        CRZKDataItemArchBlock block;
        if (BuildArchBlock(5, FullArchive(), kHours, block) != ARCH_BLOCK_OK)
            std::abort();
        doc->SetArchH(block);
        page.reset(CreateFormViewArch(doc.get(), nullptr));
        page->resize(1200, 800);
        page->show();
        QCoreApplication::processEvents();
    }

    // What the read command does: the hint, then the window paints.
    void Refresh()
    {
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
        QCoreApplication::processEvents();
    }
};

void BM_RefreshFullArchiveModel4(benchmark::State& state)
{
    SPage p;
    for (auto _ : state)
        p.Refresh();
}
BENCHMARK(BM_RefreshFullArchiveModel4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();

    SPage p;
    constexpr int kRounds = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i)
        p.Refresh();
    const double ms = double(timer.nsecsElapsed()) / 1e6 / kRounds;
    std::printf("archive page refresh, 1920 records of model 4: %.1f ms (target 300 ms, %.2f of it)\n", ms,
                ms / 300.0);
    ::benchmark::Shutdown();
    return 0;
}
