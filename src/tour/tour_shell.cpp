/*
 * Adds four tour steps for the main window: the frame in each known look, each ribbon category,
 * the about box and the message pane. The look step runs only on the light pass of the tour. Both
 * the look step and the ribbon step change shared frame state and put back what was current
 * afterwards, so later steps see the frame as it was.
 */
#include "commands/commandids.h"
#include "shell/aboutdlg.h"
#include "shell/looks.h"
#include "shell/mainframe.h"
#include "tour/tour_steps.h"
#include "widgets/ribbonbar.h"

#include <QDockWidget>

void AddShellTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("main window in every look"), [](CTourContext& tour) {
                         // Once, in the light pass: the frame in each of the program's looks.
                         if (tour.LookName() != QLatin1String("light"))
                             return;
                         CMainFrame& frame = tour.Frame();
                         const int current = frame.ApplicationLook();
                         // Ids in this range that IsKnownLook rejects are skipped. Each picture is
                         // named by its look id through SnapAs, with the .png extension written
                         // out.
                         for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id) {
                             if (!IsKnownLook(id))
                                 continue;
                             frame.OnApplicationLook(id);
                             tour.SnapAs(&frame, QStringLiteral("shell-look-%1.png").arg(id));
                         }
                         // The look saved before the loop is restored so later steps are not
                         // pictured in the last look tried.
                         frame.OnApplicationLook(current);
                     }});
    steps.push_back({QStringLiteral("ribbon categories"), [](CTourContext& tour) {
                         CMainFrame& frame = tour.Frame();
                         CRibbonBar* ribbon = frame.Ribbon();
                         const int active = ribbon->ActiveCategory();
                         for (int i = 0; i < ribbon->CategoryCount(); ++i) {
                             ribbon->SetActiveCategory(i);
                             // Pictures are numbered from 1, so category 0 gives shell-ribbon-1.
                             tour.Snap(&frame, QStringLiteral("shell-ribbon-%1").arg(i + 1));
                         }
                         ribbon->SetActiveCategory(active);
                     }});
    steps.push_back({QStringLiteral("about box"), [](CTourContext& tour) {
                         CAboutDlg about(&tour.Frame());
                         about.show();
                         tour.Snap(&about, QStringLiteral("shell-about"));
                         about.close();
                     }});
    steps.push_back({QStringLiteral("message pane"), [](CTourContext& tour) {
                         tour.Snap(tour.Frame().OutputDock(), QStringLiteral("shell-messages"));
                     }});
}
