// The parameters page of a model-5 device: a refresh from the groups read (target ≤ 50 ms) and
// the change flag recomputed after one keystroke (target ≤ 5 ms).
#include "meantime.h"

#include "device/loopgroupfields.h"
#include "device/sensorgroupfields.h"
#include "documents/formviewparam.h"
#include "documents/parampage.h"
#include "operations/paramgroupfields.h"
#include "widgets/editreal.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The one device type that every lookup in DeviceGroups is keyed by: the model's group list, the
// field layouts and the ranges, and the set's type_dev that the view receives.
constexpr int kType = DEV_RZK17M_32;

// Groups as a device holds them: every number at its minimum, lists at their first item.
SParamGroupSet DeviceGroups()
{
    SParamGroupSet set;
    set.type_dev = kType;
    for (EParamGroup g : GetParamGroupsOfModel(kType)) {
        CSysFieldValues values;
        // The sensor group takes its fields from the sensor layout with systemKind 0; every other
        // group of the model takes the system fields with systemKind 1.
        values.systemKind = g == PARAM_GROUP_SENS ? 0 : 1;
        const std::span<const SSysField> fields =
            g == PARAM_GROUP_SENS ? GetSensGroupLayout(kType)->fields : GetSysFields(kType);
        for (const SSysField& f : fields) {
            // A number field with a range gets that range's minimum, so one whose range has min 2
            // is set to 2. A list field, or a number with no range found, gets 0.0.
            const SParamRange* r = GetParamRange(kType, static_cast<EParamPage>(f.page), f.control, 1);
            values.Set(f.page, f.control, f.kind == SF_NUMBER && r ? r->min : 0.0);
        }
        // One group is built per model group from the collected page values, and it is stored
        // under that group's key.
        set.groups[g] = BuildGroupFromPageValues(kType, g, values, {});
    }
    return set;
}

// A fixed read time, so every refresh gets the same input instead of a clock reading.
const QDateTime kReadTime(QDate(2025, 1, 2), QTime(3, 4, 5));

void BM_RefreshModel5(benchmark::State& state)
{
    CDKSRZK1732FormViewParam view;
    // The groups are built once, outside the timed loop, so each round measures Refresh alone.
    const SParamGroupSet groups = DeviceGroups();
    for (auto _ : state)
        view.Refresh(groups, kReadTime);
}
BENCHMARK(BM_RefreshModel5)->Unit(benchmark::kMillisecond);

// One keystroke in "Коэффициент управления" of system A, and the queued flag recomputation.
void Keystroke(CDKSRZKFormViewParam& view, CEditReal* edit, int i)
{
    // The text alternates between two values, so each round's text differs from the one before and
    // is a real edit.
    edit->setText(i % 2 ? QStringLiteral("0.5") : QStringLiteral("0.6"));
    // Runs the queued recomputation inside the round, so HasChanges reads a flag that already
    // includes this keystroke.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(view.HasChanges());
}

void BM_FlagOnKeystroke(benchmark::State& state)
{
    CDKSRZK1732FormViewParam view;
    // Refreshed once, untimed, so the timed rounds are keystrokes only.
    view.Refresh(DeviceGroups(), kReadTime);
    view.OuterSheet()->setCurrentIndex(1);
    CEditReal* edit = view.SystemPage(0, QStringLiteral("Контур"))->Edit(1097);
    int i = 0;
    // i starts at 1, so the first keystroke writes 0.5 and the next one writes 0.6.
    for (auto _ : state)
        Keystroke(view, edit, ++i);
}
BENCHMARK(BM_FlagOnKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A second, fresh view gives the means printed against the targets. For example, a 20 ms
    // refresh prints ratio 0.400.
    CDKSRZK1732FormViewParam view;
    const SParamGroupSet groups = DeviceGroups();
    const double refresh = MeanMs(50, [&](int) { view.Refresh(groups, kReadTime); });
    view.OuterSheet()->setCurrentIndex(1);
    CEditReal* edit = view.SystemPage(0, QStringLiteral("Контур"))->Edit(1097);
    // MeanMs passes rounds 0 to 499, so here the texts alternate starting with 0.6.
    const double keystroke = MeanMs(500, [&](int i) { Keystroke(view, edit, i); });
    std::printf("model-5 parameters page refresh: %.2f ms (target 50 ms, ratio %.3f)\n", refresh, refresh / 50.0);
    std::printf("change flag on one keystroke: %.3f ms (target 5 ms, ratio %.3f)\n", keystroke, keystroke / 5.0);
    return 0;
}
