// The archive page of a model-4 device: a refresh from a full archive of 1920 hours (table of
// 20 columns and chart of 9 lines, one replot), target ≤ 300 ms; and the longest stall of the
// window's thread while a read of that archive lands in the page, target ≤ 100 ms.
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "device/wireconv.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarch.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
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

    // The longest time (ms) the window's thread stays away from its event loop while a
    // freshly read block lands: what the read command does there once its worker has
    // decoded and stored the block (the block goes into the document, the page refreshes and
    // paints). A timer of zero interval ticks whenever the loop runs; the widest gap between
    // two ticks is the stall.
    double LandingStall(const CRZKDataItemArchBlock& block)
    {
        double worst = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        QTimer::singleShot(20, [&] {
            doc->SetArchH(block);
            doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
        });
        sinceTick.start();
        ticker.start();
        QElapsedTimer spin;
        spin.start();
        while (spin.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return worst;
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

    CRZKDataItemArchBlock block;
    if (BuildArchBlock(5, FullArchive(), kHours, block) != ARCH_BLOCK_OK)
        std::abort();
    double stall = 0;
    for (int i = 0; i < 5; ++i)
        stall = std::max(stall, p.LandingStall(block));
    std::printf("window stall while a read of 1920 records lands, worst of 5: %.1f ms (target 100 ms, %.2f of it)\n",
                stall, stall / 100.0);
    ::benchmark::Shutdown();
    return 0;
}
