#include "app/dksrzkapp.h"
#include "app/mainframe.h"
#include "app/tour.h"

#include <QTimer>

int main(int argc, char** argv)
{
    CDKSRZKApp app(argc, argv);
    const CAppOptions options = ParseAppOptions(CDKSRZKApp::arguments());
    if (options.exitNow)
        return options.exitCode;
    if (!app.InitInstance(options))
        return 1;
    int tourResult = 0;
    if (!options.tourDir.isEmpty()) {
        QTimer::singleShot(0, &app, [&] {
            tourResult = RunTour(*app.MainFrame(), options.tourDir);
            app.MainFrame()->close();
            CDKSRZKApp::quit();
        });
    }
    const int result = CDKSRZKApp::exec();
    app.ExitInstance();
    return result != 0 ? result : tourResult;
}
