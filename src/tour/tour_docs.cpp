// Tour pictures of the device windows: every model's window opened as the tree opens it, its
// current data page and its archive page filled from the demo device.
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"
#include "shell/mainframe.h"
#include "shell/objctrlview_frame.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QMdiArea>
#include <QTreeWidgetItem>

#include <map>
#include <memory>

namespace {

using CArchCache = std::map<int, CRZKDataItemArchBlock>;

// Takes the window title from the device's item in the tree; without the tree or the item it is
// the id as text, for example "17".
QString DeviceTitle(CMainFrame& frame, int idDev)
{
    const CObjCtrlView* tree = FindObjCtrlView(frame);
    const QTreeWidgetItem* item = tree ? tree->Tree()->FindTreeItem(2, idDev) : nullptr;
    return item ? item->text(0) : QString::number(idDev);
}

void ReadCurVal(CMainFrame& frame, CDKSRZKDocBase* doc)
{
    // When the operation fails the lambda never runs, so the document keeps what it had and no
    // error is shown; the picture is still taken.
    RunTourOperation<CReadCurValOp>(frame.Database(), doc->GetIdDev(), [doc](const CReadCurValOp& op, COperationFrame&) {
        doc->SetCurVal(op.GetReadTime(), op.GetDeviceTime(), op.GetRecord());
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    });
}

// Reads the range the archive page proposes (on a fresh demo database, the model's whole
// capacity); the second look reuses the first look's reads.
void ReadArchive(CMainFrame& frame, CDKSRZKViewBase* view, CArchCache& cache)
{
    CDKSRZKDocBase* doc = view->GetDocument();
    const int type = doc->GetTypeDev();
    // Keyed by model, matching the single device per model that the tour opens.
    auto cached = cache.find(type);
    if (cached == cache.end()) {
        QDateTime last;
        int hours = 0;
        view->GetArchRange(last, hours);
        CRZKDataItemArchBlock block;
        RunTourOperation<CReadArchHOp>(
            frame.Database(), doc->GetIdDev(),
            [&](const CReadArchHOp& op, COperationFrame& opFrame) {
                SArchReadResult result = BuildArchReadResult(type, opFrame.ReceivedData(), op.GetRecordsRead());
                if (result.outcome == EArchReadOutcome::Block)
                    block = result.block;
            },
            last.toSecsSinceEpoch(), uint16_t(hours));
        // Stored even when the read failed or gave no block, so the second look does not read the
        // device again.
        cached = cache.emplace(type, block).first;
    }
    // An empty block leaves the archive page as it was.
    if (cached->second.GetCount() == 0)
        return;
    doc->SetArchH(cached->second);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
}

void SnapDeviceWindows(CTourContext& tour, CArchCache& cache)
{
    CMainFrame& frame = tour.Frame();
    const QSize oldSize = frame.size();
    // A fixed size keeps the pictures of both looks the same size; the old size is put back at the
    // end.
    frame.resize(1280, 1024);
    // Models come in ascending order, since the map is sorted.
    for (const auto& [type, idDev] : TourDevicesByModel(frame.Database())) {
        CChildFrame* window = frame.OpenDevice(idDev, uint8_t(type), DeviceTitle(frame, idDev));
        if (!window)
            continue;
        CDKSRZKViewBase* view = window->GetView();
        ReadCurVal(frame, window->GetDocument());
        view->SetActivePage(CDKSRZKViewBase::PAGE_CUR_VAL);
        tour.Snap(view, QStringLiteral("docs-m%1-curvar").arg(type));
        ReadArchive(frame, view, cache);
        view->SetActivePage(CDKSRZKViewBase::PAGE_ARCH_H);
        tour.Snap(view, QStringLiteral("docs-m%1-archive").arg(type));
    }
    // The first open window is brought to the front for one picture of the whole frame.
    if (CChildFrame* first = frame.ChildFrames().value(0)) {
        frame.MdiArea()->setActiveSubWindow(first);
        first->GetView()->SetActivePage(CDKSRZKViewBase::PAGE_CUR_VAL);
        tour.Snap(&frame, QStringLiteral("docs-mainframe"));
    }
    // Every window is closed so the next look starts with none open.
    frame.CloseAllDocuments();
    frame.resize(oldSize);
}

} // namespace

void AddDocTourSteps(std::vector<CTourStep>& steps)
{
    // Shared by the step's callable, so the cache outlives this function and lasts across both
    // looks.
    auto cache = std::make_shared<CArchCache>();
    steps.push_back({QStringLiteral("device windows of every model"),
                     [cache](CTourContext& tour) { SnapDeviceWindows(tour, *cache); }});
}
