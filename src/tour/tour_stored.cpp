// Tour pictures of a device window reopened at the office: the demo model 1 regulator whose
// current values, two days of archive and settings were read and stored is opened without
// reading it again. The device windows of the other steps read the device themselves, so the
// stored rows change none of their pictures.
#include "device/modeltable.h"
#include "documents/childframe.h"
#include "documents/dksrzkviewbase.h"
#include "documents/paramview.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"

#include <QDateTime>
#include <QTabWidget>

namespace {

constexpr int kModel = DEV_RZK04M_03;
constexpr int kStoredHours = 48;

// Reads current values, the archive of the last two days and the settings, and stores them
// as the device commands do.
void ReadAndStore(CPrgSQLiteDBDKS& db, int idDev)
{
    RunTourOperation<CReadCurValOp>(db, idDev, [&](const CReadCurValOp& op, COperationFrame&) {
        StoreCurVal(db, kModel, idDev, op.GetRecord(), op.GetReadTime());
    });
    const int64_t last = QDateTime::currentSecsSinceEpoch() - 3600;
    RunTourOperation<CReadArchHOp>(
        db, idDev,
        [&](const CReadArchHOp& op, COperationFrame& frame) {
            const SArchReadResult result = BuildArchReadResult(kModel, frame.ReceivedData(), op.GetRecordsRead());
            if (result.outcome == EArchReadOutcome::Block)
                StoreArchBlock(db, idDev, result.block);
        },
        last, uint16_t(kStoredHours));
    RunTourOperation<CRdWrParamOp>(db, idDev, [&](const CRdWrParamOp& op, COperationFrame&) {
        StoreParamSet(db, idDev, op.GetGroups(), op.GetReadTime());
    });
}

void SnapStoredDevice(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    CPrgSQLiteDBDKS& db = frame.Database();
    const std::map<int, int> devices = TourDevicesByModel(db);
    const auto demo = devices.find(kModel);
    if (demo == devices.end())
        return;
    const int idDev = demo->second;
    ReadAndStore(db, idDev);
    const QSize oldSize = frame.size();
    frame.resize(1280, 1024);
    if (CChildFrame* window = frame.OpenDevice(idDev, uint8_t(kModel), QStringLiteral("Котельная\\RZK-04M-03"))) {
        CDKSRZKViewBase* view = window->GetView();
        const struct
        {
            int page;
            const char* name;
        } pages[] = {{CDKSRZKViewBase::PAGE_CUR_VAL, "stored-curvar"},
                     {CDKSRZKViewBase::PAGE_ARCH_H, "stored-archive"},
                     {CDKSRZKViewBase::PAGE_PARAM, "stored-params"}};
        for (const auto& page : pages) {
            view->SetActivePage(page.page);
            // The database keeps the loop, pumps and weekly program: their sheet is shown.
            if (page.page == CDKSRZKViewBase::PAGE_PARAM && view->ParamPage())
                view->ParamPage()->OuterSheet()->setCurrentIndex(1);
            tour.Snap(view, QString::fromLatin1(page.name));
        }
    }
    frame.CloseAllDocuments();
    frame.resize(oldSize);
}

}  // namespace

void AddStoredTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("a device window reopened on stored data"), SnapStoredDevice});
}
