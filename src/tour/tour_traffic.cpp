// Tour pictures of the message pane after the device windows have read their devices: the
// operation log and the decoded traffic.
#include "shell/mainframe.h"
#include "shell/outputwnd.h"
#include "tour/tour_steps.h"

#include <QDockWidget>
#include <QTabWidget>

namespace {

void SnapMessagePane(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    const QSize oldSize = frame.size();
    frame.resize(1280, 900);
    QDockWidget* dock = frame.OutputDock();
    dock->show();
    frame.resizeDocks({dock}, {420}, Qt::Vertical);
    COutputWnd* output = frame.OutputWnd();
    const int oldTab = output->Tabs()->currentIndex();
    output->Tabs()->setCurrentIndex(0);
    tour.Snap(&frame, QStringLiteral("pane-journal"));
    output->Tabs()->setCurrentIndex(1);
    tour.Snap(&frame, QStringLiteral("pane-traffic"));
    output->Tabs()->setCurrentIndex(oldTab);
    frame.resizeDocks({dock}, {110}, Qt::Vertical);
    frame.resize(oldSize);
}

}  // namespace

void AddTrafficTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("message pane: log and traffic"), SnapMessagePane});
}
