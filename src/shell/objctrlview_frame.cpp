/*
 * Creates the object tree pane and wires it to the main window. The window's database open and
 * close signals load or empty the tree, device count and selection changes flow back to the
 * window, and deleting devices closes their windows. FindObjCtrlView recovers the pane from the
 * tree dock.
 */
#include "shell/objctrlview_frame.h"

#include "commands/commandids.h"
#include "shell/mainframe.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QDockWidget>

CObjCtrlView* InstallObjCtrlView(CMainFrame& frame)
{
    auto* pane = new CObjCtrlView(frame.MessageSink(), frame.DialogRunner());
    // These lambdas capture frame by reference, so the frame must outlive the pane.
    pane->SetCloseDevicesHandler([&frame](const QList<int>& ids) { frame.CloseDeviceWindows(ids); });
    QObject::connect(&frame, &CMainFrame::DatabaseOpened, pane, [pane, &frame] {
        pane->SetDatabase(&frame.Database());
        pane->LoadTree();
    });
    QObject::connect(&frame, &CMainFrame::DatabaseClosing, pane, [pane] { pane->SetDatabase(nullptr); });
    QObject::connect(pane, &CObjCtrlView::DevCountChanged, &frame, &CMainFrame::SetDeviceCount);
    // The network commands follow the tree's selection and show in its network menu.
    QObject::connect(pane->Tree(), &QTreeWidget::currentItemChanged, &frame, [&frame] { frame.UpdateCommandStates(); });
    pane->AddNetworkCommands({frame.Action(ID_NET_CHECK_LINK), frame.Action(ID_NET_SCAN)});
    frame.SetTreePane(pane);
    // A database that is already open when the pane is installed is loaded now, because its
    // DatabaseOpened signal has already been sent.
    if (frame.IsDbOpen()) {
        pane->SetDatabase(&frame.Database());
        pane->LoadTree();
    }
    return pane;
}

CObjCtrlView* FindObjCtrlView(const CMainFrame& frame)
{
    // Returns null when there is no tree dock or when the dock's widget is not a CObjCtrlView.
    return frame.TreeDock() ? qobject_cast<CObjCtrlView*>(frame.TreeDock()->widget()) : nullptr;
}

int CMainFrame::SelectedNetworkId() const
{
    const CObjCtrlView* tree = FindObjCtrlView(*this);
    // Without a pane the result is 0.
    return tree ? tree->SelectedNetworkId() : 0;
}
