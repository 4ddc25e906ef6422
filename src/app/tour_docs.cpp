// Tour pictures of the device windows: every model's window opened as the tree opens it, its
// current data page filled from the demo device.
#include "app/mainframe.h"
#include "app/objctrlview.h"
#include "app/objctrlview_frame.h"
#include "app/tour_devices.h"
#include "app/tour_steps.h"
#include "app/viewtreeobjctrl.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "operations/readcurvalop.h"

#include <QMdiArea>
#include <QTreeWidgetItem>

namespace {

// Takes the tree's caption for the device from the item FindTreeItem(2, idDev) returns, first
// column; with no object tree view, or no such item, the title is just the id in decimal, e.g.
// "17".
QString DeviceTitle(CMainFrame& frame, int idDev)
{
    const CObjCtrlView* tree = FindObjCtrlView(frame);
    const QTreeWidgetItem* item = tree ? tree->Tree()->FindTreeItem(2, idDev) : nullptr;
    return item ? item->text(0) : QString::number(idDev);
}

void SnapDeviceWindows(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    const QSize oldSize = frame.size();
    // Every picture is taken at 1280 by 1024, and the old size is put back at the end.
    frame.resize(1280, 1024);
    for (const auto& [type, idDev] : TourDevicesByModel(frame.Database())) {
        CChildFrame* window = frame.OpenDevice(idDev, uint8_t(type), DeviceTitle(frame, idDev));
        // A model whose window does not open is skipped and gets no picture.
        if (!window)
            continue;
        CDKSRZKDocBase* doc = window->GetDocument();
        // When the device cannot be reached the lambda is not run, and the page is shot with
        // whatever the document already holds.
        RunTourOperation<CReadCurValOp>(frame.Database(), idDev, [doc](const CReadCurValOp& op) {
            doc->SetCurVal(op.GetReadTime(), op.GetDeviceTime(), op.GetRecord());
            doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
        });
        CDKSRZKViewBase* view = window->GetView();
        view->SetActivePage(CDKSRZKViewBase::PAGE_CUR_VAL);
        tour.Snap(view, QStringLiteral("docs-m%1-curvar").arg(type));
    }
    // value(0) yields null when no window is open, and then no main-window picture is taken.
    if (CChildFrame* first = frame.ChildFrames().value(0)) {
        frame.MdiArea()->setActiveSubWindow(first);
        tour.Snap(&frame, QStringLiteral("docs-mainframe"));
    }
    // All documents are closed first, then the frame gets its old size back.
    frame.CloseAllDocuments();
    frame.resize(oldSize);
}

} // namespace

void AddDocTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("device windows of every model"), SnapDeviceWindows});
}
