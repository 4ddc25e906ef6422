// Tour pictures of a device window reopened at the office: a model 1 regulator whose current
// values, two days of archive and settings were read and stored earlier is opened without
// reading it again. The device is a copy of the demo one under an object of its own, which
// is deleted with everything stored for it afterwards, so no other picture changes.
#include "device/modeltable.h"
#include "documents/childframe.h"
#include "documents/dksrzkviewbase.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"
#include "shell/mainframe.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"

#include <QDateTime>

#include <cstdio>

namespace {

constexpr int kModel = DEV_RZK04M_03;
constexpr int kStoredHours = 48;

// A copy of the demo device of the model on a network of its own; 0 when there is none.
int AddStoredDevice(CPrgSQLiteDBDKS& db, int& idObj)
{
    const std::map<int, int> devices = TourDevicesByModel(db);
    const auto demo = devices.find(kModel);
    if (demo == devices.end())
        return 0;
    _PARAM_IO_DEVICE dev;
    int idNet = 0;
    _PARAM_NET_DEV net;
    QString serial;
    uint8_t type = 0;
    uint8_t address = 0;
    CObjTreeStore tree(db);
    if (!db.LoadDevRecord(demo->second, dev, idNet) || !tree.LoadNet(idNet, net)
        || !tree.LoadDev(demo->second, serial, type, address)) {
        std::fprintf(stderr, "tour: the demo device %d could not be read\n", demo->second);
        return 0;
    }
    idObj = tree.AddObj(QStringLiteral("Котельная на Садовой"), QString());
    const int idNetCopy = idObj > 0 ? tree.AddNet(idObj, net) : 0;
    const int idDev = idNetCopy > 0 ? tree.AddDev(idNetCopy, serial, type, address) : 0;
    if (idDev <= 0)
        std::fprintf(stderr, "tour: no copy of the demo device: %s\n", qPrintable(tree.GetLastErrorText()));
    return idDev;
}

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
    int idObj = 0;
    const int idDev = AddStoredDevice(db, idObj);
    if (idDev > 0) {
        ReadAndStore(db, idDev);
        const QSize oldSize = frame.size();
        frame.resize(1280, 1024);
        if (CChildFrame* window = frame.OpenDevice(idDev, uint8_t(kModel), QStringLiteral("Котельная на Садовой\\1"))) {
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
                tour.Snap(view, QString::fromLatin1(page.name));
            }
        }
        frame.CloseAllDocuments();
        frame.resize(oldSize);
    }
    if (idObj > 0)
        CObjTreeStore(db).DeleteItem(TREE_LEVEL_OBJ, idObj, 0);
}

}  // namespace

void AddStoredTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("a device window reopened on stored data"), SnapStoredDevice});
}
