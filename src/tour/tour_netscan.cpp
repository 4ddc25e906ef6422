// Tour pictures of the connection test and the device scan, run on the tour's first network.
#include "dialogs/dlgnetprogress.h"
#include "dialogs/dlgpingresult.h"
#include "dialogs/dlgscannet.h"
#include "operations/opresult.h"
#include "operations/scanstore.h"
#include "shell/mainframe.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_steps.h"

#include <QSpinBox>

namespace {

// The first network of the database that holds devices.
bool TourNetwork(CMainFrame& frame, _PARAM_IO_NET_DEVICE_GROUP& group)
{
    // With no database open there is nothing to search, so both steps that rely on this network
    // end without a picture.
    if (!frame.IsDbOpen())
        return false;
    // Objects are walked in the order LoadTree gives them, then their networks. The first network
    // holding at least one device is loaded into group, and that load's result is returned. A
    // database without devices falls through to false.
    for (const CTreeObjItem& obj : CObjTreeStore(frame.Database()).LoadTree())
        for (const CTreeNetItem& net : obj.networks)
            if (!net.devices.empty())
                return LoadNetworkGroup(frame.Database(), net.id_net_dev, group);
    return false;
}

void SnapCheckLink(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    _PARAM_IO_NET_DEVICE_GROUP group;
    if (!TourNetwork(frame, group))
        return;
    CDlgPingNet progress(group, &frame.MessageSink(), &frame);
    // The ping runs modally. Any result other than OP_RESULT_OK ends the step with no picture,
    // because the result dialog is built from the finished operation in progress.Op().
    if (progress.exec() != OP_RESULT_OK)
        return;
    CDlgPingResult result(progress.Op(), group, frame.Database(), frame.MessageSink(), &frame);
    result.show();
    tour.Snap(&result, QStringLiteral("dialogs-check-link"));
    result.close();
}

void SnapScan(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    _PARAM_IO_NET_DEVICE_GROUP group;
    if (!TourNetwork(frame, group))
        return;
    CDlgScanNet scan(group, frame.Database(), frame.MessageSink(), frame.DialogRunner(), &frame);
    // The range 1 to 12 and the timeout of 100 go into the boxes before the window is shown and
    // before OnStartScan is called, so the scan and its picture use these values and not the
    // dialog's own.
    scan.FromBox()->setValue(1);
    scan.ToBox()->setValue(12);
    scan.TimeoutBox()->setValue(100);
    scan.show();
    // The scan is started by calling the handler directly, not by a click. A failed start leaves
    // no picture.
    if (scan.OnStartScan() != OP_RESULT_OK)
        return;
    tour.Snap(&scan, QStringLiteral("dialogs-scan-net"));
    scan.close();
}

}  // namespace

void AddNetScanTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("check link"), SnapCheckLink});
    steps.push_back({QStringLiteral("scan"), SnapScan});
}
