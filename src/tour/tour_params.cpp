// Tour pictures of the parameters pages: every model's outer pages and nested system pages,
// filled with what the demo devices hold.
#include "device/modeltable.h"
#include "documents/formviewparam.h"
#include "operations/devicecommands.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "operations/rdwrparamop.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"

#include <QDateTime>
#include <QTabWidget>

#include <memory>

namespace {

// Reads the device's settings groups; false when it cannot be reached.
bool ReadParams(CPrgSQLiteDBDKS& db, int idDev, SParamGroupSet& groups, QDateTime& readTime)
{
    // The result of RunTourOperation is returned as it is. groups and readTime are written only
    // inside the callback, so on false they keep the caller's empty values.
    return RunTourOperation<CRdWrParamOp>(db, idDev, [&](const CRdWrParamOp& op, COperationFrame&) {
        groups = op.GetGroups();
        readTime = QDateTime::fromSecsSinceEpoch(op.GetReadTime());
    });
}

void SnapModel(CTourContext& tour, int type, const SParamGroupSet* groups, const QDateTime& readTime)
{
    // One view per model type, owned here and destroyed when the function returns.
    std::unique_ptr<CDKSRZKFormViewParam> view(CreateFormViewParam(type));
    view->resize(980, 640);
    // Without read groups the view is shown as created, so a model with no demo device or with a
    // failed read still gets its pages pictured.
    if (groups)
        view->Refresh(*groups, readTime);
    view->show();
    const QString model = QStringLiteral("params-m%1").arg(type);
    QTabWidget* outer = view->OuterSheet();
    for (int i = 0; i < outer->count(); ++i) {
        outer->setCurrentIndex(i);
        // Outer tab 0 has no nested sheet, and outer tab i maps to system sheet i-1. A null sheet
        // makes the outer tab a single picture. For example, model 1 with outer tab 2 holding a
        // three-page sheet gives params-m1-outer2-page0 to params-m1-outer2-page2.
        QTabWidget* sheet = i == 0 ? nullptr : view->SystemSheet(i - 1);
        if (!sheet) {
            tour.Snap(view.get(), QStringLiteral("%1-outer%2").arg(model).arg(i));
            continue;
        }
        for (int k = 0; k < sheet->count(); ++k) {
            sheet->setCurrentIndex(k);
            tour.Snap(view.get(), QStringLiteral("%1-outer%2-page%3").arg(model).arg(i).arg(k));
        }
        // The nested sheet is put back on its first page after its pictures are taken.
        sheet->setCurrentIndex(0);
    }
}

}  // namespace

void AddParamTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("parameter pages of every model"), [](CTourContext& tour) {
                         // Maps a model type to one device id. Every type from 1 to DEV_TYPE_COUNT
                         // is pictured, whether or not it has a device.
                         const std::map<int, int> devices = TourDevicesByModel(tour.Frame().Database());
                         for (int type = 1; type <= DEV_TYPE_COUNT; ++type) {
                             SParamGroupSet groups;
                             QDateTime readTime;
                             const auto it = devices.find(type);
                             // The && stops early, so ReadParams runs only for a model found in
                             // the map. read is false when the model is missing or the read fails.
                             const bool read = it != devices.end()
                                               && ReadParams(tour.Frame().Database(), it->second, groups, readTime);
                             SnapModel(tour, type, read ? &groups : nullptr, readTime);
                         }
                     }});
}
