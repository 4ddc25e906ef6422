#include "shell/objctrlview_frame.h"

#include "shell/mainframe.h"
#include "tree/objctrlview.h"

#include <QDockWidget>

CObjCtrlView* InstallObjCtrlView(CMainFrame& frame)
{
    auto* pane = new CObjCtrlView(frame.MessageSink(), frame.DialogRunner());
    pane->SetCloseDevicesHandler([&frame](const QList<int>& ids) { frame.CloseDeviceWindows(ids); });
    QObject::connect(&frame, &CMainFrame::DatabaseOpened, pane, [pane, &frame] {
        pane->SetDatabase(&frame.Database());
        pane->LoadTree();
    });
    QObject::connect(&frame, &CMainFrame::DatabaseClosing, pane, [pane] { pane->SetDatabase(nullptr); });
    QObject::connect(pane, &CObjCtrlView::DevCountChanged, &frame, &CMainFrame::SetDeviceCount);
    frame.SetTreePane(pane);
    if (frame.IsDbOpen()) {
        pane->SetDatabase(&frame.Database());
        pane->LoadTree();
    }
    return pane;
}

CObjCtrlView* FindObjCtrlView(const CMainFrame& frame)
{
    return frame.TreeDock() ? qobject_cast<CObjCtrlView*>(frame.TreeDock()->widget()) : nullptr;
}
