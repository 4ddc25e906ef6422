// Tour pictures of the write confirmation and the settings history, made of what a demo device
// of model 3 holds and a copy of it with fields changed on several pages.
#include "device/systemblock.h"
#include "device/wireconv.h"
#include "dialogs/dlgconfirmwrite.h"
#include "dialogs/dlgparamhistory.h"
#include "operations/paramdiff.h"
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"

namespace {

// Every edit below names fields of this model's pages, and the demo device is looked up by this
// model.
constexpr int kModel = 3;

// Adds `delta` to the shown value of a field of a group.
void Shift(SParamGroupSet& set, EParamGroup group, ESysPage page, int control, double delta)
{
    const SSysField* f = FindSysField(kModel, page, control);
    QByteArray& block = set.groups[group];
    // Leaves the block unchanged when the field is unknown or the group lacks this model's size,
    // such as a group that was never read and is empty.
    if (!f || block.size() != static_cast<int>(GetParamGroupSize(kModel, group)))
        return;
    const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
    // The delta is added to the value as shown, not to the raw bytes, and the sum is written back
    // through the same field.
    WriteShownValue(*f, ReadShownValue(*f, bytes) + delta, block);
}

SParamGroupSet Edited(const SParamGroupSet& read)
{
    // The copy leaves read intact as the before side of the comparison and of the history.
    SParamGroupSet edited = read;
    Shift(edited, PARAM_GROUP_SYS_A, SYS_PAGE_LOOP, 1099, 5);
    Shift(edited, PARAM_GROUP_SYS_A, SYS_PAGE_LOOP, 1100, 30);
    Shift(edited, PARAM_GROUP_SYS_B, SYS_PAGE_PUMPS, 1222, 10);
    Shift(edited, PARAM_GROUP_SYS_B, SYS_PAGE_GRAPHS, 1205, -5);
    return edited;
}

}  // namespace

void AddHistoryTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("write confirmation and settings history"), [](CTourContext& tour) {
                         const std::map<int, int> devices = TourDevicesByModel(tour.Frame().Database());
                         const auto it = devices.find(kModel);
                         SParamGroupSet read;
                         int64_t readTime = 0;
                         // Without a model 3 device or a successful read the step ends with no
                         // pictures, and nothing counts as failed, since Snap is never called.
                         if (it == devices.end()
                             || !RunTourOperation<CRdWrParamOp>(tour.Frame().Database(), it->second,
                                                                [&](const CRdWrParamOp& op, COperationFrame&) {
                                                                    read = op.GetGroups();
                                                                    readTime = op.GetReadTime();
                                                                }))
                             return;
                         const SParamGroupSet edited = Edited(read);
                         CDlgConfirmWrite confirm(QStringLiteral("Котельная №1"), DescribeParamChanges(read, edited),
                                                  &tour.Frame());
                         confirm.show();
                         tour.Snap(&confirm, QStringLiteral("confirm-write"));

                         // Two sets: the edited one, marked written, at the read time, and the
                         // read one, marked read, an hour (3600 s) earlier.
                         std::vector<SParamHistorySet> sets{{2, readTime, PARAM_SOURCE_WRITTEN, edited},
                                                            {1, readTime - 3600, PARAM_SOURCE_READ, read}};
                         CDlgParamHistory history(QStringLiteral("Котельная №1"), sets, read, readTime + 600, &tour.Frame());
                         // A fixed size keeps this picture the same size in both looks.
                         history.resize(900, 420);
                         history.show();
                         // Rows 0 and 1 are selected after show and before the picture.
                         history.SelectRows({0, 1});
                         tour.Snap(&history, QStringLiteral("param-history"));
                     }});
}
